/*
 * Covers how the fencers, clubs and countries files are split into lines, checked for their
 * header, parsed into DatabaseEntry values, written as Windows-1252 and saved. Table rows flatten
 * each entry to "text|sub-item|..." with flat, so expected values read as lists. The save cases
 * run saveDatabaseFiles against a SaveFixture folder of old files and use the options' steps hook
 * to watch or fail each temporary write, rename and folder sync. They then check that a failed
 * save leaves the old files, the unsaved flag and no temporary behind. Files the reader would pass
 * over are moved to minute-stamped backups and reported in the result's kept list.
 */
#include "core/app/cp1252.h"
#include "core/database/database.h"
#include "core/database/databasefiles.h"
#include "core/database/databasereader.h"

#include "support/filebytes.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

// An entry as one string, "text|sub-item 1|sub-item 2|...", so a table of
// cases reads like the list it expects.
QString flat(const DatabaseEntry &entry)
{
    // Text comes first, then each sub-item; an empty sub-item leaves two bars side by side, as in
    // "Smith, John|Smith|John||Club A|CA|France".
    return (QStringList{entry.text} + entry.subItems).join(u'|');
}

QStringList flat(const std::vector<DatabaseEntry> &entries)
{
    QStringList list;
    for (const DatabaseEntry &entry : entries)
        list.append(flat(entry));
    return list;
}

DatabaseEntry fencer(const QString &last, const QString &first, const QString &middle, const QString &club,
                     const QString &abrev, const QString &country)
{
    // Entry text comes from fencerNameText, so an entry made here equals one read back from the
    // line the writer produced for it.
    return {fencerNameText(last, first, middle), {last, first, middle, club, abrev, country}};
}

using testfiles::fileBytes;
using testfiles::writeBytes;

class SkippingProgress final : public DatabaseReadProgress
{
public:
    // Answers Skip whenever a reader run asks about club extraction, so DatabaseReader can run
    // with no user to ask.
    ClubExtractionAnswer askClubExtraction() override { return ClubExtractionAnswer::Skip; }
};

} // namespace

class TestDatabaseFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitsLines_data();
    void splitsLines();
    void splitsEditedLines_data();
    void splitsEditedLines();
    void acceptsHeader_data();
    void acceptsHeader();
    void readsFencerLine_data();
    void readsFencerLine();
    void readsClubLine_data();
    void readsClubLine();
    void readsCountries_data();
    void readsCountries();
    void writesFilesInListOrder();
    void storesFieldText_data();
    void storesFieldText();
    void writerStoresWhatTheFilesCanHold();
    void saveClearsUnsavedFlag();
    void failedSaveKeepsOldFiles_data();
    void failedSaveKeepsOldFiles();
    void writesBothFilesBeforeReplacingEither();
    void faultDuringSave_data();
    void faultDuringSave();
    void keepsFilesTheReaderPassesOver_data();
    void keepsFilesTheReaderPassesOver();
    void keepingNeverReplacesABackup();
    void failedSavePutsKeptFilesBack();
};

void TestDatabaseFiles::splitsLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    // The default reader ends a line at CR or CR LF, and a lone LF is data. A final line end adds
    // no empty line, and empty text gives no lines at all.
    QTest::newRow("CR LF") << u"a\r\nb\r\n"_s << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("CR alone") << u"a\rb\r"_s << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("LF stays inside the line") << u"a\nb\r\nc"_s << QStringList{u"a\nb"_s, u"c"_s};
    // In "a\n\rb" the LF belongs to the first line and the CR ends it.
    QTest::newRow("LF CR is a LF in the line") << u"a\n\rb"_s << QStringList{u"a\n"_s, u"b"_s};
    QTest::newRow("empty line between") << u"a\r\n\r\nb"_s << QStringList{u"a"_s, u""_s, u"b"_s};
    QTest::newRow("empty last line before the end") << u"a\r\n\r\n"_s << QStringList{u"a"_s, u""_s};
    QTest::newRow("no line end at the end") << u"a"_s << QStringList{u"a"_s};
    QTest::newRow("empty text") << u""_s << QStringList{};
}

void TestDatabaseFiles::splitsLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);

    DatabaseLineReader reader(text);
    QStringList read;
    while (!reader.atEnd())
        read.append(reader.next().toString());
    QCOMPARE(read, lines);
}

void TestDatabaseFiles::splitsEditedLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("anyLineEnd"); // a template; otherwise a database file
    QTest::addColumn<QStringList>("lines");

    // forDatabaseFile takes LF as a line end only when the text holds no CR at all; one CR
    // anywhere switches to the default rule, so "a\nb\rc\n" gives "a\nb" and "c\n".
    QTest::newRow("file: LF alone when no CR anywhere")
        << u"a\nb\n\nc"_s << false << QStringList{u"a"_s, u"b"_s, u""_s, u"c"_s};
    QTest::newRow("file: one CR keeps the LF inside its line")
        << u"a\nb\rc\n"_s << false << QStringList{u"a\nb"_s, u"c\n"_s};
    QTest::newRow("file: CR LF") << u"a\r\nb\r\n"_s << false << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("file: no line end") << u"a"_s << false << QStringList{u"a"_s};
    // LineEnds::Any treats CR, CR LF and LF each as a line end, so an LF followed by a CR counts
    // twice and leaves an empty line between them.
    QTest::newRow("template: CR, CR LF and LF mixed")
        << u"a\rb\r\nc\nd"_s << true << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
    QTest::newRow("template: LF CR is two line ends")
        << u"a\n\rb"_s << true << QStringList{u"a"_s, u""_s, u"b"_s};
}

