/*
 * Exercises GraphicsPlaces, which tests a LAN picture folder and an FTP server, sets two lamps, a
 * sync flag and status lines from the results, and copies a stored picture to either place. Each
 * test builds a Venue: a temporary folder that LocalShareAccess serves as the LAN, a FakeFtpServer
 * reached through FtpWorker, and GraphicsPlaces wired to both workers, with every status line
 * collected. Tests start work with configure, formActivate or the change slots, then call settle
 * before reading lamps and flags. The FTP defaults tests use only readFtpDefaults and
 * writeFtpDefaults on raw bytes.
 */
#include "core/pictures/ftpworker.h"
#include "core/pictures/graphicsplaces.h"
#include "core/shares/localshareaccess.h"
#include "core/shares/shareworker.h"
#include "support/fakeftpclient.h"
#include "support/filebytes.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The LAN share is a local folder standing in for one; the FTP server is one
// in memory. Lamps, flags, status lines and copies as the window sees them.
class TestGraphicsPlaces : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ftpDefaultsRead_data();
    void ftpDefaultsRead();
    void ftpDefaultsWrite();
    void activation_data();
    void activation();
    void stoppedFtpTestKeepsTheLamps();
    void changeRules();
    void quickChangesTestOnceMore();
    void lanPathForms_data();
    void lanPathForms();
    void storedPictureGoesToBothPlaces_data();
    void storedPictureGoesToBothPlaces();
    void storedPictureNeverFollowsALinkedLanFolder();
    void uploadProblemsShowInTheStatusLine_data();
    void uploadProblemsShowInTheStatusLine();

private:
    // Members are built in declaration order. The temporary root must exist before
    // LocalShareAccess takes its path, the server before its client, and both workers before
    // GraphicsPlaces takes their addresses. Destruction runs the other way, so places goes before
    // the workers it uses.
    struct Venue
    {
        QTemporaryDir root;
        // Shared, so the test and the client inside the worker see one server: flags set through
        // venue.ftp change what the next FTP call meets.
        std::shared_ptr<FakeFtpServer> ftp = std::make_shared<FakeFtpServer>();
        ShareWorker shares{std::make_unique<LocalShareAccess>(root.path())};
        FtpWorker ftpWorker{std::make_unique<FakeFtpClient>(ftp)};
        GraphicsPlaces places{&shares, &ftpWorker};
        QStringList statuses;

        Venue()
        {
            // Every status line is kept in order, empty ones included, because lanPathForms
            // expects an empty line when the explanation is cleared.
            QObject::connect(&places, &GraphicsPlaces::statusShown, &places,
                             [this](const QString &text) { statuses << text; });
            places.setFtpLogin(u"Kubuser"_s, u"secret"_s);
        }
        void lanFolders(const QStringList &names)
        {
            for (const QString &name : names)
                QDir().mkpath(root.path() + u"/LANPC/pix/"_s + name);
        }
        void ftpFolders(bool pix, bool images, bool logos)
        {
            // Each flag adds one folder path to the fake server. The activation rows show that pix
            // alone leaves the FTP lamp black, the logo upload folder alone gives yellow, and both
            // upload folders give green.
            if (pix)
                ftp->addFolders({u"/PelkoData/graphics/pix"_s});
            if (images)
                ftp->addFolders({u"/PelkoData/graphics/pix/Fencer_Images/Uploads"_s});
            if (logos)
                ftp->addFolders({u"/PelkoData/graphics/pix/Club_Logos/Uploads"_s});
        }
        bool settle()
        {
            // Processes events for up to 20 seconds until no place test runs and both job queues
            // are empty. It returns false on timeout so callers can QVERIFY it.
            return QTest::qWaitFor(
                [this] { return !places.isTesting() && shares.pendingJobs() == 0 && ftpWorker.pendingJobs() == 0; },
                20000);
        }
        // Sets only the LAN path and the FTP host; every other setting keeps its default,
        // including both boxes.
        void configure(const QString &lanPath = u"\\\\LANPC\\pix\\"_s)
        {
            GraphicsLocationSettings settings;
            settings.lanPath = lanPath;
            settings.ftpHost = u"ftp.example.org"_s;
            places.applySettings(settings);
        }
    };
};

