// The competitor lists against a large data folder: 50,000 fencer pictures,
// 5,000 club logos and a database of 100,000 fencers, with the program's
// database panel shown (offscreen): the search-box steps an operation hands
// back run there, searches in the attached list views included, as in the
// user's window.
//
// Measured, with the figures they must stay under:
//   BM_LoadList   Load List of a 16-row list file: clear, read, the row steps
//                 with their bold marks and database look-ups, the rows back
//                 through the editor (< 150 ms). Each picture folder is read
//                 once per load, not once per row.
//   BM_LoadPool   Load List of a pool file (.pfti) of the same 16 fencers, as a
//                 tournament program exports it: read, parsed, matched against
//                 the databases, marked and shown (< 150 ms); /300 an export of
//                 300 fencers, of which the list holds the first 16.
//   BM_AddToList  "Add to List" of a known fencer, club and country with the
//                 100,000 fencers in the database (< 5 ms); /1 with the
//                 50,000 pictures in the folder, /0 with an empty one, both
//                 through a picture finder kept for the run, as the program
//                 keeps one; /2 without it, reading the folders at each click.
//   BM_PictureFolderScan  one read of the 50,000-picture folder, for reference.
#include "core/app/datafolders.h"
#include "core/database/database.h"
#include "core/lists/competitoreditor.h"
#include "core/lists/listfile.h"
#include "core/lists/listoperations.h"
#include "benchdatabasewindow.h"
#include "core/lists/picturelookup.h"
#include "gui/lists/searchboxsteps.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPictures = 50'000;
constexpr int kLogos = 5'000;
constexpr int kFencers = 100'000;

QString lastName(int n)
{
    return u"Last"_s + QString::number(n);
}

// The fencer in list slot `slot`, spread over the database.
int fencerAt(int slot)
{
    return slot * 3'001 % kFencers;
}

