// The camera capture's three windows, driven by a scripted camera.
#include "core/app/apptitle.h"
#include "core/pictures/capturesettings.h"
#include "gui/pictures/cameracapture.h"
#include "gui/pictures/camerasettingsdialog.h"
#include "gui/pictures/stretchedimage.h"
#include "support/drawnpicture.h"
#include "support/fakecamerasource.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

// Lets QFETCH and the data columns carry PictureKind.
Q_DECLARE_METATYPE(PictureKind)

namespace {

// Holds one format that gives no picture and one listed twice, so videoSizesFollowTheCamera can
// see the list filtered to three rows in device order.
const QList<CameraFormat> kWebcamFormats = {
    {640, 480, 30, CameraFormatCode::Yuyv},
    {1280, 720, 10, CameraFormatCode::Yuyv},
    {320, 240, 30, CameraFormatCode::NotAPicture},
    {640, 480, 30, CameraFormatCode::Yuyv}, // listed twice by the device
    {1920, 1080, 5, CameraFormatCode::Jpeg},
};
// The second device has one format only, so switching to it must shrink the size list to one row.
const QList<CameraFormat> kSmallCameraFormats = {{352, 288, 15, CameraFormatCode::Yuv420P}};

// One pictureTaken signal: the kind the capture was started for and the image it handed back.
struct Taken
{
    PictureKind kind;
    QImage picture;
};

} // namespace

// Drives CameraCapture's control, preview and captured-picture windows through a FakeCameraSource.
// The test starts captures with the two buttons, feeds numbered pattern frames, snaps and ends a
// capture, and checks window sizes and places, the signals and the settings it saves.
class TestCameraCapture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void windowsTakeTheCaptureSize_data();
    void windowsTakeTheCaptureSize();
    void videoSizesFollowTheCamera();
    void okayHandsBackTheMirroredFrame_data();
    void okayHandsBackTheMirroredFrame();
    void okayNeedsASnapshotOfThisCapture();
    void cancelHandsBackNothing();
    void noCameraEndsOnlyTheCapture_data();
    void noCameraEndsOnlyTheCapture();
    void secondPressFindsTheOpenCapture();
    void frameCloseCancelsAndKeepsTheWindowsPlace();
    void copiesAndSavesTheSnapshot();
    void activationPlacesTheWindowsTopRight_data();
    void activationPlacesTheWindowsTopRight();
    void settingsButtonShowsTheRunningCamerasSettings();
    void aCameraThatFailsSaysSo();

private:
    void makeCapture(bool withCamera = true);
    void start(PictureKind kind);
    // A frame from the running camera, then a snapshot of it.
    void snap(int frameNumber = 1);
    // Shortcuts into the control window, which exists only while a capture has loaded it.
    QComboBox *vidsize() const { return m_capture->frmVCXControl()->vidsize(); }
    QPushButton *okay() const { return m_capture->frmVCXControl()->cmdOkay(); }

    // The parent of the capture, so resetting it in cleanup deletes the capture and its camera as
    // well.
    std::unique_ptr<QWidget> m_main;
    CameraCapture *m_capture = nullptr;
    FakeCameraSource *m_camera = nullptr; // owned by the capture
    QList<Taken> m_taken;
    int m_ended = 0;
    QStringList m_messages;
};

void TestCameraCapture::init()
{
    // Clears the capture settings group, so a window place or choices saved by an earlier test do
    // not carry over.
    QSettings().remove(QString::fromUtf16(kCaptureSettingsGroup));
    m_main = std::make_unique<QWidget>();
    m_main->resize(200, 100);
    m_main->show();
    m_taken.clear();
    m_ended = 0;
    m_messages.clear();
    makeCapture();
}

void TestCameraCapture::cleanup()
{
    m_main.reset();
    m_capture = nullptr;
    m_camera = nullptr;
}

