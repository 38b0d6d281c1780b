// Uploads over the FTP client to real pyftpdlib servers on loopback: bytes
// that arrive whole with progress per block, a file replaced, leftovers of
// cut uploads cleared, failures that leave nothing behind, and a slow final
// reply seen from the window's thread through the FTP worker.
#include "core/pictures/ftpworker.h"
#include "platform/curlftpclient.h"
#include "support/filebytes.h"
#include "support/ftpfaultnames.h"
#include "support/ftpfixture.h"
#include "support/loopwatch.h"
#include "support/missingcomponent.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <optional>

using namespace Qt::StringLiterals;
using namespace ftptest;
using testfiles::fileBytes;
using testfiles::writeBytes;

// Registers the server options type with Qt's meta-type system, which QTest needs to hold it in a
// data column and to QFETCH it in failedUploadLeavesNothing.
Q_DECLARE_METATYPE(LoopbackFtpOptions)

class TestCurlFtpUpload : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void uploadArrivesWhole_data();
    void uploadArrivesWhole();
    void uploadReplacesExisting_data();
    void uploadReplacesExisting();
    void leftoversOfEarlierUploadsGo();
    void failedUploadLeavesNothing_data();
    void failedUploadLeavesNothing();
    void slowFinalReplyKeepsLoopTurning();

private:
    Rig m_rig;
    // Built once for the whole test case and used as the large source of each failing upload; the
    // 64 * 1024 limits only fail it midway if it is longer than that.
    QByteArray m_bitmap = bitmap();
};

void TestCurlFtpUpload::initTestCase()
{
    if (const QString why = m_rig.start(); !why.isEmpty())
        SKIP_MISSING_COMPONENT(why);
}

void TestCurlFtpUpload::uploadArrivesWhole_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Against 100-byte blocks: nothing, less than one block, exactly one block, an exact multiple,
    // and a short last block of 50.
    for (const int size : {0, 57, 100, 200, 250})
        QTest::addRow("%d bytes", size) << numbered(size);
    QTest::newRow("640x480 bitmap") << bitmap();
}

void TestCurlFtpUpload::uploadArrivesWhole()
{
    QFETCH(QByteArray, bytes);
    const QString source = m_rig.localFile(u"source.bmp"_s, bytes);
    // The size in the name gives each row its own file on the shared server; arg replaces only %1,
    // so "100%" stays as written, with '#', a space and an accented letter beside it.
    const QString name = u"Jean-Éric #%1 100%.bmp"_s.arg(bytes.size());
    CurlFtpClient client;
    OPEN_OR_FAIL(client, m_rig.server->login());
    Progress progress;
    const FtpResult result =
        client.upload(Uploads, name, source, 100, [&progress](qint64 sent, qint64 total) {
            progress.append({sent, total});
        });
    QVERIFY2(result.ok(), qPrintable(result.detail));
    QCOMPARE(fileBytes(m_rig.server->diskPath(Uploads + u'/' + name)), bytes);
    // Progress must match fullBlocks for this size and block, and no temporary may remain beside
    // the uploaded file.
    QCOMPARE(progress, fullBlocks(bytes.size(), 100));
    QCOMPARE(temporariesIn(*m_rig.server, Uploads), QStringList());
}

void TestCurlFtpUpload::uploadReplacesExisting_data()
{
    QTest::addColumn<bool>("renameReplaces");
    QTest::newRow("rename replaces") << true;
    QTest::newRow("rename keeps the target") << false;
}

void TestCurlFtpUpload::uploadReplacesExisting()
{
    QFETCH(bool, renameReplaces);
    // One server overwrites an existing target on rename and the other keeps it; the upload must
    // replace the file either way.
    LoopbackFtpServer *server = m_rig.serverFor({.renameReplaces = renameReplaces});
    QVERIFY(server);
    // Longer than the new bytes, so a write that only overwrote the start would leave a tail
    // behind.
    QVERIFY(writeBytes(server->diskPath(Uploads + u"/photo.jpg"_s), "old picture, longer than the new one"));
    CurlFtpClient client;
    OPEN_OR_FAIL(client, server->login());
    const FtpResult result =
        client.upload(Uploads, u"photo.jpg"_s, m_rig.localFile(u"new.jpg"_s, "new"), 100, {});
    QVERIFY2(result.ok(), qPrintable(result.detail));
    QCOMPARE(fileBytes(server->diskPath(Uploads + u"/photo.jpg"_s)), "new");
    // Hidden files are listed too, so any temporary left beside photo.jpg would show here.
    QCOMPARE(QDir(server->diskPath(Uploads)).entryList(QDir::Files | QDir::Hidden),
             QStringList{u"photo.jpg"_s});
}

