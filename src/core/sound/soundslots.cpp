/*
 * Turns volumes into gains and keeps the table of loaded sounds, passing play, stop and volume
 * calls on to the device by each slot's buffer.
 */
#include "soundslots.h"

#include <algorithm>
#include <cmath>

double gainForCentibels(int centibels)
{
    if (centibels <= -10000)
        return 0.0;
    // A volume in hundredths of a decibel is a gain of 10^(cb/2000): -2000 gives 0.1, and anything
    // above 0 counts as 0, full gain.
    return std::pow(10.0, std::min(centibels, 0) / 2000.0);
}

SoundSlots::SoundSlots(SoundDevice &device) : m_device(device), m_slots(1) {}

int SoundSlots::loadSound(const QString &fileName, LoadOptions options)
{
    auto free = std::find_if(m_slots.begin(), m_slots.end(), [](const Slot &s) { return s.isFree; });
    // The constructor's one free slot makes the first load take slot 0; as no slot is freed, each
    // later load appends.
    if (free == m_slots.end())
        free = m_slots.insert(m_slots.end(), Slot{});
    const int index = static_cast<int>(free - m_slots.begin());

    Slot &slot = *free;
    slot.isFree = false;
    slot.fromFile = options.fromFile;
    slot.fileName = fileName;
    slot.ctrlVolume = options.ctrlVolume;
    slot.looping = options.looping;
    slot.status = QString::fromUtf16(kStatusLoaded);
    // The old buffer is dropped first, so a slot loaded without fromFile ends up with none.
    slot.buffer.reset();
    if (options.fromFile)
        slot.buffer = m_device.createBufferFromFile(fileName, options.looping);
    return index;
}

std::optional<SoundDevice::BufferId> SoundSlots::bufferOf(int slot) const
{
    if (slot < 0 || slot >= count() || m_slots[static_cast<std::size_t>(slot)].isFree)
        return std::nullopt;
    return m_slots[static_cast<std::size_t>(slot)].buffer;
}

void SoundSlots::playSound(int slot)
{
    if (const auto buffer = bufferOf(slot)) {
        m_device.play(*buffer);
        // The status changes only when there is a buffer to play; stopping works the same way.
        m_slots[static_cast<std::size_t>(slot)].status = QString::fromUtf16(kStatusPlaying);
    }
}

void SoundSlots::stopSound(int slot)
{
    if (const auto buffer = bufferOf(slot)) {
        m_device.stop(*buffer);
        m_slots[static_cast<std::size_t>(slot)].status = QString::fromUtf16(kStatusStopped);
    }
}

void SoundSlots::setSlotVolume(int slot, int volume)
{
    const auto buffer = bufferOf(slot);
    if (buffer && m_slots[static_cast<std::size_t>(slot)].ctrlVolume)
        m_device.setVolume(*buffer, volume);
}
