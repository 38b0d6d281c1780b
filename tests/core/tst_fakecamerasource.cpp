// The scripted camera behind the capture windows' tests, driven only through
// the CameraSource interface: devices, formats, a chosen row, frames, and
// the settings the camera dialog changes.
#include "core/pictures/cameraformatcodes.h"
#include "core/pictures/videosizes.h"
#include "support/fakecamerasource.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestFakeCameraSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void listsDevicesAndFormats();
    void chosenRowSizesTheFrames();
    void refusedFormatKeepsTheSize();
    void framesOnlyWhileRunning();
    void startFailures();
    void controlsBelongToTheRunningDevice();
    void setControlChecksTheValue_data();
    void setControlChecksTheValue();

private:
    // Built afresh on each call so a test can edit its copy of the expected list. The two numbers
    // after the choice names bound what setControl accepts: 0 to 2 for the three focus choices,
    // and 100 to 400 for the zoom, as the data rows below show.
    static QList<CameraControl> deskControls()
    {
        return {{u"focusMode"_s, u"Focus"_s, {u"Automatic"_s, u"Near"_s, u"Far"_s}, 0, 2, 0},
                {u"whiteBalanceMode"_s, u"White balance"_s, {u"Automatic"_s, u"Manual"_s}, 0, 1, 0},
                {u"zoom"_s, u"Zoom (x100)"_s, {}, 100, 400, 100}};
    }

    std::unique_ptr<FakeCameraSource> m_fake;
    // Points into the fake's first device so a test can change its controls or refusals after init
    // has run.
    FakeCameraSource::Device *m_desk = nullptr;
    CameraSource *m_camera = nullptr; // the fake, as the windows see it
};

void TestFakeCameraSource::init()
{
    // QTest runs init before every test function, so a new fake drops any running device, frame
    // and recorded control request left by the previous test.
    m_fake = std::make_unique<FakeCameraSource>();
    // Two usable YUYV sizes, a 1280x720 entry marked NotAPicture, and a 1280x720 JPEG at 10 fps.
    // The NotAPicture entry is the one videoSizeRows leaves out.
    m_desk = &m_fake->addDevice(u"Desk camera"_s, {{640, 480, 30, CameraFormatCode::Yuyv},
                                                   {320, 240, 30, CameraFormatCode::Yuyv},
                                                   {1280, 720, 30, CameraFormatCode::NotAPicture},
                                                   {1280, 720, 10, CameraFormatCode::Jpeg}});
    m_desk->controls = deskControls();
    // The card's only format uses the raw code 104, wider than two digits, so the test can show
    // that codes pass through whole.
    m_fake->addDevice(u"Capture card"_s, {{720, 576, 25, 104}});
    m_camera = m_fake.get();
}

void TestFakeCameraSource::listsDevicesAndFormats()
{
    QCOMPARE(m_camera->deviceNames(), (QStringList{u"Desk camera"_s, u"Capture card"_s}));
    QCOMPARE(m_camera->formats(0).size(), 4);
    QCOMPARE(m_camera->formats(1), (QList<CameraFormat>{{720, 576, 25, 104}}));
    // Indexes outside the device list, whether past the end or negative, give an empty list
    // instead of failing.
    QVERIFY(m_camera->formats(2).isEmpty());
    QVERIFY(m_camera->formats(-1).isEmpty());
    QCOMPARE(m_camera->runningDevice(), -1);
    QVERIFY(m_camera->currentFrame().isNull());
}

