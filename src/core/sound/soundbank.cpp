/*
 * Lists and loads the sound types' wav files. Each type keeps a file name in m_files and a slot
 * number in m_typeSlots, and play, stop and volume calls reach the slots through that number, so a
 * type must be loaded before it is played; until then its slot is -1.
 */
#include "soundbank.h"

#include "core/app/filelookup.h"

#include <QDir>

QStringList listWavFiles(const QString &soundFolder)
{
    // A QDir with an empty path would list the current directory instead.
    if (soundFolder.isEmpty())
        return {};
    QStringList files =
        QDir(soundFolder).entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    if (files.size() > kMaxWavFiles)
        files.resize(kMaxWavFiles);
    return files;
}

int findWavFile(const QStringList &wavFiles, const QString &name)
{
    for (int i = 0; i < wavFiles.size(); ++i) {
        if (wavFiles[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void SoundBank::loadSoundBank(const QString &soundFolder)
{
    for (int type = 0; type < kSoundTypeCount; ++type)
        m_typeSlots[static_cast<std::size_t>(type)] = m_slots.loadSound(pathIgnoringCase(soundFolder, m_files[type]));
}

void SoundBank::loadTypeFile(int type, const QString &soundFolder, const QString &fileName)
{
    // at() throws std::out_of_range for a type outside 0..12 before anything is loaded.
    m_files.at(static_cast<std::size_t>(type)) = fileName;
    m_typeSlots.at(static_cast<std::size_t>(type)) = m_slots.loadSound(pathIgnoringCase(soundFolder, fileName));
}

void SoundBank::setSoundVolume(int type, int level)
{
    // The level becomes hundredths of a decibel first: level 7, for example, is sent as -1500.
    m_slots.setSlotVolume(typeSlot(type), attenuationForLevel(level));
}

void SoundBank::setAllVolumes(int level)
{
    for (int type = 0; type < kSoundTypeCount; ++type)
        setSoundVolume(type, level);
}

void SoundBank::playSound(int type)
{
    m_slots.playSound(typeSlot(type));
}

void SoundBank::stopSound(int type)
{
    m_slots.stopSound(typeSlot(type));
}
