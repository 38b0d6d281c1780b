// Reading the settings files happens once at start-up; this keeps an eye on
// the field reader, which later readers of larger files build on.
#include "core/app/settingsfiles.h"

#include <benchmark/benchmark.h>

namespace {

QByteArray manyStripNames(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += "\"Strip " + QByteArray::number(i) + ", Hall B\"\r\nFinal " + QByteArray::number(i) + "\r\n";
    return bytes;
}

void BM_ReadStripNames(benchmark::State &state)
{
    const QByteArray bytes = manyStripNames(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(readStripNames(bytes));
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ReadStripNames)->Arg(100)->Arg(10000);

void BM_ReadSoundSettings(benchmark::State &state)
{
    SoundTypeFiles files = defaultSoundTypeFiles();
    const QByteArray bytes = writeSoundSettings(files, QStringLiteral("7"));
    for (auto _ : state)
        benchmark::DoNotOptimize(readSoundSettings(bytes));
}
BENCHMARK(BM_ReadSoundSettings);

} // namespace

BENCHMARK_MAIN();
