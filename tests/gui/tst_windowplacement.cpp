// Where the program places its windows, under a real window manager: openbox
// on an Xvfb display of the test's own, started by
// tests/scripts/window-manager.sh. Places are measured on the X server,
// frames included.
#include "core/pictures/graphicsplaces.h"
#include "core/pictures/picturesync.h"
#include "gui/app/framewindow.h"
#include "gui/app/mainwindow.h"
#include "gui/pictures/graphicslocationswindow.h"
#include "gui/pictures/syncgraphicswindow.h"
#include "support/framedonscreen.h"
#include "support/missingcomponent.h"

#include <QScreen>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class TestWindowPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void graphicsLocationsCentredOverTheMainWindow_data();
    void graphicsLocationsCentredOverTheMainWindow();
    void synchronisationCentredOverTheMainWindow_data();
    void synchronisationCentredOverTheMainWindow();
};

namespace {

constexpr int kDeadlineMs = 20000;

} // namespace

void TestWindowPlacement::initTestCase()
{
    SKIP_WITHOUT_WINDOW_MANAGER();
}

namespace {

// The frame window's outside moved to a place, once the window manager has
// framed it; where it ends up, frame included.
QRect placeFrame(FrameWindow &frame, QPoint frameAt)
{
    frame.show();
    if (!QTest::qWaitFor([&] { return framedOnScreen(&frame).isValid(); }, kDeadlineMs) ||
        !QTest::qWaitFor([&] { return frame.frameGeometry() == framedOnScreen(&frame); }, kDeadlineMs))
        return {};
    // Moved once framed: the window manager brings a window that it maps
    // partly off the screen back onto it, but leaves a later move alone.
    frame.move(frameAt);
    if (!QTest::qWaitFor([&] { return framedOnScreen(&frame).topLeft() == frameAt; }, kDeadlineMs))
        return {};
    return framedOnScreen(&frame);
}

// Where a window of this outside size belongs: centred over a rectangle,
// moved as little as it takes to be inside the available area.
QRect centredInside(QSize outer, const QRect &over, const QRect &area)
{
    QRect expected(QPoint(), outer);
    expected.moveCenter(over.center());
    expected.moveLeft(std::max(area.left(), std::min(expected.left(), area.right() + 1 - outer.width())));
    expected.moveTop(std::max(area.top(), std::min(expected.top(), area.bottom() + 1 - outer.height())));
    return expected;
}

} // namespace

void TestWindowPlacement::graphicsLocationsCentredOverTheMainWindow_data()
{
    QTest::addColumn<QPoint>("frameAt"); // the frame window's outside
    QTest::addColumn<bool>("onScreen");  // whether centring keeps it on the screen

    QTest::newRow("middle of the screen") << QPoint(120, 150) << true;
    QTest::newRow("near the top left") << QPoint(0, 0) << true;
    QTest::newRow("hanging over the right edge") << QPoint(900, 150) << false;
    QTest::newRow("hanging over the bottom") << QPoint(120, 900) << false;
}

void TestWindowPlacement::graphicsLocationsCentredOverTheMainWindow()
{
    QFETCH(QPoint, frameAt);
    QFETCH(bool, onScreen);

    // As the program holds them: the main window inside the frame window.
    const ScreenMetrics metrics;
    FrameWindow frame(metrics);
    auto *main = new QWidget;
    frame.adoptMainWindow(main, MainWindow::kWidthTwips, MainWindow::kHeightTwips);
    frame.show();
    QTRY_VERIFY_WITH_TIMEOUT(framedOnScreen(&frame).isValid(), kDeadlineMs);
    QTRY_COMPARE_WITH_TIMEOUT(frame.frameGeometry(), framedOnScreen(&frame), kDeadlineMs);
    // Moved once framed: the window manager brings a window that it maps
    // partly off the screen back onto it, but leaves a later move alone.
    frame.move(frameAt);
    QTRY_COMPARE_WITH_TIMEOUT(framedOnScreen(&frame).topLeft(), frameAt, kDeadlineMs);
    const QRect over = framedOnScreen(&frame);

    GraphicsPlaces places(nullptr, nullptr);
    GraphicsLocationsWindow window(places, metrics, main);
    window.showOver(main);
    // Framed, with a caption above it.
    QTRY_VERIFY_WITH_TIMEOUT(framedOnScreen(&window).height() > window.height(), kDeadlineMs);
    const QSize outer = framedOnScreen(&window).size();

    QRect expected(QPoint(), outer);
    expected.moveCenter(over.center());
    const QRect area = window.screen()->availableGeometry();
    QCOMPARE(area.contains(expected), onScreen);
    expected.moveLeft(std::min(expected.left(), area.right() + 1 - outer.width()));
    expected.moveTop(std::min(expected.top(), area.bottom() + 1 - outer.height()));
    QTRY_COMPARE_WITH_TIMEOUT(framedOnScreen(&window), expected, kDeadlineMs);
    QCOMPARE(window.frameGeometry(), expected);
}

void TestWindowPlacement::synchronisationCentredOverTheMainWindow_data()
{
    QTest::addColumn<QPoint>("frameAt");
    QTest::newRow("middle of the screen") << QPoint(120, 150);
    QTest::newRow("near the bottom right") << QPoint(700, 500);
    QTest::newRow("hanging over the bottom") << QPoint(120, 900);
}

void TestWindowPlacement::synchronisationCentredOverTheMainWindow()
{
    // A large window the window manager would place where it likes, partly
    // off the screen at times: the program puts it over the main window.
    QFETCH(QPoint, frameAt);
    const ScreenMetrics metrics;
    FrameWindow frame(metrics);
    auto *main = new QWidget;
    frame.adoptMainWindow(main, MainWindow::kWidthTwips, MainWindow::kHeightTwips);
    const QRect over = placeFrame(frame, frameAt);
    QVERIFY(over.isValid());

    GraphicsPlaces places(nullptr, nullptr);
    PictureSync sync(nullptr, nullptr);
    SyncGraphicsWindow window(sync, places, DataFolders{}, metrics, main);
    window.showAgain();
    QTRY_VERIFY_WITH_TIMEOUT(framedOnScreen(&window).height() > window.height(), kDeadlineMs);
    const QRect area = window.screen()->availableGeometry();
    const QRect expected = centredInside(framedOnScreen(&window).size(), over, area);
    QVERIFY(area.contains(expected));
    QTRY_COMPARE_WITH_TIMEOUT(framedOnScreen(&window), expected, kDeadlineMs);
}

QTEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