void TestGraphicsPlaces::ftpDefaultsRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("lanStore");
    QTest::addColumn<int>("ftpStore");
    QTest::addColumn<QString>("lanPath");
    QTest::addColumn<QString>("ftpHost");

    // The design defaults are what readFtpDefaults falls back to for any value the bytes do not
    // supply.
    const QString designPath = QString::fromUtf16(kDesignLanPath);
    const QString designHost = QString::fromUtf16(kDesignFtpHost);
    // The order is LAN box, FTP box, LAN path, FTP host. Line ends and commas both separate
    // fields, and a comma inside quotes belongs to the value.
    QTest::newRow("as written") << QByteArray("\"0\"\r\n\"1\"\r\n\"\\\\PC\\pix\\\"\r\n\"ftp.club.org\"\r\n") << 0 << 1
                                << u"\\\\PC\\pix\\"_s << u"ftp.club.org"_s;
    // No bytes at all: both boxes come out as 1 and both texts as the design defaults.
    QTest::newRow("missing file") << QByteArray() << 1 << 1 << designPath << designHost;
    // A short file sets only the fields it holds; the rest keep their fallbacks.
    QTest::newRow("short: boxes only") << QByteArray("\"0\"\r\n\"0\"\r\n") << 0 << 0 << designPath << designHost;
    QTest::newRow("comma inside quotes") << QByteArray("\"1\",\"1\",\"\\\\PC\\a,b\\\",\"h\"") << 1 << 1
                                         << u"\\\\PC\\a,b\\"_s << u"h"_s;
    // A box that is not a number keeps its fallback of 1, while the later fields are still read.
    QTest::newRow("box not a number") << QByteArray("\"x\"\n\"0\"\n\"p\"\n\"h\"\n") << 1 << 0 << u"p"_s << u"h"_s;
    // Quotes and CR are both optional.
    QTest::newRow("unquoted, LF only") << QByteArray("1\n0\n\\\\PC\\pix\\\nftp.org\n") << 1 << 0
                                       << u"\\\\PC\\pix\\"_s << u"ftp.org"_s;
}

void TestGraphicsPlaces::ftpDefaultsRead()
{
    QFETCH(QByteArray, bytes);
    // The second argument supplies the fallbacks; default settings are used here.
    const GraphicsLocationSettings read = readFtpDefaults(bytes, GraphicsLocationSettings{});
    QTEST(read.lanStore, "lanStore");
    QTEST(read.ftpStore, "ftpStore");
    QTEST(read.lanPath, "lanPath");
    QTEST(read.ftpHost, "ftpHost");
}

void TestGraphicsPlaces::ftpDefaultsWrite()
{
    GraphicsLocationSettings settings;
    settings.ftpStore = 0;
    settings.ftpHost = u"ftp.club.org"_s;
    const std::optional<QByteArray> bytes = writeFtpDefaults(settings);
    QVERIFY(bytes);
    // Every field is written quoted and ends with CRLF, and fields left untouched appear as their
    // defaults. Reading the bytes back must give settings equal to those written.
    QCOMPARE(*bytes, QByteArray("\"1\"\r\n\"0\"\r\n\"\\\\YourLAN\\CorvData\\graphics\\pix\\\"\r\n\"ftp.club.org\"\r\n"));
    QCOMPARE(readFtpDefaults(*bytes, GraphicsLocationSettings{}), settings);

    // A double quote cannot be written inside the quoted form, so writeFtpDefaults returns nothing
    // and explains why.
    settings.lanPath = u"\\\\PC\\\"quoted\"\\"_s;
    QString why;
    QVERIFY(!writeFtpDefaults(settings, &why));
    QVERIFY(why.contains(u"double quote"_s));
}

void TestGraphicsPlaces::activation_data()
{
    QTest::addColumn<QStringList>("lanFolders");
    QTest::addColumn<QList<bool>>("ftpFolders"); // pix, images upload, logos upload
    QTest::addColumn<QColor>("lanLamp");
    QTest::addColumn<QColor>("ftpLamp");
    QTest::addColumn<bool>("sync");

    const QColor green(0, 255, 0), yellow(255, 255, 0), black(Qt::black);
    // Sync does not follow the lamps alone. The LAN-only and logo-only rows enable it with one
    // lamp short of green, while the row with both lamps black leaves it off.
    QTest::newRow("both places whole") << QStringList{u"Fencer_Images"_s, u"Club_Logos"_s}
                                       << QList<bool>{true, true, true} << green << green << true;
    QTest::newRow("pictures only on the LAN") << QStringList{u"Fencer_Images"_s} << QList<bool>{true, true, true}
                                              << yellow << green << true;
    // Folder names inside the place must match in letter case. Here the FTP server has pix but no
    // upload folders, so its lamp stays black too.
    QTest::newRow("letter case counts") << QStringList{u"fencer_images"_s, u"CLUB_LOGOS"_s}
                                        << QList<bool>{true, false, false} << black << black << false;
    QTest::newRow("logo upload folder only") << QStringList{} << QList<bool>{true, false, true} << black << yellow
                                             << true;
}

