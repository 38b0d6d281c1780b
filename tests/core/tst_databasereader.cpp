/*
 * Tests DatabaseReader, which fills a Database from fencers.csv, clubs.csv and countries.csv in a
 * data folder and reports each step through a DatabaseReadProgress. Each case writes its files
 * into a temporary DataFolder and runs the reader with a RecordingProgress, which logs every
 * callback and returns a preset answer to the club question. The case then compares the log, the
 * reader's counters, the lists flattened to "text|sub|sub" strings and the label texts. The cases
 * cover which headers and line ends are accepted, when the club question is asked, how extraction
 * merges the fencers' clubs into the club list, how the encoding is chosen, and how characters
 * Windows-1252 lacks are replaced.
 */
#include "core/database/database.h"
#include "core/database/databasereader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Joins the entry's text and its sub-items with "|", so text "Club A" with sub-items {"CA"} gives
// "Club A|CA". Empty sub-items keep their separators, as in the "||||" of a fencer with no middle
// name, club or country.
QString flat(const DatabaseEntry &entry)
{
    return (QStringList{entry.text} + entry.subItems).join(u'|');
}

// Flattens the rows in row order, one string per entry, so a whole list can be checked with one
// QCOMPARE.
QStringList flat(const DatabaseListModel &list)
{
    QStringList entries;
    for (int row = 0; row < list.count(); ++row)
        entries.append(flat(list.entry(row)));
    return entries;
}

// Everything the reader shows, in order, and the answer a user gives.
class RecordingProgress final : public DatabaseReadProgress
{
public:
    // Skip by default, so a case that never sets it declines extraction.
    ClubExtractionAnswer answer = ClubExtractionAnswer::Skip;
    // Filled in call order; cases compare it whole or look for single items with contains.
    QStringList log;

    void showProgressWindow(const QString &message) override { log.append(u"window "_s + message); }
    void hideProgressWindow() override { log.append(u"hide window"_s); }
    void showMessage(const QString &message) override { log.append(u"message "_s + message); }
    void setRecordCounterVisible(bool visible) override
    {
        log.append(visible ? u"counter on"_s : u"counter off"_s);
    }
    void showRecordCount(int count) override { log.append(u"count %1"_s.arg(count)); }
    void showProgressBar(int maximum) override { log.append(u"bar %1"_s.arg(maximum)); }
    void setProgressValue(int value) override { log.append(u"value %1"_s.arg(value)); }
    void hideProgressBar() override { log.append(u"hide bar"_s); }
    void pumpEvents() override { log.append(u"pump"_s); }
    // Logs "ask" before returning the preset answer, so the log shows whether the question was put
    // at all.
    ClubExtractionAnswer askClubExtraction() override
    {
        log.append(u"ask"_s);
        return answer;
    }
};

// A data folder with the files a case gives; a null file is left out.
class DataFolder
{
public:
    // A failing QVERIFY here records the failure and returns from the constructor only.
    DataFolder() { QVERIFY(m_dir.isValid()); }
    // Ends with a slash so that a file name can be appended directly, as write does.
    QString path() const { return m_dir.path() + u'/'; }
    void write(const QString &name, const QByteArray &bytes)
    {
        // A default-constructed, null QByteArray means "no file", while QByteArray("") is empty
        // but not null and writes a file of zero bytes; the "no file" and "empty file" rows depend
        // on this difference.
        if (bytes.isNull())
            return;
        QFile file(path() + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

private:
    QTemporaryDir m_dir;
};

// The fencers header with its CR LF end; the rows below show that its letter case must match
// exactly.
const QByteArray kFencersHeaderLine = "Last Name,First Name,Middle Name,Club Name,Club Abrev,Country\r\n";
const QByteArray kClubsHeaderLine = "Club Name,Club Abrev\r\n";

// Encodes each line as Latin-1 and ends it with CR LF, the line end used by both header constants.
QByteArray lines(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toLatin1() + "\r\n";
    return bytes;
}

} // namespace

// QtTest runs these slots in declaration order; each _data slot supplies the rows for the slot of
// the same name.
class TestDatabaseReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsProgressInOrder();
    void passesOverFencersFile_data();
    void passesOverFencersFile();
    void asksClubQuestion_data();
    void asksClubQuestion();
    void extractsClubs_data();
    void extractsClubs();
    void readsEditedFiles_data();
    void readsEditedFiles();
    void readsCountriesAlone();
    void replacesWhatTheFilesCannotStore();
    void answerOfMessageBox();
};

