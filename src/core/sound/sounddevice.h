#pragma once

#include <QString>

#include <optional>

// What the sound slots need of the machine's sound output: one buffer per
// loaded wav file, each playable on its own so several can sound at once.
class SoundDevice
{
public:
    using BufferId = int;

    virtual ~SoundDevice() = default;

    // Loads a wav file; nothing when the file is missing or not a readable wav.
    virtual std::optional<BufferId> createBufferFromFile(const QString &path, bool looping) = 0;
    // Plays from the start; a buffer that is still playing starts over.
    virtual void play(BufferId buffer) = 0;
    // Stops and rewinds.
    virtual void stop(BufferId buffer) = 0;
    // Volume in hundredths of a decibel: 0 is full volume, -10000 silence.
    virtual void setVolume(BufferId buffer, int centibels) = 0;
};

// Linear gain of a volume in hundredths of a decibel; -10000 and below are silent.
double gainForCentibels(int centibels);
