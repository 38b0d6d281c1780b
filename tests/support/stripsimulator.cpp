/*
 * Plays one strip PC over loopback. A QTcpServer on the strip's data port accepts the monitor's
 * connections, and only the newest socket is kept as m_socket. m_received gets one entry per
 * accepted connection, and readSocket always appends to the last one. A UDP socket, bound to the
 * own address and created lazily on the first send, carries status datagrams and broadcasts. The
 * static builders turn plain structs into the byte layouts of the data stream. A failed step
 * leaves its reason in m_error.
 */
#include "support/stripsimulator.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QtCore/qtestsupport_core.h>

#include <utility>

using namespace Qt::StringLiterals;

bool isLoopbackIPv4(const QHostAddress &address)
{
    // Only the top octet is checked, so any 127.x.y.z passes. IPv6 ::1 fails because the protocol
    // must be IPv4.
    return address.protocol() == QAbstractSocket::IPv4Protocol && (address.toIPv4Address() >> 24) == 127;
}

StripSimulator::StripSimulator(int strip, const QHostAddress &ownAddress, const QHostAddress &monitorAddress,
                               QObject *parent)
    : QObject(parent), m_strip(strip), m_address(ownAddress), m_monitorAddress(monitorAddress)
{
}

StripSimulator::~StripSimulator()
{
    // The socket is a child; cut it loose first so its last signals find no half-destroyed owner.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

bool StripSimulator::listen()
{
    // The ports come from the strip number, and only this range is accepted: strip 1 listens on
    // 65535, strip 1023 on 63491.
    if (m_strip < 1 || m_strip > 1023) {
        m_error = u"strip number %1 is outside 1..1023"_s.arg(m_strip);
        return false;
    }
    if (!isLoopbackIPv4(m_address)) {
        m_error = u"own address %1 is not a loopback address"_s.arg(m_address.toString());
        return false;
    }
    // A repeated call returns true without binding again.
    if (isListening())
        return true;
    // The server is created once and reused after stopListening, so acceptPending is connected
    // only once.
    if (!m_server) {
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, &StripSimulator::acceptPending);
    }
    // Fails when the port is taken on that address, for example by a second simulator for the same
    // strip.
    if (!m_server->listen(m_address, dataPort())) {
        m_error = u"cannot listen on %1:%2: %3"_s.arg(m_address.toString())
                      .arg(dataPort())
                      .arg(m_server->errorString());
        return false;
    }
    return true;
}

void StripSimulator::stopListening()
{
    if (m_server)
        m_server->close();
}

bool StripSimulator::isListening() const
{
    return m_server && m_server->isListening();
}

bool StripSimulator::announce()
{
    return announceAs(m_address.toString());
}

bool StripSimulator::announceAs(const QString &text)
{
    return sendStatus(text.toLatin1());
}

bool StripSimulator::sendDataPath(const QString &path, QStringView ignored)
{
    // With the default ignored, path "X" is sent as "++00X".
    return sendStatus("++" + ignored.toLatin1() + path.toLatin1());
}

bool StripSimulator::sendCall(const QString &text)
{
    return sendStatus("!!" + text.toLatin1());
}

bool StripSimulator::sendStatus(const QByteArray &datagram)
{
    if (!isLoopbackIPv4(m_monitorAddress)) {
        m_error = u"monitor address %1 is not a loopback address"_s.arg(m_monitorAddress.toString());
        return false;
    }
    // The strip number is checked because it picks the destination status port.
    if (m_strip < 1 || m_strip > 1023) {
        m_error = u"strip number %1 is outside 1..1023"_s.arg(m_strip);
        return false;
    }
    if (!ensureStatusSocket())
        return false;
    const qint64 sent = m_status->writeDatagram(datagram, m_monitorAddress, statusPort());
    // A short write counts as failure just like an error.
    if (sent != datagram.size()) {
        m_error = u"cannot send to %1:%2: %3"_s.arg(m_monitorAddress.toString())
                      .arg(statusPort())
                      .arg(m_status->errorString());
        return false;
    }
    return true;
}

bool StripSimulator::isConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

QByteArray StripSimulator::received() const
{
    // Empty before any connection. After a close, the last connection's bytes stay until a new
    // connection adds a new entry.
    return m_received.isEmpty() ? QByteArray() : m_received.last();
}

bool StripSimulator::waitForConnection(int timeoutMs)
{
    return QTest::qWaitFor([this] { return isConnected(); }, timeoutMs);
}

