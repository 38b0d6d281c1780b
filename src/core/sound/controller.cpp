/*
 * Turns one opened ControllerDevice into 56 on/off elements and reports which of them changed.
 * initialize opens the device through the source, gives it an event id and records the starting
 * states. checkForChanges rereads the states and emits a changeBegin, elementChange, changeEnd
 * batch, passing each step to the parent list's z functions too; it stays silent only while
 * focusEventsOnly is set and the window is not in front. terminate resets everything, and both
 * initialize and the destructor call it.
 */
#include "core/sound/controller.h"

#include "core/sound/controllerlist.h"

#include <QPointer>

#include <limits>

namespace {

// Event ids only have to differ between the controllers open at one time;
// counting up (and skipping 0, which means "none") is enough for that.
int nextEventId()
{
    static int last = 0;
    // After the largest int the count wraps to 1, so an id is never 0 or negative.
    last = last == std::numeric_limits<int>::max() ? 1 : last + 1;
    return last;
}

// value / 32768 rounded to the nearest whole number, halves to the even one.
// Done in integers so no rounding mode can change the edges at 16384 and 49152.
qint64 roundedHalves(qint32 value)
{
    // The shift floors negative values too: -1 gives quotient -1 and remainder 32767, which rounds
    // up to 0.
    const qint64 quotient = qint64(value) >> 15; // floor division by 32768
    const qint64 remainder = qint64(value) & 0x7fff;
    if (remainder < 0x4000)
        return quotient;
    if (remainder > 0x4000)
        return quotient + 1;
    // Exact halves: 16384 gives quotient 0, which is even, so 0 and the low end is on; 49152 gives
    // quotient 1, which is odd, so 2 and the high end is on. 32768 gives 1, so neither end is on.
    return quotient % 2 == 0 ? quotient : quotient + 1;
}

// lowElement is a 1-based element number: axis 0 is element 33, so its ends are stored at indices
// 32 and 33.
void setEnds(ControllerElementStates &states, int lowElement, qint32 value)
{
    states[lowElement - 1] = Controller::isLowEnd(value);
    states[lowElement] = Controller::isHighEnd(value);
}

} // namespace

Controller::Controller(ControllerSource &source, QObject *parent) : QObject(parent), m_source(source) {}

Controller::~Controller()
{
    terminate();
}

bool Controller::isLowEnd(qint32 value)
{
    return roundedHalves(value) == 0;
}

bool Controller::isHighEnd(qint32 value)
{
    return roundedHalves(value) == 2;
}

bool Controller::initialize(const QString &guid, ControllerEventWindow *eventWindow, bool focusEventsOnly,
                            ControllerList *parentList)
{
    // A null window is refused before terminate runs, so an open controller stays open after that
    // call.
    if (!eventWindow)
        return false;
    terminate();

    m_device = m_source.open(guid);
    if (!m_device)
        return false;
    m_eventWindow = eventWindow;
    m_focusEventsOnly = focusEventsOnly;

    // Without an event the controller stays open but is never asked for changes.
    const int eventId = nextEventId();
    m_eventId = m_device->setEventId(eventId) ? eventId : 0;

    // The starting states are recorded so that a button already held when the device opens is not
    // reported as a change.
    m_elementStates = readElementStates();
    m_parentList = parentList;
    return true;
}

void Controller::terminate()
{
    // setEventId(0) is sent only when an event was actually registered.
    if (m_device && m_eventId != 0)
        m_device->setEventId(0);
    m_eventId = 0;
    m_device.reset();
    m_focusEventsOnly = false;
    m_changing = false;
    m_elementStates.fill(false);
    m_parentList = nullptr;
    m_eventWindow = nullptr;
}

QString Controller::name() const
{
    return m_device ? m_device->name() : QString();
}

QString Controller::guid() const
{
    return m_device ? m_device->guid() : QString();
}

void Controller::setFocusEventsOnly(bool focusEventsOnly)
{
    // Ignored while closed, so a closed controller keeps the false that terminate set.
    if (m_device)
        m_focusEventsOnly = focusEventsOnly;
}

ControllerElementStates Controller::readElementStates()
{
    // All elements read off when the device is closed or unreadable, so after an unplug the next
    // check reports every held element as released.
    ControllerElementStates states{};
    if (!m_device)
        return states;
    const std::optional<ControllerState> state = m_device->readState();
    if (!state)
        return states;

    // A button is on while its top bit (0x80) is set.
    for (int i = 0; i < kControllerButtonCount; ++i)
        states[i] = (state->buttons[i] & kControllerButtonPressed) != 0;
    for (int i = 0; i < kControllerAxisCount; ++i)
        setEnds(states, kControllerFirstAxisElement + 2 * i, state->axes[i]);
    for (int i = 0; i < kControllerHatCount; ++i)
        setEnds(states, kControllerFirstHatElement + 2 * i, state->hats[i]);
    for (int i = 0; i < kControllerSliderCount; ++i)
        setEnds(states, kControllerFirstSliderElement + 2 * i, state->sliders[i]);
    return states;
}

void Controller::checkForChanges()
{
    // m_changing blocks re-entry, so a receiver that calls checkForChanges during a batch returns
    // at once.
    if (!m_device || m_changing)
        return;
    const ControllerElementStates newStates = readElementStates();
    if (newStates == m_elementStates)
        return;

    // When the batch is skipped, the new states are still stored below, so changes made while the
    // window was behind are never reported later.
    if (!m_focusEventsOnly || m_eventWindow->isInFront()) {
        // A receiver may terminate or even delete this controller; stop
        // reporting as soon as that happens.
        const QPointer<Controller> alive(this);
        // alive becomes null if this controller is deleted, and it is tested before m_device is
        // read, so a deleted object is never touched.
        const auto stillOpen = [&] {
            return alive && m_device;
        };

        m_changing = true;
        Q_EMIT changeBegin();
        if (stillOpen() && m_parentList)
            m_parentList->zChangeBegin(this);
        // Elements go out in ascending order, and unchanged ones are skipped.
        for (int element = 1; element <= kControllerElementCount && stillOpen(); ++element) {
            const bool value = newStates[element - 1];
            if (value == m_elementStates[element - 1])
                continue;
            Q_EMIT elementChange(element, value);
            if (stillOpen() && m_parentList)
                m_parentList->zElementChange(this, element, value);
        }
        if (stillOpen())
            Q_EMIT changeEnd();
        if (stillOpen() && m_parentList)
            m_parentList->zChangeEnd(this);
        // If a receiver closed or deleted the controller, members are left alone; terminate has
        // already reset them.
        if (!stillOpen())
            return;
        m_changing = false;
    }
    m_elementStates = newStates;
}
