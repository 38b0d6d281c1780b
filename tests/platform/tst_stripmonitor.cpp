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
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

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
    void announcementsCountOnlyFromTheirOwnAddress();
    void connectionThatHangsEndsAfterTimeout();
    void callLogKeepsNewestLinesCutShort();
    void callLogTimeFollowsTheLocale_data();
    void callLogTimeFollowsTheLocale();
    void stripClosingDropsSlotWithCalls();
    void watchdogDropsClosedSocketKeepingCalls();
    void watchdogTimerDropsFiveSecondsAfterTheLastArrival();
    void podsRebindAndWatchdogDropsOldRegistrations();
    void selectListRefusesDuplicates();
    void labelClickTogglesRepeaterAndRequestsData();
    void ipTableListsEverySlot();
    void callSoundPlaysEveryOtherTick();
    void takenPortLeavesOnlyThatSlotDeaf();

private:
    // Announces and waits until the monitor has connected and asked for data.
    void register_(StripSimulator &strip, int slot);

    std::unique_ptr<StripMonitor> m_monitor;
};

void TestStripMonitor::init()
{
    m_monitor =
        std::make_unique<StripMonitor>(std::make_unique<EpollStripSockets>(), QStringList{u"Finals Hall"_s});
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
    QVERIFY(strip.waitForConnection(3000));
    QVERIFY(strip.waitForBytes(2, 3000));
    QTRY_VERIFY(m_monitor->isDataConnected(slot));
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
    QVERIFY(otherHost.waitForConnection(3000));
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

    // A repeated call writes nothing.
    QVERIFY(strip.sendCall(u"Med to Strip 9"_s));
    QTest::qWait(50);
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
    m_monitor->setCallFlasherAutomatic(true);
    QVERIFY(!m_monitor->callFlasher().isActive());
    StripSimulator strip(9);
    register_(strip, 9);
    QVERIFY(!m_monitor->callFlasher().isActive());

    QVERIFY(strip.sendCall(u"Med to Strip 9"_s));
    QTRY_VERIFY(m_monitor->tables().medCall[9]);
    QVERIFY(m_monitor->callFlasher().isActive());
    QCOMPARE(m_monitor->callFlasher().interval(), StripMonitor::kCallFlasherMs);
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
    // A data port whose backlog is full: the kernel drops further
    // connection attempts, so a connect waits as for a host that never answers.
    const int strip = 21;
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QVERIFY(listener >= 0);
    const auto closeListener = qScopeGuard([listener] { ::close(listener); });
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(quint16(stripDataPort(strip)));
    QVERIFY(::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0);
    QVERIFY(::listen(listener, 0) == 0);
    std::vector<int> fillers;
    const auto closeFillers = qScopeGuard([&fillers] {
        for (const int fd : fillers)
            ::close(fd);
    });
    for (int n = 0; n < 3; ++n) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        fillers.push_back(fd);
        ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    }
    QTest::qWait(100);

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
    ::close(listener);
    for (const int fd : fillers)
        ::close(fd);
    fillers.clear();
    QVERIFY(strip21.listen());
    QVERIFY(strip21.announce());
    QVERIFY(strip21.waitForConnection(3000));
    QTRY_VERIFY(m_monitor->isDataConnected(strip));
    QVERIFY(!m_monitor->isConnectTimerRunning(strip));
}

void TestStripMonitor::callLogKeepsNewestLinesCutShort()
{
    StripSimulator strip(22);
    register_(strip, 22);
    QSignalSpy appended(m_monitor.get(), &StripMonitor::callLogAppended);
    // A huge call text is cut; then enough short calls to pass the limit,
    // sent in batches so the status socket's buffer never overflows.
    const QString filler(60000, u'x');
    QVERIFY(strip.sendCall(u"Med to Strip 22 "_s + filler));
    QTRY_COMPARE(appended.count(), 1);
    const int calls = StripMonitor::kCallLogMaxLines + 10;
    for (int sent = 1; sent < calls;) {
        for (int n = 0; n < 100 && sent < calls; ++n, ++sent)
            QVERIFY(strip.sendCall(sent % 2 == 0 ? u"Med to Strip 22"_s : u"Cancel Med"_s));
        QTRY_COMPARE(appended.count(), sent);
    }
    const QString log = m_monitor->callLog();
    QVERIFY(log.startsWith(u"Tech Call and Med Call Log:\r\n"_s));
    QCOMPARE(log.count(u"\r\n"_s), 1 + StripMonitor::kCallLogMaxLines);
    const QString longLine = appended.first().at(0).toString();
    QCOMPARE(longLine, QString(u"Med to Strip 22 "_s + filler).left(StripMonitor::kMaxCallTextLength) +
                           u" 14:05:09\r\n"_s);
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

void TestStripMonitor::watchdogTimerDropsFiveSecondsAfterTheLastArrival()
{
    // The real timer, not its tick handler: data keeps the slot's count
    // starting afresh, and once the program has closed the socket the slot
    // goes five seconds after the last arrival.
    StripSimulator strip(15);
    register_(strip, 15);
    QElapsedTimer clock;
    clock.start();
    for (int n = 0; n < 4; ++n) {
        QVERIFY(strip.sendData(QByteArray(1, '\0')));
        QTest::qWait(500);
    }
    QVERIFY(strip.sendData(QByteArray(1, '\0')));
    QTest::qWait(100);
    const qint64 lastArrival = clock.elapsed();
    m_monitor->optStripNumbersClick(); // closes the data socket without a drop
    QVERIFY(m_monitor->tables().info[15].isRegistered());
    QTRY_VERIFY_WITH_TIMEOUT(!m_monitor->tables().info[15].isRegistered(), 8000);
    const qint64 quiet = clock.elapsed() - lastArrival;
    QVERIFY2(quiet >= StripMonitor::kWatchdogMs - 200, qPrintable(QString::number(quiet)));
    QVERIFY(m_monitor->isWatchdogRunning(15) == false);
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
    QVERIFY(strip.waitForBytes(4, 3000));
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
