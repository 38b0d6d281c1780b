/*
 * Lays out the competitor editor on the main window: its rows on two pages with a tab strip, a
 * row-number box, the list buttons and a list-file picker. It acts as a view of CompetitorEditor.
 * The editor's signals repaint rows, the selected row, enabled states and the type caption. The
 * user's edits, clicks and loads go back through editor calls, and the SearchBoxSteps those calls
 * return are run on the database panel's search boxes. File dialogs and message boxes are reached
 * through function members set up in the constructor. An event filter on the row boxes and buttons
 * handles bold captions on focus and clicks that copy a row into the editor.
 */
#include "competitorpanel.h"

#include "core/app/defaultcountry.h"
#include "core/database/placeholders.h"
#include "core/lists/listfile.h"
#include "core/lists/striptransfer.h"
#include "gui/app/screen.h"
#include "gui/database/databasepanel.h"
#include "gui/database/previewbox.h"
#include "gui/database/searchbox.h"
#include "gui/strips/stripgridview.h"
#include "listpicker.h"
#include "searchboxsteps.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabBar>

using namespace Qt::StringLiterals;

namespace {

constexpr auto kEditorCaption =
    u"Editor -- enter partial search text in name, club, or country fields; then click on line in database.";

// Design places in twips. The editor takes the main window's upper left,
// above the database's buttons (top 3675) and left of the strip grid (9660).
constexpr int kEditorLeft = 120;
constexpr int kEditorTop = 0;
constexpr int kEditorWidth = 9420;
constexpr int kEditorHeight = 3630;

// Inside the editor frame.
constexpr int kRowsLeft = 120;
// The rows start where the tab strip ends: its top 240 plus its height 330 is 570.
constexpr int kRowsTop = 570;
constexpr int kRowsWidth = 6480;
constexpr int kRowPitch = 300;
constexpr int kRowHeight = 285;
// Two 45-twip margins around eight rows at the 300-twip pitch: 2 * 45 + 8 * 300 = 2490 twips.
constexpr int kRowsHeight = 2 * 45 + 8 * kRowPitch;
constexpr int kSideLeft = 6720;
constexpr int kSideWidth = 2580;
constexpr int kButtonHeight = 360;

// Row index r sits on page r / 8 in slot r % 8; index 10, row "11", is in slot 2 of the second
// page.
constexpr int kRowsPerPage = 8;

// Arial at 8.25 points; bold is used for the notice labels.
QFont editorFont(bool bold = false)
{
    QFont font(u"Arial"_s);
    font.setPointSizeF(8.25);
    font.setBold(bold);
    return font;
}

// Returns early when the weight already matches, so a repeated refresh from showRow or a focus
// change does not set the same font again.
void setBold(QWidget *widget, bool bold)
{
    QFont font = widget->font();
    if (font.bold() == bold)
        return;
    font.setBold(bold);
    widget->setFont(font);
}

// Returns "" when the dialog is cancelled, otherwise its first selected file. In save mode a name
// typed without a suffix gets ".kpx"; in load mode both list files and pool files are offered.
QString chooseListFile(QWidget *parent, const QString &initialFolder, bool save)
{
    // A new dialog each time: an empty file name in the lists folder.
    QFileDialog dialog(parent);
    dialog.setDirectory(initialFolder);
    // The filters match letter case as Load List does, so the dialog offers
    // no "LIST.KPX" that would then not be read.
    dialog.setFilter(dialog.filter() | QDir::CaseSensitive);
    if (save) {
        dialog.setObjectName(u"cdgSaveList"_s);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(u"kpx"_s);
        dialog.setNameFilter(u"Competitor Lists (%1)"_s.arg(QStringView(kListFilePattern)));
    } else {
        dialog.setObjectName(u"cdgLoadList"_s);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters({u"Competitor Lists (%1)"_s.arg(QStringView(kListFilePattern)),
                               u"%1 (%2)"_s.arg(QStringView(kPoolFileFilterName), QStringView(kPoolFilePattern))});
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

} // namespace

// The file choosers and the message box are function members that open real dialogs parented on
// the main window.
CompetitorPanel::CompetitorPanel(CompetitorEditor &editor, DatabasePanel &database, StripGridView &strips,
                                 QWidget *mainWindow, const ScreenMetrics &metrics)
    : QObject(mainWindow), m_editor(editor), m_database(database), m_strips(strips), m_mainWindow(mainWindow)
{
    m_chooseSaveFile = [this](const QString &folder) { return chooseListFile(m_mainWindow, folder, true); };
    m_chooseLoadFile = [this](const QString &folder) { return chooseListFile(m_mainWindow, folder, false); };
    m_showMessage = [this](const QString &title, const QString &text) {
        QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, m_mainWindow);
        box.exec();
    };

    // The editor frame is made first because the rows, buttons and notices below are all its
    // children.
    m_fraEditor = new QGroupBox(QString::fromUtf16(kEditorCaption), mainWindow);
    m_fraEditor->setFont(editorFont());
    placeInTwips(m_fraEditor, metrics, kEditorLeft, kEditorTop, kEditorWidth, kEditorHeight);
    buildRows(metrics);
    buildButtons(metrics);
    buildListControls(metrics);

    connect(&m_editor, &CompetitorEditor::rowChanged, this, &CompetitorPanel::showRow);
    connect(&m_editor, &CompetitorEditor::selectedRowChanged, this, &CompetitorPanel::showSelectedRow);
    connect(&m_editor, &CompetitorEditor::buttonsEnabledChanged, this, &CompetitorPanel::showButtonsEnabled);
    // The button is the connection's context, so the connection ends when the button is destroyed;
    // only the caption argument is used.
    connect(&m_editor, &CompetitorEditor::tournamentTypeChanged, m_cmdChangeType,
            [this](int, const QString &caption) { m_cmdChangeType->setText(caption); });

    // The widgets are brought to the editor's present state once here, since the signals only
    // report later changes.
    for (int r = 0; r < kEditorRows; ++r)
        showRow(r);
    showSelectedRow(m_editor.selectedRow());
    showButtonsEnabled(m_editor.buttonsEnabled());
}

void CompetitorPanel::buildRows(const ScreenMetrics &metrics)
{
    m_tabStripFencers = new QTabBar(m_fraEditor);
    m_tabStripFencers->addTab(u"1-8"_s);
    m_tabStripFencers->addTab(u"9-16"_s);
    placeInTwips(m_tabStripFencers, metrics, kRowsLeft, 240, 2160, 330);
    // The page follows the selected tab however it was selected: click,
    // wheel or keys. A click on the tab already shown still makes it the
    // current tab.
    connect(m_tabStripFencers, &QTabBar::currentChanged, this, [this](int index) {
        // currentChanged passes -1 when no tab is current; tab index 0 is page 1.
        if (index >= 0)
            tabStripFencersClick(index + 1);
    });
    connect(m_tabStripFencers, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0)
            tabStripFencersClick(index + 1);
    });

    // Both page frames take the same place; only one is visible at a time, and visiblePage() reads
    // that from the second frame.
    for (int page = 0; page < 2; ++page) {
        auto *frame = new QFrame(m_fraEditor);
        frame->setFrameShape(QFrame::StyledPanel);
        placeInTwips(frame, metrics, kRowsLeft, kRowsTop, kRowsWidth, kRowsHeight);
        frame->setVisible(page == 0);
        m_fraCompetitors[static_cast<std::size_t>(page)] = frame;
    }
    for (int r = 0; r < kEditorRows; ++r) {
        QFrame *frame = m_fraCompetitors[static_cast<std::size_t>(r / kRowsPerPage)];
        // Row index 9 is in slot 1 of page 2, so its top is 45 + 300 * 1 = 345 twips.
        const int top = 45 + kRowPitch * (r % kRowsPerPage);
        Row &row = m_rows[static_cast<std::size_t>(r)];
        row.number = new QLabel(QString::number(r + 1), frame);
        row.number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        placeInTwips(row.number, metrics, 45, top, 330, kRowHeight);
        // The number label is filtered so that a click on it copies the row to the editor as a
        // click in its boxes does.
        row.number->installEventFilter(this);

        row.name = new QLineEdit(frame);
        placeInTwips(row.name, metrics, 420, top, 2460, kRowHeight);
        row.club = new QLineEdit(frame);
        placeInTwips(row.club, metrics, 2925, top, 1800, kRowHeight);
        row.country = new QLineEdit(frame);
        placeInTwips(row.country, metrics, 4770, top, 930, kRowHeight);
        // textEdited fires only for the user's typing, not for setText(), so showRow() writing the
        // editor's text never feeds back into rowEdited().
        for (QLineEdit *box : {row.name, row.club, row.country}) {
            box->installEventFilter(this);
            // What the user types into a row is the row's text from then on.
            connect(box, &QLineEdit::textEdited, this, [this, r] { rowEdited(r); });
        }

        row.remove = new QPushButton(QString::fromUtf16(kRemoveCaption), frame);
        placeInTwips(row.remove, metrics, 5745, top, 690, kRowHeight);
        // r is captured by value, so each button removes its own row.
        connect(row.remove, &QPushButton::clicked, this, [this, r] { cmdRemoveClick(r); });
    }

    auto *hint = new QLabel(QString::fromUtf16(kBoldHintText), m_fraEditor);
    hint->setWordWrap(true);
    placeInTwips(hint, metrics, kRowsLeft, kRowsTop + kRowsHeight + 30, kRowsWidth, 450);
}

