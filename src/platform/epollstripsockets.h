#pragma once

#include "core/strips/stripsockets.h"

#include <QElapsedTimer>
#include <QObject>

#include <sys/epoll.h>

#include <deque>
#include <memory>
#include <vector>

class QSocketNotifier;
class QTimer;

// The strip slots' sockets as plain non-blocking descriptors in one epoll
// set, which the event loop watches through a single notifier. With a Qt
// socket object per slot the loop polled some 165 descriptors on every
// wake-up, and a full room wakes it hundreds of times a second: the kernel's
// work for each of those waits cost more than everything the monitor does
// with the datagram. epoll reports the ready descriptors alone.
class EpollStripSockets final : public QObject, public StripSockets
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EpollStripSockets)

public:
    explicit EpollStripSockets(QObject *parent = nullptr);
    ~EpollStripSockets() override;

    // False when the epoll set could not be made (every bind then fails).
    bool isValid() const { return m_epoll >= 0; }

    void setEvents(Events events) override { m_events = std::move(events); }

    bool bindStatus(int slot, quint16 port) override;
    bool isStatusBound(int slot) const override;
    void closeStatus(int slot) override;

    void connectData(int slot, const QHostAddress &address, quint16 port) override;
    DataSocketState dataState(int slot) const override;
    void writeData(int slot, const QByteArray &bytes) override;
    void abortData(int slot) override;

private:
    struct Status
    {
        int fd = -1;
        quint32 generation = 0;
    };
    struct Data
    {
        int fd = -1;
        // Which opening of the slot's connection the descriptor, a queued
        // event or a ready report belongs to; 0 when there is none.
        quint32 generation = 0;
        DataSocketState state = DataSocketState::Unconnected;
        QByteArray unsent;
        // Its bytes are in the hands of the arrival handler.
        bool delivering = false;
    };
    struct Slot
    {
        Status status;
        Data data;
    };

    Slot &slotAt(int slot);
    const Slot *findSlot(int slot) const;
    quint32 nextGeneration();
    bool watch(int fd, quint32 events, int slot, bool data, quint32 generation, bool add);

    void descriptorsReady();
    void holdOffEnded();
    // One turn: handles the reports of one wait on the epoll set (or those a
    // turn before left over), each once, within a time budget; false when
    // there was nothing to handle.
    bool takeReadyDescriptors();
    void statusReady(int slot, quint32 generation);
    void dataReady(int slot, quint32 generation, quint32 events);
    void finishConnect(int slot);
    void readData(int slot);
    void flushUnsent(int slot);
    void closeData(Data &d);
    // Closes the connection now and reports its end from the event loop.
    void failLater(int slot);

    int m_epoll = -1;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_holdOff = nullptr;
    QElapsedTimer m_sinceWake;
    qint64 m_lastWakeMs = -1000;
    std::vector<Slot> m_slots;
    // Reports taken from the epoll set and not handled yet.
    std::deque<epoll_event> m_ready;
    Events m_events;
    quint32 m_generations = 0;
    std::unique_ptr<char[]> m_buffer;
};
