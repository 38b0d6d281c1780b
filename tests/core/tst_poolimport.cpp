/*
 * Exercises the pool file import from several levels: the node list and field reader working on
 * raw bytes, and the whole load that fills the list editor and adds to the fencer and club
 * database. Small helpers build pool XML, write it into a fixture's lists folder, and load it
 * through loadList. Tests that load a file start from a fresh ListsFixture, so each sees the
 * fixture's own starting rows, type and database. Table-driven cases pair a _data slot with the
 * slot of the same name and cover refused files, limits the reader accepts, entity handling and
 * text encodings.
 */
#include "core/app/cp1252.h"
#include "core/database/databasefiles.h"
#include "core/lists/listoperations.h"
#include "core/lists/poolimport.h"
#include "listsfixture.h"
#include "support/filebytes.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Each private slot is a QTest case; a slot ending in _data supplies the rows that the slot of the
// same name fetches with QFETCH.
class TestPoolImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nodeList();
    void fencersInFileOrder();
    void fields_data();
    void fields();
    void poolNumbersNeverCloneOrLose_data();
    void poolNumbersNeverCloneOrLose();
    void takesAtMostSixteen();
    void emptyMiddleNameAfterAnEarlierImport();
    void matchesAndAddsToTheDatabase();
    void namesTheDatabaseFilesCannotHold();
    void refusesBrokenFiles_data();
    void refusesBrokenFiles();
    void fileWithoutAFencerKeepsTheRows_data();
    void fileWithoutAFencerKeepsTheRows();
    void readsUpToTheLimits_data();
    void readsUpToTheLimits();
    void entities_data();
    void entities();
    void encodings_data();
    void encodings();
};

namespace {

// One fencer's values as plain strings, in brace-initialisation order num, first, middle, last,
// country, club, id; fencerXml turns it into a Fencer element.
struct F
{
    // The pool number, written as NumInPool and also appended to the club's ID, so a fencer with
    // num "3" gets a club ID of "93".
    QString num;
    QString first;
    QString middle;
    QString last;
    QString country;
    QString club;
    // Written as an ID directly inside Fencer, unlike the club's ID, which sits one level deeper
    // inside Club.
    QString id;
};

// ID and NumInPool appear only when non-empty; every other field is always written, so an empty
// middle name still gives an empty MiddleName element.
QString fencerXml(const F &f)
{
    QString xml = u"<Fencer>"_s;
    if (!f.id.isEmpty())
        xml += u"<ID>"_s + f.id + u"</ID>"_s;
    if (!f.num.isEmpty())
        xml += u"<NumInPool>"_s + f.num + u"</NumInPool>"_s;
    xml += u"<FirstName>"_s + f.first + u"</FirstName><MiddleName>"_s + f.middle +
           u"</MiddleName><LastName>"_s + f.last + u"</LastName><CountryCode>"_s + f.country +
           u"</CountryCode><Club><ID>9"_s + f.num + u"</ID><Name>"_s + f.club + u"</Name></Club></Fencer>"_s;
    return xml;
}

// Wraps the fencers in PoolData, Pool and Fencers after a fixed Event header, with `before` placed
// between the Event and the Pool; the result is UTF-8 bytes to match the declaration it carries.
QByteArray poolXml(const QList<F> &fencers, const QString &before = {})
{
    QString xml = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PoolData><Event><Name>Senior Epee</Name>"
                  "<ID>E1</ID></Event>"_s +
                  before + u"<Pool><Fencers>"_s;
    for (const F &f : fencers)
        xml += fencerXml(f);
    xml += u"</Fencers></Pool></PoolData>\n"_s;
    return xml.toUtf8();
}

// The path written, or none where it could not be written.
QString writePool(ListsFixture &fx, const QByteArray &bytes, const QString &name = u"pool.pfti"_s)
{
    const QString path = fx.folders.listsFolder() + name;
    // Tests that need the file to exist check the returned path against empty.
    return testfiles::writeBytes(path, bytes) ? path : QString();
}

LoadListResult load(ListsFixture &fx, const QString &path, const DefaultCountryChoice &dc = {})
{
    // loadList receives the path through a callable that returns it; the other member of that
    // argument and the default country choice stay default unless a test passes one.
    return loadList(*fx.editor, {[path] { return path; }, {}}, dc);
}

// A fencer whose last name is the element `depth` levels down.
QByteArray nestedPool(int depth)
{
    // The depth counts Fencer and LastName as well, so nestedPool(64) gives 62 wrappers, Fencer at
    // level 63 and LastName at level 64.
    const int wrappers = depth - 2; // inside them Fencer, then LastName
    return "<?xml version=\"1.0\"?>" + QByteArray("<a>").repeated(wrappers) +
           "<Fencer><LastName>Deep</LastName></Fencer>" + QByteArray("</a>").repeated(wrappers);
}

// A fencer whose tag carries `count` attributes.
QByteArray wideFencer(int count)
{
    // The root P carries no attributes, so every counted attribute is on the Fencer tag.
    QByteArray xml = "<P><Fencer";
    for (int n = 0; n < count; ++n)
        xml += " a" + QByteArray::number(n) + "=\"" + QByteArray::number(n) + "\"";
    return xml + "><LastName>Wide</LastName></Fencer></P>";
}

// A document type declaring `declarations`, then one fencer.
QByteArray declaredPool(const QByteArray &declarations, const QByteArray &lastName)
{
    // The declarations go into the internal subset of the document type, and the last name is
    // inserted raw so it may hold entity references.
    return "<?xml version=\"1.0\"?><!DOCTYPE P [" + declarations + "]><P><Fencer><LastName>" + lastName +
           "</LastName></Fencer></P>";
}

} // namespace

