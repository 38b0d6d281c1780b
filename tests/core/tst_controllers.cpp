// Controllers, the controller list and the pump over a scripted source.
#include "core/sound/controller.h"
#include "core/sound/controllerlist.h"
#include "core/sound/controllerpump.h"
#include "support/fakecontrollersource.h"

#include <QTest>

#include <functional>
#include <map>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// An event window whose front-or-behind state each test sets directly, to drive focus-only
// filtering.
class FakeWindow final : public ControllerEventWindow
{
public:
    // Starts in front, so changes are reported unless a test moves the window behind.
    bool inFront = true;
    bool isInFront() const override { return inFront; }
};

// Every value at a point where none of the 56 elements is on.
ControllerState stateWithNothingOn()
{
    ControllerState state;
    // 32767 is neither low nor high for an axis. The "X 32767" row shows that it turns neither X
    // element on.
    state.axes.fill(32767);
    // 18000 leaves both elements of a hat off, as the "hat 2 at 18000" row shows.
    state.hats.fill(18000);
    state.sliders.fill(32767);
    return state;
}

QString onOff(bool value)
{
    return value ? u"on"_s : u"off"_s;
}

// Element numbers start at 1, while elementStates() is indexed from 0, hence element - 1.
QList<int> elementsOn(const Controller &controller)
{
    QList<int> on;
    for (int element = 1; element <= kControllerElementCount; ++element) {
        if (controller.elementStates()[element - 1])
            on.append(element);
    }
    return on;
}

// Bundles a scripted source, a window, a list over the source and a pump over both. Members are
// built in declaration order, so list and pump are constructed after the objects they are given.
struct Rig
{
    // The lambdas connected in the constructor capture this, so a copied or moved Rig would log
    // into the old object.
    Q_DISABLE_COPY_MOVE(Rig)

    FakeControllerSource source;
    FakeWindow window;
    ControllerList list{source};
    ControllerPump pump{source, list};
    QStringList log; // "begin 1", "1: 3 on", "end 1", in the order the list reports

    // Adds devices "a", "b", ... named "Pad A", "Pad B", ..., all at rest.
    explicit Rig(int devices)
    {
        // The list is the context object, so these connections end when the list is destroyed with
        // the Rig.
        QObject::connect(&list, &ControllerList::changeBegin, &list,
                         [this](int index) { log.append(u"begin "_s + QString::number(index)); });
        QObject::connect(
            &list, &ControllerList::elementChange, &list, [this](int index, int element, bool value) {
                log.append(QString::number(index) + u": "_s + QString::number(element) + u' ' + onOff(value));
            });
        QObject::connect(&list, &ControllerList::changeEnd, &list,
                         [this](int index) { log.append(u"end "_s + QString::number(index)); });
        for (int i = 0; i < devices; ++i) {
            // Devices get the guids "a", "b", "c" and so on, with the upper-case letter in the
            // name.
            const QChar letter(u'a' + i);
            source.addDevice(letter, u"Pad "_s + letter.toUpper()).state = stateWithNothingOn();
        }
    }

    // Edits a copy of the device's state and stores it through setState.
    // pumpDispatchesSignalledDevices writes state directly instead, and that change is reported
    // only once inputPending is set.
    void change(const QString &guid, const std::function<void(ControllerState &)> &edit)
    {
        ControllerState state = source.device(guid).state;
        edit(state);
        source.setState(guid, state);
    }

    // Returns the log so far and leaves it empty for the next batch.
    QStringList takeLog() { return std::exchange(log, {}); }
};

} // namespace

class TestControllers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void controllerOpensAndCloses();
    void buttonPressAndReleaseAreTwoBatches();
    void axisChangesComeInAscendingOrder();
    void elementsFollowTheState_data();
    void elementsFollowTheState();
    void focusEventsOnly_data();
    void focusEventsOnly();
    void rescanSkipsExcludedAndUnopenableDevices();
    void listWithoutWindowOpensNothing();
    void failedReadTurnsEverythingOff();
    void checkForEventsAsksOnlyThatController();
    void pumpDispatchesSignalledDevices();
    void pumpPollsOnlyWhileAControllerIsOpen();
    void nestedCheckWhileReportingDoesNothing();
    void receiverMayEmptyTheList();
};