void TestCurlFtpUpload::leftoversOfEarlierUploadsGo()
{
    const QString folder = u"/Leftovers"_s;
    QVERIFY(QDir().mkpath(m_rig.server->diskPath(folder)));
    // Leftovers the client must clear: '~', the target's name in any case, ".smtmp-" and six
    // letters or digits; the one for other.jpg is cleared as well.
    const QStringList ours = {u"~pic.jpg.smtmp-abc123"_s, u"~PIC.JPG.smtmp-zz99xx"_s,
                              u"~other.jpg.smtmp-k3x9qz"_s};
    // Not ours: another file's, cut short, a sign in the random part, and
    // copies without the mark.
    const QStringList others = {u"~pic.jpg2.smtmp-abc123"_s, u"~pic.jpg.smtmp-abc12"_s,
                                u"~pic.jpg.smtmp-abc_23"_s, u"~pic.jpg.backup"_s, u"~pic.jpg.abc123"_s};
    for (const QString &name : ours + others)
        QVERIFY(writeBytes(m_rig.server->diskPath(folder + u'/' + name), "cut"));
    const QString source = m_rig.localFile(u"pic.jpg"_s, "picture");
    // Counted before, as the shared server's log already holds MLSD lines from other tests.
    const qsizetype listingsBefore = m_rig.server->log().count(u"MLSD "_s);
    CurlFtpClient client;
    OPEN_OR_FAIL(client, m_rig.server->login());
    QVERIFY(client.upload(folder, u"pic.jpg"_s, source, 100, {}).ok());
    // The second upload into the folder clears from the first one's listing.
    QVERIFY(client.upload(folder, u"other.jpg"_s, source, 100, {}).ok());
    // So does a later batch of the same client: the folder is listed once.
    client.close();
    OPEN_OR_FAIL(client, m_rig.server->login());
    QVERIFY(client.upload(folder, u"third.jpg"_s, source, 100, {}).ok());
    client.close();
    // The server logs in order: once the last rename is there, so is any listing.
    const QRegularExpression lastRename(u"RNTO \\S*third\\.jpg"_s);
    QTRY_VERIFY_WITH_TIMEOUT(m_rig.server->log().contains(lastRename), 20000);
    // Three uploads over two sessions, and one MLSD in all.
    QCOMPARE(m_rig.server->log().count(u"MLSD "_s) - listingsBefore, 1);
    QStringList left = QDir(m_rig.server->diskPath(folder)).entryList(QDir::Files | QDir::Hidden);
    // What must stay: every file that does not match the rule, plus the three uploads.
    QStringList expected = others + QStringList{u"pic.jpg"_s, u"other.jpg"_s, u"third.jpg"_s};
    left.sort();
    expected.sort();
    QCOMPARE(left, expected);
}

void TestCurlFtpUpload::failedUploadLeavesNothing_data()
{
    // Each row's server fails the upload in its own way; replySeconds feeds the client's second
    // time-out field, 10 except where the reply is meant to come too late.
    QTest::addColumn<LoopbackFtpServer::Options>("options");
    QTest::addColumn<int>("replySeconds");
    QTest::addColumn<FtpFault>("expected");
    // pyftpdlib's permission letters here lack 'w', so storing a file is refused.
    QTest::newRow("no write permission")
        << LoopbackFtpServer::Options{.permissions = u"elr"_s} << 10 << FtpFault::Failed;
    QTest::newRow("disk full midway")
        << LoopbackFtpServer::Options{.fileSizeLimit = 64 * 1024} << 10 << FtpFault::Failed;
    QTest::newRow("connection cut midway")
        << LoopbackFtpServer::Options{.cutAfterBytes = 64 * 1024} << 10 << FtpFault::Failed;
    // Every byte accepted and 226 said, but the disk kept fewer: only the
    // server's SIZE tells.
    QTest::newRow("stored short")
        << LoopbackFtpServer::Options{.storedShortBy = 10} << 10 << FtpFault::Failed;
    // The server holds its final reply back 3 s while the client waits only 1 s, which counts as a
    // lost connection.
    QTest::newRow("final reply too late")
        << LoopbackFtpServer::Options{.finalReplyDelay = 3} << 1 << FtpFault::NoConnection;
}

