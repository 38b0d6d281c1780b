/*
 * Qt Test checks for RepeaterWindow, run against a real RepeaterState, a SoundBank over SoundSlots
 * and a FakeSoundDevice, and an AppContext with fixed screen metrics. Each test edits the state
 * through editControls or editValues, then calls notifyChanged, setStripCaption,
 * updatePeriodIndicator or a names call. It waits until the window reports no pending refresh,
 * then reads child widgets by object name. The checks cover whether drawing is put off and merged
 * into one pass a frame while shown, caught up on show while hidden, and kept when a close only
 * hides. Volume checks read what the fake device recorded for each sound type's buffer.
 */
#include "core/app/appcontext.h"
#include "core/sound/soundbank.h"
#include "core/strips/repeaterstate.h"
#include "gui/strips/repeaterparts.h"
#include "gui/strips/repeaterwindow.h"
#include "support/fakesounddevice.h"

#include <QElapsedTimer>
#include <QExposeEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Counts the paint events a widget receives.
class PaintCounter final : public QObject
{
public:
    // Paint events seen since the last reset; tests zero it right before the step they measure.
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The comparison adds 1 for a Paint event and 0 for anything else; returning false lets
        // the label still receive and handle the event.
        count += event->type() == QEvent::Paint;
        return false;
    }
};

} // namespace

// init and cleanup run around every test slot, so each test gets a newly built window over a new
// state, bank and fake device.
class TestRepeaterWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void constructingDoesNotShow();
    void controlsSitAtTheirDesignPlaces();
    void stateChangesAreDrawn();
    void hiddenWindowCatchesUpWhenShown();
    void shownWindowDrawsOncePerFrame();
    void longStripTextsShowWhole();
    void scoringDisarmedShowsWholeBetweenTheBars();
    void everyExposureDrawsTheWindowAnew();
    void lampsFollowThePictureChoice();
    void sliderSetsEveryTypeOnlyWhenMoved();
    void keyReleasesAreDiscarded();
    void soundConfigurationButtonCallsBack();
    void frameCloseOnlyHides();

private:
    // Looks the name up among all descendants, frames included; the result is null when no widget
    // has that name.
    template <typename T> T *child(const QString &name) const { return m_window->findChild<T *>(name); }
    // Attenuation the fake device last recorded for the buffer behind a sound type's slot.
    int bufferVolume(int type) const;
    // Shows the window and waits for it to be exposed; false when that times out.
    bool showWindow();
    // Waits for the window to draw what changed, as it does within a frame.
    bool drawn() const
    {
        // Polls for up to 5 s, so a refresh that never happens fails the QVERIFY instead of
        // hanging the test.
        return QTest::qWaitFor([this] { return !m_window->isRefreshPending(); }, 5000);
    }

    AppContext m_context;
    // Construction order in init follows these dependencies: the slots are built on the device,
    // and the bank on the slots.
    std::unique_ptr<FakeSoundDevice> m_device;
    std::unique_ptr<SoundSlots> m_slots;
    std::unique_ptr<SoundBank> m_bank;
    std::unique_ptr<RepeaterState> m_state;
    std::unique_ptr<RepeaterWindow> m_window;
    // Incremented by the callback the window receives at construction.
    int m_configurationCalls = 0;
};

void TestRepeaterWindow::init()
{
    // A fresh context keeps flags such as useNormalLightPictures, which
    // lampsFollowThePictureChoice changes, from carrying over into the next test.
    m_context = AppContext();
    m_context.metrics = ScreenMetrics{15, 15};
    // lampsFollowThePictureChoice dereferences this optional, so it must be filled before the
    // window is built.
    m_context.pictures.emplace();
    m_device = std::make_unique<FakeSoundDevice>();
    m_slots = std::make_unique<SoundSlots>(*m_device);
    m_bank = std::make_unique<SoundBank>(*m_slots);
    m_bank->loadSoundBank(u"/sounds/"_s);
    m_state = std::make_unique<RepeaterState>();
    m_configurationCalls = 0;
    // Built last, because the window holds references to the state, context and bank and takes a
    // callback that counts sound configuration requests.
    m_window =
        std::make_unique<RepeaterWindow>(*m_state, m_context, *m_bank, [this] { ++m_configurationCalls; });
}