void TestDatabaseReader::showsProgressInOrder()
{
    DataFolder folder;
    folder.write(u"fencers.csv"_s, kFencersHeaderLine + lines({u"Smith,John,,Club A,CA,France"_s,
                                                               u"Jones,Mary,,Club B,CB,Wales"_s}));
    folder.write(u"clubs.csv"_s, kClubsHeaderLine + lines({u"Club Z,CZ"_s}));
    Database database;
    RecordingProgress progress;
    progress.answer = ClubExtractionAnswer::Extract;

    DatabaseReader reader(database, folder.path(), progress);
    reader.run();

    // The order the reader keeps: window and counter first, then events pumped before and after
    // the two fencer rows (count 1, count 2), and the club file's one row counted. The counter
    // goes off before extraction, the question is asked, and a bar with maximum 2 (two fencers
    // here) steps to 1 and 2 before the bar and then the window are hidden.
    const QStringList expected = {
        u"window Reading Data Files... please wait."_s,
        u"counter on"_s,
        u"pump"_s,
        u"count 1"_s,
        u"count 2"_s,
        u"pump"_s,
        u"message Reading Club Data... please wait."_s,
        u"count 1"_s,
        u"counter off"_s,
        u"message Extracting and Merging Club Data from Fencer database... please wait."_s,
        u"ask"_s,
        u"bar 2"_s,
        u"value 1"_s,
        u"value 2"_s,
        u"hide bar"_s,
        u"hide window"_s,
    };
    QCOMPARE(progress.log, expected);
    QCOMPARE(reader.fencersRead(), 2);
    QCOMPARE(reader.clubsRead(), 1);
    QCOMPARE(database.fencerLabelText(), u"Scroll Through Fencer Database, click to select. 2 fencers."_s);
    // Three clubs: Club Z from clubs.csv, plus Club A and Club B extracted from the fencers.
    QCOMPARE(database.clubLabelText(), u"Scroll Through Club Database, click to select. 3 clubs."_s);
    // Reading, extraction included, leaves the database not marked as unsaved.
    QVERIFY(!database.isUnsaved());
}

void TestDatabaseReader::passesOverFencersFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("fencers");

    // Two fencer rows; the second has nothing but its names.
    const QByteArray body = "Smith,John,,Club A,,France\r\nJones,Mary,,,,\r\n";
    QTest::newRow("header") << kFencersHeaderLine + body << 2;
    // One trailing comma on the header is accepted but two are not, and the header words must
    // match in letter case; a rejected header reads no fencers.
    QTest::newRow("header with its comma")
        << QByteArray("Last Name,First Name,Middle Name,Club Name,Club Abrev,Country,\r\n") + body << 2;
    QTest::newRow("header with two commas")
        << QByteArray("Last Name,First Name,Middle Name,Club Name,Club Abrev,Country,,\r\n") + body << 0;
    QTest::newRow("header in other letter case")
        << QByteArray("last name,first name,middle name,club name,club abrev,country\r\n") + body << 0;
    // LF-only line ends are accepted as well as CR LF.
    QTest::newRow("LF line ends, as a Linux editor saves")
        << QByteArray(kFencersHeaderLine).replace("\r\n", "\n") + QByteArray(body).replace("\r\n", "\n") << 2;
    // An accepted header with no rows gives zero fencers yet still shows the counter, which the
    // check on accepted below allows for.
    QTest::newRow("header only") << kFencersHeaderLine << 0;
    QTest::newRow("empty file") << QByteArray("") << 0;
    QTest::newRow("no file") << QByteArray() << 0;
    // A blank line after the header still counts as one fencer.
    QTest::newRow("empty line read as a fencer") << kFencersHeaderLine + "\r\n" << 1;
}

void TestDatabaseReader::passesOverFencersFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, fencers);

    DataFolder folder;
    folder.write(u"fencers.csv"_s, bytes);
    Database database;
    RecordingProgress progress;
    DatabaseReader reader(database, folder.path(), progress);
    reader.run();

    QCOMPARE(database.fencers().count(), fencers);
    QCOMPARE(reader.fencersRead(), fencers);
    // The label is updated whether or not the file was read.
    QCOMPARE(database.fencerLabelText(), fencerCountText(fencers));
    // A passed-over file shows no record counter.
    const bool accepted = fencers > 0 || bytes == kFencersHeaderLine;
    QCOMPARE(progress.log.contains(u"counter on"_s), accepted);
}

