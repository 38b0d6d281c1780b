// strip-sim: plays a room full of strip PCs on loopback, so the monitor can be
// tried against 80 strips on one machine.
#include "support/boutroom.h"
#include "support/fencerpool.h"
#include "support/stripfleet.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Set only by the signal handler and polled by the stop-watch timer. A signal handler may only
// touch such a volatile sig_atomic_t flag, so quitting is left to the event loop.
volatile std::sig_atomic_t g_stopRequested = 0;

// Installed for both SIGINT and SIGTERM. It only records the request; the 100 ms stop watch in
// main turns it into a quit.
void requestStop(int)
{
    g_stopRequested = 1;
}

// Opens a fresh stream on standard output for every call, so any lambda can use it without sharing
// a stream object.
void say(const QString &line)
{
    QTextStream out(stdout);
    out << line << Qt::endl; // flushed per line, so a pipe sees it at once
}

// Like say, but writes to standard error with the program name in front. It is used for bad
// options and for socket failures on this side.
void complain(const QString &line)
{
    QTextStream err(stderr);
    err << "strip-sim: " << line << Qt::endl;
}

// Describes what a strip has received since the last call: each FF 00 pair is
// a data request; anything else is shown in hex. A lone FF at the end waits
// for the byte after it.
class RequestLog final
{
public:
    // m_done[strip] counts how many bytes of the strip's received buffer have already been
    // described, so each call reports only the new tail. Example: received ff 00 01 02 ff 00
    // prints a data request, then "received 01 02", then another data request, and done ends at 6.
    void report(int strip, const QByteArray &received)
    {
        qsizetype &done = m_done[strip];
        if (done > received.size())
            done = 0; // a new connection started over
        while (done < received.size()) {
            const QByteArray rest = received.mid(done);
            if (rest.startsWith("\xff\x00"_ba)) {
                say(u"strip %1: data request (ff 00)"_s.arg(strip));
                done += 2;
                continue;
            }
            // Returning here leaves done pointing at the lone ff, so the next call sees it again
            // together with whatever byte followed.
            if (rest == "\xff"_ba)
                return;
            // The search starts at 1, so a leading ff that is not followed by 00 joins the hex run
            // instead of being retried forever. The run stops just before the next ff, which may
            // begin a request. Example: ff 05 07 ff 00 prints "ff 05 07" and then a data request.
            qsizetype next = rest.indexOf('\xff', 1);
            if (next < 0)
                next = rest.size();
            say(u"strip %1: received %2"_s.arg(strip).arg(QString::fromLatin1(rest.left(next).toHex(' '))));
            done += next;
        }
    }
    // Called on each new connection, so the next report starts from the first byte even when the
    // new buffer is already as long as the old one.
    void restart(int strip) { m_done[strip] = 0; }

private:
    // Per-strip count of bytes already described. operator[] starts a strip that is not yet in the
    // hash at 0.
    QHash<int, qsizetype> m_done;
};

std::optional<QHostAddress> loopbackOption(const QCommandLineParser &parser, const QString &name)
{
    const QString text = parser.value(name);
    const QHostAddress address(text);
    if (address.isNull() || !isLoopbackIPv4(address)) {
        complain(u"--%1 %2: only addresses in 127.0.0.0/8 are allowed"_s.arg(name, text));
        return std::nullopt;
    }
    return address;
}

