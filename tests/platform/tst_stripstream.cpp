// A strip's data stream end to end: a simulated strip PC on loopback, the
// monitor's real data connection, the stream decoder and the sound bank.
#include "core/sound/soundbank.h"
#include "core/strips/repeaterstate.h"
#include "core/strips/streamdecoder.h"
#include "core/strips/streamtarget.h"
#include "core/strips/stripmonitor.h"
#include "platform/epollstripsockets.h"
#include "support/fakesounddevice.h"
#include "support/stripsimulator.h"

#include <QNetworkDatagram>
#include <QTest>
#include <QUdpSocket>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Used both as the simulator's strip number and as the monitor's slot index into its cells, tables
// and repeaters.
constexpr int kStrip = 12; // slot 12 under strip numbers
} // namespace

// QtTest reuses one object for every test function, so init and cleanup build and drop the whole
// chain around each test.
class TestStripStream : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void boutInfoAndScoreboardReachGridRepeaterAndSounds();
    void broadcastReachesAUdpPort();

private:
    std::unique_ptr<StripMonitor> m_monitor;
    std::unique_ptr<FakeSoundDevice> m_device;
    std::unique_ptr<SoundSlots> m_slots;
    std::unique_ptr<SoundBank> m_bank;
    std::unique_ptr<StreamDecoder> m_decoder;
    // Counts calls of the stream handler, so a test can wait for each TCP piece to be read before
    // it sends the next.
    int m_arrivals = 0;
};

// Built in dependency order: the device before the slots, the slots before the bank, each taking a
// reference to the one before, then the decoder writing through a MonitorStreamTarget on the
// monitor and into the bank.
void TestStripStream::init()
{
    m_monitor = std::make_unique<StripMonitor>(std::make_unique<EpollStripSockets>(), QStringList{});
    m_monitor->setCallFlasherAutomatic(false);
    m_device = std::make_unique<FakeSoundDevice>();
    m_slots = std::make_unique<SoundSlots>(*m_device);
    m_bank = std::make_unique<SoundBank>(*m_slots);
    m_bank->loadSoundBank(u"/sounds/"_s); // type t in slot t: the device records "play t"
    m_decoder =
        std::make_unique<StreamDecoder>(std::make_unique<MonitorStreamTarget>(*m_monitor), m_bank.get());
    // Reset here because the object outlives each test; counts in every test start from zero.
    m_arrivals = 0;
    // Installed before bindStartupSlots, so the handler is in place before any slot is bound.
    m_monitor->setStreamHandler([this](int slot, const QByteArray &bytes) {
        ++m_arrivals;
        m_decoder->processStripMessages(slot, bytes);
    });
    m_monitor->bindStartupSlots();
}

// The monitor goes first, taking its handler with it, since that handler calls into m_decoder; the
// sound chain then goes in reverse of construction, each before what it refers to.
void TestStripStream::cleanup()
{
    m_monitor.reset();
    m_decoder.reset();
    m_bank.reset();
    m_slots.reset();
    m_device.reset();
}

void TestStripStream::boutInfoAndScoreboardReachGridRepeaterAndSounds()
{
    // The strip listens, announces itself, and waits for the monitor to connect and send its first
    // two bytes before the monitor reports the data connection.
    StripSimulator strip(kStrip);
    QVERIFY2(strip.listen(), qPrintable(strip.errorString()));
    QVERIFY(strip.announce());
    QVERIFY(strip.waitForConnection(3000));
    QVERIFY(strip.waitForBytes(2, 3000));
    QTRY_VERIFY(m_monitor->isDataConnected(kStrip));
    RepeaterState *repeater = m_monitor->repeater(kStrip);
    QVERIFY(repeater);

    // Cut inside the fixed part and inside a string, as TCP may: each piece
    // goes once the one before it has arrived, so no two come together.
    const QByteArray boutInfo = StripSimulator::boutInfoMessage({.format = 2,
                                                                 .boutsToGo = 4,
                                                                 .dataPath = u"\\\\PC12\\share\\data"_s,
                                                                 .leftName = u"Ann"_s,
                                                                 .leftCountry = u"FRA"_s,
                                                                 .rightName = u"Bea"_s,
                                                                 .rightCountry = u"ITA"_s});
    // Pieces are bytes 0–3, 3–20 and 20 to the end, so 3, 17 and the rest.
    const QList<qsizetype> cuts{3, 20, boutInfo.size()};
    qsizetype from = 0;
    for (int piece = 1; piece <= cuts.size(); ++piece) {
        const qsizetype cut = cuts.at(piece - 1);
        QVERIFY(strip.sendData(boutInfo.sliced(from, cut - from)));
        from = cut;
        // Waiting until the handler has run piece times means each read carries exactly one piece,
        // so the decoder must join them itself.
        QTRY_COMPARE(m_arrivals, piece);
    }
    // Format 2 is expected to show as "Pool", and the host prefix is the first component of the
    // data path, "\\\\PC12".
    QTRY_COMPARE(repeater->label(RepeaterLabel::RightCountry).text, u"ITA"_s);
    QTRY_VERIFY(repeater->label(RepeaterLabel::LeftName).visible);
    QCOMPARE(repeater->label(RepeaterLabel::LeftName).text, u"Ann"_s);
    QCOMPARE(repeater->label(RepeaterLabel::Format).text, u"Pool"_s);
    const StripCellView &cell = m_monitor->cell(kStrip);
    QCOMPARE(cell.backColour, colourFromBgr(0x00FF8080));
    QVERIFY(cell.boutsVisible);
    QCOMPARE(cell.boutsToGo, u"4"_s);
    QCOMPARE(m_monitor->tables().format[kStrip], 2);
    QCOMPARE(m_monitor->tables().info[kStrip].hostPrefix, u"\\\\PC12"_s);

    // Sound code 5 reaches the fake device as "play 5" because the bank puts sound type t in slot
    // t.
    QVERIFY(strip.sendData(
        StripSimulator::scoreboardMessage({.leftScore = 7, .rightScore = 2, .weapon = 1, .soundCode = 5})));
    QTRY_COMPARE(repeater->label(RepeaterLabel::ScoreLeft).text, u"7"_s);
    QCOMPARE(repeater->label(RepeaterLabel::ScoreRight).text, u"2"_s);
    QCOMPARE(m_monitor->cell(kStrip).foreColour, colourFromBgr(0x00C000C0));
    QCOMPARE(m_device->calls, QStringList{u"play 5"_s});
    // Nothing of either message is left buffered in the decoder for this slot.
    QCOMPARE(m_decoder->pendingBytes(kStrip), 0);
}

// Binding to port 0 lets the system pick a free port; the test checks that the datagram arrives
// unchanged and from loopback.
void TestStripStream::broadcastReachesAUdpPort()
{
    QUdpSocket receiver;
    QVERIFY(receiver.bind(QHostAddress::LocalHost, 0));
    StripSimulator strip(kStrip);
    const QByteArray broadcast = StripSimulator::doubleStripBroadcast(u"12"_s, true);
    QVERIFY2(strip.sendBroadcast(broadcast, receiver.localPort()), qPrintable(strip.errorString()));
    QTRY_VERIFY(receiver.hasPendingDatagrams());
    const QNetworkDatagram datagram = receiver.receiveDatagram();
    QCOMPARE(datagram.data(), broadcast);
    QCOMPARE(datagram.senderAddress(), QHostAddress(QHostAddress::LocalHost));
}

QTEST_GUILESS_MAIN(TestStripStream)
#include "tst_stripstream.moc"