void TestDatabaseFiles::splitsEditedLines()
{
    QFETCH(QString, text);
    QFETCH(bool, anyLineEnd);
    QFETCH(QStringList, lines);

    DatabaseLineReader reader = anyLineEnd ? DatabaseLineReader(text, DatabaseLineReader::LineEnds::Any)
                                           : DatabaseLineReader::forDatabaseFile(text);
    QStringList read;
    while (!reader.atEnd())
        read.append(reader.next().toString());
    QCOMPARE(read, lines);
}

void TestDatabaseFiles::acceptsHeader_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("header");
    QTest::addColumn<bool>("accepted");

    // The header constants are UTF-16 data and are turned into QString for the rows.
    const QString fencers = QString::fromUtf16(kFencersHeader);
    const QString clubs = QString::fromUtf16(kClubsHeader);
    // A header must match exactly, case for case; one trailing comma is accepted, but not a second
    // comma, a blank, or a comma then a blank.
    QTest::newRow("fencers as written") << fencers << fencers << true;
    QTest::newRow("fencers with one comma") << fencers + u',' << fencers << true;
    QTest::newRow("fencers with two commas") << fencers + u",,"_s << fencers << false;
    QTest::newRow("fencers in lower case") << fencers.toLower() << fencers << false;
    QTest::newRow("fencers with a trailing blank") << fencers + u' ' << fencers << false;
    QTest::newRow("fencers, comma then blank") << fencers + u", "_s << fencers << false;
    QTest::newRow("clubs as written") << clubs << clubs << true;
    QTest::newRow("clubs with one comma") << clubs + u',' << clubs << true;
    QTest::newRow("clubs header of the fencers") << fencers << clubs << false;
    QTest::newRow("empty line") << u""_s << clubs << false;
}

void TestDatabaseFiles::acceptsHeader()
{
    QFETCH(QString, line);
    QFETCH(QString, header);
    QFETCH(bool, accepted);
    QCOMPARE(isDatabaseHeader(line, header), accepted);
}

void TestDatabaseFiles::readsFencerLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("entry");

    // Fields split at commas and only the first six are used: last, first, middle, club,
    // abbreviation, country. Sub-items lose the blanks at their ends. The entry text is "last,
    // first middle" built from the fields as read and then trimmed of outer blanks, so "Smith ,
    // John" keeps "Smith ,  John" as its text and "  ,  " becomes ",".
    QTest::newRow("all fields") << u"Smith,John,Paul,Club A,CA,France"_s
                                << u"Smith, John Paul|Smith|John|Paul|Club A|CA|France"_s;
    // An empty abbreviation field takes the club name after the club's blanks are dropped, so "
    // Club C " gives Club C twice; a field of blanks counts as filled here and so ends up empty.
    QTest::newRow("empty abbreviation takes the club")
        << u"Smith,John,,Club A,,France"_s << u"Smith, John|Smith|John||Club A|Club A|France"_s;
    QTest::newRow("blanks around the fields: text joins them as read")
        << u"Smith , John"_s << u"Smith ,  John|Smith|John||||"_s;
    QTest::newRow("seventh field ignored") << u"A,B,C,D,E,F,G,H"_s << u"A, B C|A|B|C|D|E|F"_s;
    QTest::newRow("no comma") << u"Smith"_s << u"Smith,|Smith|||||"_s;
    QTest::newRow("empty line") << u""_s << u",||||||"_s;
    QTest::newRow("abbreviation of blanks is not empty as read")
        << u"A,B,,Club, ,X"_s << u"A, B|A|B||Club||X"_s;
    QTest::newRow("abbreviation from a club with blanks")
        << u"A,B,, Club C ,,X"_s << u"A, B|A|B||Club C|Club C|X"_s;
    // Quotes get no special meaning and a tab is not a blank, so both stay in the fields and in
    // the text.
    QTest::newRow("quotes are ordinary characters")
        << u"\"Smith\",John"_s << u"\"Smith\", John|\"Smith\"|John||||"_s;
    QTest::newRow("tab is data, not a blank") << u"\tA,B"_s << u"\tA, B|\tA|B||||"_s;
    QTest::newRow("only blanks") << u"  ,  "_s << u",||||||"_s;
}

void TestDatabaseFiles::readsFencerLine()
{
    QFETCH(QString, line);
    QFETCH(QString, entry);
    StringPool pool;
    QCOMPARE(flat(fencerEntryFromLine(line, pool)), entry);
}

void TestDatabaseFiles::readsClubLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("entry");

    // Club lines trim both fields; a missing or empty abbreviation becomes the name, fields after
    // the second are ignored, and an empty line gives two empty fields.
    QTest::newRow("name and abbreviation") << u"Club A,CA"_s << u"Club A|CA"_s;
    QTest::newRow("no comma: abbreviation is the name") << u"Club A"_s << u"Club A|Club A"_s;
    QTest::newRow("empty abbreviation") << u" Club A ,"_s << u"Club A|Club A"_s;
    QTest::newRow("third field ignored") << u"Club A, CA ,x"_s << u"Club A|CA"_s;
    QTest::newRow("empty line") << u""_s << u"|"_s;
}

