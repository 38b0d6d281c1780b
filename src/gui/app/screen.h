#pragma once

#include "core/app/screenmetrics.h"

#include <QFont>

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

// Moves a window so it sits in the middle of the primary screen.
void centreOnScreen(QWidget *window);

// The design's face at a size in points, as the window layouts name it.
QFont arialFont(qreal points, bool bold = false);