void TestRepeaterWindow::cleanup()
{
    // The window refers to the state, so it is destroyed before the state.
    m_window.reset();
    m_state.reset();
}

bool TestRepeaterWindow::showWindow()
{
    m_window->show();
    return QTest::qWaitForWindowExposed(m_window.get());
}

int TestRepeaterWindow::bufferVolume(int type) const
{
    // Maps type to slot to buffer; a slot with no buffer looks up -1.
    const auto buffer = m_bank->slots().slot(m_bank->typeSlot(type)).buffer;
    const auto found = m_device->volumes.find(buffer.value_or(-1));
    return found == m_device->volumes.end() ? 1 : found->second; // 1: never set
}

// Notifications that reach a hidden window must not show it. The window is its own top-level
// window and is not modal.
void TestRepeaterWindow::constructingDoesNotShow()
{
    QVERIFY(!m_window->isVisible());
    m_state->resetRepeater();
    m_state->showRepeaterNames();
    QVERIFY(!m_window->isVisible());
    QVERIFY(m_window->isWindow());
    QVERIFY(!m_window->isModal());
}

void TestRepeaterWindow::controlsSitAtTheirDesignPlaces()
{
    // 15 twips to the pixel.
    QCOMPARE(m_window->size(), QSize(311, 250));
    // Examples of design positions at the metrics set in init, given as pixels relative to the
    // window.
    QCOMPARE(child<QLabel>(u"lblScore_Right"_s)->geometry(), QRect(241, 131, 63, 52));
    QCOMPARE(child<QGroupBox>(u"frmSounds"_s)->geometry(), QRect(224, 182, 81, 67));
    // Inside a frame, places count from the frame.
    QCOMPARE(child<RepeaterShapeWidget>(u"shpP3Dot"_s)->geometry(), QRect(80, 32, 25, 25));
    // The volume slider is parented to the sounds frame, not to the window.
    QCOMPARE(child<QSlider>(u"sldSound_Volume"_s)->parentWidget()->objectName(), u"frmSounds"_s);
    QCOMPARE(child<QLabel>(u"lblScore_Left"_s)->toolTip(), u"Left Score"_s);
    QVERIFY(child<QLineEdit>(u"txtRestBreak"_s)->isReadOnly());
    QCOMPARE(child<QLineEdit>(u"txtRestBreak"_s)->focusPolicy(), Qt::NoFocus);
    // The window's background is black.
    QCOMPARE(m_window->palette().color(QPalette::Window), QColor(Qt::black));
}

