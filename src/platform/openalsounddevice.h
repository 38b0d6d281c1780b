#pragma once

#include "core/sound/sounddevice.h"

#include <memory>
#include <vector>

struct ALCdevice_struct;
struct ALCcontext_struct;

// The sound slots' buffers on OpenAL: one source with its own buffer per
// loaded file, so any number of them sound at once and each has its gain.
class OpenAlSoundDevice final : public SoundDevice
{
public:
    // Opens the default output. Nothing, with the reason in error, when the
    // machine has no sound output.
    static std::unique_ptr<OpenAlSoundDevice> open(QString *error);

    ~OpenAlSoundDevice() override;
    OpenAlSoundDevice(const OpenAlSoundDevice &) = delete;
    OpenAlSoundDevice &operator=(const OpenAlSoundDevice &) = delete;

    std::optional<BufferId> createBufferFromFile(const QString &path, bool looping) override;
    void play(BufferId buffer) override;
    void stop(BufferId buffer) override;
    void setVolume(BufferId buffer, int centibels) override;

private:
    OpenAlSoundDevice(ALCdevice_struct *device, ALCcontext_struct *context);
    bool makeCurrent() const;

    struct Voice
    {
        unsigned source = 0;
        unsigned buffer = 0;
    };

    ALCdevice_struct *m_device = nullptr;
    ALCcontext_struct *m_context = nullptr;
    std::vector<Voice> m_voices;
};
