/*
 * Drives the load screen through LoadScreenProgress the way the database reader uses it: showing
 * and hiding the window, the record counter and the progress bar, and asking the club question in
 * MessageBoxWindow. Each test gets a fresh window, box and progress object from init, and cleanup
 * destroys them in reverse order of creation. The paint test counts the record label's paints with
 * an event filter and bounds them by the elapsed time. The club test writes a small data folder,
 * runs a DatabaseReader over it, and answers the question from inside the box's waitStarted
 * signal.
 */
#include "core/database/database.h"
#include "gui/app/messagebox.h"
#include "gui/database/loadscreen.h"
#include "gui/database/loadscreenprogress.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Counts the paints of one widget.
class PaintCounter final : public QObject
{
public:
    // Installing itself as the widget's event filter is the whole set-up; no parent is given, so
    // whoever declares the counter decides how long it keeps counting.
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false passes every event on, paints included, so counting does not change what
        // the widget draws.
        return false;
    }
};

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when the file opens and every byte is written; a short write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// How the club question is answered in a data row: by either button, or by letting the automatic
// OK act.
enum class Answer
{
    FirstButton,
    SecondButton,
    NoAnswerInTime
};

} // namespace

// The progress window and the club question as the reader uses them.
class TestDatabaseLoadScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void designState();
    void recordNumberIsPaintedSparingly();
    void progressBar();
    void clubQuestionInTheOwnMessageBox_data();
    void clubQuestionInTheOwnMessageBox();

private:
    std::unique_ptr<LoadScreen> m_window;
    std::unique_ptr<MessageBoxWindow> m_box;
    std::unique_ptr<LoadScreenProgress> m_progress;
};

void TestDatabaseLoadScreen::init()
{
    m_window = std::make_unique<LoadScreen>(ScreenMetrics{});
    m_box = std::make_unique<MessageBoxWindow>(ScreenMetrics{});
    // The callback reads m_box each time it is called, so the progress object does not keep its
    // own copy of the box pointer.
    m_progress = std::make_unique<LoadScreenProgress>(*m_window, [this] { return m_box.get(); });
}

void TestDatabaseLoadScreen::cleanup()
{
    // The progress object goes first, since it holds a reference to the window and a callback that
    // reads m_box.
    m_progress.reset();
    m_box.reset();
    m_window.reset();
}

void TestDatabaseLoadScreen::designState()
{
    QCOMPARE(m_window->windowTitle(), u"Reading data files..."_s);
    QCOMPARE(m_window->lblRecordType()->text(), u"Reading record: "_s);
    QCOMPARE(m_window->cmdAbortUpdate()->text(), u"Abort"_s);
    QVERIFY(!m_window->isVisible());

    // Showing the window with a message reveals only the wait text; the counter, bar and Abort
    // button stay hidden until asked for.
    m_progress->showProgressWindow(u"Reading Data Files... please wait."_s);
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_window->lblWaitScreen()->text(), u"Reading Data Files... please wait."_s);
    for (QWidget *hidden :
         std::initializer_list<QWidget *>{m_window->lblRecordType(), m_window->lblRecordNum(),
                                          m_window->progressBar1(), m_window->cmdAbortUpdate()})
        QVERIFY(hidden->isHidden());

    m_progress->setRecordCounterVisible(true);
    QVERIFY(m_window->lblRecordType()->isVisible());
    QVERIFY(m_window->lblRecordNum()->isVisible());
    m_progress->hideProgressWindow();
    QVERIFY(!m_window->isVisible());
}

void TestDatabaseLoadScreen::recordNumberIsPaintedSparingly()
{
    m_progress->showProgressWindow(u"Reading Data Files... please wait."_s);
    m_progress->setRecordCounterVisible(true);
    // The reader pumps the events once before the first record.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QLabel *number = m_window->lblRecordNum();
    // Counting starts after the window is exposed, so the paints of the first showing are not
    // counted.
    PaintCounter counter(number);

    constexpr int kRecords = 20000;
    QElapsedTimer clock;
    clock.start();
    // Twenty thousand updates in a tight loop, with no event processing in between.
    for (int record = 1; record <= kRecords; ++record)
        m_progress->showRecordCount(record);
    const qint64 elapsed = clock.elapsed();
    QVERIFY(counter.paints >= 1);
    // However quickly the records come: painting is a round trip to the
    // display server, which the time between paints keeps rare.
    const qint64 allowed = elapsed / LoadScreenProgress::kRecordPaintIntervalMs + 2;
    // The bound grows with the time taken: for example, 300 ms elapsed with a 50 ms interval would
    // allow 300 / 50 + 2 = 8 paints, however many records went by.
    QVERIFY2(counter.paints <= allowed, qPrintable(u"%1 paints"_s.arg(counter.paints)));

    // The last number shows once the reader pumps the events.
    m_progress->pumpEvents();
    // The throttled label still reaches the final count, so holding back paints never loses the
    // last number.
    QCOMPARE(number->text(), QString::number(kRecords));
    // The club file counts from 1 again, which shows at once.
    m_progress->showRecordCount(1);
    QCOMPARE(number->text(), u"1"_s);
}

