#pragma once

#include <QColor>

// Colours are kept as 0x00BBGGRR values: the low byte is red, then green,
// then blue (so 0x00FFFF00 is cyan).
inline QColor colourFromBgr(quint32 value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}
