// The strip monitor against a full room of 80 simulated strip PCs on loopback:
// how long the room takes to register, and what a steady stream of call
// datagrams costs the monitor's process.
//
// Registration runs monitor and strips in this process. For the call load the
// strips run in a child process (this same program started with --fleet-child),
// so the CPU time this process spends is the monitor's alone.
//
// Read the call load from its counters: cpu_percent is this process's CPU time
// over the window as a share of one core (the CPU column is Google Benchmark's
// own, the main thread over the whole run, set-up included), and calls_logged
// must match calls_sent, or the run is reported as an error.
//
// Options besides Google Benchmark's own:
//   --call_seconds=N   length of the call load window (default 30; also
//                      BENCH_CALL_SECONDS in the environment)
#include "core/strips/stripmonitor.h"
#include "core/strips/stripnumbering.h"
#include "support/stripsimulator.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRoomSize = kStripSlotCount;
constexpr int kFirstSelectStrip = 600; // slots 73..80 watch 600..607
constexpr int kCallPeriodMs = 1000;    // every strip sends one call per period
constexpr int kRegisterTimeoutMs = 10000;
constexpr const char *kFleetChildFlag = "--fleet-child";

int g_callSeconds = 30;

// The strip slot i + 1 watches once the select lists have their choices.
QList<int> roomStrips()
{
    QList<int> strips;
    for (int slot = 1; slot < kFirstSelectSlot; ++slot)
        strips.append(designStripNumber(slot));
    for (int list = 0; list < kSelectListCount; ++list)
        strips.append(kFirstSelectStrip + list);
    return strips;
}

// Every strip PC needs an address of its own: the monitor refuses a second
// strip announcing an address it already knows. 127.0.0.10 .. 127.0.0.89.
QHostAddress stripAddress(int index)
{
    return QHostAddress(quint32((127u << 24) | quint32(10 + index)));
}

