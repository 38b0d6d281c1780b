#include "sharetempname.h"

#include <QRandomGenerator>

namespace {

constexpr qsizetype SuffixLength = 6;
constexpr QStringView SuffixAlphabet = u"abcdefghijklmnopqrstuvwxyz0123456789";

} // namespace

QString temporaryNameFor(QStringView name)
{
    QString suffix(SuffixLength, Qt::Uninitialized);
    for (QChar &c : suffix)
        c = SuffixAlphabet[QRandomGenerator::global()->bounded(int(SuffixAlphabet.size()))];
    return u'~' + name.toString() + u'.' + suffix;
}

bool isTemporaryNameOf(QStringView entry, QStringView name)
{
    // "~" + name + "." + suffix
    if (entry.size() != name.size() + 2 + SuffixLength || !entry.startsWith(u'~'))
        return false;
    if (entry.mid(1, name.size()).compare(name, Qt::CaseInsensitive) != 0 || entry[name.size() + 1] != u'.')
        return false;
    for (QChar c : entry.last(SuffixLength))
        if (!SuffixAlphabet.contains(c.toLower()))
            return false;
    return true;
}
