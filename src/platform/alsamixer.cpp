/*
 * Maps the program's mixer interface onto ALSA simple mixer elements. open takes the n-th sound
 * card present, attaches its "hw:" name and loads its elements. findControl looks up the element
 * for a line at index 0 and picks its playback switch, playback volume or, for the microphone
 * only, capture volume. It records the element and target in m_found and returns the position as
 * the control id, with the range. writeValue resolves an id back to its element and writes every
 * channel. close, which open runs first, empties the list and releases the handle.
 */
#include "alsamixer.h"

#include <alsa/asoundlib.h>

#include <QByteArray>

#include <algorithm>
#include <climits>

namespace {

// Does nothing, so ALSA's own error messages never reach the terminal.
void ignoreAlsaError(const char *, int, const char *, int, const char *, ...) {}

const char *elementName(MixerLine line)
{
    switch (line) {
    case MixerLine::Speakers:
        return "Master";
    case MixerLine::LineIn:
        return "Line";
    case MixerLine::Microphone:
        return "Mic";
    case MixerLine::Synthesizer:
        return "Synth";
    case MixerLine::CdAudio:
        return "CD";
    case MixerLine::WaveOut:
        return "PCM";
    case MixerLine::Auxiliary:
        return "Aux";
    }
    // Reached only for a value outside the listed lines.
    return "";
}

// Some cards report ranges in longs; the table keeps ints, and no real
// volume range comes near the limit.
int toInt(long value)
{
    // Where long is wider than int, a maximum of 3000000000 comes back as INT_MAX.
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

} // namespace

AlsaMixer::AlsaMixer()
{
    snd_lib_error_set_handler(&ignoreAlsaError);
}

AlsaMixer::~AlsaMixer()
{
    close();
}

int AlsaMixer::deviceCount() const
{
    int count = 0;
    int card = -1;
    // snd_card_next moves card to the next present index and sets it to -1 after the last one.
    while (snd_card_next(&card) == 0 && card >= 0)
        ++count;
    return count;
}

bool AlsaMixer::open(int device)
{
    close();

    // Card numbers can have gaps (a USB card unplugged), so device n is the
    // n-th card found rather than card n.
    int card = -1;
    // With cards 0 and 2 present, device 1 takes two steps, 0 and then 2, and opens card 2.
    for (int i = 0; i <= device; ++i) {
        if (snd_card_next(&card) != 0 || card < 0)
            return false;
    }

    snd_mixer_t *handle = nullptr;
    if (snd_mixer_open(&handle, 0) < 0)
        return false;
    // For example "hw:2".
    const QByteArray name = QByteArray("hw:").append(QByteArray::number(card));
    if (snd_mixer_attach(handle, name.constData()) < 0 ||
        snd_mixer_selem_register(handle, nullptr, nullptr) < 0 || snd_mixer_load(handle) < 0) {
        // The handle is not yet in m_handle, so it must be closed here or it would leak.
        snd_mixer_close(handle);
        return false;
    }
    m_handle = handle;
    return true;
}

std::optional<MixerControl> AlsaMixer::findControl(MixerLine line, MixerControlKind kind)
{
    if (!m_handle)
        return std::nullopt;

    snd_mixer_selem_id_t *id = nullptr;
    snd_mixer_selem_id_alloca(&id);
    snd_mixer_selem_id_set_index(id, 0);
    snd_mixer_selem_id_set_name(id, elementName(line));
    snd_mixer_elem_t *element = snd_mixer_find_selem(m_handle, id);
    if (!element)
        return std::nullopt;

    // A mute switch keeps the range 0..1 given by these defaults.
    Found found{element, Target::PlaybackSwitch};
    long minimum = 0;
    long maximum = 1;
    if (kind == MixerControlKind::Mute) {
        // ALSA switches sound on with 1; a mute control is the other way round,
        // which writeValue takes care of.
        if (!snd_mixer_selem_has_playback_switch(element))
            return std::nullopt;
    } else if (snd_mixer_selem_has_playback_volume(element)) {
        found.target = Target::PlaybackVolume;
        if (snd_mixer_selem_get_playback_volume_range(element, &minimum, &maximum) < 0)
            return std::nullopt;
    } else if (line == MixerLine::Microphone && snd_mixer_selem_has_capture_volume(element)) {
        // Many cards give the microphone only a recording level.
        found.target = Target::CaptureVolume;
        if (snd_mixer_selem_get_capture_volume_range(element, &minimum, &maximum) < 0)
            return std::nullopt;
    } else {
        return std::nullopt;
    }

    m_found.push_back(found);
    // The id is the index of the entry just pushed. Asking twice for the same control adds a
    // second entry.
    return MixerControl{static_cast<int>(m_found.size() - 1), toInt(minimum), toInt(maximum)};
}

bool AlsaMixer::writeValue(const MixerControl &control, int value)
{
    if (!m_handle || control.id < 0 || static_cast<size_t>(control.id) >= m_found.size())
        return false;
    const Found &found = m_found[static_cast<size_t>(control.id)];
    switch (found.target) {
    case Target::PlaybackVolume:
        return snd_mixer_selem_set_playback_volume_all(found.element, value) == 0;
    case Target::CaptureVolume:
        return snd_mixer_selem_set_capture_volume_all(found.element, value) == 0;
    case Target::PlaybackSwitch:
        // A mute value of 0 turns the switch on (sound on), and any other value turns it off.
        return snd_mixer_selem_set_playback_switch_all(found.element, value == 0 ? 1 : 0) == 0;
    }
    return false;
}

void AlsaMixer::close()
{
    m_found.clear();
    if (m_handle) {
        snd_mixer_close(m_handle);
        m_handle = nullptr;
    }
}