void TestDatabaseReader::asksClubQuestion_data()
{
    QTest::addColumn<QByteArray>("clubs");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("clubCount"); // after the answer "Extract"

    // When clubs.csv is missing, is a folder or has a wrong header, the question is never asked
    // and no clubs are read.
    QTest::newRow("no clubs file") << QByteArray() << false << 0;
    QTest::newRow("clubs file is a folder") << QByteArray("folder") << false << 0;
    QTest::newRow("wrong header") << QByteArray("Club,Abrev\r\nClub A,CA\r\n") << false << 0;
    // Club A and the fencers' Club X and Club Y.
    QTest::newRow("header with its comma")
        << QByteArray("Club Name,Club Abrev,\r\nClub A,CA\r\n") << true << 3;
    // Asked, but with no club read "Extract" extracts nothing.
    QTest::newRow("header only") << kClubsHeaderLine << true << 0;
}

void TestDatabaseReader::asksClubQuestion()
{
    QFETCH(QByteArray, clubs);
    QFETCH(bool, asked);
    QFETCH(int, clubCount);

    DataFolder folder;
    folder.write(u"fencers.csv"_s, kFencersHeaderLine + lines({u"A,B,,Club X,X,F"_s, u"C,D,,Club Y,Y,F"_s}));
    // The marker "folder" makes clubs.csv a directory, so the name exists but cannot be read as a
    // file.
    if (clubs == "folder")
        QVERIFY(QDir(folder.path()).mkdir(u"clubs.csv"_s));
    else
        folder.write(u"clubs.csv"_s, clubs);
    Database database;
    RecordingProgress progress;
    progress.answer = ClubExtractionAnswer::Extract;
    DatabaseReader reader(database, folder.path(), progress);
    reader.run();

    QCOMPARE(reader.clubQuestionAsked(), asked);
    QCOMPARE(progress.log.contains(u"ask"_s), asked);
    QCOMPARE(database.clubs().count(), clubCount);
    // Only an extraction that ran updates the club label.
    const bool extracted = clubCount > 0;
    // Without extraction the label keeps the design text kClubLabelDesignText instead of a count.
    QCOMPARE(database.clubLabelText(),
             extracted ? clubCountText(clubCount) : QString::fromUtf16(kClubLabelDesignText));
    // The progress bar appears only when extraction ran; with the two fencers here its maximum is
    // 2.
    QCOMPARE(progress.log.contains(u"bar 2"_s), extracted);
}

void TestDatabaseReader::extractsClubs_data()
{
    QTest::addColumn<QStringList>("fencers");
    QTest::addColumn<QStringList>("clubs");
    QTest::addColumn<bool>("extract");
    QTest::addColumn<QStringList>("result");
    QTest::addColumn<bool>("labelUpdated");

    const QStringList twoFencers = {u"A,B,,Club X,XA,F"_s, u"C,D,,Club Y,YA,F"_s};
    // Skip leaves the club list as read from clubs.csv and the label untouched.
    QTest::newRow("skip") << twoFencers << QStringList{u"Club Z,CZ"_s} << false << QStringList{u"Club Z|CZ"_s}
                          << false;
    QTest::newRow("extract adds the fencers' clubs at the end")
        << twoFencers << QStringList{u"Club Z,CZ"_s} << true
        << QStringList{u"Club Z|CZ"_s, u"Club X|XA"_s, u"Club Y|YA"_s} << true;
    // With a single fencer nothing is extracted even on Extract, and the label is not updated.
    QTest::newRow("one fencer: nothing extracted")
        << QStringList{u"A,B,,Club X,XA,F"_s} << QStringList{u"Club Z,CZ"_s} << true
        << QStringList{u"Club Z|CZ"_s} << false;
    // A club named "- Club", an empty club and a blank one are passed over, so only Club X is
    // added.
    QTest::newRow("placeholder and empty clubs passed over")
        << QStringList{u"A,B,,- Club,P,F"_s, u"C,D,,,,F"_s, u"E,F,,  ,Q,F"_s, u"G,H,,Club X,XA,F"_s}
        << QStringList{u"Club Z,CZ"_s} << true << QStringList{u"Club Z|CZ"_s, u"Club X|XA"_s} << true;
    // The club of the same name read from clubs.csv is removed and re-added at the end with the
    // last fencer's abbreviation: Club A,OLD goes, Club B comes first, then Club A|CLA.
    QTest::newRow("last fencer's abbreviation wins, club moves to the end")
        << QStringList{u"A,B,,Club A,CA,F"_s, u"C,D,,Club A,CLA,F"_s}
        << QStringList{u"Club A,OLD"_s, u"Club B,CB"_s} << true
        << QStringList{u"Club B|CB"_s, u"Club A|CLA"_s} << true;
    // Club X, named by the first and third fencers, ends up after Club Y and carries X2.
    QTest::newRow("order of last mention")
        << QStringList{u"A,B,,Club X,X1,F"_s, u"C,D,,Club Y,Y1,F"_s, u"E,F,,Club X,X2,F"_s}
        << QStringList{u"Club Z,CZ"_s} << true << QStringList{u"Club Z|CZ"_s, u"Club Y|Y1"_s, u"Club X|X2"_s}
        << true;
    // Each mention removes only the first club of that text (letters compared
    // without regard to case), so duplicates of the file go one at a time.
    QTest::newRow("duplicates go one per mention")
        << QStringList{u"A,B,,Club A,CA1,F"_s, u"C,D,,Club A,CA2,F"_s, u"E,F,,Club A,CA3,F"_s}
        << QStringList{u"Club A,X1"_s, u"Club B,B"_s, u"club a,X2"_s} << true
        << QStringList{u"Club B|B"_s, u"Club A|CA2"_s, u"Club A|CA3"_s} << true;
    // An empty abbreviation is replaced by the club name, giving "Club Q|Club Q".
    QTest::newRow("empty abbreviation field gives the club name")
        << QStringList{u"A,B,,Club Q,,F"_s, u"C,D,,Club Q,,F"_s} << QStringList{u"Club Z,CZ"_s} << true
        << QStringList{u"Club Z|CZ"_s, u"Club Q|Club Q"_s} << true;
}

