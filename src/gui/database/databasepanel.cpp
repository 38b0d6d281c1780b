/*
 * Builds and drives the database part of the main window: the fencer, club and country lists, each
 * with a search box, three preview boxes, the import, save, delete and clear buttons, and the
 * default-country group. The widgets are children of the main window, placed in twips, while this
 * QObject only wires them together. Typing in a box runs the core search for that list, selects
 * the row it finds and updates the preview. Leaving a box completes its text, and clicking a list
 * copies the entry into the boxes. Database signals keep the list labels and the save button in
 * step, and notices go through m_showMessage.
 */
#include "databasepanel.h"

#include "core/app/apptitle.h"
#include "core/app/colours.h"
#include "core/app/defaultcountry.h"
#include "core/database/database.h"
#include "core/database/databasedelete.h"
#include "core/database/databasefiles.h"
#include "core/database/databasereader.h"
#include "core/database/searchboxes.h"
#include "databaselistview.h"
#include "gui/app/screen.h"
#include "importwizard.h"
#include "loadscreen.h"
#include "previewbox.h"
#include "searchbox.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Design places in twips. The database takes the main window's lower left:
// the upper left is the competitor editor's, the right the strip grid's,
// and the double-strip port box of the grid sits at 6600..9615 x 5250..5565.
constexpr int kLeft = 120;
// The fencer list and the country list both end at this right edge. The club and country lists
// split the width: clubs run from 120 to 3240 and countries from 3360 to 6480, with a 120 gap
// between them.
constexpr int kListsRight = 6480;
constexpr int kSideLeft = 6600;
constexpr int kSideWidth = 3015; // to the port box's right edge
constexpr int kHalfWidth = 3120;
constexpr int kBoxHeight = 315;

// The fencer block stacks its label (4200 to 4455), box (4470 to 4785) and list (4845 to 7320).
// The list's bottom also ends the fencer and club previews that start at 5700.
constexpr int kFencerLabelTop = 4200;
constexpr int kFencerBoxTop = 4470;
constexpr int kFencerListTop = 4845;
constexpr int kFencerListBottom = 7320;

// In the lower block, the labels are 420 tall (7440 to 7860) so that wrapped captions fit, the
// boxes run from 7890 to 8205 and the lists from 8265 to 9960, which makes them 1695 tall.
constexpr int kLowerLabelTop = 7440;
constexpr int kLowerBoxTop = 7890;
constexpr int kLowerListTop = 8265;
constexpr int kListsBottom = 9960;

constexpr quint32 kDeleteButtonColour = 0x008080FF; // light red

// The small print of the strip grid's legend, so the long captions fit.
QFont panelFont()
{
    QFont font(u"Arial"_s);
    font.setPointSizeF(8.25);
    return font;
}

QLabel *makeListLabel(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    return label;
}

bool askOkCancel(QWidget *parent, const QString &title, const QString &prompt)
{
    // Anything other than Ok, including closing the box, counts as a refusal.
    QMessageBox box(QMessageBox::NoIcon, title, prompt, QMessageBox::Ok | QMessageBox::Cancel, parent);
    return box.exec() == QMessageBox::Ok;
}

void assignIfDifferent(QLineEdit *box, const QString &text)
{
    // The text is assigned only when the completion differs, so a box that already holds it is
    // left untouched.
    if (box->text() != text)
        box->setText(text);
}

} // namespace