bool StripSimulator::waitForDisconnection(int timeoutMs)
{
    // m_socket becomes null only in dropSocket, so this is true at once if the simulator never
    // connected.
    return QTest::qWaitFor([this] { return !m_socket; }, timeoutMs);
}

bool StripSimulator::waitForBytes(qsizetype count, int timeoutMs)
{
    // Counts only the newest connection's bytes, not the total over all connections.
    return QTest::qWaitFor([this, count] { return received().size() >= count; }, timeoutMs);
}

bool StripSimulator::sendData(const QByteArray &bytes)
{
    if (!isConnected())
        return false;
    // Bytes that are only partly buffered count as failure.
    if (m_socket->write(bytes) != bytes.size())
        return false;
    // Hand the bytes to the kernel now rather than at the next event-loop turn.
    m_socket->flush();
    return true;
}

void StripSimulator::closeConnection()
{
    // disconnectFromHost() may report the end at once, which clears m_socket.
    if (QTcpSocket *socket = m_socket)
        socket->disconnectFromHost();
}

bool StripSimulator::sendBroadcast(const QByteArray &datagram, quint16 port)
{
    // The strip number is not checked here, because the caller gives the port; the shared status
    // socket makes the own address the source.
    if (!isLoopbackIPv4(m_monitorAddress)) {
        m_error = u"monitor address %1 is not a loopback address"_s.arg(m_monitorAddress.toString());
        return false;
    }
    if (!ensureStatusSocket())
        return false;
    if (m_status->writeDatagram(datagram, m_monitorAddress, port) != datagram.size()) {
        m_error = u"cannot send to %1:%2: %3"_s.arg(m_monitorAddress.toString())
                      .arg(port)
                      .arg(m_status->errorString());
        return false;
    }
    return true;
}

namespace {

char lowByte(int value)
{
    // Keeps the low 8 bits: 300 gives 44.
    return char(value & 0xFF);
}

char bitSet(bool flag, int bit)
{
    return flag ? char(1 << bit) : char(0);
}

QByteArray bytesOf(std::initializer_list<char> bytes)
{
    return QByteArray(bytes.begin(), qsizetype(bytes.size()));
}

} // namespace

QByteArray StripSimulator::rawSocketString(qint32 length, const QByteArray &characters)
{
    // Writes little-endian through an unsigned copy: length 3 gives 03 00 00 00, and -1 gives FF
    // FF FF FF.
    const auto bits = quint32(length);
    QByteArray bytes;
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(char((bits >> shift) & 0xFF));
    return bytes + characters;
}

QByteArray StripSimulator::socketString(const QString &text)
{
    const QByteArray characters = text.toLatin1();
    return rawSocketString(qint32(characters.size()), characters);
}

QByteArray StripSimulator::boutInfoMessage(const BoutInfo &info)
{
    // A five-byte header, then thirteen length-prefixed strings. Each unused slot is an empty
    // string, which is four zero bytes.
    QByteArray bytes = bytesOf({1, 0, lowByte(info.format), lowByte(info.boutsToGo), 0});
    const QString unused;
    for (const QString *text :
         {&info.dataPath, &info.leftName, &info.leftCountry, &info.leftClub, &unused, &unused, &unused,
          &info.rightName, &info.rightCountry, &info.rightClub, &unused, &unused, &unused})
        bytes += socketString(*text);
    return bytes;
}

QByteArray StripSimulator::scoreboardMessage(const Scoreboard &s)
{
    // Card 2 (red) has the higher bit of its pair.
    const auto card = [](int value, int firstBit) {
        return char(value == 2 ? 2 << firstBit : value == 1 ? 1 << firstBit : 0);
    };
    // Example: clockWhite and soundOn, with a red left card, give 0x01 | 0x02 | 0x20 = 0x23.
    const char flags = char(bitSet(s.clockWhite, 0) | bitSet(s.soundOn, 1) | bitSet(s.leftPriority, 2) |
                            bitSet(s.rightPriority, 3) | card(s.leftCard, 4) | card(s.rightCard, 6));
    // periodMode uses bits 0-1, teamRound bits 2-5 and the swap flag bit 6. periodMode 1 with
    // teamRound 3, swapped, gives 1 | 12 | 64 = 0x4D.
    const char sides = char((s.periodMode & 3) | ((s.teamRound & 15) << 2) | bitSet(s.sidesSwapped, 6));
    return bytesOf({2, 0, flags, sides, lowByte(s.leftScore), lowByte(s.rightScore), lowByte(s.leftMatches),
                    lowByte(s.rightMatches), lowByte(s.weapon), lowByte(s.soundCode), 0});
}

