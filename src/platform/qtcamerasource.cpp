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

int cameraFormatCode(QVideoFrameFormat::PixelFormat format)
{
    using F = QVideoFrameFormat;
    namespace C = CameraFormatCode;
    switch (format) {
    case F::Format_ARGB8888:
        return C::Argb32;
    case F::Format_ARGB8888_Premultiplied:
        return C::Argb32Premultiplied;
    case F::Format_XRGB8888:
        return C::Xrgb32;
    case F::Format_BGRA8888:
        return C::Bgra32;
    case F::Format_BGRA8888_Premultiplied:
        return C::Bgra32Premultiplied;
    case F::Format_BGRX8888:
        return C::Bgrx32;
    case F::Format_ABGR8888:
        return C::Abgr32;
    case F::Format_XBGR8888:
        return C::Xbgr32;
    case F::Format_RGBA8888:
        return C::Rgba32;
    case F::Format_RGBX8888:
        return C::Rgbx32;
    case F::Format_AYUV:
        return C::Ayuv;
    case F::Format_AYUV_Premultiplied:
        return C::AyuvPremultiplied;
    case F::Format_YUV420P:
        return C::Yuv420P;
    case F::Format_YV12:
        return C::Yv12;
    case F::Format_UYVY:
        return C::Uyvy;
    case F::Format_YUYV:
        return C::Yuyv;
    case F::Format_NV12:
        return C::Nv12;
    case F::Format_NV21:
        return C::Nv21;
    case F::Format_IMC1:
        return C::Imc1;
    case F::Format_IMC2:
        return C::Imc2;
    case F::Format_IMC3:
        return C::Imc3;
    case F::Format_IMC4:
        return C::Imc4;
    case F::Format_Y8:
        return C::Y8;
    case F::Format_Y16:
        return C::Y16;
    case F::Format_P010:
        return C::P010;
    case F::Format_P016:
        return C::P016;
    case F::Format_Jpeg:
        return C::Jpeg;
    // Textures live on the graphics card; Qt 6.4 has no converter for 10-bit
    // planar 4:2:0 without one, and its planar 4:2:2 conversion writes past
    // the picture (a heap corruption in the tests at 64 x 32).
    case F::Format_YUV422P:
    case F::Format_Invalid:
    case F::Format_SamplerExternalOES:
    case F::Format_SamplerRect:
    case F::Format_YUV420P10:
        return C::NotAPicture;
    }
    return C::NotAPicture;
}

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
    connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString &why) {
        if (error != QCamera::NoError)
            Q_EMIT deviceFailed(why);
    });
    m_session->setCamera(m_camera);
    m_camera->start();
    m_device = device;
    return true;
}

void QtCameraSource::stop()
{
    {
        // A frame still on its way belongs to the device being stopped.
        const QMutexLocker lock(&m_latestLock);
        m_latest = QImage();
    }
    if (!m_camera)
        return;
    m_camera->stop();
    m_session->setCamera(nullptr);
    delete m_camera;
    m_camera = nullptr;
    m_device = -1;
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
