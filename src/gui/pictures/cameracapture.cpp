#include "cameracapture.h"

#include "camerasettingsdialog.h"
#include "capturecontrolwindow.h"
#include "capturedpicturewindow.h"
#include "core/app/apptitle.h"
#include "core/pictures/camerasource.h"
#include "core/pictures/capturesettings.h"
#include "core/pictures/videosizes.h"
#include "gui/app/screen.h"
#include "outerframe.h"
#include "videopreviewwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;

namespace {

constexpr auto kNoVideoHardwareText = u"no video hardware found!";
constexpr auto kCameraDidNotStartText = u"The camera could not be started.";

void bringToFront(QWidget *window)
{
    if (!window)
        return;
    window->show();
    window->raise();
}

} // namespace

CameraCapture::CameraCapture(CameraFactory makeCamera, const ScreenMetrics &metrics, QWidget *mainWindow)
    : QObject(mainWindow), m_makeCamera(std::move(makeCamera)), m_metrics(metrics), m_mainWindow(mainWindow)
{
    m_showMessage = [mainWindow](const QString &title, const QString &text) {
        QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, mainWindow);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    };
    m_openSettings = [](CameraSource &camera, QWidget *parent) {
        // Not waited for: the capture window may go, and the dialog with it.
        auto *dialog = new CameraSettingsDialog(camera, parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    };
}

CameraCapture::~CameraCapture()
{
    stopCamera();
}

void CameraCapture::startCapture(PictureKind kind)
{
    if (m_capturing) {
        // One capture at a time: the press finds the open one.
        bringToFront(m_preview);
        if (m_captured && m_captured->hasPicture())
            bringToFront(m_captured);
        bringToFront(m_control);
        m_control->activateWindow();
        return;
    }
    m_captureSize = kind == PictureKind::ClubLogo ? kClubCaptureSize : kFencerCaptureSize;
    if (!m_control && !loadControlWindow())
        return;
    m_capturing = kind;
    // Each capture starts without a snapshot, so Okay cannot hand back the
    // picture of an earlier one.
    m_captured->unload();
    updateOkay();

    m_control->show();
    m_control->raise();
    m_control->activateWindow();
    // Placed and connected now, not only when the window manager gets round
    // to activating the window.
    formActivate();
    // Sized and placed before it is shown, so the window manager maps it
    // there; once it reports the frame, the size and place are set again.
    m_previewFrame->setOuterSize(m_captureSize);
    m_previewFrame->moveTo(belowControlWindow(m_previewFrame->outerSize()));
    m_preview->show();
    m_previewFrame->refresh();
}

bool CameraCapture::loadControlWindow()
{
    m_cameraListLoaded = false;
    if (!m_camera && m_makeCamera) {
        m_camera = m_makeCamera();
        if (m_camera) {
            connect(m_camera.get(), &CameraSource::frameArrived, this, &CameraCapture::frameArrived);
            connect(m_camera.get(), &CameraSource::deviceFailed, this, [this](const QString &why) {
                if (m_preview)
                    m_preview->setNotice(why.isEmpty() ? QString::fromUtf16(kCameraDidNotStartText) : why);
            });
        }
    }
    const QStringList names = m_camera ? m_camera->deviceNames() : QStringList();
    if (names.isEmpty()) {
        // Only the capture ends; the next press looks for a camera again.
        m_showMessage(QString::fromUtf16(kProgramTitle), QString::fromUtf16(kNoVideoHardwareText));
        return false;
    }

    m_control = new CaptureControlWindow(m_metrics, m_mainWindow);
    connect(new OuterFrame(m_control), &OuterFrame::needsPlacing, this, &CameraCapture::placeAllAgain);
    connect(m_control, &CaptureControlWindow::activated, this, &CameraCapture::formActivate);
    connect(m_control, &CaptureControlWindow::closedByFrame, this, &CameraCapture::formUnload);
    connect(m_control->cams(), &QComboBox::activated, this, &CameraCapture::camsClick);
    connect(m_control->vidsize(), &QComboBox::activated, this, &CameraCapture::vidsizeClick);
    connect(m_control->cmdSnapPix(), &QPushButton::clicked, this, &CameraCapture::cmdSnapPixClick);
    connect(m_control->cmdOkay(), &QPushButton::clicked, this, &CameraCapture::cmdOkayClick);
    connect(m_control->cmdCancel(), &QPushButton::clicked, this, &CameraCapture::cmdCancelClick);
    connect(m_control->command6(), &QPushButton::clicked, this, &CameraCapture::command6Click);
    if (!m_preview) {
        m_preview = new VideoPreviewWindow(m_mainWindow);
        m_previewFrame = new OuterFrame(m_preview);
        connect(m_previewFrame, &OuterFrame::needsPlacing, this, &CameraCapture::placeAllAgain);
        connect(m_preview, &VideoPreviewWindow::activated, this, &CameraCapture::previewActivate);
    }
    if (!m_captured) {
        m_captured = new CapturedPictureWindow(m_mainWindow);
        m_capturedFrame = new OuterFrame(m_captured);
        connect(m_capturedFrame, &OuterFrame::needsPlacing, this, &CameraCapture::placeAllAgain);
        connect(m_captured, &CapturedPictureWindow::unloaded, this, &CameraCapture::updateOkay);
    }

    QSettings settings;
    const QPoint place = readCaptureWindowPlace(settings);
    // A place kept from another screen layout is brought onto this one.
    const QPoint saved(m_metrics.toPixelsX(place.x()), m_metrics.toPixelsY(place.y()));
    m_control->move(keepInside(QRect(saved, m_control->frameGeometry().size()), workAreaPixels()));
    {
        const QSignalBlocker quiet(m_control->cams());
        m_control->cams()->addItems(names);
    }
    m_cameraListLoaded = true;
    connectcam();
    return true;
}