void TestGraphicsPlaces::activation()
{
    QFETCH(QStringList, lanFolders);
    QFETCH(QList<bool>, ftpFolders);

    Venue venue;
    venue.lanFolders(lanFolders);
    venue.ftpFolders(ftpFolders[0], ftpFolders[1], ftpFolders[2]);
    venue.configure();
    QVERIFY(venue.settle());
    // The lines from configure's own test are cleared, so only the lines from formActivate are
    // compared.
    venue.statuses.clear();

    venue.places.formActivate();
    QVERIFY(venue.settle());

    QTEST(venue.places.lanLamp(), "lanLamp");
    QTEST(venue.places.ftpLamp(), "ftpLamp");
    QTEST(venue.places.syncEnabled(), "sync");
    // lanImagesFound depends on the picture folder alone and ftpImagesReachable on the pictures
    // upload folder alone, whatever the logo folders do.
    QCOMPARE(venue.places.lanImagesFound(), lanFolders.contains(u"Fencer_Images"_s));
    QCOMPARE(venue.places.ftpImagesReachable(), ftpFolders[1]);
    // A reachable server that has the pix folder gives exactly one status line per activation.
    QCOMPARE(venue.statuses, QStringList{u"Internet Connected..."_s});
}

void TestGraphicsPlaces::stoppedFtpTestKeepsTheLamps()
{
    Venue venue;
    venue.lanFolders({u"Fencer_Images"_s, u"Club_Logos"_s});
    venue.ftpFolders(true, true, true);
    venue.configure();
    venue.places.formActivate();
    QVERIFY(venue.settle());
    QCOMPARE(venue.places.ftpLamp(), QColor(0, 255, 0));

    // The server goes away: the test stops at the connection, the lamps keep
    // their colours and the button stays off, though the LAN place is fine.
    venue.ftp->reachable = false;
    venue.statuses.clear();
    venue.places.formActivate();
    // While the tests run, the button keeps its state: the click that
    // activated the window reaches it.
    QVERIFY(venue.places.syncEnabled());
    QVERIFY(venue.settle());
    QCOMPARE(venue.statuses, QStringList{u"No Internet Connection..."_s});
    QCOMPARE(venue.places.ftpLamp(), QColor(0, 255, 0));
    QVERIFY(!venue.places.syncEnabled());
    QVERIFY(!venue.places.ftpImagesReachable());

    // A server without the pictures' folder.
    venue.ftp->reachable = true;
    // With no folders the server connects but lacks pix, so a second line follows the connected
    // one.
    venue.ftp->folders.clear();
    venue.statuses.clear();
    venue.places.formActivate();
    QVERIFY(venue.settle());
    QCOMPARE(venue.statuses, (QStringList{u"Internet Connected..."_s, u"No PelkoData folder access..."_s}));

    // An untrusted certificate gives a single line that replaces the connected line.
    venue.ftp->untrusted = true;
    venue.statuses.clear();
    venue.places.formActivate();
    QVERIFY(venue.settle());
    QCOMPARE(venue.statuses.size(), 1);
    QVERIFY(venue.statuses[0].contains(u"certificate is not trusted"_s));
}

