/*
 * Drives the LoadScreen for the database reader. m_recordCount holds the latest count,
 * m_paintedCount the one on screen, and m_sincePaint the time since it was painted, so counts
 * arriving faster than the paint interval are painted only once per interval. Every other change
 * to the window first paints any pending count, so the screen never shows a new message or state
 * next to an old count.
 */
#include "loadscreenprogress.h"

#include "gui/app/messagebox.h"
#include "loadscreen.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>

LoadScreenProgress::LoadScreenProgress(LoadScreen &window, MessageBoxSource messageBox)
    : m_window(window), m_messageBox(std::move(messageBox))
{
}

void LoadScreenProgress::showProgressWindow(const QString &message)
{
    m_window.setMessage(message);
    // Each new window starts without a bar; showProgressBar brings it back.
    m_window.progressBar1()->hide();
    m_window.showAndPaint();
}

void LoadScreenProgress::hideProgressWindow()
{
    paintRecordCount();
    m_window.hide();
}

void LoadScreenProgress::showMessage(const QString &message)
{
    paintRecordCount();
    m_window.setMessage(message);
}

void LoadScreenProgress::setRecordCounterVisible(bool visible)
{
    paintRecordCount();
    m_window.setRecordCounterVisible(visible);
}

void LoadScreenProgress::showRecordCount(int count)
{
    m_recordCount = count;
    // A count that went down is a new file: show it at once.
    if (!m_sincePaint.isValid() || count < m_paintedCount || m_sincePaint.elapsed() >= kRecordPaintIntervalMs)
        paintRecordCount();
}

void LoadScreenProgress::paintRecordCount()
{
    // Returns when the screen already shows the count, which also keeps the interval timer from
    // restarting.
    if (m_recordCount == m_paintedCount)
        return;
    QLabel *number = m_window.lblRecordNum();
    number->setText(QString::number(m_recordCount));
    if (number->isVisible())
        number->repaint();
    m_paintedCount = m_recordCount;
    m_sincePaint.start();
}

void LoadScreenProgress::showProgressBar(int maximum)
{
    QProgressBar *bar = m_window.progressBar1();
    // An empty range would turn the bar into a busy indicator.
    bar->setRange(0, std::max(maximum, 1));
    bar->setValue(0);
    bar->show();
}

void LoadScreenProgress::setProgressValue(int value)
{
    m_window.progressBar1()->setValue(value);
}

void LoadScreenProgress::hideProgressBar()
{
    m_window.progressBar1()->hide();
}

void LoadScreenProgress::pumpEvents()
{
    paintRecordCount();
    // Handling events here is what lets a click on Abort reach its handler during the reader's
    // work.
    QCoreApplication::processEvents();
}

ClubExtractionAnswer LoadScreenProgress::askClubExtraction()
{
    MessageBoxWindow *box = m_messageBox();
    // The question must not hide the progress text it is about.
    if (m_window.isVisible())
        box->keepClearOf(m_window.frameGeometry(), m_window.frameGeometry().size() - m_window.size());
    box->armAutoOk();
    const int result = box->showMessageBox(
        QString::fromUtf16(kClubQuestionPrompt), QString::fromUtf16(kClubQuestionFirstButton),
        QString::fromUtf16(kClubQuestionSecondButton), QString::fromUtf16(kClubQuestionTitle));
    return clubExtractionAnswer(result);
}
