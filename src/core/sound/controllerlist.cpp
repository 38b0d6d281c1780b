#include "core/sound/controllerlist.h"

#include "core/sound/controller.h"

#include <utility>

namespace {

// A device that presents itself under this name is not a game controller the
// user plays with, so it is left out of the list.
constexpr QStringView kExcludedControllerName = u"Kub";

} // namespace

ControllerList::ControllerList(ControllerSource &source, QObject *parent) : QObject(parent), m_source(source)
{
}

ControllerList::~ControllerList()
{
    terminate();
}

void ControllerList::initialize(ControllerEventWindow *eventWindow, bool focusEventsOnly)
{
    if (!eventWindow)
        return;
    m_eventWindow = eventWindow;
    m_focusEventsOnly = focusEventsOnly;
    rescanForDevices();
}

void ControllerList::rescanForDevices()
{
    removeAll();
    if (!m_eventWindow)
        return;

    const QList<ControllerInfo> attached = m_source.attachedControllers();
    for (const ControllerInfo &info : attached) {
        auto *controller = new Controller(m_source, this);
        if (controller->initialize(info.guid, m_eventWindow, m_focusEventsOnly, this) &&
            controller->name() != kExcludedControllerName)
            m_controllers.append(controller);
        else
            delete controller; // closes it
    }
}

void ControllerList::checkForEvents(int eventId)
{
    // 0 is the id of controllers that have no event: nothing ever signals it.
    if (eventId == 0)
        return;
    // By index, because a receiver of the changes may rescan or empty the list.
    for (qsizetype i = 0; i < m_controllers.size(); ++i) {
        Controller *controller = m_controllers.at(i);
        if (controller->eventId() == eventId)
            controller->checkForChanges();
    }
}

void ControllerList::terminate()
{
    removeAll();
    m_eventWindow = nullptr;
    m_focusEventsOnly = false;
}

Controller *ControllerList::item(int position) const
{
    if (position < 1 || position > m_controllers.size())
        return nullptr;
    return m_controllers.at(position - 1);
}

int ControllerList::find(const QString &guid) const
{
    for (qsizetype i = 0; i < m_controllers.size(); ++i) {
        if (m_controllers.at(i)->guid() == guid)
            return int(i + 1);
    }
    return 0;
}

void ControllerList::zElementChange(Controller *controller, int elementId, bool value)
{
    if (const int index = indexOf(controller))
        Q_EMIT elementChange(index, elementId, value);
}

void ControllerList::zChangeBegin(Controller *controller)
{
    if (const int index = indexOf(controller))
        Q_EMIT changeBegin(index);
}

void ControllerList::zChangeEnd(Controller *controller)
{
    if (const int index = indexOf(controller))
        Q_EMIT changeEnd(index);
}

int ControllerList::indexOf(const Controller *controller) const
{
    return int(m_controllers.indexOf(controller) + 1);
}

void ControllerList::removeAll()
{
    // Taken out first so that nothing reaches a controller being closed.
    const QList<Controller *> controllers = std::exchange(m_controllers, {});
    for (Controller *controller : controllers) {
        controller->terminate();
        delete controller;
    }
}