void TestCurlFtpUpload::failedUploadLeavesNothing()
{
    QFETCH(LoopbackFtpServer::Options, options);
    QFETCH(int, replySeconds);
    QFETCH(FtpFault, expected);
    LoopbackFtpServer *server = m_rig.serverFor(options);
    QVERIFY(server);
    const QString photo = server->diskPath(Uploads + u"/photo.jpg"_s);
    QVERIFY(writeBytes(photo, "old picture"));
    CurlFtpClient client(CurlFtpTimeouts{10000, replySeconds, 10});
    OPEN_OR_FAIL(client, server->login());
    const FtpResult result =
        client.upload(Uploads, u"photo.jpg"_s, m_rig.localFile(u"big.bmp"_s, m_bitmap), 100, {});
    qInfo("%s", qPrintable(result.detail));
    QCOMPARE(result.fault, expected);
    QVERIFY(!result.detail.isEmpty());
    // Whatever failed, the old photo.jpg keeps its bytes and no temporary stays in the folder.
    QCOMPARE(fileBytes(photo), "old picture");
    QCOMPARE(temporariesIn(*server, Uploads), QStringList());
}

void TestCurlFtpUpload::slowFinalReplyKeepsLoopTurning()
{
    LoopbackFtpServer *server = m_rig.serverFor({.finalReplyDelay = 3});
    QVERIFY(server);
    const QString source = m_rig.localFile(u"slow.bin"_s, numbered(250));
    // The worker owns the client and runs the job off this thread, the window's thread here; the
    // result and each report come back through the event loop.
    FtpWorker worker(std::make_unique<CurlFtpClient>());
    QObject context;
    Progress progress;
    QList<QThread *> progressThreads;
    // Set by the done callback, delivered through context; QTRY below spins the event loop until
    // it arrives.
    std::optional<FtpResult> done;
    worker.run<FtpResult>(
        [login = server->login(), source, &progress, &progressThreads](FtpClient &client,
                                                                       const FtpWorker::Report &report) {
            FtpResult result = client.open(login);
            if (result.ok())
                result = client.upload(Uploads, u"slow.bin"_s, source, 100, [&](qint64 sent, qint64 total) {
                    report([&progress, &progressThreads, sent, total] {
                        progress.append({sent, total});
                        progressThreads.append(QThread::currentThread());
                    });
                });
            client.close();
            return result;
        },
        &context, [&done](FtpResult result) { done = result; });

    // LoopWatch counts the event loop's turns and its worst gap while QTRY waits.
    LoopWatch watch(10);
    QElapsedTimer took;
    took.start();
    watch.start();
    QTRY_VERIFY_WITH_TIMEOUT(done.has_value(), 30000);
    watch.stop();
    QVERIFY2(done->ok(), qPrintable(done->detail));
    QCOMPARE_GE(took.elapsed(), 3000); // the server really held its reply back
    // Curl blocked in the window's thread would stop the loop for the whole
    // 3 s, turning it once or twice; a busy machine only delays some ticks.
    const QString figures =
        u"%1 turns, worst gap %2 ms"_s.arg(watch.turns()).arg(watch.worstGapMs(), 0, 'f', 1);
    QVERIFY2(watch.worstGapMs() < 1000, qPrintable(figures));
    QVERIFY2(watch.turns() >= 10, qPrintable(figures));
    // Two reports came, since progressThreads must hold two entries, so fullBlocks(250, 100) holds
    // two as well, and both reports ran in this thread.
    QCOMPARE(progress, fullBlocks(250, 100));
    QCOMPARE(progressThreads, QList<QThread *>(2, QThread::currentThread()));
}

QTEST_GUILESS_MAIN(TestCurlFtpUpload)
#include "tst_curlftpupload.moc"
