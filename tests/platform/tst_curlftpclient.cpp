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
    void controlCharactersInTheLoginAreNeverSent_data();
    void controlCharactersInTheLoginAreNeverSent();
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
    // Shared fixture for every test here: m_rig.server is the default server, whose log keeps
    // growing across tests, and serverFor returns a server with other options, or null, which each
    // caller checks with QVERIFY.
    Rig m_rig;
};

void TestCurlFtpClient::initTestCase()
{
    // start() returns an empty string when the servers are up, and otherwise the reason, which
    // skips the whole test case instead of failing it.
    if (const QString why = m_rig.start(); !why.isEmpty())
        SKIP_MISSING_COMPONENT(why);
}

void TestCurlFtpClient::loginFaults_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("closedPort");
    QTest::addColumn<FtpFault>("expected");

    // Each row gets exactly one thing wrong: a wrong password with the real user, an unknown user
    // with the real password, or the right login on a port where nothing listens.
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

    // Kept before the row's password replaces it, so the detail can be checked against both the
    // typed and the real password.
    FtpServer login = m_rig.server->login();
    const QString realPassword = login.password;
    login.user = user;
    login.password = password;
    if (closedPort) {
        // Listening on port 0 lets the system pick a free port; the probe is destroyed at the end
        // of this block, so the port is closed again and nothing listens there when open runs.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        login.port = probe.serverPort();
    }
    CurlFtpClient client;
    const FtpResult result = client.open(login);
    // Printed so that a failing run shows the client's own wording.
    qInfo("%s", qPrintable(result.detail));
    QCOMPARE(result.fault, expected);
    QVERIFY(!result.detail.isEmpty());
    // The detail must carry a message but neither password, whichever of the two was wrong.
    QVERIFY(!result.detail.contains(password));
    QVERIFY(!result.detail.contains(realPassword));
    // Nothing stays open after a refused login.
    QCOMPARE(client.enterFolder(Pix).fault, FtpFault::Failed);
}

void TestCurlFtpClient::controlCharactersInTheLoginAreNeverSent_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");

    const LoopbackFtpServer::Options defaults;
    // The canary's path on the server; a DELE that reached the server would remove the file
    // written before the login.
    const QString deleteCanary = u"DELE "_s + Images + u"/canary.jpg"_s;
    // Every row carries a control character (CR LF pairs, a lone LF, a NUL, a tab or DEL 0x7f),
    // and the rows with the real password must be refused all the same.
    QTest::newRow("commands after the user name")
        << defaults.user + u"\r\nNOOP\r\nSTAT"_s << defaults.password;
    // As a hand-edited settings file gives it: a whole login and a delete.
    QTest::newRow("a login and a delete in the user name")
        << defaults.user + u"\r\nPASS "_s + defaults.password + u"\r\n"_s + deleteCanary << u"wrong"_s;
    QTest::newRow("a delete after a line feed in the password")
        << defaults.user << defaults.password + u"\n"_s + deleteCanary;
    // curl would take the name up to the NUL: a login as someone else.
    QTest::newRow("a NUL in the user name") << defaults.user + QChar(u'\0') + u"x"_s << defaults.password;
    QTest::newRow("a tab in the user name") << defaults.user + u"\t"_s << defaults.password;
    QTest::newRow("DEL in the password") << defaults.user << defaults.password + QChar(0x7f);
}