void TestCameraCapture::makeCapture(bool withCamera)
{
    // The old capture owns the old camera, so m_camera is cleared along with it. It is set again
    // only when the new factory runs.
    delete m_capture;
    m_camera = nullptr;
    CameraCapture::CameraFactory factory;
    // Without a camera, the factory stays empty, which is the "no camera support" case.
    if (withCamera) {
        factory = [this] {
            auto camera = std::make_unique<FakeCameraSource>();
            camera->addDevice(u"Desk webcam"_s, kWebcamFormats);
            camera->addDevice(u"Small camera"_s, kSmallCameraFormats);
            m_camera = camera.get();
            return camera;
        };
    }
    // Constructed with a default ScreenMetrics.
    m_capture = new CameraCapture(std::move(factory), ScreenMetrics{}, m_main.get());
    // Messages are collected as "title: text" instead of being shown, so tests can compare them.
    m_capture->setShowMessage(
        [this](const QString &title, const QString &text) { m_messages.append(title + u": "_s + text); });
    connect(m_capture, &CameraCapture::pictureTaken, this, [this](PictureKind kind, const QImage &picture) {
        m_taken.append({kind, picture});
    });
    connect(m_capture, &CameraCapture::captureEnded, this, [this] { ++m_ended; });
}

void TestCameraCapture::start(PictureKind kind)
{
    if (kind == PictureKind::FencerPicture)
        m_capture->cmdCaptureFencerImageClick();
    else
        m_capture->cmdCaptureClubLogoClick();
}

void TestCameraCapture::snap(int frameNumber)
{
    // The frame number picks the pattern, so FakeCameraSource::patternFrame with the same number
    // rebuilds the expected picture.
    QVERIFY(m_camera->deliverPatternFrame(frameNumber));
    m_capture->cmdSnapPixClick();
}

void TestCameraCapture::windowsTakeTheCaptureSize_data()
{
    QTest::addColumn<PictureKind>("kind");
    QTest::addColumn<QSize>("previewSize");
    QTest::addColumn<QSize>("capturedSize");
    // The preview's size differs by kind, 320 by 240 for a fencer and 400 by 240 for a logo. In
    // both rows the captured window's frame is 6 pixels wider and 49 taller than the preview.
    QTest::newRow("fencer") << PictureKind::FencerPicture << QSize(320, 240) << QSize(326, 289);
    QTest::newRow("club logo") << PictureKind::ClubLogo << QSize(400, 240) << QSize(406, 289);
}

void TestCameraCapture::windowsTakeTheCaptureSize()
{
    QFETCH(PictureKind, kind);
    QFETCH(QSize, previewSize);
    QFETCH(QSize, capturedSize);

    start(kind);
    QVERIFY(m_capture->isCapturing());
    // 5325 x 2100 twips at 15 twips a pixel.
    QCOMPARE(m_capture->frmVCXControl()->size(), QSize(355, 140));
    QVERIFY(m_capture->frmVCX()->isVisible());
    QCOMPARE(m_capture->frmVCX()->frameGeometry().size(), previewSize);
    // The video area fills the preview window.
    QCOMPARE(m_capture->frmVCX()->vcx()->size(), m_capture->frmVCX()->size());

    snap();
    CapturedPictureWindow *captured = m_capture->frmCaptureImage();
    QVERIFY(captured->isVisible());
    QCOMPARE(captured->frameGeometry().size(), capturedSize);
    QCOMPARE(captured->imgCaptured()->size(), previewSize);
    // Shown over the preview; a logo's, wider than the preview at the
    // screen's right edge, moved left as far as the screen needs.
    const QRect area = captured->screen()->availableGeometry();
    const QPoint preview = m_capture->frmVCX()->pos();
    // Worked case: when the preview's x plus the window width would pass area.right(), x becomes
    // area.right() + 1 minus the width, 406 for a logo, so the window ends at the screen edge.
    QCOMPARE(captured->pos(),
             QPoint(std::min(preview.x(), area.right() + 1 - capturedSize.width()), preview.y()));
    QVERIFY(area.contains(captured->frameGeometry()));
}