void TestDatabaseFiles::readsClubLine()
{
    QFETCH(QString, line);
    QFETCH(QString, entry);
    QCOMPARE(flat(clubEntryFromLine(line)), entry);
}

void TestDatabaseFiles::readsCountries_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("countries"); // name|code|flag

    // Fields are read as comma-separated values with quotes and taken three at a time, as code,
    // name and flag, wherever the line breaks fall.
    QTest::newRow("one country a line") << QByteArray("FRA,France,fra.bmp\r\nGER,Germany,ger.bmp\r\n")
                                        << QStringList{u"France|FRA|fra.bmp"_s, u"Germany|GER|ger.bmp"_s};
    QTest::newRow("quoted fields keep their commas")
        << QByteArray("\"KOR\",\"Korea, Republic of\",\"kor.bmp\"\r\n")
        << QStringList{u"Korea, Republic of|KOR|kor.bmp"_s};
    // Blanks around each field are dropped, even the blank just inside the flag's quotes.
    QTest::newRow("blanks around fields")
        << QByteArray("  FRA , France  ,  \" fra.bmp\" \r\n") << QStringList{u"France|FRA|fra.bmp"_s};
    // With a fourth field every later triple shifts by one: x, GER, Germany becomes code x, name
    // GER, flag Germany, and the leftover ita.bmp, lacking a name, is dropped.
    QTest::newRow("a fourth field shifts the rest")
        << QByteArray("FRA,France,fra.bmp,x\r\nGER,Germany,ger.bmp\r\nITA,Italy,ita.bmp\r\n")
        << QStringList{u"France|FRA|fra.bmp"_s, u"GER|x|Germany"_s, u"ITA|ger.bmp|Italy"_s};
    QTest::newRow("fields spread over lines")
        << QByteArray("FRA\r\nFrance\r\nfra.bmp\r\nGER,Germany\r\nger.bmp")
        << QStringList{u"France|FRA|fra.bmp"_s, u"Germany|GER|ger.bmp"_s};
    QTest::newRow("CR line ends") << QByteArray("FRA,France,fra.bmp\rGER,Germany,ger.bmp\r")
                                  << QStringList{u"France|FRA|fra.bmp"_s, u"Germany|GER|ger.bmp"_s};
    // Only CR or CR LF separates fields across lines; a lone LF stays inside "fra.bmp\nGER",
    // leaving three fields and one country.
    QTest::newRow("a lone LF stays in the field")
        << QByteArray("FRA,France,fra.bmp\nGER") << QStringList{u"France|FRA|fra.bmp\nGER"_s};
    QTest::newRow("text after the closing quote dropped")
        << QByteArray("\"FRA\"xx ,France,fra.bmp") << QStringList{u"France|FRA|fra.bmp"_s};
    // The single-byte and the UTF-8 spellings of the same name read the same, and the UTF-8 mark
    // is skipped.
    QTest::newRow("Windows-1252 text")
        << QByteArray("CIV,C\xf4te d'Ivoire,civ.bmp\r\n") << QStringList{u"C\u00f4te d'Ivoire|CIV|civ.bmp"_s};
    QTest::newRow("UTF-8 text, as an editor saves it")
        << QByteArray("CIV,C\xc3\xb4te d'Ivoire,civ.bmp\r\n") << QStringList{u"C\u00f4te d'Ivoire|CIV|civ.bmp"_s};
    QTest::newRow("UTF-8 with its mark")
        << QByteArray("\xef\xbb\xbf" "FRA,France,fra.bmp\r\n") << QStringList{u"France|FRA|fra.bmp"_s};
    // A triple cut short after its name still makes a country, with an empty flag; one that has
    // only a code makes none.
    QTest::newRow("ends after the name: kept without a flag")
        << QByteArray("FRA,France,fra.bmp\r\nGER,Germany\r\n")
        << QStringList{u"France|FRA|fra.bmp"_s, u"Germany|GER|"_s};
    QTest::newRow("ends after a code: dropped")
        << QByteArray("FRA,France,fra.bmp\r\nGER") << QStringList{u"France|FRA|fra.bmp"_s};
    QTest::newRow("a blank last line adds nothing")
        << QByteArray("FRA,France,fra.bmp\r\n\r\n") << QStringList{u"France|FRA|fra.bmp"_s};
    // A blank first line is an empty field, so the first triple is empty, FRA, France, read as
    // code, name and flag, and fra.bmp is left alone and dropped.
    QTest::newRow("a blank line inside is an empty field")
        << QByteArray("\r\nFRA,France,fra.bmp\r\n") << QStringList{u"FRA||France"_s};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
}

void TestDatabaseFiles::readsCountries()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, countries);
    QCOMPARE(flat(readCountries(bytes)), countries);
}

