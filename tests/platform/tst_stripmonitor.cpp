// The strip monitor against simulated strip PCs on loopback: real status
// datagrams, real data connections.
#include "core/sound/soundbank.h"
#include "core/strips/repeaterstate.h"
#include "core/strips/stripmonitor.h"
#include "platform/epollstripsockets.h"
#include "support/fakesounddevice.h"
#include "support/stripsimulator.h"

#include <QUdpSocket>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Deadline for what a loaded machine may take to deliver a datagram or make a
// connection; the waits end as soon as the thing happened.
constexpr int kWaitMs = 10000;

// A strip's data port that takes no connection: its listener's backlog is
// full, so the kernel drops further attempts and a connect waits as for a
// host that never answers.
class FullBacklog final
{
public:
    explicit FullBacklog(int strip)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(quint16(stripDataPort(strip)));
        if (m_listener < 0 ||
            ::bind(m_listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 0) != 0)
            return;
        for (int n = 0; n < 3; ++n) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            m_fillers.push_back(fd);
            ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
        }
        // The first filler takes the one place in the queue; the others wait
        // unanswered, as the monitor's connect will.
        pollfd first{m_fillers.front(), POLLOUT, 0};
        m_full = ::poll(&first, 1, kWaitMs) == 1 && (first.revents & POLLOUT);
    }
    ~FullBacklog() { release(); }
    FullBacklog(const FullBacklog &) = delete;
    FullBacklog &operator=(const FullBacklog &) = delete;

    bool isFull() const { return m_full; }
    void release()
    {
        for (const int fd : m_fillers)
            ::close(fd);
        m_fillers.clear();
        if (m_listener >= 0)
            ::close(m_listener);
        m_listener = -1;
        m_full = false;
    }

private:
    int m_listener = -1;
    std::vector<int> m_fillers;
    bool m_full = false;
};

} // namespace

class TestStripMonitor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void announcementRegistersConnectsAndRequests();
    void secondPcWithSameNumberShowsS();
    void onePcOnTwoSlotsShowsI();
    void callsOpenLogFlashAndCancel();
    void callsFromOtherHostsAndBadAddressesAreIgnored();
    void callFlasherRunsOnlyWhileACallIsOpen();
    void callFlasherTimerFlashesUntilTheLastCallEnds();
    void announcementsCountOnlyFromTheirOwnAddress();
    void connectionThatHangsEndsAfterTimeout();
    void connectTimerEndsAHangingConnection();
    void callLogKeepsNewestLinesCutShort();
    void callLogTimeFollowsTheLocale_data();
    void callLogTimeFollowsTheLocale();
    void stripClosingDropsSlotWithCalls();
    void watchdogDropsClosedSocketKeepingCalls();
    void watchdogTimerDropsNoSoonerThanItsLengthAfterTheLastArrival();
    void podsRebindAndWatchdogDropsOldRegistrations();
    void selectListRefusesDuplicates();
    void labelClickTogglesRepeaterAndRequestsData();
    void ipTableListsEverySlot();
    void callSoundPlaysEveryOtherTick();
    void takenPortLeavesOnlyThatSlotDeaf();

private:
    // A monitor listening on the start-up slots; the call flasher ticks only
    // when a test calls its handler.
    void makeMonitor(const StripMonitor::TimerLengths &lengths = {});
    // Announces and waits until the monitor has connected and asked for data.
    void register_(StripSimulator &strip, int slot);
    // Runs handler(slot) whenever a registered slot is dropped, for as long
    // as guard lives.
    void onDrop(QObject *guard, std::function<void(int)> handler);

    std::unique_ptr<StripMonitor> m_monitor;
};

void TestStripMonitor::init()
{
    makeMonitor();
}

void TestStripMonitor::makeMonitor(const StripMonitor::TimerLengths &lengths)
{
    m_monitor.reset();
    m_monitor = std::make_unique<StripMonitor>(std::make_unique<EpollStripSockets>(),
                                               QStringList{u"Finals Hall"_s}, lengths);
    m_monitor->setCallFlasherAutomatic(false); // ticks are driven by the tests
    m_monitor->setClock([] { return QTime(14, 5, 9); });
    m_monitor->bindStartupSlots();
    m_monitor->fillStripSelectLists();
}

