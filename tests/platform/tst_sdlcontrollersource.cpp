// The SDL controller source on a machine without controllers or a display,
// and its conversions of SDL's axis and hat values.
#include "core/sound/controller.h"
#include "core/sound/controllerlist.h"
#include "core/sound/controllerpump.h"
#include "platform/sdlcontrollersource.h"

#include <QTest>

#include <SDL.h>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// Answers true on every call, for lists that ask whether their window is in front.
class FrontWindow final : public ControllerEventWindow
{
public:
    bool isInFront() const override { return true; }
};

// Passing a null new action only reads the current one; the result is true only for SIG_DFL.
bool hasDefaultHandler(int signalNumber)
{
    struct sigaction action = {};
    sigaction(signalNumber, nullptr, &action);
    return action.sa_handler == SIG_DFL;
}

} // namespace

class TestSdlControllerSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void startsOnlyTheJoystickSubsystem();
    void listsNoControllersHere();
    void pumpTicksWithoutControllers();
    void controllerPluggedInLaterIsPolled();
    void axisValue_data();
    void axisValue();
    void hatValue_data();
    void hatValue();

private:
    std::unique_ptr<SdlControllerSource> m_source;
    // Recorded in initTestCase while the framework's handlers are swapped out, and checked in a
    // test slot where a failure can be reported.
    bool m_keptDefaultHandlers = false;
};

void TestSdlControllerSource::initTestCase()
{
    // Both are cleared before the source starts, so SDL runs as on a machine without a display.
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");

    // SDL puts its own handlers only where the default one is, and the test
    // framework has installed its own: reset them while SDL starts.
    struct sigaction defaultAction = {};
    defaultAction.sa_handler = SIG_DFL;
    struct sigaction testInt = {};
    struct sigaction testTerm = {};
    // The framework's actions are saved here so they can be put back once the source is built.
    sigaction(SIGINT, &defaultAction, &testInt);
    sigaction(SIGTERM, &defaultAction, &testTerm);
    m_source = std::make_unique<SdlControllerSource>();
    // Taken before the framework's handlers are restored, which would make both checks false.
    m_keptDefaultHandlers = hasDefaultHandler(SIGINT) && hasDefaultHandler(SIGTERM);
    sigaction(SIGINT, &testInt, nullptr);
    sigaction(SIGTERM, &testTerm, nullptr);
}

void TestSdlControllerSource::startsOnlyTheJoystickSubsystem()
{
    QVERIFY2(m_source->isAvailable(), SDL_GetError());
    // SDL_WasInit returns the part of the given flags that is initialised; 0 means neither video
    // nor audio was started.
    QCOMPARE(SDL_WasInit(SDL_INIT_VIDEO | SDL_INIT_AUDIO), 0u);
    // The program's own SIGINT/SIGTERM handling must stay in charge.
    QVERIFY(m_keptDefaultHandlers);
    // An unknown name gives no controller.
    QCOMPARE(m_source->open(u"no such controller"_s), nullptr);
}

void TestSdlControllerSource::listsNoControllersHere()
{
    if (!m_source->attachedControllers().isEmpty())
        QSKIP("a controller is attached to this machine");
    FrontWindow window;
    ControllerList list(*m_source);
    list.initialize(&window, false);
    QCOMPARE(list.count(), 0);
}

void TestSdlControllerSource::pumpTicksWithoutControllers()
{
    FrontWindow window;
    ControllerList list(*m_source);
    int reports = 0;
    connect(&list, &ControllerList::changeBegin, this, [&reports] { ++reports; });
    list.initialize(&window, false);
    ControllerPump pump(*m_source, list);
    // Five ticks with nothing attached must signal no events and start no change of the list.
    for (int tick = 0; tick < 5; ++tick)
        pump.poll();
    QCOMPARE(m_source->takeSignalledEvents(), QList<int>());
    QCOMPARE(reports, 0);
}

