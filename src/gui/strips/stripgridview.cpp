/*
 * Builds the strip-grid part of the main window: pages of strip cells chosen by a tab bar, a
 * colour legend, a call-log panel, an IP-data panel and, with a double-strip receiver, a port box.
 * All geometry is given in twips and placed through the screen metrics. The constructor creates
 * every widget once and draws the current state. After that, StripMonitor signals drive the cell,
 * legend, select-list and call-log refreshes. User input is either forwarded to the monitor or
 * re-emitted as this view's signals. StripLabel is the caption widget that turns presses, releases
 * and list-file drops into those signals.
 */
#include "stripgridview.h"

#include "core/app/colours.h"
#include "core/strips/doublestripreceiver.h"
#include "core/strips/legendcolours.h"
#include "core/strips/stripmonitor.h"
#include "gui/app/screen.h"
#include "gui/lists/listpicker.h"
#include "gui/strips/fittedtext.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

// The texts keep the CR LF line ends they are written with; the panels show lines.
QString panelText(QString text)
{
    // replace works in place on the by-value copy, so the caller's string is untouched.
    return text.replace(u"\r\n"_s, u"\n"_s);
}

// Each page frame holds a 4 by 4 grid of 16 slots. The five pages match the five tabs, and the
// last one, Names, also carries the select lists.
constexpr int kPageLeft = 9705;
constexpr int kPageTop = 840;
constexpr int kSlotsPerPage = 16;
constexpr int kPageCount = 5;

QFont font(const QString &family, double points, bool bold)
{
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// Colours arrive as BGR integers and are converted before going into the style sheet as a fill and
// a 1-pixel border.
QString markerStyle(quint32 fill, quint32 border)
{
    return u"background-color: %1; border: 1px solid %2;"_s.arg(colourFromBgr(fill).name(),
                                                                colourFromBgr(border).name());
}

// The marker is a square of size twips on each side.
QLabel *marker(QWidget *parent, const ScreenMetrics &metrics, int left, int top, int size, quint32 fill,
               quint32 border)
{
    auto *label = new QLabel(parent);
    label->setStyleSheet(markerStyle(fill, border));
    placeInTwips(label, metrics, left, top, size, size);
    return label;
}

} // namespace

StripLabel::StripLabel(QWidget *parent) : QLabel(parent)
{
    setAcceptDrops(true);
}

void StripLabel::mousePressEvent(QMouseEvent *event)
{
    // The signal fires only when the right button is the only one down, so a right press during a
    // left press is ignored.
    if (event->button() == Qt::RightButton && event->buttons() == Qt::RightButton)
        Q_EMIT rightPressed();
    QLabel::mousePressEvent(event);
}

void StripLabel::dragEnterEvent(QDragEnterEvent *event)
{
    // Only list-file data is accepted; anything else is left unaccepted and cannot be dropped
    // here.
    if (event->mimeData()->hasFormat(QString::fromUtf16(kListFileMimeType)))
        event->acceptProposedAction();
}

void StripLabel::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasFormat(QString::fromUtf16(kListFileMimeType)))
        event->acceptProposedAction();
}

void StripLabel::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasFormat(QString::fromUtf16(kListFileMimeType)))
        return;
    event->acceptProposedAction();
    Q_EMIT listDropped();
}

void StripLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // The signal fires only if the pointer is still over the label on release, so dragging off
    // cancels the click. A right press therefore gives rightPressed first and then clicked with
    // RightButton.
    if (rect().contains(event->position().toPoint()))
        Q_EMIT clicked(event->button());
    QLabel::mouseReleaseEvent(event);
}