void TestDatabaseLoadScreen::progressBar()
{
    m_progress->showProgressWindow(u"x"_s);
    QProgressBar *bar = m_window->progressBar1();
    // Showing the bar sets its maximum to the given count and starts the value at 0.
    m_progress->showProgressBar(40);
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->maximum(), 40);
    QCOMPARE(bar->value(), 0);
    m_progress->setProgressValue(17);
    QCOMPARE(bar->value(), 17);
    m_progress->hideProgressBar();
    QVERIFY(bar->isHidden());
    // Showing the window again hides a bar left over.
    m_progress->showProgressBar(3);
    m_progress->showProgressWindow(u"x"_s);
    QVERIFY(bar->isHidden());
}

void TestDatabaseLoadScreen::clubQuestionInTheOwnMessageBox_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("extracted");

    // The first button is Skip, so the club file keeps its one club; Extract adds the fencers'
    // other club; an unanswered wait ends like Skip.
    QTest::newRow("Skip") << Answer::FirstButton << false;
    QTest::newRow("Extract") << Answer::SecondButton << true;
    QTest::newRow("no answer in time") << Answer::NoAnswerInTime << false;
}

void TestDatabaseLoadScreen::clubQuestionInTheOwnMessageBox()
{
    QFETCH(Answer, answer);
    QFETCH(bool, extracted);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path() + u'/';
    // The club file lists only Club A, so an extraction has Club B to add, and the club count
    // shows whether it ran.
    QVERIFY(writeBytes(folder + u"fencers.csv"_s,
                       "Last Name,First Name,Middle Name,Club Name,Club Abrev,Country\r\n"
                       "Smith,John,,Club A,CA,France\r\n"
                       "Jones,Mary,,Club B,CB,Wales\r\n"));
    QVERIFY(writeBytes(folder + u"clubs.csv"_s, "Club Name,Club Abrev\r\nClub A,A\r\n"));

    // What the windows show while the question waits.
    bool armed = false;
    bool windowShown = false;
    bool counterShown = true;
    QString message, prompt, title, first, second;
    QRect progressFrame, boxFrame;
    // The lambda captures locals by reference and runs during reader.run(), while they are alive;
    // it records both windows as they are while the question waits, then answers the box from
    // inside that wait.
    connect(m_box.get(), &MessageBoxWindow::waitStarted, this, [&] {
        progressFrame = m_window->frameGeometry();
        boxFrame = m_box->frameGeometry();
        armed = m_box->isAutoOkArmed();
        windowShown = m_window->isVisible();
        counterShown = m_window->lblRecordNum()->isVisible();
        message = m_window->lblWaitScreen()->text();
        prompt = m_box->messageLabel()->text();
        title = m_box->windowTitle();
        first = m_box->okButton()->text();
        second = m_box->cancelButton()->text();
        switch (answer) {
        case Answer::FirstButton:
            m_box->okButtonClick();
            break;
        case Answer::SecondButton:
            m_box->cancelButtonClick();
            break;
        case Answer::NoAnswerInTime:
            // Drives the box's automatic OK as if nobody had answered in time.
            m_box->autoOkTick();
            break;
        }
    });

    Database database;
    DatabaseReader reader(database, folder, *m_progress);
    reader.run();

    QVERIFY(reader.clubQuestionAsked());
    QVERIFY(armed);
    QVERIFY(windowShown);
    // The record counter is hidden while the question is asked.
    QVERIFY(!counterShown);
    QCOMPARE(message, u"Extracting and Merging Club Data from Fencer database... please wait."_s);
    QCOMPARE(prompt, u"Do you want to skip this ?"_s);
    QCOMPARE(title, u"Skip Club data extraction from fencer info?"_s);
    QCOMPARE(first, u"Skip"_s);
    QCOMPARE(second, u"Extract"_s);
    // The question leaves the progress text readable.
    QVERIFY(!progressFrame.isEmpty());
    // Frames, not client areas, are compared, so the title bars count toward an overlap.
    QVERIFY2(!boxFrame.intersects(progressFrame), qPrintable(u"box %1,%2 %3x%4 over window %5,%6 %7x%8"_s
        .arg(boxFrame.x()).arg(boxFrame.y()).arg(boxFrame.width()).arg(boxFrame.height())
        .arg(progressFrame.x()).arg(progressFrame.y()).arg(progressFrame.width()).arg(progressFrame.height())));

    // Two clubs only when the second button was pressed; a skip or an expired wait leaves the club
    // file's one.
    QCOMPARE(database.clubs().count(), extracted ? 2 : 1);
    // Once run() returns, both windows are hidden, whatever the answer was.
    QVERIFY(!m_window->isVisible());
    QVERIFY(!m_box->isVisible());
}

QTEST_MAIN(TestDatabaseLoadScreen)
#include "tst_databaseloadscreen.moc"
