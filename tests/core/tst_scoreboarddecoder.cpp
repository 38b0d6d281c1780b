// The live scoreboard of a strip: scoreboard, touch-light and clock
// messages, fed to the stream decoder as bytes.
#include "core/strips/repeatercolours.h"
#include "streamdecoderfixture.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using namespace repeatercolours;
// Preset in controls and in the cell view; finding it unchanged proves the decoder left that field
// alone.
const QColor kMarker = colourFromBgr(0x00123456); // a colour no rule sets

// A scoreboard message with the given flags and sides bytes, sound code 255.
QByteArray scoreboard(quint8 flags, quint8 sides, quint8 weapon = 0, quint8 sound = 255)
{
    // Fixed 11-byte template; only bytes 2, 3, 8 and 9 are overwritten, so every other field keeps
    // the template's value. scoresAndWeapon overwrites byte 4 as well and reads the left score
    // back from it.
    QByteArray bytes = QByteArray::fromHex("02 00 00 00 05 03 01 02 00 00 00");
    bytes[2] = char(flags);
    bytes[3] = char(sides);
    bytes[8] = char(weapon);
    bytes[9] = char(sound);
    return bytes;
}

// Builds a 10-byte clock message; clock() reads minutes, seconds, fraction and non-combat back
// from indexes 2, 3, 4 and 8 to check the stored values.
QByteArray clockMessage(quint8 minutes, quint8 seconds, quint8 fraction, quint8 period = 1,
                        quint8 disarmed = 0, quint8 sound = 255, quint8 nonCombat = 0)
{
    const char bytes[] = {4,
                          0,
                          char(minutes),
                          char(seconds),
                          char(fraction),
                          char(period),
                          char(disarmed),
                          char(sound),
                          char(nonCombat),
                          0};
    return QByteArray(bytes, sizeof bytes);
}

} // namespace

class TestScoreboardDecoder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A fresh fixture for each test, destroyed in cleanup, so no test sees another's sound calls,
    // tables or controls.
    void init() { m_f = std::make_unique<DecoderFixture>(); }
    void cleanup() { m_f.reset(); }

    void scoreboardFlags_data();
    void scoreboardFlags();
    void scoreboardPeriodsAndRound_data();
    void scoreboardPeriodsAndRound();
    void sidesFollowEachWindowsOwnBit();
    void scoresAndWeapon_data();
    void scoresAndWeapon();
    void soundCodes_data();
    void soundCodes();
    void touchLights_data();
    void touchLights();
    void clock_data();
    void clock();
    void clockPeriodMovesTheDots();

private:
    std::unique_ptr<DecoderFixture> m_f;
};

void TestScoreboardDecoder::scoreboardFlags_data()
{
    // Read across the rows, flag 2 turns the sound on and 3 also makes the clock white. 4 and 8
    // together give both priorities; 16 and 64 give yellow cards on the left and right; 48 (16|32)
    // and 64|128 give red, so red wins over yellow on each side.
    QTest::addColumn<int>("flags");
    QTest::addColumn<QColor>("clockColour");
    QTest::addColumn<bool>("soundOn");
    QTest::addColumn<QColor>("leftPriority");
    QTest::addColumn<QColor>("rightPriority");
    QTest::addColumn<int>("leftCard");
    QTest::addColumn<int>("rightCard");
    QTest::addColumn<QColor>("leftBorder");
    QTest::addColumn<QColor>("rightBorder");

    QTest::newRow("0: yellow, muted, nothing")
        << 0 << kYellow << false << kDarkGrey << kDarkGrey << 0 << 0 << kDarkGrey << kDarkGrey;
    QTest::newRow("48: left red card")
        << 48 << kYellow << false << kDarkGrey << kDarkGrey << 2 << 0 << kRed << kDarkGrey;
    QTest::newRow("white clock, sound on")
        << 3 << kWhite << true << kDarkGrey << kDarkGrey << 0 << 0 << kDarkGrey << kDarkGrey;
    QTest::newRow("both priorities") << (2 | 4 | 8) << kYellow << true << kCyan << kCyan << 0 << 0
                                     << kDarkGrey << kDarkGrey;
    QTest::newRow("yellow cards") << (2 | 16 | 64) << kYellow << true << kDarkGrey << kDarkGrey << 1 << 1
                                  << kYellow << kYellow;
    QTest::newRow("right red wins") << (2 | 64 | 128) << kYellow << true << kDarkGrey << kDarkGrey << 0 << 2
                                    << kDarkGrey << kRed;
}

