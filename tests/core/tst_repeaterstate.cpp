/*
 * Tests RepeaterState, which holds one repeater window's controls (labels, shapes, pictures,
 * frames, volume) together with the strip values read from the scoreboard. Each test sets the
 * state up through editControls and editValues, calls one operation (period indicator, side swap,
 * name hiding, reset, reset to design, volume slider), and compares the result field by field.
 * differences lists every mismatching label or shape by index, so a failing comparison against an
 * empty list shows where. Most tests also spy on the changed signal and expect exactly one
 * emission per operation.
 */
#include "core/sound/soundbank.h"
#include "core/strips/repeaterstate.h"
#include "support/fakesounddevice.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Written into controls before an operation; a value still equal to it afterwards proves the
// operation left that field alone.
const QColor kMarker = colourFromBgr(0x00FF00FF); // a colour no rule sets

// Dot colours by letter: L lit border, D dark border, G fenced, Y fencing,
// K black, = the marker the test put there (left unchanged).
QColor dotColour(QChar letter)
{
    // Any letter outside the listed five, including '=', maps to kMarker.
    switch (letter.unicode()) {
    case 'L':
        return colourFromBgr(0x00E0E0E0);
    case 'D':
        return colourFromBgr(0x00404040);
    case 'G':
        return colourFromBgr(0x00808080);
    case 'Y':
        return colourFromBgr(0x00FFFF00);
    case 'K':
        return colourFromBgr(0x00000000);
    default:
        return kMarker;
    }
}

// Dot order; index i here matches character i of the borders and fills strings in
// periodIndicator_data.
constexpr std::array kDots = {RepeaterShape::P1Dot, RepeaterShape::P2Dot, RepeaterShape::P3Dot};

// Which labels and shapes differ, by index, so a failing comparison says where.
QStringList differences(const RepeaterControls &actual, const RepeaterControls &expected)
{
    // Labels are compared with RepeaterText ==, shapes with RepeaterFill ==, and the remaining
    // scalar fields in groups. An empty result means a match, so tests compare against
    // QStringList() and a failure prints every mismatch at once.
    QStringList found;
    for (int i = 0; i < kRepeaterLabelCount; ++i) {
        const RepeaterText &a = actual.labels[std::size_t(i)];
        const RepeaterText &e = expected.labels[std::size_t(i)];
        if (!(a == e))
            found.append(u"label %1: '%2' %3 %4, expected '%5' %6 %7"_s.arg(i)
                             .arg(a.text, a.color.name())
                             .arg(a.visible)
                             .arg(e.text, e.color.name())
                             .arg(e.visible));
    }
    for (int i = 0; i < kRepeaterShapeCount; ++i) {
        const RepeaterFill &a = actual.shapes[std::size_t(i)];
        const RepeaterFill &e = expected.shapes[std::size_t(i)];
        if (!(a == e))
            found.append(u"shape %1: %2/%3, expected %4/%5"_s.arg(i).arg(a.border.name(), a.fill.name(),
                                                                         e.border.name(), e.fill.name()));
    }
    if (actual.leftLight != expected.leftLight || actual.rightLight != expected.rightLight)
        found.append(u"lights"_s);
    if (actual.speaker != expected.speaker)
        found.append(u"speaker"_s);
    if (actual.weapon != expected.weapon)
        found.append(u"weapon"_s);
    if (actual.formatFrameVisible != expected.formatFrameVisible ||
        actual.teamRoundFrameVisible != expected.teamRoundFrameVisible)
        found.append(u"frames"_s);
    if (actual.soundVolume != expected.soundVolume)
        found.append(u"volume"_s);
    return found;
}

// Puts names, countries and clubs on both sides, some of them hidden.
void fillSides(RepeaterState &state)
{
    // The mix is deliberate: left name visible, right name hidden, and the left country and right
    // club get text only, keeping their other fields. Swap and reset tests then check that
    // visibility moves with, or apart from, the text.
    RepeaterControls &c = state.editControls();
    c[RepeaterLabel::LeftName] = {u"Ada"_s, colourFromBgr(0x00484848), true};
    c[RepeaterLabel::RightName] = {u"Bea"_s, colourFromBgr(0x00484848), false};
    c[RepeaterLabel::LeftCountry].text = u"FRA"_s;
    c[RepeaterLabel::RightCountry] = {u"ITA"_s, colourFromBgr(0x00484848), false};
    c[RepeaterLabel::LeftClubName] = {u"Club A"_s, colourFromBgr(0x00FFFFFF), false};
    c[RepeaterLabel::RightClubName].text = u"Club B"_s;
    state.notifyChanged();
}

} // namespace

