#pragma once

#include "core/sound/mixer.h"

#include <vector>

// The same declarations as alsa/mixer.h, so users of this header need not
// pull in the whole ALSA library header.
typedef struct _snd_mixer snd_mixer_t;
typedef struct _snd_mixer_elem snd_mixer_elem_t;

// The system mixer over ALSA's simple mixer elements. Device n is the n-th
// sound card present. Constructing one keeps ALSA from printing its own error
// messages: on a machine without a sound card every attempt fails, and that
// is an ordinary state here, not something to report on the terminal.
class AlsaMixer final : public Mixer
{
    Q_DISABLE_COPY_MOVE(AlsaMixer)

public:
    AlsaMixer();
    ~AlsaMixer() override;

    int deviceCount() const override;
    bool open(int device) override;
    std::optional<MixerControl> findControl(MixerLine line, MixerControlKind kind) override;
    bool writeValue(const MixerControl &control, int value) override;

private:
    enum class Target
    {
        PlaybackVolume,
        CaptureVolume,
        PlaybackSwitch,
    };
    struct Found
    {
        snd_mixer_elem_t *element;
        Target target;
    };

    void close();

    snd_mixer_t *m_handle = nullptr;
    // Control ids are indexes into this list, handed out by findControl.
    std::vector<Found> m_found;
};
