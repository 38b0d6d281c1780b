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

// One setting of the running camera that the user may change, such as its
// focus or white balance: either a choice among named values or a whole
// number within a range.
struct CameraControl
{
    QString id;          // stable, for setControl()
    QString label;       // as the settings dialog shows it
    QStringList choices; // a choice: the names, indexed by value; empty for a range
    int minimum = 0;     // a range's bounds; a choice runs from 0 to choices.size() - 1
    int maximum = 0;
    int value = 0;

    bool isChoice() const { return !choices.isEmpty(); }
    friend bool operator==(const CameraControl &, const CameraControl &) = default;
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

    // The settings the running device lets the user change, with their
    // values now; none while no device runs or the device offers none.
    virtual QList<CameraControl> controls() const { return {}; }
    // Changes one; false when the device has no such setting or refuses
    // the value.
    virtual bool setControl(const QString &id, int value)
    {
        Q_UNUSED(id);
        Q_UNUSED(value);
        return false;
    }

    // The last frame delivered; a null image before the first. It outlives
    // stop(), as a snapshot of the last picture seen.
    QImage currentFrame() const { return m_currentFrame; }

Q_SIGNALS:
    void frameArrived(const QImage &frame);
    // The running device stopped giving frames, or never began: busy, or
    // unplugged, say. It no longer counts as running (runningDevice() is -1).
    void deviceFailed(const QString &why);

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
