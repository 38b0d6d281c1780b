#pragma once

#include "core/app/screenmetrics.h"
#include "core/pictures/picturekind.h"
#include "core/pictures/picturemirror.h"
#include "core/pictures/systempalette.h"
#include "gui/pictures/capturecontrolwindow.h"
#include "gui/pictures/capturedpicturewindow.h"
#include "gui/pictures/videopreviewwindow.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>

class CameraSource;
class OuterFrame;

// A picture from a camera for the fencer or the club on the main window's
// picture boxes. A capture shows three windows: "Capture Image" with the
// camera and its choices, "Video preview" with the live picture and
// "Captured picture" with the last snapshot. Okay hands the snapshot back
// through pictureTaken(); Cancel, or closing "Capture Image" by its frame,
// hands back nothing. One capture runs at a time: a second press of a
// "Capture" button brings the open windows to the front.
class CameraCapture final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CameraCapture)

public:
    // Made at the first capture; none, or one without devices, means the
    // PC has no camera.
    using CameraFactory = std::function<std::unique_ptr<CameraSource>()>;
    using ShowMessage = std::function<void(const QString &title, const QString &text)>;
    // The camera's settings dialog ("...").
    using OpenSettings = std::function<void(CameraSource &camera, QWidget *parent)>;

    static constexpr QSize kFencerCaptureSize{320, 240};
    static constexpr QSize kClubCaptureSize{400, 240};
    // The captured-picture window is this much larger than the capture size,
    // for its frame and menu.
    static constexpr QSize kCapturedWindowExtra{6, 49};

    CameraCapture(CameraFactory makeCamera, const ScreenMetrics &metrics, QWidget *mainWindow);
    ~CameraCapture() override;

    void setShowMessage(ShowMessage show) { m_showMessage = std::move(show); }
    void setOpenSettings(OpenSettings open) { m_openSettings = std::move(open); }

    void cmdCaptureFencerImageClick() { startCapture(PictureKind::FencerPicture); }
    void cmdCaptureClubLogoClick() { startCapture(PictureKind::ClubLogo); }

    bool isCapturing() const { return m_capturing.has_value(); }
    QSize captureSize() const { return m_captureSize; }

    // The windows once a capture has made them; none before.
    CaptureControlWindow *frmVCXControl() const { return m_control; }
    VideoPreviewWindow *frmVCX() const { return m_preview; }
    CapturedPictureWindow *frmCaptureImage() const { return m_captured; }
    CameraSource *camera() const { return m_camera.get(); }

    // The capture window's handlers, public for the tests.
    void connectcam();
    void refreshvidsize();
    void camsClick();
    void vidsizeClick();
    void cmdSnapPixClick();
    void cmdOkayClick();
    void cmdCancelClick();
    void command6Click();
    void formActivate();
    MirrorCode mirrorCode() const;

Q_SIGNALS:
    // Okay: the mirrored snapshot at the camera's frame size.
    void pictureTaken(PictureKind kind, const QImage &picture);
    // The capture is over, with or without a picture.
    void captureEnded();

private:
    void startCapture(PictureKind kind);
    bool loadControlWindow();
    void formUnload();
    void previewActivate();
    // The capture window in the top right corner of the work area and the
    // preview below it.
    void placeWindows();
    // The snapshot over the preview.
    void placeCapturedWindow();
    // All three again, when the window manager has framed a window or given
    // it back its size.
    void placeAllAgain();
    void frameArrived(const QImage &frame);
    void updateOkay();
    void endCapture(const QImage &picture);
    void stopCamera();
    // The desktop's work area, in pixels.
    QRect workAreaPixels() const;
    // Where a window of that outer size goes directly below the capture
    // window, inside the work area.
    QPoint belowControlWindow(QSize outer) const;

    CameraFactory m_makeCamera;
    ScreenMetrics m_metrics;
    QWidget *m_mainWindow;
    ShowMessage m_showMessage;
    OpenSettings m_openSettings;
    std::unique_ptr<CameraSource> m_camera;
    QPointer<CaptureControlWindow> m_control;
    QPointer<VideoPreviewWindow> m_preview;
    QPointer<CapturedPictureWindow> m_captured;
    // Owned by their windows.
    OuterFrame *m_previewFrame = nullptr;
    OuterFrame *m_capturedFrame = nullptr;
    SystemPalette m_palette;
    bool m_cameraListLoaded = false;
    std::optional<PictureKind> m_capturing;
    QSize m_captureSize = kFencerCaptureSize;
    QImage m_lastFrame; // since the camera last started
};
