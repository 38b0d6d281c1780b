#pragma once

#include "core/app/screenmetrics.h"

#include <QMainWindow>

class QMdiArea;
class QMdiSubWindow;

// The frame window: it holds the main window as its only child. Closing
// either of them asks the program to end; the windows never close on their own.
class FrameWindow final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrameWindow)

public:
    explicit FrameWindow(const ScreenMetrics &metrics, QWidget *parent = nullptr);

    // Takes the main window as the frame's child and makes the frame as high
    // as the child, so the whole main window shows.
    QMdiSubWindow *adoptMainWindow(QWidget *mainWindow, int widthTwips, int heightTwips);

    QMdiSubWindow *mainWindowFrame() const { return m_child; }

Q_SIGNALS:
    void closeRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const ScreenMetrics m_metrics;
    QMdiArea *m_area = nullptr;
    QMdiSubWindow *m_child = nullptr;
};
