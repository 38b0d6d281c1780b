/*
 * Simulates a strip PC's data stream with a state machine driven by a generator seeded from the
 * seed and the strip number. The constructor draws the format and weapon, then starts the first
 * bout. advanceTo runs one step per 40 ms beat; each step moves the phase on (Ready, Fencing,
 * Lights, Decision and back to Ready, branching to TimeUp, RestBreak, ChangeOver and BoutOver).
 * Each phase handler appends messages to m_queue, and each beat sends exactly one of them, or a
 * clock message when the queue is empty. currentState builds a snapshot from the scoreboard,
 * lights and clock without touching the queue or the time.
 */
#include "support/boutplayer.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// The generator is seeded with two words, seed then strip, so strips sharing a seed still play
// differently, while the same pair always gives the same stream.
QRandomGenerator seededFor(int strip, quint32 seed)
{
    const std::array<quint32, 2> words{seed, quint32(strip)};
    return QRandomGenerator(words.data(), words.data() + words.size());
}

// Pools are the bulk of a competition day; the rest is spread over the DE and
// team formats. Drawn also when given, so that the rest of a strip's play
// does not depend on it.
BoutPlayer::Format drawnFormat(QRandomGenerator &random, std::optional<BoutPlayer::Format> given)
{
    const int roll = random.bounded(100);
    if (given)
        return *given;
    // Roll 0–39 gives Pool, 40–59 three periods, 60–69 two periods, 70–79 best of three, 80–89
    // relay and 90–99 five of nine; a roll of 65 gives DeTwoPeriods.
    if (roll < 40)
        return BoutPlayer::Pool;
    if (roll < 60)
        return BoutPlayer::DeThreePeriods;
    if (roll < 70)
        return BoutPlayer::DeTwoPeriods;
    if (roll < 80)
        return BoutPlayer::BestTwoOfThree;
    if (roll < 90)
        return BoutPlayer::TeamRelay;
    return BoutPlayer::TeamFiveOfNine;
}

BoutPlayer::Weapon drawnWeapon(QRandomGenerator &random, std::optional<BoutPlayer::Weapon> given)
{
    // The draw happens even when a weapon is given, for the same reason as the format; values 0, 1
    // and 2 map to Foil, Epee and Saber.
    const auto weapon = BoutPlayer::Weapon(random.bounded(3));
    return given.value_or(weapon);
}

QString twoDigits(int value)
{
    return u"%1"_s.arg(value, 2, 10, QLatin1Char('0'));
}

// "01:00" down to "00:00", as the rest-break message carries it.
QString restText(int seconds)
{
    // restText(75) gives "01:15", and restText(0) gives "00:00".
    return twoDigits(seconds / 60) + u':' + twoDigits(seconds % 60);
}

} // namespace

// Members initialise in declaration order, so m_random is seeded before m_format and m_weapon draw
// from it, and m_format is known before the series kind is chosen.
BoutPlayer::BoutPlayer(int strip, quint32 seed, std::shared_ptr<const FencerPool> fencers,
                       std::optional<Format> format, std::optional<Weapon> weapon)
    : m_strip(strip), m_random(seededFor(strip, seed)), m_format(drawnFormat(m_random, format)),
      m_weapon(drawnWeapon(m_random, weapon)),
      m_series(std::move(fencers), m_format == Pool ? BoutSeries::Kind::Pool
                                   : isTeamFormat() ? BoutSeries::Kind::Team
                                                    : BoutSeries::Kind::Individual)
{
    // The first beat falls between 0 and 39 ms.
    m_nextBeat = m_random.bounded(kBeatMs); // strips beat out of phase with each other
    m_info.dataPath = hostPrefixFor(strip) + dataFolderFor(strip);
    m_board.weapon = m_weapon;
    m_board.periodMode = m_format == DeThreePeriods ? 3 : m_format == DeTwoPeriods ? 2 : 1;
    // This queues the first bout's info, scoreboard, lights and clock, and enters Ready at time 0.
    startNextBout(0);
}

