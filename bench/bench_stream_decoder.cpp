// The stream decoder alone: how many messages a second one core decodes,
// over a room of 80 strips with a repeater each. The mix is what fencing
// strips send: mostly clock and scoreboard messages, some touch lights, few
// bout infos, list paths and rest breaks. Read items_per_second; the aim is
// at least two million messages a second.
//
// BM_MessagePerArrival hands every message over as an arrival of its own, as
// a strip PC writes them. BM_SegmentArrivals cuts each strip's stream into
// 1460-byte arrivals (a full Ethernet segment), so most arrivals end inside a
// message and the decoder keeps and completes the tail.
#include "core/plainstreamtarget.h"
#include "core/sound/soundbank.h"
#include "core/strips/streamdecoder.h"
#include "support/stripsimulator.h"

#include "support/silentsounddevice.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <random>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMessageCount = 20000;
constexpr qsizetype kSegmentBytes = 1460;

struct Arrival
{
    int slot;
    QByteArray bytes;
};

// One message of the mix for a strip, its values drawn at random.
QByteArray nextMessage(std::mt19937 &random)
{
    using Sim = StripSimulator;
    const auto pick = [&random](int count) {
        return int(random() % unsigned(count));
    };
    const int kind = pick(1000);
    // A sound now and then; most messages carry none.
    const int sound = pick(8) == 0 ? pick(kSoundTypeCount) : Sim::kNoSound;
    if (kind < 550)
        return Sim::clockMessage({.minutes = pick(4),
                                  .seconds = pick(60),
                                  .fraction = pick(10),
                                  .period = 1 + pick(3),
                                  .soundCode = sound,
                                  .nonCombat = pick(3)});
    if (kind < 850)
        return Sim::scoreboardMessage({.clockWhite = pick(2) == 0,
                                       .leftPriority = pick(10) == 0,
                                       .leftCard = pick(3),
                                       .rightCard = pick(3),
                                       .periodMode = 1 + pick(3),
                                       .leftScore = pick(16),
                                       .rightScore = pick(16),
                                       .weapon = pick(3),
                                       .soundCode = sound});
    if (kind < 990)
        return Sim::touchLightMessage({.leftValid = pick(2) == 0,
                                       .rightOffTarget = pick(4) == 0,
                                       .leftBlocking = pick(3) == 0,
                                       .soundCode = sound});
    if (kind < 996)
        return Sim::boutInfoMessage({.format = 1 + pick(7),
                                     .boutsToGo = pick(10),
                                     .dataPath = u"\\\\STRIP%1\\data\\tournament"_s.arg(pick(80)),
                                     .leftName = u"LEFTNAME Firstname"_s,
                                     .leftCountry = u"FRA"_s,
                                     .leftClub = u"Club d'Escrime"_s,
                                     .rightName = u"RIGHTNAME Firstname"_s,
                                     .rightCountry = u"ITA"_s,
                                     .rightClub = u"Circolo Scherma"_s});
    if (kind < 998)
        return Sim::listPathMessage(u"\\\\STRIP1\\data\\lists\\pool-%1.lst"_s.arg(pick(20)));
    return Sim::restBreakMessage(pick(2) == 0 ? u"01:00"_s : u"00:00"_s);
}

std::vector<Arrival> messagePerArrival()
{
    std::mt19937 random(12345);
    std::vector<Arrival> arrivals;
    for (int i = 0; i < kMessageCount; ++i)
        arrivals.push_back({1 + int(random() % kStripSlotCount), nextMessage(random)});
    return arrivals;
}

// Each strip's messages as one stream, cut into segments, the strips' segments interleaved.
std::vector<Arrival> segmentArrivals()
{
    std::vector<QByteArray> streams(kStripSlotCount + 1);
    for (const Arrival &arrival : messagePerArrival())
        streams[std::size_t(arrival.slot)] += arrival.bytes;
    std::vector<Arrival> arrivals;
    for (qsizetype offset = 0;; offset += kSegmentBytes) {
        bool any = false;
        for (int slot = 1; slot <= kStripSlotCount; ++slot) {
            const QByteArray &stream = streams[std::size_t(slot)];
            if (offset < stream.size()) {
                arrivals.push_back({slot, stream.mid(offset, kSegmentBytes)});
                any = true;
            }
        }
        if (!any)
            return arrivals;
    }
}

void decodeArrivals(benchmark::State &state, const std::vector<Arrival> &arrivals)
{
    PlainStreamTarget target;
    for (int slot = 1; slot <= kStripSlotCount; ++slot)
        target.addRepeater(slot);
    SilentSoundDevice device;
    SoundSlots slots(device);
    SoundBank bank(slots);
    bank.loadSoundBank(u"/sounds/"_s);
    StreamDecoder decoder(target, &bank);

    for (auto _ : state) {
        for (const Arrival &arrival : arrivals)
            decoder.processStripMessages(arrival.slot, arrival.bytes);
    }
    for (int slot = 1; slot <= kStripSlotCount; ++slot) {
        if (decoder.pendingBytes(slot) != 0) {
            state.SkipWithError("a message was left undecoded");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kMessageCount);
    state.SetBytesProcessed(state.iterations() * [&arrivals] {
        int64_t bytes = 0;
        for (const Arrival &arrival : arrivals)
            bytes += arrival.bytes.size();
        return bytes;
    }());
}

void BM_MessagePerArrival(benchmark::State &state)
{
    decodeArrivals(state, messagePerArrival());
}
BENCHMARK(BM_MessagePerArrival)->Unit(benchmark::kMillisecond);

void BM_SegmentArrivals(benchmark::State &state)
{
    decodeArrivals(state, segmentArrivals());
}
BENCHMARK(BM_SegmentArrivals)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Bout infos let pending events run, as they do in the program.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
