// The whole program at rest: started the way the executable starts it, with
// the real sound output (OpenAL Soft's null output unless ALSOFT_DRIVERS says
// otherwise), the real game-controller source, mixer and strip sockets, on
// Qt's offscreen platform, in a home folder of its own filled by
// scripts/sample-data. All 80 strip slots are bound (72 at start-up, the
// eight select slots chosen afterwards) and no strip is there. After a settling
// time, long enough for the start-up sound to end and the sound output to
// pause, the program is left alone for a measuring window.
//
// Read the counters: wakeups_per_s is how often the process's threads were
// put back on a CPU per second of the window (voluntary and involuntary
// context switches, summed over /proc/self/task/*/status), main_wakeups_per_s
// the user-interface thread's share of it; cpu_percent is the process's CPU
// time over the window as a share of one core (getrusage). The aim is under
// 10 wake-ups a second and under 0.1 % of a core. Each thread's own wake-ups
// are written to stderr, so a waker can be found by its thread name.
//
// The strip ports are fixed: run it where no monitor or strip simulator holds
// them, e.g. in a private network namespace:
//   unshare -rn sh -c 'ip link set lo up && exec "$0" "$@"' bench/bench_idle
//
// Options besides Google Benchmark's own:
//   --idle_seconds=N     length of the measuring window (default 20)
//   --settle_seconds=N   wait before it (default 10)
#include "benchargs.h"
#include "core/strips/stripmonitor.h"
#include "core/strips/stripnumbering.h"
#include "gui/app/application.h"
#include "platform/realservices.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

int g_idleSeconds = 20;
int g_settleSeconds = 10;
std::unique_ptr<QTemporaryDir> g_home;

struct ThreadCount
{
    QString name;
    qint64 switches = 0;
};

// Context switches of every thread of this process, by thread id.
std::map<int, ThreadCount> threadSwitches()
{
    std::map<int, ThreadCount> threads;
    const QStringList ids = QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &id : ids) {
        QFile status(u"/proc/self/task/%1/status"_s.arg(id));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        ThreadCount count;
        const QList<QByteArray> lines = status.readAll().split('\n');
        for (const QByteArray &line : lines) {
            if (line.startsWith("Name:"))
                count.name = QString::fromUtf8(line.mid(5).trimmed());
            else if (line.startsWith("voluntary_ctxt_switches:") ||
                     line.startsWith("nonvoluntary_ctxt_switches:"))
                count.switches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
        threads[id.toInt()] = count;
    }
    return threads;
}

double cpuSeconds()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void runEventLoop(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}


// Binds the eight select slots to strip numbers no other slot has.
void bindSelectSlots(StripMonitor &monitor)
{
    QList<int> taken;
    for (int slot = 1; slot <= kStartupBoundSlots; ++slot)
        taken.append(designStripNumber(slot));
    int list = 0;
    for (const int number : monitor.selectListItems()) {
        if (list == kSelectListCount)
            break;
        if (taken.contains(number))
            continue;
        monitor.cboStripSelectClick(list++, number);
        taken.append(number);
    }
}

void BM_IdleProgram(benchmark::State &state)
{
    for (auto _ : state) {
        int endCode = -1;
        Application app(realPlatformServices(), [&endCode](int exitCode) { endCode = exitCode; });
        if (!app.main()) {
            state.SkipWithError("the program did not start (no sound output?)");
            break;
        }
        bindSelectSlots(*app.stripMonitor());
        int bound = 0;
        for (int slot = 1; slot <= kStripSlotCount; ++slot)
            bound += app.stripMonitor()->isListening(slot) ? 1 : 0;

        runEventLoop(g_settleSeconds * 1000);

        const std::map<int, ThreadCount> before = threadSwitches();
        const double cpuBefore = cpuSeconds();
        runEventLoop(g_idleSeconds * 1000);
        const double cpuAfter = cpuSeconds();
        const std::map<int, ThreadCount> after = threadSwitches();

        qint64 wakeups = 0;
        qint64 mainWakeups = 0;
        const int mainThread = int(QCoreApplication::applicationPid());
        std::fprintf(stderr, "wake-ups per thread over %d s:\n", g_idleSeconds);
        for (const auto &[id, count] : after) {
            const auto earlier = before.find(id);
            const qint64 delta = count.switches - (earlier != before.end() ? earlier->second.switches : 0);
            wakeups += delta;
            if (id == mainThread)
                mainWakeups = delta;
            std::fprintf(stderr, "  %6d %-16s %lld\n", id, qPrintable(count.name),
                         static_cast<long long>(delta));
        }

        app.quitApplication();
        state.counters["wakeups_per_s"] = double(wakeups) / g_idleSeconds;
        state.counters["main_wakeups_per_s"] = double(mainWakeups) / g_idleSeconds;
        state.counters["cpu_percent"] = 100.0 * (cpuAfter - cpuBefore) / g_idleSeconds;
        state.counters["slots_bound"] = bound;
        state.counters["threads"] = double(after.size());
        if (bound != kStripSlotCount) {
            state.SkipWithError("not every strip slot could be bound: another program holds strip ports");
            break;
        }
    }
}
BENCHMARK(BM_IdleProgram)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();


// A home folder of its own, with the sample data a new user starts from.
bool prepareHome()
{
    g_home = std::make_unique<QTemporaryDir>();
    if (!g_home->isValid())
        return false;
    const QString home = g_home->path();
    if (!QDir(home).mkpath(u"runtime"_s) ||
        !QFile::setPermissions(home + u"/runtime"_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return false;
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + u"/.config"_s).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + u"/.local/share"_s).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home + u"/.cache"_s).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (home + u"/runtime"_s).toLocal8Bit());
    QProcess sampleData;
    sampleData.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sampleData.start(QString::fromUtf8(SAMPLE_DATA_SCRIPT), {home + u"/Documents"_s});
    return sampleData.waitForFinished(60000) && sampleData.exitStatus() == QProcess::NormalExit &&
           sampleData.exitCode() == 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (!takeSeconds(argc, argv, "--idle_seconds=", nullptr, g_idleSeconds) ||
        !takeSeconds(argc, argv, "--settle_seconds=", nullptr, g_settleSeconds))
        return 2;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("ALSOFT_DRIVERS") && qEnvironmentVariableIsEmpty("ALSOFT_CONF"))
        qputenv("ALSOFT_DRIVERS", "null");
    // No session bus: the screen-saver inhibitor has nobody to ask.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    if (!prepareHome()) {
        std::fprintf(stderr, "could not prepare a home folder with the sample data\n");
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
