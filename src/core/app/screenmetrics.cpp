/*
 * Converts between twips and screen pixels, and works out where windows go on the screen.
 * ScreenMetrics holds the two ratios that twipsPerPixel() derives. The free functions work in
 * pixel rectangles.
 */
#include "screenmetrics.h"

#include "settingstext.h"

#include <algorithm>

// Truncates. 96 dpi gives 1440/96 = 15 and 120 dpi gives 12, while a non-positive dpi falls back
// to 15. Above 1440 dpi the quotient would be 0, so the result is held at 1.
int twipsPerPixel(double dotsPerInch)
{
    if (dotsPerInch <= 0.0)
        return 15;
    const int twips = static_cast<int>(kTwipsPerInch / dotsPerInch);
    return twips > 0 ? twips : 1;
}

int ScreenMetrics::toPixelsX(int twips) const
{
    // Halves round to even. At 4 twips per pixel, 30 twips is 7.5, which becomes 8, and 10 twips
    // is 2.5, which becomes 2.
    return static_cast<int>(roundHalfEven(static_cast<double>(twips) / twipsPerPixelX));
}

int ScreenMetrics::toPixelsY(int twips) const
{
    return static_cast<int>(roundHalfEven(static_cast<double>(twips) / twipsPerPixelY));
}

QRect ScreenMetrics::toPixels(int left, int top, int width, int height) const
{
    return QRect(toPixelsX(left), toPixelsY(top), toPixelsX(width), toPixelsY(height));
}

WorkAreaTwips workAreaTwips(const QRect &availablePixels, int twipsPerPixelX, int twipsPerPixelY)
{
    // The work area's right and bottom edges lie just past its last pixel.
    const int right = availablePixels.x() + availablePixels.width();
    const int bottom = availablePixels.y() + availablePixels.height();
    WorkAreaTwips area;
    area.left = availablePixels.x() * twipsPerPixelX;
    area.top = availablePixels.y() * twipsPerPixelY;
    // Width comes from the two scaled edges, so left plus width lands exactly on the scaled right
    // edge. At x 0, width 1920 and 15 twips per pixel this gives 28800.
    area.width = right * twipsPerPixelX - area.left;
    area.height = bottom * twipsPerPixelY - area.top;
    return area;
}

QPoint placeClearOf(QSize outer, const QRect &keepClear, const QRect &screen)
{
    QRect place(QPoint(), outer);
    place.moveCenter(screen.center());
    // QRect::bottom() is the last row inside, so +1 puts the window on the first row below.
    place.moveTop(keepClear.bottom() + 1);
    if (screen.contains(place))
        return place.topLeft();
    place.moveBottom(keepClear.top() - 1);
    if (screen.contains(place))
        return place.topLeft();
    place.moveCenter(screen.center());
    return place.topLeft();
}

QPoint keepInside(const QRect &outer, const QRect &area)
{
    QPoint place = outer.topLeft();
    // When the window is wider than the area, min() goes below the left edge and max() lifts it
    // back, so the left edge wins. The same holds for the top on the next line.
    place.setX(std::max(area.left(), std::min(place.x(), area.left() + area.width() - outer.width())));
    place.setY(std::max(area.top(), std::min(place.y(), area.top() + area.height() - outer.height())));
    return place;
}
