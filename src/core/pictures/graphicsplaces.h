#pragma once

#include "ftpclient.h"
#include "graphicslocations.h"

#include <QColor>
#include <QObject>

#include <functional>
#include <vector>

class FtpWorker;
class ShareWorker;

// The LAN place (a share, or a folder of this PC: see lanPathForm()) and the
// FTP server as places for pictures: their settings, the tests that find
// whether each holds its two picture folders, the flags and lamps those tests
// leave, and the copies of a newly stored picture to both. Every test and
// copy runs on the share or FTP worker; the window goes on meanwhile. A test
// asked for while one of its kind runs is run once more when that one ends,
// with the settings as they are then; the answer of the outdated one is
// dropped.
class GraphicsPlaces final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GraphicsPlaces)

public:
    // Either worker may be missing: that place is then never found.
    GraphicsPlaces(ShareWorker *shares, FtpWorker *ftp, QObject *parent = nullptr);

    const GraphicsLocationSettings &settings() const { return m_settings; }
    // The login and, for tests, the port and the trusted certificates.
    void setFtpLogin(const QString &user, const QString &password);
    const QString &ftpUser() const { return m_server.user; }
    // The server as the places reach it: the host box, the port and the login.
    FtpServer ftpServer() const
    {
        FtpServer server = m_server;
        server.host = m_settings.ftpHost;
        return server;
    }
    // The workers the places use, for other work on the same places.
    ShareWorker *shareWorker() const { return m_shares; }
    FtpWorker *ftpWorker() const { return m_ftp; }
    void setFtpPort(int port) { m_server.port = port; }
    void setFtpCaFile(const QString &caFile) { m_server.caFile = caFile; }

    bool lanImagesFound() const { return m_lanImages; }
    bool lanLogosFound() const { return m_lanLogos; }
    bool ftpImagesReachable() const { return m_ftpImages; }
    bool ftpLogosReachable() const { return m_ftpLogos; }
    const QColor &lanLamp() const { return m_lanLamp; }
    const QColor &ftpLamp() const { return m_ftpLamp; }
    bool syncEnabled() const { return m_syncEnabled; }
    // A test is queued or running.
    bool isTesting() const { return m_lan.running || m_ftpQueue.running; }

    // The window was activated: both places tested, then the lamps and the
    // synchronisation button set.
    void formActivate();
    // The controls changed, each running its test as the window does.
    void lanPathChanged(const QString &path);
    void ftpHostChanged(const QString &host);
    void lanStoreClicked(int value);
    void ftpStoreClicked(int value);
    // Start-up: the four controls from "FtpDefaults.kub", each through its
    // change rule.
    void applySettings(const GraphicsLocationSettings &settings);

    // A picture just stored locally goes to the LAN share and to the FTP
    // server's upload folder, where these are switched on and were found.
    void copyToLan(PictureKind kind, const QString &localFile, const QString &key);
    void uploadToFtp(PictureKind kind, const QString &localFile, const QString &key);

Q_SIGNALS:
    // A status text for the main window's status line, then the window's.
    void statusShown(const QString &text);
    void lampsChanged();
    void syncEnabledChanged(bool enabled);
    // The last queued test has answered.
    void testsIdle();
    // A copy or upload has ended, whatever its outcome.
    void copyFinished(bool ok);

private:
    struct FtpTestResult
    {
        bool stoppedEarly = true;
        bool images = false;
        bool logos = false;
        QString status; // the last status the test shows
    };
    struct TestQueue
    {
        bool running = false;
        bool again = false;
        std::vector<std::function<void()>> waiters;
    };

    void runLanTest(std::function<void()> then);
    void runFtpTest(std::function<void()> then);
    void postLanTest();
    void postFtpTest();
    void lanTestAnswered(const ShareListing &listing, bool usablePath);
    void ftpTestAnswered(const FtpTestResult &result);
    void setSyncEnabled(bool enabled);
    bool syncRule() const;
    void finishActivation(int generation);
    void endTest(TestQueue &queue);

    ShareWorker *m_shares;
    FtpWorker *m_ftp;
    GraphicsLocationSettings m_settings;
    FtpServer m_server;
    bool m_lanImages = false;
    bool m_lanLogos = false;
    bool m_ftpImages = false;
    bool m_ftpLogos = false;
    bool m_ftpStoppedEarly = false;
    QColor m_lanLamp = Qt::black;
    QColor m_ftpLamp = Qt::black;
    bool m_syncEnabled = false;
    TestQueue m_lan;
    TestQueue m_ftpQueue;
    int m_activation = 0;
    int m_activationPending = 0;
    bool m_activationStopped = false;
    QString m_lastStatus;
};
