#pragma once

#include "sounddevice.h"

#include <QString>

#include <optional>
#include <vector>

// Every loaded sound lives in a numbered slot; callers keep slot numbers and
// play, stop and set the volume by slot. Slots are never freed: after the
// first load every load appends one.
class SoundSlots final
{
public:
    static constexpr auto kStatusEmpty = u"empty";
    static constexpr auto kStatusLoaded = u"Stopped";
    static constexpr auto kStatusPlaying = u"playing";
    static constexpr auto kStatusStopped = u"stopped";

    struct Slot
    {
        std::optional<SoundDevice::BufferId> buffer; // none when free or when the file could not be loaded
        QString status = QString::fromUtf16(kStatusEmpty);
        QString fileName;
        bool fromFile = false;
        bool ctrlVolume = false;
        bool looping = false;
        bool isFree = true;
    };

    struct LoadOptions
    {
        bool fromFile = true;
        bool ctrlVolume = true;
        bool looping = false;
    };

    // Starts with one free slot, on the given device (which must outlive this).
    explicit SoundSlots(SoundDevice &device);

    // The first free slot, or a new one at the end. A file that cannot be
    // loaded still takes its slot; playing, stopping and setting the volume of
    // such a slot do nothing.
    int loadSound(const QString &fileName, LoadOptions options);
    int loadSound(const QString &fileName) { return loadSound(fileName, LoadOptions{}); }

    void playSound(int slot);
    void stopSound(int slot);
    // Hundredths of a decibel; only for slots loaded with volume control.
    void setSlotVolume(int slot, int volume);

    int count() const { return static_cast<int>(m_slots.size()); }
    const Slot &slot(int index) const { return m_slots.at(static_cast<std::size_t>(index)); }

private:
    // The slot's buffer, or nothing for an unknown, free or unloaded slot.
    std::optional<SoundDevice::BufferId> bufferOf(int slot) const;

    SoundDevice &m_device;
    std::vector<Slot> m_slots;
};