void CompetitorPanel::buildButtons(const ScreenMetrics &metrics)
{
    // Editable but with no insert, so typed text never adds an item; the items are "1" up to the
    // row count.
    m_cboFencerNum = new QComboBox(m_fraEditor);
    m_cboFencerNum->setEditable(true);
    m_cboFencerNum->setInsertPolicy(QComboBox::NoInsert);
    for (int r = 0; r < kEditorRows; ++r)
        m_cboFencerNum->addItem(QString::number(r + 1));
    // Only a row number, or nothing while the user types.
    m_cboFencerNum->setValidator(
        new QRegularExpressionValidator(QRegularExpression(u"^(|[1-9]|1[0-6])$"_s), m_cboFencerNum));
    placeInTwips(m_cboFencerNum, metrics, kSideLeft, 225, 840, 345);
    // Clearing the box gives index -1, which is ignored here; the edit-text handler below deals
    // with an empty box.
    connect(m_cboFencerNum, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            m_editor.selectRow(index);
    });
    // Any text that is not a row number selects no row: "12" selects index 11, while "" or "0"
    // select -1.
    connect(m_cboFencerNum, &QComboBox::editTextChanged, this, [this](const QString &text) {
        bool ok = false;
        const int n = text.toInt(&ok);
        m_editor.selectRow(ok && n >= 1 && n <= kEditorRows ? n - 1 : -1);
    });

    m_cmdAdd = new QPushButton(QString::fromUtf16(kAddToListCaption), m_fraEditor);
    // The Add button sits right of the row-number box: it starts 930 twips in and is 2580 - 930 =
    // 1650 wide.
    placeInTwips(m_cmdAdd, metrics, kSideLeft + 930, 210, kSideWidth - 930, kButtonHeight);
    connect(m_cmdAdd, &QPushButton::clicked, this, &CompetitorPanel::cmdAddClick);

    auto *typeLabel = new QLabel(QString::fromUtf16(kTournamentTypeLabel), m_fraEditor);
    placeInTwips(typeLabel, metrics, kSideLeft, 660, kSideWidth, 240);
    m_cmdChangeType = new QPushButton(m_editor.typeCaption(), m_fraEditor);
    placeInTwips(m_cmdChangeType, metrics, kSideLeft, 900, kSideWidth, kButtonHeight);
    connect(m_cmdChangeType, &QPushButton::clicked, this, &CompetitorPanel::cmdChangeTypeClick);

    m_cmdRemoveAll = new QPushButton(QString::fromUtf16(kClearListCaption), m_fraEditor);
    placeInTwips(m_cmdRemoveAll, metrics, kSideLeft, 1320, kSideWidth, kButtonHeight);
    connect(m_cmdRemoveAll, &QPushButton::clicked, this, &CompetitorPanel::cmdRemoveAllClick);

    for (QPushButton *button : {m_cmdAdd, m_cmdChangeType, m_cmdRemoveAll})
        button->installEventFilter(this);
}

