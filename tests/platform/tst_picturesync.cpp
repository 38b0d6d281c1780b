#include "core/pictures/ftpworker.h"
#include "core/pictures/pictureassignment.h"
#include "core/pictures/picturefile.h"
#include "core/pictures/picturesync.h"
#include "core/shares/localshareaccess.h"
#include "core/shares/shareworker.h"
#include "platform/curlftpclient.h"
#include "platform/smbshareaccess.h"
#include "support/fakeftpclient.h"
#include "support/filebytes.h"
#include "support/ftpserver.h"
#include "support/missingcomponent.h"
#include "support/sambaserver.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace Qt::StringLiterals;
using testfiles::fileBytes;
using testfiles::writeBytes;

namespace {

const QString Images = u"/PelkoData/graphics/pix/Fencer_Images"_s;
const QString Logos = u"/PelkoData/graphics/pix/Club_Logos"_s;

// The plain files of a folder, letter case counted in the order.
QStringList filesIn(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    std::sort(names.begin(), names.end());
    return names;
}

// A venue: local folders, a LAN share (a local folder standing in for it, or
// a real smbd), the FTP server and the engine between them.
struct Venue
{
    QTemporaryDir local;
    QTemporaryDir lanRoot;
    QString lanDisk; // the share's "pix" folder on disk
    std::unique_ptr<ShareWorker> shares;
    std::unique_ptr<FtpWorker> ftp;
    std::unique_ptr<PictureSync> sync;
    SyncPlaces places;

    // Without an access, a local folder stands in for the LAN as "\\LANPC\pix\",
    // listing up to lanCap entries of a folder.
    Venue(std::unique_ptr<FtpClient> client, const FtpServer &server,
          std::unique_ptr<ShareAccess> access = nullptr, qsizetype lanCap = kMaxShareListingEntries)
    {
        if (!access) {
            access = std::make_unique<LocalShareAccess>(lanRoot.path(), lanCap);
            places.lanRoot = u"\\\\LANPC\\pix\\"_s;
            lanDisk = lanRoot.filePath(u"LANPC/pix/"_s);
            // The folders the flags below say the graphics locations found.
            QDir().mkpath(lanImages());
            QDir().mkpath(lanLogos());
        }
        shares = std::make_unique<ShareWorker>(std::move(access));
        ftp = std::make_unique<FtpWorker>(std::move(client));
        sync = std::make_unique<PictureSync>(shares.get(), ftp.get());
        places.localImages = local.filePath(u"Fencer_Images/"_s);
        places.localLogos = local.filePath(u"Club_Logos/"_s);
        places.server = server;
        places.lanOn = places.ftpOn = true;
        places.lanImagesFound = places.lanLogosFound = places.ftpImagesReachable = places.ftpLogosReachable =
            true;
        QDir().mkpath(places.localImages);
        QDir().mkpath(places.localLogos);
    }
    QString lanImages() const { return lanDisk + u"Fencer_Images/"_s; }
    QString lanLogos() const { return lanDisk + u"Club_Logos/"_s; }

    // Runs to the end; the names of what failed.
    QStringList run(int timeoutMs = 30000)
    {
        QSignalSpy finished(sync.get(), &PictureSync::runFinished);
        sync->start(places);
        if (!finished.wait(timeoutMs))
            return {u"the run did not finish"_s};
        return finished[0][0].toStringList();
    }
};

// A client whose second download waits until the test lets it go: a cancel
// made when the first file is reported lands while the phase is under way,
// however far ahead of the window's thread the worker runs.
class HeldFtpClient final : public FtpClient
{
public:
    explicit HeldFtpClient(std::unique_ptr<FtpClient> inner) : m_inner(std::move(inner)) {}

    // From the test's thread.
    void release()
    {
        const std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

    FtpResult open(const FtpServer &server) override { return m_inner->open(server); }
    FtpResult enterFolder(const QString &folder) override { return m_inner->enterFolder(folder); }
    FtpListing list(const QString &folder) override { return m_inner->list(folder); }
    FtpResult upload(const QString &folder, const QString &name, const QString &localFile, int blockBytes,
                     const Progress &progress) override
    {
        return m_inner->upload(folder, name, localFile, blockBytes, progress);
    }
    FtpResult download(const QString &folder, const QString &name, const QString &localFile,
                       qint64 maxBytes) override
    {
        if (++m_downloads == 2) {
            // Bounded, so a release that never comes fails the test instead
            // of hanging it.
            std::unique_lock lock(m_mutex);
            m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_released; });
        }
        return m_inner->download(folder, name, localFile, maxBytes);
    }
    void close() override { m_inner->close(); }

private:
    std::unique_ptr<FtpClient> m_inner;
    int m_downloads = 0; // the worker's thread only
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false;
};

QStringList sorted(QStringList names)
{
    std::sort(names.begin(), names.end());
    return names;
}

