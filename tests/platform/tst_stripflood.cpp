// Strips that flood the monitor: a data connection sending as fast as TCP
// allows, and datagrams pouring into every status port. The rest of the room
// must go on being served, the event loop must keep turning and memory must
// stay bounded; what a flooding strip sent is still decoded exactly.
#include "core/plainstreamtarget.h"
#include "core/strips/repeaterstate.h"
#include "core/strips/streamdecoder.h"
#include "core/strips/streamtarget.h"
#include "core/strips/stripmonitor.h"
#include "platform/epollstripsockets.h"
#include "support/floodingstrip.h"
#include "support/loopwatch.h"
#include "support/stripsimulator.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using Sim = StripSimulator;

namespace {

constexpr int kFloodSlot = 1;
constexpr int kFloodMs = 1500;
constexpr int kEventLoopTickMs = 10;
// A loop that stood still this long was blocked, even on a machine with
// every core busy; the freezes the floods caused lasted seconds.
constexpr qint64 kWorstGapMs = 1000;
constexpr qint64 kMaxGrowthBytes = 20 * 1024 * 1024;

// A stream of every kind of message, names and paths included, so the
// decoder meets bout infos (which let events run) in the middle of a flood.
QByteArray floodPattern()
{
    QByteArray bytes;
    for (int i = 0; i < 2000; ++i) {
        Sim::Scoreboard board;
        board.leftScore = i % 16;
        board.rightScore = (i / 16) % 16;
        board.leftCard = i % 3;
        board.weapon = i % 3;
        bytes += Sim::scoreboardMessage(board);
        Sim::Clock clock;
        clock.minutes = (i / 60) % 4;
        clock.seconds = i % 60;
        bytes += Sim::clockMessage(clock);
        Sim::TouchLights lights;
        lights.leftValid = i % 2;
        bytes += Sim::touchLightMessage(lights);
        if (i % 50 == 0) {
            Sim::BoutInfo info;
            info.format = 2 + i % 5;
            info.boutsToGo = i % 7;
            info.dataPath = u"\\\\FLOOD%1\\share"_s.arg(i);
            info.leftName = u"Left %1"_s.arg(i);
            info.rightName = u"Right %1"_s.arg(i);
            bytes += Sim::boutInfoMessage(info);
        }
        if (i % 77 == 0)
            bytes += Sim::listPathMessage(u"C:\\lists\\%1.kpx"_s.arg(i));
    }
    return bytes;
}

void spin(qint64 nanoseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.nsecsElapsed() < nanoseconds) {
    }
}

// The real sockets, with what the program does with a datagram or a byte
// (grid and window work) standing in as a fixed cost, so a flood outpaces
// the monitor as it does in the full program. At this cost a monitor that
// emptied every full status socket in one turn would stand still for seconds.
class CostlySockets final : public StripSockets
{
public:
    static constexpr qint64 kNsPerDatagram = 100'000;
    static constexpr qint64 kNsPerByte = 100;

    void setEvents(Events events) override
    {
        Events costly = events;
        costly.datagram = [handler = events.datagram](int slot, const QByteArray &datagram,
                                                      const QHostAddress &sender) {
            spin(kNsPerDatagram);
            handler(slot, datagram, sender);
        };
        costly.dataArrived = [handler = events.dataArrived](int slot, const QByteArray &bytes) {
            spin(kNsPerByte * bytes.size());
            handler(slot, bytes);
        };
        m_real.setEvents(std::move(costly));
    }
    bool bindStatus(int slot, quint16 port) override { return m_real.bindStatus(slot, port); }
    bool isStatusBound(int slot) const override { return m_real.isStatusBound(slot); }
    void closeStatus(int slot) override { m_real.closeStatus(slot); }
    void connectData(int slot, const QHostAddress &address, quint16 port) override
    {
        m_real.connectData(slot, address, port);
    }
    DataSocketState dataState(int slot) const override { return m_real.dataState(slot); }
    void writeData(int slot, const QByteArray &bytes) override { m_real.writeData(slot, bytes); }
    void abortData(int slot) override { m_real.abortData(slot); }

private:
    EpollStripSockets m_real;
};

QString figuresOf(const LoopWatch &watch)
{
    return u"worst gap between %1 ms ticks %2 ms, resident memory grew %3 KiB"_s.arg(watch.tickMs())
        .arg(watch.worstGapMs(), 0, 'f', 1)
        .arg(watch.growthBytes() / 1024);
}