class TestRepeaterState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void periodIndicator_data();
    void periodIndicator();
    void swappingTwiceRestoresBothSides();
    void swapShowsTheCardsOfTheNewSides_data();
    void swapShowsTheCardsOfTheNewSides();
    void namesHideAndShowTogether();
    void resetClearsTheScoreboard_data();
    void resetClearsTheScoreboard();
    void resetToDesignRestoresTheOpeningContents();
    void sliderSetsEveryTypeForAllStrips_data();
    void sliderSetsEveryTypeForAllStrips();
};

// Each row gives format, period mode and current period, then the expected border and fill letter
// of each of the three dots. For example, "two periods, second" (format 4, mode 2, period 2)
// expects borders LLD, two dots lit for two periods, and fills GYK: period 1 fenced, period 2
// fencing, period 3 black.
void TestRepeaterState::periodIndicator_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("borders");
    QTest::addColumn<QString>("fills");
    QTest::addColumn<bool>("team");
    QTest::addColumn<QString>("caption");

    // Format 1 draws one period with no caption; a later period only turns its single dot to
    // fenced.
    QTest::newRow("no format, one period") << 1 << 1 << 1 << u"LDD"_s << u"YKK"_s << false << u""_s;
    QTest::newRow("one period, later period") << 1 << 1 << 3 << u"LDD"_s << u"GKK"_s << false << u""_s;
    QTest::newRow("pool") << 2 << 1 << 1 << u"LDD"_s << u"YKK"_s << false << u"Pool"_s;
    QTest::newRow("two periods, second")
        << 4 << 2 << 2 << u"LLD"_s << u"GYK"_s << false << u"DE: 2 Periods"_s;
    QTest::newRow("two periods, past the end")
        << 4 << 2 << 5 << u"LLD"_s << u"GGK"_s << false << u"DE: 2 Periods"_s;
    QTest::newRow("three periods, third")
        << 3 << 3 << 3 << u"LLL"_s << u"GGY"_s << false << u"DE: 3 Periods"_s;
    QTest::newRow("three periods, fourth")
        << 3 << 3 << 4 << u"LLL"_s << u"GGG"_s << false << u"DE: 3 Periods"_s;
    // Period 0 sets borders from the mode but leaves every fill as the marker.
    QTest::newRow("period 0 leaves fills")
        << 3 << 3 << 0 << u"LLL"_s << u"==="_s << false << u"DE: 3 Periods"_s;
    // Mode 0 leaves borders and blacks out the fills; mode 4 and period 0 with mode 0 leave the
    // dots as they were.
    QTest::newRow("mode 0") << 2 << 0 << 2 << u"==="_s << u"KKK"_s << false << u"Pool"_s;
    QTest::newRow("mode 0, period 0") << 2 << 0 << 0 << u"==="_s << u"==="_s << false << u"Pool"_s;
    QTest::newRow("mode 4") << 3 << 4 << 2 << u"==="_s << u"==="_s << false << u"DE: 3 Periods"_s;
    // Best of three follows the current period, whatever the mode says.
    QTest::newRow("best of 3, first") << 5 << 3 << 1 << u"LDD"_s << u"YKK"_s << false << u"DE: Best 2 of 3"_s;
    QTest::newRow("best of 3, second")
        << 5 << 1 << 2 << u"LLD"_s << u"GYK"_s << false << u"DE: Best 2 of 3"_s;
    QTest::newRow("best of 3, third") << 5 << 1 << 3 << u"LLL"_s << u"GGY"_s << false << u"DE: Best 2 of 3"_s;
    QTest::newRow("best of 3, period 0")
        << 5 << 2 << 0 << u"==="_s << u"==="_s << false << u"DE: Best 2 of 3"_s;
    QTest::newRow("best of 3, period 4")
        << 5 << 2 << 4 << u"==="_s << u"==="_s << false << u"DE: Best 2 of 3"_s;
    // Team formats 6 and 7 draw every dot dark and black, keep the old captions and swap which
    // frame is shown.
    QTest::newRow("team 6") << 6 << 2 << 2 << u"DDD"_s << u"KKK"_s << true << u"old"_s;
    QTest::newRow("team 7") << 7 << 3 << 0 << u"DDD"_s << u"KKK"_s << true << u"old"_s;
    // Unknown formats 9 and 0 still draw the dots from mode and period but leave both captions as
    // "old".
    QTest::newRow("unknown format 9") << 9 << 2 << 1 << u"LLD"_s << u"YKK"_s << false << u"old"_s;
    QTest::newRow("format 0") << 0 << 1 << 1 << u"LDD"_s << u"YKK"_s << false << u"old"_s;
}

