#include "epollstripsockets.h"

#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimer>

#include <array>
#include <cerrno>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Status datagrams are short texts; 64 KiB takes the largest one whole.
constexpr std::size_t kBufferSize = 64 * 1024;
// A data report reads at most this much. What a strip sends beyond it waits
// in the kernel for the next turn, so a strip that floods its connection is
// slowed by TCP itself and costs the same as any other slot per turn. A
// strip in a bout sends a few hundred bytes a second.
constexpr std::size_t kDataReadSize = 16 * 1024;
// Two reports for every slot of the grid fit one wait.
constexpr int kMaxReady = 256;
// About one frame: below what a person notices on a scoreboard or in a call
// marker, and a busy room's reads come in half as many turns as at 10 ms.
constexpr int kHoldOffMs = 20;
// A turn stops handling reports after this long and lets the event loop
// run; the reports left over come first in the next turn.
constexpr qint64 kTurnBudgetNs = 8'000'000;

constexpr quint64 kDataFlag = quint64(1) << 16;

quint64 packTag(int slot, bool data, quint32 generation)
{
    return quint64(quint16(slot)) | (data ? kDataFlag : 0) | (quint64(generation) << 32);
}

bool wouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

} // namespace

EpollStripSockets::EpollStripSockets(QObject *parent)
    : QObject(parent), m_buffer(std::make_unique<char[]>(kBufferSize))
{
    // Room for every slot of the grid, so handlers never move the table.
    m_slots.resize(128);
    m_epoll = epoll_create1(EPOLL_CLOEXEC);
    if (m_epoll < 0)
        return;
    m_notifier = new QSocketNotifier(m_epoll, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &EpollStripSockets::descriptorsReady);
    m_holdOff = new QTimer(this);
    m_holdOff->setSingleShot(true);
    m_holdOff->setTimerType(Qt::PreciseTimer);
    m_holdOff->setInterval(kHoldOffMs);
    connect(m_holdOff, &QTimer::timeout, this, &EpollStripSockets::holdOffEnded);
    m_sinceWake.start();
}

EpollStripSockets::~EpollStripSockets()
{
    for (Slot &s : m_slots) {
        if (s.status.fd >= 0)
            ::close(s.status.fd);
        if (s.data.fd >= 0)
            ::close(s.data.fd);
    }
    delete m_notifier;
    if (m_epoll >= 0)
        ::close(m_epoll);
}

EpollStripSockets::Slot &EpollStripSockets::slotAt(int slot)
{
    Q_ASSERT(slot >= 0 && slot < 0x10000);
    if (static_cast<std::size_t>(slot) >= m_slots.size())
        m_slots.resize(static_cast<std::size_t>(slot) + 1);
    return m_slots[static_cast<std::size_t>(slot)];
}

const EpollStripSockets::Slot *EpollStripSockets::findSlot(int slot) const
{
    if (slot < 0 || static_cast<std::size_t>(slot) >= m_slots.size())
        return nullptr;
    return &m_slots[static_cast<std::size_t>(slot)];
}

quint32 EpollStripSockets::nextGeneration()
{
    // 0 means "none"; after four billion openings the count starts again.
    if (++m_generations == 0)
        ++m_generations;
    return m_generations;
}

bool EpollStripSockets::watch(int fd, quint32 events, int slot, bool data, quint32 generation, bool add)
{
    epoll_event event{};
    event.events = events;
    event.data.u64 = packTag(slot, data, generation);
    return epoll_ctl(m_epoll, add ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, fd, &event) == 0;
}

bool EpollStripSockets::bindStatus(int slot, quint16 port)
{
    closeStatus(slot);
    if (m_epoll < 0)
        return false;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // No SO_REUSEADDR: a second program on this PC must not share the
    // strip's datagrams unnoticed.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    const quint32 generation = nextGeneration();
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        !watch(fd, EPOLLIN, slot, false, generation, true)) {
        ::close(fd);
        return false;
    }
    Status &status = slotAt(slot).status;
    status.fd = fd;
    status.generation = generation;
    return true;
}

bool EpollStripSockets::isStatusBound(int slot) const
{
    const Slot *s = findSlot(slot);
    return s && s->status.fd >= 0;
}

void EpollStripSockets::closeStatus(int slot)
{
    if (!findSlot(slot))
        return;
    Status &status = slotAt(slot).status;
    if (status.fd >= 0)
        ::close(status.fd); // also leaves the epoll set
    status = Status{};
}