void TestRepeaterWindow::stateChangesAreDrawn()
{
    QVERIFY(showWindow());
    auto *scoreLeft = child<QLabel>(u"lblScore_Left"_s);
    QCOMPARE(scoreLeft->text(), u"0"_s);
    // At design values the left score is drawn in red and the right score in green.
    QCOMPARE(scoreLeft->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QCOMPARE(child<QLabel>(u"lblScore_Right"_s)->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    QVERIFY(child<QLabel>(u"lblMatchLeft"_s)->isHidden());

    RepeaterControls &c = m_state->editControls();
    c[RepeaterLabel::ScoreLeft].text = u"12"_s;
    c[RepeaterLabel::RestBreak].visible = true;
    // A value in BGR order whose low byte is the red channel; the check after drawing expects pure
    // red, (255, 0, 0).
    c[RepeaterLabel::Mins].color = colourFromBgr(0x000000FF);
    // Control edits reach the window only through notifyChanged; the caption has a call of its
    // own.
    m_state->notifyChanged();
    m_state->setStripCaption(u"Blue"_s);
    QVERIFY(drawn());
    QCOMPARE(scoreLeft->text(), u"12"_s);
    QCOMPARE(child<QLabel>(u"lblStrip"_s)->text(), u"Blue"_s);
    // The title is "Strip " followed by the caption.
    QCOMPARE(m_window->windowTitle(), u"Strip Blue"_s);
    QVERIFY(!child<QLineEdit>(u"txtRestBreak"_s)->isHidden());
    QCOMPARE(child<QLabel>(u"lblMins"_s)->palette().color(QPalette::WindowText), QColor(255, 0, 0));

    m_state->editValues().stripFormat = 4;
    m_state->editValues().stripPeriodMode = 2;
    m_state->editValues().stripCurrentPeriod = 2;
    // With format 4, period mode 2 and current period 2, the period 1 dot is expected grey and the
    // period 2 dot cyan with a light border, and the format label reads "DE: 2 Periods".
    m_state->updatePeriodIndicator();
    QVERIFY(drawn());
    QCOMPARE(child<RepeaterShapeWidget>(u"shpP1Dot"_s)->fill(), QColor(128, 128, 128));
    QCOMPARE(child<RepeaterShapeWidget>(u"shpP2Dot"_s)->fill(), QColor(0, 255, 255));
    QCOMPARE(child<RepeaterShapeWidget>(u"shpP2Dot"_s)->border(), QColor(224, 224, 224));
    QCOMPARE(child<QLabel>(u"lblFormat"_s)->text(), u"DE: 2 Periods"_s);

    m_state->editValues().stripFormat = 6;
    // Format 6 hides the format frame and shows the team round frame.
    m_state->updatePeriodIndicator();
    QVERIFY(drawn());
    QVERIFY(child<QGroupBox>(u"frmFormat"_s)->isHidden());
    QVERIFY(!child<QGroupBox>(u"frmTeamRound"_s)->isHidden());

    m_state->hideRepeaterNames();
    QVERIFY(drawn());
    QVERIFY(child<QLabel>(u"lblRightClubName"_s)->isHidden());
    m_state->showRepeaterNames();
    QVERIFY(drawn());
    QVERIFY(!child<QLabel>(u"lblRightClubName"_s)->isHidden());

    m_state->resetToDesign();
    // resetToDesign brings back the design score, the hidden rest break and the white minutes
    // text.
    QVERIFY(drawn());
    QCOMPARE(scoreLeft->text(), u"0"_s);
    QVERIFY(child<QLineEdit>(u"txtRestBreak"_s)->isHidden());
    QVERIFY(!child<QGroupBox>(u"frmFormat"_s)->isHidden());
    QCOMPARE(child<QLabel>(u"lblMins"_s)->palette().color(QPalette::WindowText), QColor(255, 255, 255));
}

void TestRepeaterWindow::hiddenWindowCatchesUpWhenShown()
{
    // A strip sends while its window is hidden: nothing is drawn.
    QSignalSpy titles(m_window.get(), &QWidget::windowTitleChanged);
    auto *strip = child<QLabel>(u"lblStrip"_s);
    auto *score = child<QLabel>(u"lblScore_Left"_s);
    // The last pass sets the score to 100 % 16 = 4 and the caption to "100"; the checks after show
    // expect those values.
    for (int n = 1; n <= 100; ++n) {
        m_state->editControls()[RepeaterLabel::ScoreLeft].text = QString::number(n % 16);
        m_state->notifyChanged();
        m_state->setStripCaption(QString::number(n));
    }
    QTest::qWait(50);
    QCOMPARE(titles.count(), 0);
    // The labels still hold the texts they were built with: none of the 100 sends has been drawn.
    QCOMPARE(strip->text(), u"1"_s);
    QCOMPARE(score->text(), u"0"_s);

    // Showing it draws the state as it stands before the window first
    // paints: show() has not returned to the event loop yet.
    m_window->show();
    // Checked straight after show(), with no wait, so the catch-up happens inside show itself and
    // no refresh is left pending.
    QCOMPARE(strip->text(), u"100"_s);
    QCOMPARE(score->text(), u"4"_s);
    QCOMPARE(titles.count(), 1);
    QCOMPARE(m_window->windowTitle(), u"Strip 100"_s);
    QVERIFY(!m_window->isRefreshPending());

    // Hidden again with a change on its way: that change waits for the next show.
    m_state->setStripCaption(u"101"_s);
    m_window->hide();
    QTest::qWait(50);
    QCOMPARE(strip->text(), u"100"_s);
    m_window->show();
    QCOMPARE(strip->text(), u"101"_s);
}

void TestRepeaterWindow::shownWindowDrawsOncePerFrame()
{
    QVERIFY(showWindow());
    QSignalSpy titles(m_window.get(), &QWidget::windowTitleChanged);
    QElapsedTimer clock;
    clock.start();
    // 100 synchronous captions only mark a refresh as pending; nothing is drawn until control
    // returns to the event loop.
    for (int n = 1; n <= 100; ++n)
        m_state->setStripCaption(QString::number(n));
    QCOMPARE(titles.count(), 0);
    QVERIFY(m_window->isRefreshPending());
    QVERIFY(drawn());
    // One drawing of the last state, a frame after the first change.
    QCOMPARE(titles.count(), 1);
    QCOMPARE(m_window->windowTitle(), u"Strip 100"_s);
    // At least 15 ms shows the single drawing came about a frame after the first change.
    QVERIFY(clock.elapsed() >= 15);

    // Changes spread over several frames draw once a frame, not once each:
    // no more drawings than frames (16 ms) went by, however slow the machine.
    titles.clear();
    clock.restart();
    for (int n = 0; n < 40; ++n) {
        m_state->setStripCaption(u"Strip "_s + QString::number(n));
        QTest::qWait(2);
    }
    QVERIFY(drawn());
    // Frames that went by, rounded up. For example, 40 waits that take 100 ms in total give 100 /
    // 16 + 1 = 7, so at most 7 title changes are allowed.
    const qint64 frames = clock.elapsed() / 16 + 1;
    QVERIFY2(titles.count() <= frames,
             qPrintable(u"%1 drawings in %2 frames"_s.arg(titles.count()).arg(frames)));
    // The caption already begins with "Strip", so the title repeats the word.
    QCOMPARE(m_window->windowTitle(), u"Strip Strip 39"_s);
}

void TestRepeaterWindow::longStripTextsShowWhole()
{
    // What a strip names itself, its fencers and its format may be longer
    // than the design's boxes; it is shown smaller, wrapped where it has
    // spaces, and back at the design size once it is short again.
    QVERIFY(showWindow());
    RepeaterControls &c = m_state->editControls();
    c[RepeaterLabel::LeftName].text = u"BERGSTRAND-LINDQVIST Olof"_s;
    c[RepeaterLabel::RightClubName].text = u"Cercle d'Escrime du Vieux Port de Marseille"_s;
    c[RepeaterLabel::TeamFormat].text = u"DE: Best 2 of 3"_s;
    m_state->notifyChanged();
    m_state->setStripCaption(u"Championship Final"_s);
    QVERIFY(drawn());
    // For each label the text is measured with the label's own alignment, plus word wrap when
    // enabled, inside its contents rectangle. Width must always fit; height is checked only for
    // wrapping labels.
    for (const QString &name : {u"lblLeftName"_s, u"lblRightClubName"_s, u"lblTeamFormat"_s, u"lblStrip"_s}) {
        auto *label = child<QLabel>(name);
        const QRect room = label->contentsRect();
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        const QRectF needed = QFontMetricsF(label->font()).boundingRect(room, flags, label->text());
        QVERIFY2(needed.width() <= room.width(), qPrintable(name));
        if (label->wordWrap())
            QVERIFY2(needed.height() <= room.height(), qPrintable(name));
    }
    // 14.25 pt is the design size: the long caption must be drawn smaller than that.
    QVERIFY(child<QLabel>(u"lblStrip"_s)->font().pointSizeF() < 14.25);
    QVERIFY(child<QLabel>(u"lblRightClubName"_s)->wordWrap());

    m_state->setStripCaption(u"Blue"_s);
    QVERIFY(drawn());
    QCOMPARE(child<QLabel>(u"lblStrip"_s)->font().pointSizeF(), 14.25);
    // Label4 stays at 14.25 pt: only the strip label's size followed the caption.
    QCOMPARE(child<QLabel>(u"Label4"_s)->font().pointSizeF(), 14.25);
}

void TestRepeaterWindow::scoringDisarmedShowsWholeBetweenTheBars()
{
    // The SBC bars at the window's sides lie over the texts: the warning
    // keeps clear of them, and of the window's edges.
    QVERIFY(showWindow());
    m_state->editControls()[RepeaterLabel::ScoringDisarmed].visible = true;
    m_state->notifyChanged();
    QVERIFY(drawn());
    auto *label = child<QLabel>(u"lblScoringDisarmed"_s);
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), u"Scoring Disarmed"_s);
    const QRect room = label->contentsRect();
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    // Measures the warning's text and moves it into window coordinates, so it can be compared with
    // the window rectangle and the bar geometries.
    const QRectF drawn =
        QFontMetricsF(label->font()).boundingRect(room, flags, label->text()).translated(label->pos());
    QVERIFY2(QRectF(m_window->rect()).contains(drawn),
             qPrintable(u"%1..%2"_s.arg(drawn.left()).arg(drawn.right())));
    // Neither side bar's rectangle may overlap the drawn text.
    for (const QString &bar : {u"shpLeftSBC"_s, u"shpRightSBC"_s}) {
        const QRect covers = child<RepeaterShapeWidget>(bar)->geometry();
        QVERIFY2(!drawn.intersects(covers), qPrintable(u"%1..%2 under %3 at %4..%5"_s.arg(drawn.left())
                                                           .arg(drawn.right())
                                                           .arg(bar)
                                                           .arg(covers.left())
                                                           .arg(covers.right())));
    }
}