std::unique_ptr<LoopbackFtpServer> ftpServerWithTree(LoopbackFtpOptions options = {})
{
    auto server = std::make_unique<LoopbackFtpServer>(options);
    if (!server->start())
        qFatal("no FTP server: %s", qPrintable(server->errorString()));
    QDir().mkpath(server->diskPath(Images + u"/Uploads"_s));
    QDir().mkpath(server->diskPath(Logos + u"/Uploads"_s));
    return server;
}

// A copy to the LAN cut short by another monitor: passed over, never
// fetched, never named as a failure.
const QString LanLeftover = u"~lanonly.jpg.smtmp-k3x9qz"_s;

// The same pictures in every place: some only here, some everywhere, one
// whose name differs only in letter case, and a temporary on the LAN.
void stockVenue(Venue &venue, LoopbackFtpServer &server)
{
    QDir().mkpath(venue.lanImages());
    QDir().mkpath(venue.lanLogos());
    writeBytes(venue.lanImages() + u"lanonly.jpg"_s, "lan");
    writeBytes(venue.lanImages() + LanLeftover, "cut");
    writeBytes(venue.lanImages() + u"both.jpg"_s, "lan-both");
    writeBytes(venue.lanImages() + u"case.jpg"_s, "lan-case");
    writeBytes(venue.lanLogos() + u"L1.bmp"_s, "l1");
    writeBytes(venue.places.localImages + u"localonly.jpg"_s, "local");
    writeBytes(venue.places.localImages + u"both.jpg"_s, "local-both");
    writeBytes(venue.places.localImages + u"Case.jpg"_s, "local-case");
    writeBytes(venue.places.localLogos + u"L2.bmp"_s, QByteArray(250, 'x'));
    writeBytes(server.diskPath(Images + u"/both.jpg"_s), "ftp-both");
    writeBytes(server.diskPath(Images + u"/ftponly.jpg"_s), "ftp");
    writeBytes(server.diskPath(Images + u"/LANONLY.jpg"_s), "ftp-upper");
    writeBytes(server.diskPath(Logos + u"/L3.bmp"_s), "l3");
}

} // namespace

// The eight phases between a local folder standing in for the LAN share and
// a real FTP server on loopback; a scripted server for what a real one will
// not list or lists badly; one run against a real smbd.
class TestPictureSync : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void phases_data();
    void phases();
    void listingAtActivation();
    void emptyServerFolder();
    void cancelAfterTheCurrentFile_data();
    void cancelAfterTheCurrentFile();
    void failedCopyIsNamedNotCounted();
    void storedPhotoIsFetchedFromBothPlaces();
    void listedPathIsRefused();
    void resourceNameStaysInItsFolder();
    void failedListingCopiesNothing();
    void againstSmbd();
    void lanLinksAreNotFollowed_data();
    void lanLinksAreNotFollowed();
    void unlistedLanSkipsItsPhases_data();
    void unlistedLanSkipsItsPhases();
    void failedListingsAreShown();
    void pictureLimitHoldsEveryWay();
};

void TestPictureSync::initTestCase()
{
    if (const QString why = LoopbackFtpServer::unavailableReason(); !why.isEmpty())
        SKIP_MISSING_COMPONENT(why);
}