void TestDatabaseFiles::writesFilesInListOrder()
{
    Database database;
    database.fencers().addEntries({
        fencer(u"Zola"_s, u"Ana"_s, u""_s, u"Club A"_s, u"CA"_s, u"France"_s),
        fencer(u"M\u00fcller"_s, u"J\u00f6rg"_s, u"B"_s, u"Club \u20ac"_s, u""_s, u"Germany"_s),
    });
    database.clubs().addEntries({{u"Club A"_s, {u"CA"_s}}, {u"NY AC"_s, {u"NY AC"_s}}});

    // The writer puts the header first, ends every line with CR LF, writes letters outside ASCII
    // as single Windows-1252 bytes and leaves an empty abbreviation empty rather than filling it
    // with the club.
    QCOMPARE(fencersFileBytes(database.fencers()),
             QByteArray("Last Name,First Name,Middle Name,Club Name,Club Abrev,Country\r\n"
                        "Zola,Ana,,Club A,CA,France\r\n"
                        "M\xfcller,J\xf6rg,B,Club \x80,,Germany\r\n"));
    QCOMPARE(clubsFileBytes(database.clubs()),
             QByteArray("Club Name,Club Abrev\r\nClub A,CA\r\nNY AC,NY AC\r\n"));

    // The writer follows the order the user sorted the list in.
    database.fencers().columnClick(FencerField::LastName);
    // Sorting by last name puts the Müller row before the Zola row.
    QVERIFY(fencersFileBytes(database.fencers()).contains("Club \x80,,Germany\r\nZola,Ana"));

    // Read back, the empty abbreviation takes the club name, as the reader's rule says.
    const QString text = cp1252::decode(fencersFileBytes(database.fencers()));
    DatabaseLineReader lines(text);
    QVERIFY(isDatabaseHeader(lines.next(), kFencersHeader));
    StringPool pool;
    QCOMPARE(flat(fencerEntryFromLine(lines.next(), pool)),
             u"M\u00fcller, J\u00f6rg B|M\u00fcller|J\u00f6rg|B|Club \u20ac|Club \u20ac|Germany"_s);
    // entry(1) is the second row in the sorted order, Zola, and reading its written line back
    // gives an equal entry.
    QCOMPARE(fencerEntryFromLine(lines.next(), pool), database.fencers().entry(1));
    QVERIFY(lines.atEnd());
}

void TestDatabaseFiles::storesFieldText_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stored");

    // A comma together with the blanks next to it becomes one blank between words and vanishes at
    // the ends; CR LF and tab become a blank; letters the code page lacks take their Latin
    // spelling.
    QTest::newRow("comma and blank") << u"Frascati, Scherma"_s << u"Frascati Scherma"_s;
    QTest::newRow("comma between words") << u"Fencing Club,Inc"_s << u"Fencing Club Inc"_s;
    QTest::newRow("comma at the end") << u"Fencing Club, Inc,"_s << u"Fencing Club Inc"_s;
    QTest::newRow("line breaks and a tab") << u"Two\r\nLines\tClub"_s << u"Two Lines Club"_s;
    QTest::newRow("nothing but commas") << u" , ,"_s << u""_s;
    QTest::newRow("letters the code page lacks")
        << u"Klub Szermierczy Wis\u0142a"_s << u"Klub Szermierczy Wisla"_s;
    QTest::newRow("both") << u"\u015awi\u0105tek, \u0141ukasz"_s << u"Swiatek Lukasz"_s;
    // A value the files hold keeps its blanks: a new club is named with them.
    QTest::newRow("blanks kept") << u"  Club  A "_s << u"  Club  A "_s;
    QTest::newRow("Western European letters and signs")
        << u"M\u00fcller \u20acuro; \"A\""_s << u"M\u00fcller \u20acuro; \"A\""_s;
}

void TestDatabaseFiles::storesFieldText()
{
    QFETCH(QString, value);
    QFETCH(QString, stored);
    // A stored value always passes isStoredFieldText, and any value passes only when storing
    // leaves it unchanged.
    QCOMPARE(storedFieldText(value), stored);
    QCOMPARE(isStoredFieldText(value), value == stored);
    QVERIFY(isStoredFieldText(stored));
}

// Whatever reaches the writer, a field never splits, and a letter with a
// Latin spelling never becomes "?"; the user is told what was written
// otherwise than the lists show it, and a restart reads every field back.
void TestDatabaseFiles::writerStoresWhatTheFilesCanHold()
{
    // The Rossi club and abbreviation both hold a comma, and the second fencer's names and club
    // hold letters outside Windows-1252.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path() + u'/';
    Database database;
    database.fencers().add(
        fencer(u"Rossi"_s, u"Anna"_s, u""_s, u"Frascati, Scherma"_s, u"Frascati, Scherma"_s, u"Italy"_s));
    database.fencers().add(fencer(u"\u015awi\u0105tek"_s, u"\u0141ukasz"_s, u""_s,
                                  u"Klub Szermierczy Wis\u0142a"_s, u"KSW"_s, u"Poland"_s));
    database.clubs().add({u"Frascati, Scherma"_s, {u"Frascati, Scherma"_s}});
    database.clubs().add({u"Klub Szermierczy Wis\u0142a"_s, {u"KSW"_s}});
    database.setUnsaved(true);

    const DatabaseSaveResult result = saveDatabaseFiles(database, folder);
    QVERIFY(result.saved);
    QCOMPARE(fileBytes(folder + u"fencers.csv"_s),
             QByteArray("Last Name,First Name,Middle Name,Club Name,Club Abrev,Country\r\n"
                        "Rossi,Anna,,Frascati Scherma,Frascati Scherma,Italy\r\n"
                        "Swiatek,Lukasz,,Klub Szermierczy Wisla,KSW,Poland\r\n"));
    QCOMPARE(
        fileBytes(folder + u"clubs.csv"_s),
        QByteArray(
            "Club Name,Club Abrev\r\nFrascati Scherma,Frascati Scherma\r\nKlub Szermierczy Wisla,KSW\r\n"));
    using Change = StoredTextChanges::Change;
    // Each distinct change is listed once, in the order first met, though "Frascati, Scherma"
    // appears three times and the Klub club name twice.
    QCOMPARE(result.changed.changes(),
             (QList<Change>{{u"Frascati, Scherma"_s, u"Frascati Scherma"_s},
                            {u"\u015awi\u0105tek"_s, u"Swiatek"_s},
                            {u"\u0141ukasz"_s, u"Lukasz"_s},
                            {u"Klub Szermierczy Wis\u0142a"_s, u"Klub Szermierczy Wisla"_s}}));
    QVERIFY(storedTextNotice(result.changed).contains(u"\n\"Frascati, Scherma\" as \"Frascati Scherma\""_s));

    // A fresh database reads the folder back through DatabaseReader, with SkippingProgress
    // answering its club question, and finds the stored spellings.
    Database restarted;
    SkippingProgress progress;
    DatabaseReader(restarted, folder, progress).run();
    QCOMPARE(restarted.fencers().count(), 2);
    QCOMPARE(flat(restarted.fencers().entry(0)),
             u"Rossi, Anna|Rossi|Anna||Frascati Scherma|Frascati Scherma|Italy"_s);
    QCOMPARE(flat(restarted.clubs().entry(0)), u"Frascati Scherma|Frascati Scherma"_s);
}

