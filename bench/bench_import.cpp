// The database import at full size: an export of 100,000 records in the
// layout of the shipped template Header1.csv ("Country,Club,First Name,Last
// Name") read into a database of 100,000 fencers and 2,000 clubs.
//
// Measured, with the figure it must stay under:
//   BM_Import   the whole run of the import as the user sees it, from the
//               click that picked the file to the lists drawn with the
//               imported fencers (< 3 s): the program's own import wizard,
//               progress window and list views on a window shown on Qt's
//               offscreen platform, events pumped every 100 records as in
//               the program. Argument 0: the fencer list as read (new
//               fencers go to its end); 1: sorted by last name before the
//               import, so every fencer goes to its sorted place. The
//               counters say how often the fencer list told its views of a
//               change (viewNotices) and how often the lists were drawn.
//   BM_ImportLongLine  the same run for an export whose one record is 64,000
//               quoted names on one line (900 KB), from the click to the
//               message that names the line (< 1 s). worst_gap_ms: the
//               longest the event loop went without turning meanwhile (< 50
//               with a venue's 1,000 fencers; with 100,000, the save of the
//               database files at the end and the views' catching up after
//               it take longer, whatever was imported).
//   BM_ImportAtTheCap  exports of 16 MB, the largest the import reads, into
//               either database (< 3 s, worst_gap_ms < 50 as above). Argument
//               kind 0: lines of 8,000 characters of quoted names; 1: one
//               line of 16 MB; 2: lines of 8,000 characters of quotes in a
//               chain, each refused where the flattening gives up.
// In BM_Import half of the records name fencers that the export already
// brought once (the second half repeats the first), so the replace path is
// measured too; clubs come from the club list without abbreviation, so every
// record also looks its club up.
#include "benchdatabasewindow.h"
#include "core/database/database.h"
#include "core/database/databasereader.h"
#include "core/database/importer.h"
#include "gui/database/databasepanel.h"
#include "gui/database/importwizard.h"
#include "support/loopwatch.h"
#include "syllablenames.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFencers = 100000;
constexpr int kClubs = 2000;
constexpr int kRecords = 100000;
constexpr int kVenueFencers = 1000;

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class SkipProgress final : public DatabaseReadProgress
{
public:
    ClubExtractionAnswer askClubExtraction() override { return ClubExtractionAnswer::Skip; }
};

// Counts the notices a list model gives its views.
class ViewNotices final
{
public:
    explicit ViewNotices(QAbstractItemModel &model)
    {
        for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            m_connections.append(QObject::connect(&model, signal, [this] { ++count; }));
        m_connections.append(QObject::connect(&model, &QAbstractItemModel::rowsMoved, [this] { ++count; }));
        m_connections.append(QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { ++count; }));
        m_connections.append(
            QObject::connect(&model, &QAbstractItemModel::layoutChanged, [this] { ++count; }));
        m_connections.append(QObject::connect(&model, &QAbstractItemModel::dataChanged, [this] { ++count; }));
    }
    ~ViewNotices()
    {
        for (const QMetaObject::Connection &connection : std::as_const(m_connections))
            QObject::disconnect(connection);
    }
    Q_DISABLE_COPY_MOVE(ViewNotices)

    qint64 count = 0;

private:
    QList<QMetaObject::Connection> m_connections;
};