void TestPoolImport::nodeList()
{
    QString error;
    // The input mixes a comment, an element named xml with a child, an empty element, a processing
    // instruction, CDATA and an attribute, so one call checks which of them become nodes.
    const std::optional<QList<PoolNode>> nodes =
        poolNodeList("<?xml version=\"1.0\"?><!-- c --><A><xml><B>in xml</B></xml><Empty/>"
                     "<C>text<?pi x?><![CDATA[cdata]]></C><D a=\"1\"><E>e</E></D></A>",
                     &error);
    QVERIFY2(nodes, qPrintable(error));
    QStringList texts;
    QList<int> parents;
    for (const PoolNode &n : *nodes) {
        texts << n.text;
        parents << n.parent;
    }
    // Elements contribute their names and text contributes its content; the xml element with its
    // child, the empty element, the comment, the processing instruction and the attribute leave no
    // node.
    QCOMPARE(texts, (QStringList{u"A"_s, u"C"_s, u"text"_s, u"cdata"_s, u"D"_s, u"E"_s, u"e"_s}));
    // Each parent is an index into the same list, -1 for the root: C and D hang under A (0), the
    // text and CDATA under C (1), E under D (4), and "e" under E (5).
    QCOMPARE(parents, (QList<int>{-1, 0, 1, 1, 0, 4, 5}));
    QVERIFY((*nodes)[1].isElement);
    QVERIFY(!(*nodes)[2].isElement);
}

void TestPoolImport::fencersInFileOrder()
{
    ListsFixture fx;
    // Pool numbers 3, 1, 2 are given out of order; the rows below follow the file order
    // regardless.
    const QString path =
        writePool(fx, poolXml({{u"3"_s, u"John"_s, u"A"_s, u"Smith"_s, u"FRA"_s, u"Club A"_s, u"101"_s},
                               {u"1"_s, u"Jane"_s, u""_s, u"Doe"_s, u"XYZ"_s, u"Thames Blades"_s, u"102"_s},
                               {u"2"_s, u"Ann"_s, u"B"_s, u"Brown"_s, u"ger"_s, u""_s, u"103"_s}}));
    const LoadListResult loaded = load(fx, path);
    QCOMPARE(loaded.message, QString());
    QCOMPARE(fx.editor->tournamentType(), 2);
    QCOMPARE(fx.editor->typeCaption(), u"Pool"_s);

    const Competitor &smith = fx.editor->competitor(0);
    QCOMPARE(smith.shortName, u"Smith, John A"_s);
    QCOMPARE(smith.fencingTimeId, u"101"_s);
    QCOMPARE(smith.countryCode, u"FRA"_s);
    // The flag file comes from the country code, FRA giving france.bmp.
    QCOMPARE(smith.flagFile, u"france.bmp"_s);
    // A club given by its full name has the list's abbreviation.
    QCOMPARE(smith.clubAbrev, u"CA"_s);
    QCOMPARE(fx.editor->row(0), (EditorRow{u"Smith, John A"_s, u"Club A"_s, u"France"_s, true}));

    // Without a middle name the short name ends with a blank.
    QCOMPARE(fx.editor->row(1).name, u"Doe, Jane "_s);
    // An unknown code is shown as written but leaves the competitor without a country code, while
    // the lower-case "ger" below still resolves to Germany.
    QCOMPARE(fx.editor->row(1).country, u"XYZ"_s);
    QCOMPARE(fx.editor->competitor(1).countryCode, QString());
    QCOMPARE(fx.editor->row(2).name, u"Brown, Ann B"_s);
    QCOMPARE(fx.editor->row(2).country, u"Germany"_s);
    // Only three fencers were given, so the fourth row keeps its placeholder and stays disabled.
    QCOMPARE(fx.editor->row(3).name, u"- Name"_s);
    QVERIFY(!fx.editor->row(3).enabled);
}

