#pragma once

// A controller source whose devices a test scripts: what is attached, what
// each device reads, which reads fail, and which devices had input.
#include "core/sound/controllersource.h"

#include <deque>
#include <utility>

class FakeControllerSource final : public ControllerSource
{
public:
    struct Device
    {
        QString guid;
        QString name;
        ControllerState state;
        bool canOpen = true;
        bool canSignal = true; // false: the device cannot report input
        bool readFails = false;
        bool attached = true;
        int openCount = 0; // devices opened and not yet closed
        int eventId = 0;   // of the last opened device that reports input
        bool inputPending = false;
    };

    FakeControllerSource() = default;
    Q_DISABLE_COPY_MOVE(FakeControllerSource)

    // Stays valid for the life of the source.
    Device &addDevice(const QString &guid, const QString &name)
    {
        m_devices.push_back({});
        m_devices.back().guid = guid;
        m_devices.back().name = name;
        return m_devices.back();
    }

    // A user plugging a controller in or pulling one out, after the start.
    Device &plugIn(const QString &guid, const QString &name)
    {
        m_attachmentChanged = true;
        return addDevice(guid, name);
    }
    void unplug(const QString &guid)
    {
        Device &d = device(guid);
        d.attached = false;
        d.readFails = true;
        m_attachmentChanged = true;
    }

    Device &device(const QString &guid)
    {
        for (Device &device : m_devices) {
            if (device.guid == guid)
                return device;
        }
        qFatal("no fake controller %s", qPrintable(guid));
    }

    // What a user's hand does: the state changes and the device has input.
    void setState(const QString &guid, const ControllerState &state)
    {
        Device &d = device(guid);
        d.state = state;
        d.inputPending = true;
    }

    int openDevices() const
    {
        int open = 0;
        for (const Device &device : m_devices)
            open += device.openCount;
        return open;
    }

    QList<ControllerInfo> attachedControllers() override
    {
        QList<ControllerInfo> attached;
        for (const Device &device : m_devices) {
            if (device.attached)
                attached.append({device.guid, device.name});
        }
        return attached;
    }

    std::unique_ptr<ControllerDevice> open(const QString &guid) override
    {
        for (Device &device : m_devices) {
            if (device.guid == guid && device.attached && device.canOpen)
                return std::make_unique<OpenDevice>(device);
        }
        return nullptr;
    }

    QList<int> takeSignalledEvents() override
    {
        QList<int> events;
        for (Device &device : m_devices) {
            if (device.inputPending && device.openCount > 0 && device.eventId != 0)
                events.append(device.eventId);
            device.inputPending = false;
        }
        return events;
    }

    bool takeAttachmentChanges() override { return std::exchange(m_attachmentChanged, false); }

private:
    class OpenDevice final : public ControllerDevice
    {
    public:
        explicit OpenDevice(Device &device) : m_device(device) { ++m_device.openCount; }
        ~OpenDevice() override { --m_device.openCount; }
        Q_DISABLE_COPY_MOVE(OpenDevice)

        QString guid() const override { return m_device.guid; }
        QString name() const override { return m_device.name; }
        std::optional<ControllerState> readState() override
        {
            if (m_device.readFails)
                return std::nullopt;
            return m_device.state;
        }
        bool setEventId(int eventId) override
        {
            if (!m_device.canSignal)
                return false;
            m_device.eventId = eventId;
            return true;
        }

    private:
        Device &m_device;
    };

    std::deque<Device> m_devices; // a deque keeps references stable as devices are added
    bool m_attachmentChanged = false;
};