void TestDatabaseReader::extractsClubs()
{
    QFETCH(QStringList, fencers);
    QFETCH(QStringList, clubs);
    QFETCH(bool, extract);
    QFETCH(QStringList, result);
    QFETCH(bool, labelUpdated);

    DataFolder folder;
    folder.write(u"fencers.csv"_s, kFencersHeaderLine + lines(fencers));
    folder.write(u"clubs.csv"_s, kClubsHeaderLine + lines(clubs));
    Database database;
    RecordingProgress progress;
    // Extract or Skip, as the row asks.
    progress.answer = extract ? ClubExtractionAnswer::Extract : ClubExtractionAnswer::Skip;
    DatabaseReader reader(database, folder.path(), progress);
    reader.run();

    QCOMPARE(flat(database.clubs()), result);
    // An updated label counts the clubs in the result list; otherwise it keeps the design text.
    QCOMPARE(database.clubLabelText(), labelUpdated ? clubCountText(static_cast<int>(result.size()))
                                                    : QString::fromUtf16(kClubLabelDesignText));
    // In every row the fencer list keeps one entry per fencer line, whatever the answer.
    QCOMPARE(database.fencers().count(), fencers.size());
    QVERIFY(!database.isUnsaved());
}

void TestDatabaseReader::readsEditedFiles_data()
{
    QTest::addColumn<QByteArray>("fencers");
    QTest::addColumn<QByteArray>("clubs");
    QTest::addColumn<QStringList>("fencerEntries");
    QTest::addColumn<QStringList>("clubEntries");

    const QByteArray bom = "\xef\xbb\xbf";
    // A fencer entry is the text "Last, First", then last, first and middle name, club,
    // abbreviation and country; a club entry is the name, then the abbreviation.
    const QStringList smith{u"Smith, John|Smith|John||Club A|CA|France"_s};
    const QStringList clubA{u"Club A|CA"_s};
    QTest::newRow("LF line ends") << QByteArray(
                                         "Last Name,First Name,Middle Name,Club Name,Club Abrev,Country\n"
                                         "Smith,John,,Club A,CA,France\n")
                                  << QByteArray("Club Name,Club Abrev\nClub A,CA\n") << smith << clubA;
    // A last line without a line end is still read, in both files.
    QTest::newRow("LF line ends, no LF at the end")
        << QByteArray(
               "Last Name,First Name,Middle Name,Club Name,Club Abrev,Country\nSmith,John,,Club A,CA,France")
        << QByteArray("Club Name,Club Abrev\nClub A,CA") << smith << clubA;
    // With a byte-order mark the file is read as UTF-8, and the mark is not taken as part of the
    // header.
    QTest::newRow("UTF-8 with a byte-order mark")
        << bom + kFencersHeaderLine + "M\xc3\xbcller,J\xc3\xb6rg,,Club \xe2\x82\xac,CE,T\xc3\xbcrkiye\r\n"
        << bom + kClubsHeaderLine + "Club \xe2\x82\xac,CE\r\n"
        << QStringList{u"M\u00fcller, J\u00f6rg|M\u00fcller|J\u00f6rg||Club \u20ac|CE|T\u00fcrkiye"_s}
        << QStringList{u"Club \u20ac|CE"_s};
    // A clubs file with a byte-order mark and only its header gives an empty club list.
    QTest::newRow("UTF-8 with a byte-order mark and LF line ends")
        << bom + "Last Name,First Name,Middle Name,Club Name,Club Abrev,Country\nS\xc3\xa9verine,Ann,,,,\n"
        << bom + "Club Name,Club Abrev\n"
        << QStringList{u"S\u00e9verine, Ann|S\u00e9verine|Ann||||"_s} << QStringList{};
    // What the writer makes is read exactly as before: Windows-1252 bytes,
    // and a line feed alone in a CR LF file stays inside its line.
    QTest::newRow("Windows-1252, CR LF")
        << kFencersHeaderLine + "M\xfcller,J\xf6rg,,Club \x80,CE,X\r\n"
        << kClubsHeaderLine + "Club \x80,CE\r\n"
        << QStringList{u"M\u00fcller, J\u00f6rg|M\u00fcller|J\u00f6rg||Club \u20ac|CE|X"_s}
        << QStringList{u"Club \u20ac|CE"_s};
    // A lone LF stays inside its field: the fields are Smith, "John\nJones" and Mary, so the text,
    // last and first joined by ", " and the middle name after a space, is "Smith, John\nJones
    // Mary"; the club likewise is "A\nB".
    QTest::newRow("LF inside a line of a CR LF file")
        << kFencersHeaderLine + "Smith,John\nJones,Mary\r\n"
        << kClubsHeaderLine + "A\nB,AB\r\n"
        << QStringList{u"Smith, John\nJones Mary|Smith|John\nJones|Mary|||"_s} << QStringList{u"A\nB|AB"_s};
    // One carriage return anywhere keeps the old rule for the whole file.
    QTest::newRow("a CR among LF line ends")
        << QByteArray("Last Name,First Name,Middle Name,Club Name,Club Abrev,Country\nSmith,John\r")
        << QByteArray("Club Name,Club Abrev\nClub A,CA\r") << QStringList{} << QStringList{};
    // Valid UTF-8 with letters beyond ASCII: an editor saved it so, for
    // Windows-1252 bytes of accented letters never are.
    QTest::newRow("UTF-8 without a byte-order mark")
        << kFencersHeaderLine + "M\xc3\xbcller,Ann\r\n"
        << QByteArray() << QStringList{u"M\u00fcller, Ann|M\u00fcller|Ann||||"_s} << QStringList{};
    // UTF-8 without a byte-order mark is also recognised in a file with LF line ends.
    QTest::newRow("UTF-8 without a byte-order mark, LF line ends")
        << QByteArray("Last Name,First Name,Middle Name,Club Name,Club Abrev,Country\n"
                      "Zo\xc3\xab,Chlo\xc3\xa9,,Fechtclub K\xc3\xb6ln,FK,Germany\n")
        << QByteArray("Club Name,Club Abrev\nFechtclub K\xc3\xb6ln,FK\n")
        << QStringList{u"Zo\u00eb, Chlo\u00e9|Zo\u00eb|Chlo\u00e9||Fechtclub K\u00f6ln|FK|Germany"_s}
        << QStringList{u"Fechtclub K\u00f6ln|FK"_s};
    // One byte that is no UTF-8 makes the whole file Windows-1252.
    QTest::newRow("Windows-1252 with a UTF-8 look-alike")
        << kFencersHeaderLine + "M\xc3\xbcller,J\xf6rg\r\n"
        << QByteArray() << QStringList{u"M\u00c3\u00bcller, J\u00f6rg|M\u00c3\u00bcller|J\u00f6rg||||"_s}
        << QStringList{};
}

