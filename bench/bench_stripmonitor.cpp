// The strip monitor against a full room of 80 simulated strip PCs on loopback:
// how long the room takes to register, what a steady stream of call datagrams
// costs the monitor's process, what the scoreboard streams of a busy room cost
// it, end to end through the stream decoder and the program's own windows
// (the grid and four repeater windows, drawn on Qt's offscreen platform), and
// how the room fares while one strip floods its data connection.
//
// Registration runs monitor and strips in this process. For the loads the
// strips run in a child process (this same program started with --fleet-child),
// so the CPU time this process spends is the monitor's alone.
//
// Read the loads from their counters: cpu_percent is this process's CPU time
// over the window as a share of one core (the CPU column is Google Benchmark's
// own, the main thread over the whole run, set-up included). calls_logged must
// match calls_sent; messages_decoded must match messages_sent and mismatches
// must be 0; otherwise the run is reported as an error. The ledger that checks
// every message runs in the measured process; check_ms is its time, and
// monitor_cpu_percent the share of one core without it. The flood load also
// fails when the event loop stood still over 50 ms (worst_gap_ms, between
// ticks of a 5 ms timer) or resident memory grew 20 MB or more
// (rss_growth_mb); paints counts the windows' paint events.
//
// Options besides Google Benchmark's own:
//   --call_seconds=N     length of the call load window (default 30; also
//                        BENCH_CALL_SECONDS in the environment)
//   --stream_seconds=N   length of the stream and flood load windows (default
//                        30; also BENCH_STREAM_SECONDS in the environment)
#include "benchargs.h"
#include "benchfleet.h"
#include "benchwindows.h"
#include "core/plainstreamtarget.h"
#include "core/sound/soundbank.h"
#include "core/sound/soundslots.h"
#include "core/strips/repeaterstate.h"
#include "core/strips/streamdecoder.h"
#include "core/strips/streamtarget.h"
#include "core/strips/stripmonitor.h"
#include "streamledger.h"
#include "support/loopwatch.h"
#include "support/stripsimulator.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;
using fleet::kRoomSize;

