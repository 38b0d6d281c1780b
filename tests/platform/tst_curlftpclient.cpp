// The FTP client against real pyftpdlib servers on loopback: logins, time-outs,
// folders, listings, one connection per batch, downloads under a cap, TLS.
#include "platform/curlftpclient.h"
#include "support/filebytes.h"
#include "support/ftpfaultnames.h"
#include "support/ftpfixture.h"
#include "support/missingcomponent.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace ftptest;
using testfiles::fileBytes;
using testfiles::writeBytes;

class TestCurlFtpClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void loginFaults_data();
    void loginFaults();
    void silentServerTimesOut();
    void enterFolder_data();
    void enterFolder();
    void listing_data();
    void listing();
    void batchSharesOneConnection();
    void download_data();
    void download();
    void tls_data();
    void tls();

private:
    Rig m_rig;
};

void TestCurlFtpClient::initTestCase()
{
    if (const QString why = m_rig.start(); !why.isEmpty())
        SKIP_MISSING_COMPONENT(why);
}

void TestCurlFtpClient::loginFaults_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("closedPort");
    QTest::addColumn<FtpFault>("expected");

    const LoopbackFtpServer::Options defaults;
    QTest::newRow("wrong password") << defaults.user << u"Fleur 8#%"_s << false << FtpFault::LoginRefused;
    QTest::newRow("unknown user") << u"nobody here"_s << defaults.password << false << FtpFault::LoginRefused;
    QTest::newRow("nothing listens") << defaults.user << defaults.password << true << FtpFault::NoConnection;
}

void TestCurlFtpClient::loginFaults()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, closedPort);
    QFETCH(FtpFault, expected);

    FtpServer login = m_rig.server->login();
    const QString realPassword = login.password;
    login.user = user;
    login.password = password;
    if (closedPort) {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        login.port = probe.serverPort();
    }
    CurlFtpClient client;
    const FtpResult result = client.open(login);
    qInfo("%s", qPrintable(result.detail));
    QCOMPARE(result.fault, expected);
    QVERIFY(!result.detail.isEmpty());
    QVERIFY(!result.detail.contains(password));
    QVERIFY(!result.detail.contains(realPassword));
    // Nothing stays open after a refused login.
    QCOMPARE(client.enterFolder(Pix).fault, FtpFault::Failed);
}

void TestCurlFtpClient::silentServerTimesOut()
{
    // Takes the connection (the kernel does) and never greets.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    FtpServer login = m_rig.server->login();
    login.port = silent.serverPort();
    CurlFtpClient client(CurlFtpTimeouts{1000, 1, 1});
    QElapsedTimer timer;
    timer.start();
    const FtpResult result = client.open(login);
    QCOMPARE(result.fault, FtpFault::NoConnection);
    QCOMPARE_LT(timer.elapsed(), 3000);
}

void TestCurlFtpClient::enterFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<FtpFault>("expected");
    QTest::newRow("pictures") << Pix << FtpFault::None;
    QTest::newRow("uploads") << Uploads << FtpFault::None;
    QTest::newRow("encoded names") << OddFolder << FtpFault::None;
    QTest::newRow("root") << u"/"_s << FtpFault::None;
    QTest::newRow("missing") << Pix + u"/Nothing"_s << FtpFault::NotFound;
    QTest::newRow("a file") << Images + u"/a b.jpg"_s << FtpFault::NotFound;
    QTest::newRow("not absolute") << u"PelkoData/graphics"_s << FtpFault::Failed;
}

void TestCurlFtpClient::enterFolder()
{
    QFETCH(QString, folder);
    QFETCH(FtpFault, expected);
    CurlFtpClient client;
    OPEN_OR_FAIL(client, m_rig.server->login());
    const FtpResult result = client.enterFolder(folder);
    QVERIFY2(result.fault == expected, qPrintable(result.detail));
    // The connection goes on after a folder that is not there.
    QVERIFY(client.enterFolder(Pix).ok());
}

void TestCurlFtpClient::listing_data()
{
    QTest::addColumn<bool>("machineListing");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");

    const QStringList images = {u" leading.jpg"_s, u"a b.jpg"_s, u"Élodie #2 100%.jpg"_s};
    const QStringList subfolders = {u"Old Ones"_s, u"Uploads"_s};
    for (const bool machine : {true, false}) {
        const char *kind = machine ? "MLSD" : "LIST";
        QTest::addRow("%s: pictures", kind) << machine << Images << images << subfolders;
        QTest::addRow("%s: encoded names", kind)
            << machine << OddFolder << QStringList{u"Ünï ü.jpg"_s} << QStringList{};
        QTest::addRow("%s: empty", kind)
            << machine << Pix + u"/Club_Logos/Uploads"_s << QStringList{} << QStringList{};
    }
}

void TestCurlFtpClient::listing()
{
    QFETCH(bool, machineListing);
    QFETCH(QString, folder);
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    LoopbackFtpServer *server =
        machineListing ? m_rig.server.get() : m_rig.serverFor({.missingCommands = {u"MLSD"_s}});
    QVERIFY(server);
    CurlFtpClient client;
    OPEN_OR_FAIL(client, server->login());
    FtpListing listing = client.list(folder);
    QVERIFY2(listing.result.ok(), qPrintable(listing.result.detail));
    listing.files.sort();
    listing.folders.sort();
    QCOMPARE(listing.files, files);
    QCOMPARE(listing.folders, folders);
    QCOMPARE(client.list(Pix + u"/Nothing"_s).result.fault, FtpFault::NotFound);
}

