#pragma once

#include <QFile>
#include <QString>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A named pipe where a reader expects a file. A reader that opens it the
// usual way waits until something opens the other end; so that such a
// reader fails its test instead of hanging it, a thread keeps opening the
// writing end without waiting and closes it at once whenever a reader is
// there: a waiting reader then reads an empty file. Whether a reader that
// only looked was seen too is left open, so tests judge by what the reader
// made of the path, not by this.
class NamedPipe final
{
public:
    explicit NamedPipe(const QString &path) : m_path(QFile::encodeName(path))
    {
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
        if (m_made)
            m_releaser = std::thread([this] { release(); });
    }
    ~NamedPipe()
    {
        m_stop = true;
        if (m_releaser.joinable())
            m_releaser.join();
    }
    NamedPipe(const NamedPipe &) = delete;
    NamedPipe &operator=(const NamedPipe &) = delete;

    bool isMade() const { return m_made; }

private:
    void release()
    {
        while (!m_stop) {
            // Fails (ENXIO) while no reader has the pipe open.
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            else
                ::usleep(2000);
        }
    }

    QByteArray m_path;
    bool m_made = false;
    std::atomic<bool> m_stop = false;
    std::thread m_releaser;
};