void TestSdlControllerSource::controllerPluggedInLaterIsPolled()
{
    if (!m_source->attachedControllers().isEmpty())
        QSKIP("a controller is attached to this machine");
    FrontWindow window;
    ControllerList list(*m_source);
    QStringList changes;
    connect(&list, &ControllerList::elementChange, this, [&changes](int controller, int element, bool value) {
        changes.append(u"%1: %2 %3"_s.arg(controller).arg(element).arg(value ? u"on"_s : u"off"_s));
    });
    list.initialize(&window, false);
    ControllerPump pump(*m_source, list);
    // With no controller the pump stops polling after its first poll, as checked below.
    pump.start();
    pump.poll();
    QVERIFY(!pump.isPolling());

    // SDL's virtual joystick stands in for a pad plugged in while the program runs.
    const int deviceIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
    // The device was asked for as a game controller with 2 axes, 4 buttons and no hats; a negative
    // index means SDL refused, and SDL_GetError says why. The same index opens and detaches it
    // below.
    QVERIFY2(deviceIndex >= 0, SDL_GetError());
    // One poll notices the new device, adds it to the list and starts polling again.
    pump.poll();
    QCOMPARE(list.count(), 1);
    QVERIFY(pump.isPolling());

    SDL_Joystick *hand = SDL_JoystickOpen(deviceIndex); // the same device, to press its buttons
    QVERIFY(hand);
    // SDL button index 2 must come out on the next poll as element 3 of controller 1, switched on.
    QCOMPARE(SDL_JoystickSetVirtualButton(hand, 2, SDL_PRESSED), 0);
    pump.poll();
    QCOMPARE(changes, QStringList{u"1: 3 on"_s});
    SDL_JoystickClose(hand);

    // Detaching empties the list, and the pump stops polling again.
    QCOMPARE(SDL_JoystickDetachVirtual(deviceIndex), 0);
    pump.poll();
    QCOMPARE(list.count(), 0);
    QVERIFY(!pump.isPolling());
}

void TestSdlControllerSource::axisValue_data()
{
    QTest::addColumn<int>("sdl");
    QTest::addColumn<qint32>("value");
    // SDL's range -32768..32767 is shifted up by 32768 onto 0..65535: -1 gives 32767, 0 gives
    // 32768.
    QTest::newRow("minimum") << -32768 << 0;
    QTest::newRow("just below rest") << -1 << 32767;
    QTest::newRow("rest") << 0 << 32768;
    QTest::newRow("maximum") << 32767 << 65535;
}

void TestSdlControllerSource::axisValue()
{
    QFETCH(int, sdl);
    QFETCH(qint32, value);
    QCOMPARE(SdlControllerSource::axisValue(sdl), value);
    // At rest an axis turns on neither end.
    if (sdl == 0)
        QVERIFY(!Controller::isLowEnd(value) && !Controller::isHighEnd(value));
}

void TestSdlControllerSource::hatValue_data()
{
    QTest::addColumn<unsigned>("sdl");
    QTest::addColumn<qint32>("value");
    // Directions come in steps of 4500, clockwise from up (up 0, right 9000, down 18000, left
    // 27000); centred gives -1, and so does up with down, which names no direction.
    QTest::newRow("centred") << unsigned(SDL_HAT_CENTERED) << -1;
    QTest::newRow("up") << unsigned(SDL_HAT_UP) << 0;
    QTest::newRow("up right") << unsigned(SDL_HAT_RIGHTUP) << 4500;
    QTest::newRow("right") << unsigned(SDL_HAT_RIGHT) << 9000;
    QTest::newRow("down right") << unsigned(SDL_HAT_RIGHTDOWN) << 13500;
    QTest::newRow("down") << unsigned(SDL_HAT_DOWN) << 18000;
    QTest::newRow("down left") << unsigned(SDL_HAT_LEFTDOWN) << 22500;
    QTest::newRow("left") << unsigned(SDL_HAT_LEFT) << 27000;
    QTest::newRow("up left") << unsigned(SDL_HAT_LEFTUP) << 31500;
    QTest::newRow("up and down at once") << unsigned(SDL_HAT_UP | SDL_HAT_DOWN) << -1;
}

void TestSdlControllerSource::hatValue()
{
    QFETCH(unsigned, sdl);
    QFETCH(qint32, value);
    QCOMPARE(SdlControllerSource::hatValue(sdl), value);
}

QTEST_GUILESS_MAIN(TestSdlControllerSource)
#include "tst_sdlcontrollersource.moc"