void TestPoolImport::fields_data()
{
    QTest::addColumn<QByteArray>("fencer");
    // Each expected list holds five strings in this order, compared against the single fencer
    // read.
    QTest::addColumn<QStringList>("expected"); // last, first, middle, club, id

    // CDATA is taken verbatim, so the ampersand and apostrophe need no escaping.
    QTest::newRow("CDATA") << QByteArray("<Fencer><LastName><![CDATA[O'Neil & Sons]]></LastName>"
                                         "<FirstName>Al</FirstName></Fencer>")
                           << QStringList{u"O'Neil & Sons"_s, u"Al"_s, u""_s, u""_s, u""_s};
    QTest::newRow("empty middle name")
        << QByteArray("<Fencer><LastName>Roe</LastName><MiddleName></MiddleName>"
                      "<FirstName>Rick</FirstName></Fencer>")
        << QStringList{u"Roe"_s, u"Rick"_s, u""_s, u""_s, u""_s};
    // The ID inside Club belongs to the club, so the fencer's own id stays empty.
    QTest::newRow("ID outside Fencer") << QByteArray("<Fencer><LastName>Roe</LastName><Club><ID>C9</ID>"
                                                     "<Name>Club A</Name></Club></Fencer>")
                                       << QStringList{u"Roe"_s, u""_s, u""_s, u"Club A"_s, u""_s};
    QTest::newRow("ID inside Fencer") << QByteArray("<Fencer><ID>F1</ID><LastName>Roe</LastName></Fencer>")
                                      << QStringList{u"Roe"_s, u""_s, u""_s, u""_s, u"F1"_s};
    // A text value that happens to read "Fencer" does not open a second fencer; fields() checks
    // that exactly one was read.
    QTest::newRow("text value Fencer starts no fencer")
        << QByteArray(
               "<Fencer><LastName>Roe</LastName><Club><Name>Fencer</Name></Club><FirstName>Rick</FirstName>"
               "</Fencer>")
        << QStringList{u"Roe"_s, u"Rick"_s, u""_s, u"Fencer"_s, u""_s};
    // Both a CRLF pair and a lone LF turn into one blank, so "Roe\r\nSmith" becomes "Roe Smith".
    QTest::newRow("line breaks become blanks")
        << QByteArray("<Fencer><LastName>Roe\r\nSmith</LastName><FirstName>Ri\nck</FirstName></Fencer>")
        << QStringList{u"Roe Smith"_s, u"Ri ck"_s, u""_s, u""_s, u""_s};
    // A field whose value sits inside a child element is not taken, leaving every field empty
    // while the fencer itself still counts.
    QTest::newRow("field inside another element")
        << QByteArray("<Fencer><LastName><b>Roe</b></LastName></Fencer>")
        << QStringList{u""_s, u""_s, u""_s, u""_s, u""_s};
}

void TestPoolImport::fields()
{
    QFETCH(QByteArray, fencer);
    QFETCH(QStringList, expected);

    QString error;
    // A field before the first fencer belongs to no one.
    const std::optional<PoolFile> pool = readPoolFile(
        QByteArray("<P><LastName>Before</LastName><Fencers>" + fencer + "</Fencers></P>"), &error);
    QVERIFY2(pool, qPrintable(error));
    QCOMPARE(pool->fencers.size(), 1);
    const PoolFencer &f = pool->fencers.first();
    QCOMPARE((QStringList{f.lastName, f.firstName, f.middleName, f.clubName, f.id}), expected);
}

void TestPoolImport::poolNumbersNeverCloneOrLose_data()
{
    QTest::addColumn<QStringList>("numbers");

    // Whatever the NumInPool values, repeated, empty, out of range or not a number, each fencer
    // must land once, in file order.
    QTest::newRow("repeated") << QStringList{u"1"_s, u"1"_s, u"2"_s};
    QTest::newRow("missing") << QStringList{u""_s, u"2"_s, u""_s};
    QTest::newRow("out of range and not numbers") << QStringList{u"40"_s, u"-1"_s, u"x"_s};
}

void TestPoolImport::poolNumbersNeverCloneOrLose()
{
    QFETCH(QStringList, numbers);
    ListsFixture fx;
    QList<F> fencers;
    const QStringList lasts = {u"Alpha"_s, u"Bravo"_s, u"Charlie"_s};
    for (int n = 0; n < 3; ++n)
        fencers << F{numbers[n], u"X"_s, u""_s, lasts[n], u""_s, u""_s, QString::number(n)};
    load(fx, writePool(fx, poolXml(fencers)));
    // The fencingTimeId set to the loop index shows that each row holds its own fencer and not a
    // copy of another.
    for (int n = 0; n < 3; ++n) {
        QCOMPARE(fx.editor->competitor(n).lastName, lasts[n]);
        QCOMPARE(fx.editor->competitor(n).fencingTimeId, QString::number(n));
    }
    QCOMPARE(fx.editor->row(3).name, u"- Name"_s);
}

