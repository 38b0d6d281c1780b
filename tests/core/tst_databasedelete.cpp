/*
 * Exercises deleteFencerAndClubData, which moves the fencers and clubs files aside under names
 * stamped with the delete's minute, empties the fencer and club lists, and leaves countries and
 * the unsaved flag as they were. Each case makes a temporary folder and a Database and passes a
 * clock lambda so the stamp is fixed. It then checks the returned backup paths and failures
 * against the folder listing and the list counts. A stamp already in use gets a counter shared by
 * both backups of one delete, and a save afterwards writes header-only files.
 */
#include "core/database/database.h"
#include "core/database/databasedelete.h"
#include "core/database/databasefiles.h"

#include "support/filebytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using testfiles::fileBytes;
using testfiles::writeBytes;

// Lists only non-hidden regular files, sorted by name, so a folder named like a database file is
// not counted and comparisons see a fixed order.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// A delete at 14:05 on 9 March 2024.
QDateTime deleteTime(int second = 0)
{
    // The stamp keeps only the minute, so any second passed here, such as the 10, 20 and 30 of the
    // rounds below, stamps the same minute.
    return QDateTime(QDate(2024, 3, 9), QTime(14, 5, second));
}

// Gives the database one fencer, whose entry text is "<name>, A", and one club, so both lists hold
// something for the delete to empty and for a save to write.
void fill(Database &database, const QString &name)
{
    database.fencers().add({name + u", A"_s, {name, u"A"_s, {}, u"Club A"_s, u"CA"_s, u"France"_s}});
    database.clubs().add({u"Club A"_s, {u"CA"_s}});
}

} // namespace

class TestDatabaseDelete : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stampsBackups_data();
    void stampsBackups();
    void backsUpAndEmpties();
    void secondDeleteInOneMinuteKeepsFirstBackups();
    void backupsOfOneDeleteShareTheirCounter();
    void deleteWithoutFiles();
    void saveAfterDeleteWritesHeadersOnly();
};

void TestDatabaseDelete::stampsBackups_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("stamp");

    // The stamp is zero-padded, uses 24 hours and ends in an underscore so the file name can
    // follow it directly; second 59 still stamps minute 05.
    QTest::newRow("afternoon") << deleteTime(59) << u"2024-03-09_14-05_"_s;
    QTest::newRow("midnight hour is 00")
        << QDateTime(QDate(2025, 12, 31), QTime(0, 0)) << u"2025-12-31_00-00_"_s;
    QTest::newRow("last minute of the day")
        << QDateTime(QDate(2024, 1, 1), QTime(23, 59)) << u"2024-01-01_23-59_"_s;
}

void TestDatabaseDelete::stampsBackups()
{
    QFETCH(QDateTime, when);
    QFETCH(QString, stamp);
    QCOMPARE(backupStamp(when), stamp);
}

void TestDatabaseDelete::backsUpAndEmpties()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path() + u'/';
    QVERIFY(writeBytes(folder + u"fencers.csv"_s, "fencers 1"));
    QVERIFY(writeBytes(folder + u"clubs.csv"_s, "clubs 1"));
    QVERIFY(writeBytes(folder + u"countries.csv"_s, "countries"));

    Database database;
    fill(database, u"Smith"_s);
    // The country list and countries.csv lie outside the delete: the listing and the count below
    // show both kept.
    database.countries().add({u"France"_s, {u"FRA"_s, u"fra.bmp"_s}});
    database.setUnsaved(true);

    const DatabaseDeleteResult result =
        deleteFencerAndClubData(database, folder, [] { return deleteTime(); });

    // Backups come fencers first, while the sorted listing below puts clubs first; the unstamped
    // fencers.csv and clubs.csv are gone from the folder.
    QCOMPARE(result.backups, (QStringList{folder + u"2024-03-09_14-05_fencers.csv"_s,
                                          folder + u"2024-03-09_14-05_clubs.csv"_s}));
    QVERIFY(result.failures.isEmpty());
    QCOMPARE(filesIn(folder), (QStringList{u"2024-03-09_14-05_clubs.csv"_s, u"2024-03-09_14-05_fencers.csv"_s,
                                           u"countries.csv"_s}));
    QCOMPARE(fileBytes(result.backups[0]), QByteArray("fencers 1"));
    QCOMPARE(database.fencers().count(), 0);
    QCOMPARE(database.clubs().count(), 0);
    QCOMPARE(database.countries().count(), 1);
    QCOMPARE(database.fencerLabelText(), u"Scroll Through Fencer Database, click to select. 0 fencers."_s);
    QCOMPARE(database.clubLabelText(), u"Scroll Through Club Database, click to select. 0 clubs."_s);
    QVERIFY(database.isUnsaved()); // the delete leaves the flag alone
}