StripGridView::StripGridView(StripMonitor &monitor, DoubleStripReceiver *doubleStrip, QWidget *mainWindow,
                             const ScreenMetrics &metrics)
    : QObject(mainWindow), m_monitor(monitor), m_metrics(metrics), m_doubleStrip(doubleStrip)
{
    auto *scheme = new QFrame(mainWindow);
    placeInTwips(scheme, m_metrics, 9660, 0, 5475, 495);
    m_optStripNumbers = new QRadioButton(u"Use Strip Numbers"_s, scheme);
    placeInTwips(m_optStripNumbers, m_metrics, 120, 120, 2400, 285);
    m_optStripNumbers->setChecked(true);
    m_optUsePods = new QRadioButton(u"Number as Pods"_s, scheme);
    placeInTwips(m_optUsePods, m_metrics, 2880, 120, 2400, 285);
    // The scheme radio buttons go straight to the monitor's handlers.
    connect(m_optStripNumbers, &QRadioButton::clicked, &m_monitor, &StripMonitor::optStripNumbersClick);
    connect(m_optUsePods, &QRadioButton::clicked, &m_monitor, &StripMonitor::optUsePodsClick);

    m_tabStrip = new QTabBar(mainWindow);
    for (const char16_t *tab : {u"# 1-16", u"# 17-32", u"# 33-48", u"# 49-64", u"Names"})
        m_tabStrip->addTab(QString::fromUtf16(tab));
    m_tabStrip->setExpanding(true);
    placeInTwips(m_tabStrip, m_metrics, 9660, 450, 5475, 360);
    // The page follows the selected tab however it was selected: click,
    // wheel or keys. A click on the tab already selected changes no page but
    // still makes it the current tab.
    connect(m_tabStrip, &QTabBar::currentChanged, this, [this](int index) {
        // An index of -1 means no tab: none are left, or the click missed every tab. tabStripClick
        // takes tab numbers from 1.
        if (index >= 0)
            tabStripClick(index + 1);
    });
    connect(m_tabStrip, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0)
            tabStripClick(index + 1);
    });

    // The panels are built last, so as later siblings they lie above the pages and legend they
    // overlap.
    buildPages(mainWindow);
    buildLegend(mainWindow);
    buildPanels(mainWindow);
    if (m_doubleStrip) {
        auto *label = new QLabel(u"Double Strip Port :"_s, mainWindow);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        placeInTwips(label, m_metrics, 6600, 5250, 1860, 315);
        m_cboDsPort = new QComboBox(mainWindow);
        m_cboDsPort->setEditable(true);
        // Six ports are offered, from the design port through the design port plus 5.
        for (int port = DoubleStripReceiver::kDesignPort; port <= DoubleStripReceiver::kDesignPort + 5;
             ++port)
            m_cboDsPort->addItem(QString::number(port));
        m_cboDsPort->setEditText(QString::number(DoubleStripReceiver::kDesignPort));
        placeInTwips(m_cboDsPort, m_metrics, 8520, 5250, 1095, 315);
        // Typed text and a chosen item both go through the receiver's validation.
        connect(m_cboDsPort, &QComboBox::editTextChanged, this, &StripGridView::cboDsPortValidate);
        connect(m_cboDsPort, &QComboBox::activated, this, &StripGridView::cboDsPortValidate);
    }

    connect(&m_monitor, &StripMonitor::cellChanged, this, &StripGridView::refreshCell);
    connect(&m_monitor, &StripMonitor::legendChanged, this, &StripGridView::refreshLegend);
    connect(&m_monitor, &StripMonitor::selectListsChanged, this, &StripGridView::refreshSelectLists);
    connect(&m_monitor, &StripMonitor::callLogAppended, this, &StripGridView::appendCallLogLine);
    // The signals report only later changes, so every slot, the select lists and the legend are
    // drawn once here. At this point the tab bar's current index is 0, so the first page shows.
    for (int slot = 1; slot <= kStripSlotCount; ++slot)
        refreshCell(slot);
    refreshSelectLists();
    refreshLegend();
    showSelectedPage();
}