void TestDatabaseReader::readsEditedFiles()
{
    QFETCH(QByteArray, fencers);
    QFETCH(QByteArray, clubs);
    QFETCH(QStringList, fencerEntries);
    QFETCH(QStringList, clubEntries);

    DataFolder folder;
    folder.write(u"fencers.csv"_s, fencers);
    folder.write(u"clubs.csv"_s, clubs);
    Database database;
    RecordingProgress progress;
    DatabaseReader reader(database, folder.path(), progress);
    reader.run();

    // Compares the whole lists, entry order included.
    QCOMPARE(flat(database.fencers()), fencerEntries);
    QCOMPARE(flat(database.clubs()), clubEntries);
}

void TestDatabaseReader::readsCountriesAlone()
{
    DataFolder folder;
    // countries.csv has no header, and a quoted field may hold a comma. Each line is code, name
    // and flag file; the entry puts the name first, so "FRA,France,fra.bmp" becomes
    // "France|FRA|fra.bmp".
    folder.write(u"countries.csv"_s, "FRA,France,fra.bmp\r\n\"KOR\",\"Korea, Republic of\",kor.bmp\r\n");
    Database database;
    RecordingProgress progress;
    DatabaseReader reader(database, folder.path(), progress);
    reader.run();

    QCOMPARE(flat(database.countries()),
             (QStringList{u"France|FRA|fra.bmp"_s, u"Korea, Republic of|KOR|kor.bmp"_s}));
    // With no fencers file the fencer label still shows a count, of zero.
    QCOMPARE(database.fencerLabelText(), fencerCountText(0));
    QVERIFY(!reader.clubQuestionAsked());
    // Hiding the window is still the last step when only countries are read.
    QCOMPARE(progress.log.last(), u"hide window"_s);
}