// A pool file in the shape a tournament program writes, its fencers those of
// the database (with their pictures, clubs and countries), as at a venue.
QByteArray poolFile(int fencers)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PoolData><Event><Name>Senior Epee</Name>"
                     "<ID>E1</ID></Event><Pool><Fencers>\n";
    for (int slot = 0; slot < fencers; ++slot) {
        const int n = fencerAt(slot);
        const QByteArray club = QByteArray::number(n % 2'000);
        xml += "<Fencer><ID>" + QByteArray::number(100'000 + n) + "</ID><NumInPool>" +
               QByteArray::number(slot + 1) +
               "</NumInPool><FirstName>First</FirstName><MiddleName/><LastName>" + lastName(n).toUtf8() +
               "</LastName><CountryCode>K" + QByteArray::number(n % 200) + "</CountryCode><Club><ID>" + club +
               "</ID><Name>Club " + club + "</Name></Club></Fencer>\n";
    }
    return xml + "</Fencers></Pool></PoolData>\n";
}

void touch(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}

struct BigFolder
{
    QTemporaryDir dir;
    DataFolders folders;
    Database database;
    QString listPath;
    QString poolPath(int fencers) const
    {
        return folders.listsFolder() + QString::number(fencers) + u".pfti"_s;
    }

    BigFolder()
    {
        folders = DataFolders::fromDocuments(dir.path());
        for (const QString &folder : {folders.fencerImagesFolder(), folders.clubLogosFolder(),
                                      folders.flagFolder, folders.listsFolder()})
            QDir().mkpath(folder);
        for (int n = 0; n < kPictures; ++n)
            touch(folders.fencerImagesFolder() + lastName(n) + u"First.bmp"_s);
        for (int n = 0; n < kLogos; ++n)
            touch(folders.clubLogosFolder() + u"C"_s + QString::number(n) + u".bmp"_s);
        for (int n = 0; n < 200; ++n) {
            const QString code = u"K"_s + QString::number(n);
            database.countries().add({u"Country "_s + QString::number(n), {code, code + u".bmp"_s}});
            touch(folders.flagFolder + code + u".bmp"_s);
        }
        std::vector<DatabaseEntry> clubs;
        for (int n = 0; n < 2'000; ++n)
            clubs.push_back({u"Club "_s + QString::number(n), {u"C"_s + QString::number(n)}});
        database.clubs().addEntries(std::move(clubs));
        std::vector<DatabaseEntry> fencers;
        fencers.reserve(kFencers);
        for (int n = 0; n < kFencers; ++n) {
            const QString club = QString::number(n % 2'000);
            fencers.push_back({lastName(n) + u", First"_s,
                               {lastName(n), u"First"_s, u""_s, u"Club "_s + club, u"C"_s + club,
                                u"Country "_s + QString::number(n % 200)}});
        }
        database.fencers().addEntries(std::move(fencers));

        CompetitorTable table;
        for (int slot = 0; slot < kEditorRows; ++slot) {
            const int n = fencerAt(slot);
            Competitor &c = table[slot];
            c.lastName = lastName(n);
            c.firstName = u"First"_s;
            c.shortName = u"F."_s + c.lastName;
            c.countryCode = u"K"_s + QString::number(n % 200);
            c.clubName = u"Club "_s + QString::number(n % 2'000);
            c.clubAbrev = u"C"_s + QString::number(n % 2'000);
        }
        listPath = folders.listsFolder() + u"sixteen.kpx"_s;
        QFile file(listPath);
        file.open(QIODevice::WriteOnly);
        file.write(writeListFile(table, 2));
        file.close();
        for (const int fencers : {kEditorRows, 300}) {
            QFile pool(poolPath(fencers));
            pool.open(QIODevice::WriteOnly);
            pool.write(poolFile(fencers));
        }
        // A picture folder in use was last changed long ago; one changed in
        // the last seconds is read again at every look-up by the panel's
        // index (see PictureFolderIndex), which the user meets only then.
        QThread::msleep(PictureFolderIndex::kSettledMs + 500);
    }
};

BigFolder &bigFolder()
{
    static BigFolder *const folder = new BigFolder;
    return *folder;
}

void BM_LoadList(benchmark::State &state)
{
    BigFolder &big = bigFolder();
    CompetitorEditor editor(big.database, big.folders);
    benchdb::DatabaseWindow window(big.database, big.folders);
    window.show();
    const LoadListHooks hooks{[&big] { return big.listPath; }, {}};
    for (auto _ : state) {
        const LoadListResult result = loadList(editor, hooks, {});
        runSearchBoxSteps(window.panel(), result.steps);
        window.settle();
    }
    if (!editor.row(15).nameBold || editor.row(15).name == u"- Name")
        state.SkipWithError("the list did not load with its marks");
}
BENCHMARK(BM_LoadList)->Unit(benchmark::kMillisecond);

void BM_LoadPool(benchmark::State &state)
{
    BigFolder &big = bigFolder();
    const int fencers = int(state.range(0));
    CompetitorEditor editor(big.database, big.folders);
    benchdb::DatabaseWindow window(big.database, big.folders);
    window.show();
    const QString path = big.poolPath(fencers);
    const LoadListHooks hooks{[&path] { return path; }, {}};
    const int fencersBefore = big.database.fencers().count();
    LoadListResult result;
    for (auto _ : state) {
        result = loadList(editor, hooks, {});
        runSearchBoxSteps(window.panel(), result.steps);
        window.settle();
    }
    if (editor.tournamentType() != kTournamentTypePool || !editor.row(15).nameBold ||
        editor.competitor(15).lastName != lastName(fencerAt(15)))
        state.SkipWithError("the pool did not load with its marks");
    else if (result.message.isEmpty() != (fencers <= kEditorRows))
        state.SkipWithError(qPrintable(u"unexpected message: "_s + result.message));
    else if (big.database.fencers().count() != fencersBefore)
        state.SkipWithError("the pool's fencers were not found in the database");
}
BENCHMARK(BM_LoadPool)->Arg(kEditorRows)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_AddToList(benchmark::State &state)
{
    BigFolder &big = bigFolder();
    DataFolders folders = big.folders;
    QTemporaryDir empty;
    if (state.range(0) == 0)
        folders.pixFolder = empty.path() + u"/"_s;
    CompetitorEditor editor(big.database, folders);
    // The folders' times taken as long past, as for picture folders in use
    // (a folder changed within the last seconds is read at every look-up).
    const PictureFinder finder(folders, [] { return QDateTime::currentMSecsSinceEpoch() + 3'600'000; });
    if (state.range(0) != 2)
        editor.setPictureFinder(&finder);
    const SearchTexts search{lastName(77'777) + u", First"_s, u"Club 1777"_s, u"Country 177"_s};
    benchdb::DatabaseWindow window(big.database, folders);
    window.show();
    for (auto _ : state) {
        editor.selectRow(5);
        runSearchBoxSteps(window.panel(), editor.addToList(search, {}));
        window.settle();
    }
    if (editor.competitor(5).lastName != lastName(77'777))
        state.SkipWithError("the fencer was not found");
}
BENCHMARK(BM_AddToList)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One scan of the 50,000 pictures, the floor under both operations.
void BM_PictureFolderScan(benchmark::State &state)
{
    BigFolder &big = bigFolder();
    for (auto _ : state) {
        PictureLookup pictures(big.folders);
        benchmark::DoNotOptimize(pictures.hasFencerPicture(u"Last1First"_s));
    }
}
BENCHMARK(BM_PictureFolderScan)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return benchdb::runBenchmarks(argc, argv);
}
