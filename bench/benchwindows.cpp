/*
 * Builds the strip grid on a main window and the repeater windows over one monitor, shows the main
 * window, and counts the paint events these widgets receive. Each watched widget has this object
 * as its event filter; eventFilter adds one per paint, and takePaints reads and zeroes that count.
 * Repeater windows are watched only once showRepeaters has shown them.
 */
#include "benchwindows.h"

#include "core/strips/stripmonitor.h"
#include "gui/strips/repeaterwindow.h"
#include "gui/strips/repeaterwindows.h"
#include "gui/strips/stripgridview.h"

#include <QEvent>
#include <QWidget>

namespace fleet {

BenchWindows::BenchWindows(StripMonitor &monitor, SoundBank &bank) : m_monitor(monitor)
{
    m_context.pictures.emplace();
    m_mainWindow = std::make_unique<QWidget>();
    m_mainWindow->resize(1100, 750);
    // The grid view's parent is the main window, which deletes it, so the pointer is not kept.
    new StripGridView(m_monitor, nullptr, m_mainWindow.get(), m_context.metrics);
    m_repeaters = std::make_unique<RepeaterWindows>(m_monitor, m_context, bank, [] {});
    m_mainWindow->show();
    // Called once the grid view exists, so it and its children are among the widgets findChildren
    // returns.
    watchPaints(m_mainWindow.get());
}

BenchWindows::~BenchWindows()
{
    // Both are reset in the body, repeaters first, so they are gone while m_context, which they
    // were given, is still alive.
    m_repeaters.reset();
    m_mainWindow.reset();
}

void BenchWindows::showRepeaters(const QList<int> &slots)
{
    for (const int slot : slots) {
        // A slot whose repeater is already visible gets no click, so naming a slot twice sends one
        // click.
        if (!m_monitor.isRepeaterVisible(slot))
            m_monitor.lblStripClick(slot);
        // A slot without a window is skipped.
        if (RepeaterWindow *window = m_repeaters->window(slot))
            watchPaints(window);
    }
}

// Only the shown windows' widgets are watched: a filter on the whole
// application would add its own cost to every event the monitor handles.
void BenchWindows::watchPaints(QWidget *window)
{
    // Widgets created after this call are not watched.
    window->installEventFilter(this);
    for (QWidget *child : window->findChildren<QWidget *>())
        child->installEventFilter(this);
}

qint64 BenchWindows::takePaints()
{
    return std::exchange(m_paints, 0);
}

bool BenchWindows::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint)
        ++m_paints;
    // The base returns false, so every paint still reaches its widget and counting changes nothing
    // drawn.
    return QObject::eventFilter(watched, event);
}

} // namespace fleet