// Strips in a bout: each sends a clock message every 40 ms, numbered by its
// minutes and seconds, and the monitor's repeater of each is watched for how
// long every message took to show.
class PacedStrips final
{
public:
    PacedStrips(StripMonitor &monitor, const QList<int> &strips) : m_monitor(monitor)
    {
        for (const int strip : strips)
            m_strips.push_back(std::make_unique<Sim>(strip, QHostAddress(u"127.0.0.%1"_s.arg(strip + 100))));
        QObject::connect(&m_timer, &QTimer::timeout, [this] { sendRound(); });
    }

    bool registerAll()
    {
        for (const auto &strip : m_strips) {
            if (!strip->listen() || !strip->announce() || !strip->waitForConnection(10000) ||
                !strip->waitForBytes(2, 10000))
                return false;
        }
        return QTest::qWaitFor(
            [this] {
                for (const auto &strip : m_strips) {
                    if (!m_monitor.isDataConnected(strip->strip()) || !m_monitor.repeater(strip->strip()))
                        return false;
                }
                return true;
            },
            10000);
    }

    void start()
    {
        for (const auto &strip : m_strips) {
            const int slot = strip->strip();
            QObject::connect(m_monitor.repeater(slot), &RepeaterState::changed, &m_timer, [this, slot] {
                const RepeaterValues &v = m_monitor.repeater(slot)->values();
                const int number = v.clockMinutes * 60 + v.clockSeconds;
                if (const auto sent = m_sentAt.constFind(number); sent != m_sentAt.cend()) {
                    m_worstLatencyMs = std::max(m_worstLatencyMs, m_clock.elapsed() - *sent);
                    ++m_shown[slot];
                }
            });
        }
        m_clock.start();
        m_timer.start(40);
    }
    void stop() { m_timer.stop(); }

    int sent() const { return m_round; }
    // Messages that showed on the slot that shows fewest.
    int fewestShown() const
    {
        int fewest = m_round;
        for (const auto &strip : m_strips)
            fewest = std::min(fewest, m_shown.value(strip->strip()));
        return fewest;
    }
    qint64 worstLatencyMs() const { return m_worstLatencyMs; }

private:
    void sendRound()
    {
        ++m_round;
        Sim::Clock clock;
        clock.minutes = m_round / 60;
        clock.seconds = m_round % 60;
        m_sentAt.insert(m_round, m_clock.elapsed());
        for (const auto &strip : m_strips)
            strip->sendData(Sim::clockMessage(clock));
    }

    StripMonitor &m_monitor;
    std::vector<std::unique_ptr<Sim>> m_strips;
    QTimer m_timer;
    QElapsedTimer m_clock;
    QHash<int, qint64> m_sentAt;
    QHash<int, int> m_shown;
    int m_round = 0;
    qint64 m_worstLatencyMs = 0;
};

} // namespace

class TestStripFlood : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void dataFloodLeavesTheRoomServed();
    void datagramFloodLetsTheLoopRun();

private:
    std::unique_ptr<StripMonitor> m_monitor;
    std::unique_ptr<StreamDecoder> m_decoder;
    std::array<qint64, kStripTableSize> m_delivered{};
    qint64 m_largestArrival = 0;
};

void TestStripFlood::init()
{
    m_monitor = std::make_unique<StripMonitor>(std::make_unique<CostlySockets>(), QStringList());
    m_monitor->bindStartupSlots();
    m_decoder = std::make_unique<StreamDecoder>(std::make_unique<MonitorStreamTarget>(*m_monitor), nullptr);
    m_delivered.fill(0);
    m_largestArrival = 0;
    m_monitor->setStreamHandler([this](int slot, const QByteArray &bytes) {
        m_delivered[std::size_t(slot)] += bytes.size();
        m_largestArrival = std::max(m_largestArrival, qint64(bytes.size()));
        m_decoder->processStripMessages(slot, bytes);
    });
}

void TestStripFlood::cleanup()
{
    m_monitor->setStreamHandler({});
    m_decoder.reset();
    m_monitor.reset();
}

