// The strip monitor against a full room of 80 simulated strip PCs on loopback:
// how long the room takes to register, what a steady stream of call datagrams
// costs the monitor's process, and what the scoreboard streams of a busy room
// cost it, end to end through the stream decoder.
//
// Registration runs monitor and strips in this process. For the two loads the
// strips run in a child process (this same program started with --fleet-child),
// so the CPU time this process spends is the monitor's alone.
//
// Read the loads from their counters: cpu_percent is this process's CPU time
// over the window as a share of one core (the CPU column is Google Benchmark's
// own, the main thread over the whole run, set-up included). calls_logged must
// match calls_sent; messages_decoded must match messages_sent and mismatches
// must be 0; otherwise the run is reported as an error.
//
// Options besides Google Benchmark's own:
//   --call_seconds=N     length of the call load window (default 30; also
//                        BENCH_CALL_SECONDS in the environment)
//   --stream_seconds=N   length of the stream load window (default 30; also
//                        BENCH_STREAM_SECONDS in the environment)
#include "benchfleet.h"
#include "core/plainstreamtarget.h"
#include "core/sound/soundbank.h"
#include "core/sound/soundslots.h"
#include "core/strips/repeaterstate.h"
#include "core/strips/streamdecoder.h"
#include "core/strips/streamtarget.h"
#include "core/strips/stripmonitor.h"
#include "support/stripsimulator.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
        hooks.drained = [&](qint64 sent) {
            return logChanges - logAtStart >= sent;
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
using Sim = StripSimulator;

constexpr int kStreamTickMs = 1; // the child's sends stay close to their times

// Stream load child. A message with strings goes out in two writes, its rest
// with the strip's next message, so the monitor also meets messages that
// arrive in pieces. The last message of a run never has strings.
int runStreamChild(int seconds)
{
    std::vector<QByteArray> rests(kRoomSize);
    return fleet::runChild(seconds, kStreamRate, kStreamTickMs,
                           [&rests](int index, StripSimulator &strip, int message) {
                               const PlannedMessage p = fleet::plannedMessage(index, message);
                               const QByteArray bytes = encode(index, p);
                               QByteArray out = std::exchange(rests[std::size_t(index)], QByteArray());
                               if (p.kind == MessageKind::BoutInfo || p.kind == MessageKind::ListPath) {
                                   out += bytes.first(bytes.size() / 2);
                                   rests[std::size_t(index)] = bytes.sliced(bytes.size() / 2);
                               } else {
                                   out += bytes;
                               }
                               return strip.sendData(out);
                           });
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

const QString &numberText(int value)
{
    static const std::array<QString, 256> texts = [] {
        std::array<QString, 256> made;
        for (int i = 0; i < 256; ++i)
            made[std::size_t(i)] = QString::number(i);
        return made;
    }();
    return texts[std::size_t(value & 0xFF)];
}

constexpr int kKindCount = int(MessageKind::ListPath) + 1;
using Redraws = std::array<std::array<int, kKindCount>, kBoutShapes.size()>;

// How often a slot's repeater redraws for one message of each kind, for
// each bout shape, measured on a decoder and repeater of their own: bytes
// the decoder took but threw away redraw nothing, and the ledger need not
// know how each message redraws.
Redraws redrawsPerMessage()
{
    Redraws redraws{};
    for (int index = 0; index < int(kBoutShapes.size()); ++index) {
        PlainStreamTarget target;
        int count = 0;
        RepeaterState &repeater = target.addRepeater(1);
        QObject::connect(&repeater, &RepeaterState::changed, &repeater, [&count] { ++count; });
        StreamDecoder decoder(target, nullptr);
        // The first ten seconds have every kind.
        for (int message = 0; message < 10 * kStreamRate; ++message) {
            const PlannedMessage p = fleet::plannedMessage(index, message);
            count = 0;
            decoder.processStripMessages(1, encode(index, p));
            redraws[std::size_t(index)][std::size_t(p.kind)] = count;
        }
    }
    return redraws;
}

// Stands between the monitor and the decoder. After every arrival it counts
// the messages the decoder has taken from the slot's stream: they must end
// exactly where the bytes it has taken end, the slot's repeater must have
// redrawn for each as often as such a message makes it, and the monitor must
// show what the latest of them said. Most arrivals carry one message, so
// nearly every message is checked on its own.
class StreamLedger final
{
public:
    StreamLedger(const StripMonitor &monitor, StreamDecoder &decoder, int perStrip)
        : m_monitor(monitor), m_decoder(decoder), m_perStrip(perStrip), m_redrawsPer(redrawsPerMessage())
    {
        for (int index = 0; index < kRoomSize; ++index) {
            const Sim::BoutInfo info = fleet::boutInfoOf(index);
            m_bouts[std::size_t(index + 1)] = {info.leftName, info.rightName,
                                               info.dataPath.left(info.dataPath.indexOf(u'\\', 2)),
                                               QString::number(info.boutsToGo)};
        }
        QObject::connect(&monitor, &StripMonitor::dataStreamRestarted, &m_context,
                         [this](int slot) { restarted(slot); });
    }

    // Only redraws made while a slot's arrival is decoded count: those are
    // the messages'.
    void open()
    {
        for (int slot = 1; slot <= kRoomSize; ++slot) {
            if (RepeaterState *repeater = m_monitor.repeater(slot)) {
                Slot &s = m_slots[std::size_t(slot)];
                QObject::connect(repeater, &RepeaterState::changed, &m_context, [&s] {
                    if (s.depth > 0)
                        ++s.redraws;
                });
            } else {
                fail(slot, u"no repeater"_s);
            }
        }
        m_open = true;
    }

    void arrival(int slot, const QByteArray &bytes)
    {
        Slot &s = m_slots[std::size_t(slot)];
        s.received += bytes.size();
        ++m_arrivals;
        // A bout info lets events run; an arrival for the same slot in there
        // is decoded by the call already running, and checked after it.
        ++s.depth;
        m_decoder.processStripMessages(slot, bytes);
        if (--s.depth == 0)
            check(slot, s, false);
    }

    void restarted(int slot)
    {
        if (m_open)
            fail(slot, u"the data stream restarted"_s);
        Slot &s = m_slots[std::size_t(slot)];
        s.received = s.decodedEnd = 0;
        s.decoded = s.redraws = s.expectedRedraws = 0;
    }

    // While the strips are still connected.
    void close()
    {
        for (int slot = 1; slot <= kRoomSize; ++slot) {
            Slot &s = m_slots[std::size_t(slot)];
            check(slot, s, true);
            if (s.decoded != m_perStrip)
                fail(slot, u"%1 of %2 messages decoded"_s.arg(s.decoded).arg(m_perStrip));
        }
        m_open = false;
    }

    qint64 decoded() const
    {
        qint64 total = 0;
        for (const Slot &s : m_slots)
            total += s.decoded;
        return total;
    }
    qint64 arrivals() const { return m_arrivals; }
    qint64 soundsSent() const { return m_sounds; }
    qint64 mismatches() const { return m_mismatches; }
    const QString &firstMismatch() const { return m_firstMismatch; }
    // Slot 0 for what belongs to no slot.
    void fail(int slot, const QString &what)
    {
        if (m_mismatches++ == 0)
            m_firstMismatch = slot > 0 ? u"slot %1: %2"_s.arg(slot).arg(what) : what;
    }

private:
    struct Slot
    {
        qint64 received = 0;   // bytes handed to the decoder
        qint64 decodedEnd = 0; // where the messages counted so far end
        int decoded = 0;
        int depth = 0;
        qint64 redraws = 0;
        qint64 expectedRedraws = 0;
        bool boutInfo = false;
        std::optional<Sim::Scoreboard> scoreboard;
        std::optional<Sim::TouchLights> lights;
        std::optional<Sim::Clock> clock;
        QString listPath;
    };
    // What the bout info of a slot's strip says, made once.
    struct Bout
    {
        QString leftName;
        QString rightName;
        QString hostPrefix;
        QString boutsToGo;
    };

    void check(int slot, Slot &s, bool final)
    {
        const int index = slot - 1;
        const qint64 taken = s.received - m_decoder.pendingBytes(slot);
        while (s.decoded < m_perStrip) {
            const PlannedMessage p = fleet::plannedMessage(index, s.decoded);
            const qsizetype size = encode(index, p).size();
            if (s.decodedEnd + size > taken)
                break;
            s.decodedEnd += size;
            ++s.decoded;
            s.expectedRedraws += m_redrawsPer[std::size_t(index) % kBoutShapes.size()][std::size_t(p.kind)];
            m_sounds += soundCodeOf(p) < kSoundTypeCount ? 1 : 0;
            switch (p.kind) {
            case MessageKind::BoutInfo:
                s.boutInfo = true;
                break;
            case MessageKind::Scoreboard:
                s.scoreboard = p.scoreboard;
                break;
            case MessageKind::TouchLights:
                s.lights = p.lights;
                break;
            case MessageKind::Clock:
                s.clock = p.clock;
                break;
            case MessageKind::ListPath:
                s.listPath = listPathOf(index, p.listNumber);
                break;
            }
        }
        if (s.decodedEnd != taken)
            fail(slot, u"the decoder took %1 bytes, messages end at %2"_s.arg(taken).arg(s.decodedEnd));
        else if (final && taken != s.received)
            fail(slot, u"%1 bytes left undecoded"_s.arg(s.received - taken));
        else if (s.redraws != s.expectedRedraws)
            fail(slot, u"%1 redraws for messages 0..%2, %3 expected"_s.arg(s.redraws)
                           .arg(s.decoded - 1)
                           .arg(s.expectedRedraws));
        else if (const QString wrong = differences(slot, s); !wrong.isEmpty())
            fail(slot, u"after message %1: %2"_s.arg(s.decoded - 1).arg(wrong));
    }

    // What the monitor shows that the messages decoded so far did not say.
    QString differences(int slot, const Slot &s) const
    {
        const RepeaterState *repeater = m_monitor.repeater(slot);
        if (!repeater)
            return u"no repeater"_s;
        const RepeaterValues &v = repeater->values();
        const RepeaterControls &c = repeater->controls();
        const StripTables &t = m_monitor.tables();
        const auto i = std::size_t(slot);
        if (s.boutInfo) {
            const Bout &bout = m_bouts[i];
            if (t.format[i] != fleet::boutShapeOf(slot - 1).format)
                return u"format %1"_s.arg(t.format[i]);
            if (c[RepeaterLabel::LeftName].text != bout.leftName ||
                c[RepeaterLabel::RightName].text != bout.rightName || !c[RepeaterLabel::LeftName].visible)
                return u"names"_s;
            if (t.info[i].hostPrefix != bout.hostPrefix)
                return u"host prefix"_s;
            if (m_monitor.cell(slot).boutsToGo != bout.boutsToGo)
                return u"bouts to go"_s;
        }
        if (const auto &b = s.scoreboard) {
            static constexpr std::array kWeapons = {RepeaterPicture::Foil, RepeaterPicture::Epee,
                                                    RepeaterPicture::Saber};
            if (c[RepeaterLabel::ScoreLeft].text != numberText(b->leftScore) ||
                c[RepeaterLabel::ScoreRight].text != numberText(b->rightScore))
                return u"scores %1-%2"_s.arg(c[RepeaterLabel::ScoreLeft].text,
                                             c[RepeaterLabel::ScoreRight].text);
            if (v.leftCard != b->leftCard || v.rightCard != b->rightCard)
                return u"cards"_s;
            if (v.stripPeriodMode != b->periodMode || t.periodMode[i] != b->periodMode)
                return u"period mode"_s;
            if (c.weapon != kWeapons[std::size_t(b->weapon)])
                return u"weapon"_s;
        }
        if (const auto &l = s.lights) {
            if (v.touchLightFlags[0] != l->leftValid || v.touchLightFlags[3] != l->rightValid)
                return u"touch lights"_s;
        }
        if (const auto &k = s.clock) {
            if (v.clockMinutes != k->minutes || v.clockSeconds != k->seconds ||
                v.clockFraction != k->fraction)
                return u"clock %1:%2.%3"_s.arg(v.clockMinutes).arg(v.clockSeconds).arg(v.clockFraction);
            if (v.stripCurrentPeriod != k->period || t.currentPeriod[i] != k->period)
                return u"period %1"_s.arg(t.currentPeriod[i]);
        }
        if (t.listPath[i] != s.listPath)
            return u"list path"_s;
        return {};
    }

    const StripMonitor &m_monitor;
    StreamDecoder &m_decoder;
    const int m_perStrip;
    const Redraws m_redrawsPer;
    std::array<Slot, kStripTableSize> m_slots{};
    std::array<Bout, kStripTableSize> m_bouts{};
    bool m_open = false;
    qint64 m_arrivals = 0;
    qint64 m_sounds = 0;
    qint64 m_mismatches = 0;
    QString m_firstMismatch;
    QObject m_context; // the ledger's connections end with it
};

// The monitor's CPU time while 80 connected strips each send 25 scoreboard
// messages a second through the stream decoder, as a share of one core; and
// proof that every message was decoded, and decoded right.
void BM_StreamLoad(benchmark::State &state)
{
    for (auto _ : state) {
        QString error;
        std::unique_ptr<StripMonitor> monitor = fleet::startMonitor(&error);
        if (!monitor) {
            state.SkipWithError(error.toLocal8Bit().constData());
            break;
        }
        // Installed as the program installs it, with a sound bank that only counts.
        CountingDevice device;
        SoundSlots slots(device);
        SoundBank bank(slots);
        bank.loadSoundBank(u"/sounds/"_s);
        monitor->setSoundBank(&bank);
        StreamDecoder decoder(std::make_unique<MonitorStreamTarget>(*monitor), &bank);
        const int perStrip = g_streamSeconds * kStreamRate;
        StreamLedger ledger(*monitor, decoder, perStrip);
        monitor->setStreamHandler(
            [&ledger](int slot, const QByteArray &bytes) { ledger.arrival(slot, bytes); });
        QObject::connect(monitor.get(), &StripMonitor::dataStreamRestarted, &decoder,
                         &StreamDecoder::resetSlot);

        fleet::WindowHooks hooks;
        hooks.opened = [&] {
            ledger.open();
        };
        hooks.drained = [&](qint64 sent) {
            return ledger.decoded() >= sent;
        };
        hooks.closing = [&] {
            ledger.close();
            if (device.plays() != ledger.soundsSent())
                ledger.fail(0, u"%1 sounds sent, %2 played"_s.arg(ledger.soundsSent()).arg(device.plays()));
        };
        const fleet::Window window = fleet::runWindow(*monitor, u"stream"_s, g_streamSeconds, hooks);

        monitor->shutdown();
        monitor->setStreamHandler({});
        if (const QString failure = window.failure(); !failure.isEmpty()) {
            state.SkipWithError(failure.toLocal8Bit().constData());
            break;
        }
        fleet::reportWindow(state, window);
        const qint64 planned = qint64(kRoomSize) * perStrip;
        state.counters["messages_sent"] = double(window.sent);
        state.counters["messages_decoded"] = double(ledger.decoded());
        state.counters["mismatches"] = double(ledger.mismatches());
        state.counters["arrivals"] = double(ledger.arrivals());
        state.counters["sounds_sent"] = double(ledger.soundsSent());
        state.counters["sounds_played"] = double(device.plays());
        if (window.sent != planned || ledger.decoded() != window.sent || ledger.mismatches() != 0) {
            const QString message =
                u"%1 of %2 messages sent, %3 decoded, %4 mismatches (first: %5)"_s.arg(window.sent)
                    .arg(planned)
                    .arg(ledger.decoded())
                    .arg(ledger.mismatches())
                    .arg(ledger.firstMismatch());
            state.SkipWithError(message.toLocal8Bit().constData());
            break;
        }

        monitor.reset();
        fleet::settle();
    }
}
BENCHMARK(BM_StreamLoad)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

// Takes --<name>=N out of the arguments before Google Benchmark sees them.
bool takeSeconds(int &argc, char **argv, const char *prefix, const char *variable, int &seconds)
{
    if (const char *env = std::getenv(variable))
        seconds = std::atoi(env);
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0)
            seconds = std::atoi(argv[i] + std::strlen(prefix));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    if (seconds < 1 || seconds > 3600) {
        std::fprintf(stderr, "%s must be 1..3600\n", variable);
        return false;
    }
    return true;
}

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
        return 2;
    }
    if (!takeSeconds(argc, argv, "--call_seconds=", "BENCH_CALL_SECONDS", g_callSeconds) ||
        !takeSeconds(argc, argv, "--stream_seconds=", "BENCH_STREAM_SECONDS", g_streamSeconds))
        return 2;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