void TestGraphicsPlaces::changeRules()
{
    Venue venue;
    venue.lanFolders({u"Fencer_Images"_s, u"Club_Logos"_s});
    venue.ftpFolders(true, true, true);
    venue.configure();
    // Both box clicks queue their tests before one settle waits for all of them.
    venue.places.ftpStoreClicked(0);
    venue.places.lanStoreClicked(0);
    QVERIFY(venue.settle());
    venue.places.formActivate();
    QVERIFY(venue.settle());
    // Both boxes clear: both lamps black, the button off.
    QCOMPARE(venue.places.lanLamp(), QColor(Qt::black));
    QCOMPARE(venue.places.ftpLamp(), QColor(Qt::black));
    QVERIFY(!venue.places.syncEnabled());

    // Typing a host runs the FTP test even with its box clear, and lights its lamp.
    venue.places.ftpHostChanged(u"ftp.example.org"_s);
    QVERIFY(venue.settle());
    // Only the FTP lamp changes; sync stays off because both boxes are still clear.
    QCOMPARE(venue.places.ftpLamp(), QColor(0, 255, 0));
    QVERIFY(!venue.places.syncEnabled());

    // A box click sets the button from the lamps as they are, before its test.
    venue.places.lanStoreClicked(1);
    QVERIFY(!venue.places.syncEnabled());
    QVERIFY(venue.settle());
    QCOMPARE(venue.places.lanLamp(), QColor(0, 255, 0));
    QVERIFY(!venue.places.syncEnabled());
    venue.places.ftpStoreClicked(1);
    // With both boxes set and both lamps green, the click enables sync at once, with no settle.
    QVERIFY(venue.places.syncEnabled());
}

void TestGraphicsPlaces::quickChangesTestOnceMore()
{
    Venue venue;
    venue.lanFolders({u"Fencer_Images"_s, u"Club_Logos"_s});
    // A second share folder without the picture folders lets the first test find something
    // different from the final path.
    QDir().mkpath(venue.root.path() + u"/LANPC/other"_s);
    venue.places.lanPathChanged(u"\\\\LANPC\\other\\"_s);
    // Keystrokes while the first test runs: one more test, with the last text.
    for (const QString &path : {u"\\\\LANPC\\p"_s, u"\\\\LANPC\\pi"_s, u"\\\\LANPC\\pix\\"_s})
        venue.places.lanPathChanged(path);
    QVERIFY(venue.settle());
    QVERIFY(venue.places.lanImagesFound());
    QVERIFY(venue.places.lanLogosFound());
    QCOMPARE(venue.places.lanLamp(), QColor(0, 255, 0));
}

void TestGraphicsPlaces::lanPathForms_data()
{
    QTest::addColumn<QString>("lanPath"); // ROOT: the folder behind the venue's LAN
    QTest::addColumn<QColor>("lamp");
    QTest::addColumn<bool>("told"); // the status line says what a LAN path looks like

    const QColor green(0, 255, 0), yellow(255, 255, 0), black(Qt::black);
    QTest::newRow("share") << u"\\\\LANPC\\pix\\"_s << green << false;
    QTest::newRow("missing share") << u"\\\\LANPC\\nothing\\"_s << black << false;
    QTest::newRow("local folder") << u"ROOT/LANPC/pix/"_s << green << false;
    // A local path in another letter case is still expected to light green, unlike the subfolder
    // names, which must match exactly.
    QTest::newRow("local folder in other letter case") << u"ROOT/lanpc/PIX"_s << green << false;
    QTest::newRow("local folder, logos only") << u"ROOT/LANPC/logos/"_s << yellow << false;
    QTest::newRow("missing local folder") << u"ROOT/LANPC/nothing/"_s << black << false;
    // Relative paths, ".." segments, drive letters, resource paths, a share cut off at the server
    // name and an empty text are all refused: black lamp plus the explanation line.
    QTest::newRow("relative folder") << u"LANPC/pix/"_s << black << true;
    QTest::newRow("up and back") << u"ROOT/LANPC/../LANPC/pix/"_s << black << true;
    QTest::newRow("drive letter") << u"C:\\pix\\"_s << black << true;
    QTest::newRow("resource path") << u":/pix/"_s << black << true;
    QTest::newRow("share cut short") << u"\\\\LANPC"_s << black << true;
    QTest::newRow("empty") << QString() << black << true;
}

