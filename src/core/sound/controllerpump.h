#pragma once

#include <QObject>
#include <QTimer>

class ControllerList;
class ControllerSource;

// Linux delivers no controller input to a window, so this asks the source at
// a steady rate which controllers had input and passes their events on to
// the list, as the window's message loop would.
class ControllerPump final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ControllerPump)

public:
    // About one check per frame at 60 Hz: quick enough for a button press.
    static constexpr int kIntervalMs = 16;

    ControllerPump(ControllerSource &source, ControllerList &list, QObject *parent = nullptr);

    void start();
    void stop();
    bool isActive() const { return m_timer.isActive(); }

    // One tick of the timer.
    void poll();

private:
    ControllerSource &m_source;
    ControllerList &m_list;
    QTimer m_timer;
};
