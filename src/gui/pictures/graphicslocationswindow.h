#pragma once

#include "core/app/screenmetrics.h"
#include "core/pictures/graphicslocations.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class GraphicsPlaces;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Graphics Locations": the LAN share and the FTP server with their lamps,
// the status line, "Save as Default", "Synchronize Local Graphics", "Done",
// and "FTP Login..." for the server's user name and password. The window
// shows what GraphicsPlaces holds and hands its controls' changes to it.
class GraphicsLocationsWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GraphicsLocationsWindow)

public:
    static constexpr int kWidthTwips = 7140;
    static constexpr int kHeightTwips = 2880;

    // Writes "FtpDefaults.kub"; an error text, or "" when it was written.
    using SaveDefaults = std::function<QString(const QByteArray &bytes)>;
    // The login dialog's answer was given: user name and password.
    using LoginGiven = std::function<void(const QString &user, const QString &password)>;
    using ShowMessage = std::function<void(const QString &title, const QString &text)>;

    GraphicsLocationsWindow(GraphicsPlaces &places, const ScreenMetrics &metrics, QWidget *parent = nullptr);

    void setSaveDefaults(SaveDefaults save) { m_saveDefaults = std::move(save); }
    void setLoginGiven(LoginGiven given) { m_loginGiven = std::move(given); }
    void setShowMessage(ShowMessage show) { m_showMessage = std::move(show); }
    void showMessage(const QString &title, const QString &text)
    {
        if (m_showMessage)
            m_showMessage(title, text);
    }
    // Whether the synchronisation window exists to be opened.
    void setSyncAvailable(bool available);

    // The four controls as the places hold them (start-up applies them there).
    void showSettings(const GraphicsLocationSettings &settings);
    // Centred over the main window's outside (that of the window it lies
    // in), inside the screen, and shown, not modal.
    void showOver(QWidget *mainWindow);

    QCheckBox *chkLANStore() const { return m_chkLANStore; }
    QCheckBox *chkFTPStore() const { return m_chkFTPStore; }
    QLineEdit *txtLocalLAN() const { return m_txtLocalLAN; }
    QLineEdit *txtWebFTP() const { return m_txtWebFTP; }
    QLabel *shpLAN() const { return m_shpLAN; }
    QLabel *shpFTP() const { return m_shpFTP; }
    QLabel *lblStatus() const { return m_lblStatus; }
    QPushButton *cmdDone() const { return m_cmdDone; }
    QPushButton *cmdSyncAll() const { return m_cmdSyncAll; }
    QPushButton *cmdSaveFTP() const { return m_cmdSaveFTP; }
    QPushButton *cmdLogin() const { return m_cmdLogin; }

    void cmdSaveFTPClick();
    void cmdLoginClick();

protected:
    bool event(QEvent *event) override;

private:
    void showLamps();
    void showSyncEnabled();
    void centreOverMainWindow();
    GraphicsLocationSettings controls() const;

    GraphicsPlaces &m_places;
    const ScreenMetrics m_metrics;
    SaveDefaults m_saveDefaults;
    LoginGiven m_loginGiven;
    ShowMessage m_showMessage;
    bool m_syncAvailable = false;
    QPointer<QWidget> m_over; // the window it was last shown over
    QCheckBox *m_chkLANStore = nullptr;
    QCheckBox *m_chkFTPStore = nullptr;
    QLineEdit *m_txtLocalLAN = nullptr;
    QLineEdit *m_txtWebFTP = nullptr;
    QLabel *m_shpLAN = nullptr;
    QLabel *m_shpFTP = nullptr;
    QLabel *m_lblStatus = nullptr;
    QPushButton *m_cmdDone = nullptr;
    QPushButton *m_cmdSyncAll = nullptr;
    QPushButton *m_cmdSaveFTP = nullptr;
    QPushButton *m_cmdLogin = nullptr;
};
