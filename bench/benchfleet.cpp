/*
 * Supplies both halves of the strip monitor benchmarks: the parent sets up the monitor and
 * measures a window of time, and the child, a copy of this program started by runWindow, plays a
 * room of simulated strips. The child makes every strip listen and announce itself, waits until
 * the monitor has asked each one for data, prints "start", sends rounds on a precise timer, prints
 * "done" with its counts, and then waits for its standard input to close. runWindow reads those
 * two lines to bracket wall and CPU time, runs the drain and closing hooks, and only then closes
 * the child's input. plannedMessage depends only on a strip's index and a message number, so both
 * processes compute the same stream, and encode turns a planned message into bytes.
 */
#include "benchfleet.h"

#include "core/sound/soundtypes.h"
#include "core/strips/stripmonitor.h"
#include "platform/epollstripsockets.h"
#include "support/floodingstrip.h"
#include "support/stripsimulator.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <sys/resource.h>

using namespace Qt::StringLiterals;
using Sim = StripSimulator;

namespace fleet {

QList<int> roomStrips()
{
    QList<int> strips;
    // Slots before kFirstSelectSlot keep their design strip numbers. Select list i then adds strip
    // kFirstSelectStrip + i, the same choice startMonitor makes for that list.
    for (int slot = 1; slot < kFirstSelectSlot; ++slot)
        strips.append(designStripNumber(slot));
    for (int list = 0; list < kSelectListCount; ++list)
        strips.append(kFirstSelectStrip + list);
    return strips;
}

QHostAddress stripAddress(int index)
{
    return QHostAddress(quint32((127u << 24) | quint32(10 + index)));
}

double processCpuSeconds()
{
    timespec ts{};
    // CPU time used by all of this process's threads, in seconds.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The kernel's part of it: with one socket per slot, most of the cost is the
// event loop polling them all.
double processSystemSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Only kernel-mode time; ru_stime is given in seconds and microseconds.
    return double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6;
}

// done() is checked after every batch of events, so the moment it turns true
// is seen at once. One timer at the deadline bounds the wait: a ticking one
// would wake the process on its own and show up in the monitor's CPU time.
bool spinUntil(const std::function<bool()> &done, int timeoutMs)
{
    // The timer's lambda sets timedOut. done() is tested before timedOut, so a condition that
    // becomes true in the same batch as the deadline still counts as success.
    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &deadline, [&timedOut] { timedOut = true; });
    deadline.start(timeoutMs);
    while (!done()) {
        if (timedOut)
            return false;
        // WaitForMoreEvents blocks until some event arrives; the deadline timer makes sure the
        // wait ends even if nothing else happens.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void settle()
{
    // Destroys objects queued with deleteLater, which processEvents alone does not do outside a
    // running event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

std::unique_ptr<StripMonitor> startMonitor(QString *error)
{
    auto monitor = std::make_unique<StripMonitor>(std::make_unique<EpollStripSockets>(), QStringList());
    monitor->bindStartupSlots();
    monitor->fillStripSelectLists();
    // Select list i is set to strip kFirstSelectStrip + i, which matches the tail of roomStrips().
    for (int list = 0; list < kSelectListCount; ++list)
        monitor->cboStripSelectClick(list, kFirstSelectStrip + list);
    const QList<int> strips = roomStrips();
    for (int slot = 1; slot <= kRoomSize; ++slot) {
        const int strip = strips.at(slot - 1);
        // The first slot that is not listening, or is bound to another strip, ends the start-up;
        // its status port is named because a port already in use is the likely reason.
        if (!monitor->isListening(slot) || monitor->boundStripNumber(slot) != strip) {
            *error =
                u"slot %1 does not listen for strip %2 (status port %3 taken?)"_s.arg(slot).arg(strip).arg(
                    stripStatusPort(strip));
            return nullptr;
        }
    }
    return monitor;
}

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

Room::Room()
{
    const QList<int> strips = roomStrips();
    // Index i plays slot i + 1's strip from its own address.
    for (int i = 0; i < kRoomSize; ++i)
        m_strips.push_back(std::make_unique<StripSimulator>(strips.at(i), stripAddress(i)));
}

Room::~Room() = default;

bool Room::listenAll(QString *error, int skipIndex)
{
    for (int index = 0; index < int(m_strips.size()); ++index) {
        StripSimulator *strip = m_strips[std::size_t(index)].get();
        // The skipped index leaves that strip's data port free for the flooding strip.
        if (index == skipIndex)
            continue;
        // Stops at the first failure; strips that already listen go on listening.
        if (!strip->listen()) {
            *error = u"strip %1: %2"_s.arg(strip->strip()).arg(strip->errorString());
            return false;
        }
    }
    return true;
}

bool Room::announceAll(QString *error)
{
    for (const auto &strip : m_strips) {
        if (!strip->announce()) {
            *error = u"strip %1: %2"_s.arg(strip->strip()).arg(strip->errorString());
            return false;
        }
    }
    return true;
}

int Room::requestedCount() const
{
    return int(std::count_if(m_strips.cbegin(), m_strips.cend(), [](const auto &strip) {
        return strip->isConnected() && strip->received().startsWith(StripMonitor::kDataRequest);
    }));
}

int runChild(int seconds, int roundsPerSecond, int tickMs, const RoundSender &send,
             const QByteArray &floodPattern)
{
    // Returns 3 so a caller can hand it back directly as the child's exit status.
    const auto complain = [](const QString &line) {
        std::fprintf(stderr, "fleet child: %s\n", line.toLocal8Bit().constData());
        return 3;
    };
    QString error;
    Room room;
    const bool flood = !floodPattern.isEmpty();
    std::unique_ptr<FloodingStrip> flooder;
    if (flood) {
        flooder =
            std::make_unique<FloodingStrip>(stripAddress(0), simDataPort(room.stripNumber(0)), floodPattern);
        if (!flooder->isListening())
            return complain(u"the flooding strip cannot listen"_s);
    }
    if (!room.listenAll(&error, flood ? 0 : -1) || !room.announceAll(&error))
        return complain(error);
    // The flooder is not a Room strip, so only kRoomSize - 1 requests are awaited, plus the
    // flooder reporting that it is flooding.
    const int listening = flood ? kRoomSize - 1 : kRoomSize;
    if (!spinUntil([&] { return room.requestedCount() == listening && (!flood || flooder->isFlooding()); },
                   kRegisterTimeoutMs))
        return complain(u"only %1 strips were asked for data"_s.arg(room.requestedCount() + (flood ? 1 : 0)));

    // stdout is a pipe and would otherwise be buffered; the parent starts its window when this
    // line arrives.
    std::puts("start");
    std::fflush(stdout);

    const int rounds = seconds * roundsPerSecond;
    // Integer microseconds per round: 25 rounds a second gives 40000.
    const qint64 periodUs = 1000000 / roundsPerSecond;
    std::vector<int> nextRound(kRoomSize, 0);
    qint64 sent = 0;
    qint64 failed = 0;
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, &tick, [&] {
        const qint64 nowUs = clock.nsecsElapsed() / 1000;
        for (int i = flood ? 1 : 0; i < kRoomSize; ++i) {
            int &round = nextRound[std::size_t(i)];
            // Round r of strip i is due at r * period + i * period / kRoomSize. With a period of
            // 40000 µs and 80 strips, strip 40's round 2 is due at 80000 + 20000 = 100000 µs. A
            // late tick sends every overdue round at once, so the number of rounds stays exact.
            while (round < rounds && qint64(round) * periodUs + i * periodUs / kRoomSize <= nowUs) {
                if (send(i, room.at(i), round))
                    ++sent;
                else
                    ++failed;
                ++round;
            }
        }
    });
    // Offsets finer than tickMs are sent in batches on the same tick.
    tick.start(tickMs);
    if (flood)
        nextRound[0] = rounds;
    const bool finished = spinUntil(
        [&] {
            return std::all_of(nextRound.cbegin(), nextRound.cend(), [rounds](int r) { return r >= rounds; });
        },
        seconds * 1000 + 5000);
    tick.stop();
    // What the flooding strip sent so far; it goes on until the child ends.
    const qint64 floodBytes = flooder ? flooder->bytesSent() : 0;

    // Prints two numbers, which runWindow reads as sent and floodBytes.
    std::printf("done %lld %lld\n", static_cast<long long>(sent), static_cast<long long>(floodBytes));
    std::fflush(stdout);
    // Blocking is fine here: nothing is left to send, and the kernel keeps
    // the connections. The parent's end closing, or the parent going, ends it.
    while (std::fgetc(stdin) != EOF) {
    }
    // Failed sends are only reported; the exit status depends only on whether the rounds finished.
    if (failed > 0)
        complain(u"%1 sends failed"_s.arg(failed));
    return finished ? 0 : complain(u"the rounds did not finish in time"_s);
}

QString Window::failure() const
{
    // Checks follow the order of the stages, so the earliest stage that went wrong is the one
    // reported.
    if (!started)
        return u"the fleet child did not register its strips"_s;
    if (!done)
        return u"the fleet child stopped before its rounds were done"_s;
    if (connectedAtStart != kRoomSize)
        return u"%1 of %2 strips connected"_s.arg(connectedAtStart).arg(kRoomSize);
    return {};
}

Window runWindow(StripMonitor &monitor, const QString &mode, int seconds, const WindowHooks &hooks)
{
    Window result;
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({QString::fromLatin1(kChildFlag), mode, QString::number(seconds)});
    // The child's complaints go to this process's stderr, while its stdout is kept for the "start"
    // and "done" lines.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);

    double cpuStart = 0;
    double systemStart = 0;
    QElapsedTimer window;
    QObject::connect(&child, &QProcess::readyReadStandardOutput, &child, [&] {
        // One read can hold several lines, so every complete line is handled.
        while (child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            if (line == "start") {
                // Both clocks start before connectedSlots and the opened hook run, so their cost
                // falls inside the window.
                systemStart = processSystemSeconds();
                cpuStart = processCpuSeconds();
                window.start();
                result.connectedAtStart = connectedSlots(monitor);
                result.started = true;
                if (hooks.opened)
                    hooks.opened();
            } else if (line.startsWith("done ")) {
                result.wallSeconds = double(window.nsecsElapsed()) / 1e9;
                result.cpuSeconds = processCpuSeconds() - cpuStart;
                result.systemSeconds = processSystemSeconds() - systemStart;
                // "done 123 456" becomes "123 456" and then two fields. A missing field reads as
                // 0.
                const QList<QByteArray> numbers = line.mid(5).split(' ');
                result.sent = numbers.value(0).toLongLong();
                result.floodBytes = numbers.value(1).toLongLong();
                result.done = true;
            }
        }
    });
    child.start();
    // If the child never starts, started stays false and failure() reports that it did not
    // register.
    if (!child.waitForStarted(5000))
        return result;

    // Each wait also ends when the child exits early, so a child that dies does not hold things up
    // until the timeout.
    spinUntil([&] { return result.started || child.state() == QProcess::NotRunning; },
              kRegisterTimeoutMs + 5000);
    if (result.started)
        spinUntil([&] { return result.done || child.state() == QProcess::NotRunning; },
                  seconds * 1000 + 10000);
    if (result.done && hooks.drained)
        spinUntil([&] { return hooks.drained(result); }, hooks.drainMs);
    if (hooks.closing)
        hooks.closing();
    // Gives the child EOF on its input and lets it exit; only then do its strips disconnect, after
    // closing() has run.
    child.closeWriteChannel();
    // If the child has not exited after 5 s it is killed, and the last wait reaps it.
    if (child.state() != QProcess::NotRunning && !child.waitForFinished(5000))
        child.kill();
    child.waitForFinished(2000);
    return result;
}

void reportWindow(benchmark::State &state, const Window &window)
{
    state.SetIterationTime(window.wallSeconds);
    // CPU time as a share of one core: 0.5 s of CPU in a 10 s window gives 5.
    state.counters["cpu_percent"] = window.cpuSeconds / window.wallSeconds * 100;
    state.counters["cpu_ms"] = window.cpuSeconds * 1000;
    state.counters["sys_ms"] = window.systemSeconds * 1000;
    state.counters["connected"] = window.connectedAtStart;
}

// ---------------------------------------------------------------------------
// The stream load's messages.

namespace {

// 1000 / 25 = 40 ms between a strip's messages.
constexpr int kMessageMs = 1000 / kStreamRate;
// A 180000 ms period, so the clock runs down from 3:00.0.
constexpr int kPeriodMs = 180000;

int stripNumberOf(int index)
{
    // Built once and reused for every lookup.
    static const QList<int> strips = roomStrips();
    return strips.at(index);
}

} // namespace

const BoutShape &boutShapeOf(int index)
{
    // Cycles through the shapes: index 4 gets kBoutShapes[1].
    return kBoutShapes[std::size_t(index) % kBoutShapes.size()];
}

Sim::BoutInfo boutInfoOf(int index)
{
    return {.format = boutShapeOf(index).format,
            .boutsToGo = 1 + index % 4,
            .dataPath = u"\\\\STRIP%1\\data\\tournament"_s.arg(stripNumberOf(index)),
            .leftName = u"LEFT%1 Anna"_s.arg(index),
            .leftCountry = u"FRA"_s,
            .leftClub = u"Salle %1"_s.arg(index),
            .rightName = u"RIGHT%1 Berta"_s.arg(index),
            .rightCountry = u"GER"_s,
            .rightClub = u"Verein %1"_s.arg(index)};
}

QString listPathOf(int index, int number)
{
    return u"\\\\STRIP%1\\data\\lists\\round-%2.lst"_s.arg(stripNumberOf(index)).arg(number);
}

namespace {

// One touch every odd second; touch t of a strip goes to the left unless
// (t + index) is a multiple of three.
bool touchGoesLeft(int index, int touch)
{
    return (touch + index) % 3 != 0;
}

int leftTouchesBefore(int index, int touches)
{
    // firstRight is the first touch t with (t + index) % 3 == 0, and rights counts the touches
    // below the limit that are firstRight mod 3. For index 1 and 6 touches: firstRight 2, rights
    // (6 - 1 - 2) / 3 + 1 = 2 (touches 2 and 5), so 4 go left.
    const int firstRight = (3 - index % 3) % 3;
    const int rights = touches > firstRight ? (touches - 1 - firstRight) / 3 + 1 : 0;
    return touches - rights;
}

} // namespace

PlannedMessage plannedMessage(int index, int message)
{
    PlannedMessage p;
    // Message m falls in second m / 25, at step m % 25 (0..24) within it.
    const int second = message / kStreamRate;
    const int step = message % kStreamRate;
    const bool touchSecond = second % 2 == 1;
    const int touch = second / 2; // the touch of an odd second
    // Message 0 is always the bout info; this branch comes before the others.
    if (message == 0) {
        p.kind = MessageKind::BoutInfo;
    } else if (step == 12 && second % 10 == 5) {
        p.kind = MessageKind::ListPath;
        p.listNumber = second / 10;
    } else if (touchSecond && (step == 3 || step == 15)) {
        p.kind = MessageKind::TouchLights;
        // At step 15 the lights stay value-initialised, which is the lights going out.
        if (step == 3) {
            const bool left = touchGoesLeft(index, touch);
            p.lights = {.leftValid = left,
                        .rightValid = !left,
                        .soundCode = int(left ? SoundType::LeftHit : SoundType::RightHit)};
        }
    } else if (step == 6 || step == 19) {
        p.kind = MessageKind::Scoreboard;
        // At second 3 this gives 2, counting the touches of seconds 1 and 3.
        const int touches = (second + 1) / 2; // up to this second's
        const int left = leftTouchesBefore(index, touches);
        int sound = Sim::kNoSound;
        // A scoring sound only on step 6 of a touch second, matching the lights sent at step 3.
        if (touchSecond && step == 6)
            sound = int(touchGoesLeft(index, touch) ? SoundType::ScoreLeft : SoundType::ScoreRight);
        // Scores wrap at 16. teamRound is set only for format 6 and moves through 1..9, one step
        // every 10 s.
        p.scoreboard = {.leftCard = index % 5 == 0 && second >= 10 ? 1 : 0,
                        .rightCard = index % 7 == 0 && second >= 20 ? 2 : 0,
                        .periodMode = boutShapeOf(index).periodMode,
                        .teamRound = boutShapeOf(index).format == 6 ? 1 + second / 10 % 9 : 0,
                        .leftScore = left % 16,
                        .rightScore = (touches - left) % 16,
                        .weapon = index % 3,
                        .soundCode = sound};
    } else {
        // Each strip's bout is at its own point; a period that runs out is
        // followed by the next at once, the bell on its first tick.
        const qint64 used =
            kPeriodMs - (20000 + qint64(index) * 7919 % 160 * 1000) + qint64(message) * kMessageMs;
        const qint64 left = kPeriodMs - used % kPeriodMs;
        p.clock = {.minutes = int(left / 60000),
                   .seconds = int(left / 1000 % 60),
                   .fraction = int(left / 100 % 10),
                   .period = 1 + int(used / kPeriodMs % 3),
                   .soundCode = used % kPeriodMs < kMessageMs ? int(SoundType::TimeExpired) : Sim::kNoSound};
    }
    return p;
}

QByteArray encode(int index, const PlannedMessage &p)
{
    switch (p.kind) {
    case MessageKind::BoutInfo:
        return Sim::boutInfoMessage(boutInfoOf(index));
    case MessageKind::Scoreboard:
        return Sim::scoreboardMessage(p.scoreboard);
    case MessageKind::TouchLights:
        return Sim::touchLightMessage(p.lights);
    case MessageKind::Clock:
        return Sim::clockMessage(p.clock);
    case MessageKind::ListPath:
        return Sim::listPathMessage(listPathOf(index, p.listNumber));
    }
    // Only reached for a value outside the enum, which gives empty bytes.
    return {};
}

int soundCodeOf(const PlannedMessage &p)
{
    switch (p.kind) {
    case MessageKind::Scoreboard:
        return p.scoreboard.soundCode;
    case MessageKind::TouchLights:
        return p.lights.soundCode;
    case MessageKind::Clock:
        return p.clock.soundCode;
    default:
        // BoutInfo and ListPath carry no sound.
        return Sim::kNoSound;
    }
}

QByteArray floodPattern()
{
    QByteArray bytes;
    // 4096 scoreboard and clock pairs whose fields change with i; for i = 17 that is scores 1 and
    // 1, weapon 2, card 0, and a clock of 0:17.7.
    for (int i = 0; i < 4096; ++i) {
        bytes += Sim::scoreboardMessage(
            {.leftCard = i / 64 % 3, .leftScore = i % 16, .rightScore = i / 16 % 16, .weapon = i % 3});
        bytes += Sim::clockMessage({.minutes = i / 60 % 4, .seconds = i % 60, .fraction = i % 10});
    }
    return bytes;
}

} // namespace fleet
