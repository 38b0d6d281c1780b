#include "core/app/cp1252.h"
#include "core/database/database.h"
#include "core/database/importer.h"
#include "core/shares/sharetempname.h"

#include "support/filebytes.h"
#include "support/namedpipe.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QByteArray kFencersFile = "Last Name,First Name,Middle Name,Club Name,Club Abrev,Country\r\n"
                                "Smith,John,,Club A,CA,France\r\n";
const QByteArray kClubsFile = "Club Name,Club Abrev\r\nClub A,CA\r\n";
const QByteArray kCountriesFile = "\"FRA\",\"France\",\"fra\"\r\n\"USA\",\"United States\",\"usa\"\r\n";
const QByteArray kTemplate = "Last,First,Middle,Club,ClubAbrev,Country\r\n"
                             "Surname,Given,Middle,Club,Abbrev,Nation\r\n";
// Quoted names and line feeds alone, as other programs export.
const QByteArray kExportHeader = "\"Surname\",\"Given\",\"Middle\",\"Club\",\"Abbrev\",\"Nation\"\n";

QStringList flat(const DatabaseListModel &list)
{
    QStringList entries;
    for (int row = 0; row < list.count(); ++row)
        entries.append((QStringList{list.entry(row).text} + list.entry(row).subItems).join(u'|'));
    return entries;
}

using testfiles::fileBytes;

class RecordingProgress final : public ImportProgress
{
public:
    Importer *importer = nullptr;
    int abortAtCount = -1; // the count shown when the user clicks Abort
    int lastCount = 0;
    QStringList log;

    void showUnknownFormat() override { log.append(u"unknown format"_s); }
    void showImportStarted() override
    {
        log.append(u"started"_s);
        started = true;
    }
    void showImportEnded() override
    {
        log.append(u"ended"_s);
        started = false;
    }
    void showRecordCount(int count) override { lastCount = count; }
    // Events handed on while the file is read are steps; those while its
    // records are read, pumps.
    void pumpEvents() override
    {
        if (!started) {
            log.append(u"step"_s);
            if (onStep)
                onStep();
            if (importer && abortWhileReading)
                importer->requestAbort();
            return;
        }
        log.append(u"pump %1"_s.arg(lastCount + 1));
        if (importer && abortAtCount >= 0 && lastCount >= abortAtCount)
            importer->requestAbort();
    }
    bool started = false;
    bool abortWhileReading = false; // as when the program ends meanwhile
    std::function<void()> onStep;
    ClubExtractionAnswer askClubExtraction() override { return ClubExtractionAnswer::Skip; }
};

} // namespace

class TestImporter final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void importTwiceReplaces();
    void abortRereadsFiles();
    void viewsFollowInFewSteps_data();
    void viewsFollowInFewSteps();
    void badInput_data();
    void badInput();
    void fileNotRead_data();
    void fileNotRead();
    void linesBeyondTheBoundsAreRefused();
    void noticeTellsEveryKindOfRow();
    void longLinesHandEventsOnSooner();
    void largeFileIsReadInSteps();
    void stepsDecodeAsTheWholeFile_data();
    void stepsDecodeAsTheWholeFile();
    void importAfterEditedFencersFile_data();
    void importAfterEditedFencersFile();
    void exportsInEitherEncoding_data();
    void exportsInEitherEncoding();
    void namesTheFilesCannotHold_data();
    void namesTheFilesCannotHold();

private:
    // Reads the data folder as the program does at start-up.
    void readDatabase();
    QString dataPath() const { return m_data->path() + u'/'; }
    QString exportPath() const { return m_data->filePath(u"export.csv"_s); }

    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<QTemporaryDir> m_templates;
    std::unique_ptr<Database> m_database;
    RecordingProgress m_progress;
};

void TestImporter::init()
{
    m_data = std::make_unique<QTemporaryDir>();
    m_templates = std::make_unique<QTemporaryDir>();
    QVERIFY(m_data->isValid() && m_templates->isValid());
    QVERIFY(testfiles::writeBytes(m_data->filePath(u"fencers.csv"_s), kFencersFile));
    QVERIFY(testfiles::writeBytes(m_data->filePath(u"clubs.csv"_s), kClubsFile));
    QVERIFY(testfiles::writeBytes(m_data->filePath(u"countries.csv"_s), kCountriesFile));
    QVERIFY(testfiles::writeBytes(m_templates->filePath(u"Header4.csv"_s), kTemplate));
    m_database = std::make_unique<Database>();
    m_progress = RecordingProgress{};
    readDatabase();
}

void TestImporter::readDatabase()
{
    DatabaseReader(*m_database, dataPath(), m_progress).run();
}

