#pragma once

#include "core/app/platformservices.h"

// The operating system's services as the program uses them: OpenAL Soft,
// ALSA, SDL2, the epoll strip sockets and the desktop's screen saver.
PlatformServices realPlatformServices();
