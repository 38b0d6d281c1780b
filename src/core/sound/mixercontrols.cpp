#include "mixercontrols.h"

#include <algorithm>
#include <climits>

MixerControls::MixerControls(Mixer &mixer) : m_mixer(mixer) {}

bool MixerControls::mixerInit(int device)
{
    if (device < 0 || device > m_mixer.deviceCount() - 1)
        return false;
    if (!m_mixer.open(device))
        return false;

    static constexpr std::array kLookupOrder = {
        MixerLine::Speakers,    MixerLine::Microphone, MixerLine::Auxiliary, MixerLine::CdAudio,
        MixerLine::Synthesizer, MixerLine::WaveOut,    MixerLine::LineIn,
    };
    for (const MixerControlKind kind : {MixerControlKind::Volume, MixerControlKind::Mute}) {
        for (const MixerLine line : kLookupOrder) {
            // A line the card lacks keeps whatever its entry held: most cards
            // have only a few of these lines, and that is no reason to fail.
            if (const std::optional<MixerControl> control = getMixerControl(line, kind))
                m_mixerControls[tableIndex(line, kind)] = *control;
        }
    }
    return true;
}

std::optional<MixerControl> MixerControls::getMixerControl(MixerLine line, MixerControlKind kind)
{
    return m_mixer.findControl(line, kind);
}

void MixerControls::setMixerControl(int index, int value)
{
    if (index < 0 || index >= kTableSize || !m_mixerControls[index])
        return;
    // The magnitude of INT_MIN does not fit an int; INT_MAX ends up at the
    // control's maximum just the same.
    const qint64 magnitude = value < 0 ? -static_cast<qint64>(value) : value;
    setMixerControlValue(*m_mixerControls[index], static_cast<int>(std::min<qint64>(magnitude, INT_MAX)));
}

bool MixerControls::setMixerControlValue(const MixerControl &control, int value)
{
    // Both factors fit in 32 bits, so the product cannot overflow 64.
    qint64 v = value;
    if (control.maximum >= 101)
        v = static_cast<qint64>(value) * (control.maximum / 100);
    if (v > control.maximum)
        v = control.maximum;
    if (v < control.minimum)
        v = control.minimum;
    return m_mixer.writeValue(control, static_cast<int>(v));
}

void MixerControls::setSpeakerMute(int value)
{
    setMixerControl(kSpeakerMuteIndex, value);
}
