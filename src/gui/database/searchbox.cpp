#include "searchbox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

bool movedByUser(const QFocusEvent *event)
{
    return event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
}

// A key that puts its character into the box; with Ctrl (but not AltGr,
// which some systems report as Ctrl+Alt) it is a shortcut instead.
bool typesCharacter(const QKeyEvent *event)
{
    const QString text = event->text();
    if (text.isEmpty() || !text.front().isPrint())
        return false;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    return !modifiers.testFlag(Qt::ControlModifier) || modifiers.testFlag(Qt::AltModifier);
}

bool isBackspaceOrDelete(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
}

bool deletesText(const QKeyEvent *event)
{
    return isBackspaceOrDelete(event) || event->matches(QKeySequence::Cut) ||
           event->matches(QKeySequence::DeleteCompleteLine);
}

bool hasCommandModifier(const QKeyEvent *event)
{
    return event->modifiers().testAnyFlags(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                                           Qt::MetaModifier);
}

} // namespace

void SearchBox::showCompletion(const QString &completion, int from)
{
    // A completion now would put back what the user has just taken away,
    // and Backspace could never get past it.
    if (m_deleting)
        return;
    m_typed = text();
    setText(completion);
    setSelection(from, int(completion.size()) - from);
    m_completion = completion;
    m_completionStart = from;
}

bool SearchBox::completionShown() const
{
    return !m_completion.isEmpty() && text() == m_completion && hasSelectedText() &&
           selectionStart() == m_completionStart && selectionEnd() == text().size();
}

void SearchBox::keyPressEvent(QKeyEvent *event)
{
    const bool deleting = deletesText(event);
    const bool takesCompletionAway = isBackspaceOrDelete(event) && !hasCommandModifier(event);
    if (completionShown() && (takesCompletionAway || typesCharacter(event))) {
        // The completion is only offered: typing goes on from, and Backspace
        // goes back to, what the user typed. Other keys act on it as on any
        // selected text.
        m_completion.clear();
        m_deleting = takesCompletionAway;
        setText(takesCompletionAway ? m_typed : m_typed + event->text());
        m_deleting = false;
        event->accept();
        return;
    }
    m_completion.clear();
    m_deleting = deleting;
    QLineEdit::keyPressEvent(event);
    m_deleting = false;
}

void SearchBox::mousePressEvent(QMouseEvent *event)
{
    // A click places the cursor: the completion shown becomes plain text.
    m_completion.clear();
    QLineEdit::mousePressEvent(event);
}

void SearchBox::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (movedByUser(event))
        Q_EMIT gotFocus();
}

void SearchBox::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (movedByUser(event))
        Q_EMIT lostFocus();
}