void TestPictureSync::phases_data()
{
    QTest::addColumn<QList<bool>>("gates"); // LAN on, FTP on, LAN images, LAN logos, FTP images, FTP logos
    QTest::addColumn<bool>("lanFolder");    // the LAN place a folder of this PC, not a share
    QTest::addColumn<QStringList>("localImages");
    QTest::addColumn<QStringList>("lanImages");
    QTest::addColumn<QStringList>("uploadedImages");
    QTest::addColumn<QStringList>("localLogos");
    QTest::addColumn<QStringList>("lanLogos");
    QTest::addColumn<QStringList>("uploadedLogos");
    QTest::addColumn<int>("copied");
    QTest::addColumn<QStringList>("failed");

    const QStringList localBefore{u"Case.jpg"_s, u"both.jpg"_s, u"localonly.jpg"_s};
    const QStringList lanBefore{u"both.jpg"_s, u"case.jpg"_s, u"lanonly.jpg"_s, LanLeftover};
    const QStringList afterLan{u"Case.jpg"_s, u"both.jpg"_s, u"case.jpg"_s, u"lanonly.jpg"_s,
                               u"localonly.jpg"_s};
    const QStringList lanAfter{u"both.jpg"_s, u"case.jpg"_s, u"lanonly.jpg"_s, u"localonly.jpg"_s,
                               LanLeftover};
    // "both.jpg" is on the LAN list: never fetched from the server, LAN on or off.
    const QStringList fetched{u"LANONLY.jpg"_s, u"ftponly.jpg"_s};
    const QStringList uploaded{u"Case.jpg"_s, u"localonly.jpg"_s};
    const QStringList none;
    // To the LAN, "case.jpg" is the name of Case.jpg: another picture, kept.
    const QStringList caseKept{
        u"Case.jpg: not copied: the LAN place already has this name (letter case aside)"_s};
    const QList<bool> all{true, true, true, true, true, true};

    QTest::newRow("both places off") << QList<bool>{false, false, true, true, true, true} << false
                                     << localBefore << lanBefore << none << QStringList{u"L2.bmp"_s}
                                     << QStringList{u"L1.bmp"_s} << none << 0 << none;
    QTest::newRow("flags not set") << QList<bool>{true, true, false, false, false, false} << false
                                   << localBefore << lanBefore << none << QStringList{u"L2.bmp"_s}
                                   << QStringList{u"L1.bmp"_s} << none << 0 << none;
    QTest::newRow("all eight phases")
        << all << false << sorted(afterLan + fetched) << lanAfter << uploaded
        << QStringList{u"L1.bmp"_s, u"L2.bmp"_s, u"L3.bmp"_s} << QStringList{u"L1.bmp"_s, u"L2.bmp"_s}
        << QStringList{u"L2.bmp"_s} << 12 << caseKept;
    QTest::newRow("all eight phases, the LAN a local folder")
        << all << true << sorted(afterLan + fetched) << lanAfter << uploaded
        << QStringList{u"L1.bmp"_s, u"L2.bmp"_s, u"L3.bmp"_s} << QStringList{u"L1.bmp"_s, u"L2.bmp"_s}
        << QStringList{u"L2.bmp"_s} << 12 << caseKept;
    QTest::newRow("LAN only") << QList<bool>{true, false, true, true, true, true} << false << afterLan
                              << lanAfter << none << QStringList{u"L1.bmp"_s, u"L2.bmp"_s}
                              << QStringList{u"L1.bmp"_s, u"L2.bmp"_s} << none << 6 << caseKept;
    QTest::newRow("FTP only") << QList<bool>{false, true, true, true, true, true} << false
                              << sorted(localBefore + fetched) << lanBefore << uploaded
                              << QStringList{u"L2.bmp"_s, u"L3.bmp"_s} << QStringList{u"L1.bmp"_s}
                              << QStringList{u"L2.bmp"_s} << 6 << none;
    QTest::newRow("pictures only") << QList<bool>{true, true, true, false, true, false} << false
                                   << sorted(afterLan + fetched) << lanAfter << uploaded
                                   << QStringList{u"L2.bmp"_s} << QStringList{u"L1.bmp"_s} << none << 8
                                   << caseKept;
}

void TestPictureSync::phases()
{
    QFETCH(QList<bool>, gates);
    QFETCH(bool, lanFolder);
    auto server = ftpServerWithTree();
    Venue venue(std::make_unique<CurlFtpClient>(), server->login());
    stockVenue(venue, *server);
    if (lanFolder)
        venue.places.lanRoot = venue.lanDisk;
    venue.places.lanOn = gates[0];
    venue.places.ftpOn = gates[1];
    venue.places.lanImagesFound = gates[2];
    venue.places.lanLogosFound = gates[3];
    venue.places.ftpImagesReachable = gates[4];
    venue.places.ftpLogosReachable = gates[5];

    QTEST(venue.run(), "failed");
    QTEST(venue.sync->progress().filesCopied, "copied");
    QTEST(filesIn(venue.places.localImages), "localImages");
    QTEST(filesIn(venue.lanImages()), "lanImages");
    QTEST(filesIn(server->diskPath(Images + u"/Uploads"_s)), "uploadedImages");
    QTEST(filesIn(venue.places.localLogos), "localLogos");
    QTEST(filesIn(venue.lanLogos()), "lanLogos");
    QTEST(filesIn(server->diskPath(Logos + u"/Uploads"_s)), "uploadedLogos");
    // In both places: the LAN's copy wins locally and is not sent back.
    const bool lan = gates[0] && gates[2];
    QCOMPARE(fileBytes(venue.places.localImages + u"both.jpg"_s), lan ? "lan-both" : "local-both");
    QCOMPARE(fileBytes(venue.lanImages() + u"both.jpg"_s), "lan-both");
    QCOMPARE(fileBytes(venue.lanImages() + u"case.jpg"_s), "lan-case");
    // Case.jpg (10) and localonly.jpg (5), then L2.bmp in 100-byte blocks and a rest.
    if (gates[1] && gates[4] && gates[5])
        QCOMPARE(venue.sync->progress().bytesCopied, 265);
    QCOMPARE(venue.sync->isRunning(), false);
}

