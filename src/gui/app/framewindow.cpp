/*
 * Hosts the main window as a subwindow of an MDI area and turns a close of either the frame or
 * that subwindow into one closeRequested signal, leaving shutdown to the listener.
 */
#include "framewindow.h"

#include "core/app/apptitle.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

constexpr int kDesignClientWidthTwips = 15555;
constexpr int kDesignClientHeightTwips = 7935;

} // namespace

FrameWindow::FrameWindow(const ScreenMetrics &metrics, QWidget *parent)
    : QMainWindow(parent), m_metrics(metrics)
{
    setWindowTitle(QString::fromUtf16(kProgramTitle));
    m_area = new QMdiArea(this);
    m_area->setBackground(palette().brush(QPalette::Dark));
    setCentralWidget(m_area);
    resize(m_metrics.toPixelsX(kDesignClientWidthTwips), m_metrics.toPixelsY(kDesignClientHeightTwips));
}

QMdiSubWindow *FrameWindow::adoptMainWindow(QWidget *mainWindow, int widthTwips, int heightTwips)
{
    m_child = m_area->addSubWindow(mainWindow, Qt::SubWindow);
    m_child->setWindowTitle(mainWindow->windowTitle());
    m_child->resize(m_metrics.toPixelsX(widthTwips), m_metrics.toPixelsY(heightTwips));
    // The frame filters the subwindow's events so its Close is caught in eventFilter.
    m_child->installEventFilter(this);
    // Width is the larger of frame and child, height the child's: a 900-pixel-wide frame and a
    // 1000 by 600 child give 1000 by 600.
    resize(std::max(width(), m_child->width()), m_child->height());
    return m_child;
}

void FrameWindow::closeEvent(QCloseEvent *event)
{
    event->ignore();
    Q_EMIT closeRequested();
}

bool FrameWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_child && event->type() == QEvent::Close) {
        event->ignore();
        Q_EMIT closeRequested();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
