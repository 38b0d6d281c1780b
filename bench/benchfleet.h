// A room of 80 strip PCs on loopback for the strip monitor's benchmarks: the
// monitor as a fresh start leaves it, the strips, and a child process (this
// same program started with --fleet-child) that plays the strips while this
// process measures what the monitor costs it.
#pragma once

#include "core/strips/stripnumbering.h"
#include "support/stripsimulator.h"

#include <QHostAddress>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class StripMonitor;

namespace benchmark {
class State;
}

namespace fleet {

inline constexpr int kRoomSize = kStripSlotCount;
inline constexpr int kFirstSelectStrip = 600; // slots 73..80 watch 600..607
inline constexpr int kRegisterTimeoutMs = 10000;
inline constexpr const char *kChildFlag = "--fleet-child";

// The strip slot i + 1 watches once the select lists have their choices.
QList<int> roomStrips();
// Every strip PC needs an address of its own: the monitor refuses a second
// strip announcing an address it already knows. 127.0.0.10 .. 127.0.0.89.
QHostAddress stripAddress(int index);

double processCpuSeconds();
double processSystemSeconds();

// Runs the event loop until done() holds or the time is up.
bool spinUntil(const std::function<bool()> &done, int timeoutMs);
void settle();

// The monitor as a fresh start leaves it, with the eight select lists set;
// none, and the reason in error, when a slot cannot listen.
std::unique_ptr<StripMonitor> startMonitor(QString *error);
int connectedSlots(const StripMonitor &monitor);
int registeredSlots(const StripMonitor &monitor);

// The 80 strip PCs, each on its own loopback address.
class Room final
{
public:
    Room();
    ~Room();

    // Every strip but the one at skipIndex (none: -1) listens.
    bool listenAll(QString *error, int skipIndex = -1);
    bool announceAll(QString *error);
    // Strips whose current connection began with the monitor's data request.
    int requestedCount() const;
    int stripNumber(int index) const { return m_strips.at(std::size_t(index))->strip(); }
    StripSimulator &at(int index) { return *m_strips.at(std::size_t(index)); }

private:
    std::vector<std::unique_ptr<StripSimulator>> m_strips;
};

// The child's side. The strips register; then strip i sends its round r at
// (r + i / 80) / roundsPerSecond seconds after the start, so each strip's
// sends are even over the second and the strips' phases spread over a round,
// as independent PCs' would be. It prints "start" once all are connected and
// "done <sent>" at the end, where sent counts rounds whose send succeeded,
// and keeps the strips connected until its standard input closes.
//
// With a flood pattern, the strip at index 0 sends no rounds: a flooding strip
// takes its place and sends the pattern as fast as the monitor takes it;
// "done" also gives the bytes it had sent by then.
using RoundSender = std::function<bool(int index, StripSimulator &strip, int round)>;
int runChild(int seconds, int roundsPerSecond, int tickMs, const RoundSender &send,
             const QByteArray &floodPattern = {});

// The parent's side: what it measured of itself between the child's "start"
// and "done".
struct Window
{
    bool started = false;
    bool done = false;
    qint64 sent = 0;
    qint64 floodBytes = 0;
    int connectedAtStart = 0;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double systemSeconds = 0;

    QString failure() const;
};

// What the parent does at the edges of the window.
struct WindowHooks
{
    std::function<void()> opened;                // the child's "start" arrived
    std::function<bool(const Window &)> drained; // all the child sent has arrived
    int drainMs = 2000;                          // the longest wait for drained()
    std::function<void()> closing;               // drained, the strips still connected
};

// Starts the child in the given mode, runs the monitor's event loop through
// the child's rounds, then until what was still on its way has arrived.
// The strips stay connected until closing() has run: their going would
// clear the slots.
Window runWindow(StripMonitor &monitor, const QString &mode, int seconds, const WindowHooks &hooks);

// cpu_percent (this process's CPU time over the window as a share of one
// core), cpu_ms, sys_ms and connected; the window's length is the iteration
// time.
void reportWindow(benchmark::State &state, const Window &window);

// The stream load: every strip sends 25 messages a second, as a bout in
// progress does: mostly the clock counting down, scoreboards twice a second,
// a touch and its lights going out every other second, the bout info first
// and now and then a list path. What a strip sends is a function of its
// index and the message's number, so the parent knows every byte the child
// sends without being told.
inline constexpr int kStreamRate = 25;

enum class MessageKind
{
    BoutInfo,
    Scoreboard,
    TouchLights,
    Clock,
    ListPath,
};

struct PlannedMessage
{
    MessageKind kind = MessageKind::Clock;
    StripSimulator::Scoreboard scoreboard{};
    StripSimulator::TouchLights lights{};
    StripSimulator::Clock clock{};
    int listNumber = 0;
};

// Pools, three-period direct eliminations and team relays side by side; the
// period mode each sends agrees with its format, so the format stays put.
struct BoutShape
{
    int format;
    int periodMode;
};
inline constexpr std::array kBoutShapes = {BoutShape{2, 1}, BoutShape{3, 3}, BoutShape{6, 1}};
const BoutShape &boutShapeOf(int index);

StripSimulator::BoutInfo boutInfoOf(int index);
QString listPathOf(int index, int number);
PlannedMessage plannedMessage(int index, int message);
QByteArray encode(int index, const PlannedMessage &message);
// StripSimulator::kNoSound for a message without one.
int soundCodeOf(const PlannedMessage &message);

// What the flooding strip sends over and over: scoreboards and clocks whose
// values keep changing, the kind of stream that froze the program.
QByteArray floodPattern();

} // namespace fleet
