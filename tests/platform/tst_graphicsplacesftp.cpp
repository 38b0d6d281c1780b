/*
 * Runs GraphicsPlaces, built over a temporary LAN folder and a CurlFtpClient, against a
 * LoopbackFtpServer on 127.0.0.1. Each test builds a Run and settles it. It then clears the
 * recorded status lines, calls formActivate and settles again, so the checks see only that test's
 * lamp and status lines. After that it looks at the server's disk or log. A test is skipped when
 * the server, or its TLS support, cannot be had.
 */
#include "core/pictures/ftpworker.h"
#include "core/pictures/graphicsplaces.h"
#include "core/shares/localshareaccess.h"
#include "core/shares/shareworker.h"
#include "platform/curlftpclient.h"
#include "support/filebytes.h"
#include "support/ftpfixture.h"
#include "support/ftpserver.h"
#include "support/missingcomponent.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The graphics locations against a real FTP server on loopback: the lamps,
// the status lines and an upload as the program makes them.
class TestGraphicsPlacesFtp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lampsAndUploadAgainstTheServer_data();
    void lampsAndUploadAgainstTheServer();
    void loginCarryingCommandsNeverReachesTheServer();
    void certificates_data();
    void certificates();

private:
    // Members are built in declaration order. lan exists before shares takes its path, and shares
    // and ftp exist before places takes their addresses, so reordering these fields breaks
    // construction.
    struct Run
    {
        QTemporaryDir lan;
        ShareWorker shares{std::make_unique<LocalShareAccess>(lan.path())};
        FtpWorker ftp;
        GraphicsPlaces places{&shares, &ftp};
        QStringList statuses;

        // systemCaFile: the system's trusted certificate authorities; ""
        // for libcurl's own.
        explicit Run(const LoopbackFtpServer &server, const QString &password, const QString &systemCaFile = {})
            : ftp(client(systemCaFile))
        {
            // Each statusShown text is appended to statuses. Using places as the context object
            // ends the connection when places goes.
            QObject::connect(&places, &GraphicsPlaces::statusShown, &places,
                             [this](const QString &text) { statuses << text; });
            places.setFtpPort(server.port());
            places.setFtpLogin(server.login().user, password);
            places.lanStoreClicked(0);
            places.ftpHostChanged(u"127.0.0.1"_s);
        }
        // Spins the event loop until places reports no test running, for up to 20 seconds. A false
        // result means a test was still running at the timeout.
        bool settle()
        {
            return QTest::qWaitFor([this] { return !places.isTesting(); }, 20000);
        }
        // An empty systemCaFile leaves setSystemCaFile uncalled.
        static std::unique_ptr<FtpClient> client(const QString &systemCaFile)
        {
            auto client = std::make_unique<CurlFtpClient>();
            if (!systemCaFile.isEmpty())
                client->setSystemCaFile(systemCaFile);
            return client;
        }
    };
};

// The lamp is green when both upload folders exist and yellow when only the club-logo one is
// missing. A wrong password gives a black lamp and the no-connection line.
void TestGraphicsPlacesFtp::lampsAndUploadAgainstTheServer_data()
{
    QTest::addColumn<bool>("rightPassword");
    QTest::addColumn<bool>("logoUploads");
    QTest::addColumn<QColor>("lamp");
    QTest::addColumn<QStringList>("statuses");

    QTest::newRow("both upload folders") << true << true << QColor(0, 255, 0)
                                         << QStringList{u"Internet Connected..."_s};
    QTest::newRow("no logo uploads") << true << false << QColor(255, 255, 0) << QStringList{u"Internet Connected..."_s};
    QTest::newRow("wrong password") << false << true << QColor(Qt::black)
                                    << QStringList{u"No Internet Connection..."_s};
}

void TestGraphicsPlacesFtp::lampsAndUploadAgainstTheServer()
{
    QFETCH(bool, rightPassword);
    QFETCH(bool, logoUploads);
    if (const QString why = LoopbackFtpServer::unavailableReason(); !why.isEmpty())
        SKIP_MISSING_COMPONENT(why);
    LoopbackFtpServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QVERIFY(QDir().mkpath(server.diskPath(ftptest::Uploads)));
    if (logoUploads)
        QVERIFY(QDir().mkpath(server.diskPath(ftptest::Pix + u"/Club_Logos/Uploads"_s)));

    Run run(server, rightPassword ? server.login().password : u"wrong"_s);
    QVERIFY(run.settle());
    // Clearing after the first settle drops the lines from the start-up test, so only
    // formActivate's lines remain to compare.
    run.statuses.clear();
    run.places.formActivate();
    QVERIFY(run.settle());
    QTEST(run.places.ftpLamp(), "lamp");
    QTEST(run.statuses, "statuses");
    // With the wrong password no upload is tried.
    if (!rightPassword)
        return;

    // A stored picture of 250 bytes arrives whole in the upload folder.
    const QString local = run.lan.filePath(u"DoeJane.bmp"_s);
    QVERIFY(testfiles::writeBytes(local, QByteArray(250, 'p')));
    run.statuses.clear();
    // The spy exists before uploadToFtp, so a finish is not missed. Its first argument being true
    // means the copy succeeded.
    QSignalSpy finished(&run.places, &GraphicsPlaces::copyFinished);
    run.places.uploadToFtp(PictureKind::FencerPicture, local, u"DoeJane"_s);
    QVERIFY(finished.wait(20000));
    QVERIFY(finished[0][0].toBool());
    QCOMPARE(testfiles::fileBytes(server.diskPath(ftptest::Uploads + u"/DoeJane.bmp"_s)), QByteArray(250, 'p'));
    // The final status line reports the byte count, here 250.
    QCOMPARE(run.statuses.last(), u"bytes copied  250, complete"_s);
}

