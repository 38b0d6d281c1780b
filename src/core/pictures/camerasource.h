#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QStringList>

// One video format a camera offers.
struct CameraFormat
{
    int width = 0;
    int height = 0;
    float maxFrameRate = 0; // frames per second
    int formatCode = 0;     // see cameraformatcodes.h

    friend bool operator==(const CameraFormat &, const CameraFormat &) = default;
};

// A video capture device as the capture windows see it: the devices by name,
// the formats of each, one device running at a time, and its frames as
// pictures. The real one sits over the operating system's cameras; tests use
// a scripted one.
class CameraSource : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CameraSource)

public:
    explicit CameraSource(QObject *parent = nullptr) : QObject(parent) {}
    ~CameraSource() override = default;

    // The devices' names, in the order that device indexes count.
    virtual QStringList deviceNames() const = 0;
    // The formats the device offers, in the device's order; none for an
    // index that names no device.
    virtual QList<CameraFormat> formats(int device) const = 0;

    // Starts the device (stopping one that runs); false when there is no
    // such device or it cannot start.
    virtual bool start(int device) = 0;
    virtual void stop() = 0;
    // The running device, or -1.
    virtual int runningDevice() const = 0;

    // Asks the running device for frames of that size and format code; false
    // when it offers no such format (the format it had stays).
    virtual bool setFormat(int width, int height, int formatCode) = 0;

    // The last frame delivered; a null image before the first. It outlives
    // stop(), as a snapshot of the last picture seen.
    QImage currentFrame() const { return m_currentFrame; }

Q_SIGNALS:
    void frameArrived(const QImage &frame);

protected:
    // For implementations: every frame passes here.
    void deliverFrame(const QImage &frame)
    {
        m_currentFrame = frame;
        Q_EMIT frameArrived(frame);
    }

private:
    QImage m_currentFrame;
};