void TestCurlFtpClient::controlCharactersInTheLoginAreNeverSent()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    LoopbackFtpServer *server = m_rig.serverFor({});
    QVERIFY(server);
    // Written on the server's disk before the login, so a DELE smuggled through the login would
    // show up as a missing or changed file at the end.
    const QString canary = server->diskPath(Images + u"/canary.jpg"_s);
    QVERIFY(writeBytes(canary, "canary"));

    FtpServer login = server->login();
    login.user = user;
    login.password = password;
    CurlFtpClient client;
    const FtpResult result = client.open(login);
    // LoginRefused even where the password is right, and the detail must name the control
    // character as the reason.
    QVERIFY2(result.fault == FtpFault::LoginRefused, qPrintable(result.detail));
    QVERIFY2(result.detail.contains(u"control character"_s), qPrintable(result.detail));
    // Several rows append to the default password, so the detail must not echo it either.
    QVERIFY(!result.detail.contains(LoopbackFtpServer::Options().password));
    // Refused before connecting: no command at all reached the server, so
    // neither a USER nor what the login carried (NOOP, STAT, DELE).
    const QString log = server->log();
    // The server logs each command it gets as "received ..."; no such line at all means the client
    // sent nothing.
    QVERIFY2(!log.contains(u"received "_s), qPrintable(log));
    QCOMPARE(fileBytes(canary), QByteArray("canary"));
    // Like a refused password, a refused login leaves no connection to use.
    QCOMPARE(client.enterFolder(Pix).fault, FtpFault::Failed);
}

void TestCurlFtpClient::silentServerTimesOut()
{
    // Takes the connection (the kernel does) and never greets.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    FtpServer login = m_rig.server->login();
    login.port = silent.serverPort();
    // The first field is connectMs, the value the elapsed time is compared against: 200 ms here,
    // so a hang shows up as a time-out quickly.
    CurlFtpClient client(CurlFtpTimeouts{200, 1, 1});
    QElapsedTimer timer;
    timer.start();
    const FtpResult result = client.open(login);
    // A greeting that never comes counts as no connection, not as a refused login.
    QCOMPARE(result.fault, FtpFault::NoConnection);
    // The injected time-out held, not the default one: seconds apart, far
    // beyond what a busy machine adds.
    QCOMPARE_LT(timer.elapsed(), CurlFtpTimeouts{}.connectMs);
}

void TestCurlFtpClient::enterFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<FtpFault>("expected");
    // Absolute folders, the root included, can be entered; a missing folder and a path naming a
    // file are NotFound, while a relative path is Failed.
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
    // machineListing true uses the default server, which offers MLSD; false uses one without MLSD,
    // so the same three folders are listed through LIST.
    QTest::addColumn<bool>("machineListing");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");

    // A leading space, inner spaces, '#', '%' and accented letters check that parsing neither
    // trims nor decodes names; the lists are written in the order QStringList::sort gives, a space
    // before 'a' before 'É'.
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
    // The server's order is not fixed, so both lists are sorted before comparing them with the
    // sorted expectations.
    listing.files.sort();
    listing.folders.sort();
    QCOMPARE(listing.files, files);
    QCOMPARE(listing.folders, folders);
    // The same client then reports a missing folder as NotFound, as enterFolder does.
    QCOMPARE(client.list(Pix + u"/Nothing"_s).result.fault, FtpFault::NotFound);
}

void TestCurlFtpClient::batchSharesOneConnection()
{
    // 300 numbered bytes go up twice in 100-byte blocks and come back once under a 1000-byte cap,
    // so every kind of call takes part in one batch.
    const QString source = m_rig.localFile(u"batch.bin"_s, numbered(300));
    const QString target = m_rig.localPath(u"batch back.bin"_s);
    // The default server's log holds the sessions of earlier tests, so only its growth across this
    // batch is counted.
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
    // Five calls after open, yet exactly one new session in the server's log.
    QCOMPARE(m_rig.server->log().count(u"FTP session opened"_s) - sessionsBefore, 1);
}

