/*
 * Tests the import rules one function at a time: name capitalising, flattening quoted CSV fields,
 * reading a record through a column map, line size limits, country lookup, line-end repair and
 * template search in a folder. flattenQuotedFields is checked against expected strings and against
 * flattenreference::flattenQuotedFields. The check also runs over every short line built from
 * quote, comma, blank, bar and a letter, so the two must agree wherever the rule gives a result.
 * The fixture's three-country list is shared by the record, line-bound and country tests and is
 * not changed after construction.
 */
#include "core/database/databaseentry.h"
#include "core/database/databaselistmodel.h"
#include "core/database/importrules.h"
#include "support/flattenreference.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// The file is opened without text mode, so CR, LF and encoding bytes reach the disk exactly as
// given.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestImportRules final : public QObject
{
    Q_OBJECT

public:
    TestImportRules() : m_countries(kCountryColumns)
    {
        // The first country matches "FRA" by its flag name only.
        m_countries.add({u"Fraser Islands"_s, {u"FRS"_s, u"fra_isl.bmp"_s}});
        m_countries.add({u"France"_s, {u"FRA"_s, u"france.bmp"_s}});
        m_countries.add({u"Germany"_s, {u"GER"_s, u"germany.bmp"_s}});
    }

private Q_SLOTS:
    void nameFormat_data();
    void nameFormat();
    void flattenQuotedFields_data();
    void flattenQuotedFields();
    void flatteningAgreesWithFirstRule();
    void quoteChainsHaveABound();
    void importRecord_data();
    void importRecord();
    void lineBounds_data();
    void lineBounds();
    void importCountry_data();
    void importCountry();
    void columnMap_data();
    void columnMap();
    void repairedLineEnds_data();
    void repairedLineEnds();
    void templateSearch();

private:
    // Rows hold a name with code and flag file as sub-items, in kCountryColumns form.
    DatabaseListModel m_countries;
};

void TestImportRules::nameFormat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("formatted");
    QTest::newRow("apostrophe") << u"o'neil"_s << u"O'Neil"_s;
    QTest::newRow("hyphen") << u"JEAN-LUC"_s << u"Jean-Luc"_s;
    QTest::newRow("blank") << u"mary ann"_s << u"Mary Ann"_s;
    // The letter after a blank is raised only when it is not the last character: "de la o" keeps
    // its final "o" low.
    QTest::newRow("last char stays low") << u"de la o"_s << u"De La o"_s;
    // A leading blank is dropped and the letter after it keeps its case; a lone blank gives an
    // empty string.
    QTest::newRow("second char never raised") << u" john"_s << u"john"_s;
    QTest::newRow("full stop") << u"st.john"_s << u"St.John"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("one letter") << u"x"_s << u"X"_s;
    QTest::newRow("one blank") << u" "_s << QString();
}

void TestImportRules::nameFormat()
{
    QFETCH(QString, name);
    QFETCH(QString, formatted);
    // The global qualifier reaches the rule, not this slot of the same name.
    QCOMPARE(::nameFormat(name), formatted);
}

