#include "scoreboarddecoder.h"

#include "core/app/colours.h"
#include "core/sound/soundbank.h"
#include "legendcolours.h"
#include "repeatercolours.h"
#include "repeaterstate.h"
#include "streamtarget.h"

using namespace Qt::StringLiterals;

namespace scoreboard {
namespace {

using namespace repeatercolours;

constexpr std::array kClockLabels = {RepeaterLabel::Mins, RepeaterLabel::Colon, RepeaterLabel::Secs};
constexpr std::array kHitSounds = {SoundType::LeftHit, SoundType::RightHit, SoundType::SaberBcDisconnect};

quint8 byteAt(QByteArrayView message, qsizetype offset)
{
    return quint8(message[offset]);
}

bool bitOf(quint8 value, int bit)
{
    return ((value >> bit) & 1) != 0;
}

// Every byte the strips send as a number, as text, made once: a busy room
// sends scores and clock digits many times a second, and a shared string
// costs no allocation.
const QString &decimalText(quint8 value)
{
    static const std::array<QString, 256> texts = [] {
        std::array<QString, 256> made;
        for (int i = 0; i < 256; ++i)
            made[std::size_t(i)] = QString::number(i);
        return made;
    }();
    return texts[value];
}

const QString &twoDigitText(quint8 value)
{
    static const std::array<QString, 256> texts = [] {
        std::array<QString, 256> made;
        for (int i = 0; i < 256; ++i)
            made[std::size_t(i)] = QString::number(i).rightJustified(2, u'0');
        return made;
    }();
    return texts[value];
}

QColor cardColour(int card)
{
    return card == 2 ? kRed : card == 1 ? kYellow : kDarkGrey;
}

// Border of the non-combat ring and of nothing else; a state the strips
// never send leaves the ring as it was.
void showNonCombat(RepeaterFill &ring, int state)
{
    switch (state) {
    case 0:
        ring.border = kDarkGrey;
        break;
    case 1:
        ring.border = kYellow;
        break;
    case 2:
        ring.border = kRed;
        break;
    default:
        break;
    }
}

void stopHitSounds(SoundBank *bank)
{
    if (!bank)
        return;
    for (SoundType type : kHitSounds)
        bank->stopSound(int(type));
}

// A code below the number of sound types plays it; 254 stops the hit
// sounds. The clock message takes 254 the same way: one code, one meaning,
// so a strip that silences a buzzer with it is heard the same whichever
// message carried it. Anything else is not a sound.
void playSoundCode(SoundBank *bank, int code)
{
    if (!bank)
        return;
    if (code < kSoundTypeCount)
        bank->playSound(code);
    if (code == kStopHitSoundsCode)
        stopHitSounds(bank);
}

// Only a real change reaches the grid, so a steady stream of scoreboards
// does not redraw its cell.
void setCellForeColour(StreamTarget &target, int slot, const QColor &colour)
{
    const StripCellView &cell = target.cell(slot);
    if (cell.foreColour == colour)
        return;
    StripCellView view = cell;
    view.foreColour = colour;
    target.setCellView(slot, view);
}

} // namespace

void decodeScoreboardMessage(StreamTarget &target, SoundBank *bank, int slot, QByteArrayView message)
{
    const quint8 flags = byteAt(message, 2);
    const quint8 sides = byteAt(message, 3);
    const bool clockWhite = bitOf(flags, 0);
    const bool soundOn = bitOf(flags, 1);
    const bool leftPriority = bitOf(flags, 2);
    const bool rightPriority = bitOf(flags, 3);
    const int leftCard = bitOf(flags, 5) ? 2 : bitOf(flags, 4) ? 1 : 0;
    const int rightCard = bitOf(flags, 7) ? 2 : bitOf(flags, 6) ? 1 : 0;
    const int periodMode = sides & 3;
    const quint8 teamRound = quint8((sides & 60) >> 2);
    const bool sidesSwapped = bitOf(sides, 6);
    const quint8 weapon = byteAt(message, 8);

    StripTables &tables = target.tables();
    const auto index = std::size_t(slot);
    RepeaterState *repeater = target.repeater(slot);

    if (repeater) {
        RepeaterValues &v = repeater->editValues();
        RepeaterControls &c = repeater->editControls();
        v.clockWhite = clockWhite;
        for (RepeaterLabel label : kClockLabels)
            c[label].color = clockWhite ? kWhite : kYellow;
        v.stripSoundOn = soundOn;
        c.speaker = soundOn ? RepeaterPicture::Speaker : RepeaterPicture::MutedSpeaker;
    }
    // A muted strip silences its hit sounds at every message, playing or not.
    if (!soundOn)
        stopHitSounds(bank);

    if (repeater) {
        RepeaterValues &v = repeater->editValues();
        RepeaterControls &c = repeater->editControls();
        v.leftPriority = leftPriority;
        v.rightPriority = rightPriority;
        c[RepeaterLabel::PriorityLeft].color = leftPriority ? kCyan : kDarkGrey;
        c[RepeaterLabel::PriorityRight].color = rightPriority ? kCyan : kDarkGrey;
        v.leftCard = leftCard;
        v.rightCard = rightCard;
        c[RepeaterShape::CardLeft].border = cardColour(leftCard);
        c[RepeaterShape::CardRight].border = cardColour(rightCard);
    }

    // The period mode tells a two- or three-period direct elimination apart
    // even when the bout info said otherwise.
    tables.periodMode[index] = periodMode;
    if (periodMode == 2)
        tables.format[index] = 4;
    else if (periodMode == 3)
        tables.format[index] = 3;
    if (repeater) {
        RepeaterValues &v = repeater->editValues();
        v.stripPeriodMode = periodMode;
        if (periodMode >= 2)
            v.stripFormat = tables.format[index];
        repeater->editPeriodIndicator();

        v.teamRound = teamRound;
        repeater->editControls()[RepeaterLabel::TeamRound].text = decimalText(teamRound);

        // Each window follows its own strip's side bit; the scores below are
        // written after the exchange, so the left score lands on the left.
        v.stripSidesSwapped = sidesSwapped;
        if (sidesSwapped != v.repeaterSidesSwapped)
            repeater->swapRepeaterSides();

        RepeaterControls &c = repeater->editControls();
        c[RepeaterLabel::ScoreLeft].text = decimalText(byteAt(message, 4));
        c[RepeaterLabel::ScoreRight].text = decimalText(byteAt(message, 5));
        c[RepeaterLabel::MatchLeft].text = decimalText(byteAt(message, 6));
        c[RepeaterLabel::MatchRight].text = decimalText(byteAt(message, 7));
    }

    if (weapon <= 2) {
        static constexpr std::array kWeaponPictures = {RepeaterPicture::Foil, RepeaterPicture::Epee,
                                                       RepeaterPicture::Saber};
        static constexpr std::array kWeaponColours = {legendcolours::kFoil, legendcolours::kEpee,
                                                      legendcolours::kSaber};
        if (repeater)
            repeater->editControls().weapon = kWeaponPictures[weapon];
        setCellForeColour(target, slot, colourFromBgr(kWeaponColours[weapon]));
    }

    playSoundCode(bank, byteAt(message, 9));

    if (repeater)
        repeater->notifyChanged();
}

void decodeTouchLightMessage(StreamTarget &target, SoundBank *bank, int slot, QByteArrayView message)
{
    const quint8 lights = byteAt(message, 2);
    const bool leftValid = bitOf(lights, 0);
    const bool leftOffTarget = bitOf(lights, 1);
    const bool rightOffTarget = bitOf(lights, 2);
    const bool rightValid = bitOf(lights, 3);
    const bool leftBlocking = bitOf(lights, 4);
    const bool rightBlocking = bitOf(lights, 5);
    const bool leftSbc = bitOf(lights, 6);
    const bool rightSbc = bitOf(lights, 7);

    RepeaterState *repeater = target.repeater(slot);
    if (repeater) {
        RepeaterValues &v = repeater->editValues();
        RepeaterControls &c = repeater->editControls();
        for (int bit = 0; bit < 8; ++bit)
            v.touchLightFlags[std::size_t(bit)] = bitOf(lights, bit);

        // A valid touch wins over an off-target one on the same side.
        if (leftValid)
            c.leftLight = RepeaterPicture::TouchLeft;
        else if (leftOffTarget)
            c.leftLight = RepeaterPicture::OffTarget;
        else
            c.leftLight = RepeaterPicture::NoTouchLeft;
        if (rightValid)
            c.rightLight = RepeaterPicture::TouchRight;
        else if (rightOffTarget)
            c.rightLight = RepeaterPicture::OffTarget;
        else
            c.rightLight = RepeaterPicture::NoTouchRight;

        c[RepeaterShape::LeftBlocking].fill = leftBlocking ? kYellow : kDarkOlive;
        c[RepeaterShape::RightBlocking].fill = rightBlocking ? kYellow : kDarkOlive;
        c[RepeaterShape::LeftSbc].fill = leftSbc ? kWhite : kDarkGrey;
        c[RepeaterShape::RightSbc].fill = rightSbc ? kWhite : kDarkGrey;
    }

    playSoundCode(bank, byteAt(message, 3));

    if (repeater)
        repeater->notifyChanged();
}

void decodeClockMessage(StreamTarget &target, SoundBank *bank, int slot, QByteArrayView message)
{
    const quint8 minutes = byteAt(message, 2);
    const quint8 seconds = byteAt(message, 3);
    const quint8 fraction = byteAt(message, 4);
    const quint8 period = byteAt(message, 5);
    const bool disarmed = byteAt(message, 6) != 0;
    const quint8 nonCombat = byteAt(message, 8);

    target.tables().currentPeriod[std::size_t(slot)] = period;
    RepeaterState *repeater = target.repeater(slot);

    if (repeater) {
        RepeaterValues &v = repeater->editValues();
        RepeaterControls &c = repeater->editControls();
        v.clockMinutes = minutes;
        v.clockSeconds = seconds;
        v.clockFraction = fraction;
        v.stripCurrentPeriod = period;
        v.scoringDisarmed = disarmed;

        // One digit of minutes fits the display: ten minutes shows 0.
        c[RepeaterLabel::Mins].text = decimalText(minutes % 10);
        // The last second counts down in tenths after a point.
        static const QString kPoint = u"."_s;
        static const QString kColon = u":"_s;
        if (minutes == 0 && seconds == 0 && fraction > 0) {
            c[RepeaterLabel::Colon].text = kPoint;
            c[RepeaterLabel::Secs].text = decimalText(fraction);
        } else {
            c[RepeaterLabel::Secs].text = twoDigitText(seconds);
            c[RepeaterLabel::Colon].text = kColon;
        }
        repeater->editPeriodIndicator();
        repeater->editControls()[RepeaterLabel::ScoringDisarmed].visible = disarmed;
    }

    playSoundCode(bank, byteAt(message, 7));

    if (repeater) {
        repeater->editValues().nonCombatState = nonCombat;
        showNonCombat(repeater->editControls()[RepeaterShape::NonCombat], nonCombat);
        repeater->notifyChanged();
    }
}

} // namespace scoreboard
