/*
 * Builds the default file list and turns volume text and levels into the values the sound code
 * uses.
 */
#include "soundtypes.h"

#include "core/app/settingstext.h"

#include <algorithm>
#include <limits>

SoundTypeFiles defaultSoundTypeFiles()
{
    SoundTypeFiles files;
    for (int i = 0; i < kSoundTypeCount; ++i)
        files[i] = QString::fromUtf16(kSoundTypes[i].defaultFile);
    return files;
}

std::optional<int> volumeLevelFromText(QStringView text)
{
    const std::optional<double> number = readNumber(text);
    if (!number)
        return std::nullopt;
    const double rounded = roundHalfEven(*number);
    if (rounded < std::numeric_limits<qint16>::min() || rounded > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<int>(rounded);
}

int attenuationForLevel(int level)
{
    // Level 7 gives (10 - 7) / 10 × -5000 = -1500; level 12 would give +1000 and is clamped to 0,
    // and level -12 is clamped to -10000.
    const double attenuation = roundHalfEven((10.0 - level) / 10.0 * -5000.0);
    return static_cast<int>(std::clamp(attenuation, -10000.0, 0.0));
}