void TestPoolImport::takesAtMostSixteen()
{
    ListsFixture fx;
    QList<F> fencers;
    // Seventeen fencers with pool numbers 1 to 17 give one more than the editor takes.
    for (int n = 1; n <= 17; ++n)
        fencers << F{QString::number(n), u"F"_s, u""_s, u"Last"_s + QString::number(n), u""_s, u""_s, {}};
    const LoadListResult loaded = load(fx, writePool(fx, poolXml(fencers)));
    QVERIFY2(loaded.message.contains(u"1 fencer(s) were left out"_s), qPrintable(loaded.message));
    // The first sixteen fill rows 0 to 15; the seventeenth is counted in the message but placed
    // nowhere and not added to the database, where find returns -1.
    QCOMPARE(fx.editor->competitor(15).lastName, u"Last16"_s);
    QCOMPARE(fx.editor->competitor(16).lastName, QString());
    QCOMPARE(fx.database.fencers().find(u"Last17, F"_s, FindIn::Text, FindMatch::Whole), -1);
}

void TestPoolImport::emptyMiddleNameAfterAnEarlierImport()
{
    ListsFixture fx;
    // The first file sets middle name Q; the second, under another name, gives the same fencer an
    // empty middle name, which must replace Q rather than leave it.
    load(fx, writePool(fx, poolXml({{u"1"_s, u"Rick"_s, u"Q"_s, u"Roe"_s, u""_s, u""_s, {}}}), u"a.pfti"_s));
    QCOMPARE(fx.editor->competitor(0).middleName, u"Q"_s);
    load(fx, writePool(fx, poolXml({{u"1"_s, u"Rick"_s, u""_s, u"Roe"_s, u""_s, u""_s, {}}}), u"b.pfti"_s));
    QCOMPARE(fx.editor->competitor(0).middleName, QString());
    QCOMPARE(fx.editor->row(0).name, u"Roe, Rick "_s);
}

void TestPoolImport::matchesAndAddsToTheDatabase()
{
    ListsFixture fx;
    // Empty files in the image and logo folders are what rows 0 and 1 are checked against for a
    // bold name and a bold club.
    ListsFixture::touch(fx.folders.fencerImagesFolder() + u"DoeJane.bmp"_s);
    ListsFixture::touch(fx.folders.clubLogosFolder() + u"CA.bmp"_s);
    const int clubs = fx.database.clubs().count();
    // Jane's club is given as the abbreviation "tb" and Nell's by the full name "Club A", so both
    // lookup directions are exercised.
    const QList<F> fencers = {{u"1"_s, u"Jane"_s, u""_s, u"Doe"_s, u""_s, u"tb"_s, {}},
                              {u"2"_s, u"Nell"_s, u""_s, u"Newer"_s, u"GER"_s, u"Club A"_s, {}}};
    const QString path = writePool(fx, poolXml(fencers));

    // A club given by its abbreviation is found: nothing to add, nothing unsaved.
    load(fx, path);
    QCOMPARE(fx.editor->row(0).club, u"Thames Blades"_s);
    QCOMPARE(fx.editor->competitor(0).clubName, u"Thames Blades"_s);
    QVERIFY(fx.editor->row(0).nameBold);
    QCOMPARE(fx.database.clubs().count(), clubs);
    // A club given by its full name shows its logo, filed under its abbreviation.
    QVERIFY(fx.editor->row(1).clubBold);
    QCOMPARE(fx.editor->competitor(1).clubAbrev, u"CA"_s);
    // A new fencer is added without marking the database unsaved, once per
    // name however often the pool is loaded.
    QVERIFY(!fx.database.isUnsaved());
    // A second load of the same file must find both fencers instead of adding them again.
    load(fx, path);
    QCOMPARE(fx.fencerCount(u"Doe, Jane"_s), 1);
    QCOMPARE(fx.fencerCount(u"Newer, Nell"_s), 1);
    const int nell = fx.database.fencers().find(u"Newer, Nell"_s, FindIn::Text, FindMatch::Whole);
    // A database entry holds last name, first name, middle name, club name, club abbreviation and
    // country name.
    QCOMPARE(fx.database.fencers().entry(nell).subItems,
             (QStringList{u"Newer"_s, u"Nell"_s, u""_s, u"Club A"_s, u"CA"_s, u"Germany"_s}));

    // A club neither named nor abbreviated in the list is added and marks it.
    load(fx,
         writePool(fx, poolXml({{u"1"_s, u"Al"_s, u""_s, u"Ace"_s, u""_s, u" Blade Runners "_s, {}}}),
                   u"c.pfti"_s),
         {true, u"France"_s});
    QVERIFY(fx.database.isUnsaved());
    QCOMPARE(fx.database.clubs().count(), clubs + 1);
    QCOMPARE(fx.editor->competitor(0).clubAbrev, u"Blade Runners"_s);
    QCOMPARE(fx.editor->row(0).country, u"France"_s);
    QCOMPARE(fx.editor->competitor(0).countryCode, u"FRA"_s);
}