void TestScoreboardDecoder::scoreboardFlags()
{
    QFETCH(int, flags);
    QFETCH(QColor, clockColour);
    QFETCH(bool, soundOn);
    QFETCH(QColor, leftPriority);
    QFETCH(QColor, rightPriority);
    QFETCH(int, leftCard);
    QFETCH(int, rightCard);
    QFETCH(QColor, leftBorder);
    QFETCH(QColor, rightBorder);
    RepeaterControls &c = m_f->repeater.editControls();
    // Card borders and priority colours start as the marker so each expected colour proves a
    // write.
    c[RepeaterShape::CardLeft].border = c[RepeaterShape::CardRight].border = kMarker;
    c[RepeaterLabel::PriorityLeft].color = c[RepeaterLabel::PriorityRight].color = kMarker;
    // The speaker starts as the opposite of the expected picture, so the check below proves the
    // decoder set it.
    c.speaker = soundOn ? RepeaterPicture::MutedSpeaker : RepeaterPicture::Speaker;

    m_f->feed(scoreboard(quint8(flags), 1));

    for (RepeaterLabel label : {RepeaterLabel::Mins, RepeaterLabel::Colon, RepeaterLabel::Secs})
        QCOMPARE(m_f->label(label).color, clockColour);
    const RepeaterValues &v = m_f->repeater.values();
    QCOMPARE(v.clockWhite, clockColour == kWhite);
    QCOMPARE(v.stripSoundOn, soundOn);
    QCOMPARE(m_f->repeater.controls().speaker,
             soundOn ? RepeaterPicture::Speaker : RepeaterPicture::MutedSpeaker);
    // A muted strip stops the hit sounds at every message.
    const QStringList stopHits{u"stop 1"_s, u"stop 2"_s, u"stop 10"_s};
    QCOMPARE(m_f->device.calls, soundOn ? QStringList() : stopHits);
    QCOMPARE(m_f->label(RepeaterLabel::PriorityLeft).color, leftPriority);
    QCOMPARE(m_f->label(RepeaterLabel::PriorityRight).color, rightPriority);
    QCOMPARE(v.leftPriority, leftPriority == kCyan);
    QCOMPARE(v.rightPriority, rightPriority == kCyan);
    QCOMPARE(v.leftCard, leftCard);
    QCOMPARE(v.rightCard, rightCard);
    QCOMPARE(m_f->repeater.shape(RepeaterShape::CardLeft).border, leftBorder);
    QCOMPARE(m_f->repeater.shape(RepeaterShape::CardRight).border, rightBorder);
}

// The sides byte also carries the period mode and the team round. The rows fit mode in the low two
// bits and round in bits 2 to 5: 10 gives mode 2 and round 2, and 60|128|1 gives mode 1 and round
// 15. Mode 2 sets format 4 and mode 3 sets format 3, while modes 0 and 1 keep format 2.
void TestScoreboardDecoder::scoreboardPeriodsAndRound_data()
{
    QTest::addColumn<int>("sides");
    QTest::addColumn<int>("periodMode");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("round");

    // The slot starts as a pool bout: format 2.
    QTest::newRow("10: two periods, round 2") << 10 << 2 << 4 << u"DE: 2 Periods"_s << u"2"_s;
    QTest::newRow("3: three periods") << 3 << 3 << 3 << u"DE: 3 Periods"_s << u"0"_s;
    QTest::newRow("1 keeps the format") << 1 << 1 << 2 << u"Pool"_s << u"0"_s;
    QTest::newRow("0 keeps the format") << 0 << 0 << 2 << u"Pool"_s << u"0"_s;
    QTest::newRow("round 15, bit 7 unused") << (60 | 128 | 1) << 1 << 2 << u"Pool"_s << u"15"_s;
}

