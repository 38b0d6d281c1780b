#pragma once

#include "core/sound/sounddevice.h"

// Sounds go nowhere; every file "loads", so a sound bank maps each type to a
// slot. For benchmarks and fuzzing, where recording the calls would only cost.
class SilentSoundDevice final : public SoundDevice
{
public:
    std::optional<BufferId> createBufferFromFile(const QString &, bool) override { return m_next++; }
    void play(BufferId) override {}
    void stop(BufferId) override {}
    void setVolume(BufferId, int) override {}

private:
    BufferId m_next = 0;
};