// A file saved as UTF-8 may hold letters Windows-1252 lacks: the lists hold
// them as a save will write them, and the rows are counted for the user.
void TestDatabaseReader::replacesWhatTheFilesCannotStore()
{
    DataFolder folder;
    folder.write(u"fencers.csv"_s, kFencersHeaderLine + "\xc5\x81ukasz,Wa\xc5\x82\xc4\x99sa,,\xc5\x81\xc3\xb3" "d\xc5\xba AZS,AZS,"
                                                      "Poland\r\n"
                                                      "\xc3\x85sa,Berg,,,,Sweden\r\n");
    folder.write(u"clubs.csv"_s, kClubsHeaderLine + "\xc5\x81\xc3\xb3" "d\xc5\xba AZS,AZS\r\n");
    folder.write(u"countries.csv"_s, "VIE,Vi\xe1\xbb\x87t Nam,vie.bmp\r\nPOL,Poland,pol.bmp\r\n");
    Database database;
    RecordingProgress progress;
    DatabaseReader reader(database, folder.path(), progress);
    reader.run();

    // The expected entries hold only letters Windows-1252 can store.
    QCOMPARE(flat(database.fencers()),
             (QStringList{u"Lukasz, Walesa|Lukasz|Walesa||L\u00f3dz AZS|AZS|Poland"_s,
                          u"\u00c5sa, Berg|\u00c5sa|Berg||||Sweden"_s}));
    QCOMPARE(flat(database.clubs()), QStringList{u"L\u00f3dz AZS|AZS"_s});
    QCOMPARE(flat(database.countries()),
             (QStringList{u"Viet Nam|VIE|vie.bmp"_s, u"Poland|POL|pol.bmp"_s}));
    // 3 is more than the two fencer rows, so the count covers the rows of all the files read.
    QCOMPARE(reader.fittedRows(), 3);
    QCOMPARE(fittedRowsNotice(reader.fittedRows()),
             u"3 rows of the database files hold characters that Windows-1252 cannot store. They are shown, "
             u"and will be saved, with each such letter spelled in Latin letters (\u0141 as L, "
             u"\u041f\u0435\u0442\u0440\u043e\u0432 as Petrov) and \"?\" for a character without a Latin "
             u"spelling."_s);
    // With no fitted rows the notice is an empty string.
    QCOMPARE(fittedRowsNotice(0), QString());
}

void TestDatabaseReader::answerOfMessageBox()
{
    // The automatic answer presses the first button: no answer is "Skip".
    QCOMPARE(clubExtractionAnswer(1), ClubExtractionAnswer::Skip);
    // Button number 2 gives Extract.
    QCOMPARE(clubExtractionAnswer(2), ClubExtractionAnswer::Extract);
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, without widgets.
QTEST_GUILESS_MAIN(TestDatabaseReader)
#include "tst_databasereader.moc"