// A name of letters Windows-1252 lacks reaches the rows and the database
// spelled in Latin letters, not as "?", and the load says so; the next
// load of the same pool adds nothing again.
void TestPoolImport::namesTheDatabaseFilesCannotHold()
{
    ListsFixture fx;
    // The first name, last name and club each hold a letter outside Windows-1252, so each of the
    // three gets its own entry in the notice.
    const QString path = writePool(fx, poolXml({{u"1"_s, u"\u0141ukasz"_s, u""_s, u"\u015awi\u0105tek"_s,
                                                 u"POL"_s, u"Klub Szermierczy Wis\u0142a"_s, u"7"_s}}));
    const LoadListResult loaded = load(fx, path);
    QCOMPARE(fx.editor->row(0).name, u"Swiatek, Lukasz "_s);
    QCOMPARE(fx.editor->row(0).club, u"Klub Szermierczy Wisla"_s);
    // The expected notice is built from the same three changes, so the test compares the whole
    // text without spelling it out.
    QCOMPARE(loaded.namesNotice, [] {
        StoredTextChanges changes;
        changes.note(u"\u0141ukasz"_s, u"Lukasz"_s);
        changes.note(u"\u015awi\u0105tek"_s, u"Swiatek"_s);
        changes.note(u"Klub Szermierczy Wis\u0142a"_s, u"Klub Szermierczy Wisla"_s);
        return storedTextNotice(changes);
    }());
    QVERIFY(fx.database.isUnsaved());

    // Saving writes the CSV files, whose bytes are checked for the Latin spelling and for no
    // question mark left by a failed conversion.
    QVERIFY(saveDatabaseFiles(fx.database, fx.folders.dataFolder).saved);
    const QByteArray fencers = testfiles::fileBytes(fx.folders.dataFolder + u"fencers.csv"_s);
    QVERIFY2(fencers.contains("\r\nSwiatek,Lukasz,,Klub Szermierczy Wisla,Klub Szermierczy Wisla,\r\n"),
             fencers.constData());
    QVERIFY(!fencers.contains('?'));
    QVERIFY(testfiles::fileBytes(fx.folders.dataFolder + u"clubs.csv"_s)
                .contains("\r\nKlub Szermierczy Wisla,Klub Szermierczy Wisla\r\n"));

    const int fencersBefore = fx.database.fencers().count();
    const int clubsBefore = fx.database.clubs().count();
    // The notice comes again on the second load, yet no fencer or club is added twice.
    QVERIFY(!load(fx, path).namesNotice.isEmpty());
    QCOMPARE(fx.database.fencers().count(), fencersBefore);
    QCOMPARE(fx.database.clubs().count(), clubsBefore);
}