void StripGridView::buildPages(QWidget *mainWindow)
{
    for (int page = 0; page < kPageCount; ++page) {
        auto *frame = new QFrame(mainWindow);
        placeInTwips(frame, m_metrics, kPageLeft, kPageTop, 5190, 3585);
        frame->hide();
        m_pages[static_cast<std::size_t>(page)] = frame;
    }
    for (int slot = 1; slot <= kStripSlotCount; ++slot) {
        // For example, slot 21 gives index 4, so left is 105 and top is 1050 on page 1, the second
        // page.
        const int index = (slot - 1) % kSlotsPerPage;
        const int left = 105 + 1260 * (index % 4);
        const int top = 210 + 840 * (index / 4);
        QFrame *page = m_pages[static_cast<std::size_t>((slot - 1) / kSlotsPerPage)];
        // m_cells is indexed by the slot number itself.
        Cell &cell = m_cells[static_cast<std::size_t>(slot)];

        cell.caption = new StripLabel(page);
        // Scheme slots get the largest font, the other slots before the select slots a middle
        // size, and select slots 12 points.
        const double points = slot <= kSchemeSlotCount ? 32.25 : slot < kFirstSelectSlot ? 14.25 : 12.0;
        // The font is kept so that later captions can be fitted against it.
        cell.captionFont = font(u"Courier New"_s, points, true);
        cell.caption->setFont(cell.captionFont);
        // A select slot's caption sits at the top, above its list.
        cell.caption->setAlignment(slot < kFirstSelectSlot ? Qt::AlignCenter
                                                           : Qt::AlignHCenter | Qt::AlignTop);
        cell.caption->setIndent(0);
        cell.caption->setAutoFillBackground(true);
        cell.caption->setFrameShape(QFrame::Panel);
        placeInTwips(cell.caption, m_metrics, left, top, 1215, 795);
        connect(cell.caption, &StripLabel::clicked, this, [this, slot](Qt::MouseButton button) {
            // The right click that asked for a strip's list only takes back
            // its own suppression; it never toggles the repeater.
            if (button == Qt::LeftButton ||
                (button == Qt::RightButton && m_monitor.suppressStripClick() != 0))
                m_monitor.lblStripClick(slot);
        });
        connect(cell.caption, &StripLabel::rightPressed, this, [this, slot] {
            // Suppression is set on the press, so the right release that follows sees it in the
            // clicked handler.
            m_monitor.setSuppressStripClick(1);
            Q_EMIT stripListRequested(slot);
        });
        connect(cell.caption, &StripLabel::listDropped, this, [this, slot] { Q_EMIT listDropped(slot); });

        cell.bouts = new QLabel(u"Bouts to go:"_s, page);
        cell.bouts->setFont(font(u"Arial"_s, 8.25, false));
        placeInTwips(cell.bouts, m_metrics, left + 15, top + 570, 900, 225);
        cell.toGo = new QLabel(page);
        cell.toGo->setFont(font(u"Arial"_s, 8.25, false));
        placeInTwips(cell.toGo, m_metrics, left + 945, top + 570, 255, 225);
        cell.tech = marker(page, m_metrics, left + 15, top + 30, 135, 0x0000FFFF, 0x000080FF);
        cell.med = marker(page, m_metrics, left + 1065, top + 30, 135, 0x00FF0000, 0x00FFFF00);
        if (slot < kFirstSelectSlot) {
            // A name too long for one line wraps above the bouts labels,
            // which lie over the label's foot.
            const int textTop = cell.caption->y() + cell.caption->frameWidth();
            // The room runs from the top of the text to the top of the bouts label, which was
            // placed before this.
            cell.captionRoom = QSizeF(cell.caption->contentsRect().width(), cell.bouts->y() - textTop);
        }
    }

    // There are four list columns, and list % 4 picks one.
    static constexpr std::array<int, 4> kListLefts = {240, 1440, 2760, 3960};
    QFrame *names = m_pages[kPageCount - 1];
    for (int list = 0; list < kSelectListCount; ++list) {
        auto *combo = new QComboBox(names);
        combo->setFont(font(u"Arial"_s, 8.25, false));
        Cell &cell = m_cells[static_cast<std::size_t>(kFirstSelectSlot + list)];
        // The list lies between the caption's text and the bouts labels,
        // measured with the caption's font, so "Select", the chosen number
        // and the caption codes stay readable. They have no descenders.
        const int textTop = cell.caption->y() + cell.caption->frameWidth();
        // The list starts one pixel below the ascent of the caption's first line.
        const int listTop = textTop + QFontMetrics(cell.captionFont).ascent() + 1;
        // Only the horizontal position and width are taken from this conversion; the zero top and
        // height are unused.
        const QRect design = m_metrics.toPixels(kListLefts[static_cast<std::size_t>(list % 4)], 0, 975, 0);
        // The list fills the height down to the bouts label.
        combo->setGeometry(design.left(), listTop, design.width(), cell.bouts->y() - listTop);
        // For a select slot, the caption may use only the single line above its list.
        cell.captionRoom = QSizeF(cell.caption->contentsRect().width(), listTop - textTop);
        connect(combo, &QComboBox::activated, this, [this, list] { selectListActivated(list); });
        m_selectLists[static_cast<std::size_t>(list)] = combo;
    }
}

