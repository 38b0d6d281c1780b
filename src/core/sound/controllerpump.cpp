/*
 * Drives controller input from a timer. Each tick takes attachment changes and signalled event ids
 * from the source, then makes the list rescan or forwards the ids to it. The tick then sets the
 * interval to 16 ms while the list holds a controller and to 1000 ms otherwise. start begins at
 * the slow rate and adjusts it at once.
 */
#include "core/sound/controllerpump.h"

#include "core/sound/controllerlist.h"
#include "core/sound/controllersource.h"

ControllerPump::ControllerPump(ControllerSource &source, ControllerList &list, QObject *parent)
    : QObject(parent), m_source(source), m_list(list)
{
    m_timer.setInterval(kAttachCheckMs);
    connect(&m_timer, &QTimer::timeout, this, &ControllerPump::poll);
}

void ControllerPump::start()
{
    m_timer.start();
    followList();
}

void ControllerPump::stop()
{
    m_timer.stop();
}

void ControllerPump::poll()
{
    // The rescan comes first, so the event ids taken next are matched against the controllers open
    // now.
    if (m_source.takeAttachmentChanges())
        m_list.rescanForDevices();
    const QList<int> eventIds = m_source.takeSignalledEvents();
    for (const int eventId : eventIds)
        m_list.checkForEvents(eventId);
    followList();
}

void ControllerPump::followList()
{
    // After stop the timer is inactive, so a poll called by hand does not start it again.
    if (!m_timer.isActive())
        return;
    const int interval = m_list.count() > 0 ? kIntervalMs : kAttachCheckMs;
    // Setting the interval of a running timer starts it over, so only on a change.
    if (m_timer.interval() != interval)
        m_timer.start(interval);
}