void CompetitorPanel::buildListControls(const ScreenMetrics &metrics)
{
    // half = (2580 - 90) / 2 = 1245: Save starts at 6720 and Load at 6720 + 2580 - 1245 = 8055,
    // leaving a 90-twip gap between them.
    const int half = (kSideWidth - 90) / 2;
    m_cmdSaveList = new QPushButton(QString::fromUtf16(kSaveListCaption), m_fraEditor);
    placeInTwips(m_cmdSaveList, metrics, kSideLeft, 1740, half, kButtonHeight);
    connect(m_cmdSaveList, &QPushButton::clicked, this, &CompetitorPanel::cmdSaveListClick);
    m_cmdLoadList = new QPushButton(QString::fromUtf16(kLoadListCaption), m_fraEditor);
    placeInTwips(m_cmdLoadList, metrics, kSideLeft + kSideWidth - half, 1740, half, kButtonHeight);
    connect(m_cmdLoadList, &QPushButton::clicked, this, &CompetitorPanel::cmdLoadListClick);
    for (QPushButton *button : {m_cmdSaveList, m_cmdLoadList})
        button->installEventFilter(this);

    m_kpxFileList = new ListPicker(m_fraEditor);
    placeInTwips(m_kpxFileList, metrics, kSideLeft, 2160, kSideWidth, 1020);
    // The picker lists the files of the lists folder; a double click loads the one chosen.
    m_kpxFileList->setFolder(m_editor.folders().listsFolder());
    connect(m_kpxFileList, &QListWidget::itemDoubleClicked, this, &CompetitorPanel::kpxFileListDblClick);
    auto *hint = new QLabel(QString::fromUtf16(kListPickerHint), m_fraEditor);
    placeInTwips(hint, metrics, kSideLeft, 3210, kSideWidth, 285);

    // Both notices are created hidden; showWait() and showCopying() show them.
    m_fraWait = noticeFrame(QString::fromUtf16(kLoadingDataFilesText), metrics);
    m_fraCopying = noticeFrame(QString::fromUtf16(kCopyingDataFilesText), metrics);
}

