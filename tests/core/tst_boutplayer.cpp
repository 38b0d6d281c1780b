// Simulated strips fencing in virtual time, checked message by message: the
// rules of the bouts, the pace, the seed, and the fencers they draw on.
#include "framedstream.h"
#include "support/boutplayer.h"
#include "support/fencerpool.h"

#include <QSet>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace framedstream;

namespace {

// One pool of 11 generated fencers is built on first use and shared, read-only, by every player in
// these tests.
std::shared_ptr<const FencerPool> someFencers()
{
    static const auto pool = std::make_shared<const FencerPool>(FencerPool::generated(11));
    return pool;
}

// What a run of one strip showed that the checks below count on.
struct Seen
{
    // Capped at ten entries by the fault lambda in watch.
    QStringList faults;
    // Counts bout-info messages, type 1.
    int bouts = 0;
    // Counts bout infos that arrive when the previous one had one bout to go.
    int newSeries = 0;
    int restBreaks = 0; // complete, 01:00 down to 00:00
    // Counts clock runs from a ClockOn message to the next ClockOff or TimeExpired.
    int fencingRuns = 0;
    // Bouts with any card flag; added when the next bout starts, so the last bout in the stream is
    // not counted.
    int cards = 0;
    int priorities = 0;
};

// Follows one strip's stream the way a spectator would and notes every rule
// it breaks: scores past the target, a clock that jumps up without a reason,
// a clock that runs at the wrong speed, a bout that ends unfinished, a rest
// break that skips a second.
Seen watch(const QList<Message> &messages, const BoutPlayer &player)
{
    Seen seen;
    const int format = player.format();
    const int target = player.target();
    // In match formats a bout is won by matches, two for best of three and five for five of nine.
    const bool matchFormat = format == BoutPlayer::BestTwoOfThree || format == BoutPlayer::TeamFiveOfNine;
    const int matchesToWin = format == BoutPlayer::BestTwoOfThree ? 2 : 5;
    // Every score message must carry this in the low two bits of its field 3: 3 or 2 for the DE
    // formats, 1 otherwise.
    const int periodMode = format == BoutPlayer::DeThreePeriods ? 3
                           : format == BoutPlayer::DeTwoPeriods ? 2
                                                                : 1;
    // The period in which a tie at time leads to priority: 1 for pools, 9 for relays, otherwise
    // the period count.
    const int lastPeriod = format == BoutPlayer::Pool ? 1 : format == BoutPlayer::TeamRelay ? 9 : periodMode;
    const auto fault = [&seen](qsizetype i, const QString &what) {
        if (seen.faults.size() < 10)
            seen.faults.append(u"message %1: %2"_s.arg(i).arg(what));
    };

    // boutsToGo stays -1 until the first bout info, so that first bout is not checked for a
    // finished predecessor.
    int boutsToGo = -1, left = 0, right = 0, leftMatches = 0, rightMatches = 0;
    int lastClock = -1, runStartClock = -1;
    qsizetype runStart = -1, lastRest = -1;
    bool clockMayRise = true, sawCard = false, sawPriority = false, priorityNow = false;
    bool priorityDue = false, minuteDue = false; // a tie at the end
    QStringList rest;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const Message &m = messages.at(i);
        switch (m.type) {
        case 1:
            if (m.at(2) != format)
                fault(i, u"bout format %1"_s.arg(m.at(2)));
            // From the second bout info on, the bout before must have finished: a side at the
            // target, the clock at 0, or a one-touch lead during priority; in match formats one
            // side must have won enough matches.
            if (boutsToGo >= 0) {
                // A touch in the priority minute ends it too.
                const bool finished = matchFormat ? std::max(leftMatches, rightMatches) == matchesToWin
                                                  : std::max(left, right) == target || lastClock == 0 ||
                                                        (priorityNow && std::abs(left - right) == 1);
                if (!finished)
                    fault(i, u"a new bout after %1-%2 (%3-%4)"_s.arg(left)
                                 .arg(right)
                                 .arg(leftMatches)
                                 .arg(rightMatches));
                // One bout to go means a new series may start with any count; otherwise the count
                // must drop by one, 3 then 2.
                if (boutsToGo == 1)
                    ++seen.newSeries;
                else if (m.at(3) != boutsToGo - 1)
                    fault(i, u"bouts to go %1 after %2"_s.arg(m.at(3)).arg(boutsToGo));
            }
            boutsToGo = m.at(3);
            ++seen.bouts;
            seen.cards += sawCard;
            seen.priorities += sawPriority;
            left = right = leftMatches = rightMatches = 0;
            sawCard = sawPriority = false;
            // A new bout may start its clock higher than the last one ended.
            clockMayRise = true;
            // String 0 must be the player's data path in Latin-1, string 1 must be non-empty and
            // string 8 exactly three bytes.
            if (m.strings.at(0) != player.boutInfo().dataPath.toLatin1() || m.strings.at(1).isEmpty() ||
                m.strings.at(8).size() != 3)
                fault(i, u"bout info strings"_s);
            break;
        case 2: {
            const int newLeft = m.at(4), newRight = m.at(5);
            // In match formats both scores return to 0 for a new match, which is not a fall in
            // score.
            const bool reset = matchFormat && newLeft == 0 && newRight == 0;
            // Both at the target would be a bout without a winner.
            if (std::max(newLeft, newRight) > target || (newLeft == target && newRight == target) ||
                (!reset && (newLeft < left || newRight < right)))
                fault(i, u"score %1-%2 after %3-%4"_s.arg(newLeft).arg(newRight).arg(left).arg(right));
            left = newLeft, right = newRight;
            leftMatches = m.at(6), rightMatches = m.at(7);
            if (std::max(leftMatches, rightMatches) > matchesToWin)
                fault(i, u"matches %1-%2"_s.arg(leftMatches).arg(rightMatches));
            // Field 8 must name the player's weapon.
            if ((m.at(3) & 3) != periodMode || m.at(8) != player.weapon())
                fault(i, u"period mode %1, weapon %2"_s.arg(m.at(3) & 3).arg(m.at(8)));
            // The high nibble of field 2 holds the card flags, bits 0x0C the priority flags.
            sawCard = sawCard || (m.at(2) & 0xF0) != 0;
            priorityNow = (m.at(2) & 0x0C) != 0;
            sawPriority = sawPriority || priorityNow;
            if (priorityDue) {
                // One side gets priority, and the extra minute shows in yellow.
                if ((m.at(2) & 0x0D) != 4 && (m.at(2) & 0x0D) != 8)
                    fault(i, u"no priority after a tie at time: flags %1"_s.arg(m.at(2)));
                priorityDue = false;
                // The next clock message must then read 600 tenths.
                minuteDue = true;
            }
            // A score lets the following clock reading rise.
            clockMayRise = true;
            break;
        }
        case 3:
            // Any light, a non-zero field 2, must come with a left or right hit sound in field 3.
            if (m.at(2) != 0 && m.at(3) != BoutPlayer::LeftHit && m.at(3) != BoutPlayer::RightHit)
                fault(i, u"lights without a hit sound"_s);
            // Bits 0x06 of the lights are accepted only at foil.
            if (player.weapon() != BoutPlayer::Foil && (m.at(2) & 0x06) != 0)
                fault(i, u"off-target light"_s);
            break;
        case 4:
            // The clock may only rise after a bout start, a score or a finished rest break.
            if (lastClock >= 0 && m.tenths() > lastClock && !clockMayRise)
                fault(i, u"clock up from %1 to %2"_s.arg(lastClock).arg(m.tenths()));
            if (minuteDue && m.tenths() != 600)
                fault(i, u"priority minute starts at %1"_s.arg(m.tenths()));
            minuteDue = false;
            // Time out on a tied score, when not already in priority, calls for priority in the
            // next score message, in match formats or in the last period.
            if (m.at(7) == BoutPlayer::TimeExpired && left == right && !priorityNow &&
                (matchFormat || m.at(5) == lastPeriod))
                priorityDue = true;
            if (m.at(7) == BoutPlayer::ClockOn) {
                runStart = i;
                runStartClock = m.tenths();
            } else if ((m.at(7) == BoutPlayer::ClockOff || m.at(7) == BoutPlayer::TimeExpired) &&
                       runStart >= 0) {
                // One message a beat: the beats passed are the time passed.
                const qsizetype elapsedMs = (i - runStart) * BoutPlayer::kBeatMs;
                // Tenths to milliseconds: a run from 1800 down to 1750 tenths drops 5000 ms and
                // must span messages worth 4800 to 5200 ms.
                const int droppedMs = (runStartClock - m.tenths()) * 100;
                if (std::abs(droppedMs - elapsedMs) > 200)
                    fault(i, u"clock ran %1 ms in %2 ms"_s.arg(droppedMs).arg(elapsedMs));
                ++seen.fencingRuns;
                runStart = -1;
            }
            lastClock = m.tenths();
            clockMayRise = false;
            break;
        case 6:
            if (!m.strings.at(0).startsWith(player.boutInfo().dataPath.toLatin1()))
                fault(i, u"list path %1"_s.arg(QString::fromLatin1(m.strings.at(0))));
            break;
        case 7: {
            // The text follows the first byte of the message.
            const QString text = QString::fromLatin1(m.bytes.mid(1));
            // 01:00 starts a new break; each later text must come 23 to 27 messages after the one
            // before.
            if (text == u"01:00")
                rest.clear();
            else if (rest.isEmpty() || lastRest < 0 || std::abs(i - lastRest - 25) > 2)
                fault(i, u"rest break %1 out of step"_s.arg(text));
            rest.append(text);
            lastRest = i;
            if (text == u"00:00") {
                // Builds the 61 texts from 01:00 down to 00:00; s = 59 gives 00:59.
                QStringList expected;
                for (int s = 60; s >= 0; --s)
                    expected.append(
                        u"%1:%2"_s.arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0')));
                if (rest != expected)
                    fault(i, u"rest break %1"_s.arg(rest.join(u' ')));
                ++seen.restBreaks;
                clockMayRise = true; // the next period starts at 3:00
            }
            break;
        }
        // Any other message type is a fault.
        default:
            fault(i, u"type %1"_s.arg(m.type));
        }
    }
    return seen;
}

} // namespace

class TestBoutPlayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void boutsKeepTheRules_data();
    void boutsKeepTheRules();
    void paceAndPhase();
    void sameSeedSameBouts();
    void fencersFile_data();
    void fencersFile();
    void sampleFencersAreCoded();
};

// restBreaks says whether the format must show rest breaks: the two DE formats and best of three
// do, pools and team formats do not.
void TestBoutPlayer::boutsKeepTheRules_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("weapon");
    QTest::addColumn<bool>("restBreaks");

    QTest::newRow("pool, foil") << int(BoutPlayer::Pool) << int(BoutPlayer::Foil) << false;
    QTest::newRow("pool, epee") << int(BoutPlayer::Pool) << int(BoutPlayer::Epee) << false;
    QTest::newRow("DE 3 periods, epee") << int(BoutPlayer::DeThreePeriods) << int(BoutPlayer::Epee) << true;
    QTest::newRow("DE 2 periods, saber") << int(BoutPlayer::DeTwoPeriods) << int(BoutPlayer::Saber) << true;
    QTest::newRow("best 2 of 3, foil") << int(BoutPlayer::BestTwoOfThree) << int(BoutPlayer::Foil) << true;
    QTest::newRow("team relay, saber") << int(BoutPlayer::TeamRelay) << int(BoutPlayer::Saber) << false;
    QTest::newRow("team relay, epee") << int(BoutPlayer::TeamRelay) << int(BoutPlayer::Epee) << false;
    QTest::newRow("team 5 of 9, foil") << int(BoutPlayer::TeamFiveOfNine) << int(BoutPlayer::Foil) << false;
}

