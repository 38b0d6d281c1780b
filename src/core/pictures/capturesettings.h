#pragma once

#include <QPoint>
#include <QString>
#include <QStringView>

class QSettings;

// What the capture window keeps in the per-user settings, all as text: its
// last place (twips) and the rows chosen in its two lists.
inline constexpr auto kCaptureSettingsGroup = u"cameraCapture";
inline constexpr int kDefaultCaptureWindowTwips = 300;

// A list index as the settings hold it: " 0" for zero and up, "-1" for none.
QString captureIndexText(int index);

// The whole number a stored text starts with, as a basic number reading
// takes it: blanks skipped, an optional sign, then digits; 0 when none.
int leadingWholeNumber(QStringView text);

// The window's place at load; 300 twips for an edge never stored.
QPoint readCaptureWindowPlace(QSettings &settings);

// Written when the user closes the window through its frame.
void writeCaptureWindowSettings(QSettings &settings, int cameraIndex, int videoSizeIndex, QPoint placeTwips);
