#pragma once

#include <QLineEdit>

// A search box of the database lists. It tells when the user moves the
// focus into or out of it; a switch to another program or a context menu
// opening over the box is no such move.
class SearchBox final : public QLineEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchBox)

public:
    using QLineEdit::QLineEdit;

Q_SIGNALS:
    void gotFocus();
    void lostFocus();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};