void TestRepeaterState::periodIndicator()
{
    QFETCH(int, format);
    QFETCH(int, mode);
    QFETCH(int, current);
    QFETCH(QString, borders);
    QFETCH(QString, fills);
    QFETCH(bool, team);
    QFETCH(QString, caption);

    // Every dot starts as the marker and both captions as "old", so each expected letter or
    // caption proves the rule wrote it.
    RepeaterState state;
    RepeaterControls &c = state.editControls();
    for (RepeaterShape dot : kDots)
        c[dot] = {kMarker, kMarker};
    c[RepeaterLabel::Format].text = u"old"_s;
    c[RepeaterLabel::TeamFormat].text = u"old"_s;
    // Frames the wrong way round, so each case has to set both.
    c.formatFrameVisible = team;
    c.teamRoundFrameVisible = !team;
    state.editValues().stripFormat = format;
    state.editValues().stripPeriodMode = mode;
    state.editValues().stripCurrentPeriod = current;

    QSignalSpy changed(&state, &RepeaterState::changed);
    state.updatePeriodIndicator();
    // One changed signal for the whole redraw, however many fields it sets.
    QCOMPARE(changed.count(), 1);

    // Colours are compared by name so that a failure prints readable values.
    for (int dot = 0; dot < 3; ++dot) {
        const RepeaterFill &shape = state.shape(kDots[std::size_t(dot)]);
        QCOMPARE(shape.border.name(), dotColour(borders[dot]).name());
        QCOMPARE(shape.fill.name(), dotColour(fills[dot]).name());
    }
    QCOMPARE(state.controls().teamRoundFrameVisible, team);
    QCOMPARE(state.controls().formatFrameVisible, !team);
    QCOMPARE(state.label(RepeaterLabel::Format).text, caption);
    QCOMPARE(state.label(RepeaterLabel::TeamFormat).text, caption);
    // The rule reads the strip's values; it never writes them.
    QCOMPARE(state.values().stripPeriodMode, mode);
    QCOMPARE(state.values().stripCurrentPeriod, current);
}