void TestImporter::importTwiceReplaces()
{
    QVERIFY(testfiles::writeBytes(exportPath(), kExportHeader + "smith,john,,Club A,,FRA\n"
                                                                "\"Doe, Jane Ann\",,,Club B,CB,USA\n"
                                                                "\"Roe, Rick\",,,Club C,,\n"));
    Importer importer(*m_database, dataPath(), m_templates->path(), m_progress);
    QCOMPARE(importer.run(exportPath()), ImportOutcome::Finished);
    QCOMPARE(importer.recordsRead(), 3);
    QVERIFY(!fileBytes(exportPath()).contains('\n'));

    // The imported fencer's text ends in a blank, so the one read from the
    // file stays; the club without abbreviation takes the list's; a club
    // without abbreviation that the list lacks is not added.
    const QStringList fencers = {u"Smith, John|Smith|John||Club A|CA|France"_s,
                                 u"Smith, John |Smith|John||Club A|CA|France"_s,
                                 u"Doe, Jane Ann|Doe|Jane|Ann|Club B|CB|United States"_s};
    QCOMPARE(flat(m_database->fencers()), fencers);
    QCOMPARE(flat(m_database->clubs()), (QStringList{u"Club A|CA"_s, u"Club B|CB"_s}));
    QVERIFY(!m_database->isUnsaved());
    QCOMPARE(m_database->fencerLabelText(), fencerCountText(3));
    QVERIFY(
        fileBytes(m_data->filePath(u"fencers.csv"_s)).contains("Doe,Jane,Ann,Club B,CB,United States\r\n"));

    // A second import moves every imported fencer and club to the end, once.
    m_database->fencers().add({u"Zed, Zoe"_s, {u"Zed"_s, u"Zoe"_s, {}, {}, {}, {}}});
    QCOMPARE(importer.run(exportPath()), ImportOutcome::Finished);
    QCOMPARE(flat(m_database->fencers()),
             (QStringList{fencers[0], u"Zed, Zoe|Zed|Zoe||||"_s, fencers[1], fencers[2]}));
    QCOMPARE(flat(m_database->clubs()), (QStringList{u"Club A|CA"_s, u"Club B|CB"_s}));
    QCOMPARE(m_progress.log.count(u"ended"_s), 2);
}

void TestImporter::abortRereadsFiles()
{
    // CR LF throughout: a line feed alone would stay inside the header line.
    QByteArray bytes = QByteArray(kExportHeader).replace("\n", "\r\n");
    for (int n = 1; n <= 1000; ++n)
        bytes += "Name" + QByteArray::number(n) + ",Ann,,Club " + QByteArray::number(n) + ",C,\r\n";
    QVERIFY(testfiles::writeBytes(exportPath(), bytes));
    const QStringList fencersBefore = flat(m_database->fencers());
    const QStringList clubsBefore = flat(m_database->clubs());
    const QStringList countriesBefore = flat(m_database->countries());
    QCOMPARE(countriesBefore.size(), 2);
    m_database->setUnsaved(true);

    Importer importer(*m_database, dataPath(), m_templates->path(), m_progress);
    m_progress.importer = &importer;
    m_progress.abortAtCount = 250;
    m_progress.log.clear();
    QCOMPARE(importer.run(exportPath()), ImportOutcome::Aborted);
    // Events are handled every hundred records only (the reader that runs
    // after the abort pumps on its own).
    QCOMPARE(importer.recordsRead(), 300);
    QCOMPARE(m_progress.log.filter(u"pump"_s).mid(0, 3),
             (QStringList{u"pump 100"_s, u"pump 200"_s, u"pump 300"_s}));
    QCOMPARE(flat(m_database->fencers()), fencersBefore);
    QCOMPARE(flat(m_database->clubs()), clubsBefore);
    QCOMPARE(flat(m_database->countries()), countriesBefore); // read again, not twice
    QCOMPARE(fileBytes(m_data->filePath(u"fencers.csv"_s)), kFencersFile);
    QVERIFY(m_database->isUnsaved());
    QCOMPARE(fileBytes(exportPath()), bytes); // a CR LF file keeps its bytes
}

void TestImporter::viewsFollowInFewSteps_data()
{
    QTest::addColumn<bool>("sorted");
    QTest::newRow("list order") << false;
    QTest::newRow("sorted") << true;
}

