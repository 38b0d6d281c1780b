#include "sharetempname.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>

namespace {

constexpr QStringView SuffixAlphabet = u"abcdefghijklmnopqrstuvwxyz0123456789";

} // namespace

QString temporaryNameFor(QStringView name)
{
    QString suffix(kShareTemporarySuffixLength, Qt::Uninitialized);
    for (QChar &c : suffix)
        c = SuffixAlphabet[QRandomGenerator::global()->bounded(int(SuffixAlphabet.size()))];
    return u'~' + name.toString() + u'.' + suffix;
}

bool isTemporaryNameOf(QStringView entry, QStringView name)
{
    // "~" + name + "." + suffix
    if (entry.size() != name.size() + 2 + kShareTemporarySuffixLength || !entry.startsWith(u'~'))
        return false;
    if (entry.mid(1, name.size()).compare(name, Qt::CaseInsensitive) != 0 || entry[name.size() + 1] != u'.')
        return false;
    for (QChar c : entry.last(kShareTemporarySuffixLength))
        if (!SuffixAlphabet.contains(c.toLower()))
            return false;
    return true;
}

QString renameOverTarget(const QString &temporary, const QString &target)
{
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) == 0)
        return {};
    const int error = errno;
    QFile::remove(temporary);
    const QString why = qt_error_string(error);
    return why.isEmpty() ? QStringLiteral("not renamed") : why;
}
