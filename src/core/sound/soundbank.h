#pragma once

#include "soundslots.h"
#include "soundtypes.h"

#include <QStringList>

#include <array>

inline constexpr int kMaxWavFiles = 100;

// The wav files of the sound folder by name (letter case ignored), at most
// the first 100; hidden files are left out.
QStringList listWavFiles(const QString &soundFolder);

// The first entry equal to the name, letter case ignored; -1 when none.
int findWavFile(const QStringList &wavFiles, const QString &name);

// The sound types with their wav files and the slots they are loaded into.
class SoundBank final
{
public:
    explicit SoundBank(SoundSlots &slots) : m_slots(slots) { m_typeSlots.fill(-1); }

    SoundTypeFiles &files() { return m_files; }
    const SoundTypeFiles &files() const { return m_files; }
    int typeSlot(int type) const { return m_typeSlots.at(static_cast<std::size_t>(type)); }
    SoundSlots &slots() { return m_slots; }

    // Loads every type's file into a slot of its own, also when two types
    // share a file, so they can sound together.
    void loadSoundBank(const QString &soundFolder);
    // Loads the file into a new slot for the type; its old slot stays loaded
    // but is no longer used.
    void loadTypeFile(int type, const QString &soundFolder, const QString &fileName);

    void setSoundVolume(int type, int level);
    void setAllVolumes(int level);
    void playSound(int type);
    void stopSound(int type);

private:
    SoundSlots &m_slots;
    SoundTypeFiles m_files = defaultSoundTypeFiles();
    std::array<int, kSoundTypeCount> m_typeSlots;
};