void TestCameraCapture::videoSizesFollowTheCamera()
{
    start(PictureKind::FencerPicture);
    // The format that gives no picture is left out, the repeated one listed once.
    const QStringList webcamRows = {u"640x480x30 (4:3),18"_s, u"1280x720x10 (16:9),18"_s,
                                    u"1920x1080x5 (16:9),29"_s};
    QStringList rows;
    for (int i = 0; i < vidsize()->count(); ++i)
        rows.append(vidsize()->itemText(i));
    QCOMPARE(rows, webcamRows);
    // The first row is chosen at the start, and the camera runs at its size.
    QCOMPARE(vidsize()->currentIndex(), 0);
    QCOMPARE(m_camera->frameSize(), QSize(640, 480));

    // Choosing row 2 switches the running camera to 1920 by 1080 JPEG.
    vidsize()->setCurrentIndex(2);
    m_capture->vidsizeClick();
    QCOMPARE(m_camera->frameSize(), QSize(1920, 1080));
    QCOMPARE(m_camera->formatCode(), CameraFormatCode::Jpeg);

    // Another camera with one size: the position is kept as far as it goes.
    m_capture->frmVCXControl()->cams()->setCurrentIndex(1);
    m_capture->camsClick();
    QCOMPARE(m_camera->runningDevice(), 1);
    QCOMPARE(vidsize()->count(), 1);
    QCOMPARE(vidsize()->currentText(), u"352x288x15 (5:4),14"_s);
    QCOMPARE(m_camera->frameSize(), QSize(352, 288));
}

void TestCameraCapture::okayHandsBackTheMirroredFrame_data()
{
    QTest::addColumn<bool>("flipV");
    QTest::addColumn<bool>("flipH");
    QTest::addColumn<MirrorCode>("code");
    // Each row gives the two flip boxes and the mirror code they must yield.
    QTest::newRow("no flip") << false << false << MirrorCode::Copy;
    QTest::newRow("horizontal") << false << true << MirrorCode::LeftRight;
    QTest::newRow("vertical") << true << false << MirrorCode::TopBottom;
    QTest::newRow("both") << true << true << MirrorCode::Both;
}

