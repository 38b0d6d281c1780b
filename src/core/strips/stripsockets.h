#pragma once

#include <QByteArray>
#include <QHostAddress>

#include <functional>

enum class DataSocketState
{
    Unconnected,
    Connecting,
    Connected
};

// The sockets of the strip slots: per slot one UDP socket for the strip's
// status datagrams and one TCP connection to the strip's data port.
//
// Events arrive from the event loop, never from inside a call made by the
// monitor, and never for a socket that the monitor has closed or aborted
// since (closing is silent). A handler may call back into the sockets and
// may run a nested event loop.
class StripSockets
{
public:
    struct Events
    {
        std::function<void(int slot, const QByteArray &datagram, const QHostAddress &sender)> datagram;
        // The status socket failed; it is closed and stays so until bound again.
        std::function<void(int slot)> statusFailed;
        std::function<void(int slot)> dataConnected;
        std::function<void(int slot, const QByteArray &bytes)> dataArrived;
        // The connection could not be made, was closed by the strip or broke;
        // it is closed. Bytes that came before the end have been delivered.
        std::function<void(int slot)> dataEnded;
    };

    virtual ~StripSockets() = default;

    virtual void setEvents(Events events) = 0;

    // Binds the slot's status socket to the port on every IPv4 address, not
    // shared with other sockets. A port that is taken leaves the slot
    // unbound (false).
    virtual bool bindStatus(int slot, quint16 port) = 0;
    virtual bool isStatusBound(int slot) const = 0;
    virtual void closeStatus(int slot) = 0;

    // Starts connecting, after aborting the slot's connection if it has one;
    // the outcome comes as dataConnected or dataEnded.
    virtual void connectData(int slot, const QHostAddress &address, quint16 port) = 0;
    virtual DataSocketState dataState(int slot) const = 0;
    // Queues the bytes on a connected socket; nothing happens otherwise.
    virtual void writeData(int slot, const QByteArray &bytes) = 0;
    virtual void abortData(int slot) = 0;
};