// A raised panel over the rows that says what the program is busy with.
QFrame *CompetitorPanel::noticeFrame(const QString &text, const ScreenMetrics &metrics)
{
    auto *frame = new QFrame(m_fraEditor);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Raised);
    frame->setAutoFillBackground(true);
    // The frame covers the middle of the rows, and its label fills the whole frame so the text is
    // centred in it.
    placeInTwips(frame, metrics, 1620, 1290, 3480, 810);
    auto *label = new QLabel(text, frame);
    label->setFont(editorFont(true));
    label->setAlignment(Qt::AlignCenter);
    placeInTwips(label, metrics, 0, 0, 3480, 810);
    frame->hide();
    return frame;
}

// isVisibleTo() measures against the editor frame, so the answer holds even while the main window
// itself is hidden.
int CompetitorPanel::visiblePage() const
{
    return m_fraCompetitors[1]->isVisibleTo(m_fraEditor) ? 2 : 1;
}

void CompetitorPanel::showRow(int r)
{
    // Each box is paired with the editor's text for it and its bold flag, so the three boxes share
    // one loop.
    const EditorRow &state = m_editor.row(r);
    const Row &row = m_rows[static_cast<std::size_t>(r)];
    const std::array<std::pair<QLineEdit *, std::pair<const QString *, bool>>, 3> boxes{{
        {row.name, {&state.name, state.nameBold}},
        {row.club, {&state.club, state.clubBold}},
        {row.country, {&state.country, state.countryBold}},
    }};
    for (const auto &[box, text] : boxes) {
        // Only a change is written back, so the user's cursor stays put.
        if (box->text() != *text.first) {
            box->setText(*text.first);
            // A text too long for the box shows its start, as it is read;
            // setText() leaves the cursor, and the view, at its end.
            if (!box->hasFocus())
                box->setCursorPosition(0);
        }
        setBold(box, text.second);
        box->setEnabled(state.enabled);
    }
    // The Remove button needs both the row enabled and the panel's buttons enabled, the same rule
    // that showButtonsEnabled() applies.
    row.remove->setEnabled(state.enabled && m_editor.buttonsEnabled());
}

