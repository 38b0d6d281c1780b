/*
 * Keeps what the repeater window shows in m_controls (texts, colours, pictures, visibility) and
 * the strip state behind it in m_values. Public methods change both and emit changed once. The
 * apply helpers and setNamesVisible change state without emitting, so resetRepeater can chain them
 * and signal a single time. resetToDesign restores every control from design(), while
 * resetRepeater sets the values of a new bout and leaves names, strip and format texts alone.
 */
#include "repeaterstate.h"

#include "core/sound/soundbank.h"
#include "repeatercolours.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace {

using namespace repeatercolours;

// The six labels that are shown and hidden together with the fencers' names.
constexpr std::array kNameLabels = {RepeaterLabel::LeftName,     RepeaterLabel::RightName,
                                    RepeaterLabel::LeftCountry,  RepeaterLabel::RightCountry,
                                    RepeaterLabel::LeftClubName, RepeaterLabel::RightClubName};
constexpr std::array kDots = {RepeaterShape::P1Dot, RepeaterShape::P2Dot, RepeaterShape::P3Dot};

// The caption of a period format; nothing for a format without one. Made
// once: every clock message of every strip sets it again.
const QString *formatCaption(int format)
{
    // Indexed by format - 1: format 1 has an empty caption, 2 is "Pool", and 5 is the
    // best-of-three format that the period dots treat apart.
    static const std::array<QString, 5> kCaptions = {u""_s, u"Pool"_s, u"DE: 3 Periods"_s, u"DE: 2 Periods"_s,
                                                     u"DE: Best 2 of 3"_s};
    if (format < 1 || format > int(kCaptions.size()))
        return nullptr;
    return &kCaptions[std::size_t(format - 1)];
}

// The card marker's border for a card; a value the strips never send leaves it.
void showCard(RepeaterFill &marker, int card)
{
    switch (card) {
    case 0:
        marker.border = kDarkGrey;
        break;
    case 1:
        marker.border = kYellow;
        break;
    case 2:
        marker.border = kRed;
        break;
    default:
        break;
    }
}

} // namespace

RepeaterControls RepeaterControls::design()
{
    RepeaterControls c;
    // Labels are visible unless the last argument says otherwise.
    auto set = [&c](RepeaterLabel which, const QString &text, QColor color, bool visible = true) {
        c[which] = RepeaterText{text, color, visible};
    };
    set(RepeaterLabel::LeftName, {}, kNameGrey);
    set(RepeaterLabel::RightName, {}, kNameGrey);
    set(RepeaterLabel::ScoringDisarmed, u"Scoring Disarmed"_s, kYellow, false);
    set(RepeaterLabel::LeftCountry, {}, kNameGrey);
    set(RepeaterLabel::RightCountry, {}, kNameGrey);
    set(RepeaterLabel::RestBreak, u"Rest Break"_s, kOrange, false);
    set(RepeaterLabel::LeftClubName, {}, kWhite);
    set(RepeaterLabel::RightClubName, {}, kWhite);
    set(RepeaterLabel::Mins, u"3"_s, kWhite);
    set(RepeaterLabel::Colon, u":"_s, kWhite);
    set(RepeaterLabel::Secs, u"00"_s, kWhite);
    set(RepeaterLabel::RestMins, u"3"_s, kOrange, false);
    set(RepeaterLabel::RestColon, u":"_s, kOrange, false);
    set(RepeaterLabel::RestSecs, u"00"_s, kOrange, false);
    set(RepeaterLabel::PriorityLeft, u"Priority"_s, kDarkGrey);
    set(RepeaterLabel::PriorityRight, u"Priority"_s, kDarkGrey);
    set(RepeaterLabel::ScoreLeft, u"0"_s, kRed);
    set(RepeaterLabel::ScoreRight, u"0"_s, kGreen);
    set(RepeaterLabel::MatchLeft, u"0"_s, kWhite, false);
    set(RepeaterLabel::MatchRight, u"0"_s, kWhite, false);
    set(RepeaterLabel::Period1, u"1"_s, QColor());
    set(RepeaterLabel::Period2, u"2"_s, QColor());
    set(RepeaterLabel::Period3, u"3"_s, QColor());
    set(RepeaterLabel::Format, {}, kLightGrey);
    set(RepeaterLabel::TeamFormat, {}, kDotPast);
    set(RepeaterLabel::RoundCaption, u"Round"_s, kWhite);
    set(RepeaterLabel::TeamRound, u"1"_s, kWhite);
    set(RepeaterLabel::StripCaption, u"Strip"_s, kWhite);
    set(RepeaterLabel::Strip, u"1"_s, kWhite);

    // In these pairs the first colour is the border and the second the fill, as the assignments in
    // resetRepeater and applyUpdatePeriodIndicator match; QColor() is a default-constructed
    // colour.
    c[RepeaterShape::LeftSbc] = {QColor(), kDarkGrey};
    c[RepeaterShape::RightSbc] = {QColor(), kDarkGrey};
    c[RepeaterShape::LeftBlocking] = {kDarkOlive, kDarkOlive};
    c[RepeaterShape::RightBlocking] = {kDarkOlive, kDarkOlive};
    c[RepeaterShape::NonCombat] = {kDarkGrey, QColor()};
    c[RepeaterShape::CardLeft] = {kDarkGrey, QColor()};
    c[RepeaterShape::CardRight] = {kDarkGrey, QColor()};
    // Period 1 starts as the period being fenced: lit border, cyan fill.
    c[RepeaterShape::P1Dot] = {kDotLit, kCyan};
    c[RepeaterShape::P2Dot] = {kDarkGrey, kCyan};
    c[RepeaterShape::P3Dot] = {kDarkGrey, kCyan};
    return c;
}

