#pragma once

#include <QString>

// The names the program's settings (QSettings) are filed under. With both
// set, they live in ~/.config/stripmonitor/stripmonitor.conf.
inline constexpr auto kOrganizationName = u"stripmonitor";
inline constexpr auto kApplicationName = u"stripmonitor";

// Sets both names on the running application.
void setProgramNames();

struct SettingsMove
{
    bool moved = false;
    QString error; // "" unless a file was there to move and could not be
};

// Builds that set no names had Qt file the settings under "Unknown
// Organization". That file goes to the place the names give, once: only
// while nothing is there yet, so a newer file is never overwritten.
SettingsMove moveSettingsFromOldPlace();

// The start of every program that runs the whole application: the names
// set, then an old settings file moved into place, with a warning on the
// console when that fails. Before anything reads a setting.
void prepareProgramSettings();