void TestFakeCameraSource::chosenRowSizesTheFrames()
{
    QVERIFY(m_camera->start(0));
    const QStringList rows = videoSizeRows(m_camera->formats(0));
    // Each row is width x height x rate, the aspect ratio, then a comma and the code that
    // setFormat will be given. The NotAPicture format gives no row, so four formats yield three
    // rows.
    QCOMPARE(rows,
             (QStringList{u"640x480x30 (4:3),18"_s, u"320x240x30 (4:3),18"_s, u"1280x720x10 (16:9),29"_s}));

    // Row 1 is the 320x240 YUYV format, so after choosing it every frame must be 320x240.
    const std::optional<VideoSizeChoice> choice = parseVideoSizeRow(rows[1]);
    QVERIFY(choice && choice->formatCode);
    QVERIFY(m_camera->setFormat(choice->width, choice->height, *choice->formatCode));

    QSignalSpy frames(m_camera, &CameraSource::frameArrived);
    // deliverPatternFrame succeeds only while a device runs, and its argument appears as the blue
    // channel of the pattern, as the corner pixels checked below show.
    QVERIFY(m_fake->deliverPatternFrame(3));
    QCOMPARE(frames.size(), 1);
    const QImage frame = frames.at(0).at(0).value<QImage>();
    QCOMPARE(frame.size(), QSize(320, 240));
    QCOMPARE(frame, FakeCameraSource::patternFrame(QSize(320, 240), 3));
    QCOMPARE(m_camera->currentFrame(), frame);
    // The pattern tells its corners apart, so a mirrored copy cannot pass for it.
    QCOMPARE(frame.pixel(0, 0), qRgb(0, 0, 3));
    QCOMPARE(frame.pixel(319, 239), qRgb(255, 255, 3));

    // A code past two digits reaches the device whole.
    QVERIFY(m_camera->start(1));
    const std::optional<VideoSizeChoice> card = parseVideoSizeRow(videoSizeRows(m_camera->formats(1)).at(0));
    QVERIFY(card && card->formatCode);
    QVERIFY(m_camera->setFormat(card->width, card->height, *card->formatCode));
    // formatCode reports the code that setFormat last passed to the running device.
    QCOMPARE(m_fake->formatCode(), 104);
    QCOMPARE(m_fake->frameSize(), QSize(720, 576));
}

void TestFakeCameraSource::refusedFormatKeepsTheSize()
{
    QVERIFY(m_camera->start(0));
    QVERIFY(m_camera->setFormat(320, 240, CameraFormatCode::Yuyv));
    // Each refused call returns false and leaves the earlier 320x240 choice in force, as the frame
    // size afterwards shows: 800x600 is not offered and NotAPicture is not accepted.
    QVERIFY(!m_camera->setFormat(800, 600, CameraFormatCode::Yuyv));
    QVERIFY(!m_camera->setFormat(1280, 720, CameraFormatCode::NotAPicture));
    // The two last digits of 104 would be 4, which the card does not offer either.
    QVERIFY(!m_camera->setFormat(640, 480, 4));
    QVERIFY(m_fake->deliverPatternFrame(1));
    QCOMPARE(m_camera->currentFrame().size(), QSize(320, 240));
}

void TestFakeCameraSource::framesOnlyWhileRunning()
{
    QSignalSpy frames(m_camera, &CameraSource::frameArrived);
    // Before any start, both frame delivery and format changes are refused.
    QVERIFY(!m_fake->deliverPatternFrame(1));
    QVERIFY(!m_camera->setFormat(640, 480, CameraFormatCode::Yuyv));

    QVERIFY(m_camera->start(0));
    QCOMPARE(m_camera->runningDevice(), 0);
    QVERIFY(m_fake->deliverPatternFrame(1));
    QVERIFY(m_fake->deliverPatternFrame(2));
    QCOMPARE(frames.size(), 2);
    QCOMPARE(m_camera->currentFrame().pixel(0, 0), qRgb(0, 0, 2));

    m_camera->stop();
    QCOMPARE(m_camera->runningDevice(), -1);
    // After stop, no frame is delivered and nothing is emitted, so the spy stays at two.
    QVERIFY(!m_fake->deliverPatternFrame(3));
    QCOMPARE(frames.size(), 2);
    // The last frame stays as the snapshot of what was seen.
    QCOMPARE(m_camera->currentFrame().pixel(0, 0), qRgb(0, 0, 2));
}