void TestPictureSync::listingAtActivation()
{
    auto server = ftpServerWithTree();
    writeBytes(server->diskPath(Images + u"/a.jpg"_s), "a");
    writeBytes(server->diskPath(Logos + u"/b.bmp"_s), "b");
    Venue venue(std::make_unique<CurlFtpClient>(), server->login());
    QDir().mkpath(venue.lanImages());
    writeBytes(venue.lanImages() + u"n.jpg"_s, "n");
    writeBytes(venue.places.localLogos + u"c.bmp"_s, "c");

    QSignalSpy empty(venue.sync.get(), &PictureSync::ftpFolderEmpty);
    QSignalSpy listed(venue.sync.get(), &PictureSync::listingFinished);
    venue.sync->refresh(venue.places);
    QVERIFY(listed.wait(20000));
    QCOMPARE(empty.count(), 0);
    const SyncLists &lists = venue.sync->lists();
    // The server's sub-folders are listed with its files, as it shows them.
    QCOMPARE(lists.ftpImages, (QStringList{u"a.jpg"_s, u"Uploads"_s}));
    QCOMPARE(lists.ftpLogos, (QStringList{u"b.bmp"_s, u"Uploads"_s}));
    QCOMPARE(lists.lanImages, QStringList{u"n.jpg"_s});
    QCOMPARE(lists.localLogos, QStringList{u"c.bmp"_s});

    // A picture taken since is seen by the next listing.
    writeBytes(venue.places.localImages + u"new.jpg"_s, "new");
    venue.sync->refresh(venue.places);
    QVERIFY(listed.wait(20000));
    QCOMPARE(venue.sync->lists().localImages, QStringList{u"new.jpg"_s});
}

void TestPictureSync::emptyServerFolder()
{
    auto server = std::make_unique<LoopbackFtpServer>();
    QVERIFY2(server->start(), qPrintable(server->errorString()));
    QVERIFY(QDir().mkpath(server->diskPath(Images)));
    QVERIFY(QDir().mkpath(server->diskPath(Logos)));
    writeBytes(server->diskPath(Logos + u"/b.bmp"_s), "b");
    Venue venue(std::make_unique<CurlFtpClient>(), server->login());
    QSignalSpy empty(venue.sync.get(), &PictureSync::ftpFolderEmpty);
    QSignalSpy listed(venue.sync.get(), &PictureSync::listingFinished);
    venue.sync->refresh(venue.places);
    QVERIFY(listed.wait(20000));
    QCOMPARE(empty.count(), 1);
    QCOMPARE(venue.sync->lists().ftpImages, QStringList());
    QCOMPARE(venue.sync->lists().ftpLogos, QStringList()); // not listed after the empty folder
}

void TestPictureSync::cancelAfterTheCurrentFile_data()
{
    QTest::addColumn<bool>("overFtp");
    QTest::newRow("local to LAN") << false;
    QTest::newRow("FTP to local") << true;
}

void TestPictureSync::cancelAfterTheCurrentFile()
{
    QFETCH(bool, overFtp);
    constexpr int kFiles = 40;
    auto server = ftpServerWithTree();
    auto held = std::make_unique<HeldFtpClient>(std::make_unique<CurlFtpClient>());
    HeldFtpClient *client = held.get(); // lives as long as the venue's worker
    Venue venue(std::move(held), server->login());
    QDir().mkpath(venue.lanImages());
    for (int i = 0; i < kFiles; ++i) {
        const QString name = u"p%1.jpg"_s.arg(i, 2, 10, QChar(u'0'));
        writeBytes(overFtp ? server->diskPath(Images + u'/' + name) : venue.places.localImages + name, "pic");
    }
    venue.places.lanOn = !overFtp;
    venue.places.ftpOn = overFtp;

    int seenAtCancel = -1;
    QObject::connect(venue.sync.get(), &PictureSync::fileFinished, venue.sync.get(), [&] {
        if (seenAtCancel < 0) {
            seenAtCancel = venue.sync->progress().filesCopied;
            venue.sync->cancel();
            client->release();
        }
    });
    QCOMPARE(venue.run(), QStringList());
    const int copied = venue.sync->progress().filesCopied;
    QVERIFY(seenAtCancel >= 1);
    QVERIFY2(copied < kFiles, qPrintable(QString::number(copied)));
    const QStringList target = filesIn(overFtp ? venue.places.localImages : venue.lanImages());
    QCOMPARE(target.size(), copied); // every file that arrived is counted, nothing half-written
    // A LAN copy is one job per file: none is under way when the first ends.
    // The FTP phase is one job, which may have begun the next file when the
    // cancel came (held back until then); never more than that one.
    if (overFtp)
        QVERIFY2(copied == seenAtCancel || copied == seenAtCancel + 1,
                 qPrintable(u"%1 copied, %2 at the cancel"_s.arg(copied).arg(seenAtCancel)));
    else
        QCOMPARE(copied, seenAtCancel);
}

void TestPictureSync::failedCopyIsNamedNotCounted()
{
    // The server's disk takes no file past 100 bytes.
    auto server = ftpServerWithTree(LoopbackFtpOptions{.fileSizeLimit = 100});
    Venue venue(std::make_unique<CurlFtpClient>(), server->login());
    venue.places.lanOn = false;
    writeBytes(venue.places.localImages + u"big.jpg"_s, QByteArray(300, 'b'));
    writeBytes(venue.places.localImages + u"small.jpg"_s, "s");
    writeBytes(server->diskPath(Images + u"/old.jpg"_s), "old");
    writeBytes(venue.places.localImages + u"old.jpg"_s, "mine");

    const QStringList failed = venue.run();
    QCOMPARE(failed.size(), 1);
    QVERIFY2(failed[0].startsWith(u"big.jpg: "_s), qPrintable(failed[0]));
    // old.jpg came down (over the local one, matched by name), small.jpg went up.
    QCOMPARE(venue.sync->progress().filesCopied, 2);
    QCOMPARE(fileBytes(venue.places.localImages + u"old.jpg"_s), "old");
    QCOMPARE(filesIn(server->diskPath(Images + u"/Uploads"_s)), QStringList{u"small.jpg"_s});
    QCOMPARE(filesIn(venue.places.localImages), (QStringList{u"big.jpg"_s, u"old.jpg"_s, u"small.jpg"_s}));
}

