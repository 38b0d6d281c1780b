/*
 * Turns values into text the comma-separated database files can hold, and records each change for
 * the user. storedFieldText returns a value that needs nothing as it is; otherwise it fits the
 * value to the code page, then turns field-splitting characters into blanks and tidies the blanks.
 * StoredTextChanges wraps that and cp1252::fitted, noting each distinct from/to pair once, in the
 * order first met. storedTextNotice turns those notes into the message text.
 */
#include "storedtext.h"

#include "core/app/cp1252.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A comma would end a field, and every character below 0x20 (tab, line feed, carriage return) or
// DEL would break the line.
bool splitsField(QChar c)
{
    return c == u',' || c.unicode() < 0x20 || c.unicode() == 0x7F;
}

} // namespace

bool isStoredFieldText(QStringView value)
{
    return cp1252::holds(value) && std::none_of(value.begin(), value.end(), splitsField);
}

QString storedFieldText(QStringView value)
{
    if (isStoredFieldText(value))
        return value.toString();
    QString text = cp1252::fitted(value);
    // Fitting alone can be enough; only a value still holding a splitting character takes the
    // rebuilding loop below.
    if (std::none_of(text.cbegin(), text.cend(), splitsField))
        return text;
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const QChar put = splitsField(c) ? QChar(u' ') : c;
        // A blank is dropped at the start or after another blank, which joins runs and removes
        // leading blanks: "a,,b" puts 'a', then a blank for the first comma, skips the second and
        // ends as "a b".
        if (put == u' ' && (result.isEmpty() || result.back() == u' '))
            continue;
        result += put;
    }
    // Runs are already single, so at most one trailing blank can remain.
    if (result.endsWith(u' '))
        result.chop(1);
    return result;
}

QString StoredTextChanges::stored(QStringView value)
{
    QString text = storedFieldText(value);
    note(value, text);
    return text;
}

QString StoredTextChanges::fitted(QStringView value)
{
    QString text = cp1252::fitted(value);
    note(value, text);
    return text;
}

void StoredTextChanges::note(QStringView from, QStringView to)
{
    if (from == to)
        return;
    // The key joins both texts, so the same original changed in two different ways is noted twice,
    // while a repeated identical pair is noted once.
    const QString key = from.toString() + u'\n' + to;
    if (m_noted.contains(key))
        return;
    m_noted.insert(key);
    m_changes.append({from.toString(), to.toString()});
}

void StoredTextChanges::clear()
{
    m_changes.clear();
    m_noted.clear();
}

QString storedTextNotice(const StoredTextChanges &changes)
{
    if (changes.isEmpty())
        return {};
    QString text = u"These names were changed to be stored: names are kept in the Windows-1252 "
                   u"character set, so other letters are spelled in Latin letters, and the database "
                   u"files cannot hold a comma or a line break inside a name.\n"_s;
    const QList<StoredTextChanges::Change> &all = changes.changes();
    // Only the first kNamedChanges pairs are spelled out; with 13 changes, 10 are named and the
    // last line reads "... and 3 more."
    for (qsizetype i = 0; i < all.size() && i < kNamedChanges; ++i)
        text += u"\n\"%1\" as \"%2\""_s.arg(all[i].from, all[i].to);
    if (all.size() > kNamedChanges)
        text += u"\n... and %1 more."_s.arg(all.size() - kNamedChanges);
    return text;
}