void TestFakeCameraSource::startFailures()
{
    // Index 2 does not exist yet; it is added below as a device that refuses to start.
    QVERIFY(!m_camera->start(2));
    QVERIFY(!m_camera->start(-1));
    QCOMPARE(m_camera->runningDevice(), -1);

    QVERIFY(m_camera->start(1));
    m_fake->addDevice(u"Broken"_s).canStart = false;
    // A failed start leaves nothing running, not the device before.
    QVERIFY(!m_camera->start(2));
    QCOMPARE(m_camera->runningDevice(), -1);
}

void TestFakeCameraSource::controlsBelongToTheRunningDevice()
{
    // With nothing running there are no controls, and setControl fails.
    QVERIFY(m_camera->controls().isEmpty());
    QVERIFY(!m_camera->setControl(u"zoom"_s, 200));

    QVERIFY(m_camera->start(0));
    QCOMPARE(m_camera->controls(), deskControls());
    QVERIFY(m_camera->setControl(u"zoom"_s, 200));

    // The card offers nothing, though the desk camera has a zoom.
    QVERIFY(m_camera->start(1));
    QVERIFY(m_camera->controls().isEmpty());
    QVERIFY(!m_camera->setControl(u"zoom"_s, 300));

    m_camera->stop();
    QVERIFY(m_camera->controls().isEmpty());
    QVERIFY(m_camera->start(0));
    // The zoom value set on the desk camera survives the switch to the card and the stop, so it is
    // back when the desk camera starts again.
    QCOMPARE(m_camera->controls().at(2).value, 200);
    // Every setControl call is recorded in order, including the refused one made before any start
    // and the one the card refused.
    QCOMPARE(m_fake->controlRequests(),
             (QList<FakeCameraSource::ControlRequest>{{u"zoom"_s, 200}, {u"zoom"_s, 200}, {u"zoom"_s, 300}}));
}

void TestFakeCameraSource::setControlChecksTheValue_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("last choice") << u"focusMode"_s << 2 << true;
    QTest::newRow("past the choices") << u"focusMode"_s << 3 << false;
    QTest::newRow("negative choice") << u"focusMode"_s << -1 << false;
    QTest::newRow("range minimum") << u"zoom"_s << 100 << true;
    QTest::newRow("range maximum") << u"zoom"_s << 400 << true;
    QTest::newRow("below the range") << u"zoom"_s << 99 << false;
    QTest::newRow("above the range") << u"zoom"_s << 401 << false;
    QTest::newRow("unknown id") << u"iris"_s << 0 << false;
    QTest::newRow("refused by the device") << u"whiteBalanceMode"_s << 1 << false;
}

void TestFakeCameraSource::setControlChecksTheValue()
{
    QFETCH(QString, id);
    QFETCH(int, value);
    QFETCH(bool, accepted);

    // The device rejects whiteBalanceMode even with a value inside its range, which is why that
    // data row expects false.
    m_desk->refusedControls = {u"whiteBalanceMode"_s};
    QVERIFY(m_camera->start(0));
    QCOMPARE(m_camera->setControl(id, value), accepted);

    // Only an accepted call changes the stored value; a refused call leaves the controls exactly
    // as listed.
    QList<CameraControl> expected = deskControls();
    for (CameraControl &control : expected) {
        if (accepted && control.id == id)
            control.value = value;
    }
    QCOMPARE(m_camera->controls(), expected);
    // Exactly one request is recorded whatever the outcome, so unknown ids and out-of-range values
    // still appear here.
    QCOMPARE(m_fake->controlRequests(), (QList<FakeCameraSource::ControlRequest>{{id, value}}));
}

QTEST_GUILESS_MAIN(TestFakeCameraSource)
#include "tst_fakecamerasource.moc"
