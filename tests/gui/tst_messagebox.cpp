/*
 * Drives MessageBoxWindow's blocking question from start to finish. Each test calls ask(), which
 * hooks the box's waitStarted signal so that an action is queued and runs inside the wait. ask()
 * then returns the number that showMessageBox gives back. The actions answer by clicking, closing
 * the window or calling the box's handlers directly. The tests check the answer (1 for the first
 * button, 2 for the second or for closing), the captions and title, the automatic answer, nested
 * questions, ignored keys and the focus styling.
 */
#include "gui/app/messagebox.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

class TestMessageBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void answers_data();
    void answers();
    void captionsAndTitle_data();
    void captionsAndTitle();
    void automaticAnswerAfterFiveSeconds();
    void clickDoesNotDisarmAutomaticAnswer();
    void nestedCallSharesTheAnswer();
    void keysAreDiscarded();
    void staysOnTopAndFocusTurnsBold();

private:
    // Runs action once the box waits, then asks the question.
    int ask(const std::function<void()> &action, const QString &first = u"Skip"_s,
            const QString &second = u"Extract"_s, const QString &title = u"Question"_s);

    // Built fresh by init and deleted by cleanup around every test function and data row, so an
    // armed automatic answer or a stored result never carries over to the next run.
    MessageBoxWindow *m_box = nullptr;
};

void TestMessageBox::init()
{
    m_box = new MessageBoxWindow(ScreenMetrics{});
}

void TestMessageBox::cleanup()
{
    delete m_box;
    m_box = nullptr;
}

int TestMessageBox::ask(const std::function<void()> &action, const QString &first, const QString &second,
                        const QString &title)
{
    // The connection is held through a shared pointer so the lambda can reach and cut its own
    // connection; the lambda's captured copy keeps it alive after ask returns.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(m_box, &MessageBoxWindow::waitStarted, this, [action, connection] {
        // Cut on the first emission so the action runs only once; in the nested test the inner ask
        // makes the box wait again, and without this the outer action would be queued a second
        // time.
        QObject::disconnect(*connection);
        // Queued with a zero delay rather than called here, so it runs from the events processed
        // while showMessageBox waits, after the emission has returned.
        QTimer::singleShot(0, action);
    });
    // Blocks until an answer is given and returns it; the prompt is the same for every question,
    // which lets tests compare the label against it.
    return m_box->showMessageBox(u"Do you want to skip this ?"_s, first, second, title);
}

void TestMessageBox::answers_data()
{
    QTest::addColumn<int>("how");
    QTest::addColumn<int>("result");
    // how 0 clicks the first button and expects 1, how 1 clicks the second and expects 2, and how
    // 2 closes the window, which answers the same as the second button.
    QTest::newRow("first button") << 0 << 1;
    QTest::newRow("second button") << 1 << 2;
    QTest::newRow("window closed") << 2 << 2;
}

void TestMessageBox::answers()
{
    QFETCH(int, how);
    QFETCH(int, result);
    const int answer = ask([this, how] {
        QVERIFY(m_box->isVisible());
        // kWaiting is the result while no answer has been given yet.
        QCOMPARE(m_box->messageResult(), MessageBoxWindow::kWaiting);
        if (how == 0)
            QTest::mouseClick(m_box->okButton(), Qt::LeftButton);
        else if (how == 1)
            QTest::mouseClick(m_box->cancelButton(), Qt::LeftButton);
        else
            m_box->close();
    });
    QCOMPARE(answer, result);
    QVERIFY(!m_box->isVisible());
    // Once answered, the box is hidden and no longer bringing itself to the front.
    QVERIFY(!m_box->isBringingToFront());
}

void TestMessageBox::captionsAndTitle_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("firstShown");
    QTest::addColumn<bool>("secondShown");
    QTest::addColumn<QString>("shownFirst");
    QTest::addColumn<QString>("shownSecond");
    QTest::addColumn<QString>("shownTitle");

    QTest::newRow("given") << u"Skip"_s << u"Extract"_s << u"Skip it?"_s << true << true << u"Skip"_s
                           << u"Extract"_s << u"Skip it?"_s;
    // Empty captions and an empty title fall back to defaults: Ok, Cancel and a fixed title.
    QTest::newRow("empty") << u""_s << u""_s << u""_s << true << true << u"Ok"_s << u"Cancel"_s
                           << u"Strip Monitor"_s;
    // A caption of exactly one space hides that button while its text stays a space; the last row
    // shows that two spaces still make a visible caption.
    QTest::newRow("second hidden") << u"Go"_s << u" "_s << u"T"_s << true << false << u"Go"_s << u" "_s
                                   << u"T"_s;
    QTest::newRow("both hidden") << u" "_s << u" "_s << u"T"_s << false << false << u" "_s << u" "_s
                                 << u"T"_s;
    QTest::newRow("two blanks are a caption")
        << u"  "_s << u"No"_s << u"T"_s << true << true << u"  "_s << u"No"_s << u"T"_s;
}