void TestRepeaterState::swappingTwiceRestoresBothSides()
{
    RepeaterState state;
    fillSides(state);
    RepeaterControls &c = state.editControls();
    c[RepeaterLabel::ScoreLeft].text = u"5"_s;
    c[RepeaterLabel::ScoreRight].text = u"3"_s;
    c[RepeaterLabel::MatchLeft] = {u"1"_s, colourFromBgr(0x00FFFFFF), true};
    c[RepeaterLabel::MatchRight].text = u"2"_s; // hidden
    // A priority colour is not carried across: after the swap PriorityLeft reads 0x00404040, and
    // the expected controls keep that after the second swap.
    c[RepeaterLabel::PriorityLeft].color = colourFromBgr(0x000000FF);
    c.leftLight = RepeaterPicture::TouchLeft;
    // A marker on a left bar proves that the swap leaves bars in place.
    c[RepeaterShape::LeftBlocking].fill = kMarker;
    // Cards live in the values; the swap exchanges them and redraws the card borders from them.
    state.editValues().leftCard = 1;
    state.editValues().rightCard = 2;
    // Snapshot taken before any swap, for the final comparison.
    const RepeaterControls before = state.controls();

    state.swapRepeaterSides();
    QVERIFY(state.values().repeaterSidesSwapped);
    QCOMPARE(state.label(RepeaterLabel::LeftName).text, u"Bea"_s);
    QVERIFY(!state.label(RepeaterLabel::LeftName).visible);
    QCOMPARE(state.label(RepeaterLabel::RightName).text, u"Ada"_s);
    QVERIFY(state.label(RepeaterLabel::RightName).visible);
    QCOMPARE(state.label(RepeaterLabel::LeftCountry).text, u"ITA"_s);
    QVERIFY(!state.label(RepeaterLabel::LeftCountry).visible);
    QCOMPARE(state.label(RepeaterLabel::LeftClubName).text, u"Club B"_s);
    QVERIFY(state.label(RepeaterLabel::LeftClubName).visible);
    QVERIFY(!state.label(RepeaterLabel::RightClubName).visible);
    QCOMPARE(state.label(RepeaterLabel::ScoreLeft).text, u"3"_s);
    QCOMPARE(state.label(RepeaterLabel::ScoreRight).text, u"5"_s);
    // Match counts change places; whether they show does not.
    QCOMPARE(state.label(RepeaterLabel::MatchLeft).text, u"2"_s);
    QVERIFY(state.label(RepeaterLabel::MatchLeft).visible);
    QVERIFY(!state.label(RepeaterLabel::MatchRight).visible);
    QCOMPARE(state.values().leftCard, 2);
    QCOMPARE(state.values().rightCard, 1);
    QCOMPARE(state.label(RepeaterLabel::PriorityLeft).color, colourFromBgr(0x00404040));
    // Lamps and bars belong to the strip's sides, not the window's.
    QCOMPARE(state.controls().leftLight, RepeaterPicture::TouchLeft);
    QCOMPARE(state.shape(RepeaterShape::LeftBlocking).fill, kMarker);

    state.swapRepeaterSides();
    QVERIFY(!state.values().repeaterSidesSwapped);
    QCOMPARE(state.values().leftCard, 1);
    QCOMPARE(state.values().rightCard, 2);
    // Two swaps restore every control except the priority colour and the card borders, which are
    // redrawn from cards 1 and 2; the colours match the yellow and red rows of
    // swapShowsTheCardsOfTheNewSides.
    RepeaterControls expected = before;
    expected[RepeaterLabel::PriorityLeft].color = colourFromBgr(0x00404040);
    expected[RepeaterShape::CardLeft].border = colourFromBgr(0x0000FFFF);
    expected[RepeaterShape::CardRight].border = colourFromBgr(0x000000FF);
    QCOMPARE(differences(state.controls(), expected), QStringList());
}

void TestRepeaterState::swapShowsTheCardsOfTheNewSides_data()
{
    QTest::addColumn<int>("leftCard");
    QTest::addColumn<int>("rightCard");
    QTest::addColumn<QColor>("leftBorder");
    QTest::addColumn<QColor>("rightBorder");

    // Card 0 draws 0x00404040, card 1 yellow and card 2 red. In the first row, cards 0 and 1 trade
    // places, so the left side shows the yellow card and the right side the grey one. In the last
    // row the left side gets card 2 and turns red, while the right side gets the unknown card 3
    // and keeps its marker.
    QTest::newRow("yellow moves left") << 0 << 1 << colourFromBgr(0x0000FFFF) << colourFromBgr(0x00404040);
    QTest::newRow("red moves right") << 2 << 0 << colourFromBgr(0x00404040) << colourFromBgr(0x000000FF);
    QTest::newRow("unknown card leaves the marker") << 3 << 2 << colourFromBgr(0x000000FF) << kMarker;
}

void TestRepeaterState::swapShowsTheCardsOfTheNewSides()
{
    QFETCH(int, leftCard);
    QFETCH(int, rightCard);
    QFETCH(QColor, leftBorder);
    QFETCH(QColor, rightBorder);

    RepeaterState state;
    state.editValues().leftCard = leftCard;
    state.editValues().rightCard = rightCard;
    // Both borders start as the marker so the unknown-card row can show that nothing was drawn.
    state.editControls()[RepeaterShape::CardLeft].border = kMarker;
    state.editControls()[RepeaterShape::CardRight].border = kMarker;
    state.swapRepeaterSides();
    QCOMPARE(state.shape(RepeaterShape::CardLeft).border, leftBorder);
    QCOMPARE(state.shape(RepeaterShape::CardRight).border, rightBorder);
}