class Fixture
{
public:
    explicit Fixture(int fencers) : m_fencers(fencers)
    {
        QRandomGenerator random(20261217);
        QList<QByteArray> clubs;
        m_clubsFile = "Club Name,Club Abrev\r\n";
        for (int i = 0; i < kClubs; ++i) {
            clubs.append(syllableName(random, 2) + " Fencing Club " + QByteArray::number(i));
            m_clubsFile += clubs.last() + ",C" + QByteArray::number(i) + "\r\n";
        }
        static const char *const countries[] = {"France", "USA",     "Great Britain",
                                                "Italy",  "Germany", "Russia"};
        m_fencersFile = "Last Name,First Name,Middle Name,Club Name,Club Abrev,Country\r\n";
        for (int i = 0; i < fencers; ++i) {
            m_fencersFile += syllableName(random, 3) + QByteArray::number(i) + ',' + syllableName(random, 2) +
                             ",," + clubs[random.bounded(kClubs)] + ",C," +
                             countries[random.bounded(int(std::size(countries)))] + "\r\n";
        }
        QByteArray exportFile = "Country,Club,First Name,Last Name\r\n";
        QList<QByteArray> records;
        for (int i = 0; i < kRecords / 2; ++i) {
            records.append(QByteArray(countries[random.bounded(int(std::size(countries)))]) + ',' +
                           clubs[random.bounded(kClubs)] + ',' + syllableName(random, 2).toUpper() + ',' +
                           syllableName(random, 3).toLower() + QByteArray::number(i) + "\r\n");
        }
        for (int pass = 0; pass < 2; ++pass)
            for (const QByteArray &record : std::as_const(records))
                exportFile += record;
        m_exportPath = m_dir.filePath(u"export.csv"_s);
        writeFile(m_exportPath, exportFile);
    }

    // The data folder as before an import: the generated files, read.
    void reset(Database &database) const
    {
        writeFile(m_dir.filePath(u"fencers.csv"_s), m_fencersFile);
        writeFile(m_dir.filePath(u"clubs.csv"_s), m_clubsFile);
        SkipProgress progress;
        DatabaseReader(database, dataPath(), progress).run();
    }

    int fencers() const { return m_fencers; }
    QString dataPath() const { return m_dir.path() + u'/'; }
    // The data folder as the panel knows it; only its data folder is used.
    DataFolders folders() const
    {
        DataFolders folders;
        folders.dataFolder = dataPath();
        folders.pixFolder = dataPath();
        folders.flagFolder = dataPath();
        return folders;
    }
    const QString &exportPath() const { return m_exportPath; }

private:
    int m_fencers;
    QTemporaryDir m_dir;
    QByteArray m_fencersFile;
    QByteArray m_clubsFile;
    QString m_exportPath;
};

// The full-size database, or one of a venue's size.
const Fixture &fixture(int fencers = kFencers)
{
    static const Fixture full(kFencers);
    static const Fixture venue(kVenueFencers);
    return fencers == kVenueFencers ? venue : full;
}

void BM_Import(benchmark::State &state)
{
    const Fixture &data = fixture();
    for (auto _ : state) {
        Database database;
        benchdb::DatabaseWindow window(database, data.folders());
        data.reset(database);
        if (database.fencers().count() != kFencers) {
            state.SkipWithError("the generated fencers were not read");
            return;
        }
        if (state.range(0) == 1)
            database.fencers().columnClick(0);
        window.settle();
        window.takeListPaints();

        ImportWizard &wizard = *window.panel().importWizard();
        wizard.setTemplateFolder(QStringLiteral(IMPORT_TEMPLATE_DIR));
        wizard.setChooseFile([&data](const QString &) { return data.exportPath(); });
        QString message;
        wizard.setShowMessage(
            [&message](QMessageBox::Icon, const QString &, const QString &text) { message = text; });
        ViewNotices notices(database.fencers());

        QElapsedTimer timer;
        timer.start();
        wizard.cmdUpdateDbClick();
        window.settle();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);

        // Every record adds a fencer; the second half replaces the first.
        if (!message.isEmpty() || database.isUnsaved() ||
            database.fencers().count() != kFencers + kRecords / 2) {
            state.SkipWithError("the import did not finish");
            return;
        }
        benchmark::DoNotOptimize(database.fencers().count());
        state.counters["fencers"] = double(database.fencers().count());
        state.counters["viewNotices"] = double(notices.count);
        state.counters["listPaints"] = double(window.takeListPaints());
    }
    state.counters["records"] = double(kRecords);
}

// Writes an export in the layout of Header1.csv beside the fixture's files.
QString writeExport(const Fixture &data, const QString &name, const QByteArray &records)
{
    const QString path = data.dataPath() + name;
    writeFile(path, "Country,Club,First Name,Last Name\r\n" + records);
    return path;
}

