#include "cp1252.h"

#include <QChar>
#include <QHash>

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <thread>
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

// ICU spells a Chinese character in tens of microseconds, more in a long
// run; no name needs more than this many spelled, so a text can never hold
// the window for long.
constexpr qsizetype kMaxSpelled = 128;

// ICU's transliterator, made once: making it reads ICU's rule tables, and
// spelling a run of Chinese characters takes tens of microseconds, so runs
// already spelled are kept (names repeat) up to a bound.
class LatinSpelling final
{
public:
    static LatinSpelling &instance()
    {
        static LatinSpelling spelling;
        return spelling;
    }

    ~LatinSpelling()
    {
        if (m_preparing.joinable())
            m_preparing.join();
    }

    // The run in Latin letters, or the run itself when ICU is not there.
    QString spell(const QString &run)
    {
        const std::lock_guard lock(m_mutex);
        if (const auto found = m_spelled.constFind(run); found != m_spelled.cend())
            return *found;
        QString spelled = transliterated(run);
        if (m_spelled.size() >= kMaxKept)
            m_spelled.clear();
        m_spelled.insert(run, spelled);
        return spelled;
    }

    // ICU reads the rules of a script the first time it meets one, which
    // for Chinese takes a tenth of a second; a thread of its own does that
    // for the common scripts while the program starts.
    void prepare()
    {
        const std::lock_guard lock(m_mutex);
        if (m_preparing.joinable() || m_transliterator)
            return;
        m_preparing = std::thread([this] {
            const std::lock_guard lock(m_mutex);
            transliterated(QStringLiteral(u"\u738b \u041f \u03a0 \u0623 \uac00 \u30ab \u05d0 \u0e01 \u10d0 "
                                          u"\u0531 \u0915 \u0141"));
        });
    }

private:
    LatinSpelling() = default;

    // With m_mutex held.
    QString transliterated(const QString &run)
    {
        if (!m_tried) {
            m_tried = true;
            UErrorCode status = U_ZERO_ERROR;
            m_transliterator.reset(
                icu::Transliterator::createInstance("Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
            if (U_FAILURE(status))
                m_transliterator.reset();
        }
        if (!m_transliterator)
            return run;
        icu::UnicodeString text(reinterpret_cast<const UChar *>(run.constData()),
                                static_cast<int32_t>(run.size()));
        m_transliterator->transliterate(text);
        return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
    }

    static constexpr qsizetype kMaxKept = 20000;

    std::mutex m_mutex;
    bool m_tried = false;
    std::unique_ptr<icu::Transliterator> m_transliterator;
    QHash<QString, QString> m_spelled;
    // Declared last: it ends before the rest goes.
    std::thread m_preparing;
};

// A run of characters the code page lacks, in Latin letters. What the
// spelling still leaves outside the code page gets a stand-in; a double
// quote it makes (the hard sign, a double prime) becomes an apostrophe.
QString fittedRun(const QString &run)
{
    const QString spelled = LatinSpelling::instance().spell(run);
    QString result;
    result.reserve(spelled.size());
    for (qsizetype i = 0; i < spelled.size(); ++i) {
        char32_t c = spelled[i].unicode();
        if (spelled[i].isHighSurrogate() && i + 1 < spelled.size() && spelled[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(spelled[i], spelled[i + 1]);
            ++i;
        }
        if (c == u'"')
            result += u'\'';
        else if (holdsOne(c))
            result += QChar(static_cast<char16_t>(c));
        else
            result += standIn(c);
    }
    return result;
}

// The character at i (a surrogate pair counts as one) and its length.
std::pair<char32_t, qsizetype> characterAt(const QString &text, qsizetype i)
{
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return {QChar::surrogateToUcs4(text[i], text[i + 1]), 2};
    return {text[i].unicode(), 1};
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

void prepareSpelling()
{
    LatinSpelling::instance().prepare();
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
    qsizetype spellable = kMaxSpelled;
    qsizetype i = 0;
    while (i < joined.size()) {
        const qsizetype start = i;
        const bool held = holdsOne(characterAt(joined, i).first);
        while (i < joined.size() && holdsOne(characterAt(joined, i).first) == held)
            i += characterAt(joined, i).second;
        const qsizetype length = i - start;
        if (held) {
            result += QStringView(joined).sliced(start, length);
            continue;
        }
        lost = true;
        // A run is spelled as a whole: a transliteration may depend on the
        // letters around a letter ("王伟" is "wang wei", not "wangwei").
        if (length <= spellable) {
            result += fittedRun(joined.sliced(start, length));
            spellable -= length;
            continue;
        }
        for (qsizetype k = start; k < i; k += characterAt(joined, k).second)
            result += standIn(characterAt(joined, k).first);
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