// A large import tells the lists' views of its records in a few steps, not
// one or two per record, and leaves them showing the lists as they are,
// their selections on the entries they were on.
void TestImporter::viewsFollowInFewSteps()
{
    QFETCH(bool, sorted);
    constexpr int kRecords = 2000;
    // Every name comes twice, so half the records replace a fencer; every
    // club has an abbreviation, so every record replaces a club.
    QByteArray bytes = QByteArray(kExportHeader).replace("\n", "\r\n");
    for (int n = 0; n < kRecords; ++n) {
        const QByteArray number = QByteArray::number(n % (kRecords / 2));
        bytes += "Name" + number + ",Ann,,Club " + char('A' + n % 7) + ",C" + number + ",FRA\r\n";
    }
    QVERIFY(testfiles::writeBytes(exportPath(), bytes));
    DatabaseListModel &fencers = m_database->fencers();
    DatabaseListModel &clubs = m_database->clubs();
    if (sorted)
        fencers.columnClick(FencerField::Text);
    const QPersistentModelIndex smith(fencers.index(0, FencerField::Country));
    const QPersistentModelIndex clubA(clubs.index(0, 0));

    QAbstractItemModelTester fencerTester(&fencers, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester clubTester(&clubs, QAbstractItemModelTester::FailureReportingMode::QtTest);
    int notices = 0;
    for (DatabaseListModel *list : {&fencers, &clubs}) {
        for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(list, signal, this, [&notices] { ++notices; });
        connect(list, &QAbstractItemModel::rowsMoved, this, [&notices] { ++notices; });
        connect(list, &QAbstractItemModel::dataChanged, this, [&notices] { ++notices; });
        connect(list, &QAbstractItemModel::modelReset, this, [&notices] { ++notices; });
        connect(list, &QAbstractItemModel::layoutChanged, this, [&notices] { ++notices; });
    }

    Importer importer(*m_database, dataPath(), m_templates->path(), m_progress);
    QCOMPARE(importer.run(exportPath()), ImportOutcome::Finished);
    QCOMPARE(fencers.count(), 1 + kRecords / 2);
    // Without views at all in between, each list changes once for its views;
    // a slow run may add a step every few hundred records.
    QVERIFY2(notices >= 2 && notices <= kRecords / kImportPumpInterval, qPrintable(QString::number(notices)));
    QVERIFY(!fencers.viewsBehind() && !clubs.viewsBehind());
    for (const DatabaseListModel *list : {&fencers, &clubs}) {
        QCOMPARE(list->rowCount(), list->count());
        for (int row = 0; row < list->count(); ++row)
            QCOMPARE(list->index(row, 0).data().toString(), list->entry(row).text);
    }
    QCOMPARE(smith.row(), fencers.find(u"Smith, John"_s, FindIn::Text, FindMatch::Whole));
    QCOMPARE(smith.data().toString(), u"France"_s);
    // The club was replaced by the import, and with it the selection's entry.
    QVERIFY(!clubA.isValid());
}

void TestImporter::badInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<ImportOutcome>("outcome");
    QTest::addColumn<int>("records");
    QTest::newRow("missing file") << QByteArray() << false << ImportOutcome::UnknownFormat << 0;
    QTest::newRow("empty file") << QByteArray() << true << ImportOutcome::UnknownFormat << 0;
    QTest::newRow("unknown header") << "Name,Club\nA,B\n"_ba << true << ImportOutcome::UnknownFormat << 0;
    QTest::newRow("header only") << kExportHeader << true << ImportOutcome::Finished << 0;
    QTest::newRow("short and long records") << kExportHeader + "doe\nroe,rick,,Club A,,USA,extra,more\n"_ba
                                            << true << ImportOutcome::Finished << 2;
}

void TestImporter::badInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, exists);
    QFETCH(ImportOutcome, outcome);
    QFETCH(int, records);
    if (exists)
        QVERIFY(testfiles::writeBytes(exportPath(), bytes));
    const QStringList clubsBefore = flat(m_database->clubs());

    Importer importer(*m_database, dataPath(), m_templates->path(), m_progress);
    QCOMPARE(importer.run(exportPath()), outcome);
    QCOMPARE(importer.recordsRead(), records);
    QCOMPARE(m_progress.log.contains(u"unknown format"_s), outcome == ImportOutcome::UnknownFormat);
    QCOMPARE(m_progress.log.contains(u"started"_s), outcome != ImportOutcome::UnknownFormat);
    QCOMPARE(m_progress.log.last(), u"ended"_s);
    QCOMPARE(flat(m_database->clubs()), clubsBefore);
    const int fencers = records == 2 ? 2 : 1;
    QCOMPARE(m_database->fencers().count(), fencers);
}

void TestImporter::fileNotRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("says");
    QTest::newRow("named pipe") << u"pipe"_s << u"it is a named pipe, not a file."_s;
    QTest::newRow("folder") << u"folder"_s << u"it is a folder, not a file."_s;
    QTest::newRow("larger than the cap") << u"large"_s << u"it is larger than 16 MB"_s;
}

