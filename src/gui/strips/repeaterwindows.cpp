/*
 * Keeps one repeater window per strip slot in step with the strip monitor. The monitor's
 * repeaterCreated signal builds a window for the slot, and repeaterVisibilityChanged shows or
 * hides it. Each window is tagged with its slot and watched by this object, so a hide the monitor
 * did not ask for is reported back to it.
 */
#include "repeaterwindows.h"

#include "core/strips/stripmonitor.h"
#include "repeaterwindow.h"

#include <QEvent>

RepeaterWindows::RepeaterWindows(StripMonitor &monitor, const AppContext &context, SoundBank &bank,
                                 std::function<void()> showSoundConfiguration, QObject *parent)
    : QObject(parent), m_monitor(monitor), m_context(context), m_bank(bank),
      m_showSoundConfiguration(std::move(showSoundConfiguration))
{
    connect(&m_monitor, &StripMonitor::repeaterCreated, this, &RepeaterWindows::create);
    connect(&m_monitor, &StripMonitor::repeaterVisibilityChanged, this, &RepeaterWindows::setVisible);
}

RepeaterWindows::~RepeaterWindows()
{
    // A QPointer entry is null for a slot never made or a window already destroyed, and deleting
    // null does nothing.
    for (QPointer<RepeaterWindow> &window : m_windows)
        delete window;
}

RepeaterWindow *RepeaterWindows::window(int slot) const
{
    // The slot indexes the array directly, so it must lie below kStripTableSize.
    return m_windows[static_cast<std::size_t>(slot)];
}

void RepeaterWindows::create(int slot)
{
    // The window gets no parent, so this object owns it.
    auto *window = new RepeaterWindow(*m_monitor.repeater(slot), m_context, m_bank, m_showSoundConfiguration);
    window->setProperty("stripSlot", slot);
    window->installEventFilter(this);
    // A slot made twice deletes its old window before the new one takes its place.
    delete m_windows[static_cast<std::size_t>(slot)];
    m_windows[static_cast<std::size_t>(slot)] = window;
}

void RepeaterWindows::setVisible(int slot, bool visible)
{
    RepeaterWindow *window = m_windows[static_cast<std::size_t>(slot)];
    if (!window)
        return;
    if (visible) {
        window->show();
        window->raise();
    } else {
        window->hide();
    }
}

bool RepeaterWindows::eventFilter(QObject *watched, QEvent *event)
{
    // A window closed through its frame only hides; the monitor must know,
    // so the next click on the strip shows it again.
    if (event->type() == QEvent::Hide) {
        const int slot = watched->property("stripSlot").toInt();
        // A window without the property reads as slot 0 and is skipped. A hide the monitor itself
        // asked for is not reported back as a user close, because the monitor no longer counts
        // that repeater visible.
        if (slot > 0 && m_monitor.isRepeaterVisible(slot))
            m_monitor.repeaterClosedByUser(slot);
    }
    return QObject::eventFilter(watched, event);
}