void TestRepeaterState::namesHideAndShowTogether()
{
    constexpr std::array names = {RepeaterLabel::LeftName,     RepeaterLabel::RightName,
                                  RepeaterLabel::LeftCountry,  RepeaterLabel::RightCountry,
                                  RepeaterLabel::LeftClubName, RepeaterLabel::RightClubName};
    RepeaterState state;
    fillSides(state);
    QSignalSpy changed(&state, &RepeaterState::changed);

    // Hiding touches only the six name, country and club labels; scores keep showing.
    state.hideRepeaterNames();
    for (RepeaterLabel name : names)
        QVERIFY(!state.label(name).visible);
    QVERIFY(state.label(RepeaterLabel::ScoreLeft).visible);

    // Showing makes all six visible, including those fillSides left hidden, without touching their
    // text or the hidden match counts.
    state.showRepeaterNames();
    for (RepeaterLabel name : names)
        QVERIFY(state.label(name).visible);
    QVERIFY(!state.label(RepeaterLabel::MatchLeft).visible);
    QCOMPARE(state.label(RepeaterLabel::LeftName).text, u"Ada"_s);
    // One changed signal for each of the two calls.
    QCOMPARE(changed.count(), 2);
}

void TestRepeaterState::resetClearsTheScoreboard_data()
{
    QTest::addColumn<bool>("swapped");
    // Resetting with the sides swapped must put the names back on the strip's own sides.
    QTest::newRow("sides as the strip") << false;
    QTest::newRow("sides swapped") << true;
}