void TestPoolImport::refusesBrokenFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Each reason is a fragment that must appear in the load message next to "could not be read".
    QTest::addColumn<QString>("reason"); // the XML reader's words

    QByteArray cut = poolXml({{u"1"_s, u"Jane"_s, u""_s, u"Doe"_s, u""_s, u""_s, {}}});
    // The tail "</Fencers></Pool></PoolData>\n" is 29 bytes, so chopping 30 also removes the final
    // '>' of the last </Fencer>.
    cut.chop(30);
    QTest::newRow("cut off") << cut << u"Premature end"_s;
    QTest::newRow("not XML") << QByteArray("\"Smith\"\r\n\"John\"\r\n") << u"Start tag expected"_s;
    QByteArray bomb =
        "<?xml version=\"1.0\"?><!DOCTYPE P [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">";
    // Entities b to k each hold four references to the one before, so &k; would expand to 40 ×
    // 4^10 = 41,943,040 characters.
    for (char c = 'b'; c <= 'k'; ++c)
        bomb += QByteArray("<!ENTITY ") + c + " \"" + QByteArray("&") + char(c - 1) + ";" + QByteArray("&") +
                char(c - 1) + ";&" + char(c - 1) + ";&" + char(c - 1) + ";\">";
    bomb += "]><P><Fencer><LastName>&k;</LastName></Fencer></P>";
    QTest::newRow("entity expansion") << bomb << u"entity expansion limit"_s;
    // With no document type at all, an unknown reference is refused instead of kept.
    QTest::newRow("undeclared entity")
        << QByteArray("<P><Fencer><LastName>&who;</LastName></Fencer></P>") << u"Entity 'who' not declared"_s;

    // Beyond what a pool file needs: refused before the reader spends long on it.
    const int deep = 100000;
    QTest::newRow("100000 levels") << "<?xml version=\"1.0\"?><P>" + QByteArray("<a>").repeated(deep) +
                                          QByteArray("</a>").repeated(deep) + "</P>"
                                   << u"nested more than 64 deep"_s;
    // After the 21-byte declaration come 63 wrappers (189 bytes), then <Fencer> and <LastName>,
    // whose closing '>' is column 228, where the 65th level opens.
    QTest::newRow("65 levels") << nestedPool(kMaxPoolDepth + 1) << u"line 1, column 228: elements nested"_s;
    QTest::newRow("65 attributes") << wideFencer(65) << u"a tag with more than 64 attributes"_s;
    // 40 KB of text in one value, against a 32 KB limit.
    QTest::newRow("a value over 32 KB")
        << "<P><Fencer><LastName>" + QByteArray(40 * 1024, 'x') + "</LastName></Fencer></P>"
        << u"longer than 32 KB"_s;
    // A comment may not contain "--", so the 3000 dashes become "-.-." pairs, keeping the comment
    // legal while pushing the first element past 2 KB.
    QTest::newRow("a long comment before the first element")
        << "<?xml version=\"1.0\"?><!--" + QByteArray(3000, '-').replace("--", "-.") + "--><P/>"
        << u"more than 2 KB before the first element"_s;
    // The first tag counts within the first 2 KB; what made it too long is named.
    const QByteArray fencer = "<Fencer><LastName>Doe</LastName></Fencer>";
    // The 99 bytes around the attribute bring the whole file to one byte under 8 MB, with nearly
    // all of it in the first tag.
    QTest::newRow("an 8 MB attribute on the first element")
        << "<?xml version=\"1.0\"?>\n<!-- pool -->\n<P id=\"1\" note=\"" +
               QByteArray(8 * 1024 * 1024 - 100, 'x') + "\">" + fencer + "</P>"
        << u"an attribute (\"note\") of the first tag that runs past the first 2 KB of the file"_s;
    QByteArray wide = "<P";
    for (int n = 0; n < 10000; ++n)
        wide += " a" + QByteArray::number(n) + "='" + QByteArray::number(n) + "'";
    QTest::newRow("10000 attributes on the first element")
        << wide + ">" + fencer + "</P>" << u"a tag with more than 64 attributes"_s;
    const QString wideText = QString::fromLatin1(wide + ">" + fencer + "</P>");
    // The same tag as UTF-16 with a little-endian byte order mark must be refused for the same
    // reason, so the attribute count does not depend on the encoding.
    QTest::newRow("10000 attributes on the first element, UTF-16")
        << QByteArray("\xff\xfe") +
               QByteArray(reinterpret_cast<const char *>(wideText.utf16()), wideText.size() * 2)
        << u"a tag with more than 64 attributes"_s;
    // The element name alone is 3001 characters, so the first tag cannot end within the first 2
    // KB.
    QTest::newRow("a first element of a long name")
        << "<P" + QByteArray(3000, 'p') + ">" + fencer + "</P" + QByteArray(3000, 'p') + ">"
        << u"a first tag that runs past the first 2 KB of the file"_s;
    QTest::newRow("parameter entity") << declaredPool("<!ENTITY % p \"<!ENTITY n 'Doe'>\"> %p;", "&n;")
                                      << u"parameter entities or attribute lists"_s;
    QTest::newRow("attribute list") << declaredPool("<!ATTLIST Fencer a CDATA 'x'>", "Doe")
                                    << u"parameter entities or attribute lists"_s;
    // Each reference stays within the limit per reference; together they
    // would make 300 MB of text from an 8 MB file.
    QByteArray many =
        "<?xml version=\"1.0\"?><!DOCTYPE P [<!ENTITY a \"" + QByteArray(1000, 'x') + "\">]><P>";
    for (int n = 0; n < 1000; ++n)
        many += "<Fencer><LastName>" + QByteArray("&a;").repeated(300) + "</LastName></Fencer>";
    QTest::newRow("entities that grow past a megabyte")
        << many + "</P>" << u"more than 1 M characters of text in a file that declares entities"_s;
    // The same growth in attribute values, which leave no entry but are
    // expanded all the same: 8 MB of tags, each under 1 KB.
    QByteArray attributes =
        "<?xml version=\"1.0\"?><!DOCTYPE P [<!ENTITY a \"" + QByteArray(1000, 'x') + "\">]><P>";
    // Each tag is 6 + 990 + 3 = 999 bytes and expands to 330,000 characters; three tags reach
    // 990,000 and the fourth passes 1 M.
    for (int n = 0; n < 8000; ++n)
        attributes += "<F a=\"" + QByteArray("&a;").repeated(330) + "\"/>";
    QTest::newRow("entities that grow past a megabyte in attributes")
        << attributes + "</P>" << u"more than 1 M characters of text in a file that declares entities"_s;
}

void TestPoolImport::refusesBrokenFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    ListsFixture fx;
    // The count is taken before the load so the check can show nothing was added.
    const int fencers = fx.database.fencers().count();
    const LoadListResult loaded = load(fx, writePool(fx, bytes));
    QVERIFY2(loaded.message.contains(u"could not be read"_s), qPrintable(loaded.message));
    QVERIFY2(loaded.message.contains(reason), qPrintable(loaded.message));
    // The first row still holds its placeholder, so no fencer from a refused file reached the
    // editor.
    QCOMPARE(fx.editor->row(0).name, u"- Name"_s);
    QCOMPARE(fx.database.fencers().count(), fencers);
    // A refused pool leaves the editor as it was, its type included.
    QCOMPARE(fx.editor->tournamentType(), 1);
}

