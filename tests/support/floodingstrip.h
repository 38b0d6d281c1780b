#pragma once

#include <QByteArray>
#include <QHostAddress>

#include <atomic>
#include <thread>

// A strip PC gone wrong, on a thread of its own so the monitor's event loop
// cannot slow it: once asked for data it sends one pattern over and over, as
// fast as the connection takes it. Asked to stop, it finishes the copy it is
// sending, so the monitor gets whole messages; the connection stays open
// until the strip is destroyed.
class FloodingStrip final
{
public:
    FloodingStrip(const QHostAddress &address, quint16 dataPort, QByteArray pattern);
    ~FloodingStrip();
    FloodingStrip(const FloodingStrip &) = delete;
    FloodingStrip &operator=(const FloodingStrip &) = delete;

    bool isListening() const { return m_listening; }
    // The monitor connected and asked for data.
    bool isFlooding() const { return m_flooding; }
    void stop() { m_stop = true; }
    bool isDone() const { return m_done; }
    int copiesSent() const { return m_copies; }
    qint64 bytesSent() const { return qint64(m_copies) * m_pattern.size(); }

private:
    bool waitFor(int fd, short events) const;
    void run();

    QByteArray m_pattern;
    int m_listener = -1;
    bool m_listening = false;
    std::thread m_thread;
    std::atomic<bool> m_flooding = false;
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_quit = false;
    std::atomic<bool> m_done = false;
    std::atomic<int> m_copies = 0;
};
