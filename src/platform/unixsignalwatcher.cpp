/*
 * Forwards POSIX signals into the Qt event loop through a socket pair. The handler writes each
 * signal number as one byte to the write end, and a socket notifier on the read end turns every
 * byte into signalReceived. The pair is a file-level global because the handler can reach nothing
 * else. The notifier starts disabled, so bytes wait in the socket until setDeliveryEnabled(true).
 */
#include "unixsignalwatcher.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The write end is used from the signal handler, where only async-signal-safe
// calls are allowed: the handler writes the signal number and returns.
int g_pipe[2] = {-1, -1};

extern "C" void forwardSignal(int signalNumber)
{
    // errno is restored because write may change it underneath the interrupted code.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

UnixSignalWatcher::UnixSignalWatcher(std::initializer_list<int> signalNumbers, QObject *parent)
    : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    m_notifier->setEnabled(false);
    connect(m_notifier, &QSocketNotifier::activated, this, &UnixSignalWatcher::readPending);

    for (const int signalNumber : signalNumbers) {
        struct sigaction action = {};
        action.sa_handler = forwardSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        if (::sigaction(signalNumber, &action, nullptr) == 0)
            m_signals.push_back(signalNumber);
    }
}

UnixSignalWatcher::~UnixSignalWatcher()
{
    for (const int signalNumber : m_signals)
        ::signal(signalNumber, SIG_DFL);
    delete m_notifier;
    m_notifier = nullptr;
    for (int &fd : g_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void UnixSignalWatcher::setDeliveryEnabled(bool enabled)
{
    if (m_notifier)
        m_notifier->setEnabled(enabled);
}

void UnixSignalWatcher::readPending()
{
    unsigned char byte = 0;
    // The read end is non-blocking, so this drains every queued byte and stops once read returns
    // -1, emitting one signal per byte.
    while (::read(g_pipe[0], &byte, 1) == 1)
        Q_EMIT signalReceived(byte);
}