namespace {

int g_callSeconds = 30;
int g_streamSeconds = 30;

// Wall time from the first of 80 back-to-back announcements until the monitor
// holds all 80 data connections and every strip has its FF 00.
void BM_RegisterRoom(benchmark::State &state)
{
    double worstMs = 0;
    for (auto _ : state) {
        QString error;
        std::unique_ptr<StripMonitor> monitor = fleet::startMonitor(&error);
        auto room = std::make_unique<fleet::Room>();
        if (!monitor || !room->listenAll(&error)) {
            state.SkipWithError(error.toLocal8Bit().constData());
            break;
        }

        QElapsedTimer clock;
        clock.start();
        const bool announced = room->announceAll(&error);
        const bool done = announced && fleet::spinUntil(
                                           [&] {
                                               return room->requestedCount() == kRoomSize &&
                                                      fleet::connectedSlots(*monitor) == kRoomSize;
                                           },
                                           fleet::kRegisterTimeoutMs);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        worstMs = std::max(worstMs, seconds * 1000);

        if (!done || fleet::registeredSlots(*monitor) != kRoomSize) {
            if (error.isEmpty())
                error = u"after %1 ms: %2 slots registered, %3 connected, %4 strips asked for data"_s
                            .arg(qint64(seconds * 1000))
                            .arg(fleet::registeredSlots(*monitor))
                            .arg(fleet::connectedSlots(*monitor))
                            .arg(room->requestedCount());
            state.SkipWithError(error.toLocal8Bit().constData());
            break;
        }

        // Everything closed before the next run, so the ports are free again.
        monitor->shutdown();
        monitor.reset();
        room.reset();
        fleet::settle();
    }
    state.counters["strips"] = kRoomSize;
    state.counters["worst_ms"] = worstMs;
}
BENCHMARK(BM_RegisterRoom)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Call load child: each strip sends one call datagram a second, cycling
// through the four call texts.
int runCallChild(int seconds)
{
    return fleet::runChild(seconds, 1, 5, [](int, StripSimulator &strip, int round) {
        const QString number = QString::number(strip.strip());
        switch (round % 4) {
        case 0:
            return strip.sendCall(u"Med to Strip "_s + number);
        case 1:
            return strip.sendCall(u"Cancel Med"_s);
        case 2:
            return strip.sendCall(u"Tech to Strip "_s + number);
        default:
            return strip.sendCall(u"Cancel Tech"_s);
        }
    });
}

// The monitor's CPU time while 80 connected strips each send one call per
// second, as a share of one core.
void BM_CallLoad(benchmark::State &state)
{
    for (auto _ : state) {
        QString error;
        std::unique_ptr<StripMonitor> monitor = fleet::startMonitor(&error);
        if (!monitor) {
            state.SkipWithError(error.toLocal8Bit().constData());
            break;
        }
        qint64 logChanges = 0;
        QObject::connect(monitor.get(), &StripMonitor::callLogAppended, monitor.get(), [&] { ++logChanges; });

        qint64 logAtStart = 0;
        fleet::WindowHooks hooks;
        hooks.opened = [&] {
            logAtStart = logChanges;
        };
        hooks.drained = [&](const fleet::Window &w) {
            return logChanges - logAtStart >= w.sent;
        };
        const fleet::Window window = fleet::runWindow(*monitor, u"calls"_s, g_callSeconds, hooks);
        const qint64 logged = logChanges - logAtStart;

        if (const QString failure = window.failure(); !failure.isEmpty()) {
            state.SkipWithError(failure.toLocal8Bit().constData());
            break;
        }
        fleet::reportWindow(state, window);
        state.counters["calls_sent"] = double(window.sent);
        state.counters["calls_logged"] = double(logged);
        if (logged != window.sent) {
            const QString message = u"%1 calls sent, %2 logged"_s.arg(window.sent).arg(logged);
            state.SkipWithError(message.toLocal8Bit().constData());
            break;
        }

        monitor->shutdown();
        monitor.reset();
        fleet::settle();
    }
}
BENCHMARK(BM_CallLoad)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

// ---------------------------------------------------------------------------
// Stream load: the strips send what fleet::plannedMessage() says, which this
// process knows as well as the child does.

using fleet::encode;
using fleet::kBoutShapes;
using fleet::kStreamRate;
using fleet::listPathOf;
using fleet::MessageKind;
using fleet::PlannedMessage;
using fleet::soundCodeOf;
using fleet::StreamLedger;
using Sim = StripSimulator;

constexpr int kStreamTickMs = 1; // the child's sends stay close to their times

// Stream load child. A message with strings goes out in two writes, its rest
// with the strip's next message, so the monitor also meets messages that
// arrive in pieces. The last message of a run never has strings.
fleet::RoundSender streamSender()
{
    auto rests = std::make_shared<std::vector<QByteArray>>(kRoomSize);
    return [rests](int index, StripSimulator &strip, int message) {
        const PlannedMessage p = fleet::plannedMessage(index, message);
        const QByteArray bytes = encode(index, p);
        QByteArray out = std::exchange((*rests)[std::size_t(index)], QByteArray());
        if (p.kind == MessageKind::BoutInfo || p.kind == MessageKind::ListPath) {
            out += bytes.first(bytes.size() / 2);
            (*rests)[std::size_t(index)] = bytes.sliced(bytes.size() / 2);
        } else {
            out += bytes;
        }
        return strip.sendData(out);
    };
}

int runStreamChild(int seconds)
{
    return fleet::runChild(seconds, kStreamRate, kStreamTickMs, streamSender());
}

// Plays nothing and counts what it was asked to play.
class CountingDevice final : public SoundDevice
{
public:
    std::optional<BufferId> createBufferFromFile(const QString &, bool) override { return m_next++; }
    void play(BufferId) override { ++m_plays; }
    void stop(BufferId) override {}
    void setVolume(BufferId, int) override {}
    qint64 plays() const { return m_plays; }

private:
    BufferId m_next = 0;
    qint64 m_plays = 0;
};

// The monitor as the program runs it under a stream load: a sound bank that
// only counts, the stream decoder, the program's grid and repeater windows
// drawn on the offscreen platform, and the ledger that checks every message.
class StreamRig final
{
public:
    StreamRig(std::unique_ptr<StripMonitor> monitor, int perStrip, int floodSlot = 0)
        : m_monitor(std::move(monitor)), m_slots(m_device), m_bank(m_slots),
          m_decoder(std::make_unique<MonitorStreamTarget>(*m_monitor), &m_bank),
          m_ledger(*m_monitor, m_decoder, perStrip, floodSlot), m_windows(*m_monitor, m_bank)
    {
        m_bank.loadSoundBank(u"/sounds/"_s);
        m_monitor->setSoundBank(&m_bank);
        m_monitor->setStreamHandler(
            [this](int slot, const QByteArray &bytes) { m_ledger.arrival(slot, bytes); });
        QObject::connect(m_monitor.get(), &StripMonitor::dataStreamRestarted, &m_decoder,
                         &StreamDecoder::resetSlot);
    }
    ~StreamRig()
    {
        m_monitor->shutdown();
        m_monitor->setStreamHandler({});
        m_monitor->setSoundBank(nullptr);
    }