void TestPictureSync::storedPhotoIsFetchedFromBothPlaces()
{
    // A camera's 6000 x 4000 photo, stored as every picture is, makes a
    // bitmap of 72,000,054 bytes: whatever the store writes, another PC
    // fetches.
    auto server = ftpServerWithTree();
    Venue venue(std::make_unique<CurlFtpClient>(), server->login());
    QDir().mkpath(venue.lanImages());
    {
        QImage photo(6000, 4000, QImage::Format_RGB32);
        photo.fill(qRgb(30, 90, 160));
        photo.setPixel(5999, 3999, qRgb(255, 0, 0));
        const BitmapSave saved = savePictureBitmap(photo, venue.lanImages(), u"OnTheLan");
        QVERIFY2(saved.ok(), qPrintable(saved.error));
    }
    const QString stored = venue.lanImages() + u"OnTheLan.bmp"_s;
    QCOMPARE(QFileInfo(stored).size(), 72000054);
    QVERIFY(QFile::copy(stored, server->diskPath(Images + u"/OnTheServer.bmp"_s)));

    // The local folder is empty as the run starts: nothing goes back.
    QCOMPARE(venue.run(60000), QStringList());
    QCOMPARE(venue.sync->progress().filesCopied, 2);
    const QByteArray bytes = fileBytes(stored);
    QCOMPARE(fileBytes(venue.places.localImages + u"OnTheLan.bmp"_s), bytes);
    QCOMPARE(fileBytes(venue.places.localImages + u"OnTheServer.bmp"_s), bytes);
}

void TestPictureSync::listedPathIsRefused()
{
    auto fake = std::make_shared<FakeFtpServer>();
    fake->addFolders({Images, Logos, Images + u"/Uploads"_s, Logos + u"/Uploads"_s});
    fake->scriptedListings.insert(Images, {u"../x"_s, u"..\\y"_s, u".."_s, u"ok.jpg"_s});
    fake->files.insert(Images + u"/ok.jpg"_s, "ok");
    fake->files.insert(Images + u"/../x"_s, "evil");
    FtpServer login{fake->host, 21, fake->user, fake->password, {}};
    Venue venue(std::make_unique<FakeFtpClient>(fake), login);
    venue.places.lanOn = false;
    venue.places.ftpLogosReachable = false;

    const QStringList failed = venue.run();
    QCOMPARE(failed.size(), 3);
    for (const QString &line : failed)
        QVERIFY2(line.contains(u"refused"_s), qPrintable(line));
    QCOMPARE(venue.sync->progress().filesCopied, 1);
    QCOMPARE(filesIn(venue.places.localImages), QStringList{u"ok.jpg"_s});
    QCOMPARE(filesIn(venue.local.path()), QStringList());
    for (const QString &call : fake->calls())
        QVERIFY2(!call.startsWith(u"download"_s) || call.endsWith(u"/ok.jpg"_s), qPrintable(call));
}

void TestPictureSync::resourceNameStaysInItsFolder()
{
    // Qt reads ":name" as a resource path, which no folder holds: joined by
    // QDir, the server's file landed in the working folder.
    QTemporaryDir workingFolder;
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(workingFolder.path()));
    const auto restore = qScopeGuard([&before] { QDir::setCurrent(before); });
    auto server = ftpServerWithTree();
    writeBytes(server->diskPath(Images + u"/:colon.bmp"_s), "server");
    writeBytes(server->diskPath(Images + u"/plain.bmp"_s), "plain");
    Venue venue(std::make_unique<CurlFtpClient>(), server->login());
    venue.places.lanOn = false;
    writeBytes(venue.places.localImages + u":local.bmp"_s, "local");

    const QStringList failed = venue.run();
    QCOMPARE(failed, (QStringList{u":colon.bmp: refused: not a plain file name"_s,
                                  u":local.bmp: refused: not a plain file name"_s}));
    QCOMPARE(venue.sync->progress().filesCopied, 1);
    QCOMPARE(filesIn(workingFolder.path()), QStringList());
    QCOMPARE(filesIn(venue.places.localImages), (QStringList{u":local.bmp"_s, u"plain.bmp"_s}));
    QCOMPARE(filesIn(server->diskPath(Images + u"/Uploads"_s)), QStringList());
}