void TestDatabaseFiles::saveClearsUnsavedFlag()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path() + u'/';
    // The old file starts with a valid header, so nothing is kept aside and it is simply replaced.
    QVERIFY(writeBytes(folder + u"fencers.csv"_s,
                       "Last Name,First Name,Middle Name,Club Name,Club Abrev,Country\r\nOld,One\r\n"));

    Database database;
    database.fencers().add(fencer(u"Smith"_s, u"John"_s, u""_s, u"Club A"_s, u"CA"_s, u"France"_s));
    database.setUnsaved(true);
    int flagChanges = 0;
    // The flag must change once, to false; the QVERIFY inside the lambda fails on any signal
    // carrying true.
    connect(&database, &Database::unsavedChanged, this, [&flagChanges](bool unsaved) {
        QVERIFY(!unsaved);
        ++flagChanges;
    });

    const DatabaseSaveResult result = saveDatabaseFiles(database, folder);
    QVERIFY(result.saved);
    QVERIFY(result.error.isEmpty());
    QVERIFY(result.kept.empty());
    QVERIFY(!database.isUnsaved());
    QCOMPARE(flagChanges, 1);
    QCOMPARE(fileBytes(folder + u"fencers.csv"_s), fencersFileBytes(database.fencers()));
    // No clubs file existed and the list is empty, so the new clubs file holds only its header.
    QCOMPARE(fileBytes(folder + u"clubs.csv"_s), QByteArray("Club Name,Club Abrev\r\n"));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary files left
}

void TestDatabaseFiles::failedSaveKeepsOldFiles_data()
{
    QTest::addColumn<QString>("failingFile");
    QTest::addColumn<bool>("fileSizeLimit");
    // A folder in the file's place: renaming over it fails.
    QTest::newRow("fencers.csv is a folder") << u"fencers.csv"_s << false;
    QTest::newRow("clubs.csv is a folder") << u"clubs.csv"_s << false;
    // The file system refuses to grow the new file part way, as a full disk
    // would; root is subject to it too.
    QTest::newRow("fencers write fails part way") << u"fencers.csv"_s << true;
    QTest::newRow("clubs write fails part way") << u"clubs.csv"_s << true;
}

void TestDatabaseFiles::failedSaveKeepsOldFiles()
{
    QFETCH(QString, failingFile);
    QFETCH(bool, fileSizeLimit);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path() + u'/';
    const QByteArray oldClubs = "Club Name,Club Abrev\r\nOld Club,OC\r\n";
    const QByteArray oldFencers =
        "Last Name,First Name,Middle Name,Club Name,Club Abrev,Country\r\nOld,One,,,,\r\n";
    for (const auto &[name, bytes] :
         {std::pair{u"fencers.csv"_s, oldFencers}, std::pair{u"clubs.csv"_s, oldClubs}}) {
        // Without the size limit, a folder of the failing file's name stands in its place before
        // the save.
        if (name == failingFile && !fileSizeLimit)
            QVERIFY(QDir(folder).mkdir(name));
        else
            QVERIFY(writeBytes(folder + name, bytes));
    }

    // The failing file is the large one: 2000 entries, far more than the
    // size limit; the other holds one entry.
    Database database;
    const bool fencersFail = failingFile == u"fencers.csv"_s;
    std::vector<DatabaseEntry> fencers;
    std::vector<DatabaseEntry> clubs;
    // 2000 entries far exceed the 4096-byte limit set below, while one entry stays under it, so
    // only the failing file hits the limit.
    for (int i = 0; i < (fencersFail ? 2000 : 1); ++i)
        fencers.push_back(fencer(u"Last%1"_s.arg(i), u"First"_s, u""_s, u"Club"_s, u"C"_s, u"France"_s));
    for (int i = 0; i < (fencersFail ? 1 : 2000); ++i)
        clubs.push_back({u"New Club %1"_s.arg(i), {u"NC"_s}});
    database.fencers().addEntries(std::move(fencers));
    database.clubs().addEntries(std::move(clubs));
    database.setUnsaved(true);

    DatabaseSaveResult result;
    if (fileSizeLimit) {
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit small = old;
        small.rlim_cur = 4096; // more than the small file, less than the large one
        // SIGXFSZ would end the process once a write passes the limit; ignoring it makes the write
        // fail instead. Both the limit and the handler are restored right after the save so later
        // cases write freely.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        result = saveDatabaseFiles(database, folder);
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    } else {
        result = saveDatabaseFiles(database, folder);
        QVERIFY(QFileInfo(folder + failingFile).isDir());
    }

    QVERIFY(!result.saved);
    // The error names the failing file, followed by a colon and a blank.
    QVERIFY2(result.error.startsWith(failingFile + u": "_s), qPrintable(result.error));
    QVERIFY(database.isUnsaved());
    // Neither file changed: new fencers never stand beside old clubs. No
    // temporary file is left behind.
    if (failingFile != u"fencers.csv"_s || fileSizeLimit)
        QCOMPARE(fileBytes(folder + u"fencers.csv"_s), oldFencers);
    if (failingFile != u"clubs.csv"_s || fileSizeLimit)
        QCOMPARE(fileBytes(folder + u"clubs.csv"_s), oldClubs);
    // Listing folders and hidden entries too shows that only the two names remain, whether as
    // files or, in the folder case, as the folder.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{u"clubs.csv"_s, u"fencers.csv"_s}));
}

