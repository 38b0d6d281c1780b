#include "core/pictures/systempalette.h"

#include <limits>

struct PaletteMatcher::Page
{
    // Per green-blue slot the entry's index + 1; 0 while not yet searched.
    // One array, so a look-up touches one cache line.
    std::array<quint16, 65536> entry{};
};

PaletteMatcher::PaletteMatcher(QList<QRgb> table) : m_table(std::move(table)) {}

PaletteMatcher::~PaletteMatcher() = default;

quint8 PaletteMatcher::nearestIndex(int red, int green, int blue)
{
    std::unique_ptr<Page> &page = m_pages[quint8(red)];
    if (!page)
        page = std::make_unique<Page>();
    quint16 &entry = page->entry[(quint8(green) << 8) | quint8(blue)];
    if (entry == 0)
        entry = quint16(searchNearest(quint8(red), quint8(green), quint8(blue)) + 1);
    return quint8(entry - 1);
}

quint8 PaletteMatcher::searchNearest(int red, int green, int blue) const
{
    if (m_table.isEmpty())
        return 255;
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < m_table.size(); ++i) {
        const QRgb entry = m_table[i];
        const int dr = qRed(entry) - red;
        const int dg = qGreen(entry) - green;
        const int db = qBlue(entry) - blue;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
            if (distance == 0)
                break;
        }
    }
    return quint8(best);
}

SystemPalette::SystemPalette() : m_matcher(standardEntries()) {}

SystemPalette::SystemPalette(QList<QRgb> entries) : m_matcher(std::move(entries)) {}

QList<QRgb> SystemPalette::standardEntries()
{
    QList<QRgb> entries;
    entries.reserve(256);
    for (int r = 0; r < 6; ++r) {
        for (int g = 0; g < 6; ++g) {
            for (int b = 0; b < 6; ++b)
                entries.append(qRgb(r * 51, g * 51, b * 51));
        }
    }
    // Eight greys inside each of the cube's five steps, so no grey repeats a
    // cube entry and every grey level is within 3 of an entry.
    for (int step = 0; step < 5; ++step) {
        for (int j = 1; j <= 8; ++j) {
            const int level = step * 51 + (51 * j + 4) / 9;
            entries.append(qRgb(level, level, level));
        }
    }
    return entries;
}