QString BoutPlayer::formatName(Format format)
{
    switch (format) {
    case Pool:
        return u"pool"_s;
    case DeThreePeriods:
        return u"DE, 3 periods"_s;
    case DeTwoPeriods:
        return u"DE, 2 periods"_s;
    case BestTwoOfThree:
        return u"DE, best 2 of 3"_s;
    case TeamRelay:
        return u"team relay"_s;
    case TeamFiveOfNine:
        return u"team, 5 of 9"_s;
    }
    // Reached only for a value outside the enum.
    return QString();
}

QString BoutPlayer::weaponName(Weapon weapon)
{
    return weapon == Foil ? u"foil"_s : weapon == Epee ? u"epee"_s : u"saber"_s;
}

QString BoutPlayer::hostPrefixFor(int strip)
{
    return u"\\\\STRIPPC-%1"_s.arg(strip);
}

QString BoutPlayer::dataFolderFor(int)
{
    return u"\\Scores\\Data"_s;
}

int BoutPlayer::target() const
{
    switch (m_format) {
    case Pool:
    case BestTwoOfThree:
    case TeamFiveOfNine:
        return 5;
    case DeThreePeriods:
    case DeTwoPeriods:
        return 15;
    case TeamRelay:
        return 45;
    }
    return 5;
}

int BoutPlayer::segmentCount() const
{
    switch (m_format) {
    case Pool:
        return 1;
    case DeTwoPeriods:
        return 2;
    case DeThreePeriods:
    case BestTwoOfThree:
        return 3;
    case TeamRelay:
    case TeamFiveOfNine:
        return 9;
    }
    return 1;
}

// A relay's legs need 5, 10, … 45; leg 9 gives 45, which equals target().
int BoutPlayer::segmentTarget() const
{
    // A relay leg ends when a team reaches the next multiple of five.
    return m_format == TeamRelay ? 5 * m_segment : target();
}

