/*
 * Turns the lines of a fencer export into records. importColumnMap reads which column holds each
 * value from a template's first line, and findImportTemplate picks the template whose second line
 * matches the export's header. importRecord then flattens the quoted fields of a line, splits it
 * at commas and applies each mapped column's rule: names are formatted, countries mapped and clubs
 * trimmed. repairedLineEnds works on the raw bytes before they are decoded, and
 * importTemplateFolder decides which folder the template search looks in.
 */
#include "importrules.h"

#include "core/app/cp1252.h"
#include "core/app/settingsfiles.h"
#include "databaseentry.h"
#include "databasefiles.h"
#include "databaselistmodel.h"

#include <QDir>
#include <QFileInfo>

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

QString noQuotes(QStringView text)
{
    QString result = text.toString();
    result.remove(u'"');
    return result;
}

// Casing is decided from the characters of the untrimmed name; only the trim comes last.
QString nameFormat(QStringView name)
{
    if (name.isEmpty())
        return {};
    // A single character is raised and trimmed, so a lone blank gives an empty name.
    if (name.size() == 1)
        return trimBlanks(name.toString().toUpper()).toString();
    QString result = name.toString().toLower();
    result[0] = name[0].toUpper();
    const qsizetype last = name.size() - 1;
    // The loop starts at 2 and stops before last, so neither the second nor the last character is
    // ever raised: "ab-c" gives "Ab-c", while "o'brien" gives "O'Brien" because name[1] is the
    // apostrophe.
    for (qsizetype i = 2; i < last; ++i) {
        const QChar before = name[i - 1];
        if (before == u'\'' || before == u' ' || before == u'-' || before == u'.')
            result[i] = result[i].toUpper();
    }
    return trimBlanks(result).toString();
}

namespace {

// Names come in every alphabet; a first letter outside the code page is
// replaced later, so the row is not lost over it.
bool startsWithLetter(QStringView text)
{
    if (text.isEmpty())
        return false;
    // A letter outside the basic plane arrives as a surrogate pair, so the pair is joined into one
    // code point before isLetter judges it.
    const char32_t c = text.size() > 1 && text[0].isHighSurrogate() && text[1].isLowSurrogate()
                           ? QChar::surrogateToUcs4(text[0], text[1])
                           : text[0].unicode();
    return QChar::isLetter(c);
}

// An empty field counts as a name too: it keeps the value empty.
bool takesAsName(QStringView field)
{
    return field.isEmpty() || startsWithLetter(field);
}

} // namespace

QString importCountry(QStringView value, const DatabaseListModel &countries)
{
    // The table is checked before the code lookup, and an empty target drops the value:
    // "Yugoslavia" gives an empty country.
    static const std::array<std::pair<QStringView, QStringView>, 12> renamed = {{
        {u"United States of America", u"United States"},
        {u"USA", u"United States"},
        {u"United States Minor Outlying Islands", u"United States"},
        {u"Great Britain", u"United Kingdom (Great Britain)"},
        {u"Yugoslavia", u""},
        {u"Russia", u"Russian Federation"},
        {u"Holy See (Vatican City)", u""},
        {u"Hong Kong (SAR)", u"Hong Kong"},
        {u"Korea-North", u"North Korea"},
        {u"Korea-South", u"South Korea"},
        {u"Taiwan", u"Taiwan (Chinese Taipei)"},
        {u"Virgin Islands (US)", u"Virgin Islands"},
    }};
    const QStringView country = trimBlanks(value);
    // The match is exact and case-sensitive, after blanks are trimmed from both ends.
    for (const auto &[from, to] : renamed) {
        if (country == from)
            return to.toString();
    }
    if (country.size() == 3) {
        // Only a three-letter value is tried as a code, by prefix among the sub items; on a miss
        // the trimmed value is kept.
        const int row = countries.find(country, FindIn::SubItems, FindMatch::Prefix);
        if (row >= 0)
            return countries.entry(row).text;
    }
    return country.toString();
}

ImportColumnMap importColumnMap(QStringView templateLine)
{
    ImportColumnMap map;
    int recognised = 0;
    int column = 0;
    // Every field moves the column count on, recognised or not, so "Id,Last,First" maps last to 2
    // and first to 3 and leaves the others at 0.
    for (const QStringView name : templateLine.split(u',')) {
        ++column;
        const QStringView trimmed = trimBlanks(name);
        int *slot = nullptr;
        if (trimmed == u"Last")
            slot = &map.last;
        else if (trimmed == u"First")
            slot = &map.first;
        else if (trimmed == u"Middle")
            slot = &map.middle;
        else if (trimmed == u"Club")
            slot = &map.club;
        else if (trimmed == u"ClubAbrev")
            slot = &map.clubAbrev;
        else if (trimmed == u"Country")
            slot = &map.country;
        if (!slot)
            continue;
        *slot = column;
        // The search stops once six names have been counted. A repeated name counts again and its
        // later column wins, so repeats can end the search before all six are found.
        if (++recognised == 6)
            break;
    }
    return map;
}