// Exercises a single Controller over one device opened with button 2 already pressed.
void TestControllers::controllerOpensAndCloses()
{
    FakeControllerSource source;
    FakeWindow window;
    ControllerState state = stateWithNothingOn();
    state.buttons[1] = kControllerButtonPressed;
    source.addDevice(u"g1"_s, u"Pad"_s).state = state;

    {
        Controller controller(source);
        // Initialisation fails with no window or with an unknown guid, and opens no device.
        QVERIFY(!controller.initialize(u"g1"_s, nullptr, false, nullptr));
        QVERIFY(!controller.initialize(u"unknown"_s, &window, false, nullptr));
        QCOMPARE(source.openDevices(), 0);

        QVERIFY(controller.initialize(u"g1"_s, &window, true, nullptr));
        QVERIFY(controller.initialize(u"g1"_s, &window, true, nullptr)); // closes the first one
        QCOMPARE(source.openDevices(), 1);
        QVERIFY(controller.isInit());
        QCOMPARE(controller.name(), u"Pad"_s);
        QCOMPARE(controller.guid(), u"g1"_s);
        QCOMPARE(controller.eventWindow(), &window);
        QVERIFY(controller.eventId() != 0);
        QVERIFY(controller.focusEventsOnly());
        // The state is read when the device opens: buttons[1] is button 2, which is element 2.
        QCOMPARE(elementsOn(controller), QList<int>{2});

        controller.setFocusEventsOnly(false);
        QVERIFY(!controller.focusEventsOnly());

        // terminate closes the device and clears the name, guid, window, event id and element
        // states.
        controller.terminate();
        QCOMPARE(source.openDevices(), 0);
        QVERIFY(!controller.isInit());
        QCOMPARE(controller.name(), QString());
        QCOMPARE(controller.guid(), QString());
        QCOMPARE(controller.eventWindow(), nullptr);
        QCOMPARE(controller.eventId(), 0);
        QCOMPARE(elementsOn(controller), QList<int>());
        // While not initialised, setFocusEventsOnly has no effect.
        controller.setFocusEventsOnly(true);
        QVERIFY(!controller.focusEventsOnly());

        // Left open on purpose, so the end of the scope shows that the destructor closes the
        // device.
        QVERIFY(controller.initialize(u"g1"_s, &window, false, nullptr));
    }
    QCOMPARE(source.openDevices(), 0);
}

void TestControllers::buttonPressAndReleaseAreTwoBatches()
{
    // List positions start at 1, so the single device reports as index 1.
    Rig rig(1);
    rig.list.initialize(&rig.window, false);
    QCOMPARE(rig.list.count(), 1);

    // buttons[2] is button 3, which is element 3. Press and release are reported as two separate
    // begin/end batches.
    rig.change(u"a"_s, [](ControllerState &s) { s.buttons[2] = kControllerButtonPressed; });
    rig.pump.poll();
    QCOMPARE(rig.takeLog(), (QStringList{u"begin 1"_s, u"1: 3 on"_s, u"end 1"_s}));

    rig.change(u"a"_s, [](ControllerState &s) { s.buttons[2] = 0; });
    rig.pump.poll();
    QCOMPARE(rig.takeLog(), (QStringList{u"begin 1"_s, u"1: 3 off"_s, u"end 1"_s}));
}

// X at 65535 turns element 34 (X high) on. At 0 it turns element 33 (X low) on and 34 off.
void TestControllers::axisChangesComeInAscendingOrder()
{
    Rig rig(1);
    rig.list.initialize(&rig.window, false);
    Controller *controller = rig.list.item(1);
    QStringList own;
    // Connects to the controller's own elementChange, to show it reports in the same order as the
    // list.
    connect(controller, &Controller::elementChange, this,
            [&own](int element, bool value) { own.append(QString::number(element) + u' ' + onOff(value)); });

    rig.change(u"a"_s, [](ControllerState &s) { s.axes[0] = 65535; });
    rig.pump.poll();
    QCOMPARE(rig.takeLog(), (QStringList{u"begin 1"_s, u"1: 34 on"_s, u"end 1"_s}));

    rig.change(u"a"_s, [](ControllerState &s) { s.axes[0] = 0; });
    rig.pump.poll();
    // Within a batch, changes come in ascending element number, so "33 on" is reported before "34
    // off".
    QCOMPARE(rig.takeLog(), (QStringList{u"begin 1"_s, u"1: 33 on"_s, u"1: 34 off"_s, u"end 1"_s}));
    QCOMPARE(own, (QStringList{u"34 on"_s, u"33 on"_s, u"34 off"_s}));
}

