#include "core/strips/stripmonitor.h"
#include "gui/strips/stripgridview.h"
#include "platform/epollstripsockets.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

using namespace Qt::StringLiterals;

class TestStripGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void cellsShowTheMonitor();
    void tabClickSwitchesOnlyFromAnotherTab();
    void panelsToggle();
    void selectListsOfferTheSchemesNumbers();
    void labelClickReachesTheMonitor();

private:
    std::unique_ptr<StripMonitor> m_monitor;
    std::unique_ptr<QWidget> m_window;
    StripGridView *m_grid = nullptr;
};

void TestStripGrid::init()
{
    // No ports are bound here: the grid only shows what the monitor holds.
    m_monitor = std::make_unique<StripMonitor>(std::make_unique<EpollStripSockets>(), QStringList());
    m_monitor->callFlasher().stop();
    m_monitor->fillStripSelectLists();
    m_window = std::make_unique<QWidget>();
    m_window->resize(1100, 750);
    m_grid = new StripGridView(*m_monitor, nullptr, m_window.get(), ScreenMetrics{});
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestStripGrid::cleanup()
{
    m_window.reset();
    m_monitor.reset();
}

void TestStripGrid::cellsShowTheMonitor()
{
    QCOMPARE(m_grid->stripLabel(1)->text(), u"1"_s);
    QCOMPARE(m_grid->stripLabel(65)->text(), u"Podium"_s);
    QCOMPARE(m_grid->stripLabel(80)->text(), u"Select"_s);
    QVERIFY(!m_grid->stripLabel(1)->isEnabled());
    QVERIFY(m_grid->techMarker(1)->isHidden());
    QVERIFY(m_grid->boutsLabel(1)->isHidden());
    QCOMPARE(m_grid->stripLabel(1)->font().pointSizeF(), 32.25);
    QCOMPARE(m_grid->stripLabel(70)->font().pointSizeF(), 14.25);
    QCOMPARE(m_grid->stripLabel(75)->font().pointSizeF(), 12.0);

    StripCellView view = m_monitor->cell(3);
    view.caption = u"S"_s;
    view.enabled = true;
    view.medMarkerVisible = true;
    view.boutsVisible = true;
    view.boutsToGo = u"4"_s;
    view.backColour = QColor(0x80, 0x80, 0xFF);
    m_monitor->setCellView(3, view);
    QCOMPARE(m_grid->stripLabel(3)->text(), u"S"_s);
    QVERIFY(m_grid->stripLabel(3)->isEnabled());
    QVERIFY(!m_grid->medMarker(3)->isHidden());
    QVERIFY(m_grid->techMarker(3)->isHidden());
    QVERIFY(!m_grid->boutsLabel(3)->isHidden());
    QCOMPARE(m_grid->toGoLabel(3)->text(), u"4"_s);
    QCOMPARE(m_grid->stripLabel(3)->palette().color(QPalette::Window), QColor(0x80, 0x80, 0xFF));
}

void TestStripGrid::tabClickSwitchesOnlyFromAnotherTab()
{
    QCOMPARE(m_grid->currentTab(), 1);
    QCOMPARE(m_grid->visiblePage(), 0);
    m_grid->tabStripClick(2);
    QCOMPARE(m_grid->visiblePage(), 1);
    QCOMPARE(m_grid->currentTab(), 2);

    // The competitor tabs wrote 2 into the shared field: a click on strip tab 2
    // does not switch; another tab and back does.
    m_grid->tabStripClick(1);
    m_grid->setCurrentTab(2);
    m_grid->tabStripClick(2);
    QCOMPARE(m_grid->visiblePage(), 0);
    m_grid->tabStripClick(5);
    QCOMPARE(m_grid->visiblePage(), 4);
    QVERIFY(m_grid->selectList(0)->isVisible());
}

void TestStripGrid::panelsToggle()
{
    m_grid->cmdShowCallLogClick();
    QVERIFY(m_grid->txtCallLog()->isVisible());
    QVERIFY(!m_grid->tabStrip()->isVisible());
    QVERIFY(!m_grid->cmdShowIpTable()->isVisible());
    QCOMPARE(m_grid->cmdShowCallLog()->text(), u"Hide Call Log"_s);
    QCOMPARE(m_grid->txtCallLog()->toPlainText(), u"Tech Call and Med Call Log:\n"_s);
    Q_EMIT m_monitor->callLogAppended(u"Med to Strip 3 14:05:09\r\n"_s);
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
    QVERIFY(m_grid->txtIpData()->toPlainText().startsWith(u"\nStrip # 1 IP = Not Present\nStrip # 2"_s));
    m_grid->cmdShowIpTableClick();
    QVERIFY(!m_grid->txtIpData()->isVisible());
    QCOMPARE(m_grid->cmdShowIpTable()->text(), u"Show IP Data"_s);
    QVERIFY(m_grid->cmdShowCallLog()->isVisible());
}

void TestStripGrid::selectListsOfferTheSchemesNumbers()
{
    QComboBox *list = m_grid->selectList(2);
    QCOMPARE(list->count(), 63 + 504);
    QCOMPARE(list->currentIndex(), -1);
    m_monitor->cboStripSelectClick(5, 600);
    m_monitor->cboStripSelectClick(2, 600);
    QCOMPARE(m_grid->selectList(5)->currentText(), u"600"_s);
    QCOMPARE(list->currentIndex(), -1);

    m_monitor->optUsePodsClick();
    QCOMPARE(list->count(), 40 + 504);
    QCOMPARE(list->itemText(0), u"288"_s);
    QCOMPARE(m_grid->selectList(5)->currentIndex(), -1);
    QCOMPARE(m_grid->stripLabel(5)->text(), u"B1"_s);
}

void TestStripGrid::labelClickReachesTheMonitor()
{
    // The click reaches the monitor, seen here by its clearing the suppression
    // a right click leaves behind; a disabled caption takes no clicks.
    m_grid->tabStripClick(1);
    m_monitor->setSuppressStripClick(1);
    QTest::mouseClick(m_grid->stripLabel(1), Qt::LeftButton);
    QCOMPARE(m_monitor->suppressStripClick(), 1);

    StripCellView view = m_monitor->cell(1);
    view.enabled = true;
    m_monitor->setCellView(1, view);
    QTest::mouseClick(m_grid->stripLabel(1), Qt::RightButton);
    QCOMPARE(m_monitor->suppressStripClick(), 1);
    QTest::mouseClick(m_grid->stripLabel(1), Qt::LeftButton);
    QCOMPARE(m_monitor->suppressStripClick(), 0);
}

QTEST_MAIN(TestStripGrid)
#include "tst_stripgrid.moc"