void TestStripMonitor::cleanup()
{
    m_monitor.reset();
}

void TestStripMonitor::register_(StripSimulator &strip, int slot)
{
    QVERIFY(strip.listen());
    QVERIFY(strip.announce());
    QVERIFY(strip.waitForConnection(kWaitMs));
    QVERIFY(strip.waitForBytes(2, kWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(m_monitor->isDataConnected(slot), kWaitMs);
}

void TestStripMonitor::onDrop(QObject *guard, std::function<void(int)> handler)
{
    // A drop restarts the slot's stream once its registration is gone.
    connect(m_monitor.get(), &StripMonitor::dataStreamRestarted, guard,
            [this, handler = std::move(handler)](int slot) {
                if (!m_monitor->tables().info[static_cast<std::size_t>(slot)].isRegistered())
                    handler(slot);
            });
}

void TestStripMonitor::announcementRegistersConnectsAndRequests()
{
    QVERIFY(m_monitor->isListening(1));
    QVERIFY(m_monitor->isListening(72));
    QVERIFY(!m_monitor->isListening(73));
    QVERIFY(!m_monitor->cell(3).enabled);

    StripSimulator strip(3);
    register_(strip, 3);
    QCOMPARE(strip.received(), QByteArray::fromHex("ff00"));
    QCOMPARE(m_monitor->tables().info[3].address, u"127.0.0.1"_s);
    QVERIFY(m_monitor->cell(3).enabled);
    QCOMPARE(m_monitor->cell(3).caption, u"3"_s);
    QVERIFY(m_monitor->repeater(3));
    QVERIFY(!m_monitor->isRepeaterVisible(3));
    QVERIFY(m_monitor->isWatchdogRunning(3));

    // Announcing again starts no second connection.
    QVERIFY(strip.announce());
    QTest::qWait(100);
    QCOMPARE(strip.connectionCount(), 1);
    QCOMPARE(strip.received(), QByteArray::fromHex("ff00"));
}

void TestStripMonitor::secondPcWithSameNumberShowsS()
{
    StripSimulator first(4);
    register_(first, 4);
    StripSimulator second(4, QHostAddress(u"127.0.0.2"_s));
    QVERIFY(second.announce());
    QTRY_COMPARE(m_monitor->cell(4).caption, u"S"_s);
    QCOMPARE(m_monitor->tables().info[4].address, u"127.0.0.1"_s);
    QVERIFY(m_monitor->isDataConnected(4));

    QVERIFY(first.announce());
    QTRY_COMPARE(m_monitor->cell(4).caption, u"4"_s);
}

void TestStripMonitor::onePcOnTwoSlotsShowsI()
{
    StripSimulator strip(6);
    register_(strip, 6);
    StripSimulator sameHost(7); // also 127.0.0.1
    QVERIFY(sameHost.announce());
    QTRY_COMPARE(m_monitor->cell(7).caption, u"I"_s);
    QVERIFY(!m_monitor->tables().info[7].isRegistered());
    QVERIFY(!m_monitor->repeater(7));

    // Once the address is free again, the next announcement registers.
    StripSimulator otherHost(7, QHostAddress(u"127.0.0.3"_s));
    QVERIFY(otherHost.listen());
    QVERIFY(otherHost.announce());
    QTRY_COMPARE(m_monitor->cell(7).caption, u"7"_s);
    QVERIFY(otherHost.waitForConnection(kWaitMs));
}

void TestStripMonitor::callsOpenLogFlashAndCancel()
{
    StripSimulator strip(9);
    register_(strip, 9);
    QVERIFY(strip.sendCall(u"Tech to Strip 9 and Med to Strip 9"_s));
    QTRY_VERIFY(m_monitor->tables().medCall[9]);
    QVERIFY(m_monitor->tables().techCall[9]);
    QVERIFY(m_monitor->cell(9).medMarkerVisible);
    QVERIFY(m_monitor->cell(9).techMarkerVisible);
    const QString line = u"Tech to Strip 9 and Med to Strip 9 14:05:09\r\n"_s;
    QCOMPARE(m_monitor->callLog(), u"Tech Call and Med Call Log:\r\n"_s + line + line);

    // A repeated call writes nothing; the path sent after it shows it was handled.
    QVERIFY(strip.sendCall(u"Med to Strip 9"_s));
    QVERIFY(strip.sendDataPath(u"PelkoData\\"_s));
    QTRY_COMPARE(m_monitor->tables().info[9].dataFolderPath, u"PelkoData\\"_s);
    QCOMPARE(m_monitor->callLog().count(u"\r\n"_s), 3);

    // Markers flash; the legend markers flash too and turn steady again.
    m_monitor->callFlasherTick();
    QVERIFY(!m_monitor->cell(9).medMarkerVisible);
    QVERIFY(!m_monitor->legendMedMarkerVisible());
    m_monitor->callFlasherTick();
    QVERIFY(m_monitor->cell(9).medMarkerVisible);
    QVERIFY(m_monitor->legendMedMarkerVisible());

    QVERIFY(strip.sendCall(u"Cancel Med"_s));
    QTRY_VERIFY(!m_monitor->tables().medCall[9]);
    QVERIFY(!m_monitor->cell(9).medMarkerVisible);
    QVERIFY(m_monitor->callLog().endsWith(u"Cancel Med 14:05:09\r\n"_s));
    QVERIFY(strip.sendCall(u"Cancel Tech"_s));
    QTRY_VERIFY(!m_monitor->tables().techCall[9]);
    m_monitor->callFlasherTick();
    QVERIFY(m_monitor->legendMedMarkerVisible());
    QVERIFY(m_monitor->legendTechMarkerVisible());
}

void TestStripMonitor::callFlasherRunsOnlyWhileACallIsOpen()
{
    QCOMPARE(m_monitor->callFlasher().interval(), StripMonitor::kCallFlasherMs);
    // The timer runs, but here only the ticks the test makes come: a slow
    // machine cannot slip one of its own in between.
    constexpr int kAnHour = 3'600'000;
    makeMonitor({.callFlasherMs = kAnHour});
    m_monitor->setCallFlasherAutomatic(true);
    QVERIFY(!m_monitor->callFlasher().isActive());
    StripSimulator strip(9);
    register_(strip, 9);
    QVERIFY(!m_monitor->callFlasher().isActive());

    QVERIFY(strip.sendCall(u"Med to Strip 9"_s));
    QTRY_VERIFY(m_monitor->tables().medCall[9]);
    QVERIFY(m_monitor->callFlasher().isActive());
    QCOMPARE(m_monitor->callFlasher().interval(), kAnHour);
    m_monitor->callFlasherTick();
    QVERIFY(!m_monitor->legendMedMarkerVisible());

    // Cancelled while the legend marker is dark: one more tick lights it, then the timer rests.
    QVERIFY(strip.sendCall(u"Cancel Med"_s));
    QTRY_VERIFY(!m_monitor->tables().medCall[9]);
    QVERIFY(m_monitor->callFlasher().isActive());
    m_monitor->callFlasherTick();
    QVERIFY(m_monitor->legendMedMarkerVisible());
    QVERIFY(!m_monitor->callFlasher().isActive());

    // A strip that closes its connection with a call open ends its call too.
    QVERIFY(strip.sendCall(u"Tech to Strip 9"_s));
    QTRY_VERIFY(m_monitor->tables().techCall[9]);
    QVERIFY(m_monitor->callFlasher().isActive());
    strip.closeConnection();
    QTRY_VERIFY(!m_monitor->tables().techCall[9]);
    m_monitor->callFlasherTick();
    QVERIFY(m_monitor->legendTechMarkerVisible());
    QVERIFY(!m_monitor->callFlasher().isActive());
}

void TestStripMonitor::callFlasherTimerFlashesUntilTheLastCallEnds()
{
    // The real timer at a short length: the legend marker flashes while the
    // call is open, and once it has ended the timer lights it and rests.
    makeMonitor({.callFlasherMs = 20});
    m_monitor->setCallFlasherAutomatic(true);
    QList<bool> legend;
    QObject guard;
    connect(m_monitor.get(), &StripMonitor::legendChanged, &guard,
            [&] { legend.append(m_monitor->legendMedMarkerVisible()); });
    StripSimulator strip(9);
    register_(strip, 9);

    QVERIFY(strip.sendCall(u"Med to Strip 9"_s));
    QTRY_VERIFY_WITH_TIMEOUT(legend.count(false) >= 2 && legend.count(true) >= 2, kWaitMs);
    QVERIFY(m_monitor->callFlasher().isActive());

    QVERIFY(strip.sendCall(u"Cancel Med"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!m_monitor->callFlasher().isActive(), kWaitMs);
    QVERIFY(!m_monitor->tables().medCall[9]);
    QVERIFY(m_monitor->legendMedMarkerVisible());
    QVERIFY(legend.last());
}

void TestStripMonitor::callsFromOtherHostsAndBadAddressesAreIgnored()
{
    StripSimulator strip(10);
    register_(strip, 10);
    StripSimulator intruder(10, QHostAddress(u"127.0.0.9"_s));
    QVERIFY(intruder.sendCall(u"Med to Strip 10"_s));
    QVERIFY(intruder.sendDataPath(u"evil\\path"_s));
    QVERIFY(strip.sendDataPath(u"PelkoData\\"_s));
    QTRY_COMPARE(m_monitor->tables().info[10].dataFolderPath, u"PelkoData\\"_s);
    QVERIFY(!m_monitor->tables().medCall[10]);

    // A text with three dots that is no address registers nothing.
    StripSimulator odd(11);
    QVERIFY(odd.announceAs(u"strip.eleven.local.lan"_s));
    QTRY_VERIFY(m_monitor->repeater(11));
    QVERIFY(!m_monitor->tables().info[11].isRegistered());
    QVERIFY(!m_monitor->cell(11).enabled);
}

void TestStripMonitor::announcementsCountOnlyFromTheirOwnAddress()
{
    // A stranger names another host as strip 20: nothing is registered and
    // no connection is made to that host.
    StripSimulator named(20, QHostAddress(u"127.0.0.20"_s));
    QVERIFY(named.listen());
    StripSimulator stranger(20, QHostAddress(u"127.0.0.66"_s));
    QVERIFY(stranger.announceAs(u"127.0.0.20"_s));
    QTRY_VERIFY(m_monitor->repeater(20)); // the datagram was handled
    QVERIFY(!m_monitor->tables().info[20].isRegistered());
    QVERIFY(!named.waitForConnection(200));

    // On a registered slot a stranger's announcement of yet another address
    // is no duplicate strip: the caption stays.
    register_(named, 20);
    QVERIFY(stranger.announceAs(u"127.0.0.77"_s));
    QVERIFY(named.sendDataPath(u"PelkoData\\"_s)); // handled after the stranger's datagram
    QTRY_COMPARE(m_monitor->tables().info[20].dataFolderPath, u"PelkoData\\"_s);
    QCOMPARE(m_monitor->cell(20).caption, u"20"_s);
    QCOMPARE(m_monitor->tables().info[20].address, u"127.0.0.20"_s);
}

void TestStripMonitor::connectionThatHangsEndsAfterTimeout()
{
    const int strip = 21;
    FullBacklog hanging(strip);
    QVERIFY(hanging.isFull());

    StripSimulator strip21(strip);
    QVERIFY(strip21.announce());
    QTRY_VERIFY(m_monitor->tables().info[strip].isRegistered());
    QTest::qWait(200);
    QVERIFY(!m_monitor->isDataConnected(strip));
    QVERIFY(m_monitor->isConnectTimerRunning(strip));

    m_monitor->connectTimeoutTick(strip);
    QVERIFY(!m_monitor->tables().info[strip].isRegistered());
    QVERIFY(!m_monitor->cell(strip).enabled);
    QVERIFY(!m_monitor->isConnectTimerRunning(strip));

    // The next announcement tries again, and a connection made in time
    // stops the timer.
    hanging.release();
    QVERIFY(strip21.listen());
    QVERIFY(strip21.announce());
    QVERIFY(strip21.waitForConnection(kWaitMs));
    QTRY_VERIFY(m_monitor->isDataConnected(strip));
    QVERIFY(!m_monitor->isConnectTimerRunning(strip));
}

void TestStripMonitor::connectTimerEndsAHangingConnection()
{
    // The real timer at a short length: the slot goes no sooner than that
    // after the announcement, and a connection made in time is kept.
    constexpr int kConnectTimeoutMs = 300;
    makeMonitor({.connectTimeoutMs = kConnectTimeoutMs});
    const int strip = 24;
    FullBacklog hanging(strip);
    QVERIFY(hanging.isFull());
    QElapsedTimer clock;
    qint64 droppedAt = -1;
    QObject guard;
    onDrop(&guard, [&](int slot) {
        if (slot == strip && droppedAt < 0)
            droppedAt = clock.elapsed();
    });

    StripSimulator strip24(strip);
    clock.start();
    QVERIFY(strip24.announce());
    QVERIFY(QTest::qWaitFor([&] { return droppedAt >= 0; }, kConnectTimeoutMs + kWaitMs));
    // A coarse timer may fire up to 5% early.
    QVERIFY2(droppedAt >= kConnectTimeoutMs * 19 / 20, qPrintable(QString::number(droppedAt)));
    QVERIFY(!m_monitor->isDataConnected(strip));
    QVERIFY(!m_monitor->isConnectTimerRunning(strip));
    QVERIFY(!m_monitor->cell(strip).enabled);

    hanging.release();
    QVERIFY(strip24.listen());
    QVERIFY(strip24.announce());
    QVERIFY(strip24.waitForConnection(kWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(m_monitor->isDataConnected(strip), kWaitMs);
    QTest::qWait(2 * kConnectTimeoutMs);
    QVERIFY(m_monitor->isDataConnected(strip));
    QVERIFY(m_monitor->tables().info[strip].isRegistered());
    QCOMPARE(strip24.connectionCount(), 1);
}

void TestStripMonitor::callLogKeepsNewestLinesCutShort()
{
    // A room of strips calling at once: enough lines to pass the limit, and
    // first a huge call text, which is cut. Each slot's socket hands over one
    // datagram a turn, so many callers fill the log in few turns; none gets
    // more datagrams than its status socket's buffer holds.
    constexpr int kFirstSlot = 25;
    constexpr int kCallers = 40;
    constexpr int kRoundsEach = 25;
    std::vector<std::unique_ptr<StripSimulator>> strips;
    for (int slot = kFirstSlot; slot < kFirstSlot + kCallers; ++slot) {
        strips.push_back(std::make_unique<StripSimulator>(slot, QHostAddress(u"127.0.1.%1"_s.arg(slot))));
        QVERIFY(strips.back()->listen());
        QVERIFY(strips.back()->announce());
    }
    QVERIFY(QTest::qWaitFor(
        [&] {
            return std::all_of(strips.cbegin(), strips.cend(),
                               [&](const auto &strip) { return m_monitor->isDataConnected(strip->strip()); });
        },
        kWaitMs));

    QSignalSpy appended(m_monitor.get(), &StripMonitor::callLogAppended);
    StripSimulator &first = *strips.front();
    const QString filler(60000, u'x');
    QVERIFY(first.sendCall(u"Med to Strip 25 "_s + filler));
    QVERIFY(first.sendCall(u"Cancel Med"_s));
    for (int round = 0; round < kRoundsEach; ++round) {
        for (const auto &strip : strips) {
            QVERIFY(strip->sendCall(u"Med to Strip %1"_s.arg(strip->strip())));
            QVERIFY(strip->sendCall(u"Cancel Med"_s));
        }
    }
    const int lines = 2 + 2 * kRoundsEach * kCallers;
    QVERIFY(lines > StripMonitor::kCallLogMaxLines);
    QVERIFY(QTest::qWaitFor([&] { return appended.count() >= lines; }, 2 * kWaitMs));
    QCOMPARE(appended.count(), lines);

    const QString longLine = appended.first().at(0).toString();
    QCOMPARE(longLine, QString(u"Med to Strip 25 "_s + filler).left(StripMonitor::kMaxCallTextLength) +
                           u" 14:05:09\r\n"_s);
    // The heading, then the newest lines as they came.
    QString newest;
    for (qsizetype line = lines - StripMonitor::kCallLogMaxLines; line < lines; ++line)
        newest += appended.at(line).at(0).toString();
    const QString log = m_monitor->callLog();
    QCOMPARE(log.count(u"\r\n"_s), 1 + StripMonitor::kCallLogMaxLines);
    QCOMPARE(log, u"Tech Call and Med Call Log:\r\n"_s + newest);
    QVERIFY(log.endsWith(u"Cancel Med 14:05:09\r\n"_s));
    QVERIFY(log.size() < 2 * StripMonitor::kCallLogMaxLines * (StripMonitor::kMaxCallTextLength + 12));
}

void TestStripMonitor::callLogTimeFollowsTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    QTest::newRow("C") << u"C"_s << u"14:05:09"_s;
    QTest::newRow("en_US") << u"en_US"_s << u"2:05:09\u202fPM"_s;
    QTest::newRow("de_DE") << u"de_DE"_s << u"14:05:09"_s;
    QTest::newRow("zh_CN, zone first") << u"zh_CN"_s << u"14:05:09"_s;
}

void TestStripMonitor::callLogTimeFollowsTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    QString shown = StripMonitor::callLogTime(QTime(14, 5, 9), QLocale(locale));
    shown.replace(u' ', u'\u202f'); // some locale data put a narrow space before AM/PM
    expected.replace(u' ', u'\u202f');
    QCOMPARE(shown, expected);

    // The log follows the program's locale.
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    const auto restore = qScopeGuard([before] { QLocale::setDefault(before); });
    StripSimulator strip(23);
    register_(strip, 23);
    QVERIFY(strip.sendCall(u"Tech to Strip 23"_s));
    QTRY_VERIFY(m_monitor->tables().techCall[23]);
    QVERIFY(m_monitor->callLog().endsWith(u"Tech to Strip 23 "_s +
                                          StripMonitor::callLogTime(QTime(14, 5, 9)) + u"\r\n"_s));
}

void TestStripMonitor::stripClosingDropsSlotWithCalls()
{
    QSignalSpy restarts(m_monitor.get(), &StripMonitor::dataStreamRestarted);
    StripSimulator strip(12);
    register_(strip, 12);
    QCOMPARE(restarts.count(), 1);
    QVERIFY(strip.sendCall(u"Med to Strip 12"_s));
    QVERIFY(strip.sendDataPath(u"PelkoData\\"_s));
    QTRY_VERIFY(m_monitor->tables().medCall[12]);
    m_monitor->lblStripClick(12);
    QVERIFY(m_monitor->isRepeaterVisible(12));

    strip.closeConnection();
    QTRY_VERIFY(!m_monitor->tables().info[12].isRegistered());
    QVERIFY(m_monitor->tables().info[12].dataFolderPath.isEmpty());
    QVERIFY(!m_monitor->cell(12).enabled);
    QCOMPARE(m_monitor->cell(12).caption, u"12"_s);
    QVERIFY(!m_monitor->tables().medCall[12]);
    QVERIFY(!m_monitor->cell(12).medMarkerVisible);
    QVERIFY(!m_monitor->isRepeaterVisible(12));
    QVERIFY(!m_monitor->isWatchdogRunning(12));
    QVERIFY(restarts.count() >= 2);
    QVERIFY(std::all_of(restarts.cbegin(), restarts.cend(),
                        [](const QList<QVariant> &a) { return a.at(0).toInt() == 12; }));

    // The next announcement registers and connects again.
    QVERIFY(strip.announce());
    QTRY_COMPARE(strip.connectionCount(), 2);
}

void TestStripMonitor::watchdogDropsClosedSocketKeepingCalls()
{
    StripSimulator strip(14);
    register_(strip, 14);
    QVERIFY(strip.sendCall(u"Tech to Strip 14"_s));
    QTRY_VERIFY(m_monitor->tables().techCall[14]);

    // While connected the watchdog changes nothing.
    m_monitor->watchdogTick(14);
    QVERIFY(m_monitor->tables().info[14].isRegistered());

    // The program closes the socket itself (as a scheme change does): no drop yet.
    m_monitor->fillStripSelectLists();
    m_monitor->optStripNumbersClick();
    QVERIFY(m_monitor->tables().info[14].isRegistered());
    m_monitor->watchdogTick(14);
    QVERIFY(!m_monitor->tables().info[14].isRegistered());
    QVERIFY(m_monitor->tables().techCall[14]);
    QVERIFY(m_monitor->cell(14).techMarkerVisible);
}

void TestStripMonitor::watchdogTimerDropsNoSoonerThanItsLengthAfterTheLastArrival()
{
    // The real timer at a short length, not its tick handler: data arriving
    // over more than one length keeps the slot's count starting afresh, and
    // once the program has closed the socket the slot goes no sooner than the
    // length after the last arrival.
    constexpr int kWatchdogMs = 400;
    makeMonitor({.watchdogMs = kWatchdogMs});
    int arrivals = 0;
    m_monitor->setStreamHandler([&arrivals](int slot, const QByteArray &) { arrivals += slot == 15; });
    const auto noHandler = qScopeGuard([this] { m_monitor->setStreamHandler({}); });
    QElapsedTimer clock;
    clock.start();
    qint64 droppedAt = -1;
    QObject guard;
    onDrop(&guard, [&](int slot) {
        if (slot == 15 && droppedAt < 0)
            droppedAt = clock.elapsed();
    });
    StripSimulator strip(15);
    register_(strip, 15);

    qint64 lastSent = 0;
    for (int n = 1; n <= 5; ++n) {
        if (n > 1)
            QTest::qWait(kWatchdogMs / 2);
        lastSent = clock.elapsed();
        QVERIFY(strip.sendData(QByteArray(1, '\0')));
        QTRY_COMPARE_WITH_TIMEOUT(arrivals, n, kWaitMs);
    }
    m_monitor->optStripNumbersClick(); // closes the data socket without a drop
    QVERIFY(m_monitor->tables().info[15].isRegistered());
    QVERIFY(QTest::qWaitFor([&] { return droppedAt >= 0; }, kWatchdogMs + kWaitMs));
    QVERIFY2(droppedAt - lastSent >= kWatchdogMs, qPrintable(QString::number(droppedAt - lastSent)));
    QVERIFY(!m_monitor->tables().info[15].isRegistered());
    QVERIFY(!m_monitor->isWatchdogRunning(15));
}

void TestStripMonitor::podsRebindAndWatchdogDropsOldRegistrations()
{
    StripSimulator strip(5);
    register_(strip, 5);
    QSignalSpy lists(m_monitor.get(), &StripMonitor::selectListsChanged);
    m_monitor->optUsePodsClick();
    QCOMPARE(m_monitor->cell(5).caption, u"B1"_s);
    QCOMPARE(m_monitor->cell(64).caption, u"P4"_s);
    QCOMPARE(m_monitor->boundStripNumber(5), 138);
    QCOMPARE(m_monitor->selectListItems().size(), 40 + 504);
    QCOMPARE(lists.count(), 1);

    m_monitor->watchdogTick(5);
    QVERIFY(!m_monitor->tables().info[5].isRegistered());
    QCOMPARE(m_monitor->cell(5).caption, u"B1"_s);

    // Slot 5 now answers on the ports of strip 138.
    StripSimulator pod(138);
    register_(pod, 5);
    QCOMPARE(m_monitor->stripDisplayName(5), u"B1"_s);
}

void TestStripMonitor::selectListRefusesDuplicates()
{
    QVERIFY(!m_monitor->isListening(75));
    m_monitor->cboStripSelectClick(5, 600);
    QCOMPARE(m_monitor->selectChoice(5), std::optional<int>(600));
    QVERIFY(m_monitor->isListening(78));
    QCOMPARE(m_monitor->stripDisplayName(78), u"600"_s);

    // Slot 75 listens for strip 601; choosing 600 there too is refused, and
    // the slot goes on listening where it did.
    m_monitor->cboStripSelectClick(2, 601);
    QVERIFY(m_monitor->isListening(75));
    m_monitor->cboStripSelectClick(2, 600);
    QCOMPARE(m_monitor->selectChoice(2), std::nullopt);
    QCOMPARE(m_monitor->selectChoice(5), std::optional<int>(600));
    QVERIFY(m_monitor->isListening(75));
    QCOMPARE(m_monitor->stripDisplayName(75), u"Select"_s);

    // Each select slot hears its own strip.
    StripSimulator strip(600);
    register_(strip, 78);
    StripSimulator kept(601, QHostAddress(u"127.0.0.2"_s));
    register_(kept, 75);
}

void TestStripMonitor::labelClickTogglesRepeaterAndRequestsData()
{
    StripSimulator strip(16);
    register_(strip, 16);
    m_monitor->lblStripClick(16);
    QVERIFY(m_monitor->isRepeaterVisible(16));
    QVERIFY(strip.waitForBytes(4, kWaitMs));
    QCOMPARE(strip.received(), QByteArray::fromHex("ff00ff00"));

    m_monitor->lblStripClick(16);
    QVERIFY(!m_monitor->isRepeaterVisible(16));
    QTest::qWait(100);
    QCOMPARE(strip.received().size(), 4);

    // After a right click the next left click does nothing.
    m_monitor->setSuppressStripClick(1);
    m_monitor->lblStripClick(16);
    QVERIFY(!m_monitor->isRepeaterVisible(16));
    QCOMPARE(m_monitor->suppressStripClick(), 0);
    m_monitor->lblStripClick(16);
    QVERIFY(m_monitor->isRepeaterVisible(16));
}

void TestStripMonitor::ipTableListsEverySlot()
{
    StripSimulator strip(8);
    register_(strip, 8);
    QVERIFY(strip.sendDataPath(u"PelkoData\\"_s));
    QTRY_VERIFY(!m_monitor->tables().info[8].dataFolderPath.isEmpty());
    const QString table = m_monitor->ipTableText();
    QCOMPARE(table.count(u"Strip # "_s), 80);
    QVERIFY(table.contains(
        u"\r\nStrip # 7 IP = Not Present\r\nStrip # 8 IP = 127.0.0.1\r\n\tData Location = PelkoData\\\r\n\r\nStrip # 9 IP = Not Present"_s));
    QVERIFY(table.contains(u"Strip # Podium IP = Not Present"_s));
}

void TestStripMonitor::callSoundPlaysEveryOtherTick()
{
    FakeSoundDevice device;
    SoundSlots slots(device);
    SoundBank bank(slots);
    bank.loadSoundBank(u"/snd/"_s);
    m_monitor->setSoundBank(&bank);

    StripSimulator med(3);
    register_(med, 3);
    StripSimulator tech(40, QHostAddress(u"127.0.0.40"_s));
    register_(tech, 40);
    QVERIFY(med.sendCall(u"Med to Strip 3"_s));
    QVERIFY(tech.sendCall(u"Tech to Strip 40"_s));
    QTRY_VERIFY(m_monitor->tables().medCall[3] && m_monitor->tables().techCall[40]);

    const QString callSound = u"play %1"_s.arg(bank.typeSlot(static_cast<int>(SoundType::MedTechCall)));
    device.calls.clear();
    m_monitor->callFlasherTick(); // both legend markers go dark
    QCOMPARE(device.calls, QStringList());
    m_monitor->callFlasherTick(); // both light up: the sound starts twice
    QCOMPARE(device.calls, (QStringList{callSound, callSound}));
    QVERIFY(m_monitor->cell(3).medMarkerVisible && m_monitor->cell(40).techMarkerVisible);
    m_monitor->setSoundBank(nullptr);
}

void TestStripMonitor::takenPortLeavesOnlyThatSlotDeaf()
{
    m_monitor.reset();
    QUdpSocket squatter;
    QVERIFY(
        squatter.bind(QHostAddress::AnyIPv4, quint16(stripStatusPort(2)), QAbstractSocket::DontShareAddress));
    init();
    QVERIFY(!m_monitor->isListening(2));
    QVERIFY(m_monitor->isListening(1));
    QVERIFY(m_monitor->isListening(3));
    StripSimulator strip(3);
    register_(strip, 3);
}

QTEST_GUILESS_MAIN(TestStripMonitor)
#include "tst_stripmonitor.moc"