void TestGraphicsPlaces::lanPathForms()
{
    QFETCH(QString, lanPath);
    QFETCH(bool, told);
    Venue venue;
    venue.lanFolders({u"Fencer_Images"_s, u"Club_Logos"_s});
    // A place holding only Club_Logos, for the yellow row.
    QDir().mkpath(venue.root.path() + u"/LANPC/logos/Club_Logos"_s);
    // Each row starts from a good share and a green lamp, so each change is measured against a
    // known state.
    venue.configure(u"\\\\LANPC\\pix\\"_s);
    QVERIFY(venue.settle());
    venue.statuses.clear();

    // replace edits lanPath in place, swapping ROOT for the venue's temporary path before the slot
    // sees it.
    venue.places.lanPathChanged(lanPath.replace(u"ROOT"_s, venue.root.path()));
    QVERIFY(venue.settle());
    QTEST(venue.places.lanLamp(), "lamp");
    const QString expected = QString::fromUtf16(kLanPathExpectedText);
    QCOMPARE(venue.statuses, told ? QStringList{expected} : QStringList());

    // Typed right at last, the path's lamp lights and the text goes.
    venue.places.lanPathChanged(venue.root.path() + u"/LANPC/pix/"_s);
    QVERIFY(venue.settle());
    QCOMPARE(venue.places.lanLamp(), QColor(0, 255, 0));
    // When a good path follows a refused one, an empty line clears the explanation. Rows that
    // never showed it get no clearing line.
    QCOMPARE(venue.statuses, told ? (QStringList{expected, QString()}) : QStringList());
}

void TestGraphicsPlaces::storedPictureGoesToBothPlaces_data()
{
    QTest::addColumn<QString>("lanPath");
    QTest::newRow("LAN path with its final backslash") << u"\\\\LANPC\\pix\\"_s;
    // Typed without it, the path passes the lamp test just the same.
    QTest::newRow("LAN path without it") << u"\\\\LANPC\\pix"_s;
    // A folder of this PC, or a share mounted here: ROOT is the venue's.
    QTest::newRow("local folder") << u"ROOT/LANPC/pix/"_s;
    QTest::newRow("local folder without its final slash") << u"ROOT/LANPC/pix"_s;
}

void TestGraphicsPlaces::storedPictureGoesToBothPlaces()
{
    QFETCH(QString, lanPath);
    Venue venue;
    venue.lanFolders({u"Fencer_Images"_s, u"Club_Logos"_s});
    venue.ftpFolders(true, true, true);
    // The LAN path goes in by any of the four forms; the copy must land in the same folder each
    // time.
    venue.configure(lanPath.replace(u"ROOT"_s, venue.root.path()));
    venue.places.formActivate();
    QVERIFY(venue.settle());
    QVERIFY(venue.places.lanImagesFound());
    const QString local = venue.root.filePath(u"DoeJane.bmp"_s);
    QFile file(local);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 250 bytes, so the status checks below can expect a progress line at 200 and a final complete
    // line at 250.
    file.write(QByteArray(250, 'x'));
    file.close();
    venue.statuses.clear();

    QSignalSpy finished(&venue.places, &GraphicsPlaces::copyFinished);
    venue.places.copyToLan(PictureKind::FencerPicture, local, u"DoeJane"_s);
    venue.places.uploadToFtp(PictureKind::FencerPicture, local, u"DoeJane"_s);
    // The LAN copy and the FTP upload run at the same time, and copyFinished fires once for each,
    // with success as its first argument.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 20000);

    QCOMPARE(finished[0][0].toBool() && finished[1][0].toBool(), true);
    QVERIFY(QFile::exists(venue.root.path() + u"/LANPC/pix/Fencer_Images/DoeJane.bmp"_s));
    // LANPC must hold only pix, so no path form may create a stray folder beside it.
    QCOMPARE(QDir(venue.root.path() + u"/LANPC"_s).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{u"pix"_s});
    // The upload lands in the pictures upload folder with every byte intact.
    QCOMPARE(venue.ftp->file(u"/PelkoData/graphics/pix/Fencer_Images/Uploads/DoeJane.bmp"_s), QByteArray(250, 'x'));
    // The last full block's progress always shows; the end says complete.
    QCOMPARE(venue.statuses.last(), u"bytes copied  250, complete"_s);
    QVERIFY(venue.statuses.contains(u"bytes copied  200, of  250"_s));
}

