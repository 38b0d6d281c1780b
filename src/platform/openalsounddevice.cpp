#include "openalsounddevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <sndfile.h>

#include <QFile>
#include <QtGlobal>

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
    SF_INFO info = {};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return std::nullopt;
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
}

OpenAlSoundDevice::~OpenAlSoundDevice()
{
    if (makeCurrent()) {
        for (const Voice &voice : m_voices) {
            alSourceStop(voice.source);
            alDeleteSources(1, &voice.source);
            alDeleteBuffers(1, &voice.buffer);
        }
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
    Voice voice;
    alGenBuffers(1, &voice.buffer);
    if (alGetError() != AL_NO_ERROR)
        return std::nullopt;
    alBufferData(voice.buffer, pcm->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16,
                 pcm->samples.data(), static_cast<ALsizei>(pcm->samples.size() * sizeof(short)),
                 pcm->sampleRate);
    if (alGetError() == AL_NO_ERROR) {
        alGenSources(1, &voice.source);
        if (alGetError() == AL_NO_ERROR) {
            alSourcei(voice.source, AL_BUFFER, static_cast<ALint>(voice.buffer));
            alSourcei(voice.source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
            // Sounds play as they are, not placed in a 3D scene.
            alSourcei(voice.source, AL_SOURCE_RELATIVE, AL_TRUE);
            if (alGetError() == AL_NO_ERROR) {
                m_voices.push_back(voice);
                return static_cast<BufferId>(m_voices.size() - 1);
            }
            alDeleteSources(1, &voice.source);
        }
    }
    alDeleteBuffers(1, &voice.buffer);
    return std::nullopt;
}

void OpenAlSoundDevice::play(BufferId buffer)
{
    if (buffer < 0 || static_cast<std::size_t>(buffer) >= m_voices.size() || !makeCurrent())
        return;
    // Playing a source that is still playing starts it again from the beginning.
    alSourcePlay(m_voices[static_cast<std::size_t>(buffer)].source);
}

void OpenAlSoundDevice::stop(BufferId buffer)
{
    if (buffer < 0 || static_cast<std::size_t>(buffer) >= m_voices.size() || !makeCurrent())
        return;
    alSourceRewind(m_voices[static_cast<std::size_t>(buffer)].source);
}

void OpenAlSoundDevice::setVolume(BufferId buffer, int centibels)
{
    if (buffer < 0 || static_cast<std::size_t>(buffer) >= m_voices.size() || !makeCurrent())
        return;
    alSourcef(m_voices[static_cast<std::size_t>(buffer)].source, AL_GAIN,
              static_cast<ALfloat>(gainForCentibels(centibels)));
}