void TestImporter::fileNotRead()
{
    QFETCH(QString, kind);
    QFETCH(QString, says);
    std::optional<NamedPipe> pipe;
    if (kind == u"pipe") {
        QVERIFY(pipe.emplace(exportPath()).isMade());
    } else if (kind == u"folder") {
        QVERIFY(QDir().mkdir(exportPath()));
    } else {
        // A readable export, then more bytes than the cap allows.
        QFile file(exportPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(kExportHeader + "doe,jane,,Club B,CB,USA\n") > 0);
        QVERIFY(file.resize(kMaxImportFileBytes + 1));
    }
    const QStringList fencersBefore = flat(m_database->fencers());

    Importer importer(*m_database, dataPath(), m_templates->path(), m_progress);
    m_progress.log.clear();
    QCOMPARE(importer.run(exportPath()), ImportOutcome::NotRead);
    QVERIFY2(importer.readError().startsWith(u"The file \"%1\" was not imported: "_s.arg(exportPath())),
             qPrintable(importer.readError()));
    QVERIFY2(importer.readError().contains(says), qPrintable(importer.readError()));
    QCOMPARE(m_progress.log, QStringList{u"ended"_s});
    QCOMPARE(flat(m_database->fencers()), fencersBefore);
}

void TestImporter::linesBeyondTheBoundsAreRefused()
{
    // One line of 64,000 quoted names, one of 2,000 fields, and a line of
    // quotes in a chain, between records that are read.
    QByteArray bytes = kExportHeader + "doe,jane,,Club B,CB,USA\n";
    bytes += QByteArray("\"Smith, John\",").repeated(64000) + "\n";
    bytes += "roe,rick,,Club A,,\n";
    bytes += QByteArray(",").repeated(1999) + "\n";
    bytes += "\"" + QByteArray(" \"").repeated(3000) + ",y\n";
    for (int n = 0; n < 6; ++n)
        bytes += QByteArray("x").repeated(9000) + "\n";
    bytes += "poe,pam,,Club A,,\n";
    QVERIFY(testfiles::writeBytes(exportPath(), bytes));

    Importer importer(*m_database, dataPath(), m_templates->path(), m_progress);
    QCOMPARE(importer.run(exportPath()), ImportOutcome::Finished);
    QCOMPARE(importer.recordsRead(), 12);
    const ImportReport &report = importer.report();
    QCOMPARE(report.refused.count, 9);
    const QString tooLong = importLineFaultText(ImportLineFault::TooLong);
    QCOMPARE(report.refused.named,
             (QList<ImportReport::Row>{{3, tooLong},
                                       {5, importLineFaultText(ImportLineFault::TooManyFields)},
                                       {6, importLineFaultText(ImportLineFault::TangledQuotes)},
                                       {7, tooLong},
                                       {8, tooLong}}));
    QCOMPARE(report.changed.count + report.withoutFencer.count + report.alike.count, 0);
    QCOMPARE(m_database->fencers().count(), 4);
    QCOMPARE(importer.saveError(), QString());

    QCOMPARE(importNotice(report), u"9 lines of \"export.csv\" were not imported:\n"
                                   "line 3: it is longer than 8192 characters\n"
                                   "line 5: it has more than 1024 fields\n"
                                   "line 6: its double quotes do not pair up into fields\n"
                                   "line 7: it is longer than 8192 characters\n"
                                   "line 8: it is longer than 8192 characters\n"
                                   "... and 4 more."_s);
}

// One notice tells every kind of row that did not go in as it was: a line
// refused stands as a sentence of its own when it is the only one.
void TestImporter::noticeTellsEveryKindOfRow()
{
    QByteArray bytes = kExportHeader;
    bytes += "\xc5\x81ukasz,Jan,,AZS,,Poland\n";
    bytes += QByteArray("x").repeated(9000) + "\n";
    bytes += ",Ann,,AZS,,Poland\n";
    bytes += "roe,rick,,Club A,,\n";
    QVERIFY(testfiles::writeBytes(exportPath(), bytes));

    Importer importer(*m_database, dataPath(), m_templates->path(), m_progress);
    QCOMPARE(importer.run(exportPath()), ImportOutcome::Finished);
    QCOMPARE(importNotice(importer.report()),
             u"1 imported row held values the database files cannot store as they were. It was "
             u"imported with letters outside Windows-1252 spelled in Latin letters (\u0141 as L, "
             u"\u041f\u0435\u0442\u0440\u043e\u0432 as Petrov), \"?\" for a character without "
             u"a Latin spelling, and each comma or line break as a blank:\n"
             u"line 2: \"\u0141ukasz\" as \"Lukasz\"\n\n"
             u"Line 3 of \"export.csv\" was not imported: it is longer than 8192 characters.\n\n"
             u"1 row added no fencer: its last or first name is missing or does not begin with a "
             u"letter:\nline 4: ,Ann,,AZS,,Poland"_s);
    QCOMPARE(m_database->fencers().count(), 3);
}

