#pragma once

#include "core/sound/sounddevice.h"

#include <QElapsedTimer>
#include <QTimer>

#include <memory>
#include <vector>

struct ALCdevice_struct;
struct ALCcontext_struct;

// The sound slots' buffers on OpenAL. Every loaded file keeps its buffer for
// the whole run, but a source only while it sounds: a play takes one from a
// small pool and a stopped or finished one is reused, so any number of files
// can be loaded (OpenAL Soft gives out 256 sources in all) and several play
// at once, each with its own gain. While nothing plays the output is paused,
// so its mixer does not wake the machine up.
class OpenAlSoundDevice final : public SoundDevice
{
public:
    // More than any moment of a venue needs at once: 13 sound types, and the
    // configuration window trying files on top.
    static constexpr int kMaxSources = 32;
    // How long the output keeps running after the last sound ended; a sound
    // that follows soon after does not wait for the output to start again.
    static constexpr int kPauseDelayMs = 5000;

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

    // False when the library cannot pause its output; it then runs all the time.
    bool canPause() const { return m_pauseDevice && m_resumeDevice; }
    bool isPaused() const { return m_paused; }
    void setPauseDelay(int milliseconds) { m_pauseDelayMs = milliseconds; }
    // The sources made so far; they stay in the pool until the device closes.
    int sourceCount() const { return static_cast<int>(m_voices.size()); }

private:
    using PauseFunction = void (*)(ALCdevice_struct *);

    OpenAlSoundDevice(ALCdevice_struct *device, ALCcontext_struct *context);
    bool makeCurrent() const;
    bool isSounding(unsigned source) const;
    // A source for a play: a silent one from the pool, a new one while the
    // pool is not full, else the one that has been playing longest.
    int takeVoice();
    // The voice that plays the sound now, or -1.
    int voiceOf(BufferId buffer) const;
    void resumeOutput();
    void schedulePause(qint64 quietInMs);
    void pauseWhenSilent();

    struct Sound
    {
        unsigned buffer = 0;
        bool looping = false;
        float gain = 1.0f;
        qint64 lengthMs = 0;
        int voice = -1; // the voice it was last given; another sound may have taken it since
    };

    struct Voice
    {
        unsigned source = 0;
        BufferId sound = -1;    // the sound whose buffer is attached
        quint64 playNumber = 0; // order of the plays, to find the oldest
    };

    ALCdevice_struct *m_device = nullptr;
    ALCcontext_struct *m_context = nullptr;
    std::vector<Sound> m_sounds;
    std::vector<Voice> m_voices;
    quint64 m_plays = 0;

    PauseFunction m_pauseDevice = nullptr;
    PauseFunction m_resumeDevice = nullptr;
    bool m_paused = false;
    int m_pauseDelayMs = kPauseDelayMs;
    QElapsedTimer m_clock;
    qint64 m_quietFromMs = 0; // on m_clock: when every sound started so far will have ended
    QTimer m_pauseTimer;
};