void EpollStripSockets::connectData(int slot, const QHostAddress &address, quint16 port)
{
    abortData(slot);
    Data &d = slotAt(slot).data;
    d.generation = nextGeneration();
    d.state = DataSocketState::Connecting;
    bool ipv4 = false;
    const quint32 host = address.toIPv4Address(&ipv4);
    const int fd =
        ipv4 && m_epoll >= 0 ? ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0) : -1;
    if (fd < 0) {
        failLater(slot);
        return;
    }
    d.fd = fd;
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_addr.s_addr = htonl(host);
    peer.sin_port = htons(port);
    const int result = ::connect(fd, reinterpret_cast<const sockaddr *>(&peer), sizeof peer);
    // Even a connection made at once is reported from the event loop: the
    // descriptor is writable, so the first wait finds it.
    if ((result != 0 && errno != EINPROGRESS) || !watch(fd, EPOLLOUT, slot, true, d.generation, true))
        failLater(slot);
}

DataSocketState EpollStripSockets::dataState(int slot) const
{
    const Slot *s = findSlot(slot);
    return s ? s->data.state : DataSocketState::Unconnected;
}

void EpollStripSockets::writeData(int slot, const QByteArray &bytes)
{
    Data &d = slotAt(slot).data;
    if (d.state != DataSocketState::Connected || bytes.isEmpty())
        return;
    d.unsent += bytes;
    flushUnsent(slot);
}

void EpollStripSockets::abortData(int slot)
{
    if (!findSlot(slot))
        return;
    Data &d = slotAt(slot).data;
    closeData(d);
    d.generation = 0;
}

void EpollStripSockets::closeData(Data &d)
{
    if (d.fd >= 0)
        ::close(d.fd);
    d.fd = -1;
    d.state = DataSocketState::Unconnected;
    d.unsent.clear();
    d.delivering = false;
}

void EpollStripSockets::failLater(int slot)
{
    Data &d = slotAt(slot).data;
    closeData(d);
    const quint32 generation = d.generation;
    QMetaObject::invokeMethod(
        this,
        [this, slot, generation] {
            Data &later = slotAt(slot).data;
            if (later.generation != generation)
                return; // aborted or opened again meanwhile
            later.generation = 0;
            if (m_events.dataEnded)
                m_events.dataEnded(slot);
        },
        Qt::QueuedConnection);
}

// A busy room wakes the loop for every message. When two wake-ups come
// closer than the hold-off, the notifier rests and a timer looks at the
// descriptors once per hold-off instead, finding the messages of many strips
// at once, until a look finds nothing. Switching the notifier itself wakes
// the loop, so it happens only when the pace changes.
void EpollStripSockets::descriptorsReady()
{
    const qint64 now = m_sinceWake.elapsed();
    const bool busy = now - m_lastWakeMs < kHoldOffMs;
    m_lastWakeMs = now;
    takeReadyDescriptors();
    // Reports left over from a turn that ran out of time wait for the timer
    // too: the notifier would wake the loop again at once.
    if ((busy || !m_ready.empty()) && m_notifier->isEnabled()) {
        m_notifier->setEnabled(false);
        m_holdOff->start();
    }
}

void EpollStripSockets::holdOffEnded()
{
    if (takeReadyDescriptors() || !m_ready.empty()) {
        m_holdOff->start();
        return;
    }
    m_lastWakeMs = m_sinceWake.elapsed();
    m_notifier->setEnabled(true);
}

bool EpollStripSockets::takeReadyDescriptors()
{
    // One wait per turn, and each report handled once: every ready socket
    // gets its turn before any gets a second one, however much one of them
    // has waiting. What is left stays ready in the kernel for the next turn.
    if (m_ready.empty()) {
        std::array<epoll_event, kMaxReady> ready{};
        int count = -1;
        do {
            count = epoll_wait(m_epoll, ready.data(), kMaxReady, 0);
        } while (count < 0 && errno == EINTR);
        if (count <= 0)
            return false;
        for (int i = 0; i < count; ++i)
            m_ready.push_back(ready[std::size_t(i)]);
    }
    QElapsedTimer turn;
    turn.start();
    // A handler may close, reopen or run a nested loop that takes further
    // reports from the same queue; the generation in each report tells
    // whether it still belongs to the open socket.
    while (!m_ready.empty()) {
        const epoll_event event = m_ready.front();
        m_ready.pop_front();
        const quint64 tag = event.data.u64;
        const int slot = int(tag & 0xffff);
        const auto generation = quint32(tag >> 32);
        if (tag & kDataFlag)
            dataReady(slot, generation, event.events);
        else
            statusReady(slot, generation);
        if (turn.nsecsElapsed() >= kTurnBudgetNs)
            break;
    }
    return true;
}