// Element layout shown by the rows: buttons 1 to 32, two per axis from 33 to 44 (low then high),
// two per hat from 45 to 52, and two per slider from 53 to 56.
void TestControllers::elementsFollowTheState_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<qint32>("value");
    QTest::addColumn<QList<int>>("on");

    // A button counts as on when its top bit 0x80 is set. 0xff is on and 0x7f is off.
    QTest::newRow("button 1, top bit") << u"button1"_s << 0x80 << QList<int>{1};
    QTest::newRow("button 32, all bits") << u"button32"_s << 0xff << QList<int>{32};
    QTest::newRow("button 5, low bits only") << u"button5"_s << 0x7f << QList<int>{};

    // The axis position is value / 32768 rounded half to even: 0 is low, 2 is high, anything else
    // is neither. For example, 16384 gives 0.5, which rounds to 0 (low), while 16385 rounds to 1.
    QTest::newRow("X 0") << u"x"_s << 0 << QList<int>{33};
    QTest::newRow("X 16384: half rounds to 0") << u"x"_s << 16384 << QList<int>{33};
    QTest::newRow("X 16385") << u"x"_s << 16385 << QList<int>{};
    QTest::newRow("X 32767") << u"x"_s << 32767 << QList<int>{};
    QTest::newRow("X 49151") << u"x"_s << 49151 << QList<int>{};
    QTest::newRow("X 49152: 1.5 rounds to 2") << u"x"_s << 49152 << QList<int>{34};
    QTest::newRow("X 65535") << u"x"_s << 65535 << QList<int>{34};
    QTest::newRow("X -16384: -0.5 rounds to 0") << u"x"_s << -16384 << QList<int>{33};
    // 81920 / 32768 = 2.5, which rounds to the even 2, so high. 114688 gives 3.5, which rounds to
    // 4 and is neither.
    QTest::newRow("X 81920: 2.5 rounds to 2") << u"x"_s << 81920 << QList<int>{34};
    QTest::newRow("X 114688: 3.5 rounds to 4") << u"x"_s << 114688 << QList<int>{};
    QTest::newRow("Y low") << u"y"_s << 0 << QList<int>{35};
    QTest::newRow("Z high") << u"z"_s << 65535 << QList<int>{38};
    QTest::newRow("X rotation low") << u"rx"_s << 0 << QList<int>{39};
    QTest::newRow("Y rotation high") << u"ry"_s << 65535 << QList<int>{42};
    QTest::newRow("Z rotation high") << u"rz"_s << 49152 << QList<int>{44};

    // -1 turns on hat 0's first element, 45. 9000 turns on hat 1's first element, 47. 0 turns on
    // hat 3's first element, 51.
    QTest::newRow("hat 0 centred") << u"hat0"_s << -1 << QList<int>{45};
    QTest::newRow("hat 1 at 9000") << u"hat1"_s << 9000 << QList<int>{47};
    QTest::newRow("hat 2 at 18000") << u"hat2"_s << 18000 << QList<int>{};
    QTest::newRow("hat 3 at 0") << u"hat3"_s << 0 << QList<int>{51};
    QTest::newRow("hat 3 at 35999") << u"hat3"_s << 35999 << QList<int>{};

    QTest::newRow("slider 0 low") << u"slider0"_s << 0 << QList<int>{53};
    QTest::newRow("slider 1 high") << u"slider1"_s << 65535 << QList<int>{56};
}

void TestControllers::elementsFollowTheState()
{
    QFETCH(QString, field);
    QFETCH(qint32, value);
    QFETCH(QList<int>, on);

    ControllerState state = stateWithNothingOn();
    // Maps a column name to a pointer into state, so one row can set any single axis, hat or
    // slider.
    const std::map<QString, qint32 *> fields = {
        {u"x"_s, &state.axes[0]},    {u"y"_s, &state.axes[1]},          {u"z"_s, &state.axes[2]},
        {u"rx"_s, &state.axes[3]},   {u"ry"_s, &state.axes[4]},         {u"rz"_s, &state.axes[5]},
        {u"hat0"_s, &state.hats[0]}, {u"hat1"_s, &state.hats[1]},       {u"hat2"_s, &state.hats[2]},
        {u"hat3"_s, &state.hats[3]}, {u"slider0"_s, &state.sliders[0]}, {u"slider1"_s, &state.sliders[1]},
    };
    // "button5" gives mid(6) = "5", which sets buttons[4].
    if (field.startsWith(u"button"))
        state.buttons[field.mid(6).toInt() - 1] = quint8(value);
    else
        *fields.at(field) = value;

    FakeControllerSource source;
    FakeWindow window;
    // The state is copied into the device only after the edit above.
    source.addDevice(u"g"_s, u"Pad"_s).state = state;
    Controller controller(source);
    QVERIFY(controller.initialize(u"g"_s, &window, false, nullptr));
    QCOMPARE(elementsOn(controller), on);
}