void TestPictureSync::failedListingCopiesNothing()
{
    // The picture folder can be entered but not listed: without the listing
    // every local picture would look new to the upload, so neither phase
    // copies anything and both say why.
    auto fake = std::make_shared<FakeFtpServer>();
    fake->addFolders({Images, Logos, Images + u"/Uploads"_s, Logos + u"/Uploads"_s});
    fake->failingListings.insert(Images);
    fake->files.insert(Images + u"/there.jpg"_s, "there");
    fake->files.insert(Logos + u"/logo.bmp"_s, "logo");
    FtpServer login{fake->host, 21, fake->user, fake->password, {}};
    Venue venue(std::make_unique<FakeFtpClient>(fake), login);
    venue.places.lanOn = false;
    writeBytes(venue.places.localImages + u"mine.jpg"_s, "mine");

    const QStringList failed = venue.run();
    QCOMPARE(failed, (QStringList{u"FTP server: listing broke off"_s, u"FTP server: listing broke off"_s}));
    QCOMPARE(filesIn(venue.places.localImages), QStringList{u"mine.jpg"_s});
    for (const QString &call : fake->calls())
        QVERIFY2(!call.startsWith(u"upload"_s) && !call.endsWith(u"/there.jpg"_s), qPrintable(call));
    // The logo phases, listed fine, still ran.
    QCOMPARE(filesIn(venue.places.localLogos), QStringList{u"logo.bmp"_s});
    QCOMPARE(venue.sync->progress().filesCopied, 1);
    QCOMPARE(venue.sync->isRunning(), false);
}

void TestPictureSync::againstSmbd()
{
    if (const QString why = SambaServer::unavailableReason(); !why.isEmpty())
        SKIP_MISSING_COMPONENT(why);
    SambaServer samba;
    QVERIFY2(samba.start(), qPrintable(samba.errorString()));
    auto server = ftpServerWithTree();
    Venue venue(std::make_unique<CurlFtpClient>(), server->login(),
                std::make_unique<SmbShareAccess>(samba.port()));
    venue.places.lanRoot = u"\\\\127.0.0.1\\PelkoData\\pix\\"_s;
    venue.lanDisk = samba.shareFolder(u"PelkoData"_s) + u"/pix/"_s;
    stockVenue(venue, *server);
    venue.places.ftpOn = false;

    // The share, not this program, finds "case.jpg" taken by Case.jpg.
    const QStringList failed = venue.run(60000);
    QCOMPARE(failed.size(), 1);
    QVERIFY2(failed[0].startsWith(u"Case.jpg: not copied: "_s), qPrintable(failed[0]));
    QCOMPARE(fileBytes(venue.lanImages() + u"case.jpg"_s), "lan-case");
    QCOMPARE(filesIn(venue.lanImages()),
             (QStringList{u"both.jpg"_s, u"case.jpg"_s, u"lanonly.jpg"_s, u"localonly.jpg"_s, LanLeftover}));
    QCOMPARE(venue.sync->progress().filesCopied, 6);
    QCOMPARE(filesIn(venue.places.localImages), (QStringList{u"Case.jpg"_s, u"both.jpg"_s, u"case.jpg"_s,
                                                             u"lanonly.jpg"_s, u"localonly.jpg"_s}));
    QCOMPARE(fileBytes(venue.lanImages() + u"localonly.jpg"_s), "local");
    QCOMPARE(fileBytes(venue.places.localLogos + u"L1.bmp"_s), "l1");
    QCOMPARE(fileBytes(venue.lanLogos() + u"L2.bmp"_s), QByteArray(250, 'x'));
}

void TestPictureSync::lanLinksAreNotFollowed_data()
{
    QTest::addColumn<bool>("folderLink"); // the picture folder itself a link, not a file in it
    QTest::newRow("a picture that is a link") << false;
    QTest::newRow("a picture folder that is a link") << true;
}

void TestPictureSync::lanLinksAreNotFollowed()
{
    // The LAN place a folder of this PC (or a share mounted here), where
    // anyone who may write there put links to a private file and folder.
    QFETCH(bool, folderLink);
    auto server = ftpServerWithTree();
    Venue venue(std::make_unique<CurlFtpClient>(), server->login());
    venue.places.lanRoot = venue.lanDisk;
    QTemporaryDir home;
    const QString privateFile = home.filePath(u"private.txt"_s);
    QVERIFY(writeBytes(privateFile, "private"));
    QVERIFY(QDir().mkpath(home.filePath(u"secrets"_s)));
    QVERIFY(writeBytes(home.filePath(u"secrets/key.bmp"_s), "key"));
    QVERIFY(writeBytes(venue.places.localImages + u"mine.jpg"_s, "mine"));
    QStringList expectedFailures;
    if (folderLink) {
        QVERIFY(QDir().rmdir(venue.lanImages()));
        QVERIFY(QFile::link(home.filePath(u"secrets"_s), venue.lanDisk + u"Fencer_Images"_s));
        expectedFailures << u"LAN Fencer_Images not listed: Fencer_Images is a symbolic link (its copies and "
                            "FTP downloads skipped)"_s;
    } else {
        QVERIFY(writeBytes(venue.lanImages() + u"ok.bmp"_s, "ok"));
        QVERIFY(QFile::link(privateFile, venue.lanImages() + u"leak.bmp"_s));
        expectedFailures << u"leak.bmp: refused: a symbolic link"_s;
    }

    // The next run would send whatever arrived to the server.
    for (int run = 0; run < 2; ++run)
        QCOMPARE(venue.run(), expectedFailures);
    const QStringList local = filesIn(venue.places.localImages);
    QCOMPARE(local, folderLink ? QStringList{u"mine.jpg"_s} : (QStringList{u"mine.jpg"_s, u"ok.bmp"_s}));
    QCOMPARE(filesIn(server->diskPath(Images + u"/Uploads"_s)), local);
    QCOMPARE(filesIn(home.filePath(u"secrets"_s)), QStringList{u"key.bmp"_s});
    QCOMPARE(fileBytes(privateFile), "private");
}

