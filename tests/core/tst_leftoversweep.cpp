// The start-up sweep of temporary files that saves cut short left behind.
#include "core/app/datafolders.h"
#include "core/app/filegroupwrite.h"
#include "core/app/leftoversweep.h"
#include "core/shares/sharetempname.h"

#include "support/filebytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

// Tests sweepLeftoverTemporaries, which runs at start-up. Each test builds a fresh data tree under
// a temporary documents folder. It dates the files it plants an hour before the start time it
// passes to the sweep, then compares the returned list of removed paths with what should have
// gone.
class TestLeftoverSweep final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void removesOnlyLeftoversOlderThanTheStart_data();
    void removesOnlyLeftoversOlderThanTheStart();
    void keepsWhatIsNoRegularFile_data();
    void keepsWhatIsNoRegularFile();
    void writersLeaveWhatTheSweepClears_data();
    void writersLeaveWhatTheSweepClears();
};

// Each row gives a folder under the data folder, a file name, and whether the sweep must remove
// that file. A name is removed only when all of these hold: it starts with the tilde, it names a
// file the program writes in that same folder, the mark follows it, and exactly six letters or
// digits end it.
void TestLeftoverSweep::removesOnlyLeftoversOlderThanTheStart_data()
{
    QTest::addColumn<QString>("folder"); // under CorvData
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("removed");

    const QString images = u"graphics/pix/Fencer_Images"_s;
    const QString logos = u"graphics/pix/Club_Logos"_s;

    // What the writers leave, beside the files they write: the mark, then
    // six random letters or digits, whatever they happen to spell.
    QTest::newRow("fencers") << u""_s << u"~fencers.csv.smtmp-ab3xy9"_s << true;
    QTest::newRow("clubs") << u""_s << u"~clubs.csv.smtmp-qwerty"_s << true;
    QTest::newRow("random part all digits") << u""_s << u"~fencers.csv.smtmp-241217"_s << true;
    QTest::newRow("defaults") << u""_s << u"~defaults.kub.smtmp-abcdef"_s << true;
    // The defaults file matches in this letter case too. In contrast, "~Fencers.csv" further down
    // is kept, so the letter case that counts differs from file to file.
    QTest::newRow("defaults in the case of its file") << u""_s << u"~Defaults.KUB.smtmp-abcdef"_s << true;
    QTest::newRow("FTP defaults") << u""_s << u"~FtpDefaults.kub.smtmp-xyzabc"_s << true;
    QTest::newRow("sounds") << u"sounds"_s << u"~sounds.kub.smtmp-qwerty"_s << true;
    QTest::newRow("list") << u"Lists"_s << u"~Pool A.kpx.smtmp-ab12cd"_s << true;
    QTest::newRow("picture") << images << u"~SmithJohn.bmp.smtmp-k3x9qz"_s << true;
    // In the picture folders a name matches in capitals throughout, including the mark itself.
    QTest::newRow("picture from a share in capitals") << images << u"~SMITHJOHN.BMP.SMTMP-K3X9QZ"_s << true;
    QTest::newRow("logo") << logos << u"~NYAC.jpg.smtmp-a1b2c3"_s << true;

    // Copies the user made, however they are named: without the mark a name
    // is never the program's.
    const QList<std::pair<QString, QString>> copies = {
        {u""_s, u"fencers.csv.copy01"_s},
        {u""_s, u"fencers.csv.bak001"_s},
        {u""_s, u"fencers.csv.old123"_s},
        {u""_s, u"fencers.csv.2024v2"_s},
        {u""_s, u"fencers.csv.Dec17b"_s},
        {u""_s, u"fencers.csv.backUp"_s},
        {u""_s, u"clubs.csv.orig01"_s},
        {u""_s, u"fencers.csv.bak"_s},
        {u""_s, u"defaults.kub.before"_s},
        {u"sounds"_s, u"sounds.kub.BACKUP"_s},
        {u"Lists"_s, u"Pool A.kpx.v2copy"_s},
        {u"Lists"_s, u"Pool A.kpx.241217"_s},
        {images, u"~Smith.jpg.backup"_s},
        {images, u"~draft photo.png.oldver"_s},
        {images, u"~a.b.123456"_s},
        {logos, u"~NORDSC.png.backup"_s},
        {logos, u"~logo.png.241217"_s},
        // The temporaries of earlier versions had no mark: they stay too.
        {u""_s, u"fencers.csv.aB3xY9"_s},
        {u""_s, u"defaults.kub.AbCdEf"_s},
        {u"sounds"_s, u"sounds.kub.QwErTy"_s},
        {u"Lists"_s, u"Pool A.kpx.Ab12Cd"_s},
        {images, u"~SmithJohn.bmp.k3x9qz"_s},
        {logos, u"~NYAC.jpg.a1b2c3"_s},
    };
    // Each row is labelled with its folder-relative path so that QTest row names stay distinct.
    // Every one of these copies must survive the sweep.
    for (const auto &[folder, name] : copies)
        QTest::addRow("copy %s", qPrintable(QDir(folder).filePath(name))) << folder << name << false;

    // The mark, but not on a file the program writes there.
    QTest::newRow("marked without the tilde") << u""_s << u"fencers.csv.smtmp-ab3xy9"_s << false;
    // The base name must match exactly; a longer name that merely ends in a known file does not
    // count.
    QTest::newRow("another name before") << u""_s << u"~myfencers.csv.smtmp-ab3xy9"_s << false;
    QTest::newRow("other letter case of fencers.csv") << u""_s << u"~Fencers.csv.smtmp-ab3xy9"_s << false;
    QTest::newRow("a file the program never writes") << u""_s << u"~countries.csv.smtmp-ab3xy9"_s << false;
    QTest::newRow("another file's extension") << u""_s << u"~fencers.csv.smtmp-ab3xy9.txt"_s << false;
    // The random part must be exactly six characters long: five and seven are both rejected.
    QTest::newRow("random part of five") << u""_s << u"~fencers.csv.smtmp-ab3xy"_s << false;
    QTest::newRow("random part of seven") << u""_s << u"~fencers.csv.smtmp-ab3xy9z"_s << false;
    QTest::newRow("a sign in the random part") << u""_s << u"~fencers.csv.smtmp-ab-xy9"_s << false;
    // A marked name of a data-folder file is kept when it sits in Lists, so the sweep checks each
    // name against the files of its own folder.
    QTest::newRow("not beside its own files") << u"Lists"_s << u"~fencers.csv.smtmp-ab3xy9"_s << false;
    QTest::newRow("a list in the data folder") << u""_s << u"~Pool A.kpx.smtmp-ab12cd"_s << false;
    QTest::newRow("a list without a name") << u"Lists"_s << u"~.kpx.smtmp-ab12cd"_s << false;
    // For lists only a lower-case ".kpx" counts, unlike the picture folders.
    QTest::newRow("a list's other extension") << u"Lists"_s << u"~Pool A.KPX.smtmp-ab12cd"_s << false;
    QTest::newRow("a picture without a name") << images << u"~.smtmp-k3x9qz"_s << false;
    QTest::newRow("picture without the tilde") << images << u"SmithJohn.bmp.smtmp-k3x9qz"_s << false;
}