void TestRepeaterState::resetClearsTheScoreboard()
{
    QFETCH(bool, swapped);

    RepeaterState state;
    fillSides(state);
    if (swapped)
        state.swapRepeaterSides();

    // A strip in the middle of a bout.
    RepeaterControls &c = state.editControls();
    // Sets nearly every control and value a running bout touches, so the comparison proves reset
    // clears each one.
    c[RepeaterLabel::MatchLeft].visible = true;
    c[RepeaterLabel::MatchRight].visible = true;
    c[RepeaterLabel::Mins] = {u"1"_s, colourFromBgr(0x000000FF), true};
    c[RepeaterLabel::Colon] = {u" "_s, colourFromBgr(0x000000FF), true};
    c[RepeaterLabel::Secs] = {u"23"_s, colourFromBgr(0x000000FF), true};
    c.speaker = RepeaterPicture::MutedSpeaker;
    c[RepeaterLabel::PriorityLeft].color = colourFromBgr(0x000000FF);
    c[RepeaterLabel::PriorityRight].color = colourFromBgr(0x0000FF00);
    c[RepeaterShape::CardLeft].border = colourFromBgr(0x0000FFFF);
    c[RepeaterShape::CardRight].border = colourFromBgr(0x000000FF);
    c[RepeaterLabel::ScoreLeft].text = u"7"_s;
    c[RepeaterLabel::ScoreRight].text = u"4"_s;
    c[RepeaterLabel::MatchLeft].text = u"2"_s;
    c[RepeaterLabel::MatchRight].text = u"1"_s;
    c.weapon = RepeaterPicture::Saber;
    c.leftLight = RepeaterPicture::TouchLeft;
    c.rightLight = RepeaterPicture::OffTarget;
    c[RepeaterShape::LeftBlocking].fill = kMarker;
    c[RepeaterShape::RightBlocking].fill = kMarker;
    c[RepeaterShape::LeftSbc].fill = kMarker;
    c[RepeaterShape::RightSbc].fill = kMarker;
    c[RepeaterLabel::ScoringDisarmed].visible = true;
    c[RepeaterShape::NonCombat].border = kMarker;
    for (RepeaterLabel rest : {RepeaterLabel::RestBreak, RepeaterLabel::RestMins, RepeaterLabel::RestColon,
                               RepeaterLabel::RestSecs})
        c[rest].visible = true;
    c[RepeaterLabel::TeamRound].text = u"4"_s;
    c.soundVolume = 3;
    // Strip caption; the expected controls keep it as the Strip label's text after the reset.
    state.setStripCaption(u"12"_s);

    RepeaterValues &v = state.editValues();
    v.leftCard = 1;
    v.rightCard = 2;
    v.leftPriority = true;
    v.rightPriority = true;
    v.stripSoundOn = false;
    v.stripSidesSwapped = true;
    v.touchLightFlags.fill(true);
    v.clockMinutes = 1;
    v.clockSeconds = 23;
    v.clockFraction = 4;
    v.scoringDisarmed = true;
    v.nonCombatState = 2;
    v.clockWhite = true;
    v.teamRound = 4;
    v.stripFormat = 3;
    v.stripPeriodMode = 3;
    v.stripCurrentPeriod = 3;

    QSignalSpy changed(&state, &RepeaterState::changed);
    state.resetRepeater();
    QCOMPARE(changed.count(), 1);

    // A default RepeaterValues is the cleared state; only these three strip-owned fields survive.
    // stripPeriodMode and stripCurrentPeriod, set to 3 above, are cleared.
    RepeaterValues expectedValues;    // all cleared...
    expectedValues.clockWhite = true; // ...but these belong to the strip
    expectedValues.teamRound = 4;
    expectedValues.stripFormat = 3;
    QVERIFY(state.values() == expectedValues);

    // Starts from the design and lists only where a reset differs from it; every other mid-bout
    // setting must come back to design.
    RepeaterControls expected = RepeaterControls::design();
    // Names hidden, on the strip's own sides again.
    for (RepeaterLabel name :
         {RepeaterLabel::LeftName, RepeaterLabel::RightName, RepeaterLabel::LeftCountry,
          RepeaterLabel::RightCountry, RepeaterLabel::LeftClubName, RepeaterLabel::RightClubName})
        expected[name].visible = false;
    // Text returns to the strip's own sides even in the swapped row: Ada left, Bea right.
    expected[RepeaterLabel::LeftName].text = u"Ada"_s;
    expected[RepeaterLabel::RightName].text = u"Bea"_s;
    expected[RepeaterLabel::LeftCountry].text = u"FRA"_s;
    expected[RepeaterLabel::RightCountry].text = u"ITA"_s;
    expected[RepeaterLabel::LeftClubName].text = u"Club A"_s;
    expected[RepeaterLabel::RightClubName].text = u"Club B"_s;
    // Period 1 of a three-period format, drawn for the strip's format.
    expected[RepeaterShape::P2Dot].fill = colourFromBgr(0);
    expected[RepeaterShape::P3Dot].fill = colourFromBgr(0);
    expected[RepeaterLabel::Format].text = u"DE: 3 Periods"_s;
    expected[RepeaterLabel::TeamFormat].text = u"DE: 3 Periods"_s;
    // Untouched by a reset.
    expected[RepeaterLabel::TeamRound].text = u"4"_s;
    expected[RepeaterLabel::Strip].text = u"12"_s;
    expected.soundVolume = 3;
    QCOMPARE(differences(state.controls(), expected), QStringList());
}

