/*
 * Reads and writes competitor list files, and checks before a save whether a list and its file
 * name can be written so that they read back unchanged. writeListFile and readListFile mirror each
 * other: every slot's values in order, then a tail of zero, one or two lines that codes the
 * tournament type. Each check returns a plain answer or a message, so the caller decides what to
 * show. fittedForListFile runs before unwritableValueMessage, so only characters that fitting
 * cannot mend are refused. windows1252ListFile passes a read list through fitting, checking and
 * writing.
 */
#include "listfile.h"

#include "core/app/cp1252.h"
#include "core/app/settingstext.h"

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

QByteArray writeListFile(const CompetitorTable &competitors, int tournamentType)
{
    // SettingsTextWriter collects the value lines, and out.bytes() at the end is the whole file.
    SettingsTextWriter out;
    // Every slot is written, empty ones too, so the reader can count on a fixed number of values
    // before the tail.
    for (int slot = 0; slot < kEditorRows; ++slot) {
        for (const QString &value : listFileValues(competitors[slot]))
            out.valueLine(value);
    }
    // Worked: type 5 adds the line "5", type 8 adds "7" then "1", and type 12 adds "7" then "0".
    // Types 1, 0 or below add no tail at all, and readListFile maps each of these back.
    if (tournamentType >= 2 && tournamentType <= 7) {
        out.valueLine(QString::number(tournamentType));
    } else if (tournamentType == 8) {
        out.valueLine(u"7");
        out.valueLine(u"1");
    } else if (tournamentType >= 9) {
        out.valueLine(u"7");
        out.valueLine(u"0");
    }
    return out.bytes();
}