void TestPictureSync::unlistedLanSkipsItsPhases_data()
{
    QTest::addColumn<QString>("lan");  // "folder": a local folder standing in; "smbd"
    QTest::addColumn<bool>("stopped"); // the LAN's server gone before the run
    QTest::addColumn<QStringList>("failed");

    const QString overCap =
        u"LAN Fencer_Images not listed: more than 3 entries (its copies and FTP downloads "
        "skipped)"_s;
    QTest::newRow("folder over the cap") << u"folder"_s << false << QStringList{overCap};
    QTest::newRow("smbd, folder over the cap") << u"smbd"_s << false << QStringList{overCap};
    QTest::newRow("smbd gone")
        << u"smbd"_s << true
        << QStringList{u"LAN Fencer_Images not listed: Connection refused (its copies and FTP downloads "
                       "skipped)"_s,
                       u"LAN Club_Logos not listed: Connection refused (its copies and FTP downloads "
                       "skipped)"_s};
}

void TestPictureSync::unlistedLanSkipsItsPhases()
{
    // Without the LAN's list every local picture looks new to it, and the
    // server's copies of its pictures look missing here: the phases that
    // need the list wait for a run that has it. The uploads go on.
    QFETCH(QString, lan);
    QFETCH(bool, stopped);
    constexpr qsizetype kCap = 3;
    auto server = ftpServerWithTree();
    SambaServer samba;
    std::unique_ptr<Venue> venue;
    if (lan == u"smbd") {
        if (const QString why = SambaServer::unavailableReason(); !why.isEmpty())
            SKIP_MISSING_COMPONENT(why);
        QVERIFY2(samba.start(), qPrintable(samba.errorString()));
        venue = std::make_unique<Venue>(std::make_unique<CurlFtpClient>(), server->login(),
                                        std::make_unique<SmbShareAccess>(samba.port(), kCap, 1000));
        venue->places.lanRoot = u"\\\\127.0.0.1\\PelkoData\\pix\\"_s;
        venue->lanDisk = samba.shareFolder(u"PelkoData"_s) + u"/pix/"_s;
    } else {
        venue = std::make_unique<Venue>(std::make_unique<CurlFtpClient>(), server->login(), nullptr, kCap);
    }
    QVERIFY(QDir().mkpath(venue->lanImages()));
    QVERIFY(QDir().mkpath(venue->lanLogos()));
    for (const char *name : {"a.jpg", "b.jpg", "both.jpg", "lanonly.jpg"})
        QVERIFY(writeBytes(venue->lanImages() + QString::fromLatin1(name), "lan"));
    QVERIFY(writeBytes(venue->lanLogos() + u"L1.bmp"_s, "l1"));
    QVERIFY(writeBytes(venue->places.localImages + u"both.jpg"_s, "local-both"));
    QVERIFY(writeBytes(venue->places.localImages + u"localonly.jpg"_s, "local"));
    QVERIFY(writeBytes(venue->places.localLogos + u"L2.bmp"_s, "l2"));
    QVERIFY(writeBytes(server->diskPath(Images + u"/both.jpg"_s), "ftp-both"));
    QVERIFY(writeBytes(server->diskPath(Images + u"/ftponly.jpg"_s), "ftp"));
    QVERIFY(writeBytes(server->diskPath(Logos + u"/L3.bmp"_s), "l3"));
    if (stopped)
        samba.stop();

    QTEST(venue->run(60000), "failed");
    QCOMPARE(fileBytes(venue->places.localImages + u"both.jpg"_s), "local-both");
    QCOMPARE(filesIn(venue->places.localImages), (QStringList{u"both.jpg"_s, u"localonly.jpg"_s}));
    QCOMPARE(filesIn(venue->lanImages()),
             (QStringList{u"a.jpg"_s, u"b.jpg"_s, u"both.jpg"_s, u"lanonly.jpg"_s}));
    QCOMPARE(filesIn(server->diskPath(Images + u"/Uploads"_s)), QStringList{u"localonly.jpg"_s});
    // The logos' own folder listed, their phases ran; without the share,
    // only the upload.
    QCOMPARE(filesIn(venue->places.localLogos),
             stopped ? QStringList{u"L2.bmp"_s} : (QStringList{u"L1.bmp"_s, u"L2.bmp"_s, u"L3.bmp"_s}));
    QCOMPARE(filesIn(venue->lanLogos()),
             stopped ? QStringList{u"L1.bmp"_s} : (QStringList{u"L1.bmp"_s, u"L2.bmp"_s}));
    QCOMPARE(filesIn(server->diskPath(Logos + u"/Uploads"_s)), QStringList{u"L2.bmp"_s});
}

