#pragma once

#include <QRect>

inline constexpr int kTwipsPerInch = 1440;

// Whole twips per screen pixel at the given logical dots per inch.
int twipsPerPixel(double dotsPerInch);

struct ScreenMetrics
{
    int twipsPerPixelX = 15;
    int twipsPerPixelY = 15;

    int toPixelsX(int twips) const;
    int toPixelsY(int twips) const;
    QRect toPixels(int left, int top, int width, int height) const;
};

struct WorkAreaTwips
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    bool operator==(const WorkAreaTwips &) const = default;
};

// The desktop's work area (pixels, as the screen's available geometry gives
// it) in twips.
WorkAreaTwips workAreaTwips(const QRect &availablePixels, int twipsPerPixelX, int twipsPerPixelY);

// Where a window of the given outer size goes so that it leaves `keepClear`
// uncovered: across the middle of `screen`, just below `keepClear`, or else
// just above it; in the middle of `screen` when neither fits.
QPoint placeClearOf(QSize outer, const QRect &keepClear, const QRect &screen);

// Where a window's outside goes, moved as little as it must, so that it lies
// within `area`. One larger than the area keeps its top left corner, where
// the caption starts, in the area.
QPoint keepInside(const QRect &outer, const QRect &area);
