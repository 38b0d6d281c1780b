#pragma once

#include "core/app/datafolders.h"
#include "core/app/screenmetrics.h"

#include <QObject>

class GraphicsLocationsWindow;
class GraphicsPlaces;
class PictureSync;
class SyncGraphicsWindow;
class SecretStore;
class QWidget;

// The graphics locations of the run: the window, where its login is kept
// (the user name in the settings, the password in the secret store, never
// in a file) and the start-up that reads "FtpDefaults.kub" and tests both
// places once without showing the window.
class GraphicsLocationsView final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GraphicsLocationsView)

public:
    static constexpr auto kPasswordKey = u"ftp/password";

    GraphicsLocationsView(GraphicsPlaces &places, SecretStore &secrets, const DataFolders &folders,
                          const ScreenMetrics &metrics, QWidget *mainWindow);

    GraphicsLocationsWindow *window() const { return m_window; }
    // The synchronisation window, made on the first use of its button.
    SyncGraphicsWindow *syncWindow() const { return m_syncWindow; }

    // The login from the settings and the secret store, the window's controls
    // from "FtpDefaults.kub", then the test of both places.
    void startUp();
    // "Graphics Locations" on the main window.
    void cmdFTPClick();
    // "Synchronize Local Graphics": the synchronisation window, not modal.
    void cmdSyncAllClick();
    // The login dialog's answer, or the synchronisation window's boxes; a
    // login holding a control character is not kept.
    void keepLogin(const QString &user, const QString &password);

Q_SIGNALS:
    // Start-up has read the login and the defaults and started the test.
    void startedUp();

private:
    QString saveDefaults(const QByteArray &bytes) const;
    // A plain-text box over the window, modal.
    void showMessage(const QString &title, const QString &text);

    GraphicsPlaces &m_places;
    SecretStore &m_secrets;
    const DataFolders m_folders;
    const ScreenMetrics m_metrics;
    QWidget *m_mainWindow;
    GraphicsLocationsWindow *m_window;
    PictureSync *m_sync = nullptr;
    SyncGraphicsWindow *m_syncWindow = nullptr;
    bool m_toldPasswordNotKept = false;
};
