#include "openalsounddevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <sndfile.h>

#include "core/app/regularfile.h"

#include <QtGlobal>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace {

struct PcmSound
{
    std::vector<short> samples;
    int channels = 0;
    int sampleRate = 0;
};

std::optional<PcmSound> readPcm(const QString &path)
{
    // A sound file is read only when it is a regular file: a named pipe
    // would hold the window until something wrote to it.
    QString reason;
    RegularFileRead::Outcome outcome = RegularFileRead::Outcome::Failed;
    const int fd = openRegularFileDescriptor(path, &reason, &outcome);
    if (fd < 0) {
        if (outcome != RegularFileRead::Outcome::Missing)
            qWarning("The sound %s was not loaded: %s", qUtf8Printable(path), qUtf8Printable(reason));
        return std::nullopt;
    }
    SF_INFO info = {};
    // The descriptor stays ours: the library closes it on some failures
    // only, so it is closed here in every case.
    SNDFILE *file = sf_open_fd(fd, SFM_READ, &info, SF_FALSE);
    if (!file) {
        ::close(fd);
        return std::nullopt;
    }
    PcmSound sound;
    sound.channels = info.channels;
    sound.sampleRate = info.samplerate;
    // OpenAL plays mono and stereo only.
    const bool usable = (info.channels == 1 || info.channels == 2) && info.samplerate > 0 &&
                        info.frames > 0 && info.frames < (sf_count_t(1) << 28);
    if (usable) {
        sound.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
        const sf_count_t read = sf_readf_short(file, sound.samples.data(), info.frames);
        sound.samples.resize(static_cast<std::size_t>(read * info.channels));
    }
    sf_close(file);
    ::close(fd);
    if (!usable || sound.samples.empty())
        return std::nullopt;
    return sound;
}

} // namespace

std::unique_ptr<OpenAlSoundDevice> OpenAlSoundDevice::open(QString *error)
{
    // The library logs its own failures to stderr; the program reports a
    // missing output itself, in one line. A level the user set stays.
    if (!qEnvironmentVariableIsSet("ALSOFT_LOGLEVEL"))
        qputenv("ALSOFT_LOGLEVEL", "0");

    ALCdevice *device = alcOpenDevice(nullptr);
    if (!device) {
        if (error)
            *error = QStringLiteral("no sound output device could be opened");
        return nullptr;
    }
    ALCcontext *context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context)
            alcDestroyContext(context);
        alcCloseDevice(device);
        if (error)
            *error = QStringLiteral("the sound output device refused a playback context");
        return nullptr;
    }
    return std::unique_ptr<OpenAlSoundDevice>(new OpenAlSoundDevice(device, context));
}

OpenAlSoundDevice::OpenAlSoundDevice(ALCdevice *device, ALCcontext *context)
    : m_device(device), m_context(context)
{
    if (alcIsExtensionPresent(device, "ALC_SOFT_pause_device")) {
        m_pauseDevice =
            reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device, "alcDevicePauseSOFT"));
        m_resumeDevice =
            reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(device, "alcDeviceResumeSOFT"));
    }
    m_clock.start();
    m_pauseTimer.setSingleShot(true);
    QObject::connect(&m_pauseTimer, &QTimer::timeout, &m_pauseTimer, [this] { pauseWhenSilent(); });
    // Also when nothing is ever played.
    schedulePause(0);
}

OpenAlSoundDevice::~OpenAlSoundDevice()
{
    m_pauseTimer.stop();
    if (makeCurrent()) {
        // Sources first: a buffer still attached to one cannot be deleted.
        for (const Voice &voice : m_voices) {
            alSourceStop(voice.source);
            alDeleteSources(1, &voice.source);
        }
        for (const Sound &sound : m_sounds)
            alDeleteBuffers(1, &sound.buffer);
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(m_context);
    alcCloseDevice(m_device);
}

bool OpenAlSoundDevice::makeCurrent() const
{
    return alcGetCurrentContext() == m_context || alcMakeContextCurrent(m_context);
}

std::optional<SoundDevice::BufferId> OpenAlSoundDevice::createBufferFromFile(const QString &path,
                                                                             bool looping)
{
    const std::optional<PcmSound> pcm = readPcm(path);
    if (!pcm || !makeCurrent())
        return std::nullopt;

    alGetError();
    Sound sound;
    alGenBuffers(1, &sound.buffer);
    if (alGetError() != AL_NO_ERROR)
        return std::nullopt;
    alBufferData(sound.buffer, pcm->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16,
                 pcm->samples.data(), static_cast<ALsizei>(pcm->samples.size() * sizeof(short)),
                 pcm->sampleRate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &sound.buffer);
        return std::nullopt;
    }
    sound.looping = looping;
    const auto frames = static_cast<qint64>(pcm->samples.size()) / pcm->channels;
    sound.lengthMs = (frames * 1000 + pcm->sampleRate - 1) / pcm->sampleRate;
    m_sounds.push_back(sound);
    return static_cast<BufferId>(m_sounds.size() - 1);
}

