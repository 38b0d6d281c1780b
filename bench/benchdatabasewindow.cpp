/*
 * Builds a top-level widget sized from the main window's design size in twips, puts the program's
 * DatabasePanel in it, and counts paint events that reach the three list views' viewports through
 * an event filter. settle() flushes posted events twice so delayed layouts and the paints they
 * post both run before a measurement. takeListPaints() reads the count and resets it.
 * runBenchmarks() initialises Google Benchmark, chooses the offscreen platform unless one is set,
 * creates the QApplication, and hides one repeated offscreen warning by chaining to the handler it
 * replaces.
 */
#include "benchdatabasewindow.h"

#include "gui/app/mainwindow.h"
#include "gui/database/databaselistview.h"
#include "gui/database/databasepanel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace benchdb {

namespace {

// The handler that was installed before dropRaiseWarnings; every other message is passed on to it.
QtMessageHandler g_standardHandler = nullptr;

// The offscreen platform says so each time the progress window is raised.
void dropRaiseWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(u"This plugin does not support raise()"))
        return;
    if (g_standardHandler)
        g_standardHandler(type, context, message);
}

} // namespace

DatabaseWindow::DatabaseWindow(Database &database, const DataFolders &folders, Visibility visibility)
{
    const ScreenMetrics metrics;
    // The panel is given a reference to this finder. m_pictures is declared before m_window, so it
    // is destroyed after the window and the panel inside it.
    m_pictures = std::make_unique<PictureFinder>(folders);
    m_window = std::make_unique<QWidget>();
    m_window->resize(metrics.toPixelsX(MainWindow::kWidthTwips), metrics.toPixelsY(MainWindow::kHeightTwips));
    // The panel is a child of m_window and is deleted with it; m_panel only points at it.
    m_panel = new DatabasePanel(database, folders, *m_pictures, m_window.get(), metrics);
    m_panel->setUpColumns();
    for (DatabaseListView *list :
         {m_panel->lvwFencerData(), m_panel->lvwClubData(), m_panel->lvwCountryData()})
        list->viewport()->installEventFilter(this);
    if (visibility == Shown)
        show();
    // Paints caused by the constructor's show() are not counted.
    m_listPaints = 0;
}

void DatabaseWindow::show()
{
    m_window->show();
    settle();
}

DatabaseWindow::~DatabaseWindow() = default;

void DatabaseWindow::settle()
{
    // A delayed layout posts the paint it needs, hence the second round.
    for (int round = 0; round < 2; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

qint64 DatabaseWindow::takeListPaints()
{
    // Returns the count and zeroes it in one step, so no paint is counted twice.
    return std::exchange(m_listPaints, 0);
}

bool DatabaseWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint)
        ++m_listPaints;
    // The filter only counts: every event still reaches its viewport.
    return QObject::eventFilter(watched, event);
}

int runBenchmarks(int argc, char **argv, const std::function<void()> &beforeQuit)
{
    benchmark::Initialize(&argc, argv);
    // Returns 1 when an argument is not known to Google Benchmark.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Set before QApplication exists, because the platform plugin is chosen when the application
    // is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_standardHandler = qInstallMessageHandler(dropRaiseWarnings);
    benchmark::RunSpecifiedBenchmarks();
    // Runs while app is still alive, so widgets kept between benchmarks can be destroyed while
    // they still have their application.
    if (beforeQuit)
        beforeQuit();
    benchmark::Shutdown();
    return 0;
}

} // namespace benchdb