DatabasePanel::DatabasePanel(Database &database, const DataFolders &folders, const PictureFinder &pictures,
                             QWidget *mainWindow, const ScreenMetrics &metrics)
    : QObject(mainWindow), m_database(database), m_folders(folders), m_pictures(pictures), m_metrics(metrics),
      m_mainWindow(mainWindow)
{
    // Every delete question and every notice in this class goes through these two callables, so
    // replacing them changes all of them.
    m_askDeleteDatabase = [this] {
        return askOkCancel(m_mainWindow, QString::fromUtf16(kDeleteQuestionTitle),
                           QString::fromUtf16(kDeleteQuestionPrompt));
    };
    m_showMessage = [this](QMessageBox::Icon icon, const QString &title, const QString &text) {
        QMessageBox box(icon, title, text, QMessageBox::Ok, m_mainWindow);
        box.exec();
    };
    // The order matters: the import wizard is handed m_cmdUpdateDB and both database labels, and
    // the font loop below needs every control to exist already.
    buildFencerList(mainWindow);
    buildClubAndCountryLists(mainWindow);
    buildButtons(mainWindow);
    buildDefaultCountry(mainWindow);
    // The load screen is passed as a callable, so it is made only when the wizard first asks for
    // it.
    m_importWizard = new ImportWizard(
        m_database, m_folders.dataFolder, [this] { return loadScreen(); },
        {m_cmdUpdateDB, m_lblFencerDatabase, m_lblClubDatabase}, mainWindow, this);
    connect(m_cmdUpdateDB, &QPushButton::clicked, m_importWizard, &ImportWizard::cmdUpdateDbClick);
    // The preview boxes are left out of this loop. The default-country group sets its own font in
    // buildDefaultCountry.
    for (QWidget *control : std::initializer_list<QWidget *>{
             m_lblFencerDatabase, m_txtSearchName, m_lvwFencerData, m_lblClubDatabase, m_txtSearchClub,
             m_lvwClubData, m_lblCountryDatabase, m_txtSearchCountry, m_lvwCountryData, m_cmdUpdateDB,
             m_cmdSaveDatabase, m_cmdDeleteDatabase, m_cmdResetEditor})
        control->setFont(panelFont());

    // The save button's starting state is set from isUnsaved in buildButtons, so it is right
    // before the first unsavedChanged arrives.
    connect(&m_database, &Database::fencerLabelTextChanged, m_lblFencerDatabase, &QLabel::setText);
    connect(&m_database, &Database::clubLabelTextChanged, m_lblClubDatabase, &QLabel::setText);
    connect(&m_database, &Database::unsavedChanged, m_cmdSaveDatabase, &QPushButton::setEnabled);
}

DatabasePanel::~DatabasePanel()
{
    // The load screen has no parent (see loadScreen), so nothing else deletes it. Deleting a null
    // pointer here does nothing.
    delete m_loadScreen;
}

void DatabasePanel::buildFencerList(QWidget *mainWindow)
{
    m_lblFencerDatabase = makeListLabel(mainWindow, m_database.fencerLabelText());
    placeInTwips(m_lblFencerDatabase, m_metrics, kLeft, kFencerLabelTop, kListsRight - kLeft, 255);

    m_lvwFencerData = new DatabaseListView(m_database.fencers(), mainWindow);
    placeInTwips(m_lvwFencerData, m_metrics, kLeft, kFencerListTop, kListsRight - kLeft,
                 kFencerListBottom - kFencerListTop);
    // The slot ignores the clicked index and reads the list's selection instead.
    connect(m_lvwFencerData, &QAbstractItemView::clicked, this, &DatabasePanel::lvwFencerDataClick);

    m_txtSearchName = makeSearchBox(mainWindow, kNameSearchDesignText, kNameSearchToolTip, m_lvwFencerData);
    placeInTwips(m_txtSearchName, m_metrics, kLeft, kFencerBoxTop, 3480, kBoxHeight);
    connect(m_txtSearchName, &QLineEdit::textChanged, this, &DatabasePanel::txtSearchNameChange);
    connect(m_txtSearchName, &SearchBox::lostFocus, this, &DatabasePanel::txtSearchNameLostFocus);

    m_imgFencer = new PreviewBox(mainWindow);
    // The fencer preview is 1410 wide at the left of the side column and runs from 5700 down to
    // the fencer list's bottom, 1620 tall. The club preview sits at the same height at the
    // column's right end.
    placeInTwips(m_imgFencer, m_metrics, kSideLeft, 5700, 1410, kFencerListBottom - 5700);
}