void TestImportRules::flattenQuotedFields_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("flat");
    // Inside quotes a comma becomes "|" and the blanks beside it go, the quotes are removed, and a
    // doubled quote turns into an apostrophe.
    QTest::newRow("leading field") << u"\"Smith, John Paul\",Club"_s << u"Smith|John Paul,Club"_s;
    QTest::newRow("inner field") << u"a ,\"x , y\", b"_s << u"a,x|y,b"_s;
    QTest::newRow("doubled quote") << u"\"O\"\"Brien\",Pat"_s << u"O'Brien,Pat"_s;
    QTest::newRow("two fields") << u"\"a,b\",\"c,d\",e"_s << u"a|b,c|d,e"_s;
    // A quote closing the line leaves a comma after the field, so a,"b" gives a,b,.
    QTest::newRow("last field") << u"a,\"b\""_s << u"a,b,"_s;
    // An unclosed quote leaves the line as it is.
    QTest::newRow("unclosed") << u"\"Smith, John"_s << u"\"Smith, John"_s;
    QTest::newRow("no quotes") << u"Smith, John"_s << u"Smith, John"_s;
    // Lines with stray quotes read as the rule has always read them.
    QTest::newRow("blank before the first quote") << u" \"Smith, John\",x"_s << u" \"Smith, John\",x"_s;
    QTest::newRow("doubled quote inside") << u"a,\"b\"\"c\",d"_s << u"a,b'c,d"_s;
    // Text after a closing quote becomes a field of its own.
    QTest::newRow("text after the closing quote") << u"a,\"b\" c,d"_s << u"a,b,c,d"_s;
    QTest::newRow("empty fields") << u"a,,\"\",b,"_s << u"a,,,b,"_s;
    QTest::newRow("trailing comma") << u"a,\"b\","_s << u"a,b,"_s;
    QTest::newRow("every field quoted") << u"\"a\",\"b\",\"c\""_s << u"a,b,c,"_s;
    // An empty field before the first quoted one is dropped, so the line starts with x|y.
    QTest::newRow("leading empty field dropped") << u",\"x, y\",z"_s << u"x|y,z"_s;
    QTest::newRow("opening quote doubled") << u"a,\"\" x\",b"_s << u"a,\" x,b"_s;
    QTest::newRow("lone quotes inside") << u"a,\"x\"y\"z\",b"_s << u"a,x\"y\"z,b"_s;
    QTest::newRow("quote left at the end") << u"\"a\"\"\""_s << u"a,\""_s;
    QTest::newRow("nickname in doubled quotes") << u"\"\"\"Nick\"\", Smith\",x"_s << u"'Nick\",Smith\",x"_s;
    // A blank after the closing quote adds an empty field.
    QTest::newRow("blank after the closing quote") << u"a,\"Smith,John\" ,b"_s << u"a,Smith|John,,b"_s;
    QTest::newRow("blanks beside inner commas") << u"a,\"Smith , , John\",b"_s << u"a,Smith||John,b"_s;
}

void TestImportRules::flattenQuotedFields()
{
    QFETCH(QString, line);
    QFETCH(QString, flat);
    // The expected text is also compared with the reference, so the table checks the reference as
    // well.
    QCOMPARE(::flattenQuotedFields(line), std::optional(flat));
    QCOMPARE(flat, flattenreference::flattenQuotedFields(line));
}

void TestImportRules::flatteningAgreesWithFirstRule()
{
    // Every line of up to seven characters made of quotes, commas, blanks,
    // bars and a letter: the stray quotes that decide how the rule goes on.
    const QString alphabet = u"\", |a"_s;
    QStringList lines{QString()};
    // Each pass appends every alphabet character to each line of the previous length, found
    // between start and end. Lengths 0 to 7 give 1 + 5 + ... + 5^7 = 97,656 lines.
    for (qsizetype start = 0, length = 1; length <= 7; ++length) {
        const qsizetype end = lines.size();
        for (qsizetype i = start; i < end; ++i) {
            for (const QChar c : alphabet)
                lines.append(lines.at(i) + c);
        }
        start = end;
    }
    // Long lines: many quoted names, with and without stray quotes.
    QStringList names;
    for (int n = 0; n < 500; ++n)
        names.append(n % 7 == 3 ? u"\"O\"\"Brien, Pat\" "_s : u"\"Smith, John\""_s);
    lines.append(names.join(u','));
    // The same names come after a leading blank and after x,"" , so the stray-quote cases sit
    // ahead of a long line.
    lines.append(u" "_s + names.join(u','));
    lines.append(u"x,\"\" "_s + names.join(u','));
    for (const QString &line : std::as_const(lines)) {
        const std::optional<QString> flat = ::flattenQuotedFields(line);
        // Each of these lines must get a result; only the long quote chain below expects none.
        QVERIFY2(flat, qPrintable(line));
        QVERIFY2(*flat == flattenreference::flattenQuotedFields(line), qPrintable(line));
    }
}

void TestImportRules::quoteChainsHaveABound()
{
    // Each quoted field's flattened text starts and ends with a quote of its
    // own, so the rule reads it all again for one field less each time.
    QString chain = u"\""_s;
    for (int n = 0; n < 4000; ++n)
        chain += u" \""_s;
    chain += u",y"_s;
    // The 4000-link chain gets no result at all.
    QCOMPARE(::flattenQuotedFields(chain), std::nullopt);
    ImportLineFault fault = ImportLineFault::None;
    // With a fault pointer, importRecord reports TangledQuotes and gives an empty record, with no
    // partial fields.
    QCOMPARE(::importRecord(chain, 2, importColumnMap(u"Last,First"), m_countries, &fault), ImportRecord{});
    QCOMPARE(fault, ImportLineFault::TangledQuotes);

    // A short chain is read as the rule reads it.
    const QString shortChain = u"\" \" \" \" \",y"_s;
    // Five quotes still give a result, and it equals the reference.
    QCOMPARE(::flattenQuotedFields(shortChain),
             std::optional(flattenreference::flattenQuotedFields(shortChain)));
}

