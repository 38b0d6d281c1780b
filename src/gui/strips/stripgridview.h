#pragma once

#include "core/app/screenmetrics.h"
#include "core/strips/stripnumbering.h"

#include <QFont>
#include <QLabel>
#include <QObject>
#include <QSizeF>

#include <array>
#include <deque>

class QButtonGroup;
class QComboBox;
class QFrame;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabBar;
class DoubleStripReceiver;
class StripMonitor;

// A strip caption that reports which mouse button clicked it, a press of
// the right button alone, and a list dropped on it from the list picker
// (only drags that carry the picker's own type are taken).
class StripLabel final : public QLabel
{
    Q_OBJECT

public:
    explicit StripLabel(QWidget *parent = nullptr);

Q_SIGNALS:
    void clicked(Qt::MouseButton button);
    void rightPressed();
    void listDropped();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

// The strip grid on the main window: the numbering scheme, the tab strip
// with its five pages of slot cells, the legend, the select lists, and the
// call log and address table panels. It shows what the monitor holds and
// hands clicks to it.
class StripGridView final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StripGridView)

public:
    // Builds the controls on the main window, at their design places. The
    // double-strip port box appears when a receiver is given.
    StripGridView(StripMonitor &monitor, DoubleStripReceiver *doubleStrip, QWidget *mainWindow,
                  const ScreenMetrics &metrics);

    // The main window's load: the double-strip socket listens on its design port.
    void bindDoubleStripPort();
    QComboBox *cboDsPort() const { return m_cboDsPort; }
    void cboDsPortValidate();

    // The last selected tab of the strip and competitor tab strips; 1 at load.
    int currentTab() const { return m_currentTab; }
    void setCurrentTab(int tab) { m_currentTab = tab; }
    // Selects strip tab 1..5: it becomes the current tab and its page shows.
    // Every way of selecting a tab (click, wheel, keys) ends here.
    void tabStripClick(int tab);
    // Shows the selected tab's page, and only that one.
    void showSelectedPage();
    int visiblePage() const;

    StripLabel *stripLabel(int slot) const { return m_cells[static_cast<std::size_t>(slot)].caption; }
    QLabel *techMarker(int slot) const { return m_cells[static_cast<std::size_t>(slot)].tech; }
    QLabel *medMarker(int slot) const { return m_cells[static_cast<std::size_t>(slot)].med; }
    QLabel *boutsLabel(int slot) const { return m_cells[static_cast<std::size_t>(slot)].bouts; }
    QLabel *toGoLabel(int slot) const { return m_cells[static_cast<std::size_t>(slot)].toGo; }
    QComboBox *selectList(int list) const { return m_selectLists[static_cast<std::size_t>(list)]; }
    QTabBar *tabStrip() const { return m_tabStrip; }
    QRadioButton *optStripNumbers() const { return m_optStripNumbers; }
    QRadioButton *optUsePods() const { return m_optUsePods; }
    QPushButton *cmdShowCallLog() const { return m_cmdShowCallLog; }
    QPushButton *cmdShowIpTable() const { return m_cmdShowIpTable; }
    QPlainTextEdit *txtCallLog() const { return m_txtCallLog; }
    QPlainTextEdit *txtIpData() const { return m_txtIpData; }
    QLabel *legendTechMarker() const { return m_legendTech; }
    QLabel *legendMedMarker() const { return m_legendMed; }

    void cmdShowCallLogClick();
    void cmdShowIpTableClick();

Q_SIGNALS:
    // A list from the picker was dropped on a slot's caption.
    void listDropped(int slot);
    // The right button alone was pressed on a slot's caption.
    void stripListRequested(int slot);

private:
    struct Cell
    {
        StripLabel *caption = nullptr;
        QFont captionFont;  // the design font; a long caption gets a smaller one
        QSizeF captionRoom; // above the bouts labels, or above a select slot's list
        QLabel *bouts = nullptr;
        QLabel *toGo = nullptr;
        QLabel *tech = nullptr;
        QLabel *med = nullptr;
    };

    void buildPages(QWidget *mainWindow);
    void buildLegend(QWidget *mainWindow);
    void buildPanels(QWidget *mainWindow);
    void refreshCell(int slot);
    void refreshLegend();
    void refreshSelectLists();
    void appendCallLogLine(const QString &line);
    void selectListActivated(int list);

    StripMonitor &m_monitor;
    const ScreenMetrics m_metrics;
    std::array<Cell, kStripTableSize> m_cells{};
    std::array<QFrame *, 5> m_pages{};
    std::array<QComboBox *, kSelectListCount> m_selectLists{};
    QTabBar *m_tabStrip = nullptr;
    QRadioButton *m_optStripNumbers = nullptr;
    QRadioButton *m_optUsePods = nullptr;
    QFrame *m_legend = nullptr;
    QLabel *m_legendTech = nullptr;
    QLabel *m_legendMed = nullptr;
    QPushButton *m_cmdShowCallLog = nullptr;
    QPushButton *m_cmdShowIpTable = nullptr;
    QPlainTextEdit *m_txtCallLog = nullptr;
    QPlainTextEdit *m_txtIpData = nullptr;
    DoubleStripReceiver *m_doubleStrip = nullptr;
    QComboBox *m_cboDsPort = nullptr;
    std::deque<int> m_callLogLineLengths; // in the panel, oldest first
    int m_currentTab = 1;
    bool m_fillingSelectLists = false;
};