// A change is dropped only when focus-only is set and the window is behind.
void TestControllers::focusEventsOnly_data()
{
    QTest::addColumn<bool>("focusEventsOnly");
    QTest::addColumn<bool>("inFront");
    QTest::addColumn<bool>("reported");

    QTest::newRow("all events, window behind") << false << false << true;
    QTest::newRow("focus only, window in front") << true << true << true;
    QTest::newRow("focus only, window behind") << true << false << false;
}

void TestControllers::focusEventsOnly()
{
    QFETCH(bool, focusEventsOnly);
    QFETCH(bool, inFront);
    QFETCH(bool, reported);

    Rig rig(1);
    rig.list.initialize(&rig.window, focusEventsOnly);
    QCOMPARE(rig.list.item(1)->focusEventsOnly(), focusEventsOnly);
    rig.window.inFront = inFront;

    rig.change(u"a"_s, [](ControllerState &s) { s.buttons[0] = kControllerButtonPressed; });
    rig.pump.poll();
    const QStringList batch{u"begin 1"_s, u"1: 1 on"_s, u"end 1"_s};
    QCOMPARE(rig.takeLog(), reported ? batch : QStringList());
    // In every row the element is on, so a change is taken into the state even when it is not
    // reported.
    QCOMPARE(elementsOn(*rig.list.item(1)), QList<int>{1});

    // A change adopted silently is not reported once the window comes to the front.
    rig.window.inFront = true;
    // An unchanged state stored again goes through setState, but since the press was already taken
    // in, nothing is reported.
    rig.change(u"a"_s, [](ControllerState &) {});
    rig.pump.poll();
    QCOMPARE(rig.takeLog(), QStringList());
}

// The list opens the devices it can open, in source order. It leaves out the one named "Kub" while
// keeping "kub" and "Kub Pad", so the name match is whole and case-sensitive. It also skips g3,
// which cannot open.
void TestControllers::rescanSkipsExcludedAndUnopenableDevices()
{
    FakeControllerSource source;
    FakeWindow window;
    source.addDevice(u"g1"_s, u"Pad A"_s);
    source.addDevice(u"g2"_s, u"Kub"_s);
    source.addDevice(u"g3"_s, u"Pad B"_s).canOpen = false;
    source.addDevice(u"g4"_s, u"kub"_s);
    source.addDevice(u"g5"_s, u"Kub Pad"_s);

    {
        ControllerList list(source);
        list.initialize(&window, false);
        QStringList names;
        for (int position = 1; position <= list.count(); ++position) {
            names.append(list.item(position)->name());
            QCOMPARE(list.item(position)->parentList(), &list);
        }
        QCOMPARE(names, (QStringList{u"Pad A"_s, u"kub"_s, u"Kub Pad"_s}));
        // Positions run from 1 to count(). Position 0 and count() + 1 give nullptr.
        QCOMPARE(list.item(0), nullptr);
        QCOMPARE(list.item(4), nullptr);
        // find returns a guid's position, or 0 when that guid is not in the list.
        QCOMPARE(list.find(u"g4"_s), 2);
        QCOMPARE(list.find(u"g2"_s), 0);
        QCOMPARE(list.find(u"g3"_s), 0);
        // The left-out device is never opened at all.
        QCOMPARE(source.device(u"g2"_s).openCount, 0);
        QCOMPARE(source.openDevices(), 3);
        QVERIFY(list.item(1)->eventId() != list.item(2)->eventId());

        // A rescan with the same devices keeps the three already open, without adding any.
        list.rescanForDevices();
        QCOMPARE(list.count(), 3);
        QCOMPARE(source.openDevices(), 3);

        list.terminate();
        QCOMPARE(list.count(), 0);
        QCOMPARE(source.openDevices(), 0);
        QCOMPARE(list.eventWindow(), nullptr);
        // After terminate the list has no window, and a rescan adds nothing.
        list.rescanForDevices(); // no window any more
        QCOMPARE(list.count(), 0);

        list.initialize(&window, true);
        QCOMPARE(list.count(), 3);
    }
    QCOMPARE(source.openDevices(), 0);
}

