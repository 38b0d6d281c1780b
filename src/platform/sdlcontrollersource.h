#pragma once

#include "core/sound/controllersource.h"

#include <map>

// Game controllers through SDL's joystick subsystem. Only that subsystem is
// started: SDL gets no window, no sound and no signal handlers of its own.
// If SDL cannot start, no controllers are attached.
class SdlControllerSource final : public ControllerSource
{
    Q_DISABLE_COPY_MOVE(SdlControllerSource)

public:
    SdlControllerSource();
    ~SdlControllerSource() override;

    bool isAvailable() const { return m_available; }

    QList<ControllerInfo> attachedControllers() override;
    std::unique_ptr<ControllerDevice> open(const QString &guid) override;
    QList<int> takeSignalledEvents() override;
    bool takeAttachmentChanges() override;

    // SDL's axis (-32768..32767) in the range 0..65535.
    static qint32 axisValue(int sdlAxis);
    // SDL's hat bit mask (1 up, 2 right, 4 down, 8 left) as -1 when centred,
    // otherwise hundredths of a degree clockwise from up.
    static qint32 hatValue(unsigned sdlHat);

private:
    friend class SdlControllerDevice;

    // Sorts what SDL queued into input of open devices and devices coming or going.
    void readQueue();

    bool m_available = false;
    QList<int> m_signalledEvents;
    bool m_attachmentChanged = false;
    // SDL instance id of each open device that reports input -> its event id.
    std::map<qint32, int> m_eventIds;
};