void TestImporter::longLinesHandEventsOnSooner()
{
    // Lines of 4 KB: events are handed on after 16 of them, as after a
    // hundred short ones, and an Abort clicked meanwhile ends the import there.
    QByteArray bytes = QByteArray(kExportHeader).replace("\n", "\r\n");
    const QByteArray field = "\"Smith, John\",";
    for (int n = 0; n < 100; ++n) {
        const QByteArray start = "Name" + QByteArray::number(n % 10) + ",Ann,,";
        bytes += start + field.repeated((4096 - start.size()) / field.size());
        bytes += QByteArray("x").repeated(4096 - (bytes.size() - bytes.lastIndexOf('\n') - 1)) + "\r\n";
    }
    QVERIFY(testfiles::writeBytes(exportPath(), bytes));

    Importer importer(*m_database, dataPath(), m_templates->path(), m_progress);
    m_progress.importer = &importer;
    m_progress.abortAtCount = 1;
    m_progress.log.clear();
    QCOMPARE(importer.run(exportPath()), ImportOutcome::Aborted);
    QCOMPARE(importer.recordsRead(), 16);
    QCOMPARE(m_progress.log.filter(u"pump"_s).first(), u"pump 16"_s);
}

void TestImporter::largeFileIsReadInSteps()
{
    // 3.5 MB with line feeds alone: read, written back and decoded a
    // megabyte at a time, with events handed on between the steps.
    QByteArray bytes = kExportHeader;
    for (int n = 0; bytes.size() < 3584 * 1024; ++n)
        bytes += "Name" + QByteArray::number(n % 100) + ",Ann,,Club A,,FRA\n";
    QVERIFY(testfiles::writeBytes(exportPath(), bytes));

    // What lies beside the export while it is read and written back: the
    // write goes through a temporary the start-up sweep knows as this
    // program's, never one of another shape.
    const QStringList before = QDir(m_data->path()).entryList(QDir::Files | QDir::Hidden);
    QStringList seen;
    m_progress.onStep = [&] {
        for (const QString &name : QDir(m_data->path()).entryList(QDir::Files | QDir::Hidden)) {
            if (!before.contains(name) && !seen.contains(name))
                seen.append(name);
        }
    };
    Importer importer(*m_database, dataPath(), m_templates->path(), m_progress);
    m_progress.log.clear();
    QCOMPARE(importer.run(exportPath()), ImportOutcome::Finished);
    m_progress.onStep = {};
    const QStringList beforeStart = m_progress.log.mid(0, m_progress.log.indexOf(u"started"_s));
    // Three steps between the four pieces of each of reading, writing and
    // decoding, and one between each two of them.
    QCOMPARE(beforeStart.count(u"step"_s), 3 + 1 + 1 + 3 + 1 + 3);
    QCOMPARE(fileBytes(exportPath()), QByteArray(bytes).replace('\n', '\r'));
    QCOMPARE(seen.size(), 1);
    QVERIFY2(isTemporaryNameOf(seen.first(), u"export.csv", Qt::CaseSensitive), qPrintable(seen.first()));
    QVERIFY(!QFileInfo::exists(m_data->filePath(seen.first())));
    QCOMPARE(m_database->fencers().count(), 1 + 100);

    // Ending the program while the file is read ends the import once it is
    // read, before it changes anything.
    m_database = std::make_unique<Database>();
    readDatabase();
    const QStringList fencersBefore = flat(m_database->fencers());
    Importer ended(*m_database, dataPath(), m_templates->path(), m_progress);
    m_progress.importer = &ended;
    m_progress.abortWhileReading = true;
    m_progress.log.clear();
    QCOMPARE(ended.run(exportPath()), ImportOutcome::Aborted);
    QVERIFY(!m_progress.log.contains(u"started"_s));
    QCOMPARE(m_progress.log.last(), u"ended"_s);
    QCOMPARE(flat(m_database->fencers()), fencersBefore);
    QVERIFY(!m_database->isUnsaved());
}

void TestImporter::stepsDecodeAsTheWholeFile_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("mark");
    QTest::newRow("UTF-8 names") << "Nor\xc3\xb8ge,\xc3\x85lesund,\xc3\x98yvind,M\xc3\xbcller\n"_ba << false;
    // 40 characters of three bytes each without an ASCII byte between.
    QTest::newRow("UTF-8 with long runs") << QByteArray("\xe7\x8e\x8b").repeated(40) + "\n" << false;
    QTest::newRow("Windows-1252 names") << "Norv\xe8ge,\xc5lesund,\xd8yvind,M\xfcller\n"_ba << false;
    QTest::newRow("UTF-8 with its mark") << "\xc5\x81\xc3\xb3"
                                            "d\xc5\xba,x\n"_ba
                                         << true;
}