void TestBoutPlayer::boutsKeepTheRules()
{
    QFETCH(int, format);
    QFETCH(int, weapon);
    QFETCH(bool, restBreaks);

    BoutPlayer player(7, 2024, someFencers(), BoutPlayer::Format(format), BoutPlayer::Weapon(weapon));
    QByteArray stream;
    // Five hours in steps of a tenth, now and then asking for the whole state as a monitor would.
    for (qint64 ms = 100; ms <= 5 * 3600'000; ms += 100) {
        stream += player.advanceTo(ms);
        // Every ten seconds the full state must frame as types 1 to 4, with a type 7 added during
        // a rest break.
        if (ms % 10'000 == 0) {
            const QList<int> expected =
                player.inRestBreak() ? QList<int>{1, 2, 3, 4, 7} : QList<int>{1, 2, 3, 4};
            const Framed state = frame(player.currentState());
            QCOMPARE(typesOf(state.messages), expected);
        }
    }
    const Framed framed = frame(stream);
    QVERIFY(framed.wellFormed);
    // The frames use up the whole stream, so no partial message is left at the end.
    QCOMPARE(framed.consumed, stream.size());
    QCOMPARE(framed.messages.first().type, 1);

    const Seen seen = watch(framed.messages, player);
    QVERIFY2(seen.faults.isEmpty(), qPrintable(seen.faults.join(u'\n')));
    QVERIFY2(seen.bouts >= 6, qPrintable(QString::number(seen.bouts)));
    QVERIFY(seen.newSeries >= 1);
    QVERIFY(seen.fencingRuns >= 50);
    // Rest breaks appear exactly in the formats the row expects them.
    QCOMPARE(seen.restBreaks > 0, restBreaks);
    QVERIFY(seen.cards > 0);
}

