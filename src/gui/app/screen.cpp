/*
 * Turns the design's twip positions into pixels of the primary screen and places windows inside a
 * screen's available area. The metrics are read afresh on each call from logical dots per inch;
 * with no screen, the metrics keep their default values. Both centring helpers use
 * moveCentredInside, which centres the window's current frame size on a point and clamps it with
 * keepInside.
 */
#include "screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

ScreenMetrics readScreenMetrics()
{
    ScreenMetrics metrics;
    // With no primary screen, the default-constructed metrics are returned unchanged.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        metrics.twipsPerPixelX = twipsPerPixel(screen->logicalDotsPerInchX());
        metrics.twipsPerPixelY = twipsPerPixel(screen->logicalDotsPerInchY());
    }
    return metrics;
}

WorkAreaTwips getWorkAreaTwips()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen, the work area is empty.
    if (!screen)
        return {};
    const ScreenMetrics metrics = readScreenMetrics();
    return workAreaTwips(screen->availableGeometry(), metrics.twipsPerPixelX, metrics.twipsPerPixelY);
}

void placeInTwips(QWidget *widget, const ScreenMetrics &metrics, int left, int top, int width, int height)
{
    widget->setGeometry(metrics.toPixels(left, top, width, height));
}

QRect availableArea(const QWidget *near)
{
    const QScreen *screen = near ? near->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

namespace {

// A top-level window's move() places the outside of its frame. Until the
// window manager has framed it the frame is not known, and the outside is
// the window's own size.
void moveCentredInside(QWidget *window, QPoint centre, const QRect &area)
{
    QRect outer(QPoint(), window->frameGeometry().size());
    outer.moveCenter(centre);
    // An invalid area (no screen found) skips the clamp, and the plain centred position is used.
    window->move(area.isValid() ? keepInside(outer, area) : outer.topLeft());
}

} // namespace

void centreOnScreen(QWidget *window)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        moveCentredInside(window, screen->geometry().center(), screen->availableGeometry());
}

void centreOver(QWidget *window, const QRect &over)
{
    // The clamp area comes from the screen under the rectangle's centre, so a window centred over
    // another window on a second screen stays on that screen.
    const QScreen *screen = QGuiApplication::screenAt(over.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    moveCentredInside(window, over.center(), screen ? screen->availableGeometry() : QRect());
}

QFont arialFont(qreal points, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}
