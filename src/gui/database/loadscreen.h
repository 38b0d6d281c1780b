#pragma once

#include "core/app/screenmetrics.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// The small progress window of the database reader (and later of the
// import): a message, the record counter, a progress bar and "Abort".
// Counter, bar and button stay hidden until an operation shows them. It
// never blocks the other windows.
class LoadScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoadScreen)

public:
    explicit LoadScreen(const ScreenMetrics &metrics, QWidget *parent = nullptr);

    QLabel *lblWaitScreen() const { return m_lblWaitScreen; }
    QLabel *lblRecordType() const { return m_lblRecordType; }
    QLabel *lblRecordNum() const { return m_lblRecordNum; }
    QProgressBar *progressBar1() const { return m_progressBar1; }
    QPushButton *cmdAbortUpdate() const { return m_cmdAbortUpdate; }

    // Shows the window (centred the first time) and paints it at once: the
    // reader keeps the event loop waiting while it works.
    void showAndPaint();
    void setMessage(const QString &message);
    void setRecordCounterVisible(bool visible);

private:
    const ScreenMetrics m_metrics;
    QLabel *m_lblWaitScreen = nullptr;
    QLabel *m_lblRecordType = nullptr;
    QLabel *m_lblRecordNum = nullptr;
    QProgressBar *m_progressBar1 = nullptr;
    QPushButton *m_cmdAbortUpdate = nullptr;
    bool m_placed = false;
};
