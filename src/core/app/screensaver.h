#pragma once

#include <QString>

// What the program asks of the desktop's screen saver: not to start while
// the strips are watched.
class ScreenSaver
{
public:
    virtual ~ScreenSaver() = default;
    // Asks without waiting for the answer, so a slow desktop never holds up
    // start-up.
    virtual void inhibit(const QString &applicationName, const QString &reason) = 0;
};
