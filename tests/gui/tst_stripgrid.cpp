/*
 * Tests the strip grid view against a live StripMonitor. init builds a monitor with no bound ports
 * and a grid in an 1100x750 window. Each test then changes the monitor (cell views, select-list
 * picks, call-log signals, pods mode) or drives the tab bar by mouse, wheel or keys. It checks
 * what the grid shows: captions, fonts, visibility, geometry and the two text panels. cleanup
 * destroys the window before the monitor, because the grid was built from the monitor and is not
 * deleted on its own.
 */
#include "core/strips/stripmonitor.h"
#include "gui/strips/stripgridview.h"
#include "platform/epollstripsockets.h"

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace {

// The three ways select() can move the tab bar, so one data-driven test can check that each
// gesture leads to the same page.
enum class TabSelection
{
    Click,
    Wheel,
    Keys,
};

// Where a one-line caption's glyphs fall in its label.
QRectF captionInk(const QLabel *label)
{
    // Rebuilds the label's own layout for single-line text: centred across the contents rect, and
    // either at its top or centred down it. Example: a 100 px wide room and a 40 px advance put x
    // at room.left() + 30.
    const QFontMetricsF metrics(label->font());
    const QRectF room = label->contentsRect();
    const qreal x = room.left() + (room.width() - metrics.horizontalAdvance(label->text())) / 2;
    qreal y = room.top();
    // Without AlignVCenter the text is taken to start at the top, as the select-slot captions do
    // (AlignHCenter | AlignTop).
    if (label->alignment() & Qt::AlignVCenter)
        y += (room.height() - metrics.height()) / 2;
    // The tight box is relative to the baseline, so it is shifted down by the ascent to land in
    // label coordinates.
    return metrics.tightBoundingRect(label->text()).translated(x, y + metrics.ascent());
}

} // namespace

class TestStripGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void cellsShowTheMonitor();
    void pageFollowsTheSelectedTab_data();
    void pageFollowsTheSelectedTab();
    void clickOnATabShowsItsPageWhateverCurrentTabHeld();
    void selectCellShowsCaptionListAndBouts();
    void captionsShowWhole_data();
    void captionsShowWhole();
    void panelsToggle();
    void ipTableKeepsEachLineWhole();
    void callLogKeepsHeadingAndNewestLines();
    void selectListsOfferTheSchemesNumbers();
    void labelClickReachesTheMonitor();

private:
    void select(int tab, TabSelection how);
    void showCaption(int slot, const QString &caption);

    // The monitor is held outside the window so that cleanup can control the order of destruction.
    std::unique_ptr<StripMonitor> m_monitor;
    std::unique_ptr<QWidget> m_window;
    // Points into m_window's children; it is not owned here and is never deleted directly.
    StripGridView *m_grid = nullptr;
};