// With no window the list opens nothing and reports focus-only as false, even though true was
// passed.
void TestControllers::listWithoutWindowOpensNothing()
{
    Rig rig(2);
    rig.list.initialize(nullptr, true);
    QCOMPARE(rig.list.count(), 0);
    QVERIFY(!rig.list.focusEventsOnly());
    QCOMPARE(rig.source.openDevices(), 0);
}

// A failed read makes every element off. Each change between a good read and a failed one is
// reported as a full batch.
void TestControllers::failedReadTurnsEverythingOff()
{
    FakeControllerSource source;
    FakeWindow window;
    FakeControllerSource::Device &device = source.addDevice(u"g"_s, u"Pad"_s);
    device.state = stateWithNothingOn();
    device.state.buttons[1] = kControllerButtonPressed;
    device.state.axes[0] = 65535;

    Controller controller(source);
    QStringList log;
    connect(&controller, &Controller::changeBegin, this, [&log] { log.append(u"begin"_s); });
    connect(&controller, &Controller::elementChange, this,
            [&log](int element, bool value) { log.append(QString::number(element) + u' ' + onOff(value)); });
    connect(&controller, &Controller::changeEnd, this, [&log] { log.append(u"end"_s); });

    device.readFails = true;
    // The read fails at initialisation, so the pressed button 2 and X high (34) start off.
    QVERIFY(controller.initialize(u"g"_s, &window, false, nullptr));
    QCOMPARE(elementsOn(controller), QList<int>());
    device.readFails = false;
    controller.checkForChanges();
    QCOMPARE(std::exchange(log, {}), (QStringList{u"begin"_s, u"2 on"_s, u"34 on"_s, u"end"_s}));

    device.readFails = true;
    // The failed read turns off the two elements that were on, reporting each one.
    controller.checkForChanges();
    QCOMPARE(std::exchange(log, {}), (QStringList{u"begin"_s, u"2 off"_s, u"34 off"_s, u"end"_s}));
    QCOMPARE(elementsOn(controller), QList<int>());

    device.readFails = false;
    controller.checkForChanges();
    QCOMPARE(std::exchange(log, {}), (QStringList{u"begin"_s, u"2 on"_s, u"34 on"_s, u"end"_s}));
}

// Device "c" cannot signal, so its controller gets event id 0.
void TestControllers::checkForEventsAsksOnlyThatController()
{
    Rig rig(3);
    rig.source.device(u"c"_s).canSignal = false;
    rig.list.initialize(&rig.window, false);
    QCOMPARE(rig.list.count(), 3);
    QCOMPARE(rig.list.item(3)->eventId(), 0);

    for (const QString &guid : {u"a"_s, u"b"_s, u"c"_s})
        rig.change(guid, [](ControllerState &s) { s.buttons[0] = kControllerButtonPressed; });

    // All three devices changed, but only the controller holding this event id is checked.
    rig.list.checkForEvents(rig.list.item(2)->eventId());
    QCOMPARE(rig.takeLog(), (QStringList{u"begin 2"_s, u"2: 1 on"_s, u"end 2"_s}));

    // A controller without an event is never asked, not even for event id 0.
    rig.list.checkForEvents(0);
    // Event id 0 does not reach "c". The pump then reports only controller 1, since controller 2
    // was already reported.
    rig.pump.poll();
    QCOMPARE(rig.takeLog(), (QStringList{u"begin 1"_s, u"1: 1 on"_s, u"end 1"_s}));
    // c's pressed button is never read, so its elements stay off.
    QVERIFY(elementsOn(*rig.list.item(3)).isEmpty());
}

// The pump checks only devices that signalled. A state written straight into the device, without
// setState, goes unnoticed.
void TestControllers::pumpDispatchesSignalledDevices()
{
    Rig rig(2);
    rig.list.initialize(&rig.window, false);
    rig.pump.poll();
    QCOMPARE(rig.takeLog(), QStringList());

    // Both change, but only "b" tells so.
    rig.source.device(u"a"_s).state.buttons[3] = kControllerButtonPressed;
    // Hat 0 at 9000 turns on element 45.
    rig.change(u"b"_s, [](ControllerState &s) { s.hats[0] = 9000; });
    rig.pump.poll();
    QCOMPARE(rig.takeLog(), (QStringList{u"begin 2"_s, u"2: 45 on"_s, u"end 2"_s}));
    // A second poll with nothing signalled reports nothing.
    rig.pump.poll();
    QCOMPARE(rig.takeLog(), QStringList());

    // With inputPending set, the pump reads "a" and reports its pending button 4 (buttons[3]),
    // which is element 4.
    rig.source.device(u"a"_s).inputPending = true;
    rig.pump.poll();
    QCOMPARE(rig.takeLog(), (QStringList{u"begin 1"_s, u"1: 4 on"_s, u"end 1"_s}));
}

