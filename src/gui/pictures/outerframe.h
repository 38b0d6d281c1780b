#pragma once

#include <QList>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>

#include <optional>

class QWidget;
class QWindow;

// Sizes and places a top-level window from the outside, frame and caption
// included. A window manager frames a window only after it is shown: it
// reparents the window into its frame and reports the frame some time
// later, so a size worked out right after show() takes the window as
// frameless. Until the frame is known the window is sized as if it had
// none; when the frame is reported (or changes) the window is sized again,
// and needsPlacing() asks the owner to place it again.
class OuterFrame final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OuterFrame)

public:
    // Watches the window for as long as it lives.
    explicit OuterFrame(QWidget *window);

    // Sizes the window's outside now, and again whenever its frame changes,
    // until the user gives it another size.
    void setOuterSize(QSize outer);
    // Puts the window's outside at a place, at the size meant for it.
    void moveTo(QPoint outerTopLeft);
    // The outside's size as meant: for the frame known so far.
    QSize outerSize() const;
    // Looks at the frame now, as after showing the window: some platforms
    // know it at once.
    void refresh() { checkFrame(); }

Q_SIGNALS:
    // The window was sized again for a new frame, or back to the size meant
    // for it: its place, and the places that follow from it, are to be set
    // again.
    void needsPlacing();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMargins frame() const;
    void watchNativeWindow();
    void scheduleCheck();
    void checkFrame();
    void applyOuterSize();

    QWidget *m_window;
    QPointer<QWindow> m_nativeWindow;
    std::optional<QSize> m_outer;
    std::optional<QSize> m_meant; // the size inside the frame
    QMargins m_frame;             // the frame the size was last set for
    QList<QSize> m_asked;         // the sizes asked for since the outer size was set
    int m_resizedBack = 0;
    bool m_checkPending = false;
};
