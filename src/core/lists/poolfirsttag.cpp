#include "poolfirsttag.h"

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

void skipBlanks(QStringView &rest)
{
    while (!rest.isEmpty() && isBlank(rest.front()))
        rest = rest.sliced(1);
}

// Up to the first blank or one of the stops.
QStringView takeName(QStringView &rest, QStringView stops)
{
    qsizetype n = 0;
    while (n < rest.size() && !isBlank(rest[n]) && !stops.contains(rest[n]))
        ++n;
    const QStringView name = rest.first(n);
    rest = rest.sliced(n);
    return name;
}

} // namespace

FirstTagCut firstTagCut(QStringView rest)
{
    FirstTagCut cut;
    skipBlanks(rest);
    if (rest.size() < 2 || rest[0] != u'<' || rest[1] == u'!' || rest[1] == u'?' || rest[1] == u'/')
        return cut;
    cut.inTag = true;
    rest = rest.sliced(1);
    takeName(rest, u"/>");
    // Attribute values hold no '<' and end at their own quote, so what
    // follows is attributes until the text ends.
    for (;;) {
        skipBlanks(rest);
        const QStringView name = takeName(rest, u"=/>");
        skipBlanks(rest);
        if (name.isEmpty() || rest.isEmpty() || rest.front() != u'=')
            return cut;
        rest = rest.sliced(1);
        skipBlanks(rest);
        if (rest.isEmpty() || (rest.front() != u'"' && rest.front() != u'\''))
            return cut;
        const qsizetype close = rest.indexOf(rest.front(), 1);
        if (close < 0) {
            cut.openAttribute = name.toString();
            return cut;
        }
        ++cut.attributes;
        rest = rest.sliced(close + 1);
    }
}