void TestImporter::stepsDecodeAsTheWholeFile()
{
    // Over 2 MB, so steps end inside lines of every kind.
    QFETCH(QByteArray, line);
    QFETCH(bool, mark);
    QByteArray bytes = mark ? "\xef\xbb\xbf"_ba : QByteArray();
    while (bytes.size() < 2 * kImportFileStepBytes + 1000)
        bytes += line;
    QVERIFY(testfiles::writeBytes(exportPath(), bytes));
    int steps = 0;
    const ImportFileText file = readImportFile(exportPath(), [&steps] { ++steps; });
    QCOMPARE(file.outcome, RegularFileRead::Outcome::Read);
    QVERIFY(steps >= 6);
    const QString whole = decodeTextFile(QByteArray(bytes).replace('\n', '\r'));
    QCOMPARE(file.text.size(), whole.size());
    QVERIFY(file.text == whole);
    QVERIFY(!file.text.contains(QChar::ReplacementCharacter));
}

void TestImporter::importAfterEditedFencersFile_data()
{
    QTest::addColumn<QByteArray>("fencersFile");
    QTest::addColumn<bool>("read");

    // Saved again by a Linux editor: read at start-up, so the import adds to it.
    QTest::newRow("LF line ends") << QByteArray(kFencersFile).replace("\r\n", "\n") << true;
    QTest::newRow("UTF-8 with its mark") << "\xef\xbb\xbf"_ba + kFencersFile << true;
    // Not read at all: the save at the end of the import keeps it aside.
    QTest::newRow("header of another program") << "Surname,Given\r\nSmith,John\r\n"_ba << false;
}

void TestImporter::importAfterEditedFencersFile()
{
    QFETCH(QByteArray, fencersFile);
    QFETCH(bool, read);

    QVERIFY(testfiles::writeBytes(m_data->filePath(u"fencers.csv"_s), fencersFile));
    m_database = std::make_unique<Database>();
    readDatabase();
    QCOMPARE(m_database->fencers().count(), read ? 1 : 0);
    QVERIFY(testfiles::writeBytes(exportPath(), kExportHeader + "doe,jane,,Club B,CB,USA\n"));

    Importer importer(*m_database, dataPath(), m_templates->path(), m_progress);
    QCOMPARE(importer.run(exportPath()), ImportOutcome::Finished);
    QVERIFY(importer.saveError().isEmpty());

    const QByteArray saved = fileBytes(m_data->filePath(u"fencers.csv"_s));
    QVERIFY(saved.contains("\r\nDoe,Jane,,Club B,CB,United States\r\n"));
    QCOMPARE(saved.contains("\r\nSmith,John,,Club A,CA,France\r\n"), read);
    const QStringList backups = QDir(m_data->path()).entryList({u"*_fencers.csv"_s}, QDir::Files);
    if (read) {
        QVERIFY(importer.keptFiles().empty());
        QVERIFY(backups.isEmpty());
    } else {
        QCOMPARE(backups.size(), 1);
        QCOMPARE(importer.keptFiles().size(), 1u);
        QCOMPARE(importer.keptFiles()[0].file, m_data->filePath(u"fencers.csv"_s));
        QCOMPARE(importer.keptFiles()[0].backup, m_data->filePath(backups[0]));
        QCOMPARE(fileBytes(importer.keptFiles()[0].backup), fencersFile);
    }
}

void TestImporter::exportsInEitherEncoding_data()
{
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<QList<QByteArray>>("saved"); // lines of fencers.csv, Windows-1252
    QTest::addColumn<int>("fitted");

    // Zoë Chloé of Fechtclub Köln, Łukasz of AZS Łódź, Åsa Berg.
    const QByteArray utf8 = "Zo\xc3\xab,Chlo\xc3\xa9,,Fechtclub K\xc3\xb6ln,FK,FRA\n"
                            "\xc5\x81ukasz,Jan,,AZS \xc5\x81\xc3\xb3" "d\xc5\xba,AZS,\n"
                            "\xc3\x85sa,Berg,,,,\n";
    const QList<QByteArray> saved = {"Zo\xeb,Chlo\xe9,,Fechtclub K\xf6ln,FK,France\r\n",
                                     "Lukasz,Jan,,AZS L\xf3" "dz,AZS,\r\n", "\xc5sa,Berg,,,,\r\n"};
    QTest::newRow("UTF-8, LF, no mark") << kExportHeader + utf8 << saved << 1;
    QTest::newRow("UTF-8 with its mark, CR LF")
        << "\xef\xbb\xbf"_ba + QByteArray(kExportHeader + utf8).replace("\n", "\r\n") << saved << 1;
    QTest::newRow("Windows-1252")
        << kExportHeader + "Zo\xeb,Chlo\xe9,,Fechtclub K\xf6ln,FK,FRA\n\xc5sa,Berg,,,,\n"
        << QList<QByteArray>{saved[0], saved[2]} << 0;
}

