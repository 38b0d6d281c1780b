#include "core/strips/doublestripreceiver.h"
#include "core/strips/legendcolours.h"
#include "core/strips/stripmonitor.h"
#include "platform/epollstripsockets.h"

#include <QNetworkInterface>
#include <QTest>
#include <QUdpSocket>

using namespace Qt::StringLiterals;

class TestDoubleStrip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void portBox_data();
    void portBox();
    void broadcasts_data();
    void broadcasts();
    void onlyTheFirstMatchingSlot();
    void receivesOnPortPlusTwo();

private:
    std::unique_ptr<StripMonitor> m_monitor;
    std::unique_ptr<DoubleStripReceiver> m_receiver;
};

void TestDoubleStrip::init()
{
    m_monitor = std::make_unique<StripMonitor>(std::make_unique<EpollStripSockets>(), QStringList());
    m_monitor->setCallFlasherAutomatic(false);
    m_receiver = std::make_unique<DoubleStripReceiver>(*m_monitor);
    // Datagrams from this address count as the PC's own and must colour nothing, as the "from this
    // PC" row checks.
    m_receiver->setOwnAddresses({QHostAddress(u"127.0.0.1"_s)});
    m_receiver->bindToPort(DoubleStripReceiver::kDesignPort);
}

void TestDoubleStrip::cleanup()
{
    // The receiver was built on the monitor, so it is dropped first.
    m_receiver.reset();
    m_monitor.reset();
}

void TestDoubleStrip::portBox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("listening");
    QTest::addColumn<QString>("shown"); // "" when the text is not taken
    // Each accepted entry is shown back unchanged and moves the listening port to the entry plus
    // two, 50113 to 50115; a refused entry leaves it at 50112.
    QTest::newRow("item 50113") << u"50113"_s << 50115 << u"50113"_s;
    QTest::newRow("typed 50101") << u"50101"_s << 50103 << u"50101"_s;
    QTest::newRow("lowest") << u"49152"_s << 49154 << u"49152"_s;
    QTest::newRow("highest") << u"65020"_s << 65022 << u"65020"_s;
    QTest::newRow("50099 is refused") << u"50099"_s << 50112 << u""_s;
    QTest::newRow("65021 is refused") << u"65021"_s << 50112 << u""_s;
    QTest::newRow("half typed") << u"501"_s << 50112 << u""_s;
    QTest::newRow("not a number") << u"port"_s << 50112 << u""_s;
    // Too large for any integer type, and it must be refused all the same.
    QTest::newRow("huge") << u"99999999999999999999"_s << 50112 << u""_s;
}

void TestDoubleStrip::portBox()
{
    QFETCH(QString, text);
    QFETCH(int, listening);
    QFETCH(QString, shown);
    // After init the receiver listens on 50112.
    QCOMPARE(m_receiver->listeningPort(), 50112);
    const std::optional<QString> accepted = m_receiver->cboDsPortValidate(text);
    // A refused entry gives no value, which compares as the empty shown text.
    QCOMPARE(accepted.value_or(QString()), shown);
    QCOMPARE(m_receiver->listeningPort(), listening);
}

void TestDoubleStrip::broadcasts_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<quint32>("colour"); // 0: not coloured

    // A sender other than the receiver's own address.
    const QString strip = u"127.1.0.20"_s;
    QTest::newRow("available") << QByteArray("%%x12yDSAvail") << strip << 1 << u"12"_s
                               << legendcolours::kDoubleStripAvailable;
    QTest::newRow("not available") << QByteArray("%%x12yDSNotAvail") << strip << 1 << u"12"_s
                                   << legendcolours::kDoubleStripNotAvailable;
    QTest::newRow("keyword in small letters")
        << QByteArray("%%x12ydsavail") << strip << 1 << u"12"_s << legendcolours::kDoubleStripAvailable;
    // Rows that colour nothing: the slot's format is not 1, its caption does not match the "12" in
    // the datagram, the sender is this PC, the prefix is a single '%', or the datagram is too
    // short to hold a caption before its keyword.
    QTest::newRow("bout format not 1") << QByteArray("%%x12yDSAvail") << strip << 2 << u"12"_s << 0u;
    QTest::newRow("caption shows a code") << QByteArray("%%x12yDSAvail") << strip << 1 << u"S"_s << 0u;
    QTest::newRow("from this PC") << QByteArray("%%x12yDSAvail") << u"127.0.0.1"_s << 1 << u"12"_s << 0u;
    QTest::newRow("no leading %%") << QByteArray("%x12yDSAvail") << strip << 1 << u"12"_s << 0u;
    QTest::newRow("too short for its keyword") << QByteArray("%%DSAvail") << strip << 1 << u"12"_s << 0u;
    QTest::newRow("too short, not available") << QByteArray("%%xDSNotAvail") << strip << 1 << u"12"_s << 0u;
}

void TestDoubleStrip::broadcasts()
{
    QFETCH(QByteArray, datagram);
    QFETCH(QString, sender);
    QFETCH(int, format);
    QFETCH(QString, caption);
    QFETCH(quint32, colour);

    // Slot 12 gets the row's format and caption before the datagram arrives.
    m_monitor->tables().format[12] = format;
    StripCellView view = m_monitor->cell(12);
    view.caption = caption;
    m_monitor->setCellView(12, view);

    m_receiver->handleBroadcast(datagram, QHostAddress(sender));
    // A colour of 0 expects an invalid QColor, the same as a cell never coloured.
    const QColor expected = colour ? colourFromBgr(colour) : QColor();
    QCOMPARE(m_monitor->cell(12).backColour, expected);
    // Every other slot must stay uncoloured.
    for (int slot = 1; slot <= kStripSlotCount; ++slot) {
        if (slot != 12)
            QVERIFY(!m_monitor->cell(slot).backColour.isValid());
    }
}

void TestDoubleStrip::onlyTheFirstMatchingSlot()
{
    // Two slots share the caption "Finals" and format 1, and only the lower one, 7, is coloured.
    for (const int slot : {7, 30}) {
        StripCellView view = m_monitor->cell(slot);
        view.caption = u"Finals"_s;
        m_monitor->setCellView(slot, view);
        m_monitor->tables().format[static_cast<std::size_t>(slot)] = 1;
    }
    m_receiver->handleBroadcast("%%-Finals-DSAvail", QHostAddress(u"127.1.0.7"_s));
    QCOMPARE(m_monitor->cell(7).backColour, colourFromBgr(legendcolours::kDoubleStripAvailable));
    QVERIFY(!m_monitor->cell(30).backColour.isValid());
}

void TestDoubleStrip::receivesOnPortPlusTwo()
{
    m_monitor->tables().format[12] = 1;
    // Moves the listener to 50115, where a strip address on loopback then sends its datagram.
    QCOMPARE(m_receiver->cboDsPortValidate(u"50113"_s), std::optional<QString>(u"50113"_s));
    QUdpSocket strip;
    QVERIFY(strip.bind(QHostAddress(u"127.1.0.12"_s), 0));
    QVERIFY(strip.writeDatagram("%%x12yDSNotAvail", QHostAddress::LocalHost, 50115) > 0);
    // QTRY, as the datagram arrives through the sockets and the event loop rather than at once.
    QTRY_COMPARE(m_monitor->cell(12).backColour, colourFromBgr(legendcolours::kDoubleStripNotAvailable));
}

QTEST_GUILESS_MAIN(TestDoubleStrip)
#include "tst_doublestrip.moc"