void TestCameraCapture::okayHandsBackTheMirroredFrame()
{
    QFETCH(bool, flipV);
    QFETCH(bool, flipH);
    QFETCH(MirrorCode, code);

    start(PictureKind::ClubLogo);
    m_capture->frmVCXControl()->chkFlipV()->setChecked(flipV);
    m_capture->frmVCXControl()->chkFlipH()->setChecked(flipH);
    // The code follows the flip boxes as soon as they are set; OK must then hand back frame 7
    // mirrored the same way.
    QCOMPARE(m_capture->mirrorCode(), code);
    snap(7);
    QVERIFY(okay()->isEnabled());
    QTest::mouseClick(okay(), Qt::LeftButton);

    QCOMPARE(m_taken.size(), 1);
    QCOMPARE(m_taken[0].kind, PictureKind::ClubLogo);
    // The frame's own size, not the capture size.
    QCOMPARE(m_taken[0].picture.size(), QSize(640, 480));
    // QImage::mirrored takes the horizontal flag first, so flipH leads here.
    const QImage expected = FakeCameraSource::patternFrame({640, 480}, 7).mirrored(flipH, flipV);
    QCOMPARE(m_taken[0].picture.convertToFormat(QImage::Format_RGB32), expected);
    // Opaque however it is drawn, also copied onto a surface with alpha.
    QCOMPARE(testpictures::drawnOverTransparent(m_taken[0].picture),
             expected.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    // OK ends the capture: one captureEnded, all three windows hidden, and the camera stopped
    // (running device -1).
    QVERIFY(!m_capture->isCapturing());
    QCOMPARE(m_ended, 1);
    QVERIFY(!m_capture->frmVCXControl()->isVisible());
    QVERIFY(!m_capture->frmVCX()->isVisible());
    QVERIFY(!m_capture->frmCaptureImage()->isVisible());
    QCOMPARE(m_camera->runningDevice(), -1);
}

void TestCameraCapture::okayNeedsASnapshotOfThisCapture()
{
    start(PictureKind::FencerPicture);
    QVERIFY(!okay()->isEnabled());
    // Before the camera's first frame a snapshot takes nothing.
    m_capture->cmdSnapPixClick();
    QVERIFY(!m_capture->frmCaptureImage()->isVisible());
    QVERIFY(!okay()->isEnabled());

    snap();
    QVERIFY(okay()->isEnabled());
    // "Close" throws the snapshot away.
    m_capture->frmCaptureImage()->mnuClose()->trigger();
    QVERIFY(!m_capture->frmCaptureImage()->isVisible());
    QVERIFY(!okay()->isEnabled());
    // A click on a disabled button does nothing, so no picture is handed back.
    okay()->click();
    QVERIFY(m_taken.isEmpty());

    snap(2);
    QTest::mouseClick(okay(), Qt::LeftButton);
    QCOMPARE(m_taken.size(), 1);

    // The next capture starts afresh: no snapshot, and the frame the camera
    // showed last time is not this capture's.
    start(PictureKind::FencerPicture);
    QVERIFY(!okay()->isEnabled());
    QVERIFY(!m_capture->frmCaptureImage()->hasPicture());
    // The frame delivered in the earlier capture is not snapped, and OK still hands back nothing
    // while the capture stays on.
    m_capture->cmdSnapPixClick();
    QVERIFY(!m_capture->frmCaptureImage()->isVisible());
    okay()->click();
    QCOMPARE(m_taken.size(), 1);
    QVERIFY(m_capture->isCapturing());
}

void TestCameraCapture::cancelHandsBackNothing()
{
    start(PictureKind::FencerPicture);
    snap();
    QTest::mouseClick(okay(), Qt::LeftButton);
    QCOMPARE(m_taken.size(), 1);

    start(PictureKind::FencerPicture);
    snap(3);
    // Cancel after a snapshot hands back nothing. m_ended reaches 2 because the first capture's OK
    // also counted.
    QTest::mouseClick(m_capture->frmVCXControl()->cmdCancel(), Qt::LeftButton);
    QCOMPARE(m_taken.size(), 1);
    QCOMPARE(m_ended, 2);
    QVERIFY(!m_capture->isCapturing());
    QVERIFY(!okay()->isEnabled());
    QVERIFY(!m_capture->frmCaptureImage()->hasPicture());
    QVERIFY(!m_capture->frmVCXControl()->isVisible());
    QCOMPARE(m_camera->runningDevice(), -1);
}

void TestCameraCapture::noCameraEndsOnlyTheCapture_data()
{
    // false leaves the factory empty; true gives a factory whose camera has no devices.
    QTest::addColumn<bool>("factory");
    QTest::newRow("no camera support") << false;
    QTest::newRow("no device") << true;
}

void TestCameraCapture::noCameraEndsOnlyTheCapture()
{
    QFETCH(bool, factory);
    if (factory) {
        delete m_capture;
        m_capture = new CameraCapture([] { return std::make_unique<FakeCameraSource>(); }, ScreenMetrics{},
                                      m_main.get());
        m_capture->setShowMessage(
            [this](const QString &title, const QString &text) { m_messages.append(title + u": "_s + text); });
    } else {
        makeCapture(false);
    }
    m_capture->cmdCaptureClubLogoClick();
    const QString expected = QString::fromUtf16(kProgramTitle) + u": no video hardware found!"_s;
    QCOMPARE(m_messages, QStringList{expected});
    QVERIFY(!m_capture->isCapturing());
    // The capture ends before its control window is created, and the main window stays up.
    QVERIFY(!m_capture->frmVCXControl());
    QVERIFY(m_main->isVisible());
    // A camera plugged in later is looked for at the next press.
    m_capture->cmdCaptureClubLogoClick();
    QCOMPARE(m_messages.size(), 2);
}

void TestCameraCapture::secondPressFindsTheOpenCapture()
{
    start(PictureKind::FencerPicture);
    QPointer<CaptureControlWindow> window = m_capture->frmVCXControl();
    // Lost behind the main window, say.
    window->hide();
    // A press while a capture is open shows its window again and keeps its kind. A logo press here
    // leaves the fencer size, and OK hands back a fencer picture.
    start(PictureKind::ClubLogo);
    QVERIFY(window->isVisible());
    QCOMPARE(m_capture->frmVCXControl(), window.data());
    QCOMPARE(m_capture->captureSize(), CameraCapture::kFencerCaptureSize);
    snap();
    QTest::mouseClick(okay(), Qt::LeftButton);
    QCOMPARE(m_taken.size(), 1);
    QCOMPARE(m_taken[0].kind, PictureKind::FencerPicture);
}

void TestCameraCapture::frameCloseCancelsAndKeepsTheWindowsPlace()
{
    start(PictureKind::FencerPicture);
    QPointer<CaptureControlWindow> first = m_capture->frmVCXControl();
    m_capture->frmVCXControl()->cams()->setCurrentIndex(1);
    m_capture->camsClick();
    m_capture->frmVCXControl()->chkFlipH()->setChecked(true);
    snap();
    m_capture->frmVCXControl()->move(30, 45);

    // Closing the control window counts as cancel: nothing is handed back, the capture ends once,
    // and the camera stops.
    QVERIFY(m_capture->frmVCXControl()->close());
    QVERIFY(m_taken.isEmpty());
    QCOMPARE(m_ended, 1);
    QVERIFY(!m_capture->isCapturing());
    QCOMPARE(m_camera->runningDevice(), -1);
    QVERIFY(!m_capture->frmVCX()->isVisible());
    QVERIFY(!m_capture->frmCaptureImage()->isVisible());

    QSettings settings;
    settings.beginGroup(QString::fromUtf16(kCaptureSettingsGroup));
    // The settings values are compared as stored text, including the leading space.
    QCOMPARE(settings.value(u"1"_s).toString(), u" 1"_s);
    QCOMPARE(settings.value(u"2"_s).toString(), u" 0"_s);
    // The window moved to (30, 45) pixels is saved at 15 twips a pixel: 30 * 15 = 450 and 45 * 15
    // = 675.
    QCOMPARE(settings.value(u"leftpos"_s).toString(), u"450"_s);
    QCOMPARE(settings.value(u"toppos"_s).toString(), u"675"_s);
    settings.endGroup();
    QCOMPARE(readCaptureWindowPlace(settings), QPoint(450, 675));

    // The next capture loads the window again, with its choices fresh.
    QTRY_VERIFY(first.isNull());
    start(PictureKind::FencerPicture);
    QVERIFY(m_capture->frmVCXControl());
    QVERIFY(!m_capture->frmVCXControl()->chkFlipH()->isChecked());
    QCOMPARE(m_camera->runningDevice(), 0);
    QVERIFY(!okay()->isEnabled());
}

void TestCameraCapture::copiesAndSavesTheSnapshot()
{
    start(PictureKind::FencerPicture);
    m_capture->frmVCXControl()->chkFlipV()->setChecked(true);
    snap(9);
    CapturedPictureWindow *captured = m_capture->frmCaptureImage();
    // The snapshot keeps the frame's size, 640 by 480, whatever the preview size.
    const QImage picture = captured->picture();
    QCOMPARE(picture.size(), QSize(640, 480));

    captured->mnuCopy()->trigger();
    QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
             picture.convertToFormat(QImage::Format_RGB32));

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QString answer;
    // The chooser returns whatever answer holds, and an empty answer counts as cancelled. Problems
    // are collected instead of being shown.
    captured->setSaveFileChooser([&answer](QWidget *) { return answer; });
    QStringList problems;
    captured->setShowMessage([&problems](const QString &, const QString &text) { problems.append(text); });

    // Cancelled: nothing written.
    captured->mnuSave()->trigger();
    QVERIFY(QDir(folder.path()).isEmpty());

    answer = folder.filePath(u"snap.jpg"_s);
    captured->mnuSave()->trigger();
    QVERIFY(problems.isEmpty());
    QImageReader reader(answer);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    QCOMPARE(reader.size(), QSize(640, 480));
    // Byte for byte what a writer at quality 90 makes.
    QBuffer expected;
    expected.open(QIODevice::WriteOnly);
    QImageWriter writer(&expected, "jpeg");
    writer.setQuality(90);
    QVERIFY(writer.write(picture));
    QFile saved(answer);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), expected.data());

    // A folder that is not there: said, not passed over.
    answer = folder.filePath(u"missing/snap.jpg"_s);
    // A path in a folder that does not exist gives exactly one problem, which names the path.
    captured->mnuSave()->trigger();
    QCOMPARE(problems.size(), 1);
    QVERIFY(problems[0].contains(u"missing/snap.jpg"_s));
}

