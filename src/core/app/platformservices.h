#pragma once

#include "core/app/screensaver.h"
#include "core/pictures/camerasource.h"
#include "core/pictures/ftpclient.h"
#include "core/shares/secretstore.h"
#include "core/shares/shareaccess.h"
#include "core/sound/controllersource.h"
#include "core/sound/mixer.h"
#include "core/sound/sounddevice.h"
#include "core/strips/stripsockets.h"

#include <QString>

#include <functional>
#include <memory>

// The operating-system services start-up opens. src/app/main.cpp passes the
// real ones; tests pass their own, or the real ones where they need them.
// Windows never reach the operating system any other way.
struct PlatformServices
{
    std::function<std::unique_ptr<SoundDevice>(QString *error)> openSoundDevice;
    std::function<std::unique_ptr<Mixer>()> systemMixer;
    std::function<std::unique_ptr<ControllerSource>()> gameControllers;
    std::function<std::unique_ptr<StripSockets>()> stripSockets;
    // None: the screen saver is left alone.
    std::function<std::unique_ptr<ScreenSaver>()> screenSaver;
    // None: lists are not copied to or read from the strips' shares.
    std::function<std::unique_ptr<ShareAccess>()> shareAccess;
    // None: the FTP server is never reached.
    std::function<std::unique_ptr<FtpClient>()> ftpClient;
    // None: logins are kept for the run only.
    std::function<std::unique_ptr<SecretStore>()> secretStore;
    // Made at the first camera capture. None: the PC has no camera.
    std::function<std::unique_ptr<CameraSource>()> camera;
};