void DatabasePanel::buildClubAndCountryLists(QWidget *mainWindow)
{
    const int countryLeft = kListsRight - kHalfWidth;
    const int listHeight = kListsBottom - kLowerListTop;

    m_lblClubDatabase = makeListLabel(mainWindow, m_database.clubLabelText());
    placeInTwips(m_lblClubDatabase, m_metrics, kLeft, kLowerLabelTop, kHalfWidth, 420);
    m_lvwClubData = new DatabaseListView(m_database.clubs(), mainWindow);
    placeInTwips(m_lvwClubData, m_metrics, kLeft, kLowerListTop, kHalfWidth, listHeight);
    connect(m_lvwClubData, &QAbstractItemView::clicked, this, &DatabasePanel::lvwClubDataClick);
    m_txtSearchClub = makeSearchBox(mainWindow, kClubSearchDesignText, kClubSearchToolTip, m_lvwClubData);
    placeInTwips(m_txtSearchClub, m_metrics, kLeft, kLowerBoxTop, kHalfWidth, kBoxHeight);
    connect(m_txtSearchClub, &QLineEdit::textChanged, this, &DatabasePanel::txtSearchClubChange);
    connect(m_txtSearchClub, &SearchBox::lostFocus, this, &DatabasePanel::txtSearchClubLostFocus);

    m_lblCountryDatabase = makeListLabel(mainWindow, QString::fromUtf16(kCountryLabelText));
    placeInTwips(m_lblCountryDatabase, m_metrics, countryLeft, kLowerLabelTop, kHalfWidth, 420);
    m_lvwCountryData = new DatabaseListView(m_database.countries(), mainWindow);
    placeInTwips(m_lvwCountryData, m_metrics, countryLeft, kLowerListTop, kHalfWidth, listHeight);
    connect(m_lvwCountryData, &QAbstractItemView::clicked, this, &DatabasePanel::lvwCountryDataClick);
    m_txtSearchCountry =
        makeSearchBox(mainWindow, kCountrySearchDesignText, kCountrySearchToolTip, m_lvwCountryData);
    placeInTwips(m_txtSearchCountry, m_metrics, countryLeft, kLowerBoxTop, kHalfWidth, kBoxHeight);
    connect(m_txtSearchCountry, &QLineEdit::textChanged, this, &DatabasePanel::txtSearchCountryChange);
    connect(m_txtSearchCountry, &SearchBox::lostFocus, this, &DatabasePanel::txtSearchCountryLostFocus);

    m_imgClub = new PreviewBox(mainWindow);
    // 6600 + 3015 - 1410 = 8205, so this box ends at 9615, the port box's right edge.
    placeInTwips(m_imgClub, m_metrics, kSideLeft + kSideWidth - 1410, 5700, 1410, kFencerListBottom - 5700);
    m_imgFlag = new PreviewBox(mainWindow);
    // The flag preview runs from 7440 to 8385, which is just above the default-country group at
    // 8505.
    placeInTwips(m_imgFlag, m_metrics, kSideLeft, kLowerLabelTop, 1410, 945);
}

SearchBox *DatabasePanel::makeSearchBox(QWidget *mainWindow, QStringView designText, QStringView toolTip,
                                        DatabaseListView *list)
{
    auto *box = new SearchBox(designText.toString(), mainWindow);
    box->setToolTip(toolTip.toString());
    // Entering a box starts a new search.
    connect(box, &SearchBox::gotFocus, box, &QLineEdit::clear);
    // Enter takes the entry the search selected. The box keeps every other
    // key: it is where the user types.
    connect(box, &QLineEdit::returnPressed, this, [box, list] {
        // selectedRow gives a row of the list as it is now, or -1, in which case the typed text
        // stays. Setting the text runs that list's search again through textChanged.
        const int row = list->selectedRow();
        if (row >= 0)
            box->setText(list->list().entry(row).text);
    });
    return box;
}