void TestPictureSync::failedListingsAreShown()
{
    // A list left empty says why, where it is shown; a LAN folder the
    // graphics locations did not find is no failure.
    auto server = ftpServerWithTree(LoopbackFtpOptions{.missingCommands = {u"MLSD"_s, u"LIST"_s}});
    Venue venue(std::make_unique<CurlFtpClient>(), server->login(), nullptr, 3);
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        QVERIFY(writeBytes(venue.lanImages() + QString::fromLatin1(name), "lan"));
    QVERIFY(QDir().rmdir(venue.lanLogos()));
    venue.places.lanLogosFound = false;

    QSignalSpy listed(venue.sync.get(), &PictureSync::listingFinished);
    venue.sync->refresh(venue.places);
    QVERIFY(listed.wait(20000));
    const SyncLists &lists = venue.sync->lists();
    QCOMPARE(lists.lanImages, QStringList());
    QCOMPARE(lists.lanImagesFailure, u"more than 3 entries"_s);
    QCOMPARE(lists.lanLogosFailure, QString());
    QCOMPARE(lists.ftpImages, QStringList());
    QVERIFY2(!lists.ftpImagesFailure.isEmpty(), "the server's picture folder could not be listed");
    // The activation ends at the folder that failed.
    QCOMPARE(lists.ftpLogosFailure, QString());

    // The server gone: neither of its lists is the server's now.
    server->stop();
    venue.sync->refresh(venue.places);
    QVERIFY(listed.wait(20000));
    QVERIFY(!venue.sync->lists().ftpImagesFailure.isEmpty());
    QCOMPARE(venue.sync->lists().ftpLogosFailure, venue.sync->lists().ftpImagesFailure);
}

void TestPictureSync::pictureLimitHoldsEveryWay()
{
    // The picture limit, lowered with the image allocation limit to a
    // megabyte and a bitmap's headers, holds whichever way a file goes.
    const int ownLimit = QImageReader::allocationLimit();
    const auto restore = qScopeGuard([ownLimit] { QImageReader::setAllocationLimit(ownLimit); });
    QImageReader::setAllocationLimit(1);
    const qint64 limit = maxPictureFileBytes();
    QVERIFY(limit > (1 << 20) && limit < (1 << 20) + 4096);
    const QByteArray atLimit(limit, 'a');
    const QByteArray over(limit + 1, 'o');
    auto server = ftpServerWithTree();
    Venue venue(std::make_unique<CurlFtpClient>(), server->login());
    QVERIFY(writeBytes(venue.places.localImages + u"AtLimit.bmp"_s, atLimit));
    QVERIFY(writeBytes(venue.places.localImages + u"HugeLocal.bmp"_s, over));
    QVERIFY(writeBytes(venue.lanImages() + u"HugeLan.bmp"_s, over));
    QVERIFY(writeBytes(server->diskPath(Images + u"/HugeFtp.bmp"_s), over));

    const QStringList failed = venue.run(60000);
    const QString tooLarge = u"more than %1 bytes"_s.arg(limit);
    QCOMPARE(failed.size(), 4);
    QCOMPARE(failed[0], u"HugeLan.bmp: "_s + tooLarge);   // LAN to here
    QCOMPARE(failed[1], u"HugeLocal.bmp: "_s + tooLarge); // here to the LAN
    QVERIFY2(failed[2].startsWith(u"HugeFtp.bmp: "_s) && failed[2].contains(QString::number(limit)),
             qPrintable(failed[2]));                      // the server to here
    QCOMPARE(failed[3], u"HugeLocal.bmp: "_s + tooLarge); // here to the server
    QCOMPARE(filesIn(venue.places.localImages), (QStringList{u"AtLimit.bmp"_s, u"HugeLocal.bmp"_s}));
    QCOMPARE(filesIn(venue.lanImages()), (QStringList{u"AtLimit.bmp"_s, u"HugeLan.bmp"_s}));
    QCOMPARE(filesIn(server->diskPath(Images + u"/Uploads"_s)), QStringList{u"AtLimit.bmp"_s});
    QCOMPARE(fileBytes(venue.lanImages() + u"AtLimit.bmp"_s), atLimit);
    QCOMPARE(venue.sync->progress().filesCopied, 2);
}

QTEST_GUILESS_MAIN(TestPictureSync)
#include "tst_picturesync.moc"
