#pragma once

#include "core/app/screenmetrics.h"

#include <QFont>
#include <QRect>

class QWidget;

// A caption that shows as none. Given an empty one, Qt puts the program's
// name in its place, and a window manager may show a name of its own.
inline constexpr auto kBlankCaption = u" ";

// Twips per pixel of the primary screen, read from its logical dots per inch.
ScreenMetrics readScreenMetrics();

// The desktop work area in twips, with the twips per pixel read afresh.
WorkAreaTwips getWorkAreaTwips();

// Places a control at its design position and size, given in twips.
void placeInTwips(QWidget *widget, const ScreenMetrics &metrics, int left, int top, int width, int height);

// The desktop's available area (the screen less its panels) of the screen
// that shows `near`, or of the primary screen; in pixels.
QRect availableArea(const QWidget *near = nullptr);

// Moves a window so it sits in the middle of the primary screen, inside its
// available area.
void centreOnScreen(QWidget *window);

// Moves a window so that its outside, frame included, is centred over a
// rectangle of the screen, as far as the available area lets it.
void centreOver(QWidget *window, const QRect &over);

// The design's face at a size in points, as the window layouts name it.
QFont arialFont(qreal points, bool bold = false);
