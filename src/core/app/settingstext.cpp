/*
 * Reads and writes the settings files' text. The writer emits CP1252 lines ending in CR LF, either
 * quoted or plain. The field reader splits fields at commas and line ends, with optional quotes.
 * The line reader returns whole lines. readNumber() and roundHalfEven() are the helpers for
 * numbers.
 */
#include "settingstext.h"

#include "cp1252.h"

#include <QLocale>

#include <cmath>

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';

bool isLineEnd(char c)
{
    return c == kCr || c == kLf;
}
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Consumes one line end at pos (CR LF counts as one); returns the new position.
qsizetype consumeLineEnd(QByteArrayView bytes, qsizetype pos)
{
    if (pos < bytes.size() && bytes[pos] == kCr) {
        ++pos;
        if (pos < bytes.size() && bytes[pos] == kLf)
            ++pos;
    } else if (pos < bytes.size() && bytes[pos] == kLf) {
        ++pos;
    }
    return pos;
}

} // namespace

void SettingsTextWriter::valueLine(QStringView value)
{
    m_bytes += '"';
    // The value goes between quotes as it is.
    m_bytes += cp1252::encode(value);
    m_bytes += "\"\r\n";
}

void SettingsTextWriter::plainLine(QStringView text)
{
    m_bytes += cp1252::encode(text);
    m_bytes += "\r\n";
}

// Consumes one comma or one line end, so an empty line comes out as one empty field. "a\r\n\r\nb"
// yields "a", "" and "b".
void SettingsFieldReader::skipSeparator()
{
    if (m_pos >= m_bytes.size())
        return;
    if (m_bytes[m_pos] == ',')
        ++m_pos;
    else
        m_pos = consumeLineEnd(m_bytes, m_pos);
}

std::optional<QString> SettingsFieldReader::next()
{
    // Cleared on every call, so it describes only the field just returned.
    m_unclosed = false;
    if (atEnd())
        return std::nullopt;

    while (m_pos < m_bytes.size() && isBlank(m_bytes[m_pos]))
        ++m_pos;

    // A quoted field runs to the next quote, with no escape for a quote inside it. Anything after
    // the closing quote up to the separator is dropped, so "\"ab\"x,c" yields "ab" and then "c".
    if (m_pos < m_bytes.size() && m_bytes[m_pos] == '"') {
        const qsizetype start = m_pos + 1;
        qsizetype end = start;
        while (end < m_bytes.size() && m_bytes[end] != '"')
            ++end;
        const QString field = decodeText(m_bytes.sliced(start, end - start), m_encoding);
        // With no closing quote the field takes the rest of the input, and the reader records it
        // as unclosed.
        m_unclosed = end >= m_bytes.size();
        m_pos = end < m_bytes.size() ? end + 1 : end;
        while (m_pos < m_bytes.size() && m_bytes[m_pos] != ',' && !isLineEnd(m_bytes[m_pos]))
            ++m_pos;
        skipSeparator();
        return field;
    }

    const qsizetype start = m_pos;
    while (m_pos < m_bytes.size() && m_bytes[m_pos] != ',' && !isLineEnd(m_bytes[m_pos]))
        ++m_pos;
    qsizetype end = m_pos;
    // Unquoted fields lose blanks at both ends, leading ones at the loop above. Quoted fields keep
    // their blanks.
    while (end > start && isBlank(m_bytes[end - 1]))
        --end;
    const QString field = decodeText(m_bytes.sliced(start, end - start), m_encoding);
    skipSeparator();
    return field;
}

std::optional<QString> SettingsLineReader::next()
{
    if (atEnd())
        return std::nullopt;
    const qsizetype start = m_pos;
    while (m_pos < m_bytes.size() && !isLineEnd(m_bytes[m_pos]))
        ++m_pos;
    // Lines are always decoded as CP1252, whatever encoding the field reader uses.
    const QString line = cp1252::decode(m_bytes.sliced(start, m_pos - start));
    m_pos = consumeLineEnd(m_bytes, m_pos);
    return line;
}

std::optional<double> readNumber(QStringView field)
{
    const QStringView text = field.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // QLocale::c() also takes "inf" and "nan"; those are not numbers here.
    for (const QChar c : text) {
        // Only digits, signs, points and exponent letters pass, so " 12 " reads as 12 and "inf" is
        // rejected.
        if (!c.isDigit() && c != u'.' && c != u'+' && c != u'-' && c != u'e' && c != u'E')
            return std::nullopt;
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    // The finiteness test also rejects any other non-finite result from the conversion.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double roundHalfEven(double value)
{
    const double lower = std::floor(value);
    const double diff = value - lower;
    if (diff < 0.5)
        return lower;
    if (diff > 0.5)
        return lower + 1.0;
    // An exact half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 (floor -3, odd)
    // gives -2.
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}
