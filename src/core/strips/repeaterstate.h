#pragma once

#include "core/app/colours.h"
#include "core/sound/soundtypes.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <array>

class SoundBank;

// Every text a repeater window shows. The read-only "Rest Break" box counts
// as one: only its text, colour and visibility ever change.
enum class RepeaterLabel
{
    LeftName,
    RightName,
    ScoringDisarmed,
    LeftCountry,
    RightCountry,
    RestBreak,
    LeftClubName,
    RightClubName,
    Mins,
    Colon,
    Secs,
    RestMins,
    RestColon,
    RestSecs,
    PriorityLeft,
    PriorityRight,
    ScoreLeft,
    ScoreRight,
    MatchLeft,
    MatchRight,
    Period1,
    Period2,
    Period3,
    Format,
    TeamFormat,
    RoundCaption,
    TeamRound,
    StripCaption,
    Strip,
};
inline constexpr int kRepeaterLabelCount = int(RepeaterLabel::Strip) + 1;

// The drawn shapes: bars, card markers, the non-combat ring and the period dots.
enum class RepeaterShape
{
    LeftSbc,
    RightSbc,
    LeftBlocking,
    RightBlocking,
    NonCombat,
    CardLeft,
    CardRight,
    P1Dot,
    P2Dot,
    P3Dot,
};
inline constexpr int kRepeaterShapeCount = int(RepeaterShape::P3Dot) + 1;

enum class RepeaterPicture
{
    TouchLeft,
    TouchRight,
    NoTouchLeft,
    NoTouchRight,
    OffTarget,
    Speaker,
    MutedSpeaker,
    Foil,
    Epee,
    Saber,
};

struct RepeaterText
{
    QString text;
    QColor color; // invalid: the system's default text colour
    bool visible = true;

    bool operator==(const RepeaterText &) const = default;
};

struct RepeaterFill
{
    QColor border; // invalid: no border
    QColor fill;   // invalid: transparent

    bool operator==(const RepeaterFill &) const = default;
};

// What the window's controls show.
struct RepeaterControls
{
    std::array<RepeaterText, kRepeaterLabelCount> labels;
    std::array<RepeaterFill, kRepeaterShapeCount> shapes;
    RepeaterPicture leftLight = RepeaterPicture::NoTouchLeft;
    RepeaterPicture rightLight = RepeaterPicture::NoTouchRight;
    RepeaterPicture speaker = RepeaterPicture::Speaker;
    RepeaterPicture weapon = RepeaterPicture::Foil;
    bool formatFrameVisible = true;
    bool teamRoundFrameVisible = false;
    int soundVolume = kDefaultVolumeLevel; // the volume slider, 0..10

    RepeaterText &operator[](RepeaterLabel which) { return labels[std::size_t(which)]; }
    const RepeaterText &operator[](RepeaterLabel which) const { return labels[std::size_t(which)]; }
    RepeaterFill &operator[](RepeaterShape which) { return shapes[std::size_t(which)]; }
    const RepeaterFill &operator[](RepeaterShape which) const { return shapes[std::size_t(which)]; }

    bool operator==(const RepeaterControls &) const = default;

    // The contents a freshly opened window shows.
    static RepeaterControls design();
};

// The scoreboard values the window's operations read and write.
struct RepeaterValues
{
    int leftCard = 0; // 0 none, 1 yellow, 2 red
    int rightCard = 0;
    bool leftPriority = false;
    bool rightPriority = false;
    bool stripSoundOn = true;
    bool stripSidesSwapped = false;
    bool repeaterSidesSwapped = false; // this window's own, not the strip's
    std::array<bool, 8> touchLightFlags{};
    int clockMinutes = 3;
    int clockSeconds = 0;
    int clockFraction = 0;
    bool scoringDisarmed = false;
    int nonCombatState = 0;
    bool clockWhite = false;
    int teamRound = 1;
    int stripFormat = 0;
    int stripPeriodMode = 1;
    int stripCurrentPeriod = 1;

    bool operator==(const RepeaterValues &) const = default;
};

// Everything one repeater window shows, and the rules that change it, so the
// window itself only draws. Each operation emits changed() once when done.
class RepeaterState final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RepeaterState)

public:
    explicit RepeaterState(QObject *parent = nullptr);

    const RepeaterControls &controls() const { return m_controls; }
    const RepeaterValues &values() const { return m_values; }
    const RepeaterText &label(RepeaterLabel which) const { return m_controls[which]; }
    const RepeaterFill &shape(RepeaterShape which) const { return m_controls[which]; }

    // For the strip handlers that fill in the scoreboard: edit, then call
    // notifyChanged() once so the window redraws once.
    RepeaterControls &editControls() { return m_controls; }
    RepeaterValues &editValues() { return m_values; }
    void notifyChanged();
    // updatePeriodIndicator() for those handlers: no changed() of its own.
    void editPeriodIndicator() { applyUpdatePeriodIndicator(); }

    // The strip's display name, under "Strip".
    void setStripCaption(const QString &caption);

    void hideRepeaterNames();
    // The stream decoder lets pending events run before this, so names
    // arriving in the same burst are in place when they appear.
    void showRepeaterNames();
    void resetRepeater();
    void updatePeriodIndicator();
    void swapRepeaterSides();
    // What closing the window does: it comes back with its design contents
    // and unswapped. The strip's own values stay; they belong to the strip.
    void resetToDesign();

    // The volume slider: every sound type gets the level, for all strips.
    void setSoundVolume(SoundBank &bank, int level);

Q_SIGNALS:
    void changed();

private:
    void setNamesVisible(bool visible);
    void applyUpdatePeriodIndicator();
    void applySwapRepeaterSides();

    RepeaterControls m_controls = RepeaterControls::design();
    RepeaterValues m_values;
};