void StripGridView::buildLegend(QWidget *mainWindow)
{
    m_legend = new QFrame(mainWindow);
    m_legend->setFrameShape(QFrame::Box);
    placeInTwips(m_legend, m_metrics, 9765, 4545, 5190, 1275);

    auto addText = [this](const QString &text, int left, int top, int width) {
        auto *label = new QLabel(text, m_legend);
        label->setFont(font(u"Arial"_s, 8.25, false));
        placeInTwips(label, m_metrics, left, top, width, 225);
        return label;
    };
    addText(u"Color codes:"_s, 60, 30, 1200);
    struct Entry
    {
        const char16_t *caption;
        quint32 fill;
    };
    static constexpr std::array<Entry, 8> kColours = {{{u"Pools", legendcolours::kPools},
                                                       {u"DEs", legendcolours::kDirectElimination},
                                                       {u"Team", legendcolours::kTeam},
                                                       {u"DS Avail", legendcolours::kDoubleStripAvailable},
                                                       {u"DS n/a", legendcolours::kDoubleStripNotAvailable},
                                                       {u"Foil", legendcolours::kFoil},
                                                       {u"Epee", legendcolours::kEpee},
                                                       {u"Saber", legendcolours::kSaber}}};
    for (std::size_t i = 0; i < kColours.size(); ++i) {
        // Five entries fit in a row. For example, i = 6 gives left 1080 and top 570, so the second
        // row ends left of the call markers at 3480.
        const int left = 60 + 1020 * int(i % 5);
        const int top = 300 + 270 * int(i / 5);
        marker(m_legend, m_metrics, left, top + 45, 120, kColours[i].fill, 0x00000000);
        addText(QString::fromUtf16(kColours[i].caption), left + 180, top, 840);
    }
    // The call markers stand right of the error code's long text.
    m_legendTech = marker(m_legend, m_metrics, 3480, 570 + 45, 135, 0x0000FFFF, 0x000080FF);
    addText(u"Call Tech"_s, 3660, 570, 1440);
    m_legendMed = marker(m_legend, m_metrics, 3480, 870 + 45, 135, 0x00FF0000, 0x00FFFF00);
    addText(u"Call Medical"_s, 3660, 870, 1440);

    addText(u"Error codes:"_s, 60, 870, 1200);
    auto *code = new QLabel(u"S"_s, m_legend);
    code->setFont(font(u"Courier New"_s, 9.75, true));
    code->setStyleSheet(u"color: %1;"_s.arg(colourFromBgr(0x000000FF).name()));
    placeInTwips(code, m_metrics, 1300, 860, 200, 255);
    addText(u"Duplicate Strip Numbers"_s, 1560, 870, 1860);
}

void StripGridView::buildPanels(QWidget *mainWindow)
{
    // Both panels share one rectangle over the tab strip and the pages, and both start hidden.
    auto makePanel = [&](const QString &text) {
        auto *panel = new QPlainTextEdit(text, mainWindow);
        panel->setReadOnly(true);
        panel->setFont(font(u"Courier New"_s, 9.0, false));
        placeInTwips(panel, m_metrics, 9660, 450, 5475, 5475);
        panel->hide();
        return panel;
    };
    const QString callLog = m_monitor.callLog();
    m_txtCallLog = makePanel(panelText(callLog));
    // A read-only log needs no undo history, which would grow with every line.
    m_txtCallLog->document()->setUndoRedoEnabled(false);
    // The lines already logged, after the heading; each ends in CR LF and
    // takes its length less one in the panel.
    const QStringList lines = callLog.split(u"\r\n"_s, Qt::SkipEmptyParts);
    // The loop starts at 1 to skip the heading. Splitting with SkipEmptyParts drops the empty
    // piece after the final CR LF. For example, "abc\r\n" is stored as length 4.
    for (qsizetype i = 1; i < lines.size(); ++i)
        m_callLogLineLengths.push_back(int(lines[i].size()) + 1);
    m_txtIpData = makePanel(QString());
    // A UNC data path broken at its backslashes reads as two paths: each
    // line stays whole and the panel scrolls sideways instead.
    m_txtIpData->setLineWrapMode(QPlainTextEdit::NoWrap);
    // With wrapping off, a horizontal scroll bar appears only when a line is wider than the panel.
    m_txtIpData->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    m_cmdShowIpTable = new QPushButton(u"Show IP Data"_s, mainWindow);
    m_cmdShowIpTable->setFont(font(u"Arial"_s, 8.25, false));
    placeInTwips(m_cmdShowIpTable, m_metrics, 13860, 6120, 1215, 360);
    connect(m_cmdShowIpTable, &QPushButton::clicked, this, &StripGridView::cmdShowIpTableClick);
    m_cmdShowCallLog = new QPushButton(u"Show Call Log"_s, mainWindow);
    m_cmdShowCallLog->setFont(font(u"Arial"_s, 8.25, false));
    placeInTwips(m_cmdShowCallLog, m_metrics, 13860, 6480, 1215, 360);
    connect(m_cmdShowCallLog, &QPushButton::clicked, this, &StripGridView::cmdShowCallLogClick);
}

