#pragma once

// Writing test tones and reading back what the sound output wrote, through
// libsndfile, so tests can measure what was really played.
#include <QFile>
#include <QString>

#include <sndfile.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <vector>

namespace wavtools {

// A sine tone of one amplitude, or of markAmplitude for its first markMs:
// then where the tone begins can be found in a recording, also where it
// starts over in the middle of itself. One continuous wave either way.
inline bool writeMarkedTone(const QString &path, double frequency, int markMs, int milliseconds,
                            double markAmplitude, double amplitude, int sampleRate = 44100)
{
    SF_INFO info = {};
    info.samplerate = sampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    const int frames = sampleRate * milliseconds / 1000;
    const int markFrames = sampleRate * markMs / 1000;
    std::vector<short> samples(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[static_cast<std::size_t>(i)] =
            static_cast<short>(std::lround(32767.0 * (i < markFrames ? markAmplitude : amplitude) *
                                           std::sin(2.0 * std::numbers::pi * frequency * i / sampleRate)));
    const bool ok = sf_writef_short(file, samples.data(), frames) == frames;
    sf_close(file);
    return ok;
}

inline bool writeTone(const QString &path, double frequency, int milliseconds, double amplitude,
                      int sampleRate = 44100)
{
    return writeMarkedTone(path, frequency, 0, milliseconds, amplitude, amplitude, sampleRate);
}

struct Recording
{
    std::vector<float> left; // the first channel
    int sampleRate = 0;
    int channels = 0;
    int format = 0; // libsndfile's, e.g. SF_FORMAT_WAV | SF_FORMAT_FLOAT
};

inline Recording read(const QString &path)
{
    Recording recording;
    SF_INFO info = {};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return recording;
    std::vector<float> frames(static_cast<std::size_t>(info.frames * info.channels));
    const sf_count_t read = sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    recording.sampleRate = info.samplerate;
    recording.channels = info.channels;
    recording.format = info.format;
    recording.left.reserve(static_cast<std::size_t>(read));
    for (sf_count_t i = 0; i < read; ++i)
        recording.left.push_back(frames[static_cast<std::size_t>(i * info.channels)]);
    return recording;
}

// OpenAL Soft 1.19's file writer loses its place when its output is paused:
// once resumed it writes on from byte 8, over its own header, and when it
// stops it puts the number of bytes written since into the RIFF size field.
// This reads that part, in the layout of the recording read while the output
// was paused. A file whose header survived is read as it is.
inline Recording readAfterResume(const QString &path, const Recording &beforePause)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF"))
        return {};
    if (bytes.mid(8, 4) == "WAVE")
        return read(path);

    const int subtype = beforePause.format & SF_FORMAT_SUBMASK;
    const qsizetype sampleBytes = subtype == SF_FORMAT_FLOAT ? 4 : subtype == SF_FORMAT_PCM_16 ? 2 : 0;
    if (sampleBytes == 0 || beforePause.channels < 1)
        return {};
    static_assert(std::endian::native == std::endian::little, "the file is little-endian");
    quint32 written = 0;
    std::memcpy(&written, bytes.constData() + 4, sizeof written);
    const qsizetype frameBytes = sampleBytes * beforePause.channels;
    const qsizetype frames = std::min<qsizetype>(written, bytes.size() - 8) / frameBytes;

    Recording recording;
    recording.sampleRate = beforePause.sampleRate;
    recording.channels = beforePause.channels;
    recording.format = beforePause.format;
    recording.left.reserve(static_cast<std::size_t>(frames));
    for (qsizetype i = 0; i < frames; ++i) {
        const char *at = bytes.constData() + 8 + i * frameBytes;
        if (sampleBytes == 4) {
            float value = 0;
            std::memcpy(&value, at, sizeof value);
            recording.left.push_back(value);
        } else {
            qint16 value = 0;
            std::memcpy(&value, at, sizeof value);
            recording.left.push_back(float(value) / 32768.0f);
        }
    }
    return recording;
}

// A stretch of sound between silences, in samples.
struct Burst
{
    std::size_t begin = 0;
    std::size_t end = 0;
    double milliseconds(int sampleRate) const { return 1000.0 * double(end - begin) / sampleRate; }
};

// The sounding stretches of a recording, found in 5 ms windows; silences
// shorter than 20 ms do not split a burst.
inline std::vector<Burst> bursts(const Recording &recording, double threshold = 1e-3)
{
    std::vector<Burst> found;
    const std::size_t window = static_cast<std::size_t>(std::max(1, recording.sampleRate / 200));
    const std::size_t maxGap = window * 4;
    bool inBurst = false;
    std::size_t quietSince = 0;
    for (std::size_t start = 0; start + window <= recording.left.size(); start += window) {
        double peak = 0;
        for (std::size_t i = start; i < start + window; ++i)
            peak = std::max(peak, double(std::fabs(recording.left[i])));
        if (peak > threshold) {
            if (!inBurst)
                found.push_back({start, start + window});
            inBurst = true;
            found.back().end = start + window;
            quietSince = 0;
        } else if (inBurst) {
            quietSince += window;
            if (quietSince > maxGap)
                inBurst = false;
        }
    }
    return found;
}

// How long the recording has been quiet at its end, in milliseconds; all of
// it when nothing sounded.
inline double quietAtEndMs(const Recording &recording)
{
    if (recording.sampleRate <= 0)
        return 0;
    const std::vector<Burst> found = bursts(recording);
    const std::size_t from = found.empty() ? 0 : found.back().end;
    return 1000.0 * double(recording.left.size() - std::min(from, recording.left.size())) / recording.sampleRate;
}

// Where a tone made by writeMarkedTone begins within a burst, in samples: the
// first 5 ms window of each quiet stretch (its peak below `share` of the
// burst's loudest window) that a loud one follows. A fading end is no mark.
inline std::vector<std::size_t> markStarts(const Recording &recording, const Burst &burst, double share = 0.65)
{
    const std::size_t window = static_cast<std::size_t>(std::max(1, recording.sampleRate / 200));
    std::vector<double> peaks;
    for (std::size_t start = burst.begin; start + window <= burst.end; start += window) {
        double peak = 0;
        for (std::size_t i = start; i < start + window; ++i)
            peak = std::max(peak, double(std::fabs(recording.left[i])));
        peaks.push_back(peak);
    }
    std::vector<std::size_t> found;
    if (peaks.empty())
        return found;
    const double threshold = share * *std::max_element(peaks.begin(), peaks.end());
    std::optional<std::size_t> quietFrom;
    for (std::size_t w = 0; w < peaks.size(); ++w) {
        if (peaks[w] < threshold) {
            if (!quietFrom)
                quietFrom = w;
        } else if (quietFrom) {
            found.push_back(burst.begin + *quietFrom * window);
            quietFrom.reset();
        }
    }
    return found;
}

// Root mean square over the middle of a burst, away from its edges.
inline double middleRms(const Recording &recording, const Burst &burst)
{
    const std::size_t length = burst.end - burst.begin;
    const std::size_t from = burst.begin + length / 4;
    const std::size_t to = burst.end - length / 4;
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += double(recording.left[i]) * recording.left[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

// The pitch of a pure tone over the middle of a burst, from its upward zero
// crossings.
inline double middleFrequency(const Recording &recording, const Burst &burst)
{
    const std::size_t length = burst.end - burst.begin;
    const std::size_t from = burst.begin + length / 4;
    const std::size_t to = burst.end - length / 4;
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        if (recording.left[i - 1] < 0 && recording.left[i] >= 0)
            ++crossings;
    }
    return to > from ? crossings * double(recording.sampleRate) / double(to - from) : 0.0;
}

} // namespace wavtools