namespace {

// The old contents each save case starts from; both carry the header the reader accepts.
const QByteArray kOldFencers =
    "Last Name,First Name,Middle Name,Club Name,Club Abrev,Country\r\nOld,One,,,,\r\n";
const QByteArray kOldClubs = "Club Name,Club Abrev\r\nOld Club,OC\r\n";

// A folder holding the old files, and a database with new data to save.
struct SaveFixture
{
    QTemporaryDir dir;
    // folder is built from dir, which is declared first so it is constructed before this
    // initializer runs.
    QString folder = dir.path() + u'/';
    Database database;

    // A null array leaves that file out, while an empty one writes an empty file. The database
    // always gets one new fencer and one new club and is marked unsaved.
    explicit SaveFixture(const QByteArray &fencers = kOldFencers, const QByteArray &clubs = kOldClubs)
    {
        if (!fencers.isNull())
            writeBytes(folder + u"fencers.csv"_s, fencers);
        if (!clubs.isNull())
            writeBytes(folder + u"clubs.csv"_s, clubs);
        database.fencers().add(fencer(u"New"_s, u"Two"_s, u""_s, u"Club N"_s, u"CN"_s, u"Chile"_s));
        database.clubs().add({u"New Club"_s, {u"NC"_s}});
        database.setUnsaved(true);
    }
    // The bytes a successful save must leave in each file.
    QByteArray newFencers() const { return fencersFileBytes(database.fencers()); }
    QByteArray newClubs() const { return clubsFileBytes(database.clubs()); }
    QStringList entries() const
    {
        // Lists everything in the folder, hidden entries and folders included, so a leftover
        // temporary shows up.
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
};

// File steps are named by file name alone; the folder sync leaves the switch and is named by its
// full path.
QString stepName(FileGroupWrite::Step step, const QString &path)
{
    switch (step) {
    case FileGroupWrite::Step::WriteTemporary:
        return u"write "_s + QFileInfo(path).fileName();
    case FileGroupWrite::Step::Replace:
        return u"replace "_s + QFileInfo(path).fileName();
    case FileGroupWrite::Step::SyncFolder:
        break;
    }
    return u"sync "_s + path;
}

} // namespace

// A save must write both temporaries, then rename fencers and clubs over the old files, then sync
// the folder; the hook records each step and lets it go ahead by returning true.
void TestDatabaseFiles::writesBothFilesBeforeReplacingEither()
{
    SaveFixture fixture;
    QStringList steps;
    // What the folder holds at the first rename: name -> bytes.
    QMap<QString, QByteArray> atFirstRename;
    DatabaseSaveOptions options;
    options.steps = [&](FileGroupWrite::Step step, const QString &path) {
        steps.append(stepName(step, path));
        // At the first rename the folder is copied by name and bytes, showing what a fault at that
        // moment would leave behind.
        if (step == FileGroupWrite::Step::Replace && atFirstRename.isEmpty()) {
            for (const QString &name : fixture.entries())
                atFirstRename.insert(name, fileBytes(fixture.folder + name));
        }
        return true;
    };

    const DatabaseSaveResult result = saveDatabaseFiles(fixture.database, fixture.folder, options);
    QVERIFY(result.saved);
    // The sync step reports the folder's absolute path, without the trailing slash.
    const QString folder = QFileInfo(fixture.dir.path()).absoluteFilePath();
    QCOMPARE(steps, (QStringList{u"write fencers.csv"_s, u"write clubs.csv"_s, u"replace fencers.csv"_s,
                                 u"replace clubs.csv"_s, u"sync "_s + folder}));
    // Both new files were complete beside the untouched old ones.
    QCOMPARE(atFirstRename.size(), 4);
    QCOMPARE(atFirstRename.value(u"fencers.csv"_s), kOldFencers);
    QCOMPARE(atFirstRename.value(u"clubs.csv"_s), kOldClubs);
    // The temporaries' names are not fixed, so they are matched by content, sorted on both sides.
    QByteArrayList temporaries;
    for (auto it = atFirstRename.cbegin(); it != atFirstRename.cend(); ++it) {
        if (it.key() != u"fencers.csv"_s && it.key() != u"clubs.csv"_s)
            temporaries.append(it.value());
    }
    std::sort(temporaries.begin(), temporaries.end());
    QByteArrayList expected{fixture.newFencers(), fixture.newClubs()};
    std::sort(expected.begin(), expected.end());
    QCOMPARE(temporaries, expected);

    QCOMPARE(fixture.entries(), (QStringList{u"clubs.csv"_s, u"fencers.csv"_s}));
    QCOMPARE(fileBytes(fixture.folder + u"fencers.csv"_s), fixture.newFencers());
    QCOMPARE(fileBytes(fixture.folder + u"clubs.csv"_s), fixture.newClubs());
}

// A step the hook refuses fails the save; each row names that step and file, and says whether
// fencers and clubs then hold the new bytes.
void TestDatabaseFiles::faultDuringSave_data()
{
    QTest::addColumn<FileGroupWrite::Step>("step");
    QTest::addColumn<QString>("file"); // empty: the folder
    QTest::addColumn<bool>("fencersNew");
    QTest::addColumn<bool>("clubsNew");

    using Step = FileGroupWrite::Step;
    QTest::newRow("writing the new fencers") << Step::WriteTemporary << u"fencers.csv"_s << false << false;
    QTest::newRow("writing the new clubs") << Step::WriteTemporary << u"clubs.csv"_s << false << false;
    QTest::newRow("first rename") << Step::Replace << u"fencers.csv"_s << false << false;
    // The one moment the two files disagree: between the two renames.
    QTest::newRow("second rename") << Step::Replace << u"clubs.csv"_s << true << false;
    // Both files are in place, but a power cut could still undo the renames.
    QTest::newRow("folder sync") << Step::SyncFolder << QString() << true << true;
}

void TestDatabaseFiles::faultDuringSave()
{
    QFETCH(FileGroupWrite::Step, step);
    QFETCH(QString, file);
    QFETCH(bool, fencersNew);
    QFETCH(bool, clubsNew);

    SaveFixture fixture;
    DatabaseSaveOptions options;
    options.steps = [&](FileGroupWrite::Step now, const QString &path) {
        // Only the chosen step fails, and only for the chosen file; an empty file matches any
        // path, which is how the folder sync row fails.
        return !(now == step && (file.isEmpty() || QFileInfo(path).fileName() == file));
    };
    const DatabaseSaveResult result = saveDatabaseFiles(fixture.database, fixture.folder, options);

    QVERIFY(!result.saved);
    // The error starts with the failing file's name, or for the sync with the folder's own name.
    QVERIFY2(result.error.startsWith(file.isEmpty() ? QFileInfo(fixture.dir.path()).fileName() : file),
             qPrintable(result.error));
    // Even when both files already hold the new bytes, the save reports failure and the database
    // stays unsaved.
    QVERIFY(fixture.database.isUnsaved());
    QCOMPARE(fileBytes(fixture.folder + u"fencers.csv"_s), fencersNew ? fixture.newFencers() : kOldFencers);
    QCOMPARE(fileBytes(fixture.folder + u"clubs.csv"_s), clubsNew ? fixture.newClubs() : kOldClubs);
    QCOMPARE(fixture.entries(), (QStringList{u"clubs.csv"_s, u"fencers.csv"_s})); // no temporaries
}

// A file the reader would pass over is moved to a backup stamped with the save's minute before the
// new file takes its name; files it reads, empty files and missing files are replaced with no
// backup.
void TestDatabaseFiles::keepsFilesTheReaderPassesOver_data()
{
    QTest::addColumn<QByteArray>("fencers"); // null: no file
    QTest::addColumn<QByteArray>("clubs");
    QTest::addColumn<QStringList>("kept");

    const QByteArray bom = "\xef\xbb\xbf";
    QTest::newRow("fencers header in lower case")
        << QByteArray("last name,first name,middle name,club name,club abrev,country\r\nOld,One\r\n")
        << kOldClubs << QStringList{u"fencers.csv"_s};
    QTest::newRow("clubs file of another program")
        << kOldFencers << QByteArray("Name;Short\r\nOld Club;OC\r\n") << QStringList{u"clubs.csv"_s};
    // A clubs file holding the fencers header is passed over too.
    QTest::newRow("both passed over") << QByteArray("Fencers\r\n") << QByteArray(kOldFencers)
                                      << QStringList{u"fencers.csv"_s, u"clubs.csv"_s};
    // One CR means LF no longer ends a line, so the header line runs on into "Old,One" and is not
    // a header.
    QTest::newRow("a CR among LF line ends")
        << QByteArray("Last Name,First Name,Middle Name,Club Name,Club Abrev,Country\nOld,One\r") << kOldClubs
        << QStringList{u"fencers.csv"_s};
    QTest::newRow("a first line of binary data")
        << QByteArray("\x00\x01\x02\xff", 4) << kOldClubs << QStringList{u"fencers.csv"_s};
    // Files the reader takes are replaced as always.
    QTest::newRow("LF line ends are read") << QByteArray(kOldFencers).replace("\r\n", "\n")
                                           << QByteArray(kOldClubs).replace("\r\n", "\n") << QStringList{};
    QTest::newRow("UTF-8 with its mark is read") << bom + kOldFencers << bom + kOldClubs << QStringList{};
    QTest::newRow("header with its comma")
        << QByteArray("Last Name,First Name,Middle Name,Club Name,Club Abrev,Country,\r\n")
        << QByteArray("Club Name,Club Abrev,") << QStringList{};
    QTest::newRow("empty files hold nothing") << QByteArray("") << QByteArray("") << QStringList{};
    QTest::newRow("no files") << QByteArray() << QByteArray() << QStringList{};
}

void TestDatabaseFiles::keepsFilesTheReaderPassesOver()
{
    QFETCH(QByteArray, fencers);
    QFETCH(QByteArray, clubs);
    QFETCH(QStringList, kept);

    SaveFixture fixture(fencers, clubs);
    DatabaseSaveOptions options;
    // At second 42 the stamp still names minute 05.
    options.now = [] {
        return QDateTime(QDate(2024, 3, 9), QTime(14, 5, 42));
    };
    const DatabaseSaveResult result = saveDatabaseFiles(fixture.database, fixture.folder, options);
    QVERIFY2(result.saved, qPrintable(result.error));

    std::vector<KeptDatabaseFile> expected;
    QStringList entries{u"clubs.csv"_s, u"fencers.csv"_s};
    for (const QString &name : kept) {
        // Backups use the same minute stamp as a delete, with the file name after it.
        const QString backup = u"2024-03-09_14-05_"_s + name;
        expected.push_back({fixture.folder + name, fixture.folder + backup});
        entries.append(backup);
        // Kept byte for byte.
        QCOMPARE(fileBytes(fixture.folder + backup), name == u"fencers.csv"_s ? fencers : clubs);
    }
    // kept lists each file with its backup, fencers before clubs.
    QCOMPARE(result.kept, expected);
    std::sort(entries.begin(), entries.end());
    QCOMPARE(fixture.entries(), entries);
    QCOMPARE(fileBytes(fixture.folder + u"fencers.csv"_s), fixture.newFencers());
    QCOMPARE(fileBytes(fixture.folder + u"clubs.csv"_s), fixture.newClubs());

    // One message names every kept file and where it went.
    const QString notice = keptDatabaseFilesNotice(result.kept);
    for (const KeptDatabaseFile &file : expected) {
        QVERIFY2(notice.contains(u'"' + file.file + u'"'), qPrintable(notice));
        QVERIFY2(notice.contains(u'"' + file.backup + u'"'), qPrintable(notice));
    }

    // The files now read as they were saved: the next save keeps nothing.
    QVERIFY(saveDatabaseFiles(fixture.database, fixture.folder, options).kept.empty());
}

void TestDatabaseFiles::keepingNeverReplacesABackup()
{
    // A delete in the same minute left its backups.
    SaveFixture fixture("Not a header\r\n", "Club Name,Club Abrev\r\n");
    QVERIFY(writeBytes(fixture.folder + u"2024-03-09_14-05_fencers.csv"_s, "deleted earlier"));
    DatabaseSaveOptions options;
    options.now = [] {
        return QDateTime(QDate(2024, 3, 9), QTime(14, 5));
    };

    const DatabaseSaveResult result = saveDatabaseFiles(fixture.database, fixture.folder, options);
    QVERIFY(result.saved);
    QCOMPARE(result.kept.size(), 1u);
    // The plain stamped name is taken by the delete's backup, so the kept file gets counter _2 and
    // the earlier backup keeps its bytes.
    QCOMPARE(result.kept[0].backup, fixture.folder + u"2024-03-09_14-05_2_fencers.csv"_s);
    QCOMPARE(fileBytes(result.kept[0].backup), QByteArray("Not a header\r\n"));
    QCOMPARE(fileBytes(fixture.folder + u"2024-03-09_14-05_fencers.csv"_s), QByteArray("deleted earlier"));
}

void TestDatabaseFiles::failedSavePutsKeptFilesBack()
{
    // The unread fencers file is moved aside before the renames; when the
    // first rename fails, it goes back to its name.
    const QByteArray unread = "Surname;Name\r\nOld;One\r\n";
    SaveFixture fixture(unread, kOldClubs);
    DatabaseSaveOptions options;
    // Every rename fails, so the very first one stops the save.
    options.steps = [](FileGroupWrite::Step step, const QString &) {
        return step != FileGroupWrite::Step::Replace;
    };
    const DatabaseSaveResult result = saveDatabaseFiles(fixture.database, fixture.folder, options);

    QVERIFY(!result.saved);
    // The kept file went back to fencers.csv, so the result reports nothing kept and no backup is
    // left.
    QVERIFY(result.kept.empty());
    QCOMPARE(fixture.entries(), (QStringList{u"clubs.csv"_s, u"fencers.csv"_s}));
    QCOMPARE(fileBytes(fixture.folder + u"fencers.csv"_s), unread);
    QCOMPARE(fileBytes(fixture.folder + u"clubs.csv"_s), kOldClubs);
}

// Runs the slots without a GUI application; the moc include serves the Q_OBJECT class declared in
// this file.
QTEST_GUILESS_MAIN(TestDatabaseFiles)
#include "tst_databasefiles.moc"
