#include "screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

ScreenMetrics readScreenMetrics()
{
    ScreenMetrics metrics;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        metrics.twipsPerPixelX = twipsPerPixel(screen->logicalDotsPerInchX());
        metrics.twipsPerPixelY = twipsPerPixel(screen->logicalDotsPerInchY());
    }
    return metrics;
}

WorkAreaTwips getWorkAreaTwips()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const ScreenMetrics metrics = readScreenMetrics();
    return workAreaTwips(screen->availableGeometry(), metrics.twipsPerPixelX, metrics.twipsPerPixelY);
}

void placeInTwips(QWidget *widget, const ScreenMetrics &metrics, int left, int top, int width, int height)
{
    widget->setGeometry(metrics.toPixels(left, top, width, height));
}

void centreOnScreen(QWidget *window)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), window->size());
        frame.moveCenter(screen->geometry().center());
        window->move(frame.topLeft());
    }
}

QFont arialFont(qreal points, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}
