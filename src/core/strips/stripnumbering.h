#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// Strip slots 1..80 of the grid; the per-slot tables run 0..81 (0 and 81 spare).
inline constexpr int kStripSlotCount = 80;
inline constexpr int kStripTableSize = 82;
inline constexpr int kSchemeSlotCount = 64; // slots 1..64 follow the numbering scheme
inline constexpr int kFirstNamedSlot = 65;  // 65..72 watch fixed named strips
inline constexpr int kFirstSelectSlot = 73; // 73..80 watch a strip chosen in a select list
inline constexpr int kSelectListCount = 8;
inline constexpr int kFirstNamedStripNumber = 512;
inline constexpr int kStartupBoundSlots = 72; // slots bound at start-up

// The named strips of slots 65..72, in slot order.
inline constexpr std::array<int, 8> kNamedSlotStripNumbers = {512, 514, 515, 516, 517, 518, 527, 529};

enum class NumberingScheme
{
    StripNumbers,
    Pods
};

// A strip number s is served by the data port 65537 - 2s (the strip PC
// listens there) and the status port one below (the monitor binds it).
constexpr int stripDataPort(int stripNumber)
{
    return 65537 - 2 * stripNumber;
}
constexpr int stripStatusPort(int stripNumber)
{
    return 65536 - 2 * stripNumber;
}
constexpr int stripNumberFromDataPort(int dataPort)
{
    return (65537 - dataPort) / 2;
}

// The strip number and caption a scheme gives slots 1..64.
int schemeStripNumber(int slot, NumberingScheme scheme);
QString schemeCaption(int slot, NumberingScheme scheme);

// The caption a slot shows before anything happened on it.
QString designCaption(int slot);
// The strip number slots 1..72 are bound to at start-up; 0 for the select slots.
int designStripNumber(int slot);

// The strip numbers every select list offers under a scheme.
QList<int> selectListNumbers(NumberingScheme scheme);

// The pod name of a strip number 128..511: a letter and a position (128 is A1).
QString podName(int stripNumber);

// The name a slot shows for its strip. A select slot shows its chosen number
// (or "Select"); a pod its pod name; a named strip its custom name or
// "Unknown"; a numbered strip the slot's own number.
QString stripDisplayName(int slot, int dataPort, const QString &selectChoice, const QStringList &customNames);
