/*
 * Declares the window that shows a picture synchronisation held by PictureSync: server and login
 * boxes, source and target boxes for the file being copied, byte and file counters, three buttons
 * and six name lists. PictureSync and GraphicsPlaces are bound by reference and must outlive the
 * window, while the data folders and screen metrics are copied in. Messages and login changes
 * leave the window only through two callbacks set after construction, and the accessors hand out
 * the controls so other code can read or drive them.
 */
#pragma once

#include "core/app/datafolders.h"
#include "core/app/screenmetrics.h"

#include <QElapsedTimer>
#include <QWidget>

#include <functional>

class GraphicsPlaces;
class PictureSync;
struct SyncPlaces;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The synchronisation window: the server and its login, what is being
// copied, the counters, and the six name lists side by side. It shows what
// PictureSync holds; the listing and the copies run on the workers.
class SyncGraphicsWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SyncGraphicsWindow)

public:
    // The window's fixed design size in twips (1/1440 inch).
    static constexpr int kWidthTwips = 13545;
    static constexpr int kHeightTwips = 7275;
    static constexpr auto kMessageTitle = u"VuradiZed";

    using ShowMessage = std::function<void(const QString &title, const QString &text)>;
    // The login boxes changed what the places hold: user name and password.
    using LoginGiven = std::function<void(const QString &user, const QString &password)>;

    // sync and places are stored as references, so both must stay alive as long as the window;
    // folders and metrics are copied into const members.
    SyncGraphicsWindow(PictureSync &sync, GraphicsPlaces &places, const DataFolders &folders,
                       const ScreenMetrics &metrics, QWidget *parent = nullptr);

    // Both setters take the callback by value and move it in, so a caller may pass a temporary
    // lambda.
    void setShowMessage(ShowMessage show) { m_showMessage = std::move(show); }
    void setLoginGiven(LoginGiven given) { m_loginGiven = std::move(given); }

    QLineEdit *txtServerName() const { return m_txtServerName; }
    QLineEdit *txtUser() const { return m_txtUser; }
    QLineEdit *txtPW() const { return m_txtPW; }
    QLineEdit *txtFromDir() const { return m_txtFromDir; }
    QLineEdit *txtFromFile() const { return m_txtFromFile; }
    QLineEdit *txtToDir() const { return m_txtToDir; }
    QLineEdit *txtToFile() const { return m_txtToFile; }
    QLabel *lblBytesCopied() const { return m_lblBytesCopied; }
    QLabel *lblfilesCopied() const { return m_lblfilesCopied; }
    QPushButton *cmdSyncAll() const { return m_cmdSyncAll; }
    QPushButton *cmdCancel() const { return m_cmdCancel; }
    QPushButton *cmdDone() const { return m_cmdDone; }
    QListWidget *flbFencerImages() const { return m_flbFencerImages; }
    QListWidget *flbLANRemoteImageFiles() const { return m_flbLANRemoteImageFiles; }
    QListWidget *lbxFTPRemoteImageFiles() const { return m_lbxFTPRemoteImageFiles; }

    // Shown (again), not modal, centred over its parent's frame window and
    // inside the screen: every showing lists anew.
    void showAgain();
    void cmdSyncAllClick();

protected:
    bool event(QEvent *event) override;

private:
    void centreOverParent();
    void formActivate();
    // Returns SyncPlaces by value; the struct is only forward-declared here, so any code calling
    // this needs its full definition.
    SyncPlaces currentPlaces();
    void showLists();
    void showProgress();
    void runFinished(const QStringList &failed);
    void showMessage(const QString &text);
    void flbFencerImagesClick(const QString &name);

    PictureSync &m_sync;
    GraphicsPlaces &m_places;
    // Held by value, so later changes to the caller's DataFolders or ScreenMetrics never reach the
    // window.
    const DataFolders m_folders;
    const ScreenMetrics m_metrics;
    ShowMessage m_showMessage;
    LoginGiven m_loginGiven;
    bool m_messageOpen = false;
    // A QElapsedTimer reports no valid elapsed time until it has been started.
    QElapsedTimer m_sinceMessage;
    // Every control pointer is null by its default initialiser, and the accessors above return
    // them as they stand.
    QLineEdit *m_txtServerName = nullptr;
    QLineEdit *m_txtUser = nullptr;
    QLineEdit *m_txtPW = nullptr;
    QLineEdit *m_txtFromDir = nullptr;
    QLineEdit *m_txtFromFile = nullptr;
    QLineEdit *m_txtToDir = nullptr;
    QLineEdit *m_txtToFile = nullptr;
    QLabel *m_lblBytesCopied = nullptr;
    QLabel *m_lblfilesCopied = nullptr;
    QPushButton *m_cmdSyncAll = nullptr;
    QPushButton *m_cmdCancel = nullptr;
    QPushButton *m_cmdDone = nullptr;
    QListWidget *m_flbFencerImages = nullptr;
    // The three logo lists have no public accessor, unlike the image lists.
    QListWidget *m_flbClubLogos = nullptr;
    QListWidget *m_flbLANRemoteImageFiles = nullptr;
    QListWidget *m_flbLANRemoteLogoFiles = nullptr;
    QListWidget *m_lbxFTPRemoteImageFiles = nullptr;
    QListWidget *m_lbxFTPRemoteLogoFiles = nullptr;
};
