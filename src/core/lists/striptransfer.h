#pragma once

#include "competitoreditor.h"
#include "core/shares/shareaccess.h"
#include "core/strips/striptables.h"
#include "listfile.h"

#include <QObject>
#include <QTemporaryFile>

#include <functional>
#include <memory>
#include <optional>

class ShareLogins;
class ShareWorker;

inline constexpr auto kDuplicateStripTitle = u"Strip Number duplication.";
inline constexpr auto kDuplicateStripText =
    u"The target strip has a duplicated Strip number. These Pelko PCs need unique strip numbers.";
inline constexpr auto kCopyToStripTitle = u"Copy to strip?";
inline constexpr auto kDestinationErrorTitle = u"Destination Path Error";
inline constexpr auto kDestinationErrorText =
    u"Could not access the destination path. Check the file sharing attributes on the destination strip.";
inline constexpr auto kCopyingDataFilesText = u"Copying Data Files...";
// The folder on a strip's share that takes the pictures and logos.
inline constexpr auto kStripGraphicsFolder = u"Graphics\\Pix\\";

// What the transfers show; the window passes its boxes and frames, tests
// their own answers. Every text that came from a strip is plain text.
struct StripTransferUi
{
    std::function<void(const QString &title, const QString &text)> showMessage; // OK only
    std::function<bool(const QString &title, const QString &text)> confirm;     // OK or Cancel
    std::function<void(bool)> showCopying; // "Copying Data Files...", drawn before it returns
    std::function<void(bool)> showWait;    // "Loading Data Files...", drawn before it returns
    std::function<DefaultCountryChoice()> defaultCountry;
};

// A list dropped on a strip goes to that strip's share with the pictures and
// logos of its rows; a strip's own list comes back into the editor. The share
// calls run on the share worker; the window goes on meanwhile, and only one
// transfer runs at a time.
class StripListTransfer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StripListTransfer)

public:
    StripListTransfer(CompetitorEditor &editor, ShareWorker &worker, ShareLogins *logins, StripTransferUi ui,
                      QObject *parent = nullptr);

    bool isBusy() const { return m_busy; }

    // The picker's list file dropped on a strip's caption. A list whose name
    // cannot name a file on the share, or that cannot be read whole, is
    // refused before anything is asked or copied. A list in UTF-8 reaches
    // the strip in Windows-1252 (windows1252ListFile).
    void dropList(const QString &caption, const StripInfo &info, const QString &listFolder,
                  const QString &fileName);
    // The strip's own list file (the path it reported) into the editor.
    void recallList(const QString &caption, const StripInfo &info, const QString &listPath);

Q_SIGNALS:
    // A drop or recall has ended, whatever its outcome.
    void finished();

private:
    struct DestinationFound
    {
        std::optional<QString> destination;
        ShareResult listCopy;
        bool accessDenied = false;
    };
    struct Copy
    {
        QString source;
        QString destination;
    };
    struct CopiesDone
    {
        QStringList failures;
        bool accessDenied = false;
    };
    struct LoginAttempt
    {
        bool storedTried = false;
        bool asked = false;
        std::optional<ShareLogin> login;
        bool fromUser = false;
    };

    static bool refusedLogin(const DestinationFound &found) { return found.accessDenied; }
    static bool refusedLogin(const CopiesDone &done) { return done.accessDenied; }
    static bool refusedLogin(const ShareRead &read) { return read.result.fault == ShareFault::AccessDenied; }

    template <typename Result>
    void runWithLogin(const QString &host, std::function<Result(ShareAccess &)> job,
                      std::function<void(Result)> done, LoginAttempt attempt = {});

    bool refuseWhileBusy();
    void destinationFound(const QString &caption, const QString &host, const QString &fileName,
                          const std::optional<ListFileContents> &list, const DestinationFound &found);
    std::vector<Copy> pictureCopies(const QString &destination, QStringList &failures) const;
    void listRead(const QString &caption, const ShareRead &read);
    void end();

    CompetitorEditor &m_editor;
    ShareWorker &m_worker;
    ShareLogins *m_logins;
    StripTransferUi m_ui;
    bool m_busy = false;
    // The Windows-1252 copy of a UTF-8 list on its way to a strip. The file
    // is the one this object made, removed with it when the drop ends (or
    // when the transfer goes), never by its name alone.
    std::unique_ptr<QTemporaryFile> m_convertedList;
};