void TestScoreboardDecoder::scoreboardPeriodsAndRound()
{
    QFETCH(int, sides);
    QFETCH(int, periodMode);
    QFETCH(int, format);
    QFETCH(QString, caption);
    QFETCH(QString, round);
    m_f->feed(QByteArray::fromHex("01 00 02 00 00") + QByteArray(13 * 4, '\0')); // a pool bout

    // The tables and the repeater values must agree, and the caption is redrawn from the new
    // format.
    m_f->feed(scoreboard(2, quint8(sides)));
    const auto slot = std::size_t(DecoderFixture::kSlot);
    QCOMPARE(m_f->tables().periodMode[slot], periodMode);
    QCOMPARE(m_f->tables().format[slot], format);
    QCOMPARE(m_f->repeater.values().stripPeriodMode, periodMode);
    QCOMPARE(m_f->repeater.values().stripFormat, format);
    QCOMPARE(m_f->label(RepeaterLabel::Format).text, caption);
    QCOMPARE(m_f->label(RepeaterLabel::TeamRound).text, round);
    QCOMPARE(m_f->repeater.values().teamRound, round.toInt());
    // No row sets 64, the sides value that swaps in sidesFollowEachWindowsOwnBit.
    QVERIFY(!m_f->repeater.values().stripSidesSwapped);
}

void TestScoreboardDecoder::sidesFollowEachWindowsOwnBit()
{
    constexpr int kOther = 8;
    // A second window watching strip 8, with its own name, to show that messages for one strip
    // never reach the other window.
    RepeaterState &other = m_f->target.addRepeater(kOther);
    m_f->repeater.editControls()[RepeaterLabel::LeftName].text = u"Ann"_s;
    other.editControls()[RepeaterLabel::LeftName].text = u"Cy"_s;

    // Scores 5 and 3: the left score lands on the left, swapped or not.
    m_f->feed(scoreboard(2, 64));
    // Sides 64 swaps this window: the name moves right while the scores stay on the strip's sides.
    QVERIFY(m_f->repeater.values().repeaterSidesSwapped);
    QVERIFY(m_f->repeater.values().stripSidesSwapped);
    QCOMPARE(m_f->label(RepeaterLabel::RightName).text, u"Ann"_s);
    QCOMPARE(m_f->label(RepeaterLabel::ScoreLeft).text, u"5"_s);
    QCOMPARE(m_f->label(RepeaterLabel::MatchRight).text, u"2"_s);

    // Another strip with its sides as they were does not touch this window,
    // nor does this strip repeating its bit.
    m_f->feed(scoreboard(2, 0), kOther);
    m_f->feed(scoreboard(2, 64));
    m_f->feed(scoreboard(2, 0), kOther);
    QCOMPARE(m_f->label(RepeaterLabel::RightName).text, u"Ann"_s);
    QCOMPARE(other.label(RepeaterLabel::LeftName).text, u"Cy"_s);
    QVERIFY(!other.values().repeaterSidesSwapped);

    // Clearing the bit unswaps, and the name returns to the left.
    m_f->feed(scoreboard(2, 0));
    QCOMPARE(m_f->label(RepeaterLabel::LeftName).text, u"Ann"_s);
    QVERIFY(!m_f->repeater.values().repeaterSidesSwapped);
    QCOMPARE(m_f->label(RepeaterLabel::ScoreLeft).text, u"5"_s);
}

void TestScoreboardDecoder::scoresAndWeapon_data()
{
    QTest::addColumn<int>("weapon");
    QTest::addColumn<RepeaterPicture>("picture");
    QTest::addColumn<QColor>("foreColour");
    // Weapons 0 to 2 set both the picture and the cell's foreground colour; 3 leaves the preset
    // Epee and the marker.
    QTest::newRow("foil") << 0 << RepeaterPicture::Foil << colourFromBgr(0x00C00000);
    QTest::newRow("epee") << 1 << RepeaterPicture::Epee << colourFromBgr(0x00C000C0);
    QTest::newRow("saber") << 2 << RepeaterPicture::Saber << colourFromBgr(0x00008000);
    QTest::newRow("3 changes nothing") << 3 << RepeaterPicture::Epee << kMarker;
}

