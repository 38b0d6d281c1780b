// The start-up sweep of temporary files that saves cut short left behind.
#include "core/app/datafolders.h"
#include "core/app/leftoversweep.h"

#include "support/filebytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestLeftoverSweep final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void removesOnlyLeftoversOlderThanTheStart_data();
    void removesOnlyLeftoversOlderThanTheStart();
};

void TestLeftoverSweep::removesOnlyLeftoversOlderThanTheStart_data()
{
    QTest::addColumn<QString>("folder"); // under CorvData
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("removed");

    // What the writers leave, beside the files they write.
    QTest::newRow("fencers") << u""_s << u"fencers.csv.aB3xY9"_s << true;
    QTest::newRow("clubs") << u""_s << u"clubs.csv.QwErTy"_s << true;
    QTest::newRow("defaults") << u""_s << u"defaults.kub.AbCdEf"_s << true;
    QTest::newRow("defaults in the case of its file") << u""_s << u"Defaults.KUB.AbCdEf"_s << true;
    QTest::newRow("FTP defaults") << u""_s << u"FtpDefaults.kub.XyZabc"_s << true;
    QTest::newRow("sounds") << u"sounds"_s << u"sounds.kub.QwErTy"_s << true;
    QTest::newRow("list") << u"Lists"_s << u"Pool A.kpx.Ab12Cd"_s << true;
    QTest::newRow("picture") << u"graphics/pix/Fencer_Images"_s << u"~SmithJohn.bmp.k3x9qz"_s << true;
    QTest::newRow("logo") << u"graphics/pix/Club_Logos"_s << u"~NYAC.jpg.a1b2c3"_s << true;

    // Files of the user's that merely look alike.
    QTest::newRow("three letters") << u""_s << u"fencers.csv.bak"_s << false;
    QTest::newRow("a word of six") << u""_s << u"fencers.csv.backup"_s << false;
    QTest::newRow("a capitalised word") << u""_s << u"clubs.csv.Before"_s << false;
    QTest::newRow("a word in capitals") << u"sounds"_s << u"sounds.kub.BACKUP"_s << false;
    QTest::newRow("a date") << u"Lists"_s << u"Pool A.kpx.241217"_s << false;
    QTest::newRow("seven letters") << u""_s << u"fencers.csv.backup1"_s << false;
    QTest::newRow("a sign among the six") << u""_s << u"fencers.csv.2024-1"_s << false;
    QTest::newRow("another name before") << u""_s << u"myfencers.csv.aB3xY9"_s << false;
    QTest::newRow("other letter case of fencers.csv") << u""_s << u"Fencers.csv.aB3xY9"_s << false;
    QTest::newRow("a file the program never writes") << u""_s << u"countries.csv.aB3xY9"_s << false;
    QTest::newRow("another file's extension") << u""_s << u"fencers.csv.aB3xY9.txt"_s << false;
    QTest::newRow("not beside its own files") << u"Lists"_s << u"fencers.csv.aB3xY9"_s << false;
    QTest::newRow("a list in the data folder") << u""_s << u"Pool A.kpx.Ab12Cd"_s << false;
    QTest::newRow("a list without a name") << u"Lists"_s << u".kpx.Ab12Cd"_s << false;
    QTest::newRow("a list's other extension") << u"Lists"_s << u"Pool A.KPX.Ab12Cd"_s << false;
    QTest::newRow("picture without the tilde") << u"graphics/pix/Fencer_Images"_s << u"SmithJohn.bmp.k3x9qz"_s
                                               << false;
    QTest::newRow("picture with a tilde") << u"graphics/pix/Fencer_Images"_s << u"~SmithJohn.bmp"_s << false;
    QTest::newRow("picture with five") << u"graphics/pix/Fencer_Images"_s << u"~SmithJohn.bmp.k3x9q"_s << false;
}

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
    const QDateTime start = QDateTime::currentDateTimeUtc();
    QVERIFY(testfiles::setModified(path, start.addSecs(-3600)));
    // A folder and a link of the same shape are never taken for files.
    const QString asFolder = QDir(dir).filePath(u"clubs.csv.FoLdEr"_s);
    QVERIFY(QDir().mkpath(asFolder));
    const QString link = QDir(dir).filePath(u"fencers.csv.LiNk01"_s);
    QVERIFY(QFile::link(path, link));

    const QStringList swept = sweepLeftoverTemporaries(folders, start);
    QCOMPARE(swept, removed ? QStringList{path} : QStringList{});
    QCOMPARE(QFileInfo::exists(path), !removed);
    QVERIFY(QFileInfo(asFolder).isDir());
    QVERIFY(QFileInfo(link).isSymLink());

    if (removed) {
        // Written after the start: a save that is running now keeps it.
        QVERIFY(testfiles::writeBytes(path, "new"));
        QVERIFY(testfiles::setModified(path, start.addSecs(1)));
        QCOMPARE(sweepLeftoverTemporaries(folders, start), QStringList{});
        QVERIFY(QFileInfo::exists(path));
    }
}

QTEST_GUILESS_MAIN(TestLeftoverSweep)
#include "tst_leftoversweep.moc"
