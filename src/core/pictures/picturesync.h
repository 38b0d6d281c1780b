#pragma once

#include "ftpclient.h"

#include "core/app/datafolders.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

class GraphicsPlaces;

class FtpWorker;
struct FtpPhaseOutcome;
class ShareWorker;

// Where a synchronisation works and which places it may use: the local
// folders, the LAN path (the graphics locations' text: a share or a local
// folder, see lanPathForm()), the server with its login, the two check boxes
// and the four flags the graphics locations' tests left.
struct SyncPlaces
{
    QString localImages; // ends with a separator
    QString localLogos;
    QString lanRoot;
    FtpServer server;
    bool lanOn = false;
    bool ftpOn = false;
    bool lanImagesFound = false;
    bool lanLogosFound = false;
    bool ftpImagesReachable = false;
    bool ftpLogosReachable = false;
};

// The places as the graphics locations have them now, with the server the
// synchronisation window names (its own host and login boxes).
SyncPlaces syncPlacesOf(const GraphicsPlaces &places, const DataFolders &folders, const FtpServer &server);

// The six name lists the window shows side by side. The FTP lists hold the
// sub-folders too (such as "Uploads"), as the server lists them.
struct SyncLists
{
    QStringList localImages;
    QStringList localLogos;
    QStringList lanImages;
    QStringList lanLogos;
    QStringList ftpImages;
    QStringList ftpLogos;
    // Why a LAN or FTP list is not what its folder holds now: its listing
    // failed or stopped at its cap. "" when it was listed (or, for the LAN,
    // when the graphics locations found no such folder there).
    QString lanImagesFailure;
    QString lanLogosFailure;
    QString ftpImagesFailure;
    QString ftpLogosFailure;
};

// What a run is doing now, for the window's From/To boxes and counters.
struct SyncProgress
{
    QString fromDir;
    QString fromFile;
    QString toDir;
    QString toFile;
    int filesCopied = 0;
    qint64 bytesCopied = 0; // bytes sent to the server by the uploads
};

// Brings the local picture and logo folders into step with the LAN share and
// the FTP server, by file name alone: eight phases, LAN to local, local to
// LAN, FTP to local, local to the server's upload folders, each for pictures
// then logos. Every listing and copy runs on the share or FTP worker; each
// FTP phase is one connection. A LAN folder that cannot be listed skips, for
// that run, every phase that needs its list: the copies to and from it, and
// the downloads it would have held back. A name from a listing becomes a
// local file name only if it could be a picture key, and every overwrite
// goes through a temporary name and a rename. The copies from here to the
// LAN never replace a file there: only the other phases overwrite.
class PictureSync final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PictureSync)

public:
    PictureSync(ShareWorker *shares, FtpWorker *ftp, QObject *parent = nullptr);
    ~PictureSync() override;

    const SyncLists &lists() const { return m_lists; }
    const SyncProgress &progress() const { return m_progress; }
    bool isListing() const { return m_listing; }
    bool isRunning() const { return m_running; }

    // The window became active: the local and LAN folders read again, then
    // the server's picture folder and, unless that was empty, its logo folder.
    // The file names shown meanwhile are the window's selected local picture,
    // then its selected local logo ("" for none).
    void refresh(const SyncPlaces &places, const QString &selectedPicture = {},
                 const QString &selectedLogo = {});
    // "Synchronize All"; ignored while a run goes on.
    void start(const SyncPlaces &places);
    // Ends the run once the file being copied is done.
    void cancel();

Q_SIGNALS:
    void listsChanged();
    // The progress changed (at most about 25 times a second while files fly).
    void progressChanged();
    // A file was copied, or failed (and is not counted).
    void fileFinished(const QString &name, bool copied);
    // The server's picture folder holds nothing at all.
    void ftpFolderEmpty();
    void listingFinished();
    // The run ended, cancelled or not; failed names what was not copied.
    void runFinished(const QStringList &failed);

private:
    void readFolders(std::function<void()> then);
    void reportUnlistedLan();
    const QString &lanFailure(bool logos) const;
    void listFtp(const QString &selectedLogo);
    void runPhase(int index);
    void copyNextShareFile(int index, QStringList names, qsizetype next);
    void runFtpPhase(int index);
    void ftpPhaseEnded(int index, const FtpPhaseOutcome &outcome);
    void fileDone(const QString &name, const QString &failure);
    void showProgress();
    void emitProgress();
    void finish();

    ShareWorker *m_shares;
    FtpWorker *m_ftp;
    SyncLists m_lists;
    // The LAN folders' symbolic links, never copied: named in a run's report.
    QStringList m_lanImageLinks;
    QStringList m_lanLogoLinks;
    SyncProgress m_progress;
    SyncPlaces m_places;
    QStringList m_failed;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    QTimer m_showTimer;
    bool m_showPending = false;
    bool m_listing = false;
    bool m_running = false;
};