void TestDatabaseDelete::secondDeleteInOneMinuteKeepsFirstBackups()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path() + u'/';
    Database database;
    QStringList backups;
    // Fill, save and delete three times within one minute.
    for (int round = 1; round <= 3; ++round) {
        fill(database, u"Round%1"_s.arg(round));
        // Each round saves again because the previous delete moved the files away; without a save
        // there would be nothing to back up.
        QVERIFY(saveDatabaseFiles(database, folder));
        // Round 1 finds the plain stamp free; rounds 2 and 3 find it taken and put _2 or _3
        // between the stamp and the file name.
        const DatabaseDeleteResult result =
            deleteFencerAndClubData(database, folder, [round] { return deleteTime(round * 10); });
        QCOMPARE(result.backups.size(), 2);
        backups += result.backups;
    }

    QCOMPARE(backups, (QStringList{
                          folder + u"2024-03-09_14-05_fencers.csv"_s,
                          folder + u"2024-03-09_14-05_clubs.csv"_s,
                          folder + u"2024-03-09_14-05_2_fencers.csv"_s,
                          folder + u"2024-03-09_14-05_2_clubs.csv"_s,
                          folder + u"2024-03-09_14-05_3_fencers.csv"_s,
                          folder + u"2024-03-09_14-05_3_clubs.csv"_s,
                      }));
    // Every backup still holds what its round saved.
    for (int round = 1; round <= 3; ++round) {
        // Each round appended its fencers backup and then its clubs backup, so index 2 * (round -
        // 1) is that round's fencers file, e.g. index 2 for round 2, which must hold "Round2,A".
        const QByteArray fencers = fileBytes(backups[2 * (round - 1)]);
        QVERIFY2(fencers.contains(QByteArray("Round" + QByteArray::number(round) + ",A")),
                 fencers.constData());
    }
    // Only the six backups remain, since every round moved the live files away.
    QCOMPARE(filesIn(folder).size(), 6);

    // The next minute starts without a counter.
    fill(database, u"Later"_s);
    QVERIFY(saveDatabaseFiles(database, folder));
    // One minute later the stamp changes to 14-06, which no file uses yet, so the name carries no
    // counter.
    const DatabaseDeleteResult later =
        deleteFencerAndClubData(database, folder, [] { return deleteTime().addSecs(60); });
    QCOMPARE(later.backups.first(), folder + u"2024-03-09_14-06_fencers.csv"_s);
}

void TestDatabaseDelete::backupsOfOneDeleteShareTheirCounter()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path() + u'/';
    // An earlier delete of this minute found only a clubs file.
    QVERIFY(writeBytes(folder + u"2024-03-09_14-05_clubs.csv"_s, "earlier clubs"));
    QVERIFY(writeBytes(folder + u"fencers.csv"_s, "fencers"));
    QVERIFY(writeBytes(folder + u"clubs.csv"_s, "clubs"));

    Database database;
    // The fencers backup alone could take the plain stamp, but one counter is picked for the whole
    // delete, so both backups get _2 and stay a matching pair.
    const DatabaseDeleteResult result =
        deleteFencerAndClubData(database, folder, [] { return deleteTime(); });
    QCOMPARE(result.backups, (QStringList{folder + u"2024-03-09_14-05_2_fencers.csv"_s,
                                          folder + u"2024-03-09_14-05_2_clubs.csv"_s}));
    // The earlier backup keeps its bytes.
    QCOMPARE(fileBytes(folder + u"2024-03-09_14-05_clubs.csv"_s), QByteArray("earlier clubs"));
}

void TestDatabaseDelete::deleteWithoutFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path() + u'/';
    // A folder of the database file's name is no database file.
    QVERIFY(QDir(folder).mkdir(u"clubs.csv"_s));
    Database database;
    fill(database, u"Smith"_s);

    // With no file to move there is no backup and no failure, yet both lists are still emptied and
    // the folder stays in place.
    const DatabaseDeleteResult result =
        deleteFencerAndClubData(database, folder, [] { return deleteTime(); });
    QVERIFY(result.backups.isEmpty());
    QVERIFY(result.failures.isEmpty());
    QVERIFY(filesIn(folder).isEmpty());
    QVERIFY(QFileInfo(folder + u"clubs.csv"_s).isDir());
    QCOMPARE(database.fencers().count(), 0);
    QCOMPARE(database.clubs().count(), 0);
    // The labels must equal the text the count helpers give for zero.
    QCOMPARE(database.fencerLabelText(), fencerCountText(0));
    QCOMPARE(database.clubLabelText(), clubCountText(0));
}

void TestDatabaseDelete::saveAfterDeleteWritesHeadersOnly()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path() + u'/';
    Database database;
    fill(database, u"Smith"_s);
    QVERIFY(saveDatabaseFiles(database, folder));
    database.setUnsaved(true);
    deleteFencerAndClubData(database, folder, [] { return deleteTime(); });
    // Once the lists are emptied, a save writes each file as its header line alone, ending in CR
    // LF.
    QVERIFY(saveDatabaseFiles(database, folder));
    QCOMPARE(fileBytes(folder + u"fencers.csv"_s),
             QByteArray("Last Name,First Name,Middle Name,Club Name,Club Abrev,Country\r\n"));
    QCOMPARE(fileBytes(folder + u"clubs.csv"_s), QByteArray("Club Name,Club Abrev\r\n"));
}

// QTEST_GUILESS_MAIN runs the slots without a GUI application; the moc include is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestDatabaseDelete)
#include "tst_databasedelete.moc"