void TestGraphicsPlacesFtp::loginCarryingCommandsNeverReachesTheServer()
{
    if (const QString why = LoopbackFtpServer::unavailableReason(); !why.isEmpty())
        SKIP_MISSING_COMPONENT(why);
    LoopbackFtpServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QVERIFY(QDir().mkpath(server.diskPath(ftptest::Uploads)));
    const QString canary = ftptest::Images + u"/canary.jpg"_s;
    QVERIFY(testfiles::writeBytes(server.diskPath(canary), "canary"));

    Run run(server, server.login().password);
    QVERIFY(run.settle());
    // The log length after the start-up test marks where this test's own server activity begins.
    const qsizetype logBefore = server.log().size();
    // The user name as a hand-edited settings file gives the start-up test.
    run.places.setFtpLogin(
        server.login().user + u"\r\nPASS "_s + server.login().password + u"\r\nDELE "_s + canary, u"wrong"_s);
    // The user name carries CR LF followed by PASS and DELE commands.
    run.statuses.clear();
    run.places.formActivate();
    QVERIFY(run.settle());
    // The login is refused before sending: one unsendable-login status, no reachable images and no
    // sync.
    QCOMPARE(run.statuses, QStringList{QString::fromUtf16(kUnsendableFtpLoginText)});
    QVERIFY(!run.places.ftpImagesReachable());
    QVERIFY(!run.places.syncEnabled());
    const QString log = server.log().mid(logBefore);
    // No received entry may appear in the server log after logBefore.
    QVERIFY2(!log.contains(u"received "_s), qPrintable(log));
    // The canary keeps its bytes, so the embedded DELE never ran.
    QCOMPARE(testfiles::fileBytes(server.diskPath(canary)), QByteArray("canary"));
}

void TestGraphicsPlacesFtp::certificates_data()
{
    QTest::addColumn<bool>("trusted");
    // The system's trust store: one of another CA, whatever this machine's
    // own holds, or none there.
    QTest::addColumn<bool>("systemStore");
    QTest::addColumn<QString>("status");
    QTest::newRow("trusted") << true << true << QString();
    QTest::newRow("not trusted") << false << true << QString::fromUtf16(kUntrustedCertificateText);
    QTest::newRow("no system trust store") << false << false << QString::fromUtf16(kNoTrustStoreText);
}

void TestGraphicsPlacesFtp::certificates()
{
    QFETCH(bool, trusted);
    QFETCH(bool, systemStore);
    if (const QString why = LoopbackFtpServer::tlsUnavailableReason(); !why.isEmpty())
        SKIP_MISSING_COMPONENT(why);
    QTemporaryDir certificates;
    QString error;
    // Two separate CAs are made. The server uses server.pem from the first, and the one under
    // other stands for a system store that did not sign it.
    QVERIFY2(LoopbackFtpServer::makeCertificates(certificates.path(), u"IP:127.0.0.1"_s, &error), qPrintable(error));
    QVERIFY(QDir(certificates.path()).mkdir(u"other"_s));
    QVERIFY2(LoopbackFtpServer::makeCertificates(certificates.filePath(u"other"_s), u"IP:127.0.0.1"_s, &error),
             qPrintable(error));
    LoopbackFtpServer::Options options;
    options.certificate = certificates.filePath(u"server.pem"_s);
    LoopbackFtpServer server(options);
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QVERIFY(QDir().mkpath(server.diskPath(ftptest::Uploads)));
    QVERIFY(QDir().mkpath(server.diskPath(ftptest::Pix + u"/Club_Logos/Uploads"_s)));

    // Without a system store, a path to a file that does not exist is given.
    Run run(server, server.login().password,
            certificates.filePath(systemStore ? u"other/ca.pem"_s : u"no-such-store.crt"_s));
    if (trusted)
        run.places.setFtpCaFile(certificates.filePath(u"ca.pem"_s));
    QVERIFY(run.settle());
    run.statuses.clear();
    run.places.formActivate();
    QVERIFY(run.settle());
    if (trusted) {
        QCOMPARE(run.places.ftpLamp(), QColor(0, 255, 0));
        return;
    }
    QFETCH(QString, status);
    QCOMPARE(run.statuses, QStringList{status});
    QVERIFY(!run.places.ftpImagesReachable());
    // An untrusted certificate stops the login before USER reaches the server.
    QVERIFY(!server.log().contains(u"received USER"_s));
}

QTEST_GUILESS_MAIN(TestGraphicsPlacesFtp)
#include "tst_graphicsplacesftp.moc"