void TestRepeaterWindow::everyExposureDrawsTheWindowAnew()
{
    // The display reports the window exposed when it maps or uncovers it; the
    // window then draws itself, not only hands over what it drew before.
    // (Under X without a window manager a new window otherwise stayed black.)
    QVERIFY(showWindow());
    QVERIFY(drawn());
    PaintCounter strip;
    child<QLabel>(u"lblStrip"_s)->installEventFilter(&strip);
    // The 50 ms wait lets the paints from showing finish, so the count after the reset comes only
    // from the expose event.
    QTest::qWait(50);
    strip.count = 0;
    QExposeEvent expose(QRegion(m_window->rect()));
    // Delivered directly to the native window handle, the way the platform reports an exposure.
    QCoreApplication::sendEvent(m_window->windowHandle(), &expose);
    // QTRY_VERIFY polls the event loop until a paint arrives or its timeout passes.
    QTRY_VERIFY(strip.count > 0);

    // Each time it is shown again, too.
    m_window->hide();
    strip.count = 0;
    QVERIFY(showWindow());
    QTRY_VERIFY(strip.count > 0);
}

void TestRepeaterWindow::lampsFollowThePictureChoice()
{
    using Picture = PictureResources::Picture;
    const PictureResources &pictures = *m_context.pictures;
    auto *left = child<StretchedPicture>(u"imgTouchLeft"_s);
    auto *speaker = child<StretchedPicture>(u"imgSpeaker"_s);
    // Before any change the window shows the no-touch left lamp and the plain speaker.
    QCOMPARE(left->image(), pictures.picture(Picture::NoTouchLeft));
    QCOMPARE(speaker->image(), pictures.picture(Picture::Speaker));

    // With this flag false, a left touch is expected to use the mirrored picture; the muted
    // speaker picture is the same either way.
    m_context.useNormalLightPictures = false;
    m_state->editControls().leftLight = RepeaterPicture::TouchLeft;
    m_state->editControls().speaker = RepeaterPicture::MutedSpeaker;
    m_state->notifyChanged();
    // The edits were made while hidden; showing the window draws them, so no drawn() wait is
    // needed.
    QVERIFY(showWindow());
    QCOMPARE(left->image(), pictures.picture(Picture::TouchLeftMirrored));
    QCOMPARE(speaker->image(), pictures.picture(Picture::MutedSpeaker));
}

