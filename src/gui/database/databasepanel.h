#pragma once

#include "core/app/datafolders.h"
#include "core/app/screenmetrics.h"
#include "core/database/databasefiles.h"
#include "core/pictures/picturefolderindex.h"

#include <QMessageBox>
#include <QObject>

#include <functional>

class Database;
class DatabaseListView;
class DatabaseReadProgress;
class ImportWizard;
class LoadScreen;
class PreviewBox;
struct PreviewUpdate;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SearchBox;

// The database on the main window: the fencer, club and country lists with
// their search boxes and previews, the import, save and delete buttons, the
// default country and the "CLEAR" of the search boxes. The rules live in the
// core; the handlers here show what it says and pass on what the user does.
class DatabasePanel final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DatabasePanel)

public:
    // A question with OK and Cancel; true for OK. Tests answer it themselves.
    using Question = std::function<bool()>;
    // A message with an OK button; tests read it instead.
    using ShowMessage =
        std::function<void(QMessageBox::Icon icon, const QString &title, const QString &text)>;

    // Builds the controls on the main window, at their design places.
    // The picture finder is the program's, kept for the whole run.
    DatabasePanel(Database &database, const DataFolders &folders, const PictureFinder &pictures,
                  QWidget *mainWindow, const ScreenMetrics &metrics);
    ~DatabasePanel() override;

    // The main window's load: column widths first, then the files, and a
    // word about rows whose characters the files cannot store.
    void setUpColumns();
    void readDatabaseFiles(DatabaseReadProgress &progress);
    // The progress window, made on first use.
    LoadScreen *loadScreen();

    void setAskDeleteDatabase(Question ask) { m_askDeleteDatabase = std::move(ask); }
    void setShowMessage(ShowMessage show) { m_showMessage = std::move(show); }

    // Saves "fencers.csv" and "clubs.csv" and tells the user about files
    // that had to be kept aside; a failure is left to the caller to report.
    DatabaseSaveResult saveDatabaseFiles();
    // The import behind cmdUpdateDB, with its file dialog and message boxes.
    ImportWizard *importWizard() const { return m_importWizard; }

    // The picture and logo Delete buttons follow these (the picture buttons
    // attach to them); both start disabled.
    bool isFencerPixDeletable() const { return m_fencerPixDeletable; }
    bool isClubLogoDeletable() const { return m_clubLogoDeletable; }
    // A stored picture makes its button deletable, a delete ends that.
    void setFencerPixDeletable(bool deletable);
    void setClubLogoDeletable(bool deletable);

    SearchBox *txtSearchName() const { return m_txtSearchName; }
    SearchBox *txtSearchClub() const { return m_txtSearchClub; }
    SearchBox *txtSearchCountry() const { return m_txtSearchCountry; }
    DatabaseListView *lvwFencerData() const { return m_lvwFencerData; }
    DatabaseListView *lvwClubData() const { return m_lvwClubData; }
    DatabaseListView *lvwCountryData() const { return m_lvwCountryData; }
    PreviewBox *imgFencer() const { return m_imgFencer; }
    PreviewBox *imgClub() const { return m_imgClub; }
    PreviewBox *imgFlag() const { return m_imgFlag; }
    QLabel *lblFencerDatabase() const { return m_lblFencerDatabase; }
    QLabel *lblClubDatabase() const { return m_lblClubDatabase; }
    QLabel *lblCountryDatabase() const { return m_lblCountryDatabase; }
    QPushButton *cmdUpdateDB() const { return m_cmdUpdateDB; }
    QPushButton *cmdSaveDatabase() const { return m_cmdSaveDatabase; }
    QPushButton *cmdDeleteDatabase() const { return m_cmdDeleteDatabase; }
    QPushButton *cmdResetEditor() const { return m_cmdResetEditor; }
    QLineEdit *txtDefaultCountry() const { return m_txtDefaultCountry; }
    QCheckBox *chkUseDC() const { return m_chkUseDC; }
    QPushButton *cmdSetDC() const { return m_cmdSetDC; }
    QPushButton *cmdClearDC() const { return m_cmdClearDC; }

    void txtSearchNameChange();
    void txtSearchClubChange();
    void txtSearchCountryChange();
    void txtSearchNameLostFocus();
    void txtSearchClubLostFocus();
    void txtSearchCountryLostFocus();
    void lvwFencerDataClick();
    void lvwClubDataClick();
    void lvwCountryDataClick();
    void cmdSaveDatabaseClick();
    void cmdDeleteDatabaseClick();
    void cmdResetEditorClick();
    void cmdSetDcClick();
    void cmdClearDcClick();
    void chkUseDcClick();

Q_SIGNALS:
    void fencerPixDeletableChanged(bool deletable);
    void clubLogoDeletableChanged(bool deletable);
    // The picture or logo a search found cannot be shown, for this reason.
    void previewRefused(const QString &reason);

private:
    void buildFencerList(QWidget *mainWindow);
    void buildClubAndCountryLists(QWidget *mainWindow);
    void buildButtons(QWidget *mainWindow);
    void buildDefaultCountry(QWidget *mainWindow);
    SearchBox *makeSearchBox(QWidget *mainWindow, QStringView designText, QStringView toolTip,
                             DatabaseListView *list);
    void showPictureOrLogo(PreviewBox *box, const PreviewUpdate &preview);

    Database &m_database;
    const DataFolders m_folders;
    // The previews' look-ups; the folders are read again only when they change.
    const PictureFinder &m_pictures;
    const ScreenMetrics m_metrics;
    QWidget *m_mainWindow;
    Question m_askDeleteDatabase;
    ShowMessage m_showMessage;
    LoadScreen *m_loadScreen = nullptr;
    ImportWizard *m_importWizard = nullptr;
    bool m_fencerPixDeletable = false;
    bool m_clubLogoDeletable = false;

    SearchBox *m_txtSearchName = nullptr;
    SearchBox *m_txtSearchClub = nullptr;
    SearchBox *m_txtSearchCountry = nullptr;
    DatabaseListView *m_lvwFencerData = nullptr;
    DatabaseListView *m_lvwClubData = nullptr;
    DatabaseListView *m_lvwCountryData = nullptr;
    PreviewBox *m_imgFencer = nullptr;
    PreviewBox *m_imgClub = nullptr;
    PreviewBox *m_imgFlag = nullptr;
    QLabel *m_lblFencerDatabase = nullptr;
    QLabel *m_lblClubDatabase = nullptr;
    QLabel *m_lblCountryDatabase = nullptr;
    QPushButton *m_cmdUpdateDB = nullptr;
    QPushButton *m_cmdSaveDatabase = nullptr;
    QPushButton *m_cmdDeleteDatabase = nullptr;
    QPushButton *m_cmdResetEditor = nullptr;
    QLineEdit *m_txtDefaultCountry = nullptr;
    QCheckBox *m_chkUseDC = nullptr;
    QPushButton *m_cmdSetDC = nullptr;
    QPushButton *m_cmdClearDC = nullptr;
};