// With no controller open, the pump is active but not polling.
void TestControllers::pumpPollsOnlyWhileAControllerIsOpen()
{
    Rig rig(0);
    rig.list.initialize(&rig.window, false);
    rig.pump.start();
    QVERIFY(rig.pump.isActive());
    QVERIFY(!rig.pump.isPolling());
    rig.pump.poll();
    QVERIFY(!rig.pump.isPolling());

    // Plugged in later: noticed at the next look, opened, and its input is reported.
    rig.source.plugIn(u"a"_s, u"Pad A"_s).state = stateWithNothingOn();
    // The device plugged in is found at the next poll and opened, and polling starts.
    rig.pump.poll();
    QCOMPARE(rig.list.count(), 1);
    QVERIFY(rig.pump.isPolling());
    rig.change(u"a"_s, [](ControllerState &s) { s.buttons[0] = kControllerButtonPressed; });
    rig.pump.poll();
    QCOMPARE(rig.takeLog(), (QStringList{u"begin 1"_s, u"1: 1 on"_s, u"end 1"_s}));

    // A second one joins the first, behind it.
    rig.source.plugIn(u"b"_s, u"Pad B"_s).state = stateWithNothingOn();
    rig.pump.poll();
    QCOMPARE(rig.list.count(), 2);
    // The second device is appended at position 2.
    QCOMPARE(rig.list.find(u"b"_s), 2);

    rig.source.unplug(u"a"_s);
    rig.source.unplug(u"b"_s);
    // Unplugging both empties the list and closes the devices. Polling stops while the pump stays
    // active until stop().
    rig.pump.poll();
    QCOMPARE(rig.list.count(), 0);
    QCOMPARE(rig.source.openDevices(), 0);
    QVERIFY(rig.pump.isActive());
    QVERIFY(!rig.pump.isPolling());

    rig.pump.stop();
    QVERIFY(!rig.pump.isActive());
}

// A changeBegin receiver checks the same controller again while its batch is being reported.
void TestControllers::nestedCheckWhileReportingDoesNothing()
{
    Rig rig(1);
    rig.list.initialize(&rig.window, false);
    Controller *controller = rig.list.item(1);
    bool changingInside = false;
    connect(&rig.list, &ControllerList::changeBegin, this, [&] {
        // Records isChanging() inside the report, which must be true there and false afterwards.
        changingInside = controller->isChanging();
        rig.change(u"a"_s, [](ControllerState &s) { s.buttons[1] = kControllerButtonPressed; });
        rig.list.checkForEvents(controller->eventId());
    });

    rig.change(u"a"_s, [](ControllerState &s) { s.buttons[0] = kControllerButtonPressed; });
    rig.pump.poll();
    QVERIFY(changingInside);
    QVERIFY(!controller->isChanging());
    // The batch was read before the nested change; the nested check reported nothing.
    QCOMPARE(rig.takeLog(), (QStringList{u"begin 1"_s, u"1: 1 on"_s, u"end 1"_s}));
    // The nested press of button 2 is picked up by the next poll as its own batch.
    rig.pump.poll();
    QCOMPARE(rig.takeLog(), (QStringList{u"begin 1"_s, u"1: 2 on"_s, u"end 1"_s}));
}

// A changeBegin receiver terminates the whole list. Reporting stops after "begin 1", with no
// element change or end, and "b" is never reported.
void TestControllers::receiverMayEmptyTheList()
{
    Rig rig(2);
    rig.list.initialize(&rig.window, false);
    connect(&rig.list, &ControllerList::changeBegin, this, [&rig] { rig.list.terminate(); });

    rig.change(u"a"_s, [](ControllerState &s) { s.buttons[0] = kControllerButtonPressed; });
    rig.change(u"b"_s, [](ControllerState &s) { s.buttons[0] = kControllerButtonPressed; });
    rig.pump.poll();
    QCOMPARE(rig.takeLog(), QStringList{u"begin 1"_s});
    QCOMPARE(rig.list.count(), 0);
    QCOMPARE(rig.source.openDevices(), 0);
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, without a GUI application.
QTEST_GUILESS_MAIN(TestControllers)
#include "tst_controllers.moc"
