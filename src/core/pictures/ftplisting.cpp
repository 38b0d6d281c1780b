#include "ftplisting.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace {

enum class Kind
{
    File,
    Folder,
    Other
};

class Collector final
{
public:
    explicit Collector(qsizetype maxNames) : m_maxNames(maxNames) {}

    // False once the names allowed are used up.
    bool add(Kind kind, QByteArrayView name)
    {
        if (kind == Kind::Other || name.isEmpty() || name == "." || name == "..")
            return true;
        if (m_count >= m_maxNames) {
            m_entries.tooMany = true;
            return false;
        }
        ++m_count;
        (kind == Kind::Folder ? m_entries.folders : m_entries.files) << QString::fromUtf8(name);
        return true;
    }

    FtpFolderEntries take() { return std::move(m_entries); }

private:
    qsizetype m_maxNames;
    qsizetype m_count = 0;
    FtpFolderEntries m_entries;
};

// Calls lineFn(line) for each line without its CR LF, until it returns false.
template <typename LineFn> void forEachLine(QByteArrayView bytes, LineFn lineFn)
{
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QByteArrayView line = bytes.sliced(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty() && !lineFn(line))
            return;
        start = end + 1;
    }
}

Kind machineKind(QByteArrayView facts)
{
    qsizetype start = 0;
    while (start < facts.size()) {
        qsizetype end = facts.indexOf(';', start);
        if (end < 0)
            end = facts.size();
        const QByteArrayView fact = facts.sliced(start, end - start);
        const qsizetype equals = fact.indexOf('=');
        if (equals > 0 && fact.first(equals).compare("type", Qt::CaseInsensitive) == 0) {
            const QByteArrayView type = fact.sliced(equals + 1);
            if (type.compare("file", Qt::CaseInsensitive) == 0)
                return Kind::File;
            if (type.compare("dir", Qt::CaseInsensitive) == 0)
                return Kind::Folder;
            return Kind::Other; // cdir, pdir, links and devices
        }
        start = end + 1;
    }
    return Kind::Other;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool allDigits(QByteArrayView text, qsizetype minLength, qsizetype maxLength)
{
    if (text.size() < minLength || text.size() > maxLength)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// "12:00" or "2024": the last field of a Unix listing's date.
bool isTimeOrYear(QByteArrayView text)
{
    const qsizetype colon = text.indexOf(':');
    if (colon < 0)
        return allDigits(text, 4, 4);
    return allDigits(text.first(colon), 1, 2) && allDigits(text.sliced(colon + 1), 2, 2);
}

// A Unix "ls -l" line: permissions, links, owner, [group,] size, month, day,
// time or year, one blank, then the name. The date is found by its shape
// (size, month, day, time), so a missing group column or a month in another
// language do not matter, and a name keeps its own blanks.
bool readUnixLine(QByteArrayView line, Kind &kind, QByteArrayView &name)
{
    switch (line.front()) {
    case '-':
    case 'l':
        kind = Kind::File;
        break;
    case 'd':
        kind = Kind::Folder;
        break;
    default:
        return false;
    }
    struct Field
    {
        qsizetype start;
        qsizetype end;
    };
    std::array<Field, 9> fields{};
    qsizetype count = 0;
    qsizetype at = 0;
    while (count < qsizetype(fields.size())) {
        while (at < line.size() && isBlank(line[at]))
            ++at;
        if (at >= line.size())
            break;
        const qsizetype start = at;
        while (at < line.size() && !isBlank(line[at]))
            ++at;
        fields[count++] = {start, at};
        const auto text = [&](qsizetype i) {
            return line.sliced(fields[i].start, fields[i].end - fields[i].start);
        };
        // permissions, links, owner, size, month, day, time: index 6 at least.
        if (count >= 7 && isTimeOrYear(text(count - 1)) && allDigits(text(count - 2), 1, 2) &&
            allDigits(text(count - 4), 1, 20)) {
            if (at + 1 >= line.size() || !isBlank(line[at]))
                return false;
            name = line.sliced(at + 1);
            if (line.front() == 'l') {
                const qsizetype arrow = name.indexOf(" -> ");
                if (arrow >= 0)
                    name = name.first(arrow);
            }
            return true;
        }
    }
    return false;
}

bool readWindowsLine(QByteArrayView line, Kind &kind, QByteArrayView &name)
{
    // Date, time, then "<DIR>" or the size; the size is right-aligned and
    // followed by one blank, "<DIR>" by a run of them.
    static const QRegularExpression pattern(
        QStringLiteral("^\\d{2}-\\d{2}-\\d{2,4} +\\d{1,2}:\\d{2} ?(?:[AaPp][Mm])? +(?:(<DIR>) +|(\\d+) )"));
    if (line.size() < 20 || line[2] != '-')
        return false;
    // The header is ASCII, so its length in characters is its length in bytes.
    const QString head = QString::fromLatin1(line.first(std::min<qsizetype>(line.size(), 80)));
    const QRegularExpressionMatch match = pattern.match(head);
    if (!match.hasMatch())
        return false;
    kind = match.capturedLength(1) > 0 ? Kind::Folder : Kind::File;
    name = line.sliced(match.capturedEnd(0));
    return true;
}

} // namespace

FtpFolderEntries parseMachineListing(QByteArrayView bytes, qsizetype maxNames)
{
    Collector entries(maxNames);
    forEachLine(bytes, [&entries](QByteArrayView line) {
        const qsizetype blank = line.indexOf(' ');
        if (blank < 0)
            return true;
        return entries.add(machineKind(line.first(blank)), line.sliced(blank + 1));
    });
    return entries.take();
}

FtpFolderEntries parseLongListing(QByteArrayView bytes, qsizetype maxNames)
{
    Collector entries(maxNames);
    forEachLine(bytes, [&entries](QByteArrayView line) {
        Kind kind = Kind::Other;
        QByteArrayView name;
        if (readUnixLine(line, kind, name) || readWindowsLine(line, kind, name))
            return entries.add(kind, name);
        return true;
    });
    return entries.take();
}
