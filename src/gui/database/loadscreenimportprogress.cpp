/*
 * Passes the import's progress calls on to the reader's LoadScreenProgress and adds the main
 * window's import button and count labels. Almost every call first checks isShowing, so nothing
 * happens once goQuiet has run or the window has been deleted. The window and controls are held
 * through QPointer, so a widget deleted at program end reads as null rather than being touched.
 * Only the calls that hide the progress window, and re-enabling the import button, still run when
 * quiet.
 */
#include "loadscreenimportprogress.h"

#include "loadscreen.h"

#include <QLabel>
#include <QPushButton>

LoadScreenImportProgress::LoadScreenImportProgress(LoadScreen &window, MessageBoxSource messageBox,
                                                   const Controls &controls, ShowMessage showMessage)
    : m_window(&window), m_read(window, messageBox), m_hasMessageBox(bool(messageBox)),
      m_cmdUpdateDB(controls.cmdUpdateDB), m_lblFencerDatabase(controls.lblFencerDatabase),
      m_lblClubDatabase(controls.lblClubDatabase), m_showMessage(std::move(showMessage))
{
}

void LoadScreenImportProgress::goQuiet()
{
    // The window is hidden only while it still exists; quiet is set either way, so later calls do
    // nothing even if the window is gone.
    if (m_window) {
        m_window->cmdAbortUpdate()->hide();
        m_read.hideProgressWindow();
    }
    m_quiet = true;
}

void LoadScreenImportProgress::showUnknownFormat()
{
    // Checks only quiet, not the window: this message does not use the progress window.
    if (!m_quiet && m_showMessage)
        m_showMessage(QMessageBox::NoIcon, QString::fromUtf16(kUnknownImportFormatTitle),
                      QString::fromUtf16(kUnknownImportFormatMessage));
}

void LoadScreenImportProgress::showImportStarted()
{
    if (m_quiet)
        return;
    // The counts come back when the import has finished or the files have
    // been read again.
    if (m_lblFencerDatabase)
        m_lblFencerDatabase->setText(QString::fromUtf16(kImportingFencerLabelText));
    if (m_lblClubDatabase)
        m_lblClubDatabase->setText(QString::fromUtf16(kImportingClubLabelText));
    if (m_cmdUpdateDB)
        m_cmdUpdateDB->setEnabled(false);
    showProgressWindow(QString::fromUtf16(kImportingDataMessage));
}

void LoadScreenImportProgress::setAbortVisible(bool visible)
{
    if (isShowing())
        m_window->cmdAbortUpdate()->setVisible(visible);
}

void LoadScreenImportProgress::showImportEnded()
{
    // Runs even when quiet, so a surviving import button is never left disabled.
    if (m_cmdUpdateDB)
        m_cmdUpdateDB->setEnabled(true);
    hideProgressWindow();
}

void LoadScreenImportProgress::showProgressWindow(const QString &message)
{
    if (isShowing())
        m_read.showProgressWindow(message);
}

void LoadScreenImportProgress::hideProgressWindow()
{
    // Also when quiet: nothing may stay on screen.
    if (m_window)
        m_read.hideProgressWindow();
}

void LoadScreenImportProgress::showMessage(const QString &message)
{
    if (isShowing())
        m_read.showMessage(message);
}

void LoadScreenImportProgress::setRecordCounterVisible(bool visible)
{
    if (isShowing())
        m_read.setRecordCounterVisible(visible);
}

void LoadScreenImportProgress::showRecordCount(int count)
{
    if (!isShowing())
        return;
    m_read.showRecordCount(count);
    // A raise reaches the screen only when events are handled, so raising
    // once after each pump is as good as after every record.
    if (m_raiseDue) {
        // m_raiseDue is set only by pumpEvents, so the window is raised at most once per pump
        // however many records come in between.
        m_raiseDue = false;
        m_window->raise();
    }
}

void LoadScreenImportProgress::showProgressBar(int maximum)
{
    if (isShowing())
        m_read.showProgressBar(maximum);
}

void LoadScreenImportProgress::setProgressValue(int value)
{
    if (isShowing())
        m_read.setProgressValue(value);
}

void LoadScreenImportProgress::hideProgressBar()
{
    if (isShowing())
        m_read.hideProgressBar();
}

void LoadScreenImportProgress::pumpEvents()
{
    if (!isShowing())
        return;
    m_read.pumpEvents();
    // Handling events may have brought another window to the front, hence the raise on the next
    // count.
    m_raiseDue = true;
}

ClubExtractionAnswer LoadScreenImportProgress::askClubExtraction()
{
    // Skip also when the window is gone, since the question would be placed relative to it.
    if (!isShowing() || !m_hasMessageBox)
        return ClubExtractionAnswer::Skip;
    return m_read.askClubExtraction();
}