void TestPoolImport::fileWithoutAFencerKeepsTheRows_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("what"); // after the file name in the message

    // An empty file, and files that parse but yield no fencer, all end in the same message form
    // with a different reason.
    QTest::newRow("no byte") << QByteArray() << u"is empty"_s;
    QTest::newRow("an event without fencers") << poolXml({}) << u"holds no fencer"_s;
    // 63 wrappers put <b> at level 64, inside the limit, so this file parses but holds no fencer,
    // unlike the 65-level one that is refused.
    QTest::newRow("elements nested 64 deep")
        << "<?xml version=\"1.0\"?>" + QByteArray("<a>").repeated(kMaxPoolDepth - 1) + "<b>deep</b>" +
               QByteArray("</a>").repeated(kMaxPoolDepth - 1)
        << u"holds no fencer"_s;
    // Width is not limited: 100,000 siblings at one level read without complaint.
    QTest::newRow("100000 sibling elements")
        << "<P>" + QByteArray("<a>x</a>").repeated(100000) + "</P>" << u"holds no fencer"_s;
}

void TestPoolImport::fileWithoutAFencerKeepsTheRows()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, what);
    ListsFixture fx;
    // A good pool loaded first gives the later failed load something to leave untouched, including
    // row 1 selected below.
    QCOMPARE(load(fx, writePool(fx,
                                poolXml({{u"1"_s, u"Jane"_s, u""_s, u"Doe"_s, u""_s, u""_s, {}},
                                         {u"2"_s, u"Ann"_s, u"B"_s, u"Brown"_s, u""_s, u""_s, {}}}),
                                u"good.pfti"_s))
                 .message,
             QString());
    fx.editor->selectRow(1);
    const CompetitorTable competitors = fx.editor->competitors();
    const EditorRow second = fx.editor->row(1);
    const int fencers = fx.database.fencers().count();

    const QString path = writePool(fx, bytes);
    const LoadListResult loaded = load(fx, path);
    // The message names the path and the reason in a fixed sentence; the load reports no steps.
    QCOMPARE(loaded.message, u"The pool file \"%1\" %2; no row was filled from it."_s.arg(path, what));
    QVERIFY(loaded.steps.isEmpty());
    QCOMPARE(fx.editor->competitors(), competitors);
    QCOMPARE(fx.editor->row(1), second);
    QCOMPARE(fx.editor->selectedRow(), 1);
    // Type 2 is the pool type set by the first load, so the failed load did not reset it.
    QCOMPARE(fx.editor->tournamentType(), 2);
    QCOMPARE(fx.database.fencers().count(), fencers);
}

void TestPoolImport::readsUpToTheLimits_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("lastName");

    // Each row sits exactly at or under a limit that the matching refused row passes: 64 levels,
    // 64 attributes, 30 KB against 32 KB, a 1.5 KB header against 2 KB.
    QTest::newRow("64 levels") << nestedPool(kMaxPoolDepth) << u"Deep"_s;
    QTest::newRow("64 attributes") << wideFencer(64) << u"Wide"_s;
    QTest::newRow("a value of 30 KB")
        << "<P><Fencer><LastName>" + QByteArray(30 * 1024, 'x') + "</LastName></Fencer></P>"
        << QString(30 * 1024, u'x');
    // The comment sits inside the root, past the first element, so neither the 2 KB header rule
    // nor the 32 KB value limit applies to it.
    QTest::newRow("a comment of 30 KB")
        << "<P><!--" + QByteArray(30 * 1024, 'c') + "--><Fencer><LastName>Doe</LastName></Fencer></P>"
        << u"Doe"_s;
    QTest::newRow("a header of 1.5 KB") << "<?xml version=\"1.0\"?><!--" + QByteArray(1500, 'c') +
                                               "--><P><Fencer><LastName>Doe</LastName></Fencer></P>"
                                        << u"Doe"_s;
    // Text well past a megabyte is fine where no entity can have made it.
    QByteArray large = "<P>";
    // Each fencer adds 1038 bytes, so the loop stops after 3031 fencers, just past 3 MB, with no
    // document type declared.
    while (large.size() < 3 * 1024 * 1024)
        large += "<Fencer><LastName>" + QByteArray(1000, 'n') + "</LastName></Fencer>";
    QTest::newRow("3 MB of text") << large + "</P>" << QString(1000, u'n');
}

void TestPoolImport::readsUpToTheLimits()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, lastName);
    QString error;
    // The reader is called directly on the bytes, without a fixture.
    const std::optional<PoolFile> pool = readPoolFile(bytes, &error);
    QVERIFY2(pool, qPrintable(error));
    QVERIFY(!pool->fencers.isEmpty());
    QCOMPARE(pool->fencers.first().lastName, lastName);
}

