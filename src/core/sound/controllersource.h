#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>
#include <memory>
#include <optional>

// What the controller code needs of the operating system: which game
// controllers are attached, and for an opened one its state and whether it
// has had input. Ranges follow the program's own convention so the element
// rules work on every platform: axes and sliders 0..65535, hats -1 when
// centred or hundredths of a degree clockwise from up (0..35999).

inline constexpr int kControllerButtonCount = 32;
inline constexpr int kControllerAxisCount = 6; // X, Y, Z, X rotation, Y rotation, Z rotation
inline constexpr int kControllerHatCount = 4;
inline constexpr int kControllerSliderCount = 2;

// The resting value of an axis: neither its low nor its high end is on.
inline constexpr qint32 kControllerAxisCentre = 32768;
inline constexpr qint32 kControllerHatCentred = -1;
inline constexpr quint8 kControllerButtonPressed = 0x80;

struct ControllerState
{
    std::array<quint8, kControllerButtonCount> buttons{}; // top bit set while pressed
    std::array<qint32, kControllerAxisCount> axes{kControllerAxisCentre, kControllerAxisCentre,
                                                  kControllerAxisCentre, kControllerAxisCentre,
                                                  kControllerAxisCentre, kControllerAxisCentre};
    std::array<qint32, kControllerHatCount> hats{kControllerHatCentred, kControllerHatCentred,
                                                 kControllerHatCentred, kControllerHatCentred};
    std::array<qint32, kControllerSliderCount> sliders{kControllerAxisCentre, kControllerAxisCentre};
};

struct ControllerInfo
{
    QString guid; // identifies this attached device among the others
    QString name;
};

// One opened controller; destroying it closes the device.
class ControllerDevice
{
public:
    virtual ~ControllerDevice() = default;

    virtual QString guid() const = 0;
    virtual QString name() const = 0;
    // Empty when the device cannot be read, e.g. after it was unplugged.
    virtual std::optional<ControllerState> readState() = 0;
    // Reports this device's input under eventId from then on (0 stops it).
    // False when the device cannot report input.
    virtual bool setEventId(int eventId) = 0;
};

class ControllerSource
{
public:
    virtual ~ControllerSource() = default;

    // In the order the system lists them.
    virtual QList<ControllerInfo> attachedControllers() = 0;
    // Null when no attached controller has that id or it cannot be opened.
    // The source must outlive every device it opens.
    virtual std::unique_ptr<ControllerDevice> open(const QString &guid) = 0;
    // The event ids of the open devices that had input since the last call.
    virtual QList<int> takeSignalledEvents() = 0;
    // Whether controllers were attached or detached since the last call (the
    // first call: since the source started).
    virtual bool takeAttachmentChanges() = 0;
};