    StripMonitor &monitor() { return *m_monitor; }
    StreamLedger &ledger() { return m_ledger; }
    fleet::BenchWindows &windows() { return m_windows; }

    // Every message the strips sent decoded, and right; the sounds they
    // asked for played.
    void closeLedger()
    {
        m_ledger.close();
        if (m_device.plays() != m_ledger.soundsSent())
            m_ledger.fail(0, u"%1 sounds sent, %2 played"_s.arg(m_ledger.soundsSent()).arg(m_device.plays()));
    }

    // Counters of the check; an error text when it failed.
    QString report(benchmark::State &state, const fleet::Window &window, qint64 planned)
    {
        // The ledger's checks run in this process too; without them, what
        // the monitor itself cost.
        const double checkSeconds = m_ledger.takeCheckSeconds();
        state.counters["check_ms"] = checkSeconds * 1000;
        state.counters["monitor_cpu_percent"] = (window.cpuSeconds - checkSeconds) / window.wallSeconds * 100;
        state.counters["messages_sent"] = double(window.sent);
        state.counters["messages_decoded"] = double(m_ledger.decoded());
        state.counters["mismatches"] = double(m_ledger.mismatches());
        state.counters["arrivals"] = double(m_ledger.arrivals());
        state.counters["sounds_sent"] = double(m_ledger.soundsSent());
        state.counters["sounds_played"] = double(m_device.plays());
        state.counters["paints"] = double(m_windows.takePaints());
        if (window.sent == planned && m_ledger.decoded() == window.sent && m_ledger.mismatches() == 0)
            return {};
        return u"%1 of %2 messages sent, %3 decoded, %4 mismatches (first: %5)"_s.arg(window.sent)
            .arg(planned)
            .arg(m_ledger.decoded())
            .arg(m_ledger.mismatches())
            .arg(m_ledger.firstMismatch());
    }

private:
    std::unique_ptr<StripMonitor> m_monitor;
    CountingDevice m_device;
    SoundSlots m_slots;
    SoundBank m_bank;
    StreamDecoder m_decoder;
    StreamLedger m_ledger;
    fleet::BenchWindows m_windows;
};

// The repeaters a user watches while the loads run: a few windows open.
const QList<int> kShownRepeaters = {1, 2, 3, 4};

// What a load adds to the stream loads' shared run: steps at the window's
// start and end, and counters and checks of its own (an error text when one
// fails).
struct LoadExtras
{
    std::function<void()> opened;
    std::function<void(StreamRig &)> closing;
    std::function<QString(benchmark::State &, const fleet::Window &)> report;
};

// The monitor, its windows (four repeaters shown) and the ledger through one
// window of the child's mode; the strips but the flooding one stream, and
// every message they send must be decoded, and decoded right.
void runStreamLoad(benchmark::State &state, const QString &mode, int floodSlot, const LoadExtras &extras)
{
    for (auto _ : state) {
        QString error;
        std::unique_ptr<StripMonitor> started = fleet::startMonitor(&error);
        if (!started) {
            state.SkipWithError(error.toLocal8Bit().constData());
            break;
        }
        const int perStrip = g_streamSeconds * kStreamRate;
        auto rig = std::make_unique<StreamRig>(std::move(started), perStrip, floodSlot);

        fleet::WindowHooks hooks;
        hooks.opened = [&] {
            rig->ledger().open();
            rig->windows().showRepeaters(kShownRepeaters);
            rig->windows().takePaints();
            if (extras.opened)
                extras.opened();
        };
        hooks.drained = [&](const fleet::Window &w) {
            return rig->ledger().decoded() >= w.sent;
        };
        hooks.closing = [&] {
            if (extras.closing)
                extras.closing(*rig);
            rig->closeLedger();
        };
        const fleet::Window window = fleet::runWindow(rig->monitor(), mode, g_streamSeconds, hooks);

        if (const QString failure = window.failure(); !failure.isEmpty()) {
            state.SkipWithError(failure.toLocal8Bit().constData());
            break;
        }
        fleet::reportWindow(state, window);
        const int streaming = floodSlot > 0 ? kRoomSize - 1 : kRoomSize;
        QString failure = rig->report(state, window, qint64(streaming) * perStrip);
        if (failure.isEmpty() && extras.report)
            failure = extras.report(state, window);
        if (!failure.isEmpty()) {
            state.SkipWithError(failure.toLocal8Bit().constData());
            break;
        }
        rig.reset();
        fleet::settle();
    }
}

// The monitor's CPU time while 80 connected strips each send 25 scoreboard
// messages a second through the stream decoder, as a share of one core,
// with the grid and four repeater windows drawn as the user sees them; and
// proof that every message was decoded, and decoded right.
void BM_StreamLoad(benchmark::State &state)
{
    runStreamLoad(state, u"stream"_s, 0, {});
}
BENCHMARK(BM_StreamLoad)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

// ---------------------------------------------------------------------------
// Flood load: strip 1 sends as fast as loopback takes it while the other 79
// send the stream load.

int runFloodChild(int seconds)
{
    return fleet::runChild(seconds, kStreamRate, kStreamTickMs, streamSender(), fleet::floodPattern());
}

constexpr int kFloodSlot = 1;
constexpr double kLongestBlockMs = 50;
constexpr double kMostGrowthMb = 20;

// One strip floods its data connection while the room goes on, the flooding
// strip's repeater window among those shown: every message of the other 79
// decoded and right, the event loop never held up over 50 ms (the worst gap
// between two 5 ms ticks), resident memory growing less than 20 MB.
void BM_FloodLoad(benchmark::State &state)
{
    LoopWatch watch(5);
    qint64 floodTaken = 0;
    LoadExtras extras;
    extras.opened = [&] {
        watch.start();
    };
    extras.closing = [&](StreamRig &rig) {
        watch.stop();
        floodTaken = rig.ledger().received(kFloodSlot);
    };
    extras.report = [&](benchmark::State &s, const fleet::Window &window) {
        s.counters["worst_gap_ms"] = watch.worstGapMs();
        const double growthMb = double(watch.growthBytes()) / (1024 * 1024);
        s.counters["rss_growth_mb"] = growthMb;
        // What the flooding strip sent, and what the monitor took of it
        // while serving the room; the rest waited in the kernel.
        s.counters["flood_sent_mb"] = double(window.floodBytes) / (1024 * 1024);
        s.counters["flood_taken_mb"] = double(floodTaken) / (1024 * 1024);
        if (watch.worstGapMs() > kLongestBlockMs)
            return u"the event loop stood still for %1 ms"_s.arg(watch.worstGapMs());
        if (growthMb > kMostGrowthMb)
            return u"resident memory grew %1 MB"_s.arg(growthMb);
        return QString();
    };
    runStreamLoad(state, u"flood"_s, kFloodSlot, extras);
}
BENCHMARK(BM_FloodLoad)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);


} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], fleet::kChildFlag) == 0) {
        QCoreApplication app(argc, argv);
        const int seconds = std::atoi(argv[3]);
        if (seconds < 1 || seconds > 3600)
            return 2;
        if (std::strcmp(argv[2], "calls") == 0)
            return runCallChild(seconds);
        if (std::strcmp(argv[2], "stream") == 0)
            return runStreamChild(seconds);
        if (std::strcmp(argv[2], "flood") == 0)
            return runFloodChild(seconds);
        return 2;
    }
    if (!takeSeconds(argc, argv, "--call_seconds=", "BENCH_CALL_SECONDS", g_callSeconds) ||
        !takeSeconds(argc, argv, "--stream_seconds=", "BENCH_STREAM_SECONDS", g_streamSeconds))
        return 2;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The windows are drawn for real, off any screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