void TestStripGrid::init()
{
    // No ports are bound here: the grid only shows what the monitor holds.
    m_monitor = std::make_unique<StripMonitor>(std::make_unique<EpollStripSockets>(), QStringList());
    // Turned off so the call flasher cannot change cells on its own while a test compares them.
    m_monitor->setCallFlasherAutomatic(false);
    // Fills the select lists before the grid is built, so the grid starts with their full
    // contents.
    m_monitor->fillStripSelectLists();
    m_window = std::make_unique<QWidget>();
    m_window->resize(1100, 750);
    // A default ScreenMetrics gives the design sizes that the font checks below expect.
    m_grid = new StripGridView(*m_monitor, nullptr, m_window.get(), ScreenMetrics{});
    m_window->show();
    // Geometry and isVisible checks only hold once the window is really shown.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestStripGrid::cleanup()
{
    // The window, and with it the grid, goes first, while the monitor the grid was built from
    // still exists.
    m_window.reset();
    m_monitor.reset();
}

void TestStripGrid::cellsShowTheMonitor()
{
    // Fresh cells show the monitor's defaults: numbers on the strip pages, names from slot 65 on,
    // and "Select" in the select slots.
    QCOMPARE(m_grid->stripLabel(1)->text(), u"1"_s);
    QCOMPARE(m_grid->stripLabel(65)->text(), u"Podium"_s);
    QCOMPARE(m_grid->stripLabel(80)->text(), u"Select"_s);
    QVERIFY(!m_grid->stripLabel(1)->isEnabled());
    QVERIFY(m_grid->techMarker(1)->isHidden());
    QVERIFY(m_grid->boutsLabel(1)->isHidden());
    // The three design sizes: numbered strips 32.25 pt, named strips 14.25 pt, select slots 12 pt.
    QCOMPARE(m_grid->stripLabel(1)->font().pointSizeF(), 32.25);
    QCOMPARE(m_grid->stripLabel(70)->font().pointSizeF(), 14.25);
    QCOMPARE(m_grid->stripLabel(75)->font().pointSizeF(), 12.0);

    // Starts from the monitor's current view of the cell, so only the changed fields differ when
    // it is written back.
    StripCellView view = m_monitor->cell(3);
    view.caption = u"S"_s;
    view.enabled = true;
    view.medMarkerVisible = true;
    view.boutsVisible = true;
    view.boutsToGo = u"4"_s;
    view.backColour = QColor(0x80, 0x80, 0xFF);
    // setCellView is expected to reach the grid at once; the checks that follow do not wait.
    m_monitor->setCellView(3, view);
    QCOMPARE(m_grid->stripLabel(3)->text(), u"S"_s);
    QVERIFY(m_grid->stripLabel(3)->isEnabled());
    QVERIFY(!m_grid->medMarker(3)->isHidden());
    QVERIFY(m_grid->techMarker(3)->isHidden());
    QVERIFY(!m_grid->boutsLabel(3)->isHidden());
    QCOMPARE(m_grid->toGoLabel(3)->text(), u"4"_s);
    QCOMPARE(m_grid->stripLabel(3)->palette().color(QPalette::Window), QColor(0x80, 0x80, 0xFF));
}

void TestStripGrid::select(int tab, TabSelection how)
{
    QTabBar *tabs = m_grid->tabStrip();
    switch (how) {
    case TabSelection::Click:
        // Tabs are numbered from 1 here, but QTabBar indexes from 0.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab - 1).center());
        break;
    case TabSelection::Wheel:
        // One notch of a plain mouse wheel, towards the next tab or the one before.
        for (int notch = 0; notch < 5 && tabs->currentIndex() != tab - 1; ++notch) {
            const QPoint at = tabs->rect().center();
            // A negative delta (wheel turned towards the user) moves QTabBar to the next tab, and
            // a positive one to the previous tab.
            const int delta = tabs->currentIndex() < tab - 1 ? -120 : 120;
            QWheelEvent wheel(at, tabs->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(tabs, &wheel);
        }
        break;
    case TabSelection::Keys:
        // Same five-step bound as the wheel; the arrow direction is chosen from where the bar
        // stands now.
        for (int key = 0; key < 5 && tabs->currentIndex() != tab - 1; ++key)
            QTest::keyClick(tabs, tabs->currentIndex() < tab - 1 ? Qt::Key_Right : Qt::Key_Left);
        break;
    }
}

void TestStripGrid::pageFollowsTheSelectedTab_data()
{
    QTest::addColumn<TabSelection>("how");
    QTest::newRow("click") << TabSelection::Click;
    QTest::newRow("wheel") << TabSelection::Wheel;
    QTest::newRow("keys") << TabSelection::Keys;
}

void TestStripGrid::pageFollowsTheSelectedTab()
{
    QFETCH(TabSelection, how);
    QCOMPARE(m_grid->currentTab(), 1);
    QCOMPARE(m_grid->visiblePage(), 0);
    // The order 3, 5, 4, 1 steps both forwards and back, by several tabs and by one.
    for (const int tab : {3, 5, 4, 1}) {
        select(tab, how);
        QCOMPARE(m_grid->tabStrip()->currentIndex(), tab - 1);
        QCOMPARE(m_grid->currentTab(), tab);
        // That page, and no other.
        QCOMPARE(m_grid->visiblePage(), tab - 1);
        // Each page holds 16 slots, so slot 16 * (tab - 1) + 1 is that page's first cell: tab 3
        // gives slot 33.
        QVERIFY(m_grid->stripLabel(16 * (tab - 1) + 1)->isVisible());
        for (int other = 1; other <= 5; ++other) {
            if (other != tab)
                QVERIFY(!m_grid->stripLabel(16 * (other - 1) + 1)->isVisible());
        }
    }
    select(5, how);
    // The select lists sit on page 5, so they must appear with it.
    QVERIFY(m_grid->selectList(0)->isVisible());
}

void TestStripGrid::clickOnATabShowsItsPageWhateverCurrentTabHeld()
{
    // The competitor tabs write their own numbers into the shared field.
    // A click on strip tab 2 then still shows page 2.
    m_grid->setCurrentTab(2);
    // The click must set the page from the tab clicked, not from the value the field already held.
    select(2, TabSelection::Click);
    QCOMPARE(m_grid->visiblePage(), 1);
    QCOMPARE(m_grid->currentTab(), 2);

    // A click on the tab already selected keeps its page and makes it current again.
    m_grid->setCurrentTab(1);
    select(2, TabSelection::Click);
    QCOMPARE(m_grid->visiblePage(), 1);
    QCOMPARE(m_grid->currentTab(), 2);
}

void TestStripGrid::selectCellShowsCaptionListAndBouts()
{
    // Shows page 5, where the select slots and their lists are.
    m_grid->tabStripClick(5);
    // Picks 1023 in list 1; the loop below gives slot 1 the caption "1023", and the last check
    // expects the list to show that number as well.
    m_monitor->cboStripSelectClick(1, 1023);
    for (int list = 0; list < kSelectListCount; ++list) {
        const int slot = kFirstSelectSlot + list;
        StripCellView view = m_monitor->cell(slot);
        // Three caption widths: a number, one letter, and the default word.
        view.caption = list == 1 ? u"1023"_s : list == 2 ? u"S"_s : u"Select"_s;
        view.boutsVisible = true;
        view.boutsToGo = u"12"_s;
        view.techMarkerVisible = view.medMarkerVisible = true;
        m_monitor->setCellView(slot, view);

        QLabel *caption = m_grid->stripLabel(slot);
        const QRect cell = caption->geometry();
        const QRect listBox = m_grid->selectList(list)->geometry();
        // The caption's ink in grid coordinates, so that it can be compared with the list box and
        // the markers.
        const QRectF ink = captionInk(caption).translated(cell.topLeft());
        QVERIFY2(cell.contains(listBox), qPrintable(caption->text()));
        // The caption must end above the list, or the list would cover part of its text.
        QVERIFY2(ink.bottom() <= listBox.top(), qPrintable(caption->text()));
        QVERIFY(ink.left() >= cell.left() && ink.right() <= cell.right());
        for (QLabel *label : {m_grid->boutsLabel(slot), m_grid->toGoLabel(slot)}) {
            QVERIFY(label->isVisible());
            QVERIFY(!label->geometry().intersects(listBox));
        }
        for (QLabel *marker : {m_grid->techMarker(slot), m_grid->medMarker(slot)}) {
            QVERIFY(!marker->geometry().intersects(listBox));
            QVERIFY(!ink.intersects(marker->geometry()));
        }
        // Room for the list's own text.
        QVERIFY(listBox.height() >= QFontMetrics(m_grid->selectList(list)->font()).height() + 4);
        // Select captions stay at their 12 pt design size whatever they say.
        QCOMPARE(caption->font().pointSizeF(), 12.0);
    }
    // The earlier cboStripSelectClick(1, 1023) is still shown after the cell updates.
    QCOMPARE(m_grid->selectList(1)->currentText(), u"1023"_s);
}

void TestStripGrid::showCaption(int slot, const QString &caption)
{
    // Changes only the caption, so other fields keep their current values.
    StripCellView view = m_monitor->cell(slot);
    view.caption = caption;
    m_monitor->setCellView(slot, view);
}

void TestStripGrid::captionsShowWhole_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<double>("designPoints");
    // True when the caption fits at designPoints; false means the grid shrank the font.
    QTest::addColumn<bool>("designSize"); // shown at the design size
    QTest::addColumn<bool>("wrapped");

    QTest::newRow("number") << 64 << u"64"_s << 32.25 << true << false;
    QTest::newRow("pod") << 12 << u"C4"_s << 32.25 << true << false;
    QTest::newRow("named strip") << 65 << u"Podium"_s << 14.25 << true << false;
    // "Unknown" is too wide for 14.25 pt on one line and is one word, so it shrinks without
    // wrapping; the same holds for "Hauptfechtbahn".
    QTest::newRow("unknown strip") << 66 << u"Unknown"_s << 14.25 << false << false;
    // Names with spaces wrap as well as shrink.
    QTest::newRow("custom name, two words") << 67 << u"Finals Strip A"_s << 14.25 << false << true;
    QTest::newRow("custom name, long")
        << 68 << u"Main Hall Championship Final Piste"_s << 14.25 << false << true;
    QTest::newRow("custom name, one long word") << 69 << u"Hauptfechtbahn"_s << 14.25 << false << false;
    QTest::newRow("select slot") << 75 << u"1023"_s << 12.0 << true << false;
}

void TestStripGrid::captionsShowWhole()
{
    QFETCH(int, slot);
    QFETCH(QString, caption);
    QFETCH(double, designPoints);
    QFETCH(bool, designSize);
    QFETCH(bool, wrapped);
    showCaption(slot, caption);
    QLabel *label = m_grid->stripLabel(slot);
    QCOMPARE(label->text(), caption);
    QCOMPARE(label->font().family(), u"Courier New"_s);
    QVERIFY(label->font().bold());
    // The font is at the design size exactly when designSize says so, and is never larger.
    QCOMPARE(label->font().pointSizeF() == designPoints, designSize);
    QVERIFY(label->font().pointSizeF() <= designPoints);
    QCOMPARE(label->wordWrap(), wrapped);

    // Whole, and a wrapped name above the bouts labels that lie over the caption's foot.
    const QRect contents = label->contentsRect();
    // The top of the bouts labels, in the caption's coordinates; a wrapped name must end above it.
    const int boutsTop = m_grid->boutsLabel(slot)->geometry().top() - label->geometry().top();
    const QFontMetricsF metrics(label->font());
    if (wrapped) {
        QCOMPARE(label->alignment(), Qt::AlignHCenter | Qt::AlignTop);
        // The room for a wrapped name runs from the top of the contents down to the bouts labels,
        // not to the caption's foot.
        const QRect room(contents.left(), contents.top(), contents.width(), boutsTop - contents.top());
        const QRectF needed = metrics.boundingRect(room, int(label->alignment()) | Qt::TextWordWrap, caption);
        QVERIFY2(needed.width() <= room.width() && needed.bottom() <= boutsTop,
                 qPrintable(u"%1 pt: %2 x %3 in %4 x %5"_s.arg(label->font().pointSizeF())
                                .arg(needed.width())
                                .arg(needed.height())
                                .arg(room.width())
                                .arg(room.height())));
    } else {
        // Unwrapped captions need only fit across; their height is not checked here.
        QVERIFY2(metrics.horizontalAdvance(caption) <= contents.width(),
                 qPrintable(u"%1 pt: %2 in %3"_s.arg(label->font().pointSizeF())
                                .arg(metrics.horizontalAdvance(caption))
                                .arg(contents.width())));
    }

    // Back to a short caption, back to the design size.
    showCaption(slot, u"7"_s);
    // A short caption brings back the design size and single-line layout, so a shrink does not
    // stick to the cell.
    QCOMPARE(label->font().pointSizeF(), designPoints);
    QVERIFY(!label->wordWrap());
    // Strip cells centre their captions; select slots put them at the top, above the list.
    QCOMPARE(label->alignment(), slot < kFirstSelectSlot ? Qt::AlignCenter : Qt::AlignHCenter | Qt::AlignTop);
}

void TestStripGrid::panelsToggle()
{
    m_grid->cmdShowCallLogClick();
    // The call log takes the tab strip's place and hides the other panel's button.
    QVERIFY(m_grid->txtCallLog()->isVisible());
    QVERIFY(!m_grid->tabStrip()->isVisible());
    QVERIFY(!m_grid->cmdShowIpTable()->isVisible());
    QCOMPARE(m_grid->cmdShowCallLog()->text(), u"Hide Call Log"_s);
    QCOMPARE(m_grid->txtCallLog()->toPlainText(), u"Tech Call and Med Call Log:\n"_s);
    Q_EMIT m_monitor->callLogAppended(u"Med to Strip 3 14:05:09\r\n"_s);
    // The "\r\n" from the monitor becomes a single line end in the panel.
    QCOMPARE(m_grid->txtCallLog()->toPlainText(),
             u"Tech Call and Med Call Log:\nMed to Strip 3 14:05:09\n"_s);
    m_grid->cmdShowCallLogClick();
    QVERIFY(!m_grid->txtCallLog()->isVisible());
    QVERIFY(m_grid->tabStrip()->isVisible());
    QVERIFY(m_grid->cmdShowIpTable()->isVisible());

    m_grid->cmdShowIpTableClick();
    QVERIFY(m_grid->txtIpData()->isVisible());
    QVERIFY(!m_grid->cmdShowCallLog()->isVisible());
    QCOMPARE(m_grid->cmdShowIpTable()->text(), u"Hide IP Data"_s);
    // Each strip's entry is led by an empty line; strip 1 has no data.
    QVERIFY(m_grid->txtIpData()->toPlainText().startsWith(u"\nStrip # 1 IP = Not Present\nStrip # 2"_s));
    m_grid->cmdShowIpTableClick();
    QVERIFY(!m_grid->txtIpData()->isVisible());
    QCOMPARE(m_grid->cmdShowIpTable()->text(), u"Show IP Data"_s);
    QVERIFY(m_grid->cmdShowCallLog()->isVisible());
}

void TestStripGrid::ipTableKeepsEachLineWhole()
{
    // A data path wider than the panel: read on one line, scrolled sideways.
    m_monitor->tables().info[1] = {u"10.0.0.21"_s, u"\\Scores\\Data\\Finals\\Team Events\\"_s,
                                   u"\\\\STRIPPC-1"_s};
    m_grid->cmdShowIpTableClick();
    QPlainTextEdit *panel = m_grid->txtIpData();
    QVERIFY(panel->isVisible());
    // The server and the data path are joined into one line in the panel, led by a tab.
    const QString location = u"\tData Location = \\\\STRIPPC-1\\Scores\\Data\\Finals\\Team Events\\"_s;
    QTextBlock block = panel->document()->firstBlock();
    while (block.isValid() && block.text() != location)
        block = block.next();
    QVERIFY2(block.isValid(), qPrintable(panel->toPlainText()));
    // Confirms that the line is wider than the viewport, so keeping it on one line really needs
    // sideways scrolling.
    QVERIFY(QFontMetrics(panel->font()).horizontalAdvance(location) > panel->viewport()->width());

    // Block layout is done later, so the test waits until the block has been laid out.
    QVERIFY(QTest::qWaitFor([&] { return block.layout()->lineCount() > 0; }, 20000));
    // One line means the panel does not wrap.
    QCOMPARE(block.layout()->lineCount(), 1);
    QVERIFY(QTest::qWaitFor([&] { return panel->horizontalScrollBar()->isVisible(); }, 20000));
    QVERIFY(panel->horizontalScrollBar()->maximum() > 0);
}

void TestStripGrid::selectListsOfferTheSchemesNumbers()
{
    QComboBox *list = m_grid->selectList(2);
    // 63 plus 504 entries in plain strip mode; -1 means nothing is chosen yet.
    QCOMPARE(list->count(), 63 + 504);
    QCOMPARE(list->currentIndex(), -1);
    m_monitor->cboStripSelectClick(5, 600);
    m_monitor->cboStripSelectClick(2, 600);
    QCOMPARE(m_grid->selectList(5)->currentText(), u"600"_s);
    // After list 5 has taken 600, choosing 600 on list 2 leaves list 2 with nothing chosen.
    QCOMPARE(list->currentIndex(), -1);

    m_monitor->optUsePodsClick();
    // Pods mode changes the numbers on offer, starting at 288, clears list 5's choice and names
    // strip 5 "B1".
    QCOMPARE(list->count(), 40 + 504);
    QCOMPARE(list->itemText(0), u"288"_s);
    QCOMPARE(m_grid->selectList(5)->currentIndex(), -1);
    QCOMPARE(m_grid->stripLabel(5)->text(), u"B1"_s);
}

void TestStripGrid::callLogKeepsHeadingAndNewestLines()
{
    const int max = StripMonitor::kCallLogMaxLines;
    auto line = [](int n) {
        return u"Med to Strip %1 14:05:09"_s.arg(n);
    };
    // Sends max + 4 one-line entries, numbered 1 to max + 4.
    for (int n = 1; n < max + 5; ++n)
        Q_EMIT m_monitor->callLogAppended(line(n) + u"\r\n"_s);
    // A strip's call text may itself break the line; it is still one line of the log.
    Q_EMIT m_monitor->callLogAppended(u"Tech to\r\nStrip 9 14:05:10\r\n"_s);

    QTextDocument *log = m_grid->txtCallLog()->document();
    // Heading, the newest lines (the last one on two rows), the empty row after the last line end.
    QCOMPARE(log->blockCount(), 1 + max + 1 + 1);
    QCOMPARE(log->firstBlock().text(), u"Tech Call and Med Call Log:"_s);
    QCOMPARE(log->findBlockByNumber(1).text(), line(6));
    QCOMPARE(log->findBlockByNumber(max - 1).text(), line(max + 4));
    QCOMPARE(log->findBlockByNumber(max).text(), u"Tech to"_s);

    // One more line costs that line and the oldest one, not the whole text.
    qsizetype added = 0;
    qsizetype removed = 0;
    // Counts the characters changed in the document during the next append.
    connect(log, &QTextDocument::contentsChange, this, [&](int, int charsRemoved, int charsAdded) {
        added += charsAdded;
        removed += charsRemoved;
    });
    Q_EMIT m_monitor->callLogAppended(line(max + 6) + u"\r\n"_s);
    // Each side is the line plus its line end, so the log is edited in place rather than rebuilt.
    QCOMPARE(added, line(max + 6).size() + 1);
    QCOMPARE(removed, line(6).size() + 1);
    QCOMPARE(log->findBlockByNumber(1).text(), line(7));
    QCOMPARE(log->lastBlock().previous().text(), line(max + 6));
    // The log document keeps no undo history.
    QVERIFY(!log->isUndoAvailable());
}

void TestStripGrid::labelClickReachesTheMonitor()
{
    // The click reaches the monitor, seen here by its clearing the suppression
    // a right click leaves behind; a disabled caption takes no clicks.
    m_grid->tabStripClick(1);
    // Stands in for the suppression left behind by a right click.
    m_monitor->setSuppressStripClick(1);
    QTest::mouseClick(m_grid->stripLabel(1), Qt::LeftButton);
    // Slot 1 starts disabled, so the click does not reach the monitor and the suppression stays.
    QCOMPARE(m_monitor->suppressStripClick(), 1);

    StripCellView view = m_monitor->cell(1);
    view.enabled = true;
    m_monitor->setCellView(1, view);
    QTest::mouseClick(m_grid->stripLabel(1), Qt::LeftButton);
    // Once enabled, the click reaches the monitor, which clears the suppression.
    QCOMPARE(m_monitor->suppressStripClick(), 0);

    // A right click asks for the strip's list; its own release takes back
    // the suppression its press set, so it never toggles the repeater and
    // the next left click goes through.
    QSignalSpy requested(m_grid, &StripGridView::stripListRequested);
    QTest::mousePress(m_grid->stripLabel(1), Qt::RightButton);
    // The right press alone sets the suppression.
    QCOMPARE(m_monitor->suppressStripClick(), 1);
    QTest::mouseRelease(m_grid->stripLabel(1), Qt::RightButton);
    QCOMPARE(m_monitor->suppressStripClick(), 0);
    QCOMPARE(requested.size(), 1);
    // The signal carries the strip number, here 1.
    QCOMPARE(requested[0][0].toInt(), 1);
}

QTEST_MAIN(TestStripGrid)
#include "tst_stripgrid.moc"