void CompetitorPanel::showSelectedRow(int r)
{
    // A negative r means no row is selected.
    if (r < 0) {
        // Keep what the user is typing; only a program step empties the box.
        if (!m_cboFencerNum->hasFocus())
            m_cboFencerNum->setCurrentIndex(-1);
        return;
    }
    // The index is only set when the shown text differs. When the user types "3", the edit handler
    // selects index 2, the editor reports 2 back, the text already reads "3", and the box is left
    // alone.
    if (m_cboFencerNum->currentText() != QString::number(r + 1))
        m_cboFencerNum->setCurrentIndex(r);
    showPage(CompetitorEditor::pageOfRow(r));
}

// The panel's controls and the database's three search boxes are enabled or disabled together;
// Save List is not among them.
void CompetitorPanel::showButtonsEnabled(bool enabled)
{
    for (int r = 0; r < kEditorRows; ++r)
        m_rows[static_cast<std::size_t>(r)].remove->setEnabled(enabled && m_editor.row(r).enabled);
    for (QWidget *control : std::initializer_list<QWidget *>{
             m_cmdAdd, m_cmdLoadList, m_cboFencerNum, m_database.txtSearchName(), m_database.txtSearchClub(),
             m_database.txtSearchCountry(), m_cmdChangeType})
        control->setEnabled(enabled);
}

// page is 1 or 2, and tab index page - 1 matches it.
void CompetitorPanel::showPage(int page)
{
    // The current tab is set first, so the tab strip's own handling finds
    // the page already chosen.
    m_strips.setCurrentTab(page);
    // When the index differs, setCurrentIndex() emits currentChanged, which calls showPage() again
    // with the same page; that call finds the index equal and stops, so the recursion is one level
    // deep.
    if (m_tabStripFencers->currentIndex() != page - 1)
        m_tabStripFencers->setCurrentIndex(page - 1);
    m_fraCompetitors[0]->setVisible(page == 1);
    m_fraCompetitors[1]->setVisible(page == 2);
}

void CompetitorPanel::tabStripFencersClick(int tab)
{
    showPage(tab);
}

// A copy of the editor's row keeps its other fields, such as bold and enabled; only the three
// texts are replaced from the boxes. If the editor answers with rowChanged, showRow() finds the
// texts equal and leaves the cursor where it is.
void CompetitorPanel::rowEdited(int r)
{
    const Row &row = m_rows[static_cast<std::size_t>(r)];
    EditorRow state = m_editor.row(r);
    state.name = row.name->text();
    state.club = row.club->text();
    state.country = row.country->text();
    m_editor.setRow(r, state);
}

DefaultCountryChoice CompetitorPanel::defaultCountry() const
{
    // Only a fully checked box turns the default country on; a partly checked one counts as off.
    return {m_database.chkUseDC()->checkState() == Qt::Checked, m_database.txtDefaultCountry()->text()};
}

void CompetitorPanel::runSteps(const SearchBoxSteps &steps)
{
    runSearchBoxSteps(m_database, steps);
}

// The three search texts and the default country go to the editor, and its steps are run on the
// search boxes.
void CompetitorPanel::cmdAddClick()
{
    const SearchTexts search{m_database.txtSearchName()->text(), m_database.txtSearchClub()->text(),
                             m_database.txtSearchCountry()->text()};
    runSteps(m_editor.addToList(search, defaultCountry()));
    // Any names the editor changed while adding are shown together in one message.
    if (!m_editor.nameChanges().isEmpty()) {
        m_showMessage(QString::fromUtf16(kNamesChangedTitle), storedTextNotice(m_editor.nameChanges()));
        m_editor.nameChanges().clear();
    }
}

void CompetitorPanel::cmdRemoveClick(int r)
{
    m_editor.removeRow(r);
}

void CompetitorPanel::cmdRemoveAllClick()
{
    runSteps(m_editor.clearList());
}

void CompetitorPanel::cmdChangeTypeClick()
{
    // changeType() says where the focus should go; only MainWindow moves it here.
    if (m_editor.changeType() == FocusTarget::MainWindow)
        m_mainWindow->setFocus();
}

void CompetitorPanel::toEditor(int r)
{
    runSteps(m_editor.toEditor(r));
}