void TestRepeaterWindow::sliderSetsEveryTypeOnlyWhenMoved()
{
    auto *slider = child<QSlider>(u"sldSound_Volume"_s);
    // The slider starts at kDefaultVolumeLevel and runs up to 10.
    QCOMPARE(slider->value(), kDefaultVolumeLevel);
    QCOMPARE(slider->maximum(), 10);

    // A value change sets the volume of every sound type, here to -5000, and records 0 in the
    // state.
    slider->setValue(0);
    for (int type = 0; type < kSoundTypeCount; ++type)
        QCOMPARE(bufferVolume(type), -5000);
    QCOMPARE(m_state->controls().soundVolume, 0);

    // Reopening puts the slider back without touching the volume.
    QVERIFY(showWindow());
    // resetToDesign moves the slider back to its default without setting the volumes again, so
    // they stay at -5000.
    m_state->resetToDesign();
    QVERIFY(drawn());
    QCOMPARE(slider->value(), kDefaultVolumeLevel);
    for (int type = 0; type < kSoundTypeCount; ++type)
        QCOMPARE(bufferVolume(type), -5000);

    // End moves the slider to its maximum, 10, which sets every type to 0.
    QTest::keyClick(slider, Qt::Key_End);
    QCOMPARE(slider->value(), 10);
    for (int type = 0; type < kSoundTypeCount; ++type)
        QCOMPARE(bufferVolume(type), 0);

}

