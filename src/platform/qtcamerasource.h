#pragma once

#include "core/pictures/camerasource.h"

class QCamera;
class QMediaCaptureSession;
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
    QMediaCaptureSession *m_session = nullptr;
    QVideoSink *m_sink = nullptr;
    QCamera *m_camera = nullptr; // the running device's, or none
    int m_device = -1;
};
