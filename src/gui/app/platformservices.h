#pragma once

#include "core/sound/controllersource.h"
#include "core/sound/mixer.h"
#include "core/sound/sounddevice.h"
#include "core/strips/stripsockets.h"
#include "platform/epollstripsockets.h"

#include <QString>

#include <functional>
#include <memory>

// The operating-system services start-up opens. The program passes the real
// ones; tests may pass their own.
struct PlatformServices
{
    std::function<std::unique_ptr<SoundDevice>(QString *error)> openSoundDevice;
    std::function<std::unique_ptr<Mixer>()> systemMixer;
    std::function<std::unique_ptr<ControllerSource>()> gameControllers;
    // Tests use the real sockets too, on loopback.
    std::function<std::unique_ptr<StripSockets>()> stripSockets = [] {
        return std::make_unique<EpollStripSockets>();
    };
};