void TestPoolImport::entities_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("lastName");

    // The character reference &#39; inside the entity becomes an apostrophe, and the text after
    // the reference is kept.
    QTest::newRow("internal entity") << declaredPool("<!ENTITY n \"O&#39;Neil\">", "&n; Jr")
                                     << u"O'Neil Jr"_s;
    QTest::newRow("entity within entity")
        << declaredPool("<!ENTITY o \"O\"><!ENTITY n \"&o;&apos;Neil\">", "&n;") << u"O'Neil"_s;
    // An empty internal subset still leaves the predefined entity and decimal and hex character
    // references to resolve: &#233; is é and &#x21; is !.
    QTest::newRow("predefined and character references")
        << declaredPool("", "A &amp; B&#233;&#x21;") << u"A & B\u00e9!"_s;
    // The reader resolves no external entity: a declared one is left out.
    QTest::newRow("external entity") << declaredPool("<!ENTITY x SYSTEM \"secret.txt\">", "&x;") << QString();
    QTest::newRow("text around an external entity")
        << declaredPool("<!ENTITY x SYSTEM \"secret.txt\">", "Doe&x;Smith") << u"DoeSmith"_s;
    QTest::newRow("external entity by public id")
        << declaredPool("<!ENTITY x PUBLIC \"-//X//Y\" \"secret.txt\">", "&x;") << QString();
    // With an external document type (never read) an unknown reference may
    // be declared there, so it is kept unresolved instead of refused.
    QTest::newRow("reference declared in an external document type")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE P SYSTEM \"secret.dtd\"><P><Fencer><LastName>&n;"
                      "</LastName></Fencer></P>")
        << QString();
}

// The files the external entity and document type point to are written beside the pool with known
// content, so resolving them would put that text into a row.
void TestPoolImport::entities()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, lastName);
    ListsFixture fx;
    // What the external entities and document type name, next to the pool.
    const QString secret = u"SECRET-TEXT"_s;
    for (const QString &name : {u"secret.txt"_s, u"secret.dtd"_s}) {
        // The .dtd declares n as the secret text, so resolving the external document type would
        // give the reference in the last case a value.
        QVERIFY(!writePool(fx, name.endsWith(u".dtd") ? "<!ENTITY n \"SECRET-TEXT\">" : "SECRET-TEXT", name)
                     .isEmpty());
    }
    const LoadListResult loaded = load(fx, writePool(fx, bytes));
    QCOMPARE(loaded.message, QString());
    QCOMPARE(fx.editor->competitor(0).lastName, lastName);
    QVERIFY(fx.editor->row(0).enabled);
    // Every editor row is scanned, not only the first, so the secret appears nowhere in names or
    // clubs.
    for (int r = 0; r < kEditorRows; ++r) {
        const Competitor &c = fx.editor->competitor(r);
        for (const QString &value :
             {c.lastName, c.firstName, c.shortName, c.clubName, fx.editor->row(r).name})
            QVERIFY2(!value.contains(secret), qPrintable(value));
    }
}

void TestPoolImport::encodings_data()
{
    QTest::addColumn<QByteArray>("declaration");
    QTest::addColumn<QByteArray>("name"); // as written in the file
    QTest::addColumn<QString>("expected");

    // Ł has no Windows-1252 form, so only the UTF-8 sample can hold it; the Windows-1252 sample
    // uses Å instead.
    const QByteArray utf8 = u"Zo\u00eb \u0141ukasz"_s.toUtf8();
    const QByteArray windows1252 = cp1252::encode(u"Zo\u00eb \u00c5sa"_s);
    QTest::newRow("UTF-8, named") << QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>)") << utf8
                                  << u"Zo\u00eb \u0141ukasz"_s;
    QTest::newRow("UTF-8, none named")
        << QByteArray(R"(<?xml version="1.0"?>)") << utf8 << u"Zo\u00eb \u0141ukasz"_s;
    // With ë encoded as a single byte 0xEB followed by a blank, these bytes are not valid UTF-8,
    // yet the expected text is read as Windows-1252.
    QTest::newRow("Windows-1252, none named")
        << QByteArray(R"(<?xml version="1.0"?>)") << windows1252 << u"Zo\u00eb \u00c5sa"_s;
    QTest::newRow("Windows-1252, no declaration") << QByteArray() << windows1252 << u"Zo\u00eb \u00c5sa"_s;
    // A named encoding is honoured: the single byte 0xEB in ISO-8859-1 gives ë.
    QTest::newRow("Latin-1, named") << QByteArray(R"(<?xml version="1.0" encoding="ISO-8859-1"?>)")
                                    << QByteArray("Zo\xeb") << u"Zo\u00eb"_s;
}

void TestPoolImport::encodings()
{
    QFETCH(QByteArray, declaration);
    QFETCH(QByteArray, name);
    QFETCH(QString, expected);

    // The declaration is empty in one row, so the file may start directly with PoolData.
    const QByteArray bytes = declaration +
                             "<PoolData><Pool><Fencers><Fencer><NumInPool>1</NumInPool><FirstName>" + name +
                             "</FirstName><LastName>Doe</LastName></Fencer></Fencers></Pool></PoolData>";
    QString error;
    const std::optional<PoolFile> pool = readPoolFile(bytes, &error);
    QVERIFY2(pool, qPrintable(error));
    QCOMPARE(pool->fencers.size(), 1);
    QCOMPARE(pool->fencers[0].firstName, expected);
}

// Runs the test object under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestPoolImport)
#include "tst_poolimport.moc"
