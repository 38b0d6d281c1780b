#include "core/sound/controllerpump.h"

#include "core/sound/controllerlist.h"
#include "core/sound/controllersource.h"

ControllerPump::ControllerPump(ControllerSource &source, ControllerList &list, QObject *parent)
    : QObject(parent), m_source(source), m_list(list)
{
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &ControllerPump::poll);
}

void ControllerPump::start()
{
    m_timer.start();
}

void ControllerPump::stop()
{
    m_timer.stop();
}

void ControllerPump::poll()
{
    const QList<int> eventIds = m_source.takeSignalledEvents();
    for (const int eventId : eventIds)
        m_list.checkForEvents(eventId);
}
