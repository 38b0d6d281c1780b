/*
 * Builds the PlatformServices the program runs with. Each slot gets a factory for one concrete
 * backend: OpenAL sound, ALSA mixer, SDL controllers, epoll strip sockets, the desktop screen
 * saver, SMB shares, FTP, a keychain and Qt cameras.
 */
#include "realservices.h"

#include "alsamixer.h"
#include "curlftpclient.h"
#include "epollstripsockets.h"
#include "keychainsecretstore.h"
#include "openalsounddevice.h"
#include "qtcamerasource.h"
#include "screensaverinhibitor.h"
#include "sdlcontrollersource.h"
#include "smbshareaccess.h"

PlatformServices realPlatformServices()
{
    PlatformServices services;
    // Only the sound factory takes an error string, and it passes it straight to
    // OpenAlSoundDevice::open; every other factory makes a new object on each call.
    services.openSoundDevice = [](QString *error) -> std::unique_ptr<SoundDevice> {
        return OpenAlSoundDevice::open(error);
    };
    services.systemMixer = [] {
        return std::make_unique<AlsaMixer>();
    };
    services.gameControllers = [] {
        return std::make_unique<SdlControllerSource>();
    };
    services.stripSockets = [] {
        return std::make_unique<EpollStripSockets>();
    };
    services.screenSaver = [] {
        return std::make_unique<ScreenSaverInhibitor>();
    };
    services.shareAccess = [] {
        return std::make_unique<SmbShareAccess>();
    };
    services.ftpClient = [] {
        return std::make_unique<CurlFtpClient>();
    };
    services.secretStore = [] {
        return std::make_unique<KeychainSecretStore>();
    };
    services.camera = [] {
        return std::make_unique<QtCameraSource>();
    };
    return services;
}
