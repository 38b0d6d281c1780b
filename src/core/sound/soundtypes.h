#pragma once

#include <QString>

#include <array>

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