void CompetitorPanel::cmdSaveListClick()
{
    const QString folder = m_editor.folders().listsFolder();
    // saveList() gets a chooser already bound to the lists folder.
    const SaveListResult result = saveList(m_editor, [&] { return m_chooseSaveFile(folder); });
    // An empty title means there is nothing to tell.
    if (!result.title.isEmpty())
        m_showMessage(result.title, result.message);
    // The picker is reread when the result asks for it, so a newly saved file appears in it.
    if (result.refreshPicker)
        m_kpxFileList->refresh();
}

void CompetitorPanel::showWait(bool on)
{
    showNotice(m_fraWait, on);
}

void CompetitorPanel::showCopying(bool on)
{
    showNotice(m_fraCopying, on);
}

void CompetitorPanel::showNotice(QFrame *frame, bool on)
{
    // raise() puts the notice above the rows on every showing.
    frame->setVisible(on);
    if (on)
        frame->raise();
    // Drawn now: a list read from a local file keeps the window busy until
    // the list is in. A strip's own list is read on the share worker, and
    // its rows replace the editor's when it arrives.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The steps run first, then up to two messages in turn: why the list was not read, and which names
// were changed; each is shown only when its text is not empty.
void CompetitorPanel::showLoadResult(const LoadListResult &result)
{
    runSteps(result.steps);
    if (!result.message.isEmpty())
        m_showMessage(QString::fromUtf16(kListNotReadTitle), result.message);
    if (!result.namesNotice.isEmpty())
        m_showMessage(QString::fromUtf16(kNamesChangedTitle), result.namesNotice);
}

void CompetitorPanel::cmdLoadListClick()
{
    // Page 1 is shown before loading, so the loaded list is seen from its first row.
    showPage(1);
    const QString folder = m_editor.folders().listsFolder();
    // The hooks give the loader the file chooser, bound to the lists folder, and a way to show and
    // hide the wait notice.
    const LoadListHooks hooks{[&] { return m_chooseLoadFile(folder); }, [this](bool on) { showWait(on); }};
    showLoadResult(loadList(m_editor, hooks, defaultCountry()));
}

void CompetitorPanel::kpxFileListDblClick()
{
    const QString selected = m_kpxFileList->selectedFileName();
    // With no file selected in the picker, nothing is loaded.
    if (selected.isEmpty())
        return;
    showPage(1);
    // The chooser hook answers "" because the file already comes from the picker.
    const LoadListHooks hooks{[] { return QString(); }, [this](bool on) { showWait(on); }};
    showLoadResult(loadListFromPicker(m_editor, selected, hooks, defaultCountry()));
}

void CompetitorPanel::formActivate()
{
    // The strips' current tab follows their tab strip: index 0 becomes tab 1.
    m_strips.setCurrentTab(m_strips.tabStrip()->currentIndex() + 1);
    // Save List is enabled again, Load List gets its usual caption back, and the picker rereads
    // the lists folder.
    m_cmdSaveList->setEnabled(true);
    m_cmdLoadList->setText(QString::fromUtf16(kLoadListCaption));
    m_kpxFileList->setFolder(m_editor.folders().listsFolder());
}

int CompetitorPanel::rowOfBox(QObject *box) const
{
    for (int r = 0; r < kEditorRows; ++r) {
        const Row &row = m_rows[static_cast<std::size_t>(r)];
        // A linear search over the rows; a Remove button or any other widget gives -1.
        if (box == row.number || box == row.name || box == row.club || box == row.country)
            return r;
    }
    return -1;
}

bool CompetitorPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The event is always passed on to the base filter, so the watched widget still handles it.
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // The list buttons show their caption in bold while they have the focus.
        if (auto *button = qobject_cast<QPushButton *>(watched))
            setBold(button, event->type() == QEvent::FocusIn);
        break;
    case QEvent::MouseButtonRelease: {
        auto *widget = qobject_cast<QWidget *>(watched);
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A disabled box does not react; the row number always does.
        const int r = rowOfBox(watched);
        // As with a click, the release counts only inside the widget: a press on a name box that
        // is dragged off and released outside copies nothing.
        if (r >= 0 && widget && widget->isEnabled() && mouse->button() == Qt::LeftButton &&
            widget->rect().contains(mouse->position().toPoint()))
            toEditor(r);
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