void TestBoutPlayer::paceAndPhase()
{
    QSet<int> firstBeats;
    for (int strip = 1; strip <= 8; ++strip) {
        BoutPlayer player(strip, 3, someFencers());
        int first = 0;
        // Advances one millisecond at a time until the first message, finding the strip's first
        // beat.
        while (player.advanceTo(first).isEmpty())
            ++first;
        firstBeats.insert(first);
        // 25 a second, whatever the steps the time is given in.
        const Framed minute = frame(player.advanceTo(first + 60'000));
        // A minute at 25 messages a second is 1500 messages.
        QCOMPARE(minute.messages.size(), 1500);
        QByteArray inSmallSteps;
        // Steps of 7 ms do not line up with the beats; the final call reaches 120,000 ms exactly,
        // so the second minute must also give 1500.
        for (qint64 ms = first + 60'007; ms < first + 120'000; ms += 7)
            inSmallSteps += player.advanceTo(ms);
        inSmallSteps += player.advanceTo(first + 120'000);
        QCOMPARE(frame(inSmallSteps).messages.size(), 1500);
    }
    // Strips beat out of phase, so the monitor does not get every message of the room at once.
    QVERIFY(firstBeats.size() >= 5);
}

void TestBoutPlayer::sameSeedSameBouts()
{
    const auto play = [](int strip, quint32 seed) {
        BoutPlayer player(strip, seed, someFencers());
        // Twenty minutes of one strip's stream as bytes.
        return player.advanceTo(20 * 60'000);
    };
    // The same strip and seed give identical bytes; a change of either changes them.
    QCOMPARE(play(4, 99), play(4, 99));
    QVERIFY(play(4, 99) != play(4, 100));
    QVERIFY(play(4, 99) != play(5, 99));

    // A room mixes formats and weapons.
    QSet<int> formats, weapons;
    // With format and weapon left out, 40 strips on seed 99 must cover six formats and all three
    // weapons, and each bout info carries the player's format.
    for (int strip = 1; strip <= 40; ++strip) {
        BoutPlayer player(strip, 99, someFencers());
        formats.insert(player.format());
        weapons.insert(player.weapon());
        QCOMPARE(player.boutInfo().format, int(player.format()));
    }
    QCOMPARE(formats.size(), 6);
    QCOMPARE(weapons.size(), 3);
}

void TestBoutPlayer::fencersFile_data()
{
    QTest::addColumn<QByteArray>("file");
    // A refused file has no fencers and must set the error text.
    QTest::addColumn<QStringList>("fencers"); // last|first|club|abbreviation|code; empty: refused
    QTest::addColumn<QSet<QByteArray>>("shown");

    const QByteArray header = "Last Name,First Name,Middle Name,Club Name,Club Abrev,Country\r\n";
    // The empty abbreviation becomes the club name; Atlantis, missing from the codes, becomes ATL;
    // the shown names are upper-cased last names in the file's Latin-1 bytes.
    QTest::newRow("database form")
        << header + "Lindqvist,Maja,,Nordic Sabre Club,NORDSC,Sweden\r\n"
                    "Ch\xe9reau,L\xe9o,Paul,Salle Vend\xf4me,,France\r\n"
                    "Okafor,Daniel,,Riverside Academy,RFA,Atlantis\r\n"
        << QStringList{u"Lindqvist|Maja|Nordic Sabre Club|NORDSC|SWE"_s,
                       u"Ch\u00e9reau|L\u00e9o|Salle Vend\u00f4me|Salle Vend\u00f4me|FRA"_s,
                       u"Okafor|Daniel|Riverside Academy|RFA|ATL"_s}
        << QSet<QByteArray>{"LINDQVIST", "CH\xc9REAU", "OKAFOR"};
    // The header's trailing comma, a lone carriage return and a newline are accepted; spaces
    // around Smith are trimmed, the line with no last name is dropped, the extra field ignored and
    // Smith's missing fields stay empty.
    QTest::newRow("header with its comma, other line ends, short and long lines")
        << "Last Name,First Name,Middle Name,Club Name,Club Abrev,Country,\rSmith , John\n"
           ",Nobody,,,,\r\nBrown,Ann,,Club A,CA,Sweden,extra\r\n"_ba
        << QStringList{u"Smith|John|||"_s, u"Brown|Ann|Club A|CA|SWE"_s}
        << QSet<QByteArray>{"SMITH", "BROWN"};
    // A header without the expected columns refuses the file, as do a single fencer and an empty
    // file.
    QTest::newRow("not a fencers file")
        << "Last,First\r\nSmith,John\r\nBrown,Ann\r\n"_ba << QStringList{} << QSet<QByteArray>{};
    QTest::newRow("one fencer") << header + "Smith,John,,Club A,CA,Sweden\r\n"
                                << QStringList{} << QSet<QByteArray>{};
    QTest::newRow("empty") << QByteArray() << QStringList{} << QSet<QByteArray>{};
}

void TestBoutPlayer::fencersFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, fencers);
    QFETCH(QSet<QByteArray>, shown);

    // Keys are upper-cased country names, here with a quoted name holding a comma.
    const QHash<QString, QString> codes =
        FencerPool::countryCodes("SWE,Sweden,swe.bmp\r\nFRA,\"France\",fra.bmp\r\nKOR,\"Korea, Republic of\","
                                 "\r\nkor.bmp\r\n");
    QCOMPARE(codes.value(u"KOREA, REPUBLIC OF"_s), u"KOR"_s);
    QString error;
    const std::optional<FencerPool> pool = FencerPool::fromFencersFile(file, codes, &error);
    if (fencers.isEmpty()) {
        QVERIFY(!pool);
        QVERIFY(!error.isEmpty());
        return;
    }
    QVERIFY2(pool, qPrintable(error));
    QStringList read;
    // Each fencer joins into the same pipe-separated form the rows use.
    for (const SimFencer &f : pool->fencers())
        read.append(QStringList{f.lastName, f.firstName, f.clubName, f.clubAbbrev, f.countryCode}.join(u'|'));
    QCOMPARE(read, fencers);

    // Half an hour of pool bouts shows everybody, in the file's own bytes.
    BoutPlayer player(1, 1, std::make_shared<const FencerPool>(*pool), BoutPlayer::Pool);
    QSet<QByteArray> names;
    for (const Message &m : frame(player.advanceTo(30 * 60'000)).messages) {
        if (m.type == 1)
            names << m.strings.at(1) << m.strings.at(7);
    }
    QCOMPARE(names, shown);
}

void TestBoutPlayer::sampleFencersAreCoded()
{
    QString error;
    const std::optional<FencerPool> pool =
        FencerPool::readFiles(QStringLiteral(SAMPLE_DIR "/fencers.csv"), QString(), &error);
    QVERIFY2(pool, qPrintable(error));
    // Fencer 7 has no abbreviation, so the club name stands in; fencers 8 and 12 check further
    // country codes.
    QCOMPARE(pool->size(), 13);
    // The codes come from the countries file beside the fencers.
    QCOMPARE(pool->at(0).countryCode, u"SWE"_s);
    QCOMPARE(pool->at(7).clubAbbrev,
             u"Harbourside Fencing Club"_s); // an empty abbreviation is the club's name
    QCOMPARE(pool->at(8).countryCode, u"USA"_s);
    QCOMPARE(pool->at(12).countryCode, u"GBR"_s);

    // A missing file fails and the error names it.
    QVERIFY(!FencerPool::readFiles(QStringLiteral(SAMPLE_DIR "/nothing.csv"), QString(), &error));
    QVERIFY(error.contains(u"nothing.csv"));
}

QTEST_GUILESS_MAIN(TestBoutPlayer)
#include "tst_boutplayer.moc"
