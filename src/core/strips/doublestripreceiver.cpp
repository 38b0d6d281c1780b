/*
 * Listens for the strip PCs' UDP broadcasts on the chosen port plus two and drops those this PC
 * sent itself. It then recolours the grid cell whose caption matches the name in an available or
 * not-available message. The port box's text goes through cboDsPortValidate, which rebinds the
 * socket.
 */
#include "doublestripreceiver.h"

#include "legendcolours.h"
#include "stripmonitor.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QUdpSocket>

using namespace Qt::StringLiterals;

namespace {

constexpr auto kAvailable = u"DSAvail";
constexpr auto kNotAvailable = u"DSNotAvail";
// "%%", one character, the name, one character, then the keyword.
constexpr int kNameStart = 3;

} // namespace

DoubleStripReceiver::DoubleStripReceiver(StripMonitor &monitor, QObject *parent)
    : QObject(parent), m_monitor(monitor), m_socket(new QUdpSocket(this)),
      m_ownAddresses(QNetworkInterface::allAddresses())
{
    connect(m_socket, &QUdpSocket::readyRead, this, &DoubleStripReceiver::datagramsArrived);
}

bool DoubleStripReceiver::isAcceptedPort(qint64 port)
{
    // The design port 50110, for instance, is accepted, and the socket then binds 50112.
    return port >= 49152 && port <= 65020 && port != 50098 && port != 50099 && port != 50100;
}

std::optional<QString> DoubleStripReceiver::cboDsPortValidate(const QString &text)
{
    bool ok = false;
    // Surrounding spaces are allowed, and the number is shown back in plain form, so " 050110"
    // becomes "50110".
    const qint64 port = text.trimmed().toLongLong(&ok);
    if (!ok || !isAcceptedPort(port))
        return std::nullopt;
    bindToPort(static_cast<int>(port));
    return QString::number(port);
}

void DoubleStripReceiver::bindToPort(int port)
{
    // The previous binding is dropped first, so one port at a time is listened on.
    m_socket->abort();
    // A port another program holds leaves the grid without these colours, nothing worse.
    m_socket->bind(QHostAddress::AnyIPv4, static_cast<quint16>(port + 2), QAbstractSocket::DontShareAddress);
}

int DoubleStripReceiver::listeningPort() const
{
    return m_socket->state() == QAbstractSocket::BoundState ? m_socket->localPort() : 0;
}

void DoubleStripReceiver::datagramsArrived()
{
    // One readyRead can stand for several datagrams, so every pending one is read.
    while (m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram();
        handleBroadcast(datagram.data(), datagram.senderAddress());
    }
}

void DoubleStripReceiver::handleBroadcast(const QByteArray &datagram, const QHostAddress &sender)
{
    for (const QHostAddress &own : std::as_const(m_ownAddresses)) {
        // IPv4 addresses mapped into IPv6 compare equal to plain IPv4 ones, so an own address
        // matches in either form.
        if (own.isEqual(sender, QHostAddress::ConvertV4MappedToIPv4))
            return;
    }
    const QString text = QString::fromLatin1(datagram);
    if (!text.startsWith(u"%%"))
        return;

    // The keywords are matched in any letter case. In "%%xNAMExDSAvail", length 15 is 11 more than
    // the 4-letter name, so mid(3, 15 - 11) gives "NAME"; "DSNotAvail" adds 14.
    const qsizetype length = text.size();
    // A broadcast too short to hold its keyword after the name names no strip.
    if (text.indexOf(kAvailable, kNameStart, Qt::CaseInsensitive) >= 0 && length >= 11)
        colourFirstMatch(text.mid(kNameStart, length - 11), legendcolours::kDoubleStripAvailable);
    if (text.indexOf(kNotAvailable, kNameStart, Qt::CaseInsensitive) >= 0 && length >= 14)
        colourFirstMatch(text.mid(kNameStart, length - 14), legendcolours::kDoubleStripNotAvailable);
}

void DoubleStripReceiver::colourFirstMatch(const QString &name, quint32 colour)
{
    // Only a cell whose format entry is 1 is recoloured, and only the first one with that caption;
    // slot numbers run from 1.
    for (int slot = 1; slot <= kStripSlotCount; ++slot) {
        const StripCellView &cell = m_monitor.cell(slot);
        if (cell.caption == name && m_monitor.tables().format[static_cast<std::size_t>(slot)] == 1) {
            StripCellView coloured = cell;
            coloured.backColour = colourFromBgr(colour);
            m_monitor.setCellView(slot, coloured);
            return;
        }
    }
}
