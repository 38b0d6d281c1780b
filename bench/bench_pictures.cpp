// The picture look-up of a keystroke in the search boxes with 50,000
// pictures in the fencer picture folder.
//
// Measured, with the figure it must stay under:
//   BM_PictureLookup        one look-up through the folder's index, the
//                           folder unchanged since the index read it (< 5 ms);
//                           /0 a key with a picture, /1 a key without
//   BM_PictureFreshScan     the same look-up reading the whole folder, as
//                           every keystroke did before the index (reference)
//   BM_PictureLookupChanged a file renamed before each look-up, so the index
//                           reads the folder again: the cost of the first
//                           keystroke after a picture was saved or deleted
// The folder's files are empty: only their names matter to the look-up. Its
// times are taken as long past, as for a picture folder in use, by a clock
// an hour ahead; a folder changed within the last seconds is read at every
// look-up (see PictureFolderIndex).
#include "core/pictures/picturefolderindex.h"
#include "core/pictures/picturekeys.h"
#include "syllablenames.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPictures = 50000;

class Fixture
{
public:
    Fixture()
    {
        QRandomGenerator random(20240917);
        m_folder = m_dir.filePath(u"Fencer_Images/"_s);
        if (!QDir().mkpath(m_folder))
            qFatal("cannot make the picture folder");
        for (int i = 0; i < kPictures; ++i) {
            // Last, first and middle name run together, as the key is made.
            const QString key =
                QString::fromLatin1(syllableName(random, 3) + syllableName(random, 2)) + QString::number(i);
            QFile file(m_folder + key + (i % 4 == 0 ? u".jpg"_s : u".bmp"_s));
            if (!file.open(QIODevice::WriteOnly))
                qFatal("cannot write the benchmark's pictures");
            if (i == kPictures / 2)
                m_presentKey = key.toLower();
        }
    }

    const QString &folder() const { return m_folder; }
    const QString &presentKey() const { return m_presentKey; }

private:
    QTemporaryDir m_dir;
    QString m_folder;
    QString m_presentKey;
};

const Fixture &fixture()
{
    static const Fixture instance;
    return instance;
}

PictureFolderIndex::WallClock anHourAhead()
{
    return [] {
        return QDateTime::currentMSecsSinceEpoch() + 3600 * 1000;
    };
}

QString lookedUpKey(const benchmark::State &state)
{
    return state.range(0) == 0 ? fixture().presentKey() : u"Nobodyatall"_s;
}

void BM_PictureLookup(benchmark::State &state)
{
    const QString key = lookedUpKey(state);
    const PictureFolderIndex index(fixture().folder(), anHourAhead());
    const bool found = index.find(key).has_value();
    for (auto _ : state)
        benchmark::DoNotOptimize(index.find(key));
    state.SetLabel(found ? "found" : "none");
    state.counters["folder_reads"] = index.scans();
    state.counters["pictures"] = kPictures;
}
BENCHMARK(BM_PictureLookup)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PictureFreshScan(benchmark::State &state)
{
    const QString key = lookedUpKey(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(findPictureFile(fixture().folder(), key));
    state.counters["pictures"] = kPictures;
}
BENCHMARK(BM_PictureFreshScan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PictureLookupChanged(benchmark::State &state)
{
    const QString key = fixture().presentKey();
    const PictureFolderIndex index(fixture().folder(), anHourAhead());
    const QString a = fixture().folder() + u"Renamed.bmp"_s;
    const QString b = fixture().folder() + u"Renamed.jpg"_s;
    QFile(a).open(QIODevice::WriteOnly);
    bool toB = true;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::rename(toB ? a : b, toB ? b : a);
        toB = !toB;
        state.ResumeTiming();
        benchmark::DoNotOptimize(index.find(key));
    }
    QFile::remove(toB ? a : b);
    state.counters["folder_reads"] = index.scans();
}
// A few milliseconds apart, so every rename moves the folder's time.
BENCHMARK(BM_PictureLookupChanged)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