void TestStripFlood::dataFloodLeavesTheRoomServed()
{
    const QByteArray pattern = floodPattern();
    FloodingStrip flooder(QHostAddress::LocalHost, simDataPort(kFloodSlot), pattern);
    QVERIFY(flooder.isListening());
    PacedStrips room(*m_monitor, {2, 3, 4, 5});
    QVERIFY(room.registerAll());
    Sim announcer(kFloodSlot);
    QVERIFY(announcer.announce());
    QTRY_VERIFY(flooder.isFlooding());

    LoopWatch watch(kEventLoopTickMs);
    watch.start();
    room.start();
    QTest::qWait(kFloodMs);
    flooder.stop();
    room.stop();
    const QString figures =
        figuresOf(watch) +
        u", paced messages shown within %1 ms, largest arrival %2 bytes"_s.arg(room.worstLatencyMs())
            .arg(m_largestArrival);
    qInfo("%s", qPrintable(figures));
    // Each arrival is one bounded read: the rest waits in the kernel, where
    // TCP slows the sender down.
    QVERIFY2(m_largestArrival <= 64 * 1024, qPrintable(figures));
    QVERIFY2(watch.worstGapMs() < kWorstGapMs, qPrintable(figures));
    QVERIFY2(watch.growthBytes() < kMaxGrowthBytes, qPrintable(figures));
    QVERIFY2(room.worstLatencyMs() < kWorstGapMs, qPrintable(figures));
    QTRY_COMPARE(room.fewestShown(), room.sent());

    // Everything the flooding strip sent arrives in the end, and decodes to
    // what the whole stream decodes to in one piece.
    QTRY_VERIFY(flooder.isDone());
    const qint64 sent = flooder.bytesSent();
    QVERIFY(sent > 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_delivered[kFloodSlot] == sent, 30000);
    QCOMPARE(m_decoder->pendingBytes(kFloodSlot), 0);

    PlainStreamTarget whole;
    whole.addRepeater(kFloodSlot)
        .setStripCaption(m_monitor->repeater(kFloodSlot)->label(RepeaterLabel::Strip).text);
    StreamDecoder reference(whole, nullptr);
    for (int copy = 0; copy < flooder.copiesSent(); ++copy)
        reference.processStripMessages(kFloodSlot, pattern);
    const RepeaterState &shown = *m_monitor->repeater(kFloodSlot);
    QVERIFY(shown.controls() == whole.repeater(kFloodSlot)->controls());
    QVERIFY(shown.values() == whole.repeater(kFloodSlot)->values());
    const StripTables &tables = m_monitor->tables();
    QCOMPARE(tables.format[kFloodSlot], whole.tables().format[kFloodSlot]);
    QCOMPARE(tables.listPath[kFloodSlot], whole.tables().listPath[kFloodSlot]);
    QCOMPARE(tables.info[kFloodSlot].hostPrefix, whole.tables().info[kFloodSlot].hostPrefix);
    QCOMPARE(m_monitor->cell(kFloodSlot).boutsToGo, whole.cell(kFloodSlot).boutsToGo);
    QCOMPARE(m_monitor->cell(kFloodSlot).backColour, whole.cell(kFloodSlot).backColour);
}

void TestStripFlood::datagramFloodLetsTheLoopRun()
{
    PacedStrips room(*m_monitor, {2, 3});
    QVERIFY(room.registerAll());

    // Two senders pour datagrams into the status ports of every bound slot.
    std::atomic<qint64> datagrams = 0;
    std::vector<std::thread> senders;
    for (int sender = 0; sender < 2; ++sender) {
        // They stop by their own clock: a monitor that never returns to its
        // event loop could not tell them to.
        senders.emplace_back([&datagrams] {
            const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            static const char kText[] = "!!Med to Strip 99 from nowhere";
            qint64 count = 0;
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < kFloodMs) {
                for (int strip = 1; strip <= 72; ++strip) {
                    to.sin_port = htons(simStatusPort(strip));
                    if (::sendto(fd, kText, sizeof kText - 1, 0, reinterpret_cast<const sockaddr *>(&to),
                                 sizeof to) > 0)
                        ++count;
                }
            }
            datagrams += count;
            ::close(fd);
        });
    }
    LoopWatch watch(kEventLoopTickMs);
    watch.start();
    room.start();
    QTest::qWait(kFloodMs);
    for (std::thread &sender : senders)
        sender.join();
    room.stop();

    const QString figures =
        figuresOf(watch) + u", %1 datagrams sent, paced messages shown within %2 ms"_s.arg(datagrams.load())
                               .arg(room.worstLatencyMs());
    qInfo("%s", qPrintable(figures));
    QVERIFY2(watch.worstGapMs() < kWorstGapMs, qPrintable(figures));
    QVERIFY2(room.worstLatencyMs() < kWorstGapMs, qPrintable(figures));
    QTRY_COMPARE(room.fewestShown(), room.sent());
}

QTEST_GUILESS_MAIN(TestStripFlood)
#include "tst_stripflood.moc"
