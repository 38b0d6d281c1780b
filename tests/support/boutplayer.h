#pragma once

#include "support/boutseries.h"
#include "support/fencerpool.h"
#include "support/stripsimulator.h"

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

// One strip PC fencing bout after bout, as its data stream shows it. The
// player keeps time on its own beat: every 40 ms it writes one message, an
// event (touch lights, a score, a card, bout info, a rest-break second) when
// one is waiting, else the clock. So a strip sends 25 messages a second like
// a real one, most of them clock messages.
//
// Time is whatever the caller says it is: advanceTo() plays every beat up to
// the given millisecond, so tests run an hour of bouts in no time and a room
// drives all its strips from one timer. The same strip, seed and fencers give
// the same bouts.
class BoutPlayer final
{
    Q_DISABLE_COPY_MOVE(BoutPlayer)

public:
    enum Format
    {
        Pool = 2,
        DeThreePeriods = 3,
        DeTwoPeriods = 4,
        BestTwoOfThree = 5,
        TeamRelay = 6,
        TeamFiveOfNine = 7,
    };
    enum Weapon
    {
        Foil = 0,
        Epee = 1,
        Saber = 2,
    };
    // Sound codes a strip sends with its messages.
    enum Sound
    {
        LeftHit = 1,
        RightHit = 2,
        ClockOn = 3,
        ClockOff = 4,
        ScoreLeft = 5,
        ScoreRight = 6,
        TimeExpired = 9,
        StopHits = 254,
    };

    static constexpr int kBeatMs = 40;
    static constexpr int kPeriodMs = 180'000;
    static constexpr int kPriorityMs = 60'000;
    static constexpr int kRestBreakMs = 60'000;

    // Without a format or weapon the strip picks its own from the seed, so a
    // room gets a mix. The fencers must hold at least two.
    BoutPlayer(int strip, quint32 seed, std::shared_ptr<const FencerPool> fencers,
               std::optional<Format> format = std::nullopt, std::optional<Weapon> weapon = std::nullopt);

    // Plays every beat up to ms (from the start of play) and returns their
    // messages in order; nothing when the next beat lies later.
    QByteArray advanceTo(qint64 ms);
    // The whole state as a strip sends it when asked for data: bout info,
    // scoreboard, touch lights, clock, and the rest time during a break.
    QByteArray currentState() const;

    int strip() const { return m_strip; }
    Format format() const { return m_format; }
    Weapon weapon() const { return m_weapon; }
    // The score that ends the bout, or for best of three and five of nine each match.
    int target() const;
    int boutsStarted() const { return m_boutsStarted; }
    bool inRestBreak() const { return m_phase == Phase::RestBreak; }
    StripSimulator::BoutInfo boutInfo() const { return m_info; }
    StripSimulator::Scoreboard scoreboard() const { return m_board; }
    StripSimulator::TouchLights lights() const { return m_lights; }
    StripSimulator::Clock clock() const;

    static QString formatName(Format format);
    static QString weaponName(Weapon weapon);
    // The strip PC's share: "\\STRIPPC-12" and "\Scores\Data".
    static QString hostPrefixFor(int strip);
    static QString dataFolderFor(int strip);

private:
    enum class Phase
    {
        Ready,      // clock stopped, waiting for the referee's "fence"
        Fencing,    // clock running
        Lights,     // a touch: lights on, clock stopped
        Decision,   // lights off, the referee awards the touch
        TimeUp,     // the clock ran out
        RestBreak,  // the minute between periods
        ChangeOver, // the next relay leg or team bout comes on
        BoutOver,   // a short pause before the next bout
    };
    void step(qint64 t);
    void enter(Phase phase, qint64 t, int minMs, int maxMs);
    void startFencing(qint64 t);
    void touch(qint64 t);
    void lightsOff(qint64 t);
    void decide(qint64 t);
    void clockExpired(qint64 t);
    void segmentDecided(qint64 t, int winner); // 0 left, 1 right, -1 nobody (a relay leg ran out)
    void startPriorityMinute(qint64 t);
    void startRestBreak();
    void nextSegment(qint64 t);
    void boutOver(qint64 t);
    void startNextBout(qint64 t);
    void giveCard(int side);

    int segmentCount() const;
    int segmentTarget() const;
    bool isMatchFormat() const { return m_format == BestTwoOfThree || m_format == TeamFiveOfNine; }
    bool isTeamFormat() const { return m_format == TeamRelay || m_format == TeamFiveOfNine; }
    int &score(int side) { return side == 0 ? m_board.leftScore : m_board.rightScore; }

    void queueScoreboard(int sound = StripSimulator::kNoSound);
    void queueLights(int sound = StripSimulator::kNoSound);
    void queueClock(int sound = StripSimulator::kNoSound);
    void queueRestBreak(int seconds);
    QByteArray clockMessage(int sound) const;

    int m_strip;
    QRandomGenerator m_random;
    Format m_format;
    Weapon m_weapon;
    BoutSeries m_series;

    StripSimulator::BoutInfo m_info;
    StripSimulator::Scoreboard m_board;
    StripSimulator::TouchLights m_lights;
    qint64 m_clockMs = kPeriodMs;
    int m_segment = 1; // period, match, relay leg or team bout
    bool m_priorityMinute = false;
    int m_pendingLeft = 0; // touches the referee awards when the lights go off
    int m_pendingRight = 0;

    Phase m_phase = Phase::Ready;
    qint64 m_phaseEnds = 0;
    qint64 m_restMs = 0;
    int m_restShown = -1;
    qint64 m_nextBeat = 0;
    qint64 m_lastStep = 0;
    QList<QByteArray> m_queue;
    int m_boutsStarted = 0;
};