void TestCameraCapture::activationPlacesTheWindowsTopRight_data()
{
    QTest::addColumn<PictureKind>("kind");
    QTest::addColumn<bool>("previewShifted");
    // A fencer's preview is narrower than the capture window, a logo's wider.
    QTest::newRow("fencer") << PictureKind::FencerPicture << false;
    QTest::newRow("club logo") << PictureKind::ClubLogo << true;
}

void TestCameraCapture::activationPlacesTheWindowsTopRight()
{
    QFETCH(PictureKind, kind);
    QFETCH(bool, previewShifted);
    start(kind);
    CaptureControlWindow *window = m_capture->frmVCXControl();
    VideoPreviewWindow *preview = m_capture->frmVCX();
    const QRect area = window->screen()->availableGeometry();
    const auto checkPlaces = [&] {
        // The control window's frame touches the available area's top right corner, and the
        // preview starts on the row just below it.
        QCOMPARE(window->frameGeometry().topRight(), QPoint(area.right(), area.top()));
        QCOMPARE(preview->pos().y(), window->frameGeometry().bottom() + 1);
        // Below the capture window, and whole on the screen.
        if (previewShifted)
            QCOMPARE(preview->frameGeometry().right(), area.right());
        else
            QCOMPARE(preview->pos().x(), window->frameGeometry().left());
    };
    checkPlaces();

    // Moved away, it comes back at the next activation, the preview with it.
    window->move(10, 300);
    // formActivate places both windows again from wherever the control window was moved.
    m_capture->formActivate();
    checkPlaces();
}