void TestCurlFtpClient::download_data()
{
    QTest::addColumn<QStringList>("missingCommands");
    QTest::addColumn<QByteArray>("bytes"); // on the server; none: no file there
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<FtpFault>("expected");
    // 250 bytes against the caps: 64 << 20 (64 MiB) is far above, 250 equals the size and is still
    // allowed, and 249 is one byte short and gives TooLarge.
    const QByteArray bytes = numbered(250);
    QTest::newRow("under the cap") << QStringList() << bytes << qint64(64 << 20) << FtpFault::None;
    QTest::newRow("at the cap") << QStringList() << bytes << qint64(250) << FtpFault::None;
    // QByteArray("") is empty but not null, so an empty file is put on the server; the missing
    // row's QByteArray() is null and puts no file there.
    QTest::newRow("empty") << QStringList() << QByteArray("") << qint64(250) << FtpFault::None;
    QTest::newRow("over the cap") << QStringList() << bytes << qint64(249) << FtpFault::TooLarge;
    // The server has no SIZE command, so the client cannot learn the size up front and must still
    // report TooLarge.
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
    // Every row reuses the same name on a shared server, so an earlier row's file is removed first
    // and the missing row finds nothing.
    QFile::remove(server->diskPath(OddFolder + u'/' + name));
    if (!bytes.isNull())
        QVERIFY(writeBytes(server->diskPath(OddFolder + u'/' + name), bytes));
    QTemporaryDir local;
    const QString target = local.filePath(u"Zoë.jpg"_s);
    // The target already holds other bytes, which must stay unless the download succeeds whole.
    QVERIFY(writeBytes(target, "kept until a whole file replaces it"));

    CurlFtpClient client;
    OPEN_OR_FAIL(client, server->login());
    const FtpResult result = client.download(OddFolder, name, target, maxBytes);
    QVERIFY2(result.fault == expected, qPrintable(result.detail));
    // On success the target holds exactly the server's bytes, an empty file included; after any
    // failure it holds the old text.
    QCOMPARE(fileBytes(target), result.ok() ? bytes : QByteArray("kept until a whole file replaces it"));
    // The local folder must hold only the target, hidden files included, so no partial or
    // temporary file stays behind.
    QCOMPARE(QDir(local.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"Zoë.jpg"_s});
}

void TestCurlFtpClient::tls_data()
{
    // Files by name in the test's certificate folder: "ca.pem" is the CA
    // that signed the server's certificate, "other/ca.pem" one that did not
    // (a system store that does not trust the server, whatever this
    // machine's own holds); the others are not there.
    QTest::addColumn<QString>("altNames"); // "": the server offers no TLS
    QTest::addColumn<QString>("caFile");   // the server's own; "": none
    QTest::addColumn<QString>("systemStore"); // "": libcurl's own
    QTest::addColumn<FtpFault>("expected");
    QTest::addColumn<QString>("detail"); // how the detail starts
    QTest::addColumn<QString>("namedFile"); // a file the detail names

    // The names the server's certificate is issued for, which match a loopback connection.
    const QString local = u"IP:127.0.0.1,DNS:localhost"_s;
    const QString untrusted = u"the server's certificate is not trusted"_s;
    const QString unchecked = u"the server's certificate cannot be checked: "_s;
    QTest::newRow("trusted") << local << u"ca.pem"_s << QString() << FtpFault::None << QString() << QString();
    // With no CA file of its own, the client checks against the system store, here the unrelated
    // CA under other/, so the certificate is untrusted.
    QTest::newRow("unknown CA") << local << QString() << u"other/ca.pem"_s << FtpFault::UntrustedCertificate
                                << untrusted << QString();
    // Signed by the right CA but issued for another host's name, so the certificate is refused all
    // the same.
    QTest::newRow("another host's") << u"DNS:elsewhere.example"_s << u"ca.pem"_s << QString()
                                    << FtpFault::UntrustedCertificate << untrusted << QString();
    // The system store path names no file: the detail must say it cannot be read, name that file,
    // and set trustStoreUnreadable.
    QTest::newRow("no system trust store")
        << local << QString() << u"no-such-store.crt"_s << FtpFault::UntrustedCertificate
        << unchecked + u"this computer's trusted certificate authorities cannot be read"_s
        << u"no-such-store.crt"_s;
    QTest::newRow("own CA file unreadable")
        << local << u"no-such-ca.pem"_s << QString() << FtpFault::UntrustedCertificate
        << unchecked + u"cannot read the certificate authorities in "_s << u"no-such-ca.pem"_s;
    // Plain FTP needs no certificates, so a missing trust store is no fault.
    QTest::newRow("no TLS, no system trust store")
        << QString() << QString() << u"no-such-store.crt"_s << FtpFault::None << QString() << QString();
}