void TestScoreboardDecoder::scoresAndWeapon()
{
    QFETCH(int, weapon);
    QFETCH(RepeaterPicture, picture);
    QFETCH(QColor, foreColour);
    StripCellView view;
    view.foreColour = kMarker;
    m_f->target.setCellView(DecoderFixture::kSlot, view);
    m_f->repeater.editControls().weapon = RepeaterPicture::Epee;

    QByteArray message = scoreboard(2, 1, quint8(weapon));
    // Byte 4 is read back as the left score, so 200 tests a value beyond a single digit.
    message[4] = char(200);
    m_f->feed(message);
    QCOMPARE(m_f->repeater.controls().weapon, picture);
    QCOMPARE(m_f->cell().foreColour, foreColour);
    QCOMPARE(m_f->label(RepeaterLabel::ScoreLeft).text, u"200"_s);
    QCOMPARE(m_f->label(RepeaterLabel::ScoreRight).text, u"3"_s);
    QCOMPARE(m_f->label(RepeaterLabel::MatchLeft).text, u"1"_s);
    QCOMPARE(m_f->label(RepeaterLabel::MatchRight).text, u"2"_s);

    // The same weapon again leaves the grid alone.
    const int changes = m_f->target.cellChanges();
    m_f->feed(message);
    QCOMPARE(m_f->target.cellChanges(), changes);
}

void TestScoreboardDecoder::soundCodes_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QStringList>("calls");
    const QStringList stopHits{u"stop 1"_s, u"stop 2"_s, u"stop 10"_s};
    // A 5-byte touch message with its sound code at byte 3.
    const auto touch = [](quint8 code) {
        QByteArray bytes = QByteArray::fromHex("03 00 00 00 00");
        bytes[3] = char(code);
        return bytes;
    };

    // Each sound code is sent in all three message kinds and must give the same calls: 0 and 12
    // play, 254 stops the three hit sounds, and 13, 253 and 255 do nothing.
    for (const auto &[name, code, calls] :
         {std::tuple{"0 intro", 0, QStringList{u"play 0"_s}},
          std::tuple{"12 call", 12, QStringList{u"play 12"_s}}, std::tuple{"13 nothing", 13, QStringList{}},
          std::tuple{"253 nothing", 253, QStringList{}}, std::tuple{"254 stops the hits", 254, stopHits},
          std::tuple{"255 nothing", 255, QStringList{}}}) {
        QTest::addRow("scoreboard %s", name) << scoreboard(2, 1, 0, quint8(code)) << calls;
        QTest::addRow("touch %s", name) << touch(quint8(code)) << calls;
        // A clock's 254 stops the hit sounds too: one code, one meaning.
        QTest::addRow("clock %s", name) << clockMessage(1, 0, 0, 1, 0, quint8(code)) << calls;
    }
    // Flags 0 mute the strip, so the hits stop first and the message's code 1 then plays.
    QTest::newRow("muted scoreboard stops, then plays")
        << scoreboard(0, 1, 0, 1) << (stopHits + QStringList{u"play 1"_s});
}

void TestScoreboardDecoder::soundCodes()
{
    QFETCH(QByteArray, message);
    QFETCH(QStringList, calls);
    m_f->feed(message);
    QCOMPARE(m_f->device.calls, calls);
}