double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The kernel's part of it: with one socket per slot, most of the cost is the
// event loop polling them all.
double processSystemSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop until done() holds or the time is up. done() is checked
// after every batch of events, so the moment it turns true is seen at once.
// One timer at the deadline bounds the wait: a ticking one would wake the
// process on its own and show up in the monitor's CPU time.
bool spinUntil(const std::function<bool()> &done, int timeoutMs)
{
    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &deadline, [&timedOut] { timedOut = true; });
    deadline.start(timeoutMs);
    while (!done()) {
        if (timedOut)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The monitor as a fresh start leaves it, with the eight select lists set.
std::unique_ptr<StripMonitor> startMonitor(QString *error)
{
    auto monitor = std::make_unique<StripMonitor>(QStringList());
    monitor->bindStartupSlots();
    monitor->fillStripSelectLists();
    for (int list = 0; list < kSelectListCount; ++list)
        monitor->cboStripSelectClick(list, kFirstSelectStrip + list);
    const QList<int> strips = roomStrips();
    for (int slot = 1; slot <= kRoomSize; ++slot) {
        const int strip = strips.at(slot - 1);
        if (!monitor->isListening(slot) || monitor->boundStripNumber(slot) != strip) {
            *error =
                u"slot %1 does not listen for strip %2 (status port %3 taken?)"_s.arg(slot).arg(strip).arg(
                    stripStatusPort(strip));
            return nullptr;
        }
    }
    return monitor;
}

// The 80 strip PCs, each on its own loopback address.
class Room final
{
public:
    Room()
    {
        const QList<int> strips = roomStrips();
        for (int i = 0; i < kRoomSize; ++i)
            m_strips.push_back(std::make_unique<StripSimulator>(strips.at(i), stripAddress(i)));
    }

    bool listenAll(QString *error)
    {
        for (const auto &strip : m_strips) {
            if (!strip->listen()) {
                *error = u"strip %1: %2"_s.arg(strip->strip()).arg(strip->errorString());
                return false;
            }
        }
        return true;
    }

    bool announceAll(QString *error)
    {
        for (const auto &strip : m_strips) {
            if (!strip->announce()) {
                *error = u"strip %1: %2"_s.arg(strip->strip()).arg(strip->errorString());
                return false;
            }
        }
        return true;
    }

    // Strips whose current connection began with the monitor's data request.
    int requestedCount() const
    {
        return int(std::count_if(m_strips.cbegin(), m_strips.cend(), [](const auto &strip) {
            return strip->isConnected() && strip->received().startsWith(StripMonitor::kDataRequest);
        }));
    }

    StripSimulator &at(int index) { return *m_strips.at(std::size_t(index)); }

private:
    std::vector<std::unique_ptr<StripSimulator>> m_strips;
};

int connectedSlots(const StripMonitor &monitor)
{
    int count = 0;
    for (int slot = 1; slot <= kRoomSize; ++slot)
        count += monitor.isDataConnected(slot) ? 1 : 0;
    return count;
}

int registeredSlots(const StripMonitor &monitor)
{
    int count = 0;
    for (int slot = 1; slot <= kRoomSize; ++slot)
        count +=
            monitor.tables().info[std::size_t(slot)].address == stripAddress(slot - 1).toString() ? 1 : 0;
    return count;
}

// Wall time from the first of 80 back-to-back announcements until the monitor
// holds all 80 data connections and every strip has its FF 00.
void BM_RegisterRoom(benchmark::State &state)
{
    double worstMs = 0;
    for (auto _ : state) {
        QString error;
        std::unique_ptr<StripMonitor> monitor = startMonitor(&error);
        auto room = std::make_unique<Room>();
        if (!monitor || !room->listenAll(&error)) {
            state.SkipWithError(error.toLocal8Bit().constData());
            break;
        }

        QElapsedTimer clock;
        clock.start();
        const bool announced = room->announceAll(&error);
        const bool done =
            announced &&
            spinUntil(
                [&] { return room->requestedCount() == kRoomSize && connectedSlots(*monitor) == kRoomSize; },
                kRegisterTimeoutMs);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        worstMs = std::max(worstMs, seconds * 1000);

        if (!done || registeredSlots(*monitor) != kRoomSize) {
            if (error.isEmpty())
                error = u"after %1 ms: %2 slots registered, %3 connected, %4 strips asked for data"_s
                            .arg(qint64(seconds * 1000))
                            .arg(registeredSlots(*monitor))
                            .arg(connectedSlots(*monitor))
                            .arg(room->requestedCount());
            state.SkipWithError(error.toLocal8Bit().constData());
            break;
        }

        // Everything closed before the next run, so the ports are free again.
        monitor->shutdown();
        monitor.reset();
        room.reset();
        settle();
    }
    state.counters["strips"] = kRoomSize;
    state.counters["worst_ms"] = worstMs;
}
BENCHMARK(BM_RegisterRoom)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The child: the 80 strips register, then each sends one call datagram per
// period for the given seconds, cycling through the four call texts. The
// strips' phases are spread over the period, as independent PCs' would be.
// It reports "start" and "done <sent>" on stdout.
int runFleetChild(int seconds)
{
    const auto complain = [](const QString &line) {
        std::fprintf(stderr, "fleet child: %s\n", line.toLocal8Bit().constData());
        return 3;
    };
    QString error;
    Room room;
    if (!room.listenAll(&error) || !room.announceAll(&error))
        return complain(error);
    if (!spinUntil([&] { return room.requestedCount() == kRoomSize; }, kRegisterTimeoutMs))
        return complain(u"only %1 strips were asked for data"_s.arg(room.requestedCount()));

    std::puts("start");
    std::fflush(stdout);

    const int rounds = seconds * 1000 / kCallPeriodMs;
    std::vector<int> nextRound(kRoomSize, 0);
    qint64 sent = 0;
    qint64 failed = 0;
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, &tick, [&] {
        const qint64 now = clock.elapsed();
        for (int i = 0; i < kRoomSize; ++i) {
            int &round = nextRound[std::size_t(i)];
            while (round < rounds && qint64(round) * kCallPeriodMs + i * kCallPeriodMs / kRoomSize <= now) {
                StripSimulator &strip = room.at(i);
                const QString number = QString::number(strip.strip());
                QString text;
                switch (round % 4) {
                case 0:
                    text = u"Med to Strip "_s + number;
                    break;
                case 1:
                    text = u"Cancel Med"_s;
                    break;
                case 2:
                    text = u"Tech to Strip "_s + number;
                    break;
                default:
                    text = u"Cancel Tech"_s;
                    break;
                }
                if (strip.sendCall(text))
                    ++sent;
                else
                    ++failed;
                ++round;
            }
        }
    });
    tick.start(5);
    const bool finished = spinUntil(
        [&] {
            return std::all_of(nextRound.cbegin(), nextRound.cend(), [rounds](int r) { return r >= rounds; });
        },
        seconds * 1000 + 5000);
    tick.stop();

    std::printf("done %lld\n", static_cast<long long>(sent));
    std::fflush(stdout);
    if (failed > 0)
        complain(u"%1 call datagrams could not be sent"_s.arg(failed));
    return finished ? 0 : complain(u"the calls did not finish in time"_s);
}