void TestCurlFtpClient::batchSharesOneConnection()
{
    const QString source = m_rig.localFile(u"batch.bin"_s, numbered(300));
    const QString target = m_rig.localPath(u"batch back.bin"_s);
    const qsizetype sessionsBefore = m_rig.server->log().count(u"FTP session opened"_s);
    CurlFtpClient client;
    OPEN_OR_FAIL(client, m_rig.server->login());
    QVERIFY(client.enterFolder(Pix).ok());
    QVERIFY(client.list(Images).result.ok());
    QVERIFY(client.upload(OddFolder, u"one.bin"_s, source, 100, {}).ok());
    QVERIFY(client.upload(Uploads, u"two.bin"_s, source, 100, {}).ok());
    QVERIFY(client.download(OddFolder, u"one.bin"_s, target, 1000).ok());
    client.close();
    QCOMPARE(fileBytes(target), numbered(300));
    QCOMPARE(m_rig.server->log().count(u"FTP session opened"_s) - sessionsBefore, 1);
}

void TestCurlFtpClient::download_data()
{
    QTest::addColumn<QStringList>("missingCommands");
    QTest::addColumn<QByteArray>("bytes"); // on the server; none: no file there
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<FtpFault>("expected");
    const QByteArray bytes = numbered(250);
    QTest::newRow("under the cap") << QStringList() << bytes << qint64(64 << 20) << FtpFault::None;
    QTest::newRow("at the cap") << QStringList() << bytes << qint64(250) << FtpFault::None;
    QTest::newRow("empty") << QStringList() << QByteArray("") << qint64(250) << FtpFault::None;
    QTest::newRow("over the cap") << QStringList() << bytes << qint64(249) << FtpFault::TooLarge;
    QTest::newRow("over the cap, size not told")
        << QStringList{u"SIZE"_s} << bytes << qint64(249) << FtpFault::TooLarge;
    QTest::newRow("missing") << QStringList() << QByteArray() << qint64(250) << FtpFault::NotFound;
}

void TestCurlFtpClient::download()
{
    QFETCH(QStringList, missingCommands);
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, maxBytes);
    QFETCH(FtpFault, expected);
    LoopbackFtpServer *server = missingCommands.isEmpty()
                                    ? m_rig.server.get()
                                    : m_rig.serverFor({.missingCommands = missingCommands});
    QVERIFY(server);
    const QString name = u"Zoë #3 50%.jpg"_s;
    QFile::remove(server->diskPath(OddFolder + u'/' + name));
    if (!bytes.isNull())
        QVERIFY(writeBytes(server->diskPath(OddFolder + u'/' + name), bytes));
    QTemporaryDir local;
    const QString target = local.filePath(u"Zoë.jpg"_s);
    QVERIFY(writeBytes(target, "kept until a whole file replaces it"));

    CurlFtpClient client;
    OPEN_OR_FAIL(client, server->login());
    const FtpResult result = client.download(OddFolder, name, target, maxBytes);
    QVERIFY2(result.fault == expected, qPrintable(result.detail));
    QCOMPARE(fileBytes(target), result.ok() ? bytes : QByteArray("kept until a whole file replaces it"));
    QCOMPARE(QDir(local.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"Zoë.jpg"_s});
}

void TestCurlFtpClient::tls_data()
{
    QTest::addColumn<QString>("altNames");
    QTest::addColumn<bool>("trustTestCa");
    QTest::addColumn<FtpFault>("expected");
    QTest::newRow("trusted") << u"IP:127.0.0.1,DNS:localhost"_s << true << FtpFault::None;
    QTest::newRow("unknown CA") << u"IP:127.0.0.1,DNS:localhost"_s << false << FtpFault::UntrustedCertificate;
    QTest::newRow("another host's") << u"DNS:elsewhere.example"_s << true << FtpFault::UntrustedCertificate;
}

void TestCurlFtpClient::tls()
{
    QFETCH(QString, altNames);
    QFETCH(bool, trustTestCa);
    QFETCH(FtpFault, expected);
    if (const QString why = LoopbackFtpServer::tlsUnavailableReason(); !why.isEmpty())
        SKIP_MISSING_COMPONENT(why);
    QTemporaryDir certificates;
    QString error;
    QVERIFY2(LoopbackFtpServer::makeCertificates(certificates.path(), altNames, &error), qPrintable(error));
    // The server refuses a login or a data connection without TLS.
    LoopbackFtpServer *server = m_rig.serverFor({.certificate = certificates.filePath(u"server.pem"_s)});
    QVERIFY(server);
    FtpServer login = server->login();
    if (trustTestCa)
        login.caFile = certificates.filePath(u"ca.pem"_s);

    CurlFtpClient client;
    const FtpResult opened = client.open(login);
    QVERIFY2(opened.fault == expected, qPrintable(opened.detail));
    if (!opened.ok()) {
        QVERIFY2(opened.detail.startsWith(u"the server's certificate is not trusted"_s),
                 qPrintable(opened.detail));
        QVERIFY(!server->log().contains(u"logged in"_s));
        return;
    }
    const QByteArray bytes = numbered(250);
    Progress progress;
    QVERIFY(client
                .upload(Uploads, u"secure.bin"_s, m_rig.localFile(u"secure.bin"_s, bytes), 100,
                        [&progress](qint64 sent, qint64 total) {
                            progress.append({sent, total});
                        })
                .ok());
    QCOMPARE(progress, fullBlocks(250, 100));
    QCOMPARE(fileBytes(server->diskPath(Uploads + u"/secure.bin"_s)), bytes);
    QCOMPARE(client.list(Uploads).files, QStringList{u"secure.bin"_s});
    const QString back = m_rig.localPath(u"secure back.bin"_s);
    QVERIFY(client.download(Uploads, u"secure.bin"_s, back, 1000).ok());
    QCOMPARE(fileBytes(back), bytes);
}

QTEST_GUILESS_MAIN(TestCurlFtpClient)
#include "tst_curlftpclient.moc"
