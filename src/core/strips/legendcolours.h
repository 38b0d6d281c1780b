#pragma once

#include "core/app/colours.h"

// The grid's palette, as the legend beside it shows it: cells are coloured
// with these by bout format, weapon and double-strip availability.
namespace legendcolours {

inline constexpr quint32 kPools = 0x00FF8080;
inline constexpr quint32 kDirectElimination = 0x00FF80FF;
inline constexpr quint32 kTeam = 0x0080FF80;
inline constexpr quint32 kDoubleStripAvailable = 0x00FFFFFF;
inline constexpr quint32 kDoubleStripNotAvailable = 0x00D0D0D0;
inline constexpr quint32 kFoil = 0x00C00000;
inline constexpr quint32 kEpee = 0x00C000C0;
inline constexpr quint32 kSaber = 0x00008000;

} // namespace legendcolours
