#pragma once

#include "core/database/importer.h"
#include "loadscreen.h"
#include "loadscreenprogress.h"

#include <QMessageBox>
#include <QPointer>

#include <functional>

class QLabel;
class QPushButton;

// The import's progress on screen: the reader's progress window (the import
// runs the reader again after an abort), plus the main window's import
// button and count labels. Every window is watched, not owned: when the
// program ends during an import, they may go before the import does.
class LoadScreenImportProgress final : public ImportProgress
{
public:
    using MessageBoxSource = LoadScreenProgress::MessageBoxSource;
    using ShowMessage =
        std::function<void(QMessageBox::Icon icon, const QString &title, const QString &text)>;

    struct Controls
    {
        QPushButton *cmdUpdateDB = nullptr;
        QLabel *lblFencerDatabase = nullptr;
        QLabel *lblClubDatabase = nullptr;
    };

    LoadScreenImportProgress(LoadScreen &window, MessageBoxSource messageBox, const Controls &controls,
                             ShowMessage showMessage);

    // The program is ending: from now on nothing is shown or asked (the
    // club question answers "Skip") and no more events are handed on, so
    // the import can run out without the windows it no longer needs.
    void goQuiet();

    void showUnknownFormat() override;
    void showImportStarted() override;
    void setAbortVisible(bool visible) override;
    void showImportEnded() override;

    void showProgressWindow(const QString &message) override;
    void hideProgressWindow() override;
    void showMessage(const QString &message) override;
    void setRecordCounterVisible(bool visible) override;
    void showRecordCount(int count) override;
    void showProgressBar(int maximum) override;
    void setProgressValue(int value) override;
    void hideProgressBar() override;
    void pumpEvents() override;
    ClubExtractionAnswer askClubExtraction() override;

private:
    bool isShowing() const { return !m_quiet && m_window; }

    QPointer<LoadScreen> m_window;
    LoadScreenProgress m_read;
    bool m_hasMessageBox;
    QPointer<QPushButton> m_cmdUpdateDB;
    QPointer<QLabel> m_lblFencerDatabase;
    QPointer<QLabel> m_lblClubDatabase;
    ShowMessage m_showMessage;
    bool m_quiet = false;
    bool m_raiseDue = false;
};