void StripGridView::bindDoubleStripPort()
{
    // Without a receiver this does nothing. With one, it binds the design port, not the text in
    // the box.
    if (m_doubleStrip)
        m_doubleStrip->bindToPort(DoubleStripReceiver::kDesignPort);
}

void StripGridView::cboDsPortValidate()
{
    if (!m_doubleStrip)
        return;
    // The receiver returns the text it accepts, or nothing.
    const std::optional<QString> accepted = m_doubleStrip->cboDsPortValidate(m_cboDsPort->currentText());
    if (accepted && *accepted != m_cboDsPort->currentText()) {
        // Signals are blocked so that writing the accepted text back does not re-enter this method
        // through editTextChanged. With nothing accepted, the box is left as typed.
        const QSignalBlocker blocker(m_cboDsPort);
        m_cboDsPort->setEditText(*accepted);
    }
}

void StripGridView::refreshCell(int slot)
{
    const StripCellView &view = m_monitor.cell(slot);
    Cell &cell = m_cells[static_cast<std::size_t>(slot)];
    // The caption is refitted only when its text differs from the view's. Fitting may turn on word
    // wrap.
    if (cell.caption->text() != view.caption) {
        setFittedText(cell.caption, cell.captionFont, view.caption, cell.captionRoom);
        // A wrapped name hangs from the top, and a one-line name is centred. Select slots keep
        // their top alignment.
        if (slot < kFirstSelectSlot)
            cell.caption->setAlignment(cell.caption->wordWrap() ? Qt::AlignHCenter | Qt::AlignTop
                                                                : Qt::AlignCenter);
    }
    cell.caption->setEnabled(view.enabled);
    QPalette palette = cell.caption->palette();
    // An invalid view colour falls back to the parent's button colours.
    const QPalette system = cell.caption->parentWidget()->palette();
    palette.setColor(QPalette::Window,
                     view.backColour.isValid() ? view.backColour : system.color(QPalette::Button));
    const QColor fore = view.foreColour.isValid() ? view.foreColour : system.color(QPalette::ButtonText);
    // Only the Active and Inactive groups are set, so a disabled caption keeps the palette's
    // disabled text colour.
    palette.setColor(QPalette::Active, QPalette::WindowText, fore);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, fore);
    cell.caption->setPalette(palette);
    // The bouts labels lie over the caption, so they take its background colour.
    for (QLabel *label : {cell.bouts, cell.toGo}) {
        label->setAutoFillBackground(true);
        QPalette p = label->palette();
        p.setColor(QPalette::Window, palette.color(QPalette::Window));
        label->setPalette(p);
        label->setVisible(view.boutsVisible);
    }
    cell.toGo->setText(view.boutsToGo);
    cell.tech->setVisible(view.techMarkerVisible);
    cell.med->setVisible(view.medMarkerVisible);
}

void StripGridView::refreshLegend()
{
    m_legendTech->setVisible(m_monitor.legendTechMarkerVisible());
    m_legendMed->setVisible(m_monitor.legendMedMarkerVisible());
}

void StripGridView::refreshSelectLists()
{
    // While the flag is set, selectListActivated ignores anything the lists emit as they are
    // rebuilt.
    m_fillingSelectLists = true;
    QStringList items;
    for (const int number : m_monitor.selectListItems())
        items.append(QString::number(number));
    for (int list = 0; list < kSelectListCount; ++list) {
        QComboBox *combo = m_selectLists[static_cast<std::size_t>(list)];
        // A list is refilled only when its item count or first item differs from the monitor's.
        if (combo->count() != items.size() || (combo->count() && combo->itemText(0) != items.first())) {
            combo->clear();
            combo->addItems(items);
        }
        const std::optional<int> choice = m_monitor.selectChoice(list);
        // A missing choice, or a number not in the list, selects index -1 and leaves the list
        // blank.
        combo->setCurrentIndex(choice ? combo->findText(QString::number(*choice)) : -1);
    }
    m_fillingSelectLists = false;
}

