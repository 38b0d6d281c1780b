#include "core/app/cp1252.h"
#include "core/database/database.h"
#include "core/database/databasefiles.h"

#include "support/filebytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

// An entry as one string, "text|sub-item 1|sub-item 2|...", so a table of
// cases reads like the list it expects.
QString flat(const DatabaseEntry &entry)
{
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
    return {fencerNameText(last, first, middle), {last, first, middle, club, abrev, country}};
}

using testfiles::fileBytes;
using testfiles::writeBytes;

} // namespace

class TestDatabaseFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitsLines_data();
    void splitsLines();
    void acceptsHeader_data();
    void acceptsHeader();
    void readsFencerLine_data();
    void readsFencerLine();
    void readsClubLine_data();
    void readsClubLine();
    void readsCountries_data();
    void readsCountries();
    void writesFilesInListOrder();
    void saveClearsUnsavedFlag();
    void failedSaveKeepsOldFiles_data();
    void failedSaveKeepsOldFiles();
};

void TestDatabaseFiles::splitsLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("CR LF") << u"a\r\nb\r\n"_s << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("CR alone") << u"a\rb\r"_s << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("LF stays inside the line") << u"a\nb\r\nc"_s << QStringList{u"a\nb"_s, u"c"_s};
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

void TestDatabaseFiles::acceptsHeader_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("header");
    QTest::addColumn<bool>("accepted");

    const QString fencers = QString::fromUtf16(kFencersHeader);
    const QString clubs = QString::fromUtf16(kClubsHeader);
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

    QTest::newRow("all fields") << u"Smith,John,Paul,Club A,CA,France"_s
                                << u"Smith, John Paul|Smith|John|Paul|Club A|CA|France"_s;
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

    QTest::newRow("one country a line") << QByteArray("FRA,France,fra.bmp\r\nGER,Germany,ger.bmp\r\n")
                                        << QStringList{u"France|FRA|fra.bmp"_s, u"Germany|GER|ger.bmp"_s};
    QTest::newRow("quoted fields keep their commas")
        << QByteArray("\"KOR\",\"Korea, Republic of\",\"kor.bmp\"\r\n")
        << QStringList{u"Korea, Republic of|KOR|kor.bmp"_s};
    QTest::newRow("blanks around fields")
        << QByteArray("  FRA , France  ,  \" fra.bmp\" \r\n") << QStringList{u"France|FRA|fra.bmp"_s};
    QTest::newRow("a fourth field shifts the rest")
        << QByteArray("FRA,France,fra.bmp,x\r\nGER,Germany,ger.bmp\r\nITA,Italy,ita.bmp\r\n")
        << QStringList{u"France|FRA|fra.bmp"_s, u"GER|x|Germany"_s, u"ITA|ger.bmp|Italy"_s};
    QTest::newRow("fields spread over lines")
        << QByteArray("FRA\r\nFrance\r\nfra.bmp\r\nGER,Germany\r\nger.bmp")
        << QStringList{u"France|FRA|fra.bmp"_s, u"Germany|GER|ger.bmp"_s};
    QTest::newRow("CR line ends") << QByteArray("FRA,France,fra.bmp\rGER,Germany,ger.bmp\r")
                                  << QStringList{u"France|FRA|fra.bmp"_s, u"Germany|GER|ger.bmp"_s};
    QTest::newRow("a lone LF stays in the field")
        << QByteArray("FRA,France,fra.bmp\nGER") << QStringList{u"France|FRA|fra.bmp\nGER"_s};
    QTest::newRow("text after the closing quote dropped")
        << QByteArray("\"FRA\"xx ,France,fra.bmp") << QStringList{u"France|FRA|fra.bmp"_s};
    QTest::newRow("Windows-1252 text")
        << QByteArray("CIV,C\xf4te d'Ivoire,civ.bmp\r\n") << QStringList{u"C\u00f4te d'Ivoire|CIV|civ.bmp"_s};
    QTest::newRow("ends after the name: kept without a flag")
        << QByteArray("FRA,France,fra.bmp\r\nGER,Germany\r\n")
        << QStringList{u"France|FRA|fra.bmp"_s, u"Germany|GER|"_s};
    QTest::newRow("ends after a code: dropped")
        << QByteArray("FRA,France,fra.bmp\r\nGER") << QStringList{u"France|FRA|fra.bmp"_s};
    QTest::newRow("a blank last line adds nothing")
        << QByteArray("FRA,France,fra.bmp\r\n\r\n") << QStringList{u"France|FRA|fra.bmp"_s};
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

    QCOMPARE(fencersFileBytes(database.fencers()),
             QByteArray("Last Name,First Name,Middle Name,Club Name,Club Abrev,Country\r\n"
                        "Zola,Ana,,Club A,CA,France\r\n"
                        "M\xfcller,J\xf6rg,B,Club \x80,,Germany\r\n"));
    QCOMPARE(clubsFileBytes(database.clubs()),
             QByteArray("Club Name,Club Abrev\r\nClub A,CA\r\nNY AC,NY AC\r\n"));

    // The writer follows the order the user sorted the list in.
    database.fencers().columnClick(FencerField::LastName);
    QVERIFY(fencersFileBytes(database.fencers()).contains("Club \x80,,Germany\r\nZola,Ana"));

    // Read back, the empty abbreviation takes the club name, as the reader's rule says.
    const QString text = cp1252::decode(fencersFileBytes(database.fencers()));
    DatabaseLineReader lines(text);
    QVERIFY(isDatabaseHeader(lines.next(), kFencersHeader));
    StringPool pool;
    QCOMPARE(flat(fencerEntryFromLine(lines.next(), pool)),
             u"M\u00fcller, J\u00f6rg B|M\u00fcller|J\u00f6rg|B|Club \u20ac|Club \u20ac|Germany"_s);
    QCOMPARE(fencerEntryFromLine(lines.next(), pool), database.fencers().entry(1));
    QVERIFY(lines.atEnd());
}

