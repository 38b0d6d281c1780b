// The fencer database at the size of a large national federation: 100,000
// fencers, 2,000 clubs and 200 countries, with 2,000 fencer pictures.
//
// The lists are shown as the user sees them: the program's own database
// panel (list views, search boxes, previews) on a window drawn on Qt's
// offscreen platform, so every figure includes what the views do with it.
//
// Measured, with the figures they must stay under:
//   BM_LoadMemory      RSS growth of loading the three files into the shown
//                      lists (< 80 MB), and the same for sqlite3's CSV import
//                      of the fencer file as a reference (when sqlite3 is
//                      installed)
//   BM_StartupRead     reading the three files into the lists of the hidden
//                      window, as at start-up, then showing the window until
//                      its lists are laid out and drawn (< 0.5 s); /1 with the
//                      club extraction on top
//   BM_Keystroke       one keystroke in the name box: prefix find, selection
//                      of the first match in the list, its picture look-up
//                      and the redraw (< 5 ms); the "miss" case scans all
//                      fencers and looks up nothing
//   BM_ColumnSort      one click on a header of the fencer list, until the
//                      list is drawn again (< 200 ms)
//   BM_Save            writing fencers.csv and clubs.csv (< 0.3 s)
// Memory is read once, first, so freed memory of the other benchmarks cannot
// hide it.
#include "benchdatabasewindow.h"
#include "core/app/datafolders.h"
#include "core/database/database.h"
#include "core/database/databasefiles.h"
#include "core/database/databasereader.h"
#include "gui/database/databaselistview.h"
#include "gui/database/databasepanel.h"
#include "gui/database/previewbox.h"
#include "gui/database/searchbox.h"
#include "syllablenames.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <malloc.h>
#include <unistd.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFencers = 100000;
constexpr int kClubs = 2000;
constexpr int kCountries = 200;
constexpr int kPictures = 2000;

QString makeName(QRandomGenerator &random, int syllables)
{
    return QString::fromLatin1(syllableName(random, syllables));
}

// The data folder tree with the generated files, made once.
class Fixture
{
public:
    Fixture()
    {
        QRandomGenerator random(20240309);
        m_folders = DataFolders::fromDocuments(m_dir.path());
        QDir().mkpath(m_folders.dataFolder);
        QDir().mkpath(m_folders.fencerImagesFolder());

        QStringList clubs;
        QByteArray clubFile = "Club Name,Club Abrev\r\n";
        for (int i = 0; i < kClubs; ++i) {
            clubs.append(u"%1 Fencing Club %2"_s.arg(makeName(random, 2)).arg(i));
            clubFile += clubs.last().toLatin1() + ",C" + QByteArray::number(i) + "\r\n";
        }
        QStringList countries;
        QByteArray countryFile;
        for (int i = 0; i < kCountries; ++i) {
            countries.append(makeName(random, 3) + u"land"_s);
            countryFile += "C" + QByteArray::number(i) + ",\"" + countries.last().toLatin1() + "\",c" +
                           QByteArray::number(i) + ".bmp\r\n";
        }
        QByteArray fencerFile = "Last Name,First Name,Middle Name,Club Name,Club Abrev,Country\r\n";
        for (int i = 0; i < kFencers; ++i) {
            const int club = random.bounded(kClubs);
            const QString last = makeName(random, 2 + random.bounded(2));
            const QString first = makeName(random, 2);
            const QString middle = random.bounded(4) == 0 ? makeName(random, 1) : QString();
            fencerFile += (last + u',' + first + u',' + middle + u',' + clubs[club] + u",C" +
                           QString::number(club) + u',' + countries[random.bounded(kCountries)])
                              .toLatin1() +
                          "\r\n";
            if (i < kPictures)
                m_pictureKeys.append(last + first + middle);
        }
        write(m_folders.dataFolder + u"fencers.csv"_s, fencerFile);
        write(m_folders.dataFolder + u"clubs.csv"_s, clubFile);
        write(m_folders.dataFolder + u"countries.csv"_s, countryFile);
        // A real picture, so the preview shows it as the program would.
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QBuffer bytes;
        bytes.open(QIODevice::WriteOnly);
        picture.save(&bytes, "BMP");
        for (const QString &key : std::as_const(m_pictureKeys))
            write(m_folders.fencerImagesFolder() + key + u".bmp"_s, bytes.data());
    }

    const DataFolders &folders() const { return m_folders; }
    QString fencerFile() const { return m_folders.dataFolder + u"fencers.csv"_s; }

private:
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the benchmark's files");
    }

    QTemporaryDir m_dir;
    DataFolders m_folders;
    QStringList m_pictureKeys;
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

class Answer final : public DatabaseReadProgress
{
public:
    explicit Answer(ClubExtractionAnswer answer) : m_answer(answer) {}
    ClubExtractionAnswer askClubExtraction() override { return m_answer; }

private:
    ClubExtractionAnswer m_answer;
};

void readFiles(Database &database, ClubExtractionAnswer answer = ClubExtractionAnswer::Skip)
{
    Answer progress(answer);
    DatabaseReader(database, fixture().folders().dataFolder, progress).run();
}

// A database read into the lists of a shown window.
struct ShownDatabase
{
    ShownDatabase() : window(database, fixture().folders())
    {
        readFiles(database);
        window.settle();
    }