bool OpenAlSoundDevice::isSounding(unsigned source) const
{
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

int OpenAlSoundDevice::voiceOf(BufferId buffer) const
{
    const int voice = m_sounds[static_cast<std::size_t>(buffer)].voice;
    return voice >= 0 && m_voices[static_cast<std::size_t>(voice)].sound == buffer ? voice : -1;
}

int OpenAlSoundDevice::takeVoice()
{
    int oldest = -1;
    for (std::size_t i = 0; i < m_voices.size(); ++i) {
        if (!isSounding(m_voices[i].source))
            return static_cast<int>(i);
        if (oldest < 0 || m_voices[i].playNumber < m_voices[static_cast<std::size_t>(oldest)].playNumber)
            oldest = static_cast<int>(i);
    }
    if (m_voices.size() < static_cast<std::size_t>(kMaxSources)) {
        alGetError();
        Voice voice;
        alGenSources(1, &voice.source);
        if (alGetError() == AL_NO_ERROR) {
            // Sounds play as they are, not placed in a 3D scene.
            alSourcei(voice.source, AL_SOURCE_RELATIVE, AL_TRUE);
            m_voices.push_back(voice);
            return static_cast<int>(m_voices.size() - 1);
        }
    }
    // Every source is busy: the newest sound matters more than the oldest.
    return oldest;
}

void OpenAlSoundDevice::play(BufferId buffer)
{
    if (buffer < 0 || static_cast<std::size_t>(buffer) >= m_sounds.size() || !makeCurrent())
        return;
    // The output runs again before the source starts, so the sound is mixed
    // from its first sample.
    resumeOutput();

    Sound &sound = m_sounds[static_cast<std::size_t>(buffer)];
    int index = voiceOf(buffer);
    if (index < 0)
        index = takeVoice();
    if (index < 0)
        return;
    Voice &voice = m_voices[static_cast<std::size_t>(index)];
    if (voice.sound != buffer) {
        alSourceStop(voice.source); // a buffer can be changed on a stopped source only
        alSourcei(voice.source, AL_BUFFER, static_cast<ALint>(sound.buffer));
        alSourcei(voice.source, AL_LOOPING, sound.looping ? AL_TRUE : AL_FALSE);
        alSourcef(voice.source, AL_GAIN, sound.gain);
        voice.sound = buffer;
        sound.voice = index;
    }
    voice.playNumber = ++m_plays;
    // Playing a source that is still playing starts it again from the beginning.
    alSourcePlay(voice.source);
    schedulePause(sound.looping ? 0 : sound.lengthMs);
}

void OpenAlSoundDevice::stop(BufferId buffer)
{
    if (buffer < 0 || static_cast<std::size_t>(buffer) >= m_sounds.size() || !makeCurrent())
        return;
    if (const int voice = voiceOf(buffer); voice >= 0)
        alSourceRewind(m_voices[static_cast<std::size_t>(voice)].source);
}

void OpenAlSoundDevice::setVolume(BufferId buffer, int centibels)
{
    if (buffer < 0 || static_cast<std::size_t>(buffer) >= m_sounds.size() || !makeCurrent())
        return;
    Sound &sound = m_sounds[static_cast<std::size_t>(buffer)];
    sound.gain = static_cast<ALfloat>(gainForCentibels(centibels));
    // A sound that is playing changes at once.
    if (const int voice = voiceOf(buffer); voice >= 0)
        alSourcef(m_voices[static_cast<std::size_t>(voice)].source, AL_GAIN, sound.gain);
}

void OpenAlSoundDevice::resumeOutput()
{
    if (!m_paused)
        return;
    m_resumeDevice(m_device);
    m_paused = false;
}

void OpenAlSoundDevice::schedulePause(qint64 quietInMs)
{
    const qint64 now = m_clock.elapsed();
    m_quietFromMs = std::max(m_quietFromMs, now + quietInMs);
    m_pauseTimer.start(static_cast<int>(std::min<qint64>(m_quietFromMs - now + m_pauseDelayMs, INT_MAX)));
}

void OpenAlSoundDevice::pauseWhenSilent()
{
    if (m_paused || !canPause() || !makeCurrent())
        return;
    for (const Voice &voice : m_voices) {
        // A looping sound, or one that outlasted its length: look again later.
        if (isSounding(voice.source)) {
            m_pauseTimer.start(m_pauseDelayMs);
            return;
        }
    }
    m_pauseDevice(m_device);
    m_paused = true;
}