void TestCurlFtpClient::tls()
{
    QFETCH(QString, altNames);
    QFETCH(QString, caFile);
    QFETCH(QString, systemStore);
    QFETCH(FtpFault, expected);
    QFETCH(QString, detail);
    QFETCH(QString, namedFile);
    // The TLS rows need tools the machine may lack; the reason, if there is one, skips the test.
    if (const QString why = LoopbackFtpServer::tlsUnavailableReason(); !why.isEmpty())
        SKIP_MISSING_COMPONENT(why);
    QTemporaryDir certificates;
    QString error;
    // Certificates are made only for a TLS server: one set in the folder, and a second set under
    // other/ whose CA did not sign the server's certificate.
    if (!altNames.isEmpty()) {
        QVERIFY2(LoopbackFtpServer::makeCertificates(certificates.path(), altNames, &error), qPrintable(error));
        QVERIFY(QDir(certificates.path()).mkdir(u"other"_s));
        QVERIFY2(LoopbackFtpServer::makeCertificates(certificates.filePath(u"other"_s), altNames, &error),
                 qPrintable(error));
    }
    // The TLS server refuses a login or a data connection without TLS.
    LoopbackFtpServer *server = m_rig.serverFor(
        {.certificate = altNames.isEmpty() ? QString() : certificates.filePath(u"server.pem"_s)});
    QVERIFY(server);
    FtpServer login = server->login();
    // Only a row that names a CA file sets one, relative to the certificate folder;
    // "no-such-ca.pem" names a file never made.
    if (!caFile.isEmpty())
        login.caFile = certificates.filePath(caFile);

    CurlFtpClient client;
    QVERIFY(!client.systemCaFile().isEmpty()); // libcurl's own, as the program uses it
    // Overriding the system store path lets a row stand for a store that does not trust the
    // server, or cannot be read, whatever this machine holds.
    if (!systemStore.isEmpty())
        client.setSystemCaFile(certificates.filePath(systemStore));
    const FtpResult opened = client.open(login);
    QVERIFY2(opened.fault == expected, qPrintable(opened.detail));
    const QString log = server->log();
    // A refused TLS login ends the row here, once its detail is checked and the log shows that
    // AUTH, but never USER or PASS, reached the server.
    if (!opened.ok()) {
        QVERIFY2(opened.detail.startsWith(detail), qPrintable(opened.detail));
        if (!namedFile.isEmpty())
            QVERIFY2(opened.detail.contains(certificates.filePath(namedFile)), qPrintable(opened.detail));
        // trustStoreUnreadable must be set exactly for the rows whose detail names an unreadable
        // file, and clear for an untrusted certificate.
        QCOMPARE(opened.trustStoreUnreadable, !namedFile.isEmpty());
        // TLS was asked for, and nothing of the login went out.
        QVERIFY2(log.contains(u"received AUTH"_s), qPrintable(log));
        QVERIFY2(!log.contains(u"received USER"_s), qPrintable(log));
        QVERIFY2(!log.contains(u"received PASS"_s), qPrintable(log));
        QVERIFY(!log.contains(u"logged in"_s));
        return;
    }
    // The login went out over TLS where the server offered it.
    QVERIFY2(log.contains(u"logged in"_s), qPrintable(log));
    // For a TLS server, AUTH must be logged, and logged before USER, so the user name never went
    // out before TLS was asked for.
    if (!altNames.isEmpty()) {
        QCOMPARE_GE(log.indexOf(u"received AUTH"_s), 0);
        QCOMPARE_LT(log.indexOf(u"received AUTH"_s), log.indexOf(u"received USER"_s));
    }
    // The same connection then uploads, lists and downloads, so data transfers work under the
    // server's rules, with TLS or without.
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
    // Exactly one file in the folder: the upload left no temporary beside it.
    QCOMPARE(client.list(Uploads).files, QStringList{u"secure.bin"_s});
    const QString back = m_rig.localPath(u"secure back.bin"_s);
    QVERIFY(client.download(Uploads, u"secure.bin"_s, back, 1000).ok());
    QCOMPARE(fileBytes(back), bytes);
}

QTEST_GUILESS_MAIN(TestCurlFtpClient)
#include "tst_curlftpclient.moc"
