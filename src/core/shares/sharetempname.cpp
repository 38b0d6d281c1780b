/*
 * Builds and recognises temporary names of the form "~" + name + kTemporaryMark + six random
 * characters, and moves a finished temporary over its target. temporaryNameFor draws each suffix
 * character from SuffixAlphabet. isTemporaryNameOf checks the length, the tilde, the name, the
 * mark and the suffix in that order, folding only ASCII letter case. renameOverTarget uses the C
 * rename so that an existing target is replaced.
 */
#include "sharetempname.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace {

constexpr QStringView SuffixAlphabet = u"abcdefghijklmnopqrstuvwxyz0123456789";

// Letter case of ASCII only: no other character may stand in for one of
// the mark's or the random part's.
char16_t asciiLower(QChar c)
{
    const char16_t u = c.unicode();
    // Only A to Z shift ('Q' becomes 'q'); every other character stays as it is, so it can never
    // match a lower-case ASCII letter.
    return u >= u'A' && u <= u'Z' ? char16_t(u + (u'a' - u'A')) : u;
}

bool equalsIgnoringAsciiCase(QStringView text, QStringView lower)
{
    // Only text is folded, so lower must already be lower case, as kTemporaryMark is.
    return text.size() == lower.size() && std::equal(text.begin(), text.end(), lower.begin(),
                                                     [](QChar a, QChar b) { return asciiLower(a) == b; });
}

} // namespace

QString temporaryNameFor(QStringView name)
{
    QString suffix(kShareTemporarySuffixLength, Qt::Uninitialized);
    for (QChar &c : suffix)
        c = SuffixAlphabet[QRandomGenerator::global()->bounded(int(SuffixAlphabet.size()))];
    return u'~' + name.toString() + kTemporaryMark + suffix;
}

bool isTemporaryNameOf(QStringView entry, QStringView name, Qt::CaseSensitivity nameCase)
{
    // "~" + name + mark + suffix
    if (entry.size() != name.size() + kTemporaryNameOverhead || !entry.startsWith(u'~'))
        return false;
    if (entry.sliced(1, name.size()).compare(name, nameCase) != 0)
        return false;
    if (!equalsIgnoringAsciiCase(entry.sliced(1 + name.size(), kTemporaryMark.size()), kTemporaryMark))
        return false;
    // The length check fixes where the mark and suffix sit: for "photo.jpg" (9 characters) an
    // entry must be 9 + 14 = 23 characters long, and last(6) is exactly the random part.
    const QStringView suffix = entry.last(kShareTemporarySuffixLength);
    return std::all_of(suffix.begin(), suffix.end(),
                       [](QChar c) { return SuffixAlphabet.contains(QChar(asciiLower(c))); });
}

QString renameOverTarget(const QString &temporary, const QString &target)
{
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) == 0)
        return {};
    // errno is saved first because QFile::remove may overwrite it.
    const int error = errno;
    QFile::remove(temporary);
    const QString why = qt_error_string(error);
    // A failure must never return "", since "" is what tells the caller the rename worked.
    return why.isEmpty() ? QStringLiteral("not renamed") : why;
}
