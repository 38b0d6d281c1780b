#pragma once

#include "core/app/colours.h"

// The repeater window's design colours, shared by its state and the
// decoders that set them from a strip's messages.
namespace repeatercolours {

inline const QColor kDarkGrey = colourFromBgr(0x00404040);
inline const QColor kNameGrey = colourFromBgr(0x00484848);
inline const QColor kLightGrey = colourFromBgr(0x00C0C0C0);
inline const QColor kWhite = colourFromBgr(0x00FFFFFF);
inline const QColor kOrange = colourFromBgr(0x000080FF);
inline const QColor kYellow = colourFromBgr(0x0000FFFF);
inline const QColor kRed = colourFromBgr(0x000000FF);
inline const QColor kGreen = colourFromBgr(0x0000FF00);
inline const QColor kCyan = colourFromBgr(0x00FFFF00);
inline const QColor kBlack = colourFromBgr(0x00000000);
// Blocking lamps when off.
inline const QColor kDarkOlive = colourFromBgr(0x00004040);
inline const QColor kDotLit = colourFromBgr(0x00E0E0E0);
inline const QColor kDotPast = colourFromBgr(0x00808080);

} // namespace repeatercolours