RepeaterState::RepeaterState(QObject *parent) : QObject(parent) {}

void RepeaterState::notifyChanged()
{
    // Emits without changing anything.
    Q_EMIT changed();
}

void RepeaterState::setStripCaption(const QString &caption)
{
    // Every status datagram sets the caption; redraw only when it changes.
    if (m_controls[RepeaterLabel::Strip].text == caption)
        return;
    m_controls[RepeaterLabel::Strip].text = caption;
    Q_EMIT changed();
}

void RepeaterState::setNamesVisible(bool visible)
{
    // Emits nothing; each caller signals after its own changes.
    for (RepeaterLabel which : kNameLabels)
        m_controls[which].visible = visible;
}

void RepeaterState::hideRepeaterNames()
{
    setNamesVisible(false);
    Q_EMIT changed();
}

void RepeaterState::showRepeaterNames()
{
    setNamesVisible(true);
    Q_EMIT changed();
}

void RepeaterState::resetRepeater()
{
    RepeaterControls &c = m_controls;
    RepeaterValues &v = m_values;

    // Both names are hidden before any swap below, so swapping their visibility keeps them hidden.
    setNamesVisible(false);
    c[RepeaterLabel::MatchLeft].visible = false;
    c[RepeaterLabel::MatchRight].visible = false;

    for (RepeaterLabel clock : {RepeaterLabel::Mins, RepeaterLabel::Colon, RepeaterLabel::Secs})
        c[clock].color = kWhite;

    v.stripSoundOn = true;
    c.speaker = RepeaterPicture::Speaker;

    v.leftPriority = false;
    v.rightPriority = false;
    c[RepeaterLabel::PriorityLeft].color = kDarkGrey;
    c[RepeaterLabel::PriorityRight].color = kDarkGrey;

    // Cards are cleared before the swap, so swapping them keeps both at 0.
    v.leftCard = 0;
    v.rightCard = 0;
    c[RepeaterShape::CardLeft].border = kDarkGrey;
    c[RepeaterShape::CardRight].border = kDarkGrey;

    v.stripPeriodMode = 1;

    v.stripSidesSwapped = false;
    // A second swap turns the flag back to false. It runs before the scores are set to 0, so the
    // score texts it moves are overwritten.
    if (v.repeaterSidesSwapped)
        applySwapRepeaterSides();

    for (RepeaterLabel score : {RepeaterLabel::ScoreLeft, RepeaterLabel::ScoreRight, RepeaterLabel::MatchLeft,
                                RepeaterLabel::MatchRight})
        c[score].text = u"0"_s;

    c.weapon = RepeaterPicture::Foil;

    v.touchLightFlags.fill(false);
    c.leftLight = RepeaterPicture::NoTouchLeft;
    c.rightLight = RepeaterPicture::NoTouchRight;

    c[RepeaterShape::LeftBlocking].fill = kDarkOlive;
    c[RepeaterShape::RightBlocking].fill = kDarkOlive;
    c[RepeaterShape::LeftSbc].fill = kDarkGrey;
    c[RepeaterShape::RightSbc].fill = kDarkGrey;

    // The clock returns to 3:00, matching the texts set below.
    v.clockMinutes = 3;
    v.clockSeconds = 0;
    v.clockFraction = 0;
    v.stripCurrentPeriod = 1;
    v.scoringDisarmed = false;

    c[RepeaterLabel::Mins].text = u"3"_s;
    c[RepeaterLabel::Secs].text = u"00"_s;
    c[RepeaterLabel::Colon].text = u":"_s;

    // This runs after the period mode and current period are both 1, so with a pool format the
    // first dot is cyan and the other two black.
    applyUpdatePeriodIndicator();

    c[RepeaterLabel::ScoringDisarmed].visible = false;

    v.nonCombatState = 0;
    c[RepeaterShape::NonCombat].border = kDarkGrey;

    for (RepeaterLabel rest : {RepeaterLabel::RestBreak, RepeaterLabel::RestMins, RepeaterLabel::RestColon,
                               RepeaterLabel::RestSecs})
        c[rest].visible = false;

    Q_EMIT changed();
}

