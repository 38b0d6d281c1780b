#include "platform/sdlcontrollersource.h"

#include <SDL.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// SDL's axes in the order the program names them: X, Y, Z, X rotation,
// Y rotation, Z rotation, then the two sliders.
constexpr int kSdlFirstSliderAxis = kControllerAxisCount;

struct AttachedDevice
{
    QString guid;
    int deviceIndex;
};

// SDL gives two identical controllers the same GUID; the second and later
// ones get "/2", "/3", ... added so that every attached device has an id of its own.
std::vector<AttachedDevice> attachedDevices()
{
    std::vector<AttachedDevice> devices;
    std::vector<QString> sdlGuids;
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
        char text[33] = {};
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), text, int(sizeof text));
        const QString sdlGuid = QString::fromLatin1(text);
        const auto earlier = std::count(sdlGuids.cbegin(), sdlGuids.cend(), sdlGuid);
        sdlGuids.push_back(sdlGuid);
        QString guid = sdlGuid;
        if (earlier > 0)
            guid += u'/' + QString::number(earlier + 1);
        devices.push_back({guid, index});
    }
    return devices;
}

} // namespace

class SdlControllerDevice final : public ControllerDevice
{
    Q_DISABLE_COPY_MOVE(SdlControllerDevice)

public:
    SdlControllerDevice(SdlControllerSource &source, SDL_Joystick *joystick, QString guid)
        : m_source(source), m_joystick(joystick), m_instanceId(SDL_JoystickInstanceID(joystick)),
          m_guid(std::move(guid))
    {
        if (const char *name = SDL_JoystickName(joystick))
            m_name = QString::fromUtf8(name);
    }

    ~SdlControllerDevice() override
    {
        m_source.m_eventIds.erase(m_instanceId);
        SDL_JoystickClose(m_joystick);
    }

    QString guid() const override { return m_guid; }
    QString name() const override { return m_name; }

    std::optional<ControllerState> readState() override
    {
        SDL_JoystickUpdate();
        if (!SDL_JoystickGetAttached(m_joystick))
            return std::nullopt;

        ControllerState state;
        const int buttons = std::min(SDL_JoystickNumButtons(m_joystick), kControllerButtonCount);
        for (int i = 0; i < buttons; ++i)
            state.buttons[i] = SDL_JoystickGetButton(m_joystick, i) == 1 ? kControllerButtonPressed : 0;

        const int axes = SDL_JoystickNumAxes(m_joystick);
        for (int i = 0; i < std::min(axes, kControllerAxisCount); ++i)
            state.axes[i] = SdlControllerSource::axisValue(SDL_JoystickGetAxis(m_joystick, i));
        for (int i = 0; i < std::min(axes - kSdlFirstSliderAxis, kControllerSliderCount); ++i)
            state.sliders[i] =
                SdlControllerSource::axisValue(SDL_JoystickGetAxis(m_joystick, kSdlFirstSliderAxis + i));

        const int hats = std::min(SDL_JoystickNumHats(m_joystick), kControllerHatCount);
        for (int i = 0; i < hats; ++i)
            state.hats[i] = SdlControllerSource::hatValue(SDL_JoystickGetHat(m_joystick, i));
        return state;
    }

    bool setEventId(int eventId) override
    {
        if (eventId == 0)
            m_source.m_eventIds.erase(m_instanceId);
        else
            m_source.m_eventIds[m_instanceId] = eventId;
        return true;
    }

private:
    SdlControllerSource &m_source;
    SDL_Joystick *m_joystick;
    SDL_JoystickID m_instanceId;
    QString m_guid;
    QString m_name;
};

SdlControllerSource::SdlControllerSource()
{
    // The program turns SIGINT and SIGTERM into its own orderly shutdown;
    // SDL would otherwise replace those handlers with ones that queue a quit event.
    SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
    // Controllers are watched while another window has the focus, too.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    m_available = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    // SDL announces the devices present at its start as added; those are
    // the ones attachedControllers() lists, not changes.
    if (m_available)
        SDL_FlushEvents(SDL_JOYDEVICEADDED, SDL_JOYDEVICEREMOVED);
}

SdlControllerSource::~SdlControllerSource()
{
    if (m_available)
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

QList<ControllerInfo> SdlControllerSource::attachedControllers()
{
    QList<ControllerInfo> controllers;
    if (!m_available)
        return controllers;
    // Picks up controllers plugged in since the last look.
    SDL_JoystickUpdate();
    for (const AttachedDevice &device : attachedDevices()) {
        const char *name = SDL_JoystickNameForIndex(device.deviceIndex);
        controllers.append({device.guid, name ? QString::fromUtf8(name) : QString()});
    }
    return controllers;
}

std::unique_ptr<ControllerDevice> SdlControllerSource::open(const QString &guid)
{
    if (!m_available)
        return nullptr;
    for (const AttachedDevice &device : attachedDevices()) {
        if (device.guid != guid)
            continue;
        SDL_Joystick *joystick = SDL_JoystickOpen(device.deviceIndex);
        if (!joystick)
            return nullptr;
        return std::make_unique<SdlControllerDevice>(*this, joystick, guid);
    }
    return nullptr;
}

QList<int> SdlControllerSource::takeSignalledEvents()
{
    readQueue();
    return std::exchange(m_signalledEvents, {});
}

bool SdlControllerSource::takeAttachmentChanges()
{
    readQueue();
    return std::exchange(m_attachmentChanged, false);
}

void SdlControllerSource::readQueue()
{
    if (!m_available)
        return;

    // Also looks for devices plugged in or out since the last call.
    SDL_PumpEvents();
    SDL_Event events[64];
    int taken = 0;
    do {
        taken = SDL_PeepEvents(events, int(std::size(events)), SDL_GETEVENT, SDL_JOYAXISMOTION,
                               SDL_JOYDEVICEREMOVED);
        for (int i = 0; i < taken; ++i) {
            SDL_JoystickID which = 0;
            switch (events[i].type) {
            case SDL_JOYAXISMOTION:
                which = events[i].jaxis.which;
                break;
            case SDL_JOYBALLMOTION:
                which = events[i].jball.which;
                break;
            case SDL_JOYHATMOTION:
                which = events[i].jhat.which;
                break;
            case SDL_JOYBUTTONDOWN:
            case SDL_JOYBUTTONUP:
                which = events[i].jbutton.which;
                break;
            default: // SDL_JOYDEVICEADDED, SDL_JOYDEVICEREMOVED
                m_attachmentChanged = true;
                continue;
            }
            const auto found = m_eventIds.find(which);
            if (found != m_eventIds.end() && !m_signalledEvents.contains(found->second))
                m_signalledEvents.append(found->second);
        }
    } while (taken == int(std::size(events)));

    // Nothing else reads SDL's queue; dropping the rest (battery levels and
    // the like) keeps it from filling up.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

qint32 SdlControllerSource::axisValue(int sdlAxis)
{
    return sdlAxis + 32768;
}

qint32 SdlControllerSource::hatValue(unsigned sdlHat)
{
    switch (sdlHat) {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    default: // centred, or a combination no hat can point to
        return kControllerHatCentred;
    }
}