void TestCameraCapture::settingsButtonShowsTheRunningCamerasSettings()
{
    start(PictureKind::FencerPicture);
    QTest::mouseClick(m_capture->frmVCXControl()->command6(), Qt::LeftButton);
    // The settings dialog is found as a child of the control window. Closing that window must
    // destroy it, which the QTRY wait lets happen.
    auto *dialog = m_capture->frmVCXControl()->findChild<CameraSettingsDialog *>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    // The capture goes on while it is open; closing the capture window takes it along.
    QVERIFY(m_capture->isCapturing());
    QPointer<CameraSettingsDialog> open = dialog;
    QVERIFY(m_capture->frmVCXControl()->close());
    QTRY_VERIFY(open.isNull());
}

void TestCameraCapture::aCameraThatFailsSaysSo()
{
    start(PictureKind::FencerPicture);
    // A second camera that will not start: the preview says so.
    m_camera->device(1).canStart = false;
    m_capture->frmVCXControl()->cams()->setCurrentIndex(1);
    m_capture->camsClick();
    QCOMPARE(m_capture->frmVCX()->notice(), u"The camera could not be started."_s);

    // Back to the first, which then goes away mid-capture.
    m_capture->frmVCXControl()->cams()->setCurrentIndex(0);
    m_capture->camsClick();
    // A camera that starts clears the notice.
    QVERIFY(m_capture->frmVCX()->notice().isEmpty());
    QVERIFY(m_camera->deliverPatternFrame(1));
    m_camera->fail(u"Camera is in use by another program"_s);
    // A failure while running shows the camera's own text and drops the shown picture, but the
    // capture stays on.
    QCOMPARE(m_capture->frmVCX()->notice(), u"Camera is in use by another program"_s);
    QVERIFY(!m_capture->frmVCX()->vcx()->hasPicture());
    QVERIFY(m_capture->isCapturing());
}

QTEST_MAIN(TestCameraCapture)
#include "tst_cameracapture.moc"