void RepeaterState::updatePeriodIndicator()
{
    applyUpdatePeriodIndicator();
    Q_EMIT changed();
}

void RepeaterState::applyUpdatePeriodIndicator()
{
    const int format = m_values.stripFormat;
    const int current = m_values.stripCurrentPeriod;
    // "Best 2 of 3" fences as many periods as it takes, so the dots follow
    // the period being fenced rather than the strip's period mode.
    const int periods = format == 5 ? current : m_values.stripPeriodMode;

    if (format == 6 || format == 7) {
        // Team matches count rounds, not periods.
        for (RepeaterShape dot : kDots)
            m_controls[dot] = {kDarkGrey, kBlack};
        // The team round frame takes the place of the format frame, and the caption update below
        // is skipped.
        m_controls.teamRoundFrameVisible = true;
        m_controls.formatFrameVisible = false;
        return;
    }

    m_controls.teamRoundFrameVisible = false;
    m_controls.formatFrameVisible = true;

    // A dot is part of the format when its number is within the periods;
    // then it is grey once fenced, cyan while being fenced, black ahead.
    if (periods >= 0 && periods <= 3) {
        // Periods outside 0..3, such as 4 in format 5, leave the dots untouched. In format 5 at
        // period 2, dots 1 and 2 get the lit border, dot 1 a grey fill and dot 2 cyan, while dot 3
        // has a dark grey border and a black fill.
        for (int dot = 1; dot <= 3; ++dot) {
            RepeaterFill &shape = m_controls[kDots[std::size_t(dot - 1)]];
            const bool inFormat = dot <= periods;
            // With no periods the borders stay as they were.
            if (periods > 0)
                shape.border = inFormat ? kDotLit : kDarkGrey;
            // A current period below 1 leaves every fill as it was.
            if (current >= 1)
                shape.fill = !inFormat ? kBlack : dot < current ? kDotPast : dot == current ? kCyan : kBlack;
        }
    }

    // A format without a caption, 0 or above 5, keeps the current text.
    if (const QString *caption = formatCaption(format)) {
        m_controls[RepeaterLabel::Format].text = *caption;
        m_controls[RepeaterLabel::TeamFormat].text = *caption;
    }
}

void RepeaterState::swapRepeaterSides()
{
    applySwapRepeaterSides();
    Q_EMIT changed();
}

void RepeaterState::applySwapRepeaterSides()
{
    RepeaterControls &c = m_controls;
    RepeaterValues &v = m_values;

    // Two calls restore the texts, visibility and cards; priority colours stay grey.
    v.repeaterSidesSwapped = !v.repeaterSidesSwapped;

    // Only the texts move, so each score label keeps its side's colour, red on the left and green
    // on the right.
    std::swap(c[RepeaterLabel::ScoreLeft].text, c[RepeaterLabel::ScoreRight].text);
    std::swap(c[RepeaterLabel::MatchLeft].text, c[RepeaterLabel::MatchRight].text);

    // The card values move, and showCard below redraws both borders from them.
    std::swap(v.leftCard, v.rightCard);

    // Priority is not known for the new sides until the strip sends it again.
    c[RepeaterLabel::PriorityLeft].color = kDarkGrey;
    c[RepeaterLabel::PriorityRight].color = kDarkGrey;

    showCard(c[RepeaterShape::CardRight], v.rightCard);
    showCard(c[RepeaterShape::CardLeft], v.leftCard);

    auto swapTexts = [&c](RepeaterLabel left, RepeaterLabel right) {
        std::swap(c[left].text, c[right].text);
        std::swap(c[left].visible, c[right].visible);
    };
    swapTexts(RepeaterLabel::LeftName, RepeaterLabel::RightName);
    swapTexts(RepeaterLabel::LeftCountry, RepeaterLabel::RightCountry);
    swapTexts(RepeaterLabel::LeftClubName, RepeaterLabel::RightClubName);
}

void RepeaterState::resetToDesign()
{
    // Every control returns to its design state. Of the values only the swap flag is cleared,
    // because the design texts sit on their unswapped sides; the other values keep the last strip
    // state.
    m_controls = RepeaterControls::design();
    m_values.repeaterSidesSwapped = false;
    Q_EMIT changed();
}

void RepeaterState::setSoundVolume(SoundBank &bank, int level)
{
    // The level is kept for the window to show and applied to each of the 13 types, as
    // bank.setAllVolumes does.
    m_controls.soundVolume = level;
    for (int type = 0; type < kSoundTypeCount; ++type)
        bank.setSoundVolume(type, level);
    Q_EMIT changed();
}