// An export another program wrote in UTF-8 is read as UTF-8 and saved
// as Windows-1252; what Windows-1252 cannot hold is replaced and counted.
void TestImporter::exportsInEitherEncoding()
{
    QFETCH(QByteArray, rows);
    QFETCH(QList<QByteArray>, saved);
    QFETCH(int, fitted);

    QVERIFY(testfiles::writeBytes(exportPath(), rows));
    Importer importer(*m_database, dataPath(), m_templates->path(), m_progress);
    QCOMPARE(importer.run(exportPath()), ImportOutcome::Finished);
    QCOMPARE(importer.recordsRead(), int(saved.size()));
    QCOMPARE(importer.report().changed.count, fitted);
    QVERIFY(importer.saveError().isEmpty());

    const QByteArray fencers = fileBytes(m_data->filePath(u"fencers.csv"_s));
    QByteArray expected = kFencersFile;
    for (const QByteArray &line : saved)
        expected += line;
    QCOMPARE(fencers, expected);
    if (fitted > 0)
        QVERIFY(fileBytes(m_data->filePath(u"clubs.csv"_s)).contains("\r\nAZS L\xf3" "dz,AZS\r\n"));
    QCOMPARE(importNotice(importer.report()),
             fitted == 0
                 ? QString()
                 : u"1 imported row held values the database files cannot store as they were. It was "
                   u"imported with letters outside Windows-1252 spelled in Latin letters (\u0141 as L, "
                   u"\u041f\u0435\u0442\u0440\u043e\u0432 as Petrov), \"?\" for a character without "
                   u"a Latin spelling, and each comma or line break as a blank:\n"
                   u"line 3: \"\u0141ukasz\" as \"Lukasz\", \"AZS \u0141\u00f3d\u017a\" as "
                   u"\"AZS L\u00f3dz\""_s);
}