// The file is written, dated an hour back, and swept once. The result must be exactly its path
// when removed is true, or empty otherwise. Whether the file still exists must agree with that
// result.
void TestLeftoverSweep::removesOnlyLeftoversOlderThanTheStart()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(bool, removed);

    QTemporaryDir documents;
    QVERIFY(documents.isValid());
    QVERIFY(testfiles::makeDataTree(documents.path()));
    const DataFolders folders = DataFolders::fromDocuments(documents.path());
    const QString dir = folders.dataFolder + folder;
    const QString path = QDir(dir).filePath(name);
    QVERIFY(testfiles::writeBytes(path, "Last Name,First Name\r\n"));
    // The start time is taken after the write, and the file's modification time is then set
    // explicitly. The result therefore does not depend on how coarse the file system's timestamps
    // are.
    const QDateTime start = QDateTime::currentDateTimeUtc();
    QVERIFY(testfiles::setModified(path, start.addSecs(-3600)));
    const QStringList swept = sweepLeftoverTemporaries(folders, start);
    QCOMPARE(swept, removed ? QStringList{path} : QStringList{});
    QCOMPARE(QFileInfo::exists(path), !removed);

    if (removed) {
        // Written after the start: a save that is running now keeps it.
        QVERIFY(testfiles::writeBytes(path, "new"));
        // The same name dated one second after the start survives, so age against the start is
        // what separates a dead save's leftover from a live one.
        QVERIFY(testfiles::setModified(path, start.addSecs(1)));
        QCOMPARE(sweepLeftoverTemporaries(folders, start), QStringList{});
        QVERIFY(QFileInfo::exists(path));
    }
}

// The second column is a leftover's name without its random part. The test appends six-character
// endings ("link01", "folder", "fifo01"), so each path would qualify by name alone; only its file
// type keeps it.
void TestLeftoverSweep::keepsWhatIsNoRegularFile_data()
{
    QTest::addColumn<QString>("folder"); // under CorvData
    QTest::addColumn<QString>("marked"); // a leftover's name but for its random part

    QTest::newRow("data folder") << u""_s << u"~fencers.csv.smtmp-"_s;
    QTest::newRow("lists") << u"Lists"_s << u"~Pool A.kpx.smtmp-"_s;
    QTest::newRow("pictures") << u"graphics/pix/Fencer_Images"_s << u"~SmithJohn.bmp.smtmp-"_s;
}