void StripGridView::selectListActivated(int list)
{
    if (m_fillingSelectLists)
        return;
    bool ok = false;
    // Text that does not parse as a number is ignored.
    const int number = m_selectLists[static_cast<std::size_t>(list)]->currentText().toInt(&ok);
    if (ok)
        m_monitor.cboStripSelectClick(list, number);
}

void StripGridView::tabStripClick(int tab)
{
    m_currentTab = tab;
    // Setting the index emits currentChanged, which calls this method again with the same tab. The
    // second call finds the index already equal and goes no further.
    if (m_tabStrip->currentIndex() != tab - 1)
        m_tabStrip->setCurrentIndex(tab - 1);
    showSelectedPage();
}

void StripGridView::showSelectedPage()
{
    // Index 4 shows the Names page, and -1 hides every page.
    const int selected = m_tabStrip->currentIndex();
    for (int page = 0; page < kPageCount; ++page)
        m_pages[static_cast<std::size_t>(page)]->setVisible(page == selected);
}

void StripGridView::appendCallLogLine(const QString &line)
{
    // Only the new line is added and only the oldest one dropped: a long
    // day's log costs no more per call than a short one. A line is what the
    // monitor reported as one, whatever breaks a strip's call text holds.
    QTextDocument *log = m_txtCallLog->document();
    // The difference in character count is the inserted line's length in the document, paragraph
    // separators included.
    const int before = log->characterCount();
    m_txtCallLog->moveCursor(QTextCursor::End);
    m_txtCallLog->insertPlainText(panelText(line));
    m_callLogLineLengths.push_back(log->characterCount() - before);
    // Lines are dropped only once the count passes the monitor's maximum, and then one line per
    // call.
    if (m_callLogLineLengths.size() <= std::size_t(StripMonitor::kCallLogMaxLines))
        return;
    // A block's length includes its separator. For example, a 5-character heading gives length 6,
    // and the oldest line starts at position 6.
    const int firstLine = log->firstBlock().length(); // after the heading
    QTextCursor oldest(log);
    oldest.setPosition(firstLine);
    // The selection covers exactly the length recorded for the oldest line when it was added.
    oldest.setPosition(firstLine + m_callLogLineLengths.front(), QTextCursor::KeepAnchor);
    oldest.removeSelectedText();
    m_callLogLineLengths.pop_front();
}

int StripGridView::visiblePage() const
{
    for (std::size_t page = 0; page < m_pages.size(); ++page) {
        // isVisibleTo tests the page's own hidden state even while the main window is hidden. The
        // method returns -1 when no page is shown.
        if (m_pages[page]->isVisibleTo(m_pages[page]->parentWidget()))
            return int(page);
    }
    return -1;
}

void StripGridView::cmdShowCallLogClick()
{
    // The two panels exclude each other. Showing the log clears the IP text and hides the tab
    // strip and the IP button; hiding it lowers both panels and brings the tab strip back.
    if (m_txtCallLog->isHidden()) {
        m_txtIpData->clear();
        m_tabStrip->hide();
        m_txtCallLog->show();
        m_txtCallLog->raise();
        m_cmdShowCallLog->setText(u"Hide Call Log"_s);
        m_cmdShowIpTable->setText(u"Show IP Data"_s);
        m_cmdShowIpTable->hide();
    } else {
        m_txtCallLog->hide();
        m_txtCallLog->lower();
        m_txtIpData->hide();
        m_txtIpData->lower();
        m_tabStrip->show();
        m_cmdShowIpTable->setText(u"Show IP Data"_s);
        m_cmdShowCallLog->setText(u"Show Call Log"_s);
        m_cmdShowIpTable->show();
    }
}

void StripGridView::cmdShowIpTableClick()
{
    if (m_txtIpData->isHidden()) {
        // The IP table is read from the monitor each time the panel opens, so it shows a snapshot
        // that does not follow later changes.
        m_txtIpData->setPlainText(panelText(m_monitor.ipTableText()));
        m_tabStrip->hide();
        m_txtIpData->show();
        m_txtIpData->raise();
        m_cmdShowIpTable->setText(u"Hide IP Data"_s);
        m_cmdShowCallLog->setText(u"Show Call Log"_s);
        m_cmdShowCallLog->hide();
    } else {
        m_txtIpData->hide();
        m_txtIpData->lower();
        m_txtCallLog->hide();
        m_txtCallLog->lower();
        m_tabStrip->show();
        m_cmdShowIpTable->setText(u"Show IP Data"_s);
        m_cmdShowCallLog->setText(u"Show Call Log"_s);
        m_cmdShowCallLog->show();
    }
}
