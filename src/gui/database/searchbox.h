#pragma once

#include <QLineEdit>

// A search box of the database lists. It tells when the user moves the
// focus into or out of it; a switch to another program or a context menu
// opening over the box is no such move.
//
// It also completes inline, as a desktop text box does: showCompletion puts
// a whole entry in place of what the user typed, with the part not typed
// selected. While that shows, the next typed character goes after what the
// user typed, and Backspace or Delete takes the completion away again.
class SearchBox final : public QLineEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchBox)

public:
    using QLineEdit::QLineEdit;

    // Shows completion, selected from `from` to its end; the text before
    // the call is what the user typed. Nothing happens while a key that
    // deletes text is handled.
    void showCompletion(const QString &completion, int from);

Q_SIGNALS:
    void gotFocus();
    void lostFocus();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool completionShown() const;

    QString m_typed;
    QString m_completion;
    int m_completionStart = 0;
    bool m_deleting = false;
};