// Accepts 0 through maximum inclusive; a non-number, a negative value or a value that is too large
// is reported and gives nullopt. The cap on duration keeps it at 604800 s, and times 1000 that is
// 604,800,000 ms, which still fits in an int.
std::optional<int> numberOption(const QCommandLineParser &parser, const QString &name, int maximum)
{
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < 0 || value > maximum) {
        complain(
            u"--%1 %2: expected a whole number from 0 to %3"_s.arg(name, parser.value(name)).arg(maximum));
        return std::nullopt;
    }
    return value;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"strip-sim"_s);
    // Ctrl-C and SIGTERM end the run through the event loop, so the last line still comes.
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Simulates strip PCs on loopback: announces them on their status ports, "
        "accepts the monitor's data connections and logs what it asks for; with --bouts "
        "the strips fence."_s);
    parser.addHelpOption();
    parser.addOption({u"strips"_s,
                      u"Strip numbers: a list of numbers and ranges, e.g. 1-64,512,514. "
                      "Default: the 80 strips a freshly started monitor watches."_s,
                      u"list"_s});
    parser.addOption(
        {u"address"_s,
         u"One address for all strip PCs (127.0.0.0/8); by default each has its own, 127.1.x.y."_s, u"ip"_s});
    parser.addOption({u"monitor"_s, u"Address of the monitor (127.0.0.0/8)."_s, u"ip"_s, u"127.0.0.1"_s});
    parser.addOption({u"announce-every"_s,
                      u"Repeat the announcements every ms milliseconds; 0 announces once."_s, u"ms"_s,
                      u"2000"_s});
    parser.addOption({u"data-path"_s, u"Send this data-folder path after each announcement."_s, u"path"_s});
    parser.addOption({u"share-path"_s,
                      u"When the monitor connects, a bout info naming this shared data folder "
                      "(\\\\HOST\\share\\folder\\), which tells it the strip's host."_s,
                      u"path"_s});
    parser.addOption({u"list-path"_s,
                      u"When the monitor connects, report this file (\\\\HOST\\share\\file) as the "
                      "strip's own list."_s,
                      u"path"_s});
    parser.addOption({u"closed"_s, u"Strips whose data port stays closed (same list form)."_s, u"list"_s});
    parser.addOption({u"calls"_s, u"Now and then a random strip raises or cancels a call."_s});
    parser.addOption(
        {u"call-every"_s, u"With --calls, one call change every ms milliseconds."_s, u"ms"_s, u"3000"_s});
    parser.addOption({u"bouts"_s, u"Once the monitor asks for data, every strip streams running bouts "
                                  "(pools, DEs, team matches) at 25 messages a second."_s});
    parser.addOption({u"fencers"_s,
                      u"With --bouts, fencers from this fencers.csv (the database's format); "
                      "default: made-up names."_s,
                      u"file"_s});
    parser.addOption({u"countries"_s,
                      u"With --fencers, country codes from this countries.csv; default: the one beside "
                      "the fencers file, if any."_s,
                      u"file"_s});
    parser.addOption(
        {u"seed"_s, u"With --bouts, the seed that makes a run repeatable; default: a new one."_s, u"n"_s});
    parser.addOption(
        {u"duration"_s, u"Stop after this many seconds; 0 runs until interrupted."_s, u"s"_s, u"0"_s});
    // QCommandLineParser::process exits by itself on --help or on an unknown option, before any of
    // the checks below run.
    parser.process(app);

    QString error;
    // Without --strips, StripFleet's default list is used. When parsing fails, the reason is left
    // in error.
    const std::optional<QList<int>> strips =
        parser.isSet(u"strips"_s) ? StripFleet::parseStripList(parser.value(u"strips"_s), &error)
                                  : StripFleet::defaultStrips();
    if (!strips) {
        complain(u"--strips: "_s + error);
        return 2;
    }
    // Closed strips keep their simulator and still announce and fence; only their listen call is
    // skipped.
    QSet<int> closed;
    if (parser.isSet(u"closed"_s)) {
        const std::optional<QList<int>> list = StripFleet::parseStripList(parser.value(u"closed"_s), &error);
        if (!list) {
            complain(u"--closed: "_s + error);
            return 2;
        }
        closed = QSet<int>(list->cbegin(), list->cend());
    }
    // Without --address, a null QHostAddress goes to the fleet. The summary line shows that case
    // as 127.1.x.y.
    const std::optional<QHostAddress> own = parser.isSet(u"address"_s)
                                                ? loopbackOption(parser, u"address"_s)
                                                : std::optional<QHostAddress>(QHostAddress());
    const std::optional<QHostAddress> monitor = loopbackOption(parser, u"monitor"_s);
    const std::optional<int> announceEvery = numberOption(parser, u"announce-every"_s, 3'600'000);
    const std::optional<int> callEvery = numberOption(parser, u"call-every"_s, 3'600'000);
    const std::optional<int> duration = numberOption(parser, u"duration"_s, 7 * 24 * 3600);
    // All five option values are computed before this check, so each bad one prints its own line.
    // Exit status 2 is the same as for the other option errors.
    if (!own || !monitor || !announceEvery || !callEvery || !duration)
        return 2;
    const bool dataPath = parser.isSet(u"data-path"_s);
    const QString path = parser.value(u"data-path"_s);
    const bool bouts = parser.isSet(u"bouts"_s);
    std::shared_ptr<const FencerPool> fencers;
    // Without --bouts, seed stays 0 and fencers stays null; both are read only inside the bouts
    // branches below.
    quint32 seed = 0;
    if (bouts) {
        bool ok = true;
        // A value outside quint32 makes toUInt fail and is rejected. A randomly drawn seed is
        // printed once the room starts, so the run can be repeated with --seed.
        seed = parser.isSet(u"seed"_s) ? parser.value(u"seed"_s).toUInt(&ok)
                                       : QRandomGenerator::global()->generate();
        if (!ok) {
            complain(
                u"--seed %1: expected a whole number from 0 to 4294967295"_s.arg(parser.value(u"seed"_s)));
            return 2;
        }
        if (parser.isSet(u"fencers"_s)) {
            std::optional<FencerPool> pool =
                FencerPool::readFiles(parser.value(u"fencers"_s), parser.value(u"countries"_s), &error);
            if (!pool) {
                complain(u"--fencers: "_s + error);
                return 2;
            }
            fencers = std::make_shared<const FencerPool>(std::move(*pool));
        } else {
            // The made-up names are drawn from the same seed that the bouts use.
            fencers = std::make_shared<const FencerPool>(FencerPool::generated(seed));
        }
    }

    StripFleet fleet(*strips, *own, *monitor);
    RequestLog requests;
    const QString sharePath = parser.value(u"share-path"_s);
    const QString listPath = parser.value(u"list-path"_s);
    // On each connection, the request log for that strip is reset first. Then a bout info naming
    // the share path and a list-path message are sent if those options are set. The captured
    // locals live until main returns, which is after the event loop ends.
    QObject::connect(&fleet, &StripFleet::connected, &fleet, [&](int strip) {
        requests.restart(strip);
        say(u"strip %1: monitor connected"_s.arg(strip));
        StripSimulator *simulator = fleet.simulator(strip);
        if (!sharePath.isEmpty()) {
            StripSimulator::BoutInfo info;
            info.dataPath = sharePath;
            simulator->sendData(StripSimulator::boutInfoMessage(info));
        }
        if (!listPath.isEmpty())
            simulator->sendData(StripSimulator::listPathMessage(listPath));
    });
    QObject::connect(&fleet, &StripFleet::disconnected, &fleet,
                     [](int strip) { say(u"strip %1: connection closed"_s.arg(strip)); });
    // Each time bytes arrive, the strip's whole received buffer is handed to the log, which
    // describes only the part it has not seen yet.
    QObject::connect(&fleet, &StripFleet::bytesReceived, &fleet, [&fleet, &requests](int strip) {
        requests.report(strip, fleet.simulator(strip)->received());
    });

    // Counts the data ports that opened. A failed listen is reported but does not stop the run.
    int listening = 0;
    for (StripSimulator *simulator : fleet.simulators()) {
        if (closed.contains(simulator->strip()))
            continue;
        if (simulator->listen())
            ++listening;
        else
            complain(u"strip %1: %2"_s.arg(simulator->strip()).arg(simulator->errorString()));
    }
    say(u"%1 strips on %2, monitor at %3; %4 data ports open"_s.arg(fleet.size())
            .arg(own->isNull() ? u"127.1.x.y"_s : own->toString(), monitor->toString())
            .arg(listening));

    std::unique_ptr<BoutRoom> room;
    if (bouts) {
        // The room gets every simulator, including those whose data port stays closed.
        room = std::make_unique<BoutRoom>(fleet.simulators(), fencers, seed);
        say(u"bouts with seed %1, %2 fencers"_s.arg(seed).arg(fencers->size()));
        // Prints one line per bout start: weapon, format, bouts still to go, and both fencers with
        // their countries.
        QObject::connect(room.get(), &BoutRoom::boutStarted, &fleet, [&room](int strip) {
            const BoutPlayer *player = room->player(strip);
            const StripSimulator::BoutInfo info = player->boutInfo();
            say(u"strip %1: %2 %3, %4 to go: %5 (%6) v %7 (%8)"_s.arg(strip)
                    .arg(BoutPlayer::weaponName(player->weapon()), BoutPlayer::formatName(player->format()))
                    .arg(info.boutsToGo)
                    .arg(info.leftName, info.leftCountry, info.rightName, info.rightCountry));
        });
        room->start();
    }

    // Sends one announcement per strip. After a successful send, --data-path takes precedence over
    // the per-strip folder that --bouts derives.
    const auto announceAll = [&fleet, dataPath, &path, bouts] {
        for (StripSimulator *simulator : fleet.simulators()) {
            // Datagrams to a monitor that is not running yet are simply lost;
            // only a failure on this side is worth a line.
            if (!simulator->announce())
                complain(u"strip %1: %2"_s.arg(simulator->strip()).arg(simulator->errorString()));
            else if (dataPath)
                simulator->sendDataPath(path);
            else if (bouts) // the folder of the share its bout info names
                simulator->sendDataPath(BoutPlayer::dataFolderFor(simulator->strip()));
        }
    };
    announceAll();
    QTimer announceTimer;
    // With 0, only the single announcement sent just above goes out.
    if (*announceEvery > 0) {
        QObject::connect(&announceTimer, &QTimer::timeout, &fleet, announceAll);
        announceTimer.start(*announceEvery);
    }

    // Calls: one strip per tick raises the call it does not have, or cancels the one it has.
    QSet<QString> openCalls; // "med 12", "tech 3"
    QTimer callTimer;
    // An empty fleet skips the timer because bounded needs a positive upper bound.
    if (parser.isSet(u"calls"_s) && *callEvery > 0 && fleet.size() > 0) {
        QObject::connect(&callTimer, &QTimer::timeout, &fleet, [&fleet, &openCalls] {
            QRandomGenerator *random = QRandomGenerator::global();
            StripSimulator *simulator = fleet.simulators().at(random->bounded(fleet.size()));
            const bool medical = random->bounded(2) == 0;
            const QString key = (medical ? u"med "_s : u"tech "_s) + QString::number(simulator->strip());
            QString text;
            // remove returns true only when the call was open, so repeated picks of the same strip
            // and type alternate between raise and cancel. Only calls that sendCall accepts are
            // printed.
            if (openCalls.remove(key)) {
                text = medical ? u"Cancel Med"_s : u"Cancel Tech"_s;
            } else {
                openCalls.insert(key);
                text = (medical ? u"Med to Strip "_s : u"Tech to Strip "_s) +
                       QString::number(simulator->strip());
            }
            if (simulator->sendCall(text))
                say(u"strip %1: call \"%2\""_s.arg(simulator->strip()).arg(text));
        });
        callTimer.start(*callEvery);
    }

    // Polling every 100 ms means a signal ends the run within about that time, and exec then
    // returns normally so the final line is printed.
    QTimer stopWatch;
    QObject::connect(&stopWatch, &QTimer::timeout, &app, [] {
        if (g_stopRequested)
            QCoreApplication::quit();
    });
    stopWatch.start(100);
    // duration is in seconds. numberOption caps it at one week, so the product in milliseconds
    // fits in an int.
    if (*duration > 0)
        QTimer::singleShot(*duration * 1000, &app, &QCoreApplication::quit);

    const int result = QCoreApplication::exec();
    // Printed after exec returns, whether the quit came from a signal or from --duration.
    say(u"stopping; %1 strips connected"_s.arg(fleet.connectedCount()));
    return result;
}