// One import through the wizard of a window over the fixture's database:
// its time from the click to the lists drawn, the longest the event loop
// stood still meanwhile, and the message the user was shown ("" for none).
struct ImportRun
{
    double seconds = 0;
    double worstGapMs = 0;
    QString message;
    int fencers = 0;
};

std::optional<ImportRun> runImport(const Fixture &data, const QString &exportPath)
{
    Database database;
    benchdb::DatabaseWindow window(database, data.folders());
    data.reset(database);
    if (database.fencers().count() != data.fencers())
        return std::nullopt;
    window.settle();

    ImportWizard &wizard = *window.panel().importWizard();
    wizard.setTemplateFolder(QStringLiteral(IMPORT_TEMPLATE_DIR));
    wizard.setChooseFile([&exportPath](const QString &) { return exportPath; });
    ImportRun run;
    wizard.setShowMessage(
        [&run](QMessageBox::Icon, const QString &, const QString &text) { run.message += text; });

    LoopWatch watch(2);
    watch.start();
    QElapsedTimer timer;
    timer.start();
    wizard.cmdUpdateDbClick();
    window.settle();
    run.seconds = double(timer.nsecsElapsed()) / 1e9;
    watch.stop();
    run.worstGapMs = watch.worstGapMs();
    run.fencers = database.fencers().count();
    return run;
}

void BM_ImportLongLine(benchmark::State &state)
{
    const Fixture &data = fixture(int(state.range(0)));
    const QString path =
        writeExport(data, u"long-line.csv"_s, QByteArray("\"Smith, John\",").repeated(64000) + "\r\n");
    for (auto _ : state) {
        const std::optional<ImportRun> run = runImport(data, path);
        if (!run ||
            run->message !=
                u"Line 2 of \"long-line.csv\" was not imported: it is longer than 8192 characters."_s) {
            state.SkipWithError("the long line was not refused");
            return;
        }
        state.SetIterationTime(run->seconds);
        state.counters["worst_gap_ms"] = run->worstGapMs;
    }
}

// 16 MB of one kind of line, each ended by CR LF.
QByteArray linesUpToTheCap(int kind)
{
    const qint64 cap = kMaxImportFileBytes - 64;
    QByteArray records;
    records.reserve(cap);
    if (kind == 1) {
        records = QByteArray("\"Smith, John\",").repeated(cap / 14);
        return records;
    }
    QByteArray line;
    if (kind == 0)
        line = "France,Club A,Ann," + QByteArray("\"Smith, John\",").repeated(570);
    else if (kind == 2)
        line = "\"" + QByteArray(" \"").repeated(4000) + ",y";
    while (records.size() + line.size() + 2 <= cap)
        records += line + "\r\n";
    return records;
}

void BM_ImportAtTheCap(benchmark::State &state)
{
    const int kind = int(state.range(0));
    const Fixture &data = fixture(int(state.range(1)));
    const QString path = writeExport(data, u"cap%1.csv"_s.arg(kind), linesUpToTheCap(kind));
    for (auto _ : state) {
        const std::optional<ImportRun> run = runImport(data, path);
        // The lines of names give one fencer; the others are refused.
        const bool ran = run && (kind == 0 ? run->message.isEmpty() && run->fencers == data.fencers() + 1
                                           : run->message.contains(u" not imported: "_s) ||
                                                 run->message.contains(u" not imported:\n"_s));
        if (!ran) {
            state.SkipWithError("the import did not run as expected");
            return;
        }
        state.SetIterationTime(run->seconds);
        state.counters["worst_gap_ms"] = run->worstGapMs;
    }
}

} // namespace

BENCHMARK(BM_ImportLongLine)
    ->ArgName("fencers")
    ->Arg(kVenueFencers)
    ->Arg(kFencers)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportAtTheCap)
    ->ArgNames({"kind", "fencers"})
    ->ArgsProduct({{0, 1, 2}, {kVenueFencers, kFencers}})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Import)->ArgName("sorted")->Arg(0)->Arg(1)->UseManualTime()->Iterations(3)->Unit(
    benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return benchdb::runBenchmarks(argc, argv);
}