void DatabasePanel::buildButtons(QWidget *mainWindow)
{
    // Above the save button: the three buttons that change the files stand
    // together.
    m_cmdUpdateDB = new QPushButton(QString::fromUtf16(kImportWizardCaption), mainWindow);
    // From the top, the side column holds update (3675 to 4095), save (4200 to 4620) and delete
    // (4725 to 5145); the previews start at 5700.
    placeInTwips(m_cmdUpdateDB, m_metrics, kSideLeft, kFencerLabelTop - 525, kSideWidth, 420);

    m_cmdSaveDatabase = new QPushButton(QString::fromUtf16(kSaveDatabaseCaption), mainWindow);
    placeInTwips(m_cmdSaveDatabase, m_metrics, kSideLeft, kFencerLabelTop, kSideWidth, 420);
    m_cmdSaveDatabase->setEnabled(m_database.isUnsaved());
    connect(m_cmdSaveDatabase, &QPushButton::clicked, this, &DatabasePanel::cmdSaveDatabaseClick);

    m_cmdDeleteDatabase = new QPushButton(QString::fromUtf16(kDeleteDatabaseCaption), mainWindow);
    QPalette red = m_cmdDeleteDatabase->palette();
    red.setColor(QPalette::Button, colourFromBgr(kDeleteButtonColour));
    m_cmdDeleteDatabase->setPalette(red);
    placeInTwips(m_cmdDeleteDatabase, m_metrics, kSideLeft, 4725, kSideWidth, 420);
    connect(m_cmdDeleteDatabase, &QPushButton::clicked, this, &DatabasePanel::cmdDeleteDatabaseClick);

    m_cmdResetEditor = new QPushButton(u"CLEAR"_s, mainWindow);
    // CLEAR takes the column's right end at the lower label's height, beside the flag preview.
    placeInTwips(m_cmdResetEditor, m_metrics, kSideLeft + kSideWidth - 1410, kLowerLabelTop, 1410, 420);
    connect(m_cmdResetEditor, &QPushButton::clicked, this, &DatabasePanel::cmdResetEditorClick);
}

void DatabasePanel::buildDefaultCountry(QWidget *mainWindow)
{
    // Beside the country list, whose selection "Set" takes.
    auto *group = new QFrame(mainWindow);
    group->setFrameShape(QFrame::Box);
    group->setFont(panelFont());
    // The group's bottom lines up with the lists' bottom at 9960. Its children are placed relative
    // to the group, not to the main window.
    placeInTwips(group, m_metrics, kSideLeft, 8505, kSideWidth, kListsBottom - 8505);

    m_txtDefaultCountry = new QLineEdit(QString::fromUtf16(kDefaultCountryDesignText), group);
    m_txtDefaultCountry->setObjectName(u"txtDefaultCountry"_s);
    m_txtDefaultCountry->setToolTip(
        u"Default country is only used if the country field is blank in the fencer's data entry."_s);
    placeInTwips(m_txtDefaultCountry, m_metrics, 105, 225, 2070, kBoxHeight);

    m_chkUseDC = new QCheckBox(u"Use"_s, group);
    m_chkUseDC->setObjectName(u"chkUseDC"_s);
    placeInTwips(m_chkUseDC, m_metrics, 2265, 225, 690, kBoxHeight);
    // stateChanged also fires for setCheckState calls made by code, so the unticks in
    // chkUseDcClick and cmdClearDcClick run chkUseDcClick again; that second run sees no tick and
    // does nothing.
    connect(m_chkUseDC, &QCheckBox::stateChanged, this, &DatabasePanel::chkUseDcClick);

    m_cmdSetDC = new QPushButton(u"Set"_s, group);
    placeInTwips(m_cmdSetDC, m_metrics, 105, 780, 1350, 420);
    connect(m_cmdSetDC, &QPushButton::clicked, this, &DatabasePanel::cmdSetDcClick);
    m_cmdClearDC = new QPushButton(u"Clear"_s, group);
    placeInTwips(m_cmdClearDC, m_metrics, 1560, 780, 1350, 420);
    connect(m_cmdClearDC, &QPushButton::clicked, this, &DatabasePanel::cmdClearDcClick);
}

void DatabasePanel::setUpColumns()
{
    // Each list's widths come from its current width, so this has to run after the lists have
    // their final size.
    for (DatabaseListView *list : {m_lvwFencerData, m_lvwClubData, m_lvwCountryData})
        list->setUpColumns(m_metrics);
}

void DatabasePanel::readDatabaseFiles(DatabaseReadProgress &progress)
{
    DatabaseReader reader(m_database, m_folders.dataFolder, progress);
    reader.run();
    // The notice appears only when the reader had to fit at least one row.
    if (reader.fittedRows() > 0)
        m_showMessage(QMessageBox::Information, QString::fromUtf16(kProgramTitle),
                      fittedRowsNotice(reader.fittedRows()));
}

