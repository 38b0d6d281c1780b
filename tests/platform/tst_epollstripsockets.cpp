#include "platform/epollstripsockets.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSlot = 7;

// What the sockets reported, in order, one line per event.
struct Recorder
{
    QStringList log;
    QByteArray received;
    bool insideCall = false; // set around calls into the sockets

    StripSockets::Events events()
    {
        StripSockets::Events e;
        const auto note = [this](const QString &line) {
            log.append(insideCall ? u"(synchronous) "_s + line : line);
        };
        e.datagram = [note](int slot, const QByteArray &datagram, const QHostAddress &sender) {
            note(u"datagram %1 %2 from %3"_s.arg(slot).arg(QString::fromLatin1(datagram), sender.toString()));
        };
        e.statusFailed = [note](int slot) {
            note(u"status failed %1"_s.arg(slot));
        };
        e.dataConnected = [note](int slot) {
            note(u"connected %1"_s.arg(slot));
        };
        e.dataArrived = [this, note](int slot, const QByteArray &bytes) {
            received += bytes;
            note(u"data %1"_s.arg(slot));
        };
        e.dataEnded = [note](int slot) {
            note(u"ended %1"_s.arg(slot));
        };
        return e;
    }
};

quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::AnyIPv4, 0);
    return probe.localPort();
}

} // namespace

class TestEpollStripSockets final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void datagramsWithTheirSender();
    void takenPortLeavesSlotUnbound();
    void busyPaceLosesNothing();
    void connectWriteReadAndPeerClose();
    void bytesBeforeTheEndComeFirst();
    void slotBusyInItsHandlerWaitsForItsNextBytes();
    void refusedConnectionEndsFromTheLoop();
    void abortIsSilent();

private:
    // Accepts the sockets' connection on the server, for slot kSlot.
    QTcpSocket *connectToServer();

    std::unique_ptr<EpollStripSockets> m_sockets;
    Recorder m_recorder;
    std::unique_ptr<QTcpServer> m_server;
};

void TestEpollStripSockets::init()
{
    m_recorder = Recorder{};
    m_sockets = std::make_unique<EpollStripSockets>();
    QVERIFY(m_sockets->isValid());
    m_sockets->setEvents(m_recorder.events());
    m_server = std::make_unique<QTcpServer>();
    QVERIFY(m_server->listen(QHostAddress::LocalHost));
}

QTcpSocket *TestEpollStripSockets::connectToServer()
{
    m_recorder.insideCall = true;
    m_sockets->connectData(kSlot, QHostAddress::LocalHost, m_server->serverPort());
    m_recorder.insideCall = false;
    if (!m_server->waitForNewConnection(5000))
        return nullptr;
    QTcpSocket *peer = m_server->nextPendingConnection();
    if (!QTest::qWaitFor([this] { return !m_recorder.log.isEmpty(); }, 5000))
        return nullptr;
    return peer;
}

void TestEpollStripSockets::datagramsWithTheirSender()
{
    const quint16 port = freeUdpPort();
    QVERIFY(m_sockets->bindStatus(kSlot, port));
    QVERIFY(m_sockets->isStatusBound(kSlot));

    // Two datagrams waiting at once are both delivered, whole and in order.
    QUdpSocket sender;
    QVERIFY(sender.bind(QHostAddress(u"127.0.0.2"_s), 0));
    sender.writeDatagram("10.0.0.5", QHostAddress::LocalHost, port);
    sender.writeDatagram("MEDCALL", QHostAddress::LocalHost, port);
    QTRY_COMPARE(m_recorder.log.size(), 2);
    QCOMPARE(m_recorder.log,
             (QStringList{u"datagram 7 10.0.0.5 from 127.0.0.2"_s, u"datagram 7 MEDCALL from 127.0.0.2"_s}));

    // Closed, it hears nothing more.
    m_sockets->closeStatus(kSlot);
    QVERIFY(!m_sockets->isStatusBound(kSlot));
    sender.writeDatagram("late", QHostAddress::LocalHost, port);
    QTest::qWait(100);
    QCOMPARE(m_recorder.log.size(), 2);
}

void TestEpollStripSockets::busyPaceLosesNothing()
{
    // Datagrams closer together than the notifier's rest, then a pause, then
    // one more: every one arrives, in order, and the quiet socket is heard.
    const quint16 port = freeUdpPort();
    QVERIFY(m_sockets->bindStatus(kSlot, port));
    QUdpSocket sender;
    QStringList expected;
    for (int n = 0; n < 40; ++n) {
        sender.writeDatagram(QByteArray::number(n), QHostAddress::LocalHost, port);
        expected.append(u"datagram 7 %1 from 127.0.0.1"_s.arg(n));
        QTest::qWait(1);
    }
    QTRY_COMPARE(m_recorder.log, expected);
    QTest::qWait(50);
    sender.writeDatagram("after the pause", QHostAddress::LocalHost, port);
    QTRY_COMPARE(m_recorder.log.size(), expected.size() + 1);
    QCOMPARE(m_recorder.log.last(), u"datagram 7 after the pause from 127.0.0.1"_s);
}

void TestEpollStripSockets::takenPortLeavesSlotUnbound()
{
    QUdpSocket holder;
    QVERIFY(holder.bind(QHostAddress::AnyIPv4, 0));
    QVERIFY(!m_sockets->bindStatus(kSlot, holder.localPort()));
    QVERIFY(!m_sockets->isStatusBound(kSlot));
    // The next slot on a free port is not affected.
    QVERIFY(m_sockets->bindStatus(kSlot + 1, freeUdpPort()));
}