void TestImportRules::importRecord_data()
{
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("record");
    // Record order is last, first, middle, club, abbreviation, country.
    const auto r = [](QStringList values) {
        return values;
    };
    // The quoted Last field splits into last, first and middle; "Club A " loses its blank; and the
    // table turns USA into United States.
    QTest::newRow("quoted last, first and middle")
        << u"Last,Club,Country"_s << u"\"Smith, John Paul\",Club A ,USA"_s
        << r({u"Smith"_s, u"John"_s, u"Paul"_s, u"Club A"_s, QString(), u"United States"_s});
    QTest::newRow("nickname dropped") << u"Last,First"_s << u"\"Smith, John (Jack) Paul\",x"_s
                                      << r({u"Smith"_s, u"John"_s, u"Paul"_s, {}, {}, {}});
    QTest::newRow("no first column keeps no first name")
        << u"Last,Club"_s << u"\"Smith, John\",Club A"_s << r({u"Smith"_s, {}, {}, u"Club A"_s, {}, {}});
    // Unquoted, the comma makes " John" a second field; it begins with a blank, so no first name
    // is taken.
    QTest::newRow("unquoted comma: blank first field not taken")
        << u"Last,First"_s << u"Smith, John"_s << r({u"Smith"_s, {}, {}, {}, {}, {}});
    QTest::newRow("doubled quote") << u"Last,First"_s << u"\"O\"\"Brien\",pat"_s
                                   << r({u"O'Brien"_s, u"Pat"_s, {}, {}, {}, {}});
    // The First column gives "ann", then the Last split overwrites it. The split parts "bob" and
    // "roy" keep their case, while the last name is raised.
    QTest::newRow("split overwrites earlier first")
        << u"First,Last"_s << u"ann,\"lee, bob roy\""_s << r({u"Lee"_s, u"bob"_s, u"roy"_s, {}, {}, {}});
    // A name must begin with a letter, so "9lives" is dropped and "tom" becomes "Tom".
    QTest::newRow("digit is no name")
        << u"Last,First"_s << u"9lives,tom"_s << r({{}, u"Tom"_s, {}, {}, {}, {}});
    QTest::newRow("a letter beyond ASCII begins a name")
        << u"Last,First"_s << u"\u00e5berg,\u0142ukasz"_s << r({u"\u00c5berg"_s, u"\u0141ukasz"_s, {}, {}, {}, {}});
    QTest::newRow("a sign is no name") << u"Last,First"_s << u"-x,\u00bfy"_s << r({{}, {}, {}, {}, {}, {}});
    // Fields past the header are ignored, and fields missing at the end stay empty.
    QTest::newRow("more fields than the header")
        << u"Last,First"_s << u"doe,jane,extra,more"_s << r({u"Doe"_s, u"Jane"_s, {}, {}, {}, {}});
    QTest::newRow("fewer fields than the header")
        << u"Last,First,ClubAbrev"_s << u"doe"_s << r({u"Doe"_s, {}, {}, {}, {}, {}});
}

void TestImportRules::importRecord()
{
    QFETCH(QString, columns);
    QFETCH(QString, line);
    QFETCH(QStringList, record);
    // The field count is the header's commas plus one; for example, "Last,Club,Country" gives 3.
    const int fieldCount = static_cast<int>(columns.count(u',')) + 1;
    const ImportRecord got = ::importRecord(line, fieldCount, importColumnMap(columns), m_countries);
    QCOMPARE((QStringList{got.last, got.first, got.middle, got.club, got.clubAbrev, got.country}), record);
}

void TestImportRules::lineBounds_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<ImportLineFault>("fault");
    // Each name is 14 characters, so 585 of them plus "xx" make 8,192 characters, and one more "x"
    // makes 8,193.
    const QString name = u"\"Smith, John\","_s;
    QTest::newRow("longest line") << (name.repeated(585) + u"x"_s.repeated(2)) << ImportLineFault::None;
    QTest::newRow("one character more")
        << (name.repeated(585) + u"x"_s.repeated(3)) << ImportLineFault::TooLong;
    QTest::newRow("64,000 quoted names") << name.repeated(64000) << ImportLineFault::TooLong;
    // 1023 commas make 1024 fields; one more comma makes 1025.
    QTest::newRow("1024 fields") << u","_s.repeated(1023) << ImportLineFault::None;
    QTest::newRow("1025 fields") << u","_s.repeated(1024) << ImportLineFault::TooManyFields;
    // Quoted commas are no fields of their own.
    QTest::newRow("quoted commas") << (u"\""_s + u","_s.repeated(2000) + u"\""_s) << ImportLineFault::None;
}

