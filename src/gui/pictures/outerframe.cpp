#include "outerframe.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {

// Enough for the answers to the few sizes asked for while the window
// manager frames the window; one that keeps refusing the size is not argued
// with for ever.
constexpr int kMaxResizesBack = 4;

} // namespace

OuterFrame::OuterFrame(QWidget *window) : QObject(window), m_window(window)
{
    m_window->installEventFilter(this);
    watchNativeWindow();
}

void OuterFrame::setOuterSize(QSize outer)
{
    m_outer = outer;
    m_asked.clear();
    m_resizedBack = 0;
    m_frame = frame();
    applyOuterSize();
}

void OuterFrame::moveTo(QPoint outerTopLeft)
{
    if (!m_window->isVisible() || !m_meant) {
        // Not shown: a position that includes the frame, so the window
        // manager maps the frame there.
        m_window->move(outerTopLeft);
        return;
    }
    const QMargins now = frame();
    const QRect inner(outerTopLeft + QPoint(now.left(), now.top()), *m_meant);
    // The native window first, with the size meant: a move alone asks again
    // for the size the native window last heard of, which may be the answer
    // to an earlier request. The widget then finds it where it goes.
    if (m_nativeWindow && m_nativeWindow->geometry() != inner)
        m_nativeWindow->setGeometry(inner);
    if (m_window->geometry() != inner)
        m_window->setGeometry(inner);
}

QSize OuterFrame::outerSize() const
{
    return m_meant ? m_meant->grownBy(frame()) : m_window->frameGeometry().size();
}

QMargins OuterFrame::frame() const
{
    const QRect outer = m_window->frameGeometry();
    const QRect inner = m_window->geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

bool OuterFrame::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::WinIdChange:
        if (watched == m_window)
            watchNativeWindow();
        scheduleCheck();
        break;
    // The frame comes with the move or resize that puts the window inside
    // it, or at the latest with the window's exposure.
    case QEvent::Expose:
    case QEvent::Move:
    case QEvent::Resize:
        scheduleCheck();
        break;
    default:
        break;
    }
    return false;
}

void OuterFrame::watchNativeWindow()
{
    QWindow *native = m_window->windowHandle();
    if (native == m_nativeWindow)
        return;
    if (m_nativeWindow)
        m_nativeWindow->removeEventFilter(this);
    m_nativeWindow = native;
    if (native)
        native->installEventFilter(this);
}

void OuterFrame::scheduleCheck()
{
    // Looked at once the event has reached the widget: on its way there the
    // widget's frame and geometry may still disagree with the native
    // window's and with each other.
    if (m_checkPending)
        return;
    m_checkPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_checkPending = false;
            checkFrame();
        },
        Qt::QueuedConnection);
}

void OuterFrame::checkFrame()
{
    if (!m_window->isVisible())
        return;
    const QMargins now = frame();
    if (now != m_frame) {
        m_frame = now;
        applyOuterSize();
        Q_EMIT needsPlacing();
        return;
    }
    if (!m_meant)
        return;
    const QSize size = m_window->size();
    if (size == *m_meant)
        return;
    if (!m_asked.contains(size)) {
        // A size never asked for is the user's choice, and stays.
        m_outer.reset();
        m_meant = size;
        return;
    }
    // The window system answers each size asked for in turn: the answer to
    // the frameless size may come after the framed one was asked for.
    if (m_resizedBack < kMaxResizesBack) {
        ++m_resizedBack;
        m_window->resize(*m_meant);
        Q_EMIT needsPlacing();
    }
}

void OuterFrame::applyOuterSize()
{
    if (!m_outer)
        return;
    m_meant = m_outer->shrunkBy(m_frame);
    if (!m_asked.contains(*m_meant))
        m_asked.append(*m_meant);
    m_window->resize(*m_meant);
}
