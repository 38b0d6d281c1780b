#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class QUdpSocket;
class StripMonitor;

// Strip PCs broadcast whether their strip can be paired as a double strip;
// the matching cell of the grid takes the "DS Avail" or "DS n/a" colour.
// Nothing is ever sent on this socket.
class DoubleStripReceiver final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DoubleStripReceiver)

public:
    static constexpr int kDesignPort = 50110;

    explicit DoubleStripReceiver(StripMonitor &monitor, QObject *parent = nullptr);

    // The broadcasts are received on the chosen port + 2.
    static bool isAcceptedPort(qint64 port);
    // The port box's text after an edit: an accepted port rebinds the socket
    // and gives the text to show; anything else changes nothing.
    std::optional<QString> cboDsPortValidate(const QString &text);
    void bindToPort(int port);
    int listeningPort() const; // 0 when not listening

    // The sender addresses taken as this PC itself; its own broadcasts are ignored.
    void setOwnAddresses(const QList<QHostAddress> &addresses) { m_ownAddresses = addresses; }
    void handleBroadcast(const QByteArray &datagram, const QHostAddress &sender);

private:
    void datagramsArrived();
    void colourFirstMatch(const QString &name, quint32 colour);

    StripMonitor &m_monitor;
    QUdpSocket *m_socket = nullptr;
    QList<QHostAddress> m_ownAddresses;
};