void TestGraphicsPlaces::storedPictureNeverFollowsALinkedLanFolder()
{
    // A LAN place that is a folder anyone on the LAN may write: its picture
    // folder swapped for a link after the test found it must not carry the
    // copy out of the place.
    Venue venue;
    venue.lanFolders({u"Fencer_Images"_s, u"Club_Logos"_s});
    // A local path form, so the link made below lies in the folder the copy writes through.
    venue.configure(venue.root.path() + u"/LANPC/pix/"_s);
    venue.places.formActivate();
    QVERIFY(venue.settle());
    QVERIFY(venue.places.lanImagesFound());
    const QString images = venue.root.path() + u"/LANPC/pix/Fencer_Images"_s;
    const QString elsewhere = venue.root.path() + u"/elsewhere"_s;
    QVERIFY(QDir().mkpath(elsewhere));
    QVERIFY(QDir(images).removeRecursively());
    QVERIFY(QFile::link(elsewhere, images));
    const QString local = venue.root.filePath(u"DoeJane.bmp"_s);
    QVERIFY(testfiles::writeBytes(local, QByteArray(250, 'x')));

    QSignalSpy finished(&venue.places, &GraphicsPlaces::copyFinished);
    venue.places.copyToLan(PictureKind::FencerPicture, local, u"DoeJane"_s);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
    // The copy must report failure and leave the link's target empty.
    QCOMPARE(finished[0][0].toBool(), false);
    QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestGraphicsPlaces::uploadProblemsShowInTheStatusLine_data()
{
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<bool>("flagAfter");

    // flagAfter shows that only a missing upload folder clears ftpImagesReachable, and it does so
    // with no status line. Connection, transfer and certificate problems leave the flag set and
    // show one line each.
    QTest::newRow("server gone") << u"gone"_s << QStringList{u"no connection..."_s} << true;
    QTest::newRow("upload folder gone") << u"folder"_s << QStringList{} << false;
    QTest::newRow("upload broke off") << u"broke"_s << QStringList{u"error uploading file, quitting"_s} << true;
    QTest::newRow("box cleared: no call") << u"box"_s << QStringList{} << true;
    QTest::newRow("certificate not trusted")
        << u"untrusted"_s << QStringList{QString::fromUtf16(kUntrustedCertificateText)} << true;
    QTest::newRow("no trust store on this PC")
        << u"no trust store"_s << QStringList{QString::fromUtf16(kNoTrustStoreText)} << true;
}

void TestGraphicsPlaces::uploadProblemsShowInTheStatusLine()
{
    QFETCH(QString, problem);
    QFETCH(QStringList, statuses);
    QFETCH(bool, flagAfter);

    Venue venue;
    venue.ftpFolders(true, true, true);
    venue.configure();
    venue.places.formActivate();
    QVERIFY(venue.settle());
    QVERIFY(venue.places.ftpImagesReachable());
    const QString local = venue.root.filePath(u"DoeJane.bmp"_s);
    QFile file(local);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(57, 'x'));
    file.close();
    // Each problem is set on the shared fake before the upload, so the upload's calls meet it.
    if (problem == u"gone")
        venue.ftp->reachable = false;
    if (problem == u"folder")
        venue.ftp->folders.remove(u"/PelkoData/graphics/pix/Fencer_Images/Uploads"_s);
    if (problem == u"broke")
        venue.ftp->failingUploads.insert(u"DoeJane.bmp"_s);
    if (problem == u"untrusted")
        venue.ftp->untrusted = true;
    if (problem == u"no trust store")
        venue.ftp->noTrustStore = true;
    if (problem == u"box") {
        venue.places.ftpStoreClicked(0);
        QVERIFY(venue.settle());
        // The host test of the click lit the flag again; the box alone stops the upload.
        QVERIFY(venue.places.ftpImagesReachable());
    }
    // Counting calls first lets the box row prove that the upload made no FTP call at all.
    const int callsBefore = int(venue.ftp->calls().size());
    venue.statuses.clear();

    QSignalSpy finished(&venue.places, &GraphicsPlaces::copyFinished);
    venue.places.uploadToFtp(PictureKind::FencerPicture, local, u"DoeJane"_s);
    if (problem == u"box") {
        // Nothing is sent in the box row, so no copyFinished is awaited; the 50 ms wait only gives
        // a stray call time to show.
        QTest::qWait(50);
        QCOMPARE(venue.ftp->calls().size(), callsBefore);
    } else {
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished[0][0].toBool(), false);
    }
    QCOMPARE(venue.statuses, statuses);
    QCOMPARE(venue.places.ftpImagesReachable(), flagAfter);
}

QTEST_GUILESS_MAIN(TestGraphicsPlaces)
#include "tst_graphicsplaces.moc"
