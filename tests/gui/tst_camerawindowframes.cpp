// The camera capture's windows under a real window manager: openbox on an
// Xvfb display of the test's own, started by tests/scripts/window-manager.sh.
// The outer sizes and places are measured on the X server, frames included,
// from the very first capture on.
#include "core/pictures/capturesettings.h"
#include "gui/pictures/cameracapture.h"
#include "gui/pictures/stretchedimage.h"
#include "support/fakecamerasource.h"
#include "support/framedonscreen.h"
#include "support/missingcomponent.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(PictureKind)

class TestCameraWindowFrames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void windowsHaveTheirOuterSizesFromTheFirstCapture_data();
    void windowsHaveTheirOuterSizesFromTheFirstCapture();

private:
    std::unique_ptr<QWidget> m_main;
    CameraCapture *m_capture = nullptr;
    FakeCameraSource *m_camera = nullptr; // owned by the capture
};

void TestCameraWindowFrames::initTestCase()
{
    SKIP_WITHOUT_WINDOW_MANAGER();
}

void TestCameraWindowFrames::init()
{
    QSettings().remove(QString::fromUtf16(kCaptureSettingsGroup));
    // New windows for each case: the window manager frames each for the first time.
    m_main = std::make_unique<QWidget>();
    m_main->resize(300, 200);
    m_main->move(20, 300);
    m_main->show();
    m_capture = new CameraCapture(
        [this] {
            auto camera = std::make_unique<FakeCameraSource>();
            camera->addDevice(u"Desk webcam"_s, {{640, 480, 30, CameraFormatCode::Yuyv}});
            m_camera = camera.get();
            return camera;
        },
        ScreenMetrics{}, m_main.get());
}

void TestCameraWindowFrames::cleanup()
{
    m_main.reset();
    m_capture = nullptr;
    m_camera = nullptr;
}

void TestCameraWindowFrames::windowsHaveTheirOuterSizesFromTheFirstCapture_data()
{
    QTest::addColumn<PictureKind>("kind");
    QTest::addColumn<QSize>("captureSize");
    QTest::newRow("fencer") << PictureKind::FencerPicture << CameraCapture::kFencerCaptureSize;
    QTest::newRow("club logo") << PictureKind::ClubLogo << CameraCapture::kClubCaptureSize;
}

void TestCameraWindowFrames::windowsHaveTheirOuterSizesFromTheFirstCapture()
{
    QFETCH(PictureKind, kind);
    QFETCH(QSize, captureSize);
    constexpr int kDeadlineMs = 20000;

    const QRect area = m_main->screen()->availableGeometry();
    for (const char *capture : {"first capture", "second capture"}) {
        if (kind == PictureKind::FencerPicture)
            m_capture->cmdCaptureFencerImageClick();
        else
            m_capture->cmdCaptureClubLogoClick();
        // Says which capture a failure below belongs to.
        qInfo("%s", capture);
        QVERIFY(m_capture->isCapturing());
        CaptureControlWindow *control = m_capture->frmVCXControl();
        VideoPreviewWindow *preview = m_capture->frmVCX();

        // Once the window manager has framed them: the capture window in the
        // work area's top right corner, the preview below it at the capture
        // size, frames included, and whole on the screen.
        QTRY_VERIFY_WITH_TIMEOUT(framedOnScreen(control).isValid() && framedOnScreen(preview).isValid(),
                                 kDeadlineMs);
        QTRY_COMPARE_WITH_TIMEOUT(framedOnScreen(control).topRight(), area.topRight(), kDeadlineMs);
        const QRect controlOuter = framedOnScreen(control);
        const int previewLeft = std::min(controlOuter.left(), area.right() + 1 - captureSize.width());
        QTRY_COMPARE_WITH_TIMEOUT(framedOnScreen(preview),
                                  QRect(QPoint(previewLeft, controlOuter.bottom() + 1), captureSize),
                                  kDeadlineMs);
        // Qt's idea of the frame agrees with the X server's.
        QTRY_COMPARE_WITH_TIMEOUT(preview->frameGeometry(), framedOnScreen(preview), kDeadlineMs);
        // The picture fills the window inside its frame.
        QCOMPARE(preview->vcx()->size(), preview->size());

        // The snapshot's window lies over the preview, its caption below the
        // capture window: the flip boxes at the bottom of that stay in view.
        // A logo's is wider than the preview at the screen's right edge, and
        // moves left to stay whole on the screen.
        QVERIFY(m_camera->deliverPatternFrame(1));
        m_capture->cmdSnapPixClick();
        CapturedPictureWindow *captured = m_capture->frmCaptureImage();
        const QSize capturedSize = captureSize + CameraCapture::kCapturedWindowExtra;
        const QRect previewOuter = framedOnScreen(preview);
        const int capturedLeft = std::min(previewOuter.left(), area.right() + 1 - capturedSize.width());
        QTRY_COMPARE_WITH_TIMEOUT(framedOnScreen(captured),
                                  QRect(QPoint(capturedLeft, previewOuter.top()), capturedSize), kDeadlineMs);
        QVERIFY(area.contains(framedOnScreen(captured)));
        QVERIFY(!framedOnScreen(captured).intersects(framedOnScreen(control)));
        QTRY_COMPARE_WITH_TIMEOUT(captured->frameGeometry(), framedOnScreen(captured), kDeadlineMs);

        // The next capture starts once the window manager has taken the
        // frames away, so that it measures frames made for it.
        m_capture->cmdCancelClick();
        QVERIFY(!m_capture->isCapturing());
        QTRY_VERIFY_WITH_TIMEOUT(!framedOnScreen(control).isValid() && !framedOnScreen(preview).isValid() &&
                                     !framedOnScreen(captured).isValid(),
                                 kDeadlineMs);
    }
}

QTEST_MAIN(TestCameraWindowFrames)
#include "tst_camerawindowframes.moc"