namespace {

// Gives the tail field as a whole number, or none when it does not read as a number. For example
// "40000" reads, but it is above 32767 and gives none, so a file with it keeps the editor's type.
std::optional<int> tailNumber(const QString &field)
{
    const std::optional<double> number = readNumber(field);
    if (!number)
        return std::nullopt;
    const double whole = roundHalfEven(*number);
    // The type is a 16-bit number; a value it cannot hold is no type.
    if (whole < std::numeric_limits<qint16>::min() || whole > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<int>(whole);
}

} // namespace

std::optional<ListFileContents> readListFile(QByteArrayView bytes)
{
    ListFileContents contents;
    // Lists made by other tools may be UTF-8; this program writes Windows-1252.
    contents.encoding = detectTextEncoding(bytes);
    // The reader gets the bytes without a UTF-8 mark and decodes them in the encoding just
    // detected. contents.encoding keeps that encoding for the caller.
    SettingsFieldReader reader(withoutUtf8Mark(bytes), contents.encoding);
    for (CompetitorValues &slot : contents.slots) {
        for (QString &value : slot) {
            std::optional<QString> field = reader.next();
            // A missing field, or a quoted value cut off by the end of the file, fails the whole
            // read. So a truncated file never fills some rows and leaves the others.
            if (!field || reader.lastFieldUnclosed())
                return std::nullopt;
            value = std::move(*field);
        }
    }
    // The tail is optional: with no further field, tournamentType stays empty. Fields after the
    // tail are never read.
    if (const std::optional<QString> first = reader.next()) {
        if (const std::optional<int> type = tailNumber(*first)) {
            contents.tournamentType = *type;
            // Worked: "7" then "1" gives 8, and "7" then "0" or any other number gives 9. "7"
            // alone, or "7" followed by text that is not a number, stays 7.
            if (*type == 7) {
                if (const std::optional<QString> second = reader.next()) {
                    if (const std::optional<double> n = readNumber(*second))
                        contents.tournamentType = *n == 1.0 ? 8 : 9;
                }
            }
        }
    }
    return contents;
}

ListFileKind listFileKind(QStringView fileName)
{
    // The comparison is case-sensitive, so "LIST.KPX" gives None.
    if (fileName.endsWith(kListFileExtension, Qt::CaseSensitive))
        return ListFileKind::List;
    if (fileName.endsWith(kPoolFileExtension, Qt::CaseSensitive))
        return ListFileKind::Pool;
    return ListFileKind::None;
}

QString withListExtension(const QString &path)
{
    const QStringView extension(kListFileExtension);
    // Example: "a.KPX" is chopped to "a" and becomes "a.kpx". "a.kpx" is chopped and rebuilt
    // unchanged, and "a" becomes "a.kpx".
    QString saved = path.endsWith(extension, Qt::CaseInsensitive) ? path.chopped(extension.size()) : path;
    saved.append(extension);
    return saved;
}

int competitorCount(const CompetitorTable &competitors)
{
    int count = 0;
    for (int slot = 0; slot < kEditorRows; ++slot) {
        // A slot counts as a competitor only through its last name. Other values filled in without
        // a last name do not count.
        if (!competitors[slot].lastName.isEmpty())
            ++count;
    }
    return count;
}

// Type 1 and types 9 and above need one competitor. saveList's own check for zero already ensures
// that, so these types never give TooFew.
int minimumCompetitors(int tournamentType)
{
    if (tournamentType == 2)
        return 4;
    if (tournamentType >= 3 && tournamentType <= 5)
        return 2;
    if (tournamentType >= 6 && tournamentType <= 8)
        return 6;
    return 1;
}

// Each type with a minimum above 1 in minimumCompetitors has a message here that names that same
// number.
QString tooFewMessage(int tournamentType)
{
    if (tournamentType == 2)
        return u"You need to add at least 4 fencers for a pool tournament"_s;
    if (tournamentType >= 3 && tournamentType <= 5)
        return u"You need to add at least 2 fencers for a DE tournament"_s;
    if (tournamentType >= 6 && tournamentType <= 8)
        return u"You need to add at least 6 fencers for a team tournament"_s;
    return {};
}

namespace {

// The value must survive encoding into Windows-1252 and decoding back. A character the code page
// lacks, such as a Cyrillic letter, comes back different and fails. A quote or line break would
// break the quoted value line.
bool writable(const QString &value)
{
    if (value.contains(u'"') || value.contains(u'\r') || value.contains(u'\n'))
        return false;
    return cp1252::decode(cp1252::encode(value)) == value;
}

} // namespace

QString unwritableValueMessage(const CompetitorTable &competitors)
{
    for (int slot = 0; slot < kEditorRows; ++slot) {
        for (const QString &value : listFileValues(competitors[slot])) {
            if (!writable(value)) {
                // Rows are numbered from 1, so slot 0 is "Row 1". Only the first failing value is
                // reported.
                return u"Row %1 holds \"%2\", which a list file cannot store: a double quote, a line break "
                       "or a character outside the Western European character set. Change the entry and save "
                       "again."_s.arg(QString::number(slot + 1), value);
            }
        }
    }
    // Windows-1252 bytes that happen to form UTF-8 (such as "Ã©", which is
    // how a UTF-8 "é" looks when read wrongly) would be read back as UTF-8.
    if (detectTextEncoding(writeListFile(competitors, 1)) == TextEncoding::Utf8) {
        // The whole file is written with type 1, so with no tail, and then tested as a reader
        // would test it. The row reported is the first that holds any character above 0x7F, which
        // need not be the one that made the bytes look like UTF-8.
        for (int slot = 0; slot < kEditorRows; ++slot) {
            for (const QString &value : listFileValues(competitors[slot])) {
                if (std::any_of(value.begin(), value.end(), [](QChar c) { return c.unicode() >= 0x80; }))
                    return u"Row %1 holds \"%2\", which a list file would read back as other letters. "
                           u"Change the entry and save again."_s.arg(QString::number(slot + 1), value);
            }
        }
    }
    return {};
}

namespace {

// Windows takes these names for devices, in any letter case and whatever
// follows the first dot ("con.kpx", "CON.2.kpx"), and older versions also
// with blanks before that dot. The superscript digits count as digits there.
bool isWindowsDeviceName(QStringView name)
{
    // Example: "con .kpx" gives the stem "con ", trimmed to "con", which is a device. "COM1.txt"
    // gives "COM1", four characters ending in a listed digit. "COM10" has five characters and
    // passes.
    QStringView stem = name.first(name.contains(u'.') ? name.indexOf(u'.') : name.size());
    while (stem.endsWith(u' '))
        stem.chop(1);
    for (const char16_t *device : {u"CON", u"PRN", u"AUX", u"NUL"}) {
        if (stem.compare(device, Qt::CaseInsensitive) == 0)
            return true;
    }
    if (stem.size() != 4 || !(stem.first(3).compare(u"COM", Qt::CaseInsensitive) == 0 ||
                              stem.first(3).compare(u"LPT", Qt::CaseInsensitive) == 0))
        return false;
    static constexpr QStringView kDeviceDigits = u"0123456789\u00b9\u00b2\u00b3";
    return kDeviceDigits.contains(stem[3]);
}

} // namespace

QString refusedFileNameMessage(QStringView path)
{
    // Only '/' separates folders here: the name is the text after the last one, or the whole path.
    const qsizetype slash = path.lastIndexOf(u'/');
    const QStringView name = slash >= 0 ? path.sliced(slash + 1) : path;
    static constexpr QStringView kRefused = u"\\/:*?\"<>|";
    for (const QChar c : name) {
        // Example: a tab (0x09) is shown as U+0009, and '?' is shown as '?' in single quotes.
        if (kRefused.contains(c) || c.unicode() < 0x20) {
            // A control character would not show between quotes.
            const QString character =
                c.unicode() < 0x20
                    ? u"U+"_s + QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0')
                    : u"'%1'"_s.arg(c);
            return u"The file name \"%1\" cannot hold the character %2: the strip PCs could not read the "
                   "list. Choose another name."_s.arg(name, character);
        }
    }
    // This is reached only when no refused character was found, so each name gets at most one
    // message.
    if (name.endsWith(u'.') || name.endsWith(u' '))
        return u"The file name \"%1\" ends with a dot or a blank, which the strip PCs cannot read. Choose "
               "another name."_s.arg(name);
    if (isWindowsDeviceName(name))
        return u"The file name \"%1\" is a name Windows keeps for a device, which the strip PCs cannot "
               "store. Choose another name."_s.arg(name);
    return {};
}

CompetitorTable fittedForListFile(const CompetitorTable &competitors, StoredTextChanges &changes)
{
    // Works on a copy: the caller's table is untouched, and changes records every value that was
    // altered.
    CompetitorTable fitted = competitors;
    for (int slot = 0; slot < kEditorRows; ++slot) {
        CompetitorValues values = listFileValues(fitted[slot]);
        for (QString &value : values)
            value = changes.fitted(value);
        setListFileValues(fitted[slot], values);
    }
    return fitted;
}

std::optional<QByteArray> windows1252ListFile(const ListFileContents &contents, QString *why)
{
    // The read slots are put into a table so that the same fitting and check as Save List apply to
    // them.
    CompetitorTable table;
    for (int slot = 0; slot < kEditorRows; ++slot)
        setListFileValues(table[slot], contents.slots[slot]);
    StoredTextChanges changes;
    table = fittedForListFile(table, changes);
    if (QString refused = unwritableValueMessage(table); !refused.isEmpty()) {
        if (why)
            *why = std::move(refused);
        return std::nullopt;
    }
    // The tail as it was read: a type of 1 or less is written as none.
    return writeListFile(table, contents.tournamentType.value_or(kTournamentTypeUnspecified));
}