void TestLeftoverSweep::keepsWhatIsNoRegularFile()
{
    QFETCH(QString, folder);
    QFETCH(QString, marked);

    QTemporaryDir documents;
    QVERIFY(documents.isValid());
    QVERIFY(testfiles::makeDataTree(documents.path()));
    const DataFolders folders = DataFolders::fromDocuments(documents.path());
    const QDir dir(folders.dataFolder + folder);
    const QDateTime start = QDateTime::currentDateTimeUtc();
    // Whole seconds one hour before the start. The lambda sets both the access and modification
    // times with AT_SYMLINK_NOFOLLOW, so a link is dated itself rather than through its target.
    const timespec hourAgo{start.toSecsSinceEpoch() - 3600, 0};
    const auto dateBack = [&hourAgo](const QString &path) {
        const timespec times[2] = {hourAgo, hourAgo};
        return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
    };

    // A file of the user's elsewhere, a link to it, a folder and a pipe: all
    // with the mark, all dated before the start.
    const QString usersFile = documents.filePath(u"mine.csv"_s);
    QVERIFY(testfiles::writeBytes(usersFile, "mine"));
    const QString link = dir.filePath(marked + u"link01"_s);
    // The link points at a regular file outside the data folders. Both are dated old, so a sweep
    // that followed the link would find an old regular file behind it.
    QVERIFY(QFile::link(usersFile, link));
    const QString asFolder = dir.filePath(marked + u"folder"_s);
    QVERIFY(QDir().mkpath(asFolder));
    const QString fifo = dir.filePath(marked + u"fifo01"_s);
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    for (const QString &path : {usersFile, link, asFolder, fifo})
        QVERIFY(dateBack(path));

    // Nothing is removed. The link is still a link, the user's file keeps its bytes, and the
    // folder and the pipe remain.
    QCOMPARE(sweepLeftoverTemporaries(folders, start), QStringList{});
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(testfiles::fileBytes(usersFile), QByteArray("mine"));
    QVERIFY(QFileInfo(asFolder).isDir());
    QVERIFY(QFileInfo::exists(fifo));
}

// Each row is a file the program writes, with its folder. When picture is true, the temporary's
// name comes from temporaryNameFor rather than from running a FileGroupWrite.
void TestLeftoverSweep::writersLeaveWhatTheSweepClears_data()
{
    QTest::addColumn<QString>("folder"); // under CorvData
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("picture"); // written as pictures and share copies are

    QTest::newRow("fencers") << u""_s << u"fencers.csv"_s << false;
    QTest::newRow("clubs") << u""_s << u"clubs.csv"_s << false;
    QTest::newRow("defaults") << u""_s << u"defaults.kub"_s << false;
    QTest::newRow("FTP defaults") << u""_s << u"FtpDefaults.kub"_s << false;
    QTest::newRow("sounds") << u"sounds"_s << u"sounds.kub"_s << false;
    QTest::newRow("list") << u"Lists"_s << u"Pool A.kpx"_s << false;
    QTest::newRow("picture") << u"graphics/pix/Fencer_Images"_s << u"SmithJohn.bmp"_s << true;
    QTest::newRow("logo") << u"graphics/pix/Club_Logos"_s << u"NYAC.jpg"_s << true;
}

void TestLeftoverSweep::writersLeaveWhatTheSweepClears()
{
    QFETCH(QString, folder);
    QFETCH(QString, file);
    QFETCH(bool, picture);

    QTemporaryDir documents;
    QVERIFY(documents.isValid());
    QVERIFY(testfiles::makeDataTree(documents.path()));
    const DataFolders folders = DataFolders::fromDocuments(documents.path());
    const QDir dir(folders.dataFolder + folder);

    // The temporary a save makes, as it stands just before the rename.
    QString temporary;
    // Pictures take their temporary name from the shares naming function directly, without writing
    // anything.
    if (picture) {
        temporary = temporaryNameFor(file);
    } else {
        // The callback lets every step pass except Replace. There it records the one file in the
        // folder, which is the staged temporary. It then returns false, so commit fails at that
        // point.
        FileGroupWrite write([&](FileGroupWrite::Step step, const QString &) {
            if (step != FileGroupWrite::Step::Replace)
                return true;
            // value(0) is the temporary only because the folder holds no other file at this
            // moment. The emptiness check after commit confirms this.
            temporary = dir.entryList(QDir::Files | QDir::Hidden).value(0);
            return false; // cut short there
        });
        QVERIFY(write.stage(dir.filePath(file), "new"));
        QVERIFY(!write.commit());
        // The aborted write must delete its own temporary, leaving nothing for this test to find.
        QVERIFY(dir.entryList(QDir::Files | QDir::Hidden).isEmpty()); // cleared up after itself
    }
    // This catches a callback that never reached Replace, and a picture name that came back empty.
    QVERIFY(!temporary.isEmpty());

    // Left by a save killed at that moment in an earlier run.
    const QString path = dir.filePath(temporary);
    QVERIFY(testfiles::writeBytes(path, "cut"));
    const QDateTime start = QDateTime::currentDateTimeUtc();
    QVERIFY(testfiles::setModified(path, start.addSecs(-3600)));
    // The recreated temporary is dated before the start, and the sweep must report exactly that
    // one path.
    QCOMPARE(sweepLeftoverTemporaries(folders, start), QStringList{path});
}

QTEST_GUILESS_MAIN(TestLeftoverSweep)
#include "tst_leftoversweep.moc"