// The monitor's CPU time while 80 connected strips each send one call per
// second, as a share of one core.
void BM_CallLoad(benchmark::State &state)
{
    for (auto _ : state) {
        QString error;
        std::unique_ptr<StripMonitor> monitor = startMonitor(&error);
        if (!monitor) {
            state.SkipWithError(error.toLocal8Bit().constData());
            break;
        }
        qint64 logChanges = 0;
        QObject::connect(monitor.get(), &StripMonitor::callLogAppended, monitor.get(), [&] { ++logChanges; });

        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({QString::fromLatin1(kFleetChildFlag), QString::number(g_callSeconds)});
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);

        bool started = false;
        bool done = false;
        qint64 sent = 0;
        double cpuStart = 0;
        double cpuEnd = 0;
        double systemStart = 0;
        double systemEnd = 0;
        qint64 logAtStart = 0;
        int connectedAtStart = 0;
        QElapsedTimer window;
        qint64 windowNs = 0;
        QObject::connect(&child, &QProcess::readyReadStandardOutput, &child, [&] {
            while (child.canReadLine()) {
                const QByteArray line = child.readLine().trimmed();
                if (line == "start") {
                    systemStart = processSystemSeconds();
                    cpuStart = processCpuSeconds();
                    window.start();
                    logAtStart = logChanges;
                    connectedAtStart = connectedSlots(*monitor);
                    started = true;
                } else if (line.startsWith("done ")) {
                    windowNs = window.nsecsElapsed();
                    cpuEnd = processCpuSeconds();
                    systemEnd = processSystemSeconds();
                    sent = line.mid(5).toLongLong();
                    done = true;
                }
            }
        });
        child.start();
        if (!child.waitForStarted(5000)) {
            state.SkipWithError("the fleet child did not start");
            break;
        }

        spinUntil([&] { return started || child.state() == QProcess::NotRunning; },
                  kRegisterTimeoutMs + 5000);
        if (started)
            spinUntil([&] { return done || child.state() == QProcess::NotRunning; },
                      g_callSeconds * 1000 + 10000);
        // Calls still on their way when the child reported its last one.
        spinUntil([] { return false; }, 200);
        const qint64 logged = logChanges - logAtStart;
        if (child.state() != QProcess::NotRunning && !child.waitForFinished(5000))
            child.kill();
        child.waitForFinished(2000);

        if (!started || !done) {
            state.SkipWithError(started ? "the fleet child stopped before its calls were done"
                                        : "the fleet child did not register its strips");
            break;
        }
        const double wallSeconds = double(windowNs) / 1e9;
        const double cpuSeconds = cpuEnd - cpuStart;
        state.SetIterationTime(wallSeconds);
        state.counters["cpu_percent"] = cpuSeconds / wallSeconds * 100;
        state.counters["cpu_ms"] = cpuSeconds * 1000;
        state.counters["sys_ms"] = (systemEnd - systemStart) * 1000;
        state.counters["connected"] = connectedAtStart;
        state.counters["calls_sent"] = double(sent);
        state.counters["calls_logged"] = double(logged);
        if (connectedAtStart != kRoomSize || logged != sent) {
            const QString message =
                u"%1 of %2 strips connected; %3 calls sent, %4 logged"_s.arg(connectedAtStart)
                    .arg(kRoomSize)
                    .arg(sent)
                    .arg(logged);
            state.SkipWithError(message.toLocal8Bit().constData());
            break;
        }

        monitor->shutdown();
        monitor.reset();
        settle();
    }
}
BENCHMARK(BM_CallLoad)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

// Takes --call_seconds=N out of the arguments before Google Benchmark sees them.
bool takeCallSeconds(int &argc, char **argv)
{
    if (const char *env = std::getenv("BENCH_CALL_SECONDS"))
        g_callSeconds = std::atoi(env);
    constexpr const char *prefix = "--call_seconds=";
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0)
            g_callSeconds = std::atoi(argv[i] + std::strlen(prefix));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    if (g_callSeconds < 1 || g_callSeconds > 3600) {
        std::fprintf(stderr, "call seconds must be 1..3600\n");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], kFleetChildFlag) == 0) {
        QCoreApplication app(argc, argv);
        const int seconds = std::atoi(argv[2]);
        return seconds >= 1 && seconds <= 3600 ? runFleetChild(seconds) : 2;
    }
    if (!takeCallSeconds(argc, argv))
        return 2;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