LoadScreen *DatabasePanel::loadScreen()
{
    // A window of its own, not a child of the main window: it shows while
    // the main window is still hidden during start-up.
    if (!m_loadScreen)
        m_loadScreen = new LoadScreen(m_metrics);
    return m_loadScreen;
}

void DatabasePanel::setFencerPixDeletable(bool deletable)
{
    // The signal is emitted only on a real change, so listeners see each transition once.
    if (deletable == m_fencerPixDeletable)
        return;
    m_fencerPixDeletable = deletable;
    Q_EMIT fencerPixDeletableChanged(deletable);
}

void DatabasePanel::setClubLogoDeletable(bool deletable)
{
    if (deletable == m_clubLogoDeletable)
        return;
    m_clubLogoDeletable = deletable;
    Q_EMIT clubLogoDeletableChanged(deletable);
}

void DatabasePanel::showPictureOrLogo(PreviewBox *box, const PreviewUpdate &preview)
{
    // A file that cannot be shown is the found entry's all the same: the box
    // must not go on showing another entry's picture beside it, and the user
    // is told why it stays empty.
    if (const QString refusal = box->apply(preview); !refusal.isEmpty()) {
        box->clear();
        Q_EMIT previewRefused(refusal);
    }
}

void DatabasePanel::txtSearchNameChange()
{
    // With no match (row -1), the list's selection and the Delete state stay as they were, but the
    // search's preview is still applied.
    const BoxSearch search = searchNameBox(m_database.fencers(), m_pictures, m_txtSearchName->text());
    if (search.row >= 0)
        m_lvwFencerData->selectEntry(search.row);
    showPictureOrLogo(m_imgFencer, search.preview);
    // Delete acts on the file found, whether or not it could be shown.
    if (search.row >= 0)
        setFencerPixDeletable(search.preview.action == PreviewUpdate::Action::Show);
}

void DatabasePanel::txtSearchClubChange()
{
    const BoxSearch search = searchClubBox(m_database.clubs(), m_pictures, m_txtSearchClub->text());
    if (search.row >= 0)
        m_lvwClubData->selectEntry(search.row);
    showPictureOrLogo(m_imgClub, search.preview);
    if (search.row >= 0)
        setClubLogoDeletable(search.preview.action == PreviewUpdate::Action::Show);
}

void DatabasePanel::txtSearchCountryChange()
{
    const CountryBoxSearch search =
        searchCountryBox(m_database.countries(), m_pictures, m_txtSearchCountry->text());
    if (search.row >= 0)
        m_lvwCountryData->selectEntry(search.row);
    // The new text runs this search again, inside this one.
    if (search.newText)
        m_txtSearchCountry->showCompletion(*search.newText, search.completionStart);
    // A flag has no Delete button; one that cannot be shown leaves the last
    // flag on show.
    m_imgFlag->apply(search.preview);
}

void DatabasePanel::txtSearchNameLostFocus()
{
    // Leaving the box replaces what was typed with its completion from the fencer list.
    assignIfDifferent(m_txtSearchName, completeNameBox(m_database.fencers(), m_txtSearchName->text()));
}

void DatabasePanel::txtSearchClubLostFocus()
{
    assignIfDifferent(m_txtSearchClub, completeClubBox(m_database.clubs(), m_txtSearchClub->text()));
}

void DatabasePanel::txtSearchCountryLostFocus()
{
    assignIfDifferent(m_txtSearchCountry,
                      completeCountryBox(m_database.countries(), m_txtSearchCountry->text()));
}

void DatabasePanel::lvwFencerDataClick()
{
    const int row = m_lvwFencerData->selectedRow();
    if (row < 0)
        return;
    const FencerClickCopy copy = fencerListClick(m_database, row);
    // setText fires textChanged, so txtSearchNameChange runs here and selects and previews the
    // first fencer with that name.
    m_txtSearchName->setText(copy.nameText);
    // The name box's search selects the first fencer of that name; the one
    // clicked, whose club and country are copied, stays selected.
    m_lvwFencerData->selectEntry(copy.fencerRow);
    // A row of -1 means the fencer's club is not in the list; the club box and the club list's
    // selection are then left as they are.
    if (copy.clubRow >= 0) {
        m_lvwClubData->selectEntry(copy.clubRow);
        m_txtSearchClub->setText(copy.clubText);
    }
    if (copy.countryRow >= 0) {
        m_lvwCountryData->selectEntry(copy.countryRow);
        m_txtSearchCountry->setText(copy.countryText);
    }
}

