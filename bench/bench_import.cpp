// The database import at full size: an export of 100,000 records in the
// layout of the shipped template Header1.csv ("Country,Club,First Name,Last
// Name") read into a database of 100,000 fencers and 2,000 clubs.
//
// Measured, with the figure it must stay under:
//   BM_Import   the whole run of the import, from the line-end check to the
//               saved files (< 3 s). The progress interface does nothing but
//               count its calls: events would be pumped every 100 records.
//               Argument 0: the fencer list as read (new fencers go to its
//               end); 1: sorted by last name before the import, so every
//               fencer goes to its sorted place.
// Half of the records name fencers that the export already brought once
// (the second half repeats the first), so the replace path is measured too;
// clubs come from the club list without abbreviation, so every record also
// looks its club up.
#include "core/database/database.h"
#include "core/database/databasereader.h"
#include "core/database/importer.h"
#include "syllablenames.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFencers = 100000;
constexpr int kClubs = 2000;
constexpr int kRecords = 100000;

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class CountingProgress final : public ImportProgress
{
public:
    int pumps = 0;
    int counts = 0;
    void pumpEvents() override { ++pumps; }
    void showRecordCount(int) override { ++counts; }
    ClubExtractionAnswer askClubExtraction() override { return ClubExtractionAnswer::Skip; }
};

class Fixture
{
public:
    Fixture()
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
        for (int i = 0; i < kFencers; ++i) {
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
    void reset(Database &database, CountingProgress &progress) const
    {
        writeFile(m_dir.filePath(u"fencers.csv"_s), m_fencersFile);
        writeFile(m_dir.filePath(u"clubs.csv"_s), m_clubsFile);
        DatabaseReader(database, dataPath(), progress).run();
    }

    QString dataPath() const { return m_dir.path() + u'/'; }
    const QString &exportPath() const { return m_exportPath; }

private:
    QTemporaryDir m_dir;
    QByteArray m_fencersFile;
    QByteArray m_clubsFile;
    QString m_exportPath;
};

const Fixture &fixture()
{
    static const Fixture instance;
    return instance;
}

void BM_Import(benchmark::State &state)
{
    const Fixture &data = fixture();
    const QString templates = QStringLiteral(IMPORT_TEMPLATE_DIR);
    int pumps = 0;
    for (auto _ : state) {
        Database database;
        CountingProgress progress;
        data.reset(database, progress);
        if (database.fencers().count() != kFencers) {
            state.SkipWithError("the generated fencers were not read");
            return;
        }
        if (state.range(0) == 1)
            database.fencers().columnClick(0);
        progress.pumps = 0;
        progress.counts = 0;

        QElapsedTimer timer;
        timer.start();
        Importer importer(database, data.dataPath(), templates, progress);
        const ImportOutcome outcome = importer.run(data.exportPath());
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);

        if (outcome != ImportOutcome::Finished || importer.recordsRead() != kRecords ||
            !importer.saveError().isEmpty()) {
            state.SkipWithError("the import did not finish");
            return;
        }
        // Every record adds a fencer; the second half replaces the first.
        benchmark::DoNotOptimize(database.fencers().count());
        pumps = progress.pumps;
        state.counters["fencers"] = double(database.fencers().count());
        state.counters["counterUpdates"] = double(progress.counts);
    }
    state.counters["pumps"] = double(pumps);
    state.counters["records"] = double(kRecords);
}

} // namespace

BENCHMARK(BM_Import)->ArgName("sorted")->Arg(0)->Arg(1)->UseManualTime()->Iterations(3)->Unit(
    benchmark::kMillisecond);

BENCHMARK_MAIN();
