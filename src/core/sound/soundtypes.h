#pragma once

#include <QString>

#include <QStringView>

#include <array>
#include <optional>

// The scoreboard events that have a sound of their own. The numbers are the
// sound codes the strip PCs send, so the order never changes.
inline constexpr int kSoundTypeCount = 13;
inline constexpr int kDefaultVolumeLevel = 7;

enum class SoundType
{
    Intro = 0,
    LeftHit,
    RightHit,
    ClockOn,
    ClockOff,
    ScoreLeft,
    ScoreRight,
    ScoreDecrement,
    AutoWeapon,
    TimeExpired,
    SaberBcDisconnect,
    Exit,
    MedTechCall,
};

struct SoundTypeInfo
{
    const char16_t *caption;
    const char16_t *defaultFile;
};

inline constexpr std::array<SoundTypeInfo, kSoundTypeCount> kSoundTypes = {{
    {u"Intro Sound", u"on_saber.wav"},
    {u"Left Hit", u"buzz1.wav"},
    {u"Right Hit", u"buzz1.wav"},
    {u"Clock On", u"fence.wav"},
    {u"Clock Off", u"halt.wav"},
    {u"Score Left", u"cash1.wav"},
    {u"Score Right", u"cash2.wav"},
    {u"Score Decrement", u"pop.wav"},
    {u"Auto Weapon", u"voltage.wav"},
    {u"Time Expired", u"bell1.wav"},
    {u"Saber BC Disc.", u"Blip.wav"},
    {u"Exit Sound", u"off_saber.wav"},
    {u"Med/Tech Call", u"ding.wav"},
}};

using SoundTypeFiles = std::array<QString, kSoundTypeCount>;

SoundTypeFiles defaultSoundTypeFiles();

// A volume level read from text (the volume box, "sounds.kub"): a number
// rounded to the nearest whole level, a half to the even one. Nothing when the
// text is not a number or too large for a level.
std::optional<int> volumeLevelFromText(QStringView text);

// Hundredths of a decibel for a level: one level is 5 dB, level 10 is full
// volume, level 0 is 50 dB down; clamped to -10000..0.
int attenuationForLevel(int level);
