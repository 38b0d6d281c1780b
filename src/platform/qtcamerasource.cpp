#include "platform/qtcamerasource.h"

#include "core/pictures/cameraformatcodes.h"
#include "platform/qtcameracontrols.h"
#include "platform/qtcameraformats.h"

#include <QCamera>
#include <QCameraDevice>
#include <QCameraFormat>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

namespace {

QCameraDevice cameraDevice(int device)
{
    const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
    if (device < 0 || device >= devices.size())
        return {};
    return devices.at(device);
}

} // namespace

QtCameraSource::QtCameraSource(QObject *parent)
    : CameraSource(parent), m_session(new QMediaCaptureSession(this)), m_sink(new QVideoSink(this))
{
    m_session->setVideoSink(m_sink);
    // Direct: the conversion runs on the thread that hands over the frame,
    // which is the camera's own, not the window's.
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &QtCameraSource::frameFromSink,
            Qt::DirectConnection);
}

void QtCameraSource::frameFromSink(const QVideoFrame &frame)
{
    QImage image = frame.toImage();
    if (image.isNull())
        return;
    {
        const QMutexLocker lock(&m_latestLock);
        m_latest = std::move(image);
        if (m_deliveryPending)
            return;
        m_deliveryPending = true;
    }
    QMetaObject::invokeMethod(this, &QtCameraSource::deliverLatest, Qt::QueuedConnection);
}

void QtCameraSource::deliverLatest()
{
    QImage image;
    {
        const QMutexLocker lock(&m_latestLock);
        image = std::move(m_latest);
        m_latest = QImage();
        m_deliveryPending = false;
    }
    if (!image.isNull())
        deliverFrame(image);
}

QtCameraSource::~QtCameraSource()
{
    stop();
}

QStringList QtCameraSource::deviceNames() const
{
    QStringList names;
    for (const QCameraDevice &device : QMediaDevices::videoInputs())
        names.append(device.description());
    return names;
}

QList<CameraFormat> QtCameraSource::formats(int device) const
{
    QList<CameraFormat> formats;
    for (const QCameraFormat &format : cameraDevice(device).videoFormats()) {
        formats.append({format.resolution().width(), format.resolution().height(), format.maxFrameRate(),
                        cameraFormatCode(format.pixelFormat())});
    }
    return formats;
}

bool QtCameraSource::start(int device)
{
    stop();
    const QCameraDevice chosen = cameraDevice(device);
    if (chosen.isNull())
        return false;
    m_camera = new QCamera(chosen, this);
    connect(m_camera, &QCamera::errorOccurred, this,
            [this, camera = m_camera](QCamera::Error error, const QString &why) {
                // A failed device no longer runs, so the next activation of
                // the capture starts it again. The camera object itself goes
                // at the next start() or stop(), not inside its own signal.
                if (error == QCamera::NoError || camera != m_camera || m_device < 0)
                    return;
                m_device = -1;
                Q_EMIT deviceFailed(why);
            });
    m_session->setCamera(m_camera);
    // Set first: a failure reported during start() must not be overwritten.
    m_device = device;
    m_camera->start();
    return true;
}

void QtCameraSource::stop()
{
    if (m_camera) {
        m_camera->stop();
        m_session->setCamera(nullptr);
        delete m_camera;
        m_camera = nullptr;
    }
    m_device = -1;
    // Dropped once the camera can hand over no more: a frame still on its
    // way belongs to the device just stopped.
    const QMutexLocker lock(&m_latestLock);
    m_latest = QImage();
}

int QtCameraSource::runningDevice() const
{
    return m_device;
}

bool QtCameraSource::setFormat(int width, int height, int formatCode)
{
    if (!m_camera || formatCode == CameraFormatCode::NotAPicture)
        return false;
    // A size and layout may come in several frame-rate ranges; take the fastest.
    QCameraFormat best;
    for (const QCameraFormat &format : m_camera->cameraDevice().videoFormats()) {
        if (format.resolution() == QSize(width, height) &&
            cameraFormatCode(format.pixelFormat()) == formatCode &&
            (best.isNull() || format.maxFrameRate() > best.maxFrameRate()))
            best = format;
    }
    if (best.isNull())
        return false;
    m_camera->setCameraFormat(best);
    return true;
}

QList<CameraControl> QtCameraSource::controls() const
{
    return m_camera ? qtCameraControls(*m_camera) : QList<CameraControl>{};
}

bool QtCameraSource::setControl(const QString &id, int value)
{
    return m_camera && setQtCameraControl(*m_camera, id, value);
}