namespace {

void takeLastColumn(ImportRecord &record, QStringView field)
{
    // A bar stands for a comma inside a quoted field (see flattenQuotedFields). "Smith|John Paul
    // (JP)" gives last "Smith", first "John" and middle "Paul"; "Smith|John" has no blank after
    // the bar, so it sets only last.
    const qsizetype bar = field.indexOf(u'|');
    if (bar >= 0) {
        record.last = field.left(bar).toString();
        const QStringView rest = field.mid(bar + 1);
        const qsizetype blank = rest.indexOf(u' ');
        if (blank >= 0) {
            record.first = rest.left(blank).toString();
            const QStringView middle = rest.mid(blank + 1);
            const qsizetype open = middle.indexOf(u'(');
            const qsizetype close = middle.indexOf(u')');
            // A nickname in brackets is dropped from the middle name.
            if (open >= 0 && close >= 0) {
                QString joined = middle.left(open).toString();
                joined += middle.mid(close + 1);
                record.middle = trimBlanks(joined).toString();
            } else {
                record.middle = middle.toString();
            }
        }
    }
    // With no bar, or nothing before it, the whole field is taken when it is empty or begins with
    // a letter.
    if (record.last.isEmpty() && takesAsName(field))
        record.last = field.toString();
    // The formatting runs on every outcome, including the parts taken from the split.
    record.last = nameFormat(record.last);
}

void takeName(QString &name, QStringView field)
{
    // The own column only fills a name that is still empty. Whether a split of the last column
    // overwrites this name depends on the column order, because takeLastColumn assigns first
    // unconditionally.
    if (name.isEmpty() && takesAsName(field))
        name = field.toString();
    name = nameFormat(name);
}

} // namespace

ImportRecord importRecord(QStringView line, int fieldCount, const ImportColumnMap &map,
                          const DatabaseListModel &countries, ImportLineFault *fault)
{
    ImportRecord record;
    // A refused line returns the record still empty.
    const auto refuse = [&](ImportLineFault why) {
        if (fault)
            *fault = why;
        return record;
    };
    // The length is checked before flattening, which bounds the flattening's cost. The field count
    // is checked on the flattened text, where 1024 commas make 1025 fields.
    if (line.size() > kMaxImportLineLength)
        return refuse(ImportLineFault::TooLong);
    const std::optional<QString> flat = flattenQuotedFields(line);
    if (!flat)
        return refuse(ImportLineFault::TangledQuotes);
    if (flat->count(u',') >= kMaxImportLineFields)
        return refuse(ImportLineFault::TooManyFields);
    if (fault)
        *fault = ImportLineFault::None;
    const QList<QStringView> fields = QStringView(*flat).split(u',');
    for (int column = 1; column <= fieldCount; ++column) {
        // Fields beyond the end of the line read as empty, so a mapped column there still goes
        // through its rule. A map value of 0 never matches, since columns count from 1.
        const QStringView field = column <= fields.size() ? fields.at(column - 1) : QStringView();
        if (column == map.last)
            takeLastColumn(record, field);
        if (column == map.first)
            takeName(record.first, field);
        if (column == map.middle)
            takeName(record.middle, field);
        if (column == map.club)
            record.club = trimBlanks(field).toString();
        if (column == map.clubAbrev)
            record.clubAbrev = trimBlanks(field).toString();
        if (column == map.country)
            record.country = importCountry(field, countries);
    }
    return record;
}

QString importLineFaultText(ImportLineFault fault)
{
    // None falls through to the empty string returned below.
    switch (fault) {
    case ImportLineFault::None:
        break;
    case ImportLineFault::TooLong:
        return u"it is longer than %1 characters"_s.arg(kMaxImportLineLength);
    case ImportLineFault::TooManyFields:
        return u"it has more than %1 fields"_s.arg(kMaxImportLineFields);
    case ImportLineFault::TangledQuotes:
        return u"its double quotes do not pair up into fields"_s;
    }
    return {};
}

std::optional<QByteArray> repairedLineEnds(QByteArrayView bytes)
{
    // One CR LF anywhere keeps the whole file as it is, even if other lines end in LF alone. A
    // file with no line feed at all still gives a copy, unchanged but returned as repaired.
    if (bytes.contains("\r\n"))
        return std::nullopt;
    QByteArray repaired = bytes.toByteArray();
    repaired.replace('\n', '\r');
    return repaired;
}

std::optional<ImportTemplate> findImportTemplate(const QString &folder, QStringView header)
{
    const QDir dir(folder);
    // Files are tried from Header1.csv upward; a template that cannot be read, or has fewer than
    // two lines, is passed over and the search goes on.
    for (int n = 1; n <= kImportTemplateCount; ++n) {
        const QString name = u"Header%1.csv"_s.arg(n);
        const std::optional<QByteArray> bytes = readWholeFile(dir.filePath(name));
        if (!bytes)
            continue;
        // Templates are edited by hand, on any system, in any encoding.
        const QString text = decodeTextFile(*bytes);
        DatabaseLineReader lines(text, DatabaseLineReader::LineEnds::Any);
        if (lines.atEnd())
            continue;
        const QStringView columns = lines.next();
        if (lines.atEnd())
            continue;
        // The export's header is compared exactly with the template's second line once its quotes
        // are removed; the first line supplies the column map.
        if (noQuotes(lines.next()) == header)
            return ImportTemplate{name, importColumnMap(columns)};
    }
    return std::nullopt;
}

namespace {

bool holdsImportTemplate(const QDir &dir)
{
    for (int n = 1; n <= kImportTemplateCount; ++n) {
        if (QFileInfo(dir.filePath(u"Header%1.csv"_s.arg(n))).isFile())
            return true;
    }
    return false;
}

} // namespace

QString importTemplateFolder(const QString &programFolder)
{
    const QDir program(programFolder);
    // The program's own folder wins whenever it holds any template.
    if (holdsImportTemplate(program))
        return program.path();
    // An installed program lives in <prefix>/bin, its templates in <prefix>/share.
    const QDir installed(program.filePath(u"../share/stripmonitor"_s));
    if (holdsImportTemplate(installed))
        return QDir::cleanPath(installed.path());
    return program.path();
}
