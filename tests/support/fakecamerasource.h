#pragma once

// A camera source whose devices, format tables and settings a test scripts,
// and whose frames are a pattern drawn at the size last asked for.
#include "core/pictures/cameraformatcodes.h"
#include "core/pictures/camerasource.h"

#include <QColor>

#include <deque>

class FakeCameraSource final : public CameraSource
{
    // No Q_OBJECT: it adds no signals, and tests include it from anywhere.
    Q_DISABLE_COPY_MOVE(FakeCameraSource)

public:
    struct Device
    {
        QString name;
        QList<CameraFormat> formats;
        bool canStart = true;
        int startCount = 0;
        // Offered while the device runs; setControl() keeps the values here,
        // and a test may change them as the device itself would.
        QList<CameraControl> controls;
        QStringList refusedControls; // ids whose every change the device refuses
    };

    struct ControlRequest
    {
        QString id;
        int value = 0;
        friend bool operator==(const ControlRequest &, const ControlRequest &) = default;
    };

    // Size of the frames of a device that has not been asked for a format.
    static constexpr QSize kDefaultFrameSize{640, 480};

    explicit FakeCameraSource(QObject *parent = nullptr) : CameraSource(parent) {}

    // Stays valid for the life of the source.
    Device &addDevice(const QString &name, const QList<CameraFormat> &formats = {})
    {
        Device &device = m_devices.emplace_back();
        device.name = name;
        device.formats = formats;
        return device;
    }

    Device &device(int index) { return m_devices.at(index); }

    QStringList deviceNames() const override
    {
        QStringList names;
        for (const Device &device : m_devices)
            names.append(device.name);
        return names;
    }

    QList<CameraFormat> formats(int device) const override
    {
        if (device < 0 || device >= int(m_devices.size()))
            return {};
        return m_devices[device].formats;
    }

    bool start(int device) override
    {
        stop();
        if (device < 0 || device >= int(m_devices.size()) || !m_devices[device].canStart)
            return false;
        ++m_devices[device].startCount;
        m_running = device;
        m_frameSize = kDefaultFrameSize;
        m_formatCode = -1;
        return true;
    }

    void stop() override { m_running = -1; }
    int runningDevice() const override { return m_running; }

    bool setFormat(int width, int height, int formatCode) override
    {
        if (m_running < 0 || formatCode == CameraFormatCode::NotAPicture)
            return false;
        for (const CameraFormat &format : m_devices[m_running].formats) {
            if (format.width == width && format.height == height && format.formatCode == formatCode) {
                m_frameSize = QSize(width, height);
                m_formatCode = formatCode;
                return true;
            }
        }
        return false;
    }

    QList<CameraControl> controls() const override
    {
        return m_running < 0 ? QList<CameraControl>{} : m_devices[m_running].controls;
    }

    bool setControl(const QString &id, int value) override
    {
        m_controlRequests.append({id, value});
        if (m_running < 0)
            return false;
        Device &device = m_devices[m_running];
        for (CameraControl &control : device.controls) {
            if (control.id != id)
                continue;
            const bool inRange = control.isChoice() ? value >= 0 && value < control.choices.size()
                                                    : value >= control.minimum && value <= control.maximum;
            if (!inRange || device.refusedControls.contains(id))
                return false;
            control.value = value;
            return true;
        }
        return false;
    }

    // Every setControl() call, refused or not, in order.
    const QList<ControlRequest> &controlRequests() const { return m_controlRequests; }

    QSize frameSize() const { return m_frameSize; }
    int formatCode() const { return m_formatCode; } // -1 until a format is set

    // The running device gives up, as an unplugged one would.
    void fail(const QString &why)
    {
        stop();
        Q_EMIT deviceFailed(why);
    }

    // One frame of the running device, numbered; false while none runs.
    bool deliverPatternFrame(int number)
    {
        if (m_running < 0)
            return false;
        deliverFrame(patternFrame(m_frameSize, number));
        return true;
    }

    // Red grows to the right, green downwards and blue with the frame number,
    // so every pixel tells where it came from and a mirrored copy shows.
    static QImage patternFrame(QSize size, int number)
    {
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < size.width(); ++x)
                line[x] = qRgb(x * 255 / qMax(1, size.width() - 1), y * 255 / qMax(1, size.height() - 1),
                               number & 0xff);
        }
        return image;
    }

private:
    std::deque<Device> m_devices; // a deque keeps references stable as devices are added
    int m_running = -1;
    QSize m_frameSize = kDefaultFrameSize;
    int m_formatCode = -1;
    QList<ControlRequest> m_controlRequests;
};
