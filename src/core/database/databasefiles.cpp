#include "databasefiles.h"

#include "core/app/cp1252.h"
#include "core/app/settingsfiles.h"
#include "database.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFencerFieldCount = 6;
constexpr auto kLineEnd = u"\r\n";

// The fields of a line split at commas; the last one ends at its comma or
// the line end, and fields a short line lacks are empty.
template <std::size_t N> std::array<QStringView, N> splitFields(QStringView line)
{
    std::array<QStringView, N> fields{};
    qsizetype pos = 0;
    for (std::size_t i = 0; i < N && pos <= line.size(); ++i) {
        const qsizetype comma = line.indexOf(u',', pos);
        if (comma < 0) {
            fields[i] = line.sliced(pos);
            break;
        }
        fields[i] = line.sliced(pos, comma - pos);
        pos = comma + 1;
    }
    return fields;
}

} // namespace

QStringView DatabaseLineReader::next()
{
    const qsizetype start = m_pos;
    qsizetype end = m_text.indexOf(u'\r', start);
    if (end < 0)
        end = m_text.size();
    m_pos = end + 1;
    if (m_pos < m_text.size() && m_text[m_pos] == u'\n')
        ++m_pos;
    return m_text.sliced(start, end - start);
}

bool isDatabaseHeader(QStringView firstLine, QStringView header)
{
    const QStringView line = firstLine.endsWith(u',') ? firstLine.chopped(1) : firstLine;
    return line == header;
}

QString StringPool::intern(QStringView text)
{
    if (text.isEmpty())
        return {};
    const auto found = m_strings.find(text);
    if (found != m_strings.end())
        return *found;
    return *m_strings.insert(text.toString()).first;
}

DatabaseEntry fencerEntryFromLine(QStringView line, StringPool &pool)
{
    const auto f = splitFields<kFencerFieldCount>(line);
    DatabaseEntry entry;
    entry.text = fencerNameText(f[0], f[1], f[2]);
    // Decided on the field as read: a field of blanks is not empty and
    // leaves an empty abbreviation.
    const QStringView abrev = f[4].isEmpty() ? f[3] : f[4];
    entry.subItems = {pool.intern(trimBlanks(f[0])),  pool.intern(trimBlanks(f[1])),
                      pool.intern(trimBlanks(f[2])),  pool.intern(trimBlanks(f[3])),
                      pool.intern(trimBlanks(abrev)), pool.intern(trimBlanks(f[5]))};
    return entry;
}

DatabaseEntry clubEntryFromLine(QStringView line)
{
    const auto g = splitFields<2>(line);
    const QStringView abrev = g[1].isEmpty() ? g[0] : g[1];
    return {trimBlanks(g[0]).toString(), {trimBlanks(abrev).toString()}};
}

void CountryFieldReader::skipSeparator()
{
    if (m_pos >= m_text.size())
        return;
    if (m_text[m_pos] == u',') {
        ++m_pos;
    } else if (m_text[m_pos] == u'\r') {
        ++m_pos;
        if (m_pos < m_text.size() && m_text[m_pos] == u'\n')
            ++m_pos;
    }
}

std::optional<QStringView> CountryFieldReader::next()
{
    if (atEnd())
        return std::nullopt;
    auto isSeparator = [this](qsizetype i) {
        return m_text[i] == u',' || m_text[i] == u'\r';
    };

    while (m_pos < m_text.size() && m_text[m_pos] == u' ')
        ++m_pos;

    if (m_pos < m_text.size() && m_text[m_pos] == u'"') {
        const qsizetype start = m_pos + 1;
        qsizetype end = m_text.indexOf(u'"', start);
        if (end < 0)
            end = m_text.size();
        m_pos = end < m_text.size() ? end + 1 : end;
        while (m_pos < m_text.size() && !isSeparator(m_pos))
            ++m_pos;
        skipSeparator();
        return m_text.sliced(start, end - start);
    }

    const qsizetype start = m_pos;
    while (m_pos < m_text.size() && !isSeparator(m_pos))
        ++m_pos;
    const QStringView field = trimBlanks(m_text.sliced(start, m_pos - start));
    skipSeparator();
    return field;
}

std::vector<DatabaseEntry> readCountries(QByteArrayView bytes)
{
    const QString text = cp1252::decode(bytes);
    CountryFieldReader reader(text);
    std::vector<DatabaseEntry> countries;
    while (const auto code = reader.next()) {
        const auto name = reader.next();
        const auto flag = reader.next();
        if (!name || (!flag && trimBlanks(*name).isEmpty()))
            break;
        countries.push_back(
            {trimBlanks(*name).toString(),
             {trimBlanks(*code).toString(), flag ? trimBlanks(*flag).toString() : QString()}});
    }
    return countries;
}

QByteArray fencersFileBytes(const DatabaseListModel &fencers)
{
    QString text;
    text.reserve(64 * (fencers.count() + 1));
    text += kFencersHeader;
    text += kLineEnd;
    for (int row = 0; row < fencers.count(); ++row) {
        const DatabaseEntry &entry = fencers.entry(row);
        for (int item = FencerField::LastName; item < FencerField::Count; ++item) {
            if (item != FencerField::LastName)
                text += u',';
            text += entry.field(item);
        }
        text += kLineEnd;
    }
    return cp1252::encode(text);
}

QByteArray clubsFileBytes(const DatabaseListModel &clubs)
{
    QString text;
    text += kClubsHeader;
    text += kLineEnd;
    for (int row = 0; row < clubs.count(); ++row) {
        const DatabaseEntry &entry = clubs.entry(row);
        text += entry.text % u',' % entry.field(ClubField::Abrev) % kLineEnd;
    }
    return cp1252::encode(text);
}

bool saveDatabaseFiles(Database &database, const QString &dataFolder, QString *error)
{
    QStringList errors;
    auto save = [&](QStringView fileName, const QByteArray &bytes) {
        QString why;
        if (!writeFileAtomically(dataFolder + fileName, bytes, &why))
            errors.append(fileName % u": " % why);
    };
    save(kFencersFileName, fencersFileBytes(database.fencers()));
    save(kClubsFileName, clubsFileBytes(database.clubs()));
    if (!errors.isEmpty()) {
        if (error)
            *error = errors.join(u"; ");
        return false;
    }
    database.setUnsaved(false);
    return true;
}
