#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <span>

// One entry of a database list: the text of the first column and the
// sub-items of the further columns. Nothing links entries of different lists;
// a fencer carries plain copies of its club's and country's names.
struct DatabaseEntry
{
    QString text;
    QStringList subItems; // sub-item n sits at subItems[n - 1]

    // Column 0 is the text, column n sub-item n; a missing sub-item reads "".
    QString field(int column) const { return column == 0 ? text : subItems.value(column - 1); }

    bool operator==(const DatabaseEntry &) const = default;
};

// Column numbers equal sub-item numbers, so these index both.
namespace FencerField {
enum : int
{
    Text = 0,
    LastName,
    FirstName,
    MiddleName,
    ClubName,
    ClubAbrev,
    Country,
    Count
};
}
namespace ClubField {
enum : int
{
    Text = 0,
    Abrev,
    Count
};
}
namespace CountryField {
enum : int
{
    Text = 0,
    Code,
    Flag,
    Count
};
}

// A column of a list: its header and the divisor of its width rule.
struct DatabaseColumn
{
    QStringView header;
    double widthDivisor;
};

inline constexpr std::array<DatabaseColumn, FencerField::Count> kFencerColumns = {{
    {u"Name", 4},
    {u"Last Name", 7},
    {u"First Name", 7},
    {u"Middle Name", 20},
    {u"Club Name", 4},
    {u"Club Abrev", 8},
    {u"Country", 6},
}};

inline constexpr std::array<DatabaseColumn, ClubField::Count> kClubColumns = {{
    {u"Club Name", 1.2},
    {u"Club Abrev", 2.5},
}};

inline constexpr std::array<DatabaseColumn, CountryField::Count> kCountryColumns = {{
    {u"Country", 0.9},
    {u"Code", 2.5},
    {u"Flag", 2},
}};

// Column widths in twips for a list of the given width: the base width is
// the list's width less five screen pixels, as whole twips, and each column
// gets the base width divided by its divisor (fractions stay). Together the
// columns are wider than the list; the user scrolls sideways.
QList<double> columnWidthsTwips(std::span<const DatabaseColumn> columns, double listWidthTwips,
                                int twipsPerPixelX);

// The name text of a fencer, "Last, First Middle": the names joined as given,
// then blanks removed from both ends of the whole.
QString fencerNameText(QStringView last, QStringView first, QStringView middle);

// Blanks (the space character only) removed from both ends. Tabs and other
// white space are part of the data in these files.
QStringView trimBlanks(QStringView text);
