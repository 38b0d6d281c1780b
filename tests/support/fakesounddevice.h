#pragma once

#include "core/sound/sounddevice.h"

#include <QString>
#include <QStringList>

#include <map>

// Records what the sound slots ask of the output. Files whose path contains
// "missing" cannot be loaded.
class FakeSoundDevice final : public SoundDevice
{
public:
    std::optional<BufferId> createBufferFromFile(const QString &path, bool looping) override
    {
        if (path.contains(QStringLiteral("missing")))
            return std::nullopt;
        loadedFiles.append(path);
        loopingFlags.append(looping);
        return static_cast<BufferId>(loadedFiles.size() - 1);
    }
    void play(BufferId buffer) override { calls.append(QStringLiteral("play %1").arg(buffer)); }
    void stop(BufferId buffer) override { calls.append(QStringLiteral("stop %1").arg(buffer)); }
    void setVolume(BufferId buffer, int centibels) override
    {
        calls.append(QStringLiteral("volume %1 %2").arg(buffer).arg(centibels));
        volumes[buffer] = centibels;
    }

    QStringList loadedFiles; // index = buffer id
    QList<bool> loopingFlags;
    QStringList calls;
    std::map<BufferId, int> volumes;
};
