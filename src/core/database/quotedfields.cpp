#include "quotedfields.h"

#include "databaseentry.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Doubled quotes become apostrophes and commas "|", with no blank left
// beside a "|", so a name like "Smith, John" survives the split at commas.
QString flattenedInner(QString text)
{
    text.replace(u"\"\""_s, u"'"_s);
    text.replace(u',', u'|');
    text.replace(u" |"_s, u"|"_s);
    text.replace(u"| "_s, u"|"_s);
    return trimBlanks(text).toString();
}

// The next place a mark (one or two characters) starts in the line as read,
// at or after a position. The searches of one line mostly start further on
// each time, so the last answer is kept: it also answers every later start
// up to the place it found.
class MarkSearch
{
public:
    MarkSearch(QStringView text, QStringView mark) : m_text(text), m_mark(mark) {}

    QStringView mark() const { return m_mark; }

    // work grows by the characters searched.
    qsizetype from(qsizetype pos, qsizetype &work)
    {
        if (m_searched && pos >= m_from && (m_found < 0 || pos <= m_found))
            return m_found;
        m_searched = true;
        m_from = pos;
        m_found = m_text.indexOf(m_mark, pos);
        work += (m_found < 0 ? m_text.size() : m_found) - pos;
        return m_found;
    }

private:
    QStringView m_text;
    QStringView m_mark;
    bool m_searched = false;
    qsizetype m_from = 0;
    qsizetype m_found = -1;
};

// The line as the rule sees it after some quoted fields: a head of text the
// rule has written, followed by a tail that is still the line as read (from
// m_tail to m_end). Only the head is ever written; the tail is searched
// through the kept answers of MarkSearch.
class Flattener
{
public:
    explicit Flattener(QStringView line)
        : m_line(line), m_end(line.size()),
          m_workLimit(kFlattenWorkPerCharacter * line.size() + kFlattenWorkAllowance),
          m_openMarks(line, u",\""), m_closeMarks(line, u"\","), m_quotes(line, u"\"")
    {
    }

    std::optional<QString> run()
    {
        for (;;) {
            if (m_work > m_workLimit)
                return std::nullopt;
            const bool fromStart = size() > 0 && at(0) == u'"';
            qsizetype open = 0;
            qsizetype innerStart = 1;
            if (!fromStart) {
                open = find(m_openMarks, m_settled);
                if (open < 0)
                    break;
                innerStart = open + 2;
            }
            qsizetype close = find(m_closeMarks, innerStart);
            if (close < 0)
                close = find(m_quotes, innerStart);
            if (close <= open)
                break;
            rewrite(fromStart, open, innerStart, close);
        }
        QString line = m_head;
        line += m_line.sliced(m_tail, m_end - m_tail);
        return line;
    }

private:
    qsizetype size() const { return m_head.size() + (m_end - m_tail); }
    QChar at(qsizetype pos) const
    {
        return pos < m_head.size() ? m_head[pos] : m_line[m_tail + pos - m_head.size()];
    }

    // The text from..to of the line as it stands now.
    QString text(qsizetype from, qsizetype to)
    {
        m_work += to - from;
        const qsizetype headSize = m_head.size();
        QString result;
        if (from < headSize)
            result = QStringView(m_head).sliced(from, std::min(to, headSize) - from).toString();
        if (to > headSize) {
            const qsizetype start = m_tail + std::max<qsizetype>(from - headSize, 0);
            result += m_line.sliced(start, m_tail + (to - headSize) - start);
        }
        return result;
    }

    // Where the mark next starts at or after pos in the line as it stands
    // now, or -1. A mark may begin in the head and end in the tail.
    qsizetype find(MarkSearch &search, qsizetype pos)
    {
        const QStringView mark = search.mark();
        const qsizetype headSize = m_head.size();
        for (qsizetype i = pos; i < headSize; ++i) {
            if (m_head[i] != mark[0])
                continue;
            if (mark.size() == 1 || (i + 1 < size() && at(i + 1) == mark[1])) {
                m_work += i - pos;
                return i;
            }
        }
        m_work += std::max<qsizetype>(headSize - pos, 0);
        const qsizetype found = search.from(m_tail + std::max<qsizetype>(pos - headSize, 0), m_work);
        // Marks hold no blank, and only blanks were cut from the line's end.
        if (found < 0 || found + mark.size() > m_end)
            return -1;
        return headSize + (found - m_tail);
    }

    void rewrite(bool fromStart, qsizetype open, qsizetype innerStart, qsizetype close)
    {
        const qsizetype headSize = m_head.size();
        const QString inner = flattenedInner(text(innerStart, close));

        // What follows the closing quote and the character after it, without
        // blanks at its ends: the rest of the head, if the quote was in it,
        // then the tail.
        const qsizetype afterStart = std::min(close + 2, size());
        QString afterHead;
        qsizetype tail = m_tail;
        if (afterStart < headSize) {
            afterHead = QStringView(m_head).sliced(afterStart).toString();
            m_work += afterHead.size();
        } else
            tail = m_tail + (afterStart - headSize);
        const QStringView keptHead = trimBlanksAtStart(afterHead);
        if (keptHead.isEmpty()) {
            while (tail < m_end && m_line[tail] == u' ')
                ++tail;
        }
        while (m_end > tail && m_line[m_end - 1] == u' ')
            --m_end;
        QString after = keptHead.toString();
        if (tail == m_end)
            after = trimBlanks(after).toString();

        // What stands before the opening quote, without blanks at its ends.
        if (fromStart) {
            m_head.truncate(0);
        } else {
            if (open <= headSize)
                m_head.truncate(open);
            else
                m_head += m_line.sliced(m_tail, open - headSize);
            // In place: the head only loses blanks at its start on the
            // first field, when the line begins with them.
            qsizetype end = m_head.size();
            while (end > 0 && m_head[end - 1] == u' ')
                --end;
            m_head.truncate(end);
            const qsizetype lead = m_head.size() - trimBlanksAtStart(m_head).size();
            if (lead > 0)
                m_head.remove(0, lead);
        }
        // No mark starts in what stood before: the next search begins after it.
        m_settled = m_head.size();
        if (!m_head.isEmpty())
            m_head += u',';
        m_head += inner;
        m_head += u',';
        m_head += after;
        m_tail = tail;
    }

    static QStringView trimBlanksAtStart(QStringView text)
    {
        qsizetype lead = 0;
        while (lead < text.size() && text[lead] == u' ')
            ++lead;
        return text.sliced(lead);
    }

    QStringView m_line;
    QString m_head;
    qsizetype m_tail = 0;
    qsizetype m_end;
    qsizetype m_settled = 0;
    // Characters searched or copied so far, and how many the line may cost.
    qsizetype m_work = 0;
    qsizetype m_workLimit;
    MarkSearch m_openMarks;
    MarkSearch m_closeMarks;
    MarkSearch m_quotes;
};

} // namespace

std::optional<QString> flattenQuotedFields(QStringView line)
{
    return Flattener(line).run();
}