void TestEpollStripSockets::connectWriteReadAndPeerClose()
{
    QTcpSocket *peer = connectToServer();
    QVERIFY(peer);
    // Even a connection made at once is reported from the event loop.
    QCOMPARE(m_recorder.log, QStringList{u"connected 7"_s});
    QCOMPARE(m_sockets->dataState(kSlot), DataSocketState::Connected);

    m_sockets->writeData(kSlot, QByteArray::fromHex("ff00"));
    QTRY_COMPARE(peer->bytesAvailable(), 2);
    QCOMPARE(peer->readAll(), QByteArray::fromHex("ff00"));

    // More than one read's worth arrives complete.
    const QByteArray big(200 * 1024, 'x');
    peer->write(big);
    QTRY_COMPARE(m_recorder.received.size(), big.size());
    QCOMPARE(m_recorder.received, big);

    peer->disconnectFromHost();
    QTRY_COMPARE(m_recorder.log.last(), u"ended 7"_s);
    QCOMPARE(m_sockets->dataState(kSlot), DataSocketState::Unconnected);
    QCOMPARE(m_recorder.log.count(u"ended 7"_s), 1);
}

void TestEpollStripSockets::bytesBeforeTheEndComeFirst()
{
    QTcpSocket *peer = connectToServer();
    QVERIFY(peer);
    // Sent and closed before the loop runs: both wait on the socket together.
    peer->write("last words");
    peer->flush();
    peer->disconnectFromHost();
    QVERIFY(peer->state() == QAbstractSocket::UnconnectedState || peer->waitForDisconnected(5000));
    QTRY_COMPARE(m_recorder.log.size(), 3);
    QCOMPARE(m_recorder.log, (QStringList{u"connected 7"_s, u"data 7"_s, u"ended 7"_s}));
    QCOMPARE(m_recorder.received, "last words"_ba);
}

void TestEpollStripSockets::slotBusyInItsHandlerWaitsForItsNextBytes()
{
    QTcpSocket *peer = connectToServer();
    QVERIFY(peer);
    // The handler runs the event loop while the strip sends more, as the
    // bout info does: the slot's next bytes come only after the handler is
    // done, in order; a flood arrives in bounded pieces.
    int depth = 0;
    int deepest = 0;
    QList<QByteArray> arrivals;
    StripSockets::Events events = m_recorder.events();
    events.dataArrived = [&](int, const QByteArray &bytes) {
        ++depth;
        deepest = std::max(deepest, depth);
        arrivals.append(bytes);
        if (arrivals.size() == 1) {
            peer->write(QByteArray(300 * 1024, 'b'));
            peer->flush();
            QTest::qWait(100);
        }
        --depth;
    };
    m_sockets->setEvents(events);
    peer->write("a");
    QTRY_VERIFY(arrivals.size() > 1 && arrivals.join().size() == 1 + 300 * 1024);
    QCOMPARE(deepest, 1);
    QCOMPARE(arrivals.first(), "a"_ba);
    QCOMPARE(arrivals.join(), "a"_ba + QByteArray(300 * 1024, 'b'));
    for (const QByteArray &bytes : std::as_const(arrivals))
        QVERIFY2(bytes.size() <= 64 * 1024, qPrintable(QString::number(bytes.size())));
}

void TestEpollStripSockets::refusedConnectionEndsFromTheLoop()
{
    const quint16 closedPort = m_server->serverPort();
    m_server->close();
    m_recorder.insideCall = true;
    m_sockets->connectData(kSlot, QHostAddress::LocalHost, closedPort);
    m_recorder.insideCall = false;
    QTRY_COMPARE(m_recorder.log, QStringList{u"ended 7"_s});
    QCOMPARE(m_sockets->dataState(kSlot), DataSocketState::Unconnected);

    // An address that is not IPv4 fails the same way.
    m_recorder.insideCall = true;
    m_sockets->connectData(kSlot, QHostAddress(u"::1"_s), closedPort);
    m_recorder.insideCall = false;
    QTRY_COMPARE(m_recorder.log.size(), 2);
    QCOMPARE(m_recorder.log.last(), u"ended 7"_s);
}

void TestEpollStripSockets::abortIsSilent()
{
    // Aborted while connecting: neither connected nor ended is reported.
    m_sockets->connectData(kSlot, QHostAddress::LocalHost, m_server->serverPort());
    m_sockets->abortData(kSlot);
    QCOMPARE(m_sockets->dataState(kSlot), DataSocketState::Unconnected);
    QTest::qWait(100);
    QVERIFY(m_recorder.log.isEmpty());
    while (m_server->hasPendingConnections())
        delete m_server->nextPendingConnection();

    // A failure queued for the loop is dropped by an abort before it.
    const quint16 closedPort = [] {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost);
        return s.serverPort();
    }();
    m_sockets->connectData(kSlot, QHostAddress(u"::1"_s), closedPort);
    m_sockets->abortData(kSlot);
    QTest::qWait(100);
    QVERIFY(m_recorder.log.isEmpty());

    // Aborted while connected: the peer's data and close go unheard.
    QTcpSocket *peer = connectToServer();
    QVERIFY(peer);
    m_sockets->abortData(kSlot);
    peer->write("ignored");
    peer->disconnectFromHost();
    QTest::qWait(100);
    QCOMPARE(m_recorder.log, QStringList{u"connected 7"_s});
    QVERIFY(m_recorder.received.isEmpty());
}

QTEST_GUILESS_MAIN(TestEpollStripSockets)
#include "tst_epollstripsockets.moc"