// With 125 300 ms left: 2 minutes, 5 seconds and fraction 3.
StripSimulator::Clock BoutPlayer::clock() const
{
    StripSimulator::Clock c;
    c.minutes = int(m_clockMs / 60'000);
    c.seconds = int(m_clockMs / 1000 % 60);
    c.fraction = int(m_clockMs / 100 % 10);
    c.period = m_segment;
    return c;
}

// With m_nextBeat at 17 and ms at 100, beats 17, 57 and 97 run and three messages come back. Only
// one queued event leaves per beat, so a burst of events drains over the following beats.
QByteArray BoutPlayer::advanceTo(qint64 ms)
{
    QByteArray bytes;
    while (m_nextBeat <= ms) {
        step(m_nextBeat);
        bytes += m_queue.isEmpty() ? clockMessage(StripSimulator::kNoSound) : m_queue.takeFirst();
        m_nextBeat += kBeatMs;
    }
    return bytes;
}

QByteArray BoutPlayer::currentState() const
{
    QByteArray bytes = StripSimulator::boutInfoMessage(m_info) + StripSimulator::scoreboardMessage(m_board) +
                       StripSimulator::touchLightMessage(m_lights) + clockMessage(StripSimulator::kNoSound);
    if (m_phase == Phase::RestBreak)
        bytes += StripSimulator::restBreakMessage(restText(m_restShown));
    return bytes;
}

// The first step sees elapsed as the first beat's offset; later steps see 40 ms.
void BoutPlayer::step(qint64 t)
{
    const qint64 elapsed = t - m_lastStep;
    m_lastStep = t;
    if (m_phase == Phase::Fencing) {
        m_clockMs = std::max<qint64>(0, m_clockMs - elapsed);
        // The clock running out is checked before a due touch, so at zero no touch is made.
        if (m_clockMs == 0) {
            queueClock(TimeExpired);
            enter(Phase::TimeUp, t, 2000, 3000);
        } else if (t >= m_phaseEnds) {
            touch(t);
        }
        return;
    }
    if (m_phase == Phase::RestBreak) {
        m_restMs -= elapsed;
        if (m_restMs <= 0) {
            queueRestBreak(0);
            nextSegment(t);
            return;
        }
        // Rounds up: 59 001 ms left shows 60, 58 999 ms shows 59, and a message goes out only when
        // the shown second changes.
        const int seconds = int((m_restMs + 999) / 1000);
        if (seconds != m_restShown)
            queueRestBreak(seconds);
        return;
    }
    // The remaining phases wait until m_phaseEnds, then hand over to their handler.
    if (t < m_phaseEnds)
        return;
    switch (m_phase) {
    case Phase::Ready:
        startFencing(t);
        break;
    case Phase::Lights:
        lightsOff(t);
        break;
    case Phase::Decision:
        decide(t);
        break;
    case Phase::TimeUp:
        clockExpired(t);
        break;
    case Phase::ChangeOver:
        nextSegment(t);
        break;
    case Phase::BoutOver:
        startNextBout(t);
        break;
    case Phase::Fencing:
    case Phase::RestBreak:
        break;
    }
}

void BoutPlayer::enter(Phase phase, qint64 t, int minMs, int maxMs)
{
    m_phase = phase;
    // The upper bound is exclusive, so enter(x, t, 2000, 3000) ends between t+2000 and t+3000
    // inclusive.
    m_phaseEnds = t + m_random.bounded(minMs, maxMs + 1);
}

void BoutPlayer::startFencing(qint64 t)
{
    queueClock(ClockOn);
    // The clock may run out first; then there is no touch.
    enter(Phase::Fencing, t, 4000, 30'000);
}

void BoutPlayer::touch(qint64 t)
{
    // Side and roll are drawn before the branch. Foil rolls under 15 are off target, epee rolls
    // under 22 are doubles, and other foil or saber rolls under 40 light both sides for one touch;
    // everything else is a single light.
    const int side = m_random.bounded(2);
    const int roll = m_random.bounded(100);
    m_lights = {};
    m_pendingLeft = m_pendingRight = 0;
    const auto award = [this](int s) {
        (s == 0 ? m_pendingLeft : m_pendingRight) = 1;
    };
    if (m_weapon == Foil && roll < 15) {
        // Off target: the action stops, nobody scores.
        (side == 0 ? m_lights.leftOffTarget : m_lights.rightOffTarget) = true;
    } else if (m_weapon == Epee && roll < 22) {
        m_lights.leftValid = m_lights.rightValid = true;
        // A double on the last touch, or in the priority minute, counts for nobody.
        const int last = segmentTarget() - 1;
        if (!m_priorityMinute && !(m_board.leftScore == last && m_board.rightScore == last)) {
            award(0);
            award(1);
        }
    } else if (m_weapon != Epee && roll < 40) {
        // Both lights: right of way gives the touch to one side.
        m_lights.leftValid = m_lights.rightValid = true;
        award(side);
    } else {
        (side == 0 ? m_lights.leftValid : m_lights.rightValid) = true;
        award(side);
    }
    const bool leftLit = m_lights.leftValid || m_lights.leftOffTarget;
    const bool rightLit = m_lights.rightValid || m_lights.rightOffTarget;
    if (leftLit && rightLit) {
        // The first light comes on a moment before the second.
        StripSimulator::TouchLights first = m_lights;
        (side == 0 ? first.rightValid : first.leftValid) = false;
        first.soundCode = side == 0 ? LeftHit : RightHit;
        m_queue.append(StripSimulator::touchLightMessage(first));
        queueLights(side == 0 ? RightHit : LeftHit);
    } else {
        queueLights(leftLit ? LeftHit : RightHit);
    }
    // ClockOff is queued after the lights, so it goes out on a later beat.
    queueClock(ClockOff);
    enter(Phase::Lights, t, 1200, 2200);
}

void BoutPlayer::lightsOff(qint64 t)
{
    m_lights = {};
    queueLights(StopHits);
    enter(Phase::Decision, t, 300, 900);
}

void BoutPlayer::decide(qint64 t)
{
    // Pending touches are taken and cleared together. A double sends one scoreboard message with
    // the ScoreLeft sound.
    const int scoredLeft = std::exchange(m_pendingLeft, 0);
    const int scoredRight = std::exchange(m_pendingRight, 0);
    m_board.leftScore += scoredLeft;
    m_board.rightScore += scoredRight;
    if (scoredLeft || scoredRight)
        queueScoreboard(scoredLeft ? ScoreLeft : ScoreRight);

    const int top = std::max(m_board.leftScore, m_board.rightScore);
    const int leader = m_board.leftScore > m_board.rightScore ? 0 : 1;
    // In the priority minute any touch ends the segment for the side that scored.
    if (m_priorityMinute && (scoredLeft || scoredRight)) {
        segmentDecided(t, scoredLeft ? 0 : 1);
        return;
    }
    if (top >= segmentTarget()) {
        segmentDecided(t, leader);
        return;
    }
    // A 25 in 1000 chance of a card after each decision; a penalty touch can end the segment just
    // as a scored one does.
    if (m_random.bounded(1000) < 25) {
        giveCard(m_random.bounded(2));
        const int after = std::max(m_board.leftScore, m_board.rightScore);
        if (after >= segmentTarget() || (m_priorityMinute && after > top)) {
            segmentDecided(t, m_board.leftScore > m_board.rightScore ? 0 : 1);
            return;
        }
    }
    enter(Phase::Ready, t, 2500, 6000);
}

void BoutPlayer::giveCard(int side)
{
    int &card = side == 0 ? m_board.leftCard : m_board.rightCard;
    // A side's first card sets 1 with no sound; a second sets 2 and gives the other side a touch,
    // with that side's score sound.
    if (card == 0) {
        card = 1;
        queueScoreboard();
        return;
    }
    // A second offence: red, and a touch for the other side.
    card = 2;
    ++score(1 - side);
    queueScoreboard(side == 0 ? ScoreRight : ScoreLeft);
}

void BoutPlayer::clockExpired(qint64 t)
{
    // When the priority minute runs out, the side holding priority wins.
    if (m_priorityMinute) {
        segmentDecided(t, m_board.leftPriority ? 0 : 1);
        return;
    }
    const bool tied = m_board.leftScore == m_board.rightScore;
    const int leader = m_board.leftScore > m_board.rightScore ? 0 : 1;
    // For a pool, segmentCount is 1, so time goes straight to the tie and lead checks; match
    // formats are decided at each match's time.
    if (!isMatchFormat() && m_segment < segmentCount()) {
        if (m_format == TeamRelay)
            segmentDecided(t, -1);
        else
            startRestBreak();
    } else if (tied) {
        startPriorityMinute(t);
    } else {
        segmentDecided(t, leader);
    }
}

void BoutPlayer::segmentDecided(qint64 t, int winner)
{
    // Best of three ends at 2 matches and five of nine at 5; otherwise best of three rests and the
    // team format changes over.
    if (isMatchFormat()) {
        int &matches = winner == 0 ? m_board.leftMatches : m_board.rightMatches;
        ++matches;
        queueScoreboard();
        if (matches >= (m_format == BestTwoOfThree ? 2 : 5))
            boutOver(t);
        else if (m_format == BestTwoOfThree)
            startRestBreak();
        else
            enter(Phase::ChangeOver, t, 4000, 8000);
        return;
    }
    // A relay leg ends at the next multiple of five or at time (winner -1); the last one ends the match.
    if (m_format == TeamRelay && !m_priorityMinute && m_segment < segmentCount()) {
        enter(Phase::ChangeOver, t, 4000, 8000);
        return;
    }
    boutOver(t);
}

void BoutPlayer::startPriorityMinute(qint64 t)
{
    m_priorityMinute = true;
    // Priority goes to a random side, and the clock restarts at 60 s.
    const bool left = m_random.bounded(2) == 0;
    m_board.leftPriority = left;
    m_board.rightPriority = !left;
    m_board.clockWhite = false; // the extra minute shows in yellow
    m_clockMs = kPriorityMs;
    queueScoreboard();
    queueClock();
    enter(Phase::Ready, t, 3000, 6000);
}

void BoutPlayer::startRestBreak()
{
    // Set directly rather than through enter, since step counts a rest break down through m_restMs
    // and not m_phaseEnds; it first shows "01:00".
    m_phase = Phase::RestBreak;
    m_restMs = kRestBreakMs;
    queueRestBreak(int(kRestBreakMs / 1000));
}

void BoutPlayer::nextSegment(qint64 t)
{
    ++m_segment;
    m_clockMs = kPeriodMs;
    m_priorityMinute = false;
    m_board.leftPriority = m_board.rightPriority = false;
    m_board.clockWhite = true;
    // Only match formats reset the score for each segment; periods and relay legs carry it on.
    if (isMatchFormat())
        m_board.leftScore = m_board.rightScore = 0;
    if (isTeamFormat())
        m_board.teamRound = m_segment;
    queueScoreboard();
    queueClock();
    enter(Phase::Ready, t, 3000, 6000);
}

void BoutPlayer::boutOver(qint64 t)
{
    enter(Phase::BoutOver, t, 6000, 10'000);
}

void BoutPlayer::startNextBout(qint64 t)
{
    // m_series.next is handed the generator and m_info, and its result, a new series, forces the
    // list-path message that otherwise goes out one time in eight.
    const bool newSeries = m_series.next(m_random, m_info);
    ++m_boutsStarted;
    m_info.format = m_format;

    m_board.leftScore = m_board.rightScore = 0;
    m_board.leftMatches = m_board.rightMatches = 0;
    m_board.leftCard = m_board.rightCard = 0;
    m_board.leftPriority = m_board.rightPriority = false;
    m_board.clockWhite = true;
    m_board.teamRound = isTeamFormat() ? 1 : 0;
    m_lights = {};
    m_segment = 1;
    m_priorityMinute = false;
    m_clockMs = kPeriodMs;

    // Queued in order, so bout info, any list path, scoreboard, lights and clock go out on
    // successive beats.
    m_queue.append(StripSimulator::boutInfoMessage(m_info));
    // The strip loads a new competitor list with each round, and rewrites it now and then.
    if (newSeries || m_random.bounded(8) == 0)
        m_queue.append(
            StripSimulator::listPathMessage(m_info.dataPath + u"\\Lists\\strip%1.lst"_s.arg(m_strip)));
    queueScoreboard();
    queueLights();
    queueClock();
    enter(Phase::Ready, t, 3000, 6000);
}

void BoutPlayer::queueScoreboard(int sound)
{
    // The sound goes on a copy, so it travels with this one message and never stays in m_board for
    // later messages or currentState.
    StripSimulator::Scoreboard board = m_board;
    board.soundCode = sound;
    m_queue.append(StripSimulator::scoreboardMessage(board));
}

void BoutPlayer::queueLights(int sound)
{
    StripSimulator::TouchLights lights = m_lights;
    lights.soundCode = sound;
    m_queue.append(StripSimulator::touchLightMessage(lights));
}

void BoutPlayer::queueClock(int sound)
{
    m_queue.append(clockMessage(sound));
}

void BoutPlayer::queueRestBreak(int seconds)
{
    // Remembers the second sent, so step sends only on change and currentState repeats it.
    m_restShown = seconds;
    m_queue.append(StripSimulator::restBreakMessage(restText(seconds)));
}

QByteArray BoutPlayer::clockMessage(int sound) const
{
    StripSimulator::Clock c = clock();
    c.soundCode = sound;
    return StripSimulator::clockMessage(c);
}
