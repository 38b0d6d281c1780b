#pragma once

#include <QObject>
#include <QTimer>

class ControllerList;
class ControllerSource;

// Linux delivers no controller input to a window, so this asks the source
// which controllers had input and passes their events on to the list, as the
// window's message loop would. It asks at a steady rate only while the list
// holds a controller; otherwise it only looks now and then whether one was
// plugged in, so that an idle program without controllers stays asleep.
// Controllers that come or go make the list scan them again.
class ControllerPump final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ControllerPump)

public:
    // About one check per frame at 60 Hz: quick enough for a button press.
    static constexpr int kIntervalMs = 16;
    // How soon a controller plugged in is noticed while none is open.
    static constexpr int kAttachCheckMs = 1000;

    ControllerPump(ControllerSource &source, ControllerList &list, QObject *parent = nullptr);

    void start();
    void stop();
    bool isActive() const { return m_timer.isActive(); }
    // True while it asks for input at the steady rate.
    bool isPolling() const { return m_timer.isActive() && m_timer.interval() == kIntervalMs; }

    // One tick of the timer.
    void poll();

private:
    void followList();

    ControllerSource &m_source;
    ControllerList &m_list;
    QTimer m_timer;
};