void TestScoreboardDecoder::touchLights_data()
{
    QTest::addColumn<int>("lights");
    QTest::addColumn<RepeaterPicture>("left");
    QTest::addColumn<RepeaterPicture>("right");
    // Read across the rows: 1 and 8 are the left and right valid lights, 2 and 4 the off-target
    // lights, with valid winning over off-target. 16 and 32 light the blocking bars, and 64 and
    // 128 the left and right SBC bars.
    QTest::addColumn<QString>("bars"); // blocking left, right, SBC left, right: 1 on, 0 off

    QTest::newRow("none") << 0 << RepeaterPicture::NoTouchLeft << RepeaterPicture::NoTouchRight << u"0000"_s;
    QTest::newRow("3: valid wins over off-target")
        << 3 << RepeaterPicture::TouchLeft << RepeaterPicture::NoTouchRight << u"0000"_s;
    QTest::newRow("left off-target") << 2 << RepeaterPicture::OffTarget << RepeaterPicture::NoTouchRight
                                     << u"0000"_s;
    QTest::newRow("right off-target")
        << 4 << RepeaterPicture::NoTouchLeft << RepeaterPicture::OffTarget << u"0000"_s;
    QTest::newRow("right valid and off-target")
        << 12 << RepeaterPicture::NoTouchLeft << RepeaterPicture::TouchRight << u"0000"_s;
    QTest::newRow("blocking") << (16 | 32) << RepeaterPicture::NoTouchLeft << RepeaterPicture::NoTouchRight
                              << u"1100"_s;
    QTest::newRow("left blocking, right SBC")
        << (16 | 128) << RepeaterPicture::NoTouchLeft << RepeaterPicture::NoTouchRight << u"1001"_s;
    QTest::newRow("SBC") << (64 | 128 | 1 | 8) << RepeaterPicture::TouchLeft << RepeaterPicture::TouchRight
                         << u"0011"_s;
}

void TestScoreboardDecoder::touchLights()
{
    QFETCH(int, lights);
    QFETCH(RepeaterPicture, left);
    QFETCH(RepeaterPicture, right);
    QFETCH(QString, bars);
    RepeaterControls &c = m_f->repeater.editControls();
    // Foil is neither light picture, so both lights must be written.
    c.leftLight = c.rightLight = RepeaterPicture::Foil; // neither light's picture
    for (RepeaterShape shape : {RepeaterShape::LeftBlocking, RepeaterShape::RightBlocking,
                                RepeaterShape::LeftSbc, RepeaterShape::RightSbc})
        c[shape].fill = kMarker;

    // Sound code 255 sits at byte 3, which soundCodes shows plays nothing, so only byte 2 carries
    // the lights here.
    QByteArray message = QByteArray::fromHex("03 00 00 ff 00");
    message[2] = char(lights);
    m_f->feed(message);
    QCOMPARE(m_f->repeater.controls().leftLight, left);
    QCOMPARE(m_f->repeater.controls().rightLight, right);
    QCOMPARE(m_f->repeater.shape(RepeaterShape::LeftBlocking).fill, bars[0] == u'1' ? kYellow : kDarkOlive);
    QCOMPARE(m_f->repeater.shape(RepeaterShape::RightBlocking).fill, bars[1] == u'1' ? kYellow : kDarkOlive);
    QCOMPARE(m_f->repeater.shape(RepeaterShape::LeftSbc).fill, bars[2] == u'1' ? kWhite : kDarkGrey);
    QCOMPARE(m_f->repeater.shape(RepeaterShape::RightSbc).fill, bars[3] == u'1' ? kWhite : kDarkGrey);
    // Each of the 8 bits is stored as its own flag, whatever picture or bar it drives.
    for (int bit = 0; bit < 8; ++bit)
        QCOMPARE(m_f->repeater.values().touchLightFlags[std::size_t(bit)], ((lights >> bit) & 1) != 0);
    QVERIFY(m_f->device.calls.isEmpty());
}

