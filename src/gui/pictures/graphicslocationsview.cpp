/*
 * Links the graphics-locations window to the stored FTP login, the keyring and the defaults file,
 * and opens the synchronisation window on demand. startUp reads the password asynchronously, then
 * applies the login and any defaults file to GraphicsPlaces before showing the settings and
 * emitting startedUp; cmdFTPClick only shows the window. Logins from either window go through
 * keepLogin, which keeps the user in QSettings and the password in SecretStore. The locations
 * window is made in the constructor; the PictureSync and its window are made at the first Sync
 * All.
 */
#include "graphicslocationsview.h"

#include "core/app/controlcharacters.h"
#include "core/app/filelookup.h"
#include "core/app/settingsfiles.h"
#include "core/pictures/graphicsplaces.h"
#include "core/pictures/picturesync.h"
#include "core/shares/secretstore.h"
#include "graphicslocationswindow.h"
#include "syncgraphicswindow.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

constexpr auto kUserSetting = u"graphicsLocations/ftpUser";

QString storedUser()
{
    // Falls back to kDefaultFtpUser when the setting was never written.
    return QSettings()
        .value(QString::fromUtf16(kUserSetting), QString::fromUtf16(kDefaultFtpUser))
        .toString();
}

} // namespace

GraphicsLocationsView::GraphicsLocationsView(GraphicsPlaces &places, SecretStore &secrets,
                                             const DataFolders &folders, const ScreenMetrics &metrics,
                                             QWidget *mainWindow)
    : QObject(mainWindow), m_places(places), m_secrets(secrets), m_folders(folders), m_metrics(metrics),
      m_mainWindow(mainWindow), m_window(new GraphicsLocationsWindow(places, metrics, mainWindow))
{
    // The window's hooks lead back into this object, so its saves, logins and messages are handled
    // here.
    m_window->setSaveDefaults([this](const QByteArray &bytes) { return saveDefaults(bytes); });
    m_window->setLoginGiven(
        [this](const QString &user, const QString &password) { keepLogin(user, password); });
    m_window->setShowMessage([this](const QString &title, const QString &text) { showMessage(title, text); });
    m_window->setSyncAvailable(true);
    connect(m_window->cmdSyncAll(), &QPushButton::clicked, this, &GraphicsLocationsView::cmdSyncAllClick);
}

void GraphicsLocationsView::cmdSyncAllClick()
{
    // Made at the first click and kept; while it exists, later clicks only bring the same window
    // back. m_sync is parented to this object, the window to the main window.
    if (!m_syncWindow) {
        m_sync = new PictureSync(m_places.shareWorker(), m_places.ftpWorker(), this);
        m_syncWindow = new SyncGraphicsWindow(*m_sync, m_places, m_folders, m_metrics, m_mainWindow);
        m_syncWindow->setLoginGiven(
            [this](const QString &user, const QString &password) { keepLogin(user, password); });
    }
    m_syncWindow->showAgain();
}

void GraphicsLocationsView::startUp()
{
    const QString user = storedUser();
    // The answer comes through a callback, possibly later: the QPointer guard stops it if this
    // object is gone by then, and the user name is captured by value now.
    m_secrets.read(QString::fromUtf16(kPasswordKey),
                   [this, guard = QPointer<GraphicsLocationsView>(this), user](SecretStore::Status status,
                                                                               const QString &password) {
                       if (!guard)
                           return;
                       // Any status other than Done leaves the login with an empty password.
                       m_places.setFtpLogin(user, status == SecretStore::Status::Done ? password : QString());
                       GraphicsLocationSettings settings = m_places.settings();
                       // The defaults file, found in the data folder whatever the case of its
                       // letters, overrides the settings only when it can be read whole; a missing
                       // file leaves them as they were.
                       if (const std::optional<QByteArray> bytes =
                               readWholeFile(pathIgnoringCase(m_folders.dataFolder, kFtpDefaultsFileName)))
                           settings = readFtpDefaults(*bytes, settings);
                       m_places.applySettings(settings);
                       // The settings are applied before the window shows them, so it shows what
                       // places now holds; startedUp comes only after formActivate.
                       m_window->showSettings(m_places.settings());
                       m_places.formActivate();
                       Q_EMIT startedUp();
                   });
}

void GraphicsLocationsView::cmdFTPClick()
{
    m_window->showOver(m_mainWindow);
}

void GraphicsLocationsView::keepLogin(const QString &user, const QString &password)
{
    // The login box refuses such a login, the synchronisation window's boxes
    // take any text: kept, it would go to the server at every start. The
    // synchronisation that uses it is refused by the FTP client and says so.
    if (holdsControlCharacter(user) || holdsControlCharacter(password))
        return;
    // The user name is stored before the password write answers; the password itself never goes to
    // QSettings.
    QSettings().setValue(QString::fromUtf16(kUserSetting), user);
    m_places.setFtpLogin(user, password);
    m_secrets.write(QString::fromUtf16(kPasswordKey), password,
                    [this, guard = QPointer<GraphicsLocationsView>(this)](SecretStore::Status status) {
                        // Nothing is shown for Done, for a view that is gone, or after the first
                        // warning; the flag is never reset here, so there is at most one warning
                        // per run.
                        if (!guard || status == SecretStore::Status::Done || m_toldPasswordNotKept)
                            return;
                        // A box, once a run: the status line is taken over at
                        // once by the test of the new login. It goes through
                        // the window's hook, as the window's own messages do.
                        m_toldPasswordNotKept = true;
                        m_window->showMessage(
                            u"FTP Login"_s,
                            status == SecretStore::Status::ThisRunOnly
                                ? u"No keyring: the FTP password is kept until the program closes."_s
                                : u"The keyring did not keep the FTP password: it is kept until the program "
                                  "closes."_s);
                    });
    // The new login is tried at once.
    m_places.ftpHostChanged(m_places.settings().ftpHost);
}

void GraphicsLocationsView::showMessage(const QString &title, const QString &text)
{
    // Plain text, so any text in the message is shown as written and not read as markup.
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, m_window);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QString GraphicsLocationsView::saveDefaults(const QByteArray &bytes) const
{
    QString error;
    // Returns the writer's error text, or an empty string on success; the window's save hook
    // receives exactly that.
    if (!writeFileAtomically(pathIgnoringCase(m_folders.dataFolder, kFtpDefaultsFileName), bytes, &error))
        return error;
    return {};
}