void CameraCapture::formActivate()
{
    if (!m_control || !m_control->isVisible())
        return;
    placeWindows();
    if (m_camera && m_camera->runningDevice() < 0)
        connectcam();
}

void CameraCapture::placeWindows()
{
    if (!m_control || !m_control->isVisible())
        return;
    // The top right corner of the work area, whatever place it was given.
    const QRect area = workAreaPixels();
    m_control->move(area.x() + area.width() - m_control->frameGeometry().width(), area.y());
    if (m_preview && m_preview->isVisible())
        m_previewFrame->moveTo(belowControlWindow(m_previewFrame->outerSize()));
}

void CameraCapture::placeAllAgain()
{
    placeWindows();
    // The snapshot follows the preview only while the windows take their
    // frames; afterwards it stays where the user puts it.
    if (m_control && m_control->isVisible() && m_captured && m_captured->isVisible())
        placeCapturedWindow();
}

void CameraCapture::placeCapturedWindow()
{
    // Over the preview, so the snapshot shows where the live picture was;
    // a logo's window is wider than the preview and moves left as far as it
    // must to stay on the screen.
    const QSize outer = m_capturedFrame->outerSize();
    if (m_preview->isVisible())
        m_capturedFrame->moveTo(keepInside(QRect(m_preview->pos(), outer), workAreaPixels()));
    else
        m_capturedFrame->moveTo(belowControlWindow(outer));
}

void CameraCapture::previewActivate()
{
    if (!m_control || !m_control->isVisible()) {
        m_preview->hide();
        return;
    }
    m_previewFrame->moveTo(belowControlWindow(m_previewFrame->outerSize()));
}

QRect CameraCapture::workAreaPixels() const
{
    const WorkAreaTwips area = getWorkAreaTwips();
    return m_metrics.toPixels(area.left, area.top, area.width, area.height);
}

QPoint CameraCapture::belowControlWindow(QSize outer) const
{
    const QRect frame = m_control->frameGeometry();
    // A logo's preview is wider than the capture window above it: it moves
    // left as far as it must to stay on the screen.
    return keepInside(QRect(QPoint(frame.left(), frame.bottom() + 1), outer), workAreaPixels());
}

void CameraCapture::connectcam()
{
    if (!m_cameraListLoaded || !m_control || !m_camera)
        return;
    QComboBox *cams = m_control->cams();
    if (cams->count() > 0 && cams->currentIndex() < 0) {
        const QSignalBlocker quiet(cams);
        cams->setCurrentIndex(0);
    }
    // Frames of an earlier run are not this camera's picture.
    m_lastFrame = QImage();
    m_preview->showFrame(QImage());
    // Cleared first: a failure the camera reports while starting stays shown.
    m_preview->setNotice({});
    if (!m_camera->start(cams->currentIndex()))
        m_preview->setNotice(QString::fromUtf16(kCameraDidNotStartText));
    refreshvidsize();
}