void DatabasePanel::lvwClubDataClick()
{
    const int row = m_lvwClubData->selectedRow();
    if (row < 0)
        return;
    const ListClickCopy copy = clubOrCountryListClick(m_database.clubs(), row);
    // The row selected here is the one the core function returned, which need not be the row that
    // was clicked.
    m_lvwClubData->selectEntry(copy.row);
    m_txtSearchClub->setText(copy.boxText);
}

void DatabasePanel::lvwCountryDataClick()
{
    const int row = m_lvwCountryData->selectedRow();
    if (row < 0)
        return;
    const ListClickCopy copy = clubOrCountryListClick(m_database.countries(), row);
    m_lvwCountryData->selectEntry(copy.row);
    m_txtSearchCountry->setText(copy.boxText);
}

DatabaseSaveResult DatabasePanel::saveDatabaseFiles()
{
    // The leading :: reaches the free function of the same name rather than this member.
    DatabaseSaveResult result = ::saveDatabaseFiles(m_database, m_folders.dataFolder);
    if (!result.kept.empty())
        m_showMessage(QMessageBox::Information, QString::fromUtf16(kProgramTitle),
                      keptDatabaseFilesNotice(result.kept));
    // The notice of changed names is shown only after a save that succeeded.
    if (result.saved && !result.changed.isEmpty())
        m_showMessage(QMessageBox::Information, QString::fromUtf16(kNamesChangedTitle),
                      storedTextNotice(result.changed));
    return result;
}

void DatabasePanel::cmdSaveDatabaseClick()
{
    // A failed save keeps the flag set, so the button stays enabled for
    // another try.
    const DatabaseSaveResult result = saveDatabaseFiles();
    if (!result.saved) {
        qWarning("Saving the database failed: %s", qUtf8Printable(result.error));
        m_showMessage(QMessageBox::Warning, QString::fromUtf16(kProgramTitle),
                      databaseSaveFailedText(result.error));
    }
}

void DatabasePanel::cmdDeleteDatabaseClick()
{
    if (!m_askDeleteDatabase())
        return;
    deleteFencerAndClubData(m_database, m_folders.dataFolder);
}

void DatabasePanel::cmdResetEditorClick()
{
    // Each setText runs that box's search. The previews are cleared only afterwards, so they end
    // up empty whatever those searches showed.
    m_txtSearchName->setText(QString::fromUtf16(kNamePlaceholder));
    m_txtSearchClub->setText(QString::fromUtf16(kClubPlaceholder));
    m_txtSearchCountry->setText(QString::fromUtf16(kCountryPlaceholder));
    for (PreviewBox *preview : {m_imgFencer, m_imgClub, m_imgFlag})
        preview->clear();
}

void DatabasePanel::cmdSetDcClick()
{
    const std::optional<QString> country =
        defaultCountryFromSelection(m_database.countries(), m_lvwCountryData->selectedRow());
    // An empty optional, which includes the case where no country is selected (row -1), leaves the
    // box as it is.
    if (country)
        m_txtDefaultCountry->setText(*country);
}

void DatabasePanel::cmdClearDcClick()
{
    m_txtDefaultCountry->clear();
    // Unticking fires stateChanged, and chkUseDcClick then finds no tick and does nothing.
    m_chkUseDC->setCheckState(Qt::Unchecked);
}

void DatabasePanel::chkUseDcClick()
{
    // Only a tick is taken back; the greyed state a file may hold stays.
    const bool ticked = m_chkUseDC->checkState() == Qt::Checked;
    // The core check decides whether a tick can stand with the current text. When it refuses, the
    // untick runs this slot once more, and that run sees no tick and stops.
    if (ticked && !useDefaultCountryChecked(m_txtDefaultCountry->text(), ticked))
        m_chkUseDC->setCheckState(Qt::Unchecked);
}