void TestRepeaterWindow::keyReleasesAreDiscarded()
{
    QVERIFY(showWindow());
    // A button clicks when the space bar comes back up; here it never does.
    auto *button = child<QPushButton>(u"cmdSound_Config"_s);
    QTest::keyPress(button, Qt::Key_Space);
    // The press alone puts the button down; the release that would click it is swallowed, so the
    // callback never runs.
    QVERIFY(button->isDown());
    QTest::keyRelease(button, Qt::Key_Space);
    QCOMPARE(m_configurationCalls, 0);

    // Releasing Escape does not hide the window either.
    QTest::keyRelease(m_window.get(), Qt::Key_Escape);
    QVERIFY(m_window->isVisible());
}

void TestRepeaterWindow::soundConfigurationButtonCallsBack()
{
    QVERIFY(showWindow());
    // One click on the sound configuration button gives exactly one callback.
    QTest::mouseClick(child<QPushButton>(u"cmdSound_Config"_s), Qt::LeftButton);
    QCOMPARE(m_configurationCalls, 1);
    // The weapon button has nothing to do.
    QTest::mouseClick(child<QPushButton>(u"cmdWeapon_Select"_s), Qt::LeftButton);
    QCOMPARE(m_configurationCalls, 1);
}

void TestRepeaterWindow::frameCloseOnlyHides()
{
    m_state->editControls()[RepeaterLabel::ScoreLeft].text = u"9"_s;
    m_state->notifyChanged();
    QVERIFY(showWindow());
    // close() reports the close as refused; the window is hidden but not destroyed, and the score
    // edited before showing is still there.
    QVERIFY(!m_window->close());
    QVERIFY(!m_window->isVisible());
    QCOMPARE(child<QLabel>(u"lblScore_Left"_s)->text(), u"9"_s);
    m_window->show();
    QVERIFY(m_window->isVisible());
}

// QTEST_MAIN supplies main with the application object. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestRepeaterWindow)
#include "tst_repeaterwindow.moc"
