#pragma once

#include "core/strips/striptables.h"

#include <QString>
#include <QStringView>

#include <optional>

inline constexpr auto kPelkoShareFolder = u"\\PelkoData";
inline constexpr auto kRuskoShareFolder = u"\\RuskoData";

// The share folder a strip keeps its data in: "\RuskoData" when its data
// folder path names it, in any letter case; "\PelkoData" otherwise.
QString shareFolderName(QStringView dataFolderPath);

// Where a list dropped on a strip goes: the share folder under the strip's
// host, else the data folder the strip reports. Both ends come from the strip
// PC, so both are checked: the host prefix must be "\\HOST", and the data
// folder "\...\" with plain names only, so that a strip can only ever name a
// folder on its own share, never this machine's disk.
struct StripDestinations
{
    QString first;                 // host prefix + share folder + "\"
    std::optional<QString> second; // host prefix + data folder path, when it is usable
};
// Nothing when the host prefix is not of the form "\\HOST".
std::optional<StripDestinations> stripDestinations(const StripInfo &info);

// The strip's list file path, when it lies on that strip's own host: a file
// path "\\HOST\share\..." whose HOST is the host of the slot's prefix or its
// registered address (letter case ignored). Anything else is refused.
bool isStripListPathAllowed(QStringView path, const StripInfo &info);
