#pragma once

#include "core/pictures/camerasource.h"

#include <QMutex>

class QCamera;
class QMediaCaptureSession;
class QVideoFrame;
class QVideoSink;

// The cameras through Qt Multimedia. Each frame that reaches the video sink
// is converted to a QImage and delivered. With no camera attached there are
// simply no devices.
class QtCameraSource final : public CameraSource
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QtCameraSource)

public:
    explicit QtCameraSource(QObject *parent = nullptr);
    ~QtCameraSource() override;

    QStringList deviceNames() const override;
    QList<CameraFormat> formats(int device) const override;
    bool start(int device) override;
    void stop() override;
    int runningDevice() const override;
    bool setFormat(int width, int height, int formatCode) override;
    QList<CameraControl> controls() const override;
    bool setControl(const QString &id, int value) override;

    // Where the running camera's frames arrive; tests feed it made-up frames.
    QVideoSink *videoSink() const { return m_sink; }

private:
    void frameFromSink(const QVideoFrame &frame);
    void deliverLatest();

    QMediaCaptureSession *m_session = nullptr;
    QVideoSink *m_sink = nullptr;
    QCamera *m_camera = nullptr; // the running device's, or none
    int m_device = -1;
    // Frames come from the camera's own thread. Only the newest waits for
    // the window's thread, so a busy window drops frames instead of
    // queueing them.
    QMutex m_latestLock;
    QImage m_latest;
    bool m_deliveryPending = false;
};
