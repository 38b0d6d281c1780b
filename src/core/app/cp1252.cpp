#include "cp1252.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// 0x80..0x9F; the rest of the code page equals Latin-1. Unassigned bytes map
// to the C1 control of the same value, as most decoders do.
constexpr std::array<char16_t, 32> kHighTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char encodeOne(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (std::size_t i = 0; i < kHighTable.size(); ++i) {
        if (kHighTable[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

bool holdsOne(char32_t c)
{
    return c < 0x10000 && (c == u'?' || encodeOne(static_cast<char16_t>(c)) != '?');
}

// Letters with a stroke or without a dot have no decomposition into a base
// letter and an accent, so they get theirs here.
constexpr std::array<std::pair<char16_t, char16_t>, 9> kPlainLetters = {{
    {u'\u0141', u'L'}, // Ł
    {u'\u0142', u'l'}, // ł
    {u'\u0110', u'D'}, // Đ
    {u'\u0111', u'd'}, // đ
    {u'\u0126', u'H'}, // Ħ
    {u'\u0127', u'h'}, // ħ
    {u'\u0131', u'i'}, // ı
    {u'\u0166', u'T'}, // Ŧ
    {u'\u0167', u't'}, // ŧ
}};

// What stands in for one character the code page lacks: "" drops it.
QString standIn(char32_t c)
{
    // An accent without a letter it could join: the letter before it stays.
    if (QChar::isMark(c))
        return {};
    for (const auto &[letter, plain] : kPlainLetters) {
        if (letter == c)
            return QString(QChar(plain));
    }
    // The compatibility decomposition also turns ligatures and wide forms
    // into plain letters; the accents it splits off are left out.
    const QString parts = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KD);
    QString base;
    for (const QChar part : parts) {
        if (!part.isMark())
            base += part;
    }
    if (!base.isEmpty() && cp1252::holds(base))
        return base;
    return QStringLiteral("?");
}

constexpr QByteArrayView kUtf8Mark("\xef\xbb\xbf");

} // namespace

namespace cp1252 {

QString decode(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = (b >= 0x80 && b < 0xA0) ? QChar(kHighTable[b - 0x80]) : QChar(char16_t(b));
    }
    return text;
}

QByteArray encode(QStringView text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char *out = bytes.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = encodeOne(text[i].unicode());
    return bytes;
}

bool holds(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return holdsOne(c.unicode()); });
}

QString fitted(QStringView text, bool *replaced)
{
    if (replaced)
        *replaced = false;
    if (holds(text))
        return text.toString();
    const QString joined = text.toString().normalized(QString::NormalizationForm_C);
    QString result;
    result.reserve(joined.size());
    bool lost = false;
    for (qsizetype i = 0; i < joined.size(); ++i) {
        char32_t c = joined[i].unicode();
        if (joined[i].isHighSurrogate() && i + 1 < joined.size() && joined[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(joined[i], joined[i + 1]);
            ++i;
        }
        if (holdsOne(c)) {
            result += QChar(static_cast<char16_t>(c));
        } else {
            result += standIn(c);
            lost = true;
        }
    }
    if (replaced)
        *replaced = lost;
    return result;
}

} // namespace cp1252

TextEncoding detectTextEncoding(QByteArrayView bytes)
{
    if (bytes.startsWith(kUtf8Mark))
        return TextEncoding::Utf8;
    const bool beyondAscii =
        std::any_of(bytes.begin(), bytes.end(), [](char b) { return static_cast<unsigned char>(b) >= 0x80; });
    return beyondAscii && bytes.isValidUtf8() ? TextEncoding::Utf8 : TextEncoding::Windows1252;
}

QByteArrayView withoutUtf8Mark(QByteArrayView bytes)
{
    return bytes.startsWith(kUtf8Mark) ? bytes.sliced(kUtf8Mark.size()) : bytes;
}

QString decodeText(QByteArrayView bytes, TextEncoding encoding)
{
    return encoding == TextEncoding::Utf8 ? QString::fromUtf8(bytes) : cp1252::decode(bytes);
}

QString decodeTextFile(QByteArrayView bytes)
{
    return decodeText(withoutUtf8Mark(bytes), detectTextEncoding(bytes));
}