void TestRepeaterState::resetToDesignRestoresTheOpeningContents()
{
    // Messes up names, sides, format, team round, captions, weapon, speaker, volume and a bar, so
    // that one reset has to undo all of them.
    RepeaterState state;
    fillSides(state);
    state.swapRepeaterSides();
    state.editValues().stripFormat = 6;
    state.editValues().teamRound = 3;
    state.updatePeriodIndicator();
    RepeaterControls &c = state.editControls();
    c[RepeaterLabel::ScoreLeft] = {u"14"_s, kMarker, false};
    c[RepeaterLabel::Strip].text = u"Final"_s;
    c.weapon = RepeaterPicture::Epee;
    c.speaker = RepeaterPicture::MutedSpeaker;
    c.soundVolume = 0;
    c[RepeaterShape::LeftSbc].fill = kMarker;

    QSignalSpy changed(&state, &RepeaterState::changed);
    state.resetToDesign();
    QCOMPARE(changed.count(), 1);
    // Unlike resetRepeater, this restores the design exactly, names, strip caption and volume
    // included.
    QCOMPARE(differences(state.controls(), RepeaterControls::design()), QStringList());
    QVERIFY(!state.values().repeaterSidesSwapped);
    // Format and team round are strip values and survive even this reset.
    QCOMPARE(state.values().stripFormat, 6);
    QCOMPARE(state.values().teamRound, 3);

    // The design itself, as a newly opened window shows it.
    const RepeaterControls design = RepeaterControls::design();
    // Pins down the design's own contents, so a change to design() fails here and not only through
    // an equality that would follow the change.
    QCOMPARE(design[RepeaterLabel::ScoreLeft].color, QColor(255, 0, 0));
    QCOMPARE(design[RepeaterLabel::ScoreRight].color, QColor(0, 255, 0));
    QCOMPARE(design[RepeaterLabel::Mins].text, u"3"_s);
    QCOMPARE(design[RepeaterLabel::Secs].text, u"00"_s);
    QVERIFY(!design[RepeaterLabel::ScoringDisarmed].visible);
    QVERIFY(!design[RepeaterLabel::RestBreak].visible);
    QVERIFY(!design[RepeaterLabel::MatchLeft].visible);
    QCOMPARE(design[RepeaterShape::P1Dot].fill, QColor(0, 255, 255));
    QCOMPARE(design[RepeaterShape::P1Dot].border, QColor(224, 224, 224));
    QCOMPARE(design[RepeaterShape::P2Dot].border, QColor(64, 64, 64));
    QCOMPARE(design[RepeaterShape::LeftBlocking].fill, QColor(64, 64, 0));
    // An invalid QColor means the design sets no colour for that field.
    QVERIFY(!design[RepeaterShape::LeftSbc].border.isValid());
    QVERIFY(!design[RepeaterShape::CardLeft].fill.isValid());
    QVERIFY(design.formatFrameVisible);
    QVERIFY(!design.teamRoundFrameVisible);
    QCOMPARE(design.leftLight, RepeaterPicture::NoTouchLeft);
    QCOMPARE(design.rightLight, RepeaterPicture::NoTouchRight);
    QCOMPARE(design.weapon, RepeaterPicture::Foil);
}

void TestRepeaterState::sliderSetsEveryTypeForAllStrips_data()
{
    // Slider level and the centibel volume it should give; the rows cover both ends and one middle
    // point.
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("centibels");
    QTest::newRow("silent end") << 0 << -5000;
    QTest::newRow("middle") << 7 << -1500;
    QTest::newRow("full") << 10 << 0;
}

void TestRepeaterState::sliderSetsEveryTypeForAllStrips()
{
    QFETCH(int, level);
    QFETCH(int, centibels);

    // The fake device records the volume set on each buffer.
    FakeSoundDevice device;
    SoundSlots slots(device);
    SoundBank bank(slots);
    bank.loadSoundBank(u"/sounds/"_s);
    // Loading the bank may already set volumes, so the record is cleared and only the slider's
    // writes are counted.
    device.volumes.clear();

    RepeaterState state;
    RepeaterState otherWindow;
    QSignalSpy changed(&state, &RepeaterState::changed);
    state.setSoundVolume(bank, level);

    // One recorded volume per sound type, and the lookup below finds each type's buffer and its
    // value.
    QCOMPARE(int(device.volumes.size()), kSoundTypeCount);
    for (int type = 0; type < kSoundTypeCount; ++type) {
        const auto buffer = bank.slots().slot(bank.typeSlot(type)).buffer;
        QVERIFY(buffer);
        QCOMPARE(device.volumes.at(*buffer), centibels);
    }
    // The slider position is stored in this window's controls.
    QCOMPARE(state.controls().soundVolume, level);
    QCOMPARE(changed.count(), 1);
    // Other windows keep their slider where it was.
    QCOMPARE(otherWindow.controls().soundVolume, kDefaultVolumeLevel);
}

QTEST_GUILESS_MAIN(TestRepeaterState)
#include "tst_repeaterstate.moc"