void TestDatabaseFiles::saveClearsUnsavedFlag()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path() + u'/';
    QVERIFY(writeBytes(folder + u"fencers.csv"_s, "old contents"));

    Database database;
    database.fencers().add(fencer(u"Smith"_s, u"John"_s, u""_s, u"Club A"_s, u"CA"_s, u"France"_s));
    database.setUnsaved(true);
    int flagChanges = 0;
    connect(&database, &Database::unsavedChanged, this, [&flagChanges](bool unsaved) {
        QVERIFY(!unsaved);
        ++flagChanges;
    });

    QString error;
    QVERIFY(saveDatabaseFiles(database, folder, &error));
    QVERIFY(error.isEmpty());
    QVERIFY(!database.isUnsaved());
    QCOMPARE(flagChanges, 1);
    QCOMPARE(fileBytes(folder + u"fencers.csv"_s), fencersFileBytes(database.fencers()));
    QCOMPARE(fileBytes(folder + u"clubs.csv"_s), QByteArray("Club Name,Club Abrev\r\n"));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary files left
}

void TestDatabaseFiles::failedSaveKeepsOldFiles_data()
{
    QTest::addColumn<bool>("fileSizeLimit");
    // A folder in the file's place: renaming over it fails.
    QTest::newRow("fencers.csv is a folder") << false;
    // The file system refuses to grow the new file part way, as a full disk
    // would; root is subject to it too.
    QTest::newRow("write fails part way") << true;
}

void TestDatabaseFiles::failedSaveKeepsOldFiles()
{
    QFETCH(bool, fileSizeLimit);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path() + u'/';
    const QByteArray oldClubs = "Club Name,Club Abrev\r\nOld Club,OC\r\n";
    QVERIFY(writeBytes(folder + u"clubs.csv"_s, oldClubs));
    const QByteArray oldFencers =
        "Last Name,First Name,Middle Name,Club Name,Club Abrev,Country\r\nOld,One,,,,\r\n";
    if (fileSizeLimit)
        QVERIFY(writeBytes(folder + u"fencers.csv"_s, oldFencers));
    else
        QVERIFY(QDir(folder).mkdir(u"fencers.csv"_s));

    Database database;
    std::vector<DatabaseEntry> many;
    for (int i = 0; i < 2000; ++i)
        many.push_back(fencer(u"Last%1"_s.arg(i), u"First"_s, u""_s, u"Club"_s, u"C"_s, u"France"_s));
    database.fencers().addEntries(std::move(many));
    database.clubs().add({u"New Club"_s, {u"NC"_s}});
    database.setUnsaved(true);

    QString error;
    bool saved = true;
    if (fileSizeLimit) {
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit small = old;
        small.rlim_cur = 4096; // more than the clubs, less than the fencers
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        saved = saveDatabaseFiles(database, folder, &error);
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        QCOMPARE(fileBytes(folder + u"fencers.csv"_s), oldFencers);
    } else {
        saved = saveDatabaseFiles(database, folder, &error);
        QVERIFY(QFileInfo(folder + u"fencers.csv"_s).isDir());
    }

    QVERIFY(!saved);
    QVERIFY2(error.startsWith(u"fencers.csv: "_s), qPrintable(error));
    QVERIFY(database.isUnsaved());
    // The clubs were written all the same; each file is whole, old or new.
    QCOMPARE(fileBytes(folder + u"clubs.csv"_s), QByteArray("Club Name,Club Abrev\r\nNew Club,NC\r\n"));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
}

QTEST_GUILESS_MAIN(TestDatabaseFiles)
#include "tst_databasefiles.moc"
