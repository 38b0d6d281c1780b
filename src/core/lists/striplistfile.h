#pragma once

#include "competitor.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>

// The strip list file: the binary file in which every strip PC keeps its
// current competitor list. Little-endian throughout; a string is a 16-bit
// length n and then n Windows-1252 bytes. In order, without padding:
//   the header: 12 strings and 12 blocks of bytes (144 bytes of blocks), the
//     only value read from it being HasCompetitors, a signed 16-bit number at
//     the start of its 12th field;
//   a table of 1025 four-byte values, not used;
//   only when HasCompetitors is non-zero: 17 competitor records (nine strings
//     and two signed 16-bit numbers each) for the slots 0..16.
// The file is written by the strip PC and only ever read here.

inline constexpr int kStripListHeaderBlockBytes = 144;
inline constexpr int kStripListHeaderStrings = 12;
inline constexpr int kStripListTableBytes = 1025 * 4;
inline constexpr int kStripListRecordStrings = 9;
inline constexpr int kStripListRecordNumberBytes = 2 * 2;

// The largest file the layout can describe: every string at its longest
// (65,535 bytes). Anything bigger is refused before it is read, so a strip
// can never make the reader hold more than this.
inline constexpr qsizetype kStripListFileMaxBytes =
    qsizetype{kStripListHeaderBlockBytes} + qsizetype{kStripListHeaderStrings} * (2 + 65535) +
    kStripListTableBytes +
    qsizetype{kCompetitorSlots} *
        (qsizetype{kStripListRecordStrings} * (2 + 65535) + kStripListRecordNumberBytes);

struct StripListFile
{
    std::int16_t hasCompetitors = 0;
    // Present exactly when hasCompetitors is non-zero.
    std::optional<CompetitorTable> competitors;
};

enum class StripListFileFault
{
    None,
    TooLarge,
    EndsInHeader,
    EndsInTable,
    EndsInRecords
};

struct StripListFileRead
{
    std::optional<StripListFile> file; // nothing when the read failed
    StripListFileFault fault = StripListFileFault::None;
    QString failure; // why, as a sentence for the user; "" when read
};

// The whole file or nothing: a file that is too large, or that ends before the
// header, the table or the records it announces, gives no values at all.
// Bytes after the last record (or after the table, without records) are not
// looked at. A line break inside a string becomes one blank: a value is shown
// in one-line boxes and written to line-based list files.
StripListFileRead readStripListFile(QByteArrayView bytes);
