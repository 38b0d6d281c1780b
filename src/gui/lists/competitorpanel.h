#pragma once

#include "core/app/screenmetrics.h"
#include "core/lists/competitoreditor.h"
#include "core/lists/listoperations.h"

#include <QObject>

#include <array>
#include <functional>

class DatabasePanel;
class ListPicker;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class StripGridView;

// The competitor editor on the main window: the sixteen rows on the pages
// "1-8" and "9-16", the row-number box, "Add to List", the type button,
// "Clear List", "Save List", "Load List" and the list picker. The rows and
// buttons mirror the CompetitorEditor; the handlers pass clicks to it and
// run the search-box steps it returns on the database panel's boxes.
class CompetitorPanel final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CompetitorPanel)

public:
    // The save or open dialog, opened in the given folder; "" when cancelled.
    // Tests answer with a file name themselves.
    using FileChooser = std::function<QString(const QString &initialFolder)>;
    // A message with an OK button and no icon.
    using ShowMessage = std::function<void(const QString &title, const QString &text)>;

    // Builds the controls on the main window, at their design places. The
    // strip grid holds the current tab that both tab strips share.
    CompetitorPanel(CompetitorEditor &editor, DatabasePanel &database, StripGridView &strips,
                    QWidget *mainWindow, const ScreenMetrics &metrics);

    void setChooseSaveFile(FileChooser choose) { m_chooseSaveFile = std::move(choose); }
    void setChooseLoadFile(FileChooser choose) { m_chooseLoadFile = std::move(choose); }
    void setShowMessage(ShowMessage show) { m_showMessage = std::move(show); }

    CompetitorEditor &editor() const { return m_editor; }
    QGroupBox *fraEditor() const { return m_fraEditor; }
    QTabBar *tabStripFencers() const { return m_tabStripFencers; }
    QFrame *fraCompetitors(int page) const { return m_fraCompetitors[static_cast<std::size_t>(page)]; }
    QLabel *lblNums(int r) const { return m_rows[static_cast<std::size_t>(r)].number; }
    QLineEdit *txtName(int r) const { return m_rows[static_cast<std::size_t>(r)].name; }
    QLineEdit *txtClub(int r) const { return m_rows[static_cast<std::size_t>(r)].club; }
    QLineEdit *txtCountry(int r) const { return m_rows[static_cast<std::size_t>(r)].country; }
    QPushButton *cmdRemove(int r) const { return m_rows[static_cast<std::size_t>(r)].remove; }
    QComboBox *cboFencerNum() const { return m_cboFencerNum; }
    QPushButton *cmdAdd() const { return m_cmdAdd; }
    QPushButton *cmdChangeType() const { return m_cmdChangeType; }
    QPushButton *cmdRemoveAll() const { return m_cmdRemoveAll; }
    QPushButton *cmdSaveList() const { return m_cmdSaveList; }
    QPushButton *cmdLoadList() const { return m_cmdLoadList; }
    ListPicker *kpxFileList() const { return m_kpxFileList; }
    QFrame *fraWait() const { return m_fraWait; }
    QFrame *fraCopying() const { return m_fraCopying; }

    // The page shown: 1 for rows 1 to 8, 2 for rows 9 to 16.
    int visiblePage() const;

    void cmdAddClick();
    void cmdRemoveClick(int r);
    void cmdRemoveAllClick();
    void cmdChangeTypeClick();
    void toEditor(int r);
    void tabStripFencersClick(int tab);
    void cmdSaveListClick();
    void cmdLoadListClick();
    void kpxFileListDblClick();
    // The main window was activated.
    void formActivate();
    // "Loading Data Files..." and "Copying Data Files...", drawn at once.
    void showWait(bool on);
    void showCopying(bool on);
    DefaultCountryChoice defaultCountry() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row
    {
        QLabel *number = nullptr;
        QLineEdit *name = nullptr;
        QLineEdit *club = nullptr;
        QLineEdit *country = nullptr;
        QPushButton *remove = nullptr;
    };

    void buildRows(const ScreenMetrics &metrics);
    void buildButtons(const ScreenMetrics &metrics);
    void buildListControls(const ScreenMetrics &metrics);
    void showRow(int r);
    void showSelectedRow(int r);
    void showButtonsEnabled(bool enabled);
    void showPage(int page);
    void rowEdited(int r);
    void runSteps(const SearchBoxSteps &steps);
    void showLoadResult(const LoadListResult &result);
    QFrame *noticeFrame(const QString &text, const ScreenMetrics &metrics);
    void showNotice(QFrame *frame, bool on);
    int rowOfBox(QObject *box) const;

    CompetitorEditor &m_editor;
    DatabasePanel &m_database;
    StripGridView &m_strips;
    QWidget *m_mainWindow;
    FileChooser m_chooseSaveFile;
    FileChooser m_chooseLoadFile;
    ShowMessage m_showMessage;

    QGroupBox *m_fraEditor = nullptr;
    QTabBar *m_tabStripFencers = nullptr;
    std::array<QFrame *, 2> m_fraCompetitors{};
    std::array<Row, kEditorRows> m_rows{};
    QComboBox *m_cboFencerNum = nullptr;
    QPushButton *m_cmdAdd = nullptr;
    QPushButton *m_cmdChangeType = nullptr;
    QPushButton *m_cmdRemoveAll = nullptr;
    QPushButton *m_cmdSaveList = nullptr;
    QPushButton *m_cmdLoadList = nullptr;
    ListPicker *m_kpxFileList = nullptr;
    QFrame *m_fraWait = nullptr;
    QFrame *m_fraCopying = nullptr;
};