QByteArray StripSimulator::touchLightMessage(const TouchLights &l)
{
    // Left valid is bit 0 and right valid is bit 3, with the off-target bits between them.
    const char lights =
        char(bitSet(l.leftValid, 0) | bitSet(l.leftOffTarget, 1) | bitSet(l.rightOffTarget, 2) |
             bitSet(l.rightValid, 3) | bitSet(l.leftBlocking, 4) | bitSet(l.rightBlocking, 5) |
             bitSet(l.leftSbc, 6) | bitSet(l.rightSbc, 7));
    return bytesOf({3, 0, lights, lowByte(l.soundCode), 0});
}

QByteArray StripSimulator::clockMessage(const Clock &c)
{
    return bytesOf({4, 0, lowByte(c.minutes), lowByte(c.seconds), lowByte(c.fraction), lowByte(c.period),
                    char(c.scoringDisarmed ? 1 : 0), lowByte(c.soundCode), lowByte(c.nonCombat), 0});
}

QByteArray StripSimulator::listPathMessage(const QString &path)
{
    // Type 6, two zero bytes, then the path as a socket string.
    return bytesOf({6, 0, 0}) + socketString(path);
}

QByteArray StripSimulator::restBreakMessage(const QString &time)
{
    // Exactly five characters: "3:00" is padded to "3:00 ", and longer text is cut.
    return bytesOf({7}) + time.toLatin1().leftJustified(5, ' ', true);
}

QByteArray StripSimulator::doubleStripBroadcast(const QString &name, bool available)
{
    // Example: name "A", available, gives "%%-A-DSAvail".
    return QByteArray("%%-") + name.toLatin1() + QByteArray(available ? "-DSAvail" : "-DSNotAvail");
}

void StripSimulator::acceptPending()
{
    // The monitor keeps one data connection per strip; when it reconnects,
    // the strip PC serves the newest one and lets the old one go.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        if (m_socket) {
            // Drains the old socket into its own entry before a new entry becomes the last one.
            readSocket();
            QTcpSocket *old = m_socket;
            // dropSocket emits disconnected for the old connection before connected is emitted for
            // the new one.
            dropSocket();
            old->disconnectFromHost();
        }
        m_socket = socket;
        // One entry per accepted connection, which keeps connectionCount equal to
        // m_received.size().
        m_received.append(QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, &StripSimulator::readSocket);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // A socket already replaced must not drop the current one.
            if (socket != m_socket)
                return;
            readSocket();
            dropSocket();
        });
        Q_EMIT connected();
        // Bytes may have come with the connection, before readyRead was connected.
        if (m_socket == socket && socket->bytesAvailable() > 0)
            readSocket();
    }
}

void StripSimulator::readSocket()
{
    if (!m_socket || m_socket->bytesAvailable() <= 0)
        return;
    // The last entry belongs to m_socket, because each accept appends an entry when it sets
    // m_socket.
    m_received.last().append(m_socket->readAll());
    Q_EMIT bytesReceived();
}

// Forgets the current connection and reports its end; the socket itself is
// deleted once the event loop has finished with it.
void StripSimulator::dropSocket()
{
    // m_socket is cleared first, so slots on disconnected already see no connection.
    QTcpSocket *socket = std::exchange(m_socket, nullptr);
    // Stops readyRead and the disconnected lambda from reaching this object after the drop.
    socket->disconnect(this);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // A socket that is already unconnected will not emit disconnected, so it is scheduled for
    // deletion here instead.
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
    Q_EMIT disconnected();
}

bool StripSimulator::ensureStatusSocket()
{
    // Created once and reused for every status datagram and broadcast.
    if (m_status)
        return true;
    if (!isLoopbackIPv4(m_address)) {
        m_error = u"own address %1 is not a loopback address"_s.arg(m_address.toString());
        return false;
    }
    // Bound to the own address so datagrams carry it as their source, as a
    // strip PC's would.
    auto *socket = new QUdpSocket(this);
    // Port 0 lets the system pick the source port; only the source address matters.
    if (!socket->bind(m_address, 0)) {
        m_error = u"cannot bind a status socket to %1: %2"_s.arg(m_address.toString(), socket->errorString());
        // Deleted on failure so that a later call tries again from scratch.
        delete socket;
        return false;
    }
    m_status = socket;
    return true;
}