void CameraCapture::camsClick()
{
    if (m_control->cams()->currentIndex() == m_camera->runningDevice())
        return;
    stopCamera();
    connectcam();
}

void CameraCapture::refreshvidsize()
{
    QComboBox *list = m_control->vidsize();
    const int selectedBefore = list->currentIndex();
    const int rowsBefore = list->count();
    const QList<CameraFormat> formats = m_camera->formats(m_camera->runningDevice());
    if (!formats.isEmpty()) {
        const QSignalBlocker quiet(list);
        list->clear();
        list->addItems(videoSizeRows(formats));
        list->setCurrentIndex(-1);
    }
    const std::optional<int> row = videoSizeRowToSelect(selectedBefore, rowsBefore, list->count());
    if (!row || *row == list->currentIndex())
        return;
    {
        const QSignalBlocker quiet(list);
        list->setCurrentIndex(*row);
    }
    vidsizeClick();
}

void CameraCapture::vidsizeClick()
{
    const std::optional<VideoSizeChoice> choice = parseVideoSizeRow(m_control->vidsize()->currentText());
    // The first rows, shown before any camera reported its formats, name no
    // format to ask for.
    if (!choice || !choice->formatCode)
        return;
    // A size the camera refuses changes nothing.
    m_camera->setFormat(choice->width, choice->height, *choice->formatCode);
}

MirrorCode CameraCapture::mirrorCode() const
{
    return m_control ? mirrorCodeFor(m_control->chkFlipH()->isChecked(), m_control->chkFlipV()->isChecked())
                     : MirrorCode::Copy;
}

void CameraCapture::cmdSnapPixClick()
{
    // Nothing to take before the camera's first frame.
    if (!m_capturing || m_lastFrame.isNull())
        return;
    // A 32-bit picture: every depth's routines take it, so the mirror cannot
    // fail but for want of memory, and then there is nothing to show.
    QImage from = m_lastFrame.convertToFormat(QImage::Format_RGB32);
    QImage to;
    if (rotatePicture(from, to, mirrorCode(), m_palette))
        return;

    m_capturedFrame->setOuterSize(m_captureSize + kCapturedWindowExtra);
    placeCapturedWindow();
    m_captured->show();
    m_capturedFrame->refresh();
    m_captured->setPicture(to, m_captureSize);
    m_captured->raise();
    updateOkay();
}

void CameraCapture::cmdOkayClick()
{
    if (!m_capturing || !m_captured->hasPicture())
        return;
    const QImage picture = m_captured->picture();
    m_captured->hide();
    m_preview->hide();
    m_control->hide();
    stopCamera();
    endCapture(picture);
}

void CameraCapture::cmdCancelClick()
{
    m_captured->unload();
    updateOkay();
    m_preview->hide();
    m_control->hide();
    stopCamera();
    endCapture(QImage());
}

void CameraCapture::command6Click()
{
    if (m_openSettings && m_camera)
        m_openSettings(*m_camera, m_control);
}

void CameraCapture::formUnload()
{
    stopCamera();
    QSettings settings;
    const QPoint place = m_control->pos();
    writeCaptureWindowSettings(settings, m_control->cams()->currentIndex(),
                               m_control->vidsize()->currentIndex(),
                               {place.x() * m_metrics.twipsPerPixelX, place.y() * m_metrics.twipsPerPixelY});
    m_preview->hide();
    m_captured->unload();
    // The next capture loads the window afresh: camera list, sizes, flips.
    m_cameraListLoaded = false;
    m_control->deleteLater();
    m_control = nullptr;
    // Closing the window is a Cancel.
    endCapture(QImage());
}

void CameraCapture::frameArrived(const QImage &frame)
{
    m_lastFrame = frame;
    if (m_preview && m_preview->isVisible()) {
        if (!m_preview->notice().isEmpty())
            m_preview->setNotice({});
        m_preview->showFrame(frame);
    }
}

void CameraCapture::updateOkay()
{
    if (m_control)
        m_control->cmdOkay()->setEnabled(m_captured && m_captured->hasPicture());
}

void CameraCapture::stopCamera()
{
    if (m_camera && m_camera->runningDevice() >= 0)
        m_camera->stop();
}

void CameraCapture::endCapture(const QImage &picture)
{
    if (!m_capturing)
        return;
    const PictureKind kind = *m_capturing;
    m_capturing.reset();
    if (!picture.isNull())
        Q_EMIT pictureTaken(kind, picture);
    Q_EMIT captureEnded();
}
