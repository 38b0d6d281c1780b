#pragma once

#include "core/database/databaseentry.h"

#include <QString>

#include <algorithm>

// The flattening of quoted fields as it was first written, kept only for
// the tests: it builds the whole line again for every quoted field, so it
// takes time in the square of the line's length, but it is the rule every
// export line was read by. The program's own flattening must give the same
// line for every input.
namespace flattenreference {

inline QString flattenedInner(QStringView inner)
{
    QString text = inner.toString();
    text.replace(QStringLiteral("\"\""), QStringLiteral("'"));
    text.replace(u',', u'|');
    text.replace(QStringLiteral(" |"), QStringLiteral("|"));
    text.replace(QStringLiteral("| "), QStringLiteral("|"));
    return trimBlanks(text).toString();
}

inline QString flattenQuotedFields(QString line)
{
    for (;;) {
        qsizetype open = 0;
        qsizetype innerStart = 1;
        QString before;
        if (!line.startsWith(u'"')) {
            open = line.indexOf(u",\"");
            if (open < 0)
                return line;
            innerStart = open + 2;
            before = trimBlanks(QStringView(line).left(open)).toString();
        }
        qsizetype close = line.indexOf(u"\",", innerStart);
        if (close < 0)
            close = line.indexOf(u'"', innerStart);
        if (close <= open)
            return line;
        const QString inner = flattenedInner(QStringView(line).mid(innerStart, close - innerStart));
        const QStringView after = trimBlanks(QStringView(line).mid(std::min(close + 2, line.size())));
        QString joined = before;
        if (!joined.isEmpty())
            joined += u',';
        joined += inner;
        joined += u',';
        joined += after;
        line = joined;
    }
}

} // namespace flattenreference
