#include "soundtypes.h"

SoundTypeFiles defaultSoundTypeFiles()
{
    SoundTypeFiles files;
    for (int i = 0; i < kSoundTypeCount; ++i)
        files[i] = QString::fromUtf16(kSoundTypes[i].defaultFile);
    return files;
}