void EpollStripSockets::statusReady(int slot, quint32 generation)
{
    // One datagram per report: a socket that holds more stays ready and is
    // reported again in the next turn, after the other slots had theirs; and
    // the read that would find nothing is saved, as a strip sends its
    // datagrams seconds apart.
    const Status &status = slotAt(slot).status;
    if (status.fd < 0 || status.generation != generation)
        return;
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    ssize_t size = -1;
    do {
        size = ::recvfrom(status.fd, m_buffer.get(), kBufferSize, 0, reinterpret_cast<sockaddr *>(&from),
                          &fromLength);
    } while (size < 0 && errno == EINTR);
    if (size < 0) {
        if (wouldBlock(errno))
            return;
        closeStatus(slot);
        if (m_events.statusFailed)
            m_events.statusFailed(slot);
        return;
    }
    const QByteArray datagram(m_buffer.get(), size);
    if (m_events.datagram)
        m_events.datagram(slot, datagram, QHostAddress(ntohl(from.sin_addr.s_addr)));
}

void EpollStripSockets::dataReady(int slot, quint32 generation, quint32 events)
{
    Data &d = slotAt(slot).data;
    if (d.fd < 0 || d.generation != generation)
        return;
    if (d.state == DataSocketState::Connecting) {
        finishConnect(slot);
        return;
    }
    if ((events & EPOLLOUT) && !d.unsent.isEmpty())
        flushUnsent(slot);
    if (events & (EPOLLIN | EPOLLHUP | EPOLLERR | EPOLLRDHUP))
        readData(slot);
}

void EpollStripSockets::finishConnect(int slot)
{
    Data &d = slotAt(slot).data;
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(d.fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = errno;
    if (error == EINPROGRESS || error == EALREADY)
        return;
    if (error != 0 || !watch(d.fd, EPOLLIN | EPOLLRDHUP, slot, true, d.generation, false)) {
        failLater(slot);
        return;
    }
    d.state = DataSocketState::Connected;
    if (m_events.dataConnected)
        m_events.dataConnected(slot);
}

void EpollStripSockets::readData(int slot)
{
    Data &d = slotAt(slot).data;
    // A handler of this slot's bytes lets events run (a bout info does):
    // the slot's next bytes wait in the kernel until it is done, so the
    // handler never meets more than one read's worth while it runs.
    if (d.delivering)
        return;
    const quint32 generation = d.generation;
    ssize_t size = -1;
    do {
        size = ::read(d.fd, m_buffer.get(), kDataReadSize);
    } while (size < 0 && errno == EINTR);
    if (size < 0 && wouldBlock(errno))
        return;
    if (size > 0) {
        if (m_events.dataArrived) {
            const QByteArray bytes(m_buffer.get(), size);
            d.delivering = true;
            m_events.dataArrived(slot, bytes);
            // The handler may have closed or reopened the connection.
            Data &after = slotAt(slot).data;
            if (after.generation == generation)
                after.delivering = false;
        }
        // The end, if it follows, is the next report's: what came before it
        // has been delivered first, as it was sent.
        return;
    }
    abortData(slot);
    if (m_events.dataEnded)
        m_events.dataEnded(slot);
}

void EpollStripSockets::flushUnsent(int slot)
{
    Data &d = slotAt(slot).data;
    while (!d.unsent.isEmpty()) {
        const ssize_t sent =
            ::send(d.fd, d.unsent.constData(), static_cast<std::size_t>(d.unsent.size()), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && wouldBlock(errno))
            break;
        if (sent < 0) {
            failLater(slot);
            return;
        }
        d.unsent.remove(0, sent);
    }
    const quint32 events = EPOLLIN | EPOLLRDHUP | (d.unsent.isEmpty() ? 0u : quint32(EPOLLOUT));
    if (!watch(d.fd, events, slot, true, d.generation, false))
        failLater(slot);
}
