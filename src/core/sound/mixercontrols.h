#pragma once

#include "core/sound/mixer.h"

#include <array>
#include <optional>

// The volume and mute controls of the seven mixer lines, looked up once at
// start-up. The program only ever uses it to switch the speakers' mute off,
// so that its sounds are heard even when someone muted the speakers.
class MixerControls final
{
    Q_DISABLE_COPY_MOVE(MixerControls)

public:
    // Entries 0..6 hold the volume of each line in MixerLine order, 7..13 the
    // mute of the same lines; the rest stay empty.
    static constexpr int kTableSize = 21;
    static constexpr int kMuteOffset = kMixerLineCount;
    static constexpr int kSpeakerMuteIndex = kMuteOffset + static_cast<int>(MixerLine::Speakers);

    using Table = std::array<std::optional<MixerControl>, kTableSize>;

    explicit MixerControls(Mixer &mixer);

    // Opens the device and fills the table. True once the device is open, however
    // many of the controls it has. The device stays open for the mixer's lifetime.
    bool mixerInit(int device);
    std::optional<MixerControl> getMixerControl(MixerLine line, MixerControlKind kind);
    // Writes the magnitude of value to a table entry; an empty entry ignores it.
    void setMixerControl(int index, int value);
    // Values up to 100 are taken as a percentage on controls with a wider range.
    bool setMixerControlValue(const MixerControl &control, int value);
    // 0 switches the speakers on, 1 mutes them.
    void setSpeakerMute(int value);

    const Table &mixerControls() const { return m_mixerControls; }
    static constexpr int tableIndex(MixerLine line, MixerControlKind kind)
    {
        return static_cast<int>(line) + (kind == MixerControlKind::Mute ? kMuteOffset : 0);
    }

private:
    Mixer &m_mixer;
    Table m_mixerControls;
};