void TestImporter::namesTheFilesCannotHold_data()
{
    // Rows under the header "Country,Club,First Name,Last Name", in UTF-8.
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("heldBefore");  // a fencer the list holds before, or ""
    QTest::addColumn<QStringList>("fencers"); // the list after Smith, flat
    QTest::addColumn<int>("changed");
    QTest::addColumn<QList<int>>("alike"); // lines named as reading alike
    QTest::addColumn<QList<int>>("withoutFencer");

    const QString club = u"China,Kasumi Fencing Club,"_s;
    const QStringList names = {u"\u4f1f,\u738b"_s, u"\u5a1c,\u674e"_s,       u"\u4f1f,\u5f20"_s,
                               u"\u82b3,\u738b"_s, u"\u79c0\u82f1,\u738b"_s, u"\u4f1f,\u6c6a"_s,
                               u"\u9759,\u5218"_s, u"\u5f3a,\u9648"_s,       u"\u654f,\u6768"_s,
                               u"\u78ca,\u8d75"_s};
    QString chinese;
    for (const QString &name : names)
        chinese += club + name + u'\n';
    QStringList spelled;
    for (const QString &name :
         {u"wang, wei"_s, u"li, na"_s, u"zhang, wei"_s, u"wang, fang"_s, u"wang, xiu ying"_s, u"wang, wei"_s,
          u"liu, jing"_s, u"chen, qiang"_s, u"yang, min"_s, u"zhao, lei"_s}) {
        const QStringList parts = name.split(u", "_s);
        spelled.append(name + u" |"_s + parts[0] + u'|' + parts[1] + u"||Kasumi Fencing Club||China"_s);
    }
    // 王伟 (line 2) and 汪伟 (line 7) are both "wang, wei": two people, both kept.
    QTest::newRow("ten Chinese names")
        << chinese << QString() << spelled << 10 << QList<int>{2, 7} << QList<int>{};

    QTest::newRow("Cyrillic and Greek")
        << u"Russia,CSKA,\u0418\u0432\u0430\u043d,\u041f\u0435\u0442\u0440\u043e\u0432\n"
           u"Russia,CSKA,\u041e\u043b\u0435\u0433,\u0418\u0432\u0430\u043d\u043e\u0432\n"
           u"Russia,CSKA,\u041f\u0451\u0442\u0440,\u0421\u0438\u0434\u043e\u0440\u043e\u0432\n"
           u"Greece,Athina,\u0393\u03b9\u03ce\u03c1\u03b3\u03bf\u03c2,\u03a0\u03b1\u03c0\u03c0\u03ac\u03c2\n"
           u"Greece,Athina,\u039c\u03b1\u03c1\u03af\u03b1,\u039d\u03b9\u03ba\u03bf\u03bb\u03ac\u03bf\u03c5\n"_s
        << QString()
        << QStringList{u"Petrov, Ivan |Petrov|Ivan||CSKA||Russian Federation"_s,
                       u"Ivanov, Oleg |Ivanov|Oleg||CSKA||Russian Federation"_s,
                       u"Sidorov, Petr |Sidorov|Petr||CSKA||Russian Federation"_s,
                       u"Pappas, Giorgos |Pappas|Giorgos||Athina||Greece"_s,
                       u"Nikolaou, Maria |Nikolaou|Maria||Athina||Greece"_s}
        << 5 << QList<int>{} << QList<int>{};

    // The same name as read replaces (line 2 by line 4); "Łukasz" and
    // "Lukasz" only read alike once changed, so both stay; the list's
    // "Lukasz, Jan " is the row of line 3 by name as read.
    QTest::newRow("same name as read, or only alike")
        << u"Poland,AZS,Jan,\u0141ukasz\nPoland,AZS,Jan,Lukasz\nPoland,AZS,Jan,\u0141ukasz\n"
           u"Poland,AZS,,Nowak\n,,,\n"_s
        << u"Lukasz, Jan "_s
        << QStringList{u"Lukasz, Jan |Lukasz|Jan||AZS||Poland"_s, u"Lukasz, Jan |Lukasz|Jan||AZS||Poland"_s}
        << 2 << QList<int>{3, 4} << QList<int>{5};
    QTest::newRow("a changed name the list holds")
        << club + names[0] + u'\n' << u"Wang, Wei "_s << QStringList{u"Wang, Wei |Wang|Wei||||"_s, spelled[0]}
        << 1 << QList<int>{2} << QList<int>{};
}

// Names the files cannot hold as read are spelled in Latin letters; only
// the same name as read replaces a fencer, so different people whose names
// read alike once changed are all kept, and the user is told of each row
// that did not go in as it was.
void TestImporter::namesTheFilesCannotHold()
{
    QFETCH(QString, rows);
    QFETCH(QString, heldBefore);
    QFETCH(QStringList, fencers);
    QFETCH(int, changed);
    QFETCH(QList<int>, alike);
    QFETCH(QList<int>, withoutFencer);

    QVERIFY(testfiles::writeBytes(m_templates->filePath(u"Header5.csv"_s),
                                  "Country,Club,First,Last\r\nCountry,Club,First Name,Last Name\r\n"));
    if (!heldBefore.isEmpty()) {
        const QStringList parts = heldBefore.trimmed().split(u", "_s);
        m_database->fencers().add({heldBefore, {parts[0], parts[1], {}, {}, {}, {}}});
    }
    QVERIFY(testfiles::writeBytes(exportPath(), "Country,Club,First Name,Last Name\n" + rows.toUtf8()));
    Importer importer(*m_database, dataPath(), m_templates->path(), m_progress);
    QCOMPARE(importer.run(exportPath()), ImportOutcome::Finished);

    QCOMPARE(flat(m_database->fencers()).mid(1), fencers);
    const ImportReport &report = importer.report();
    const auto lines = [](const ImportReport::Rows &rows) {
        QList<int> numbers;
        for (const ImportReport::Row &row : rows.named)
            numbers.append(row.line);
        return numbers;
    };
    QCOMPARE(report.changed.count, changed);
    QCOMPARE(report.changed.named.size(), std::min(changed, kImportRowsNamed));
    QCOMPARE(lines(report.alike), alike);
    QCOMPARE(report.alike.count, int(alike.size()));
    QCOMPARE(lines(report.withoutFencer), withoutFencer);
    const QString notice = importNotice(report);
    for (const int line : alike + withoutFencer)
        QVERIFY2(notice.contains(u"\nline %1: "_s.arg(line)), qPrintable(notice));
    if (changed > kImportRowsNamed)
        QVERIFY(notice.contains(u"\n... and %1 more."_s.arg(changed - kImportRowsNamed)));
    QVERIFY(!fileBytes(m_data->filePath(u"fencers.csv"_s)).contains('?'));
}

QTEST_GUILESS_MAIN(TestImporter)
#include "tst_importer.moc"