    Database database;
    benchdb::DatabaseWindow window;
};

// Kept between benchmarks; it goes before the application does.
std::unique_ptr<ShownDatabase> g_shown;

ShownDatabase &shownDatabase()
{
    if (!g_shown)
        g_shown = std::make_unique<ShownDatabase>();
    return *g_shown;
}

double residentMegabytes()
{
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// sqlite3's in-memory import of the same fencer file: the wall time beyond
// starting the program, and the memory its heap holds afterwards.
struct SqliteReference
{
    double importMs = 0;
    double memoryMb = 0;
};

std::optional<SqliteReference> sqliteReference()
{
    const QString sqlite = QStandardPaths::findExecutable(u"sqlite3"_s);
    if (sqlite.isEmpty())
        return std::nullopt;
    auto run = [&sqlite](const QByteArray &script, QByteArray *output) {
        QProcess process;
        QElapsedTimer timer;
        timer.start();
        process.start(sqlite, {u":memory:"_s});
        process.write(script);
        process.closeWriteChannel();
        process.waitForFinished(60000);
        if (output)
            *output = process.readAllStandardOutput();
        return double(timer.nsecsElapsed()) / 1e6;
    };
    const double startOnly = run(".stats on\nselect 1;\n", nullptr);
    QByteArray output;
    const double withImport = run(".mode csv\n.import '" + fixture().fencerFile().toUtf8() +
                                      "' fencers\n.stats on\nselect count(*) from fencers;\n",
                                  &output);
    SqliteReference reference;
    reference.importMs = withImport - startOnly;
    // "Memory Used:   12345 (max 23456) bytes"
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith("Memory Used:"))
            reference.memoryMb = line.mid(12).trimmed().split(' ').value(0).toDouble() / (1024.0 * 1024.0);
    }
    return reference;
}

void BM_LoadMemory(benchmark::State &state)
{
    fixture();
    for (auto _ : state) {
        Database database;
        benchdb::DatabaseWindow window(database, fixture().folders());
        malloc_trim(0);
        const double before = residentMegabytes();
        readFiles(database);
        window.settle();
        malloc_trim(0);
        const double after = residentMegabytes();
        state.counters["fencers"] = database.fencers().count();
        state.counters["rss_growth_MB"] = after - before;
    }
    if (const auto reference = sqliteReference()) {
        state.counters["sqlite_import_ms"] = reference->importMs;
        state.counters["sqlite_memory_MB"] = reference->memoryMb;
    } else {
        state.SetLabel("sqlite3 not installed: no reference");
    }
}
BENCHMARK(BM_LoadMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// Arg 0: the user skips the club extraction (or lets the question time out).
// Arg 1: "Extract", which merges the clubs of all 100,000 fencers.
void BM_StartupRead(benchmark::State &state)
{
    fixture();
    const auto answer = state.range(0) == 1 ? ClubExtractionAnswer::Extract : ClubExtractionAnswer::Skip;
    for (auto _ : state) {
        state.PauseTiming();
        auto database = std::make_unique<Database>();
        auto window = std::make_unique<benchdb::DatabaseWindow>(*database, fixture().folders(),
                                                                benchdb::DatabaseWindow::Hidden);
        state.ResumeTiming();
        readFiles(*database, answer);
        window->show();
        state.PauseTiming();
        window.reset();
        database.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * (kFencers + kClubs + kCountries));
}
BENCHMARK(BM_StartupRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Arg 0: a typed prefix of a fencer with a picture. Arg 1: a prefix that
// matches nobody, so the find scans every fencer.
// The box alternates between the typed text and one letter less, so every
// iteration is a change of the text, as a keystroke is.
void BM_Keystroke(benchmark::State &state)
{
    ShownDatabase &shown = shownDatabase();
    DatabasePanel &panel = shown.window.panel();
    const bool miss = state.range(0) == 1;
    const QString target = shown.database.fencers().entry(kPictures / 2).text;
    const QString typed = miss ? u"Smiqqq"_s : target.left(5).toLower();
    int found = 0;
    int iteration = 0;
    for (auto _ : state) {
        panel.txtSearchName()->setText(++iteration % 2 ? typed : typed.chopped(1));
        shown.window.settle();
        const int row = panel.lvwFencerData()->selectedRow();
        found += row >= 0 && panel.imgFencer()->hasPicture() &&
                 shown.database.fencers().entry(row).text.startsWith(panel.txtSearchName()->text(),
                                                                     Qt::CaseInsensitive);
    }
    panel.txtSearchName()->clear();
    state.SetLabel(miss ? "no match, full scan" : "match with picture lookup");
    state.counters["with_picture"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Keystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Alternates two columns so that no click finds the list in its order already.
void BM_ColumnSort(benchmark::State &state)
{
    ShownDatabase &shown = shownDatabase();
    int click = 0;
    for (auto _ : state) {
        shown.database.fencers().columnClick(++click % 2 ? FencerField::Text : FencerField::ClubName);
        shown.window.settle();
    }
}
BENCHMARK(BM_ColumnSort)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State &state)
{
    Database &database = shownDatabase().database;
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    for (auto _ : state) {
        if (!saveDatabaseFiles(database, folder))
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return benchdb::runBenchmarks(argc, argv, [] { g_shown.reset(); });
}
