#pragma once

#include <QtGlobal>

#include <optional>

// The audio lines the program can reach on the system mixer. The order is the
// order of the lines in MixerControls' table, so it never changes.
enum class MixerLine
{
    Speakers = 0, // the master output
    LineIn,
    Microphone,
    Synthesizer,
    CdAudio,
    WaveOut,
    Auxiliary,
};
inline constexpr int kMixerLineCount = 7;

enum class MixerControlKind
{
    Volume,
    Mute,
};

// One control of one line. The id means something only to the Mixer that
// handed it out.
struct MixerControl
{
    int id = 0;
    int minimum = 0;
    int maximum = 0;

    friend bool operator==(const MixerControl &, const MixerControl &) = default;
};

// What core needs of the operating system's mixer. Controls are found once
// the device is open and stay valid until it is closed.
class Mixer
{
    Q_DISABLE_COPY_MOVE(Mixer)

public:
    virtual ~Mixer() = default;

    virtual int deviceCount() const = 0;
    virtual bool open(int device) = 0;
    // Nothing when no device is open or the device lacks the line or the control.
    virtual std::optional<MixerControl> findControl(MixerLine line, MixerControlKind kind) = 0;
    // Writes one value for all channels of the control; false when the device refused it.
    virtual bool writeValue(const MixerControl &control, int value) = 0;

protected:
    Mixer() = default;
};
