#pragma once

#include <QList>
#include <QRgb>
#include <QtGlobal>

#include <array>
#include <memory>

// The nearest entry of a colour table for any colour, remembered once found.
// A camera frame repeats its colours many times over, and a search through
// 256 entries per pixel made an 8-bit frame take seconds; the answers are
// kept per red value in pages of 65536 green-blue slots, made only for the
// red values that occur (128 KB a page, at most 32 MB).
class PaletteMatcher final
{
public:
    explicit PaletteMatcher(QList<QRgb> table);
    ~PaletteMatcher();
    Q_DISABLE_COPY_MOVE(PaletteMatcher)

    const QList<QRgb> &table() const { return m_table; }

    // The entry closest to the colour (smallest sum of squared component
    // differences; the lowest index among equals), as a byte. An empty table
    // gives 255, the low byte of the "no such colour" answer.
    quint8 nearestIndex(int red, int green, int blue);
    // The same search without the memory: the reference the memory must
    // agree with, and the cost it saves.
    quint8 searchNearest(int red, int green, int blue) const;

private:
    struct Page;

    QList<QRgb> m_table;
    std::array<std::unique_ptr<Page>, 256> m_pages;
};

// The colour table that stands for the display's palette at 8 bits per
// pixel. An 8-bit device picture holds indices into this table, so the
// pictures read at 8 bits are given it before their indices are turned into
// colours, and a picture written at 8 bits takes the nearest entries.
class SystemPalette final
{
public:
    // The program's own 256 colours: a 6 x 6 x 6 cube (component levels 0,
    // 51, ..., 255) followed by 40 greys that fall between the cube's levels.
    SystemPalette();
    // Any other table (tests, a display with another palette). Tables of
    // more than 256 entries, or of none, cannot be given to a picture.
    explicit SystemPalette(QList<QRgb> entries);
    Q_DISABLE_COPY_MOVE(SystemPalette)

    const QList<QRgb> &entries() const { return m_matcher.table(); }
    // The matcher stays with the palette, so its memory carries over from
    // one frame to the next.
    PaletteMatcher &matcher() { return m_matcher; }

    static QList<QRgb> standardEntries();

private:
    PaletteMatcher m_matcher;
};
