// The import templates shipped with the program, read against the example
// exports in tests/data/import: a file whose columns stand in another order,
// and one with the whole name in one quoted column.
#include "core/database/database.h"
#include "core/database/importer.h"

#include "support/filebytes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kTemplateFolder = QStringLiteral(IMPORT_TEMPLATE_DIR);
const QString kExampleFolder = QStringLiteral(IMPORT_EXAMPLE_DIR);

const QByteArray kFencersFile = "Last Name,First Name,Middle Name,Club Name,Club Abrev,Country\r\n"
                                "Lambert,Claire,,Lames de Lune,LDL,France\r\n";
const QByteArray kClubsFile = "Club Name,Club Abrev\r\nLames de Lune,LDL\r\nHarbor Point FC,HPFC\r\n";

// One entry a line: its text and sub-items joined by ";" (a flattened club
// name may hold "|").
QStringList flat(const DatabaseListModel &list)
{
    QStringList entries;
    for (int row = 0; row < list.count(); ++row)
        entries.append((QStringList{list.entry(row).text} + list.entry(row).subItems).join(u';'));
    return entries;
}

using testfiles::fileBytes;
using testfiles::writeBytes;

class QuietProgress final : public ImportProgress
{
public:
    bool unknownFormat = false;
    void showUnknownFormat() override { unknownFormat = true; }
    ClubExtractionAnswer askClubExtraction() override { return ClubExtractionAnswer::Skip; }
};

} // namespace

class TestImportExamples final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void templatesAreCrLf_data();
    void templatesAreCrLf();
    void examples_data();
    void examples();
};

void TestImportExamples::templatesAreCrLf_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("Header1") << u"Header1.csv"_s;
    QTest::newRow("Header2") << u"Header2.csv"_s;
}

void TestImportExamples::templatesAreCrLf()
{
    QFETCH(QString, name);
    const QByteArray bytes = fileBytes(kTemplateFolder + u'/' + name);
    QCOMPARE(bytes.count("\r\n"), 2);
    QCOMPARE(bytes.count('\n'), 2);
    QVERIFY(bytes.endsWith("\r\n"));
}

void TestImportExamples::examples_data()
{
    QTest::addColumn<QString>("example");
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<int>("records");
    QTest::addColumn<QStringList>("fencers");
    QTest::addColumn<QStringList>("clubs");

    // Without a middle name the imported text ends in a blank. " Luca" begins
    // with a blank, so Bianchi has no first name and no entry; a club without
    // abbreviation takes the one in the list and is never added itself.
    QTest::newRow("columns in another order")
        << u"export-columns.csv"_s << u"Header1.csv"_s << 6
        << QStringList{u"Lambert, Claire;Lambert;Claire;;Lames de Lune;LDL;France"_s,
                       u"Dupr\u00e9, Anne-Marie ;Dupr\u00e9;Anne-Marie;;Lames de Lune;LDL;France"_s,
                       u"O'Neil, Peter ;O'Neil;Peter;;Harbor Point FC;HPFC;United States"_s,
                       u"Mcbride, Mary Ann ;Mcbride;Mary Ann;;Thames Blades;;United Kingdom (Great Britain)"_s,
                       u"Von Berg, Karl ;Von Berg;Karl;;;;Germany"_s,
                       u"Tremblay, Zoe ;Tremblay;Zoe;;Maple Leaf|Ottawa;;Canada"_s}
        << QStringList{u"Lames de Lune;LDL"_s, u"Harbor Point FC;HPFC"_s};

    // The name column splits at its comma and first blank; a nickname in
    // brackets is dropped. Without a "First" column the first name keeps the
    // file's letter case, and "Nakamura, Ken" (no blank after the comma's
    // part) gives no first name, so only its club is taken. Clubs met again
    // move to the end.
    QTest::newRow("combined name column")
        << u"export-combined.csv"_s << u"Header2.csv"_s << 6
        << QStringList{u"Lambert, Claire;Lambert;Claire;;Lames de Lune;LDL;France"_s,
                       u"Smith, John Paul;Smith;John;Paul;Riverside Fencing;RSF;United States"_s,
                       u"Garcia, Maria Elena;Garcia;Maria;Elena;Club Sol;CSOL;Spain"_s,
                       u"O'Brien, Sean Patrick;O'Brien;Sean;Patrick;Club Sol;CSOL;Ireland"_s,
                       u"De La Cruz, Ana Lucia;De La Cruz;Ana;Lucia;Riverside Fencing;RSF;Mexico"_s,
                       u"Kowalski, Piotr Jan;Kowalski;Piotr;Jan;Wisla Sabre;WS;Poland"_s}
        << QStringList{u"Lames de Lune;LDL"_s, u"Club Sol;CSOL"_s, u"Harbor Point FC;HPFC"_s,
                       u"Riverside Fencing;RSF"_s, u"Wisla Sabre;WS"_s};
}

void TestImportExamples::examples()
{
    QFETCH(QString, example);
    QFETCH(QString, templateName);
    QFETCH(int, records);
    QFETCH(QStringList, fencers);
    QFETCH(QStringList, clubs);

    QTemporaryDir data;
    QVERIFY(data.isValid());
    QVERIFY(writeBytes(data.filePath(u"fencers.csv"_s), kFencersFile));
    QVERIFY(writeBytes(data.filePath(u"clubs.csv"_s), kClubsFile));
    // The import may write its file back, so it works on a copy.
    const QByteArray exportBytes = fileBytes(kExampleFolder + u'/' + example);
    QVERIFY(!exportBytes.isEmpty());
    const QString exportPath = data.filePath(example);
    QVERIFY(writeBytes(exportPath, exportBytes));

    const QString dataPath = data.path() + u'/';
    Database database;
    QuietProgress progress;
    DatabaseReader(database, dataPath, progress).run();
    QCOMPARE(database.fencers().count(), 1);

    // The export's header picks the template meant for it.
    const QString header = noQuotes(QString::fromLatin1(exportBytes.left(exportBytes.indexOf('\r'))));
    const std::optional<ImportTemplate> found = findImportTemplate(kTemplateFolder, header);
    QVERIFY(found);
    QCOMPARE(found->fileName.section(u'/', -1), templateName);

    Importer importer(database, dataPath, kTemplateFolder, progress);
    QCOMPARE(importer.run(exportPath), ImportOutcome::Finished);
    QVERIFY(!progress.unknownFormat);
    QCOMPARE(importer.recordsRead(), records);
    QVERIFY(importer.saveError().isEmpty());
    QCOMPARE(flat(database.fencers()), fencers);
    QCOMPARE(flat(database.clubs()), clubs);
    QCOMPARE(fileBytes(exportPath), exportBytes); // CR LF files keep their bytes

    // Both lists were saved: reading the folder again gives the same people
    // (the reader builds its own texts and fills in missing abbreviations).
    Database reread;
    DatabaseReader(reread, dataPath, progress).run();
    QCOMPARE(reread.fencers().count(), fencers.count());
    for (int row = 0; row < fencers.count(); ++row) {
        const QStringList saved = reread.fencers().entry(row).subItems;
        const QStringList imported = database.fencers().entry(row).subItems;
        QCOMPARE(saved.mid(0, 4), imported.mid(0, 4));
        QCOMPARE(saved.value(5), imported.value(5));
    }
    QCOMPARE(flat(reread.clubs()), clubs);
}

QTEST_GUILESS_MAIN(TestImportExamples)
#include "tst_importexamples.moc"
