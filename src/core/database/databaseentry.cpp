/*
 * Computes list column widths, trims blanks, and builds the fencer name text that the fencer line
 * reader stores as an entry's first column.
 */
#include "databaseentry.h"

#include "core/app/settingstext.h"

QList<double> columnWidthsTwips(std::span<const DatabaseColumn> columns, double listWidthTwips,
                                int twipsPerPixelX)
{
    // A whole number of twips; a half goes to the even neighbour, as in the
    // program's other twip conversions.
    const double base = roundHalfEven(listWidthTwips - 5.0 * twipsPerPixelX);
    QList<double> widths;
    widths.reserve(static_cast<qsizetype>(columns.size()));
    for (const DatabaseColumn &column : columns)
        widths.append(base / column.widthDivisor);
    return widths;
}

QStringView trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    return text.sliced(begin, end - begin);
}

QString fencerNameText(QStringView last, QStringView first, QStringView middle)
{
    // With an empty middle name, the trailing blank of "Doe, Jane " is dropped; with all three
    // names empty, the result is ",".
    const QString joined = last % u", " % first % u' ' % middle;
    return trimBlanks(joined).toString();
}