void TestImportRules::lineBounds()
{
    QFETCH(QString, line);
    QFETCH(ImportLineFault, fault);
    // got starts as TangledQuotes, so a None result shows that importRecord wrote the fault.
    ImportLineFault got = ImportLineFault::TangledQuotes;
    const ImportRecord record = ::importRecord(line, 2, importColumnMap(u"Club,Last"), m_countries, &got);
    QCOMPARE(got, fault);
    if (fault != ImportLineFault::None) {
        QCOMPARE(record, ImportRecord{});
        // A fault gives an empty record and has a text to show.
        QVERIFY(!importLineFaultText(fault).isEmpty());
    } else {
        // Club is mapped to column 1, so it must equal the first field of the reference
        // flattening.
        QCOMPARE(record.club, flattenreference::flattenQuotedFields(line).section(u',', 0, 0));
    }
}

void TestImportRules::importCountry_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("country");
    // The value is trimmed and looked up in the name table before the country codes.
    QTest::newRow("table before codes") << u" USA "_s << u"United States"_s;
    QTest::newRow("code or flag prefix") << u"FRA"_s << u"Fraser Islands"_s;
    // "ger" matches Germany, while "usa" below stays unchanged: the table lookup counts case.
    QTest::newRow("prefix without case") << u"ger"_s << u"Germany"_s;
    QTest::newRow("name stays") << u"France"_s << u"France"_s;
    // A value matching nothing can be dropped (empty), or kept as given, as "ZZZ" is.
    QTest::newRow("dropped") << u"Yugoslavia"_s << QString();
    QTest::newRow("table counts case") << u"usa"_s << u"usa"_s;
    QTest::newRow("three letters, no match") << u"ZZZ"_s << u"ZZZ"_s;
    QTest::newRow("renamed") << u"Korea-South"_s << u"South Korea"_s;
}

void TestImportRules::importCountry()
{
    QFETCH(QString, value);
    QFETCH(QString, country);
    QCOMPARE(::importCountry(value, m_countries), country);
}

void TestImportRules::columnMap_data()
{
    QTest::addColumn<QString>("line");
    // Values are 1-based column positions, and 0 means the column is absent.
    QTest::addColumn<QList<int>>("columns"); // last, first, middle, club, abrev, country
    // Names are trimmed, and empty or unknown fields still take up a position.
    QTest::newRow("blanks and gaps") << u" Last ,x,,First,Club,ClubAbrev,Country,Middle"_s
                                     << QList<int>{1, 4, 8, 5, 6, 7};
    // Once all six names are found, the second "Last" is not read.
    QTest::newRow("ends after the sixth name")
        << u"Last,First,Middle,Club,ClubAbrev,Country,Last"_s << QList<int>{1, 2, 3, 4, 5, 6};
    // Before all six are found, a repeated name moves to its later column.
    QTest::newRow("later column counts") << u"Last,First,Last"_s << QList<int>{3, 2, 0, 0, 0, 0};
    QTest::newRow("case counts") << u"last,FIRST,Club"_s << QList<int>{0, 0, 0, 3, 0, 0};
}

void TestImportRules::columnMap()
{
    QFETCH(QString, line);
    QFETCH(QList<int>, columns);
    const ImportColumnMap map = importColumnMap(line);
    QCOMPARE((QList<int>{map.last, map.first, map.middle, map.club, map.clubAbrev, map.country}), columns);
}

void TestImportRules::repairedLineEnds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("rewritten");
    QTest::addColumn<QByteArray>("repaired");
    // Without any CR LF, each LF becomes CR and the result is returned for writing back.
    QTest::newRow("line feeds only") << "\na\nb\n"_ba << true << "\ra\rb\r"_ba;
    // A single CR LF anywhere means no result, so the file keeps its bytes.
    QTest::newRow("one CR LF keeps the bytes") << "a\nb\r\nc\n"_ba << false << QByteArray();
    QTest::newRow("no line feed written back as is") << "a\rb"_ba << true << "a\rb"_ba;
    QTest::newRow("empty") << QByteArray() << true << QByteArray();
}

