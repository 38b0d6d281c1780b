#include "searchbox.h"

#include <QFocusEvent>

namespace {

bool movedByUser(const QFocusEvent *event)
{
    return event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
}

} // namespace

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