void TestMessageBox::captionsAndTitle()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, title);
    QFETCH(bool, firstShown);
    QFETCH(bool, secondShown);
    QFETCH(QString, shownFirst);
    QFETCH(QString, shownSecond);
    QFETCH(QString, shownTitle);

    const int answer = ask(
        [&] {
            QCOMPARE(m_box->okButton()->isVisible(), firstShown);
            QCOMPARE(m_box->cancelButton()->isVisible(), secondShown);
            QCOMPARE(m_box->okButton()->text(), shownFirst);
            QCOMPARE(m_box->cancelButton()->text(), shownSecond);
            QCOMPARE(m_box->windowTitle(), shownTitle);
            QCOMPARE(m_box->messageLabel()->text(), u"Do you want to skip this ?"_s);
            // With no button to press, only closing the window answers.
            m_box->close();
        },
        first, second, title);
    // Closing answers 2 whatever captions were given.
    QCOMPARE(answer, 2);
}

void TestMessageBox::automaticAnswerAfterFiveSeconds()
{
    m_box->armAutoOk();
    QVERIFY(m_box->isAutoOkArmed());
    // Driven by the timer's handler instead of waiting five seconds.
    const int answer = ask([this] {
        QCOMPARE(m_box->messageResult(), MessageBoxWindow::kWaiting);
        m_box->autoOkTick();
    });
    // The automatic answer is the first button's, 1, and giving it disarms the timer.
    QCOMPARE(answer, 1);
    QVERIFY(!m_box->isAutoOkArmed());
}

void TestMessageBox::clickDoesNotDisarmAutomaticAnswer()
{
    m_box->armAutoOk();
    // A click answers 2 but leaves the automatic answer armed.
    QCOMPARE(ask([this] { m_box->cancelButtonClick(); }), 2);
    QVERIFY(m_box->isAutoOkArmed());

    // It fires once at its time, answering 1 while the window stays hidden.
    m_box->autoOkTick();
    QCOMPARE(m_box->messageResult(), 1);
    QVERIFY(!m_box->isVisible());
    QVERIFY(!m_box->isAutoOkArmed());
}

void TestMessageBox::nestedCallSharesTheAnswer()
{
    int innerAnswer = 0;
    QString innerPrompt;
    const int outerAnswer = ask([&] {
        // A second question asked by another event while the first waits.
        innerAnswer = ask([&] {
            innerPrompt = m_box->messageLabel()->text();
            // One click ends both waits: the inner and the outer question each come out as 1, and
            // while the inner one waited the label held the same prompt.
            m_box->okButtonClick();
        });
    });
    QCOMPARE(innerAnswer, 1);
    QCOMPARE(outerAnswer, 1);
    QCOMPARE(innerPrompt, u"Do you want to skip this ?"_s);
    QVERIFY(!m_box->isVisible());
}

void TestMessageBox::keysAreDiscarded()
{
    QWidget *focusAtStart = nullptr;
    const int answer = ask([this, &focusAtStart] {
        // The box shows without taking the activation from the window the
        // user works in, so this is the widget that gets the keys once it has it.
        focusAtStart = m_box->focusWidget();
        // Space, Return and Escape go to the window and to both buttons; none of them answers, as
        // the kWaiting check after the loop shows.
        for (QWidget *target : {static_cast<QWidget *>(m_box), static_cast<QWidget *>(m_box->okButton()),
                                static_cast<QWidget *>(m_box->cancelButton())}) {
            QTest::keyClick(target, Qt::Key_Space);
            QTest::keyClick(target, Qt::Key_Return);
            QTest::keyClick(target, Qt::Key_Escape);
        }
        QCOMPARE(m_box->messageResult(), MessageBoxWindow::kWaiting);
        m_box->cancelButtonClick();
    });
    QCOMPARE(answer, 2);
    // The first button is the one holding focus when the question starts.
    QCOMPARE(focusAtStart, m_box->okButton());
}

void TestMessageBox::staysOnTopAndFocusTurnsBold()
{
    // The stay-on-top flag and the show-without-activating attribute are already set before any
    // question is asked.
    QVERIFY(m_box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(m_box->testAttribute(Qt::WA_ShowWithoutActivating));
    const int answer = ask([this] {
        QVERIFY(m_box->isBringingToFront());
        m_box->cancelButton()->setFocus();
        QFocusEvent focusIn(QEvent::FocusIn);
        QFocusEvent focusOut(QEvent::FocusOut);
        // setFocus moves the focus widget, and the FocusIn and FocusOut events are delivered
        // directly, so the font change is checked whether or not the window is active.
        QCoreApplication::sendEvent(m_box->cancelButton(), &focusIn);
        QCoreApplication::sendEvent(m_box->okButton(), &focusOut);
        // The button gaining focus is drawn bold and the one losing it plain.
        QVERIFY(m_box->cancelButton()->font().bold());
        QVERIFY(!m_box->okButton()->font().bold());
        m_box->okButtonClick();
    });
    QCOMPARE(answer, 1);
}

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