void TestImportRules::repairedLineEnds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, rewritten);
    QFETCH(QByteArray, repaired);
    const std::optional<QByteArray> got = ::repairedLineEnds(bytes);
    // Having a value means the file would be written back.
    QCOMPARE(got.has_value(), rewritten);
    if (got)
        QCOMPARE(*got, repaired);
}

void TestImportRules::templateSearch()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir folder(dir.path());
    // A one-line template never matches, even a header equal to its line.
    writeFile(folder.filePath(u"Header1.csv"_s), "Surname,Given\r\n");
    // Header02 and Header50 share their second line; the search below picks Header50.
    writeFile(folder.filePath(u"Header02.csv"_s), "Last,First\r\nSurname,Given\r\n");
    // The second line's quotes are stripped before it is compared, and the third line is not read.
    writeFile(folder.filePath(u"Header7.csv"_s),
              "Club,Last,First\r\n\"Team\",\"Surname\",\"Given\"\r\nx\r\n");
    writeFile(folder.filePath(u"Header50.csv"_s), "Last,First\r\nSurname,Given\r\n");
    writeFile(folder.filePath(u"Header51.csv"_s), "Last\r\nCode\r\n");

    std::optional<ImportTemplate> found = findImportTemplate(dir.path(), u"Surname,Given");
    QVERIFY(found);
    // The file name comes back without its folder.
    QCOMPARE(found->fileName, u"Header50.csv"_s);
    // The template's first line gives the columns; fields not named keep their default.
    QCOMPARE(found->columns, (ImportColumnMap{.last = 1, .first = 2}));

    found = findImportTemplate(dir.path(), u"Team,Surname,Given");
    QVERIFY(found);
    QCOMPARE(found->fileName, u"Header7.csv"_s);
    QCOMPARE(found->columns, (ImportColumnMap{.last = 2, .first = 3, .club = 1}));

    // Templates edited anywhere: line feeds alone, carriage returns alone.
    writeFile(folder.filePath(u"Header3.csv"_s), "Last,Club\nSurname,Team\n");
    writeFile(folder.filePath(u"Header4.csv"_s), "Club,Last\rTeam,Name\r");
    writeFile(folder.filePath(u"Header5.csv"_s), "First,Last\nGiven,Family");
    // A template saved as UTF-8, with or without its mark, and one of Windows-1252.
    writeFile(folder.filePath(u"Header8.csv"_s), "Last,First\nNom,Pr\xc3\xa9nom\n");
    writeFile(folder.filePath(u"Header9.csv"_s), "\xef\xbb\xbf" "First,Last\r\nVorname,Stra\xc3\x9f" "e\r\n");
    writeFile(folder.filePath(u"Header10.csv"_s), "Club,Last\r\nVerein,Gr\xf6\xdf" "e\r\n");
    for (const auto &[header, fileName, columns] :
         {std::tuple{u"Surname,Team"_s, u"Header3.csv"_s, ImportColumnMap{.last = 1, .club = 2}},
          std::tuple{u"Team,Name"_s, u"Header4.csv"_s, ImportColumnMap{.last = 2, .club = 1}},
          std::tuple{u"Given,Family"_s, u"Header5.csv"_s, ImportColumnMap{.last = 2, .first = 1}},
          std::tuple{u"Nom,Pr\u00e9nom"_s, u"Header8.csv"_s, ImportColumnMap{.last = 1, .first = 2}},
          std::tuple{u"Vorname,Stra\u00dfe"_s, u"Header9.csv"_s, ImportColumnMap{.last = 2, .first = 1}},
          std::tuple{u"Verein,Gr\u00f6\u00dfe"_s, u"Header10.csv"_s, ImportColumnMap{.last = 2, .club = 1}}}) {
        found = findImportTemplate(dir.path(), header);
        QVERIFY2(found, qPrintable(fileName));
        QCOMPARE(found->fileName, fileName);
        QCOMPARE(found->columns, columns);
    }
    // A line feed ends the line, so the rest is no part of the header.
    QVERIFY(!findImportTemplate(dir.path(), u"Surname,Team\n"));

    // The header "Code" finds no template, though Header51's second line is "Code".
    QVERIFY(!findImportTemplate(dir.path(), u"Code"));
    // A quoted header does not match Header7's quoted second line.
    QVERIFY(!findImportTemplate(dir.path(), u"\"Team\",\"Surname\",\"Given\""));
    // The message text shown for an unknown format.
    QCOMPARE(kUnknownImportFormatMessage, u"Could not read that data format, sorry.");
}

QTEST_GUILESS_MAIN(TestImportRules)
#include "tst_importrules.moc"