void TestScoreboardDecoder::clock_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<bool>("disarmed");
    QTest::addColumn<QColor>("nonCombat");

    // At 0:00 a non-zero fraction shows as "0", "." and the fraction; a zero fraction, or any
    // seconds left, shows minutes, ":" and two-digit seconds.
    QTest::newRow("0:00 fraction 7") << clockMessage(0, 0, 7) << u"0"_s << u"."_s << u"7"_s << false
                                     << kDarkGrey;
    QTest::newRow("0:00 fraction 0") << clockMessage(0, 0, 0) << u"0"_s << u":"_s << u"00"_s << false
                                     << kDarkGrey;
    QTest::newRow("0:05 ignores the fraction")
        << clockMessage(0, 5, 3) << u"0"_s << u":"_s << u"05"_s << false << kDarkGrey;
    // Only one minute digit shows, so 12 minutes displays as 2.
    QTest::newRow("12 minutes shows 2")
        << clockMessage(12, 30, 0) << u"2"_s << u":"_s << u"30"_s << false << kDarkGrey;
    // Any non-zero disarmed byte (9 here) counts as disarmed. Non-combat 1 and 2 draw yellow and
    // red borders, 0 dark grey, and 3 leaves the marker.
    QTest::newRow("disarmed, non-combat 1")
        << clockMessage(3, 0, 0, 1, 9, 255, 1) << u"3"_s << u":"_s << u"00"_s << true << kYellow;
    QTest::newRow("non-combat 2") << clockMessage(1, 0, 0, 1, 0, 255, 2) << u"1"_s << u":"_s << u"00"_s
                                  << false << kRed;
    QTest::newRow("non-combat 3 changes nothing")
        << clockMessage(1, 0, 0, 1, 0, 255, 3) << u"1"_s << u":"_s << u"00"_s << false << kMarker;
}

void TestScoreboardDecoder::clock()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, minutes);
    QFETCH(QString, separator);
    QFETCH(QString, seconds);
    QFETCH(bool, disarmed);
    QFETCH(QColor, nonCombat);
    RepeaterControls &c = m_f->repeater.editControls();
    c[RepeaterShape::NonCombat].border = kMarker;
    // Visibility starts as the opposite of the expected result, so the check proves the decoder
    // set it.
    c[RepeaterLabel::ScoringDisarmed].visible = !disarmed;

    m_f->feed(message);
    QCOMPARE(m_f->label(RepeaterLabel::Mins).text, minutes);
    QCOMPARE(m_f->label(RepeaterLabel::Colon).text, separator);
    QCOMPARE(m_f->label(RepeaterLabel::Secs).text, seconds);
    QCOMPARE(m_f->label(RepeaterLabel::ScoringDisarmed).visible, disarmed);
    QCOMPARE(m_f->repeater.shape(RepeaterShape::NonCombat).border, nonCombat);
    const RepeaterValues &v = m_f->repeater.values();
    QCOMPARE(v.clockMinutes, int(quint8(message[2])));
    QCOMPARE(v.clockSeconds, int(quint8(message[3])));
    QCOMPARE(v.clockFraction, int(quint8(message[4])));
    QCOMPARE(v.nonCombatState, int(quint8(message[8])));
    QCOMPARE(v.scoringDisarmed, disarmed);
}

void TestScoreboardDecoder::clockPeriodMovesTheDots()
{
    // A two-period direct elimination, fencing its second period.
    m_f->feed(QByteArray::fromHex("01 00 04 00 00") + QByteArray(13 * 4, '\0'));
    // Sides 2 sets period mode 2, and the clock message then makes period 2 current.
    m_f->feed(scoreboard(2, 2));
    m_f->feed(clockMessage(2, 0, 0, 2));
    QCOMPARE(m_f->tables().currentPeriod[DecoderFixture::kSlot], 2);
    QCOMPARE(m_f->repeater.values().stripCurrentPeriod, 2);
    // Period 1 is drawn fenced, period 2 current, and period 3 black with a dark border because
    // the mode has only two periods.
    QCOMPARE(m_f->repeater.shape(RepeaterShape::P1Dot).fill, colourFromBgr(0x00808080));
    QCOMPARE(m_f->repeater.shape(RepeaterShape::P2Dot).fill, kCyan);
    QCOMPARE(m_f->repeater.shape(RepeaterShape::P3Dot).fill, colourFromBgr(0x00000000));
    QCOMPARE(m_f->repeater.shape(RepeaterShape::P2Dot).border, colourFromBgr(0x00E0E0E0));
    QCOMPARE(m_f->repeater.shape(RepeaterShape::P3Dot).border, kDarkGrey);
}

QTEST_GUILESS_MAIN(TestScoreboardDecoder)
#include "tst_scoreboarddecoder.moc"
