/*
 * The constructor opens a listening TCP socket on the IPv4 address and port. It starts run() on a
 * thread only if the pattern is not empty and bind and listen succeed. run() accepts one
 * connection, waits for a two-byte request, then sends whole copies of the pattern until stop() is
 * called or a send fails, setting the atomics the test polls. The destructor raises m_stop and
 * m_quit, which waitFor checks every 50 ms, then joins the thread and closes the listener.
 */
#include "floodingstrip.h"

#include <algorithm>
#include <cerrno>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

FloodingStrip::FloodingStrip(const QHostAddress &address, quint16 dataPort, QByteArray pattern)
    : m_pattern(std::move(pattern))
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(address.toIPv4Address());
    local.sin_port = htons(dataPort);
    const int on = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // With an empty pattern nothing is bound, so isListening() is false and no thread runs.
    m_listening = !m_pattern.isEmpty() &&
                  ::bind(m_listener, reinterpret_cast<const sockaddr *>(&local), sizeof local) == 0 &&
                  ::listen(m_listener, 1) == 0;
    if (m_listening)
        m_thread = std::thread([this] { run(); });
}

FloodingStrip::~FloodingStrip()
{
    m_stop = true;
    // m_quit ends every wait in run() within one poll step, including the wait for the first
    // connection.
    m_quit = true;
    if (m_thread.joinable())
        m_thread.join();
    ::close(m_listener);
}

// Waits in short steps, so the destructor is never kept waiting.
bool FloodingStrip::waitFor(int fd, short events) const
{
    pollfd p{fd, events, 0};
    while (!m_quit) {
        if (::poll(&p, 1, 50) > 0)
            return true;
    }
    return false;
}

void FloodingStrip::run()
{
    if (!waitFor(m_listener, POLLIN))
        return;
    // The connection is non-blocking, so send answers EAGAIN when the buffer is full, and the loop
    // then polls for room.
    const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (connection < 0)
        return;
    char request[2];
    qsizetype got = 0;
    while (got < 2 && waitFor(connection, POLLIN)) {
        const ssize_t n = ::read(connection, request + got, std::size_t(2 - got));
        if (n <= 0)
            break;
        got += n;
    }
    // Getting fewer than two bytes, because the peer closed or quit was raised, skips flooding
    // altogether.
    m_flooding = got == 2;
    while (m_flooding && !m_stop) {
        qsizetype sent = 0;
        while (sent < m_pattern.size() && waitFor(connection, POLLOUT)) {
            const ssize_t n = ::send(connection, m_pattern.constData() + sent,
                                     std::size_t(m_pattern.size() - sent), MSG_NOSIGNAL);
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                break;
            sent += std::max<ssize_t>(n, 0);
        }
        // A partial copy is not counted and ends flooding, so copiesSent and bytesSent reflect
        // whole copies only.
        if (sent < m_pattern.size())
            break;
        ++m_copies;
    }
    m_done = true;
    // Open until the end: a close would make the monitor drop the strip.
    // Further data requests are read and let go.
    while (waitFor(connection, POLLIN)) {
        char ignored[64];
        if (::read(connection, ignored, sizeof ignored) == 0)
            break;
    }
    ::close(connection);
}
