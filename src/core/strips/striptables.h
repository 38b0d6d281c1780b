#pragma once

#include "stripnumbering.h"

#include <QColor>
#include <QString>

#include <array>

// What the program knows of the strip PC on a slot.
struct StripInfo
{
    QString address;        // empty while the slot is not registered
    QString dataFolderPath; // relative to the host prefix
    QString hostPrefix;     // the two backslashes and the host name of the strip's share

    bool isRegistered() const { return !address.isEmpty(); }
};

// The per-slot tables, indexed by slot 1..80 (0 and 81 spare).
struct StripTables
{
    template <typename T> using PerSlot = std::array<T, kStripTableSize>;

    PerSlot<StripInfo> info{};
    PerSlot<bool> medCall{};
    PerSlot<bool> techCall{};
    PerSlot<int> format{};
    PerSlot<int> periodMode{};
    PerSlot<int> currentPeriod{};
    PerSlot<QString> listPath{};

    StripTables() { periodMode.fill(1); }
};

// How a slot's cell in the grid looks. An invalid colour means the system's
// button colours.
struct StripCellView
{
    QString caption;
    bool enabled = false;
    QColor backColour;
    QColor foreColour;
    bool boutsVisible = false;
    QString boutsToGo = QStringLiteral("1");
    bool techMarkerVisible = false;
    bool medMarkerVisible = false;
};
