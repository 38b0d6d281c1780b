// The data stream of a strip: framing, bout info, list path and rest break,
// fed to the decoder as bytes.
#include "core/strips/legendcolours.h"
#include "streamdecoderfixture.h"
#include "support/stripsimulator.h"

#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Sim = StripSimulator;

// Colours are given as BGR values, and the format rows below expect them on a cell's background.
const QColor kPools = colourFromBgr(0x00FF8080);
const QColor kDes = colourFromBgr(0x00FF80FF);
const QColor kTeam = colourFromBgr(0x0080FF80);
const QColor kDsAvail = colourFromBgr(0x00FFFFFF);
const QColor kDsNotAvail = colourFromBgr(0x00D0D0D0);
// A default QColor is invalid, and the format rows expect a cell to hold exactly that value after
// it is put back to the face colour.
const QColor kFace; // the system's button colour

// A clock message with only its minutes set. Feeding it after other bytes and then reading the
// Mins label shows whether those bytes let the decoder reach it.
QByteArray clockAt(int minutes)
{
    return Sim::clockMessage({.minutes = minutes});
}

} // namespace

class TestStreamDecoder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt calls init and cleanup around every test function and every data row, so each row starts
    // from a new fixture with no pending bytes.
    void init() { m_f = std::make_unique<DecoderFixture>(); }
    void cleanup() { m_f.reset(); }

    void builtMessagesMatchWireBytes_data();
    void builtMessagesMatchWireBytes();
    void boutInfoFormat_data();
    void boutInfoFormat();
    void boutInfoBoutsToGo_data();
    void boutInfoBoutsToGo();
    void boutInfoHostPrefix_data();
    void boutInfoHostPrefix();
    void boutInfoNamesAppearAfterPendingEvents();
    void socketStrings_data();
    void socketStrings();
    void restBreak_data();
    void restBreak();
    void twoMessagesInOneArrival();
    void unknownTypeDropsAllPending_data();
    void unknownTypeDropsAllPending();
    void emptyArrivalChangesNothing();
    void splitMessageDecodesAsWhole_data();
    void splitMessageDecodesAsWhole();
    void unfinishedMessageWaitsAndResetForgetsIt();
    void nestedArrivalDecodesAfterTheOuterOnes();
    void slotWithoutRepeaterStillUpdatesTablesGridAndSounds();

private:
    std::unique_ptr<DecoderFixture> m_f;
};

void TestStreamDecoder::builtMessagesMatchWireBytes_data()
{
    QTest::addColumn<QByteArray>("built");
    QTest::addColumn<QByteArray>("wire");

    // Bout info is the type byte 01, a 00, the format, the bouts to go and another 00, followed by
    // thirteen strings. Each string is a four-byte little-endian length and then its bytes. Here
    // the strings are the data path (length 0x0c = 12), the left name, country and club, three
    // empty strings, the right name, country and club, and three more empty strings.
    QTest::newRow("bout info") << Sim::boutInfoMessage({.format = 2,
                                                        .boutsToGo = 3,
                                                        .dataPath = u"\\\\PC12\\share"_s,
                                                        .leftName = u"Ann"_s,
                                                        .leftCountry = u"FRA"_s,
                                                        .rightName = u"Bo"_s,
                                                        .rightCountry = u"ITA"_s,
                                                        .rightClub = u"X"_s})
                               << hex("01 00 02 03 00  0c000000 5c5c504331325c7368617265  03000000 416e6e"
                                      "  03000000 465241  00000000  00000000 00000000 00000000"
                                      "  02000000 426f  03000000 495441  01000000 58"
                                      "  00000000 00000000 00000000");
    // The scores 12 and 9 appear as the bytes 0c and 09 right after the four leading bytes, and
    // the whole message is eleven bytes.
    QTest::newRow("scoreboard") << Sim::scoreboardMessage({.clockWhite = true,
                                                           .rightPriority = true,
                                                           .leftCard = 2,
                                                           .rightCard = 1,
                                                           .periodMode = 2,
                                                           .teamRound = 3,
                                                           .sidesSwapped = true,
                                                           .leftScore = 12,
                                                           .rightScore = 9,
                                                           .leftMatches = 1,
                                                           .rightMatches = 2,
                                                           .weapon = 1,
                                                           .soundCode = 5})
                                << hex("02 00 6b 4e 0c 09 01 02 01 05 00");
    QTest::newRow("touch lights") << Sim::touchLightMessage({.leftValid = true,
                                                             .rightOffTarget = true,
                                                             .rightBlocking = true,
                                                             .leftSbc = true,
                                                             .soundCode = 2})
                                  << hex("03 00 65 02 00");
    // The minutes 2 and the seconds 0x3b = 59 follow the two type bytes.
    QTest::newRow("clock") << Sim::clockMessage({.minutes = 2,
                                                 .seconds = 59,
                                                 .period = 3,
                                                 .scoringDisarmed = true,
                                                 .soundCode = 3,
                                                 .nonCombat = 1})
                           << hex("04 00 02 3b 00 03 01 03 01 00");
    // A list path carries one length-prefixed string after 06 00 00.
    QTest::newRow("list path") << Sim::listPathMessage(u"C:\\x"_s) << hex("06 00 00 04000000 433a5c78");
    // A rest break is type 07 followed directly by the five text bytes of the time, with no
    // length.
    QTest::newRow("rest break") << Sim::restBreakMessage(u"03:00"_s) << hex("07 30 33 3a 30 30");
    // A raw string writes whatever length it is given, here −2 as the little-endian two's
    // complement feffffff, so the decoder can be fed lengths it must refuse.
    QTest::newRow("raw string") << Sim::rawSocketString(-2, "ab") << hex("feffffff 6162");
    // Double-strip broadcasts are plain text, not framed like the typed messages.
    QTest::newRow("DS available") << Sim::doubleStripBroadcast(u"12"_s, true) << QByteArray("%%-12-DSAvail");
    QTest::newRow("DS not available")
        << Sim::doubleStripBroadcast(u"Red"_s, false) << QByteArray("%%-Red-DSNotAvail");
}

void TestStreamDecoder::builtMessagesMatchWireBytes()
{
    QFETCH(QByteArray, built);
    QFETCH(QByteArray, wire);
    QCOMPARE(built.toHex(' '), wire.toHex(' '));
}

void TestStreamDecoder::boutInfoFormat_data()
{
    QTest::addColumn<QColor>("startColour");
    QTest::addColumn<int>("format");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("matchCounts");

    // Format 1 puts the face colour back unless the cell shows one of the two double-strip
    // colours. Formats 2 to 7 set a colour and a caption, and 0 and 8 leave both as they were.
    // Only formats 5 and 7 show the match counters.
    QTest::newRow("1 on a format colour") << kPools << 1 << kFace << u""_s << false;
    QTest::newRow("1 on the face colour") << kFace << 1 << kFace << u""_s << false;
    QTest::newRow("1 keeps DS Avail") << kDsAvail << 1 << kDsAvail << u""_s << false;
    QTest::newRow("1 keeps DS n/a") << kDsNotAvail << 1 << kDsNotAvail << u""_s << false;
    QTest::newRow("2 pool") << kDsAvail << 2 << kPools << u"Pool"_s << false;
    QTest::newRow("3") << kFace << 3 << kDes << u"DE: 3 Periods"_s << false;
    QTest::newRow("4") << kFace << 4 << kDes << u"DE: 2 Periods"_s << false;
    QTest::newRow("5 counts matches") << kFace << 5 << kDes << u"DE: Best 2 of 3"_s << true;
    QTest::newRow("6") << kFace << 6 << kTeam << u"Team Relay"_s << false;
    QTest::newRow("7 counts matches") << kFace << 7 << kTeam << u"Team: 5 of 9"_s << true;
    QTest::newRow("0 changes no colour") << kPools << 0 << kPools << u"earlier"_s << false;
    QTest::newRow("8 changes no colour") << kDsNotAvail << 8 << kDsNotAvail << u"earlier"_s << false;
}

void TestStreamDecoder::boutInfoFormat()
{
    QFETCH(QColor, startColour);
    QFETCH(int, format);
    QFETCH(QColor, colour);
    QFETCH(QString, caption);
    QFETCH(bool, matchCounts);

    StripCellView view;
    view.backColour = startColour;
    m_f->target.setCellView(DecoderFixture::kSlot, view);
    RepeaterControls &c = m_f->repeater.editControls();
    // The captions and the match-counter visibility start opposite to the expected result, so
    // every row proves a change.
    c[RepeaterLabel::Format].text = c[RepeaterLabel::TeamFormat].text = u"earlier"_s;
    c[RepeaterLabel::MatchLeft].visible = c[RepeaterLabel::MatchRight].visible = !matchCounts;

    m_f->feed(Sim::boutInfoMessage({.format = format}));

    QCOMPARE(m_f->cell().backColour, colour);
    // The tables and the repeater record the format number even for 0 and 8, which change nothing
    // on screen.
    QCOMPARE(m_f->tables().format[DecoderFixture::kSlot], format);
    QCOMPARE(m_f->repeater.values().stripFormat, format);
    QCOMPARE(m_f->label(RepeaterLabel::Format).text, caption);
    QCOMPARE(m_f->label(RepeaterLabel::TeamFormat).text, caption);
    QCOMPARE(m_f->label(RepeaterLabel::MatchLeft).visible, matchCounts);
    QCOMPARE(m_f->label(RepeaterLabel::MatchRight).visible, matchCounts);
}

void TestStreamDecoder::boutInfoBoutsToGo_data()
{
    QTest::addColumn<int>("bouts");
    QTest::addColumn<bool>("shown");
    // Only zero hides the count, and 255 is the largest value the single bouts-to-go byte carries.
    QTest::newRow("none left hides the labels") << 0 << false;
    QTest::newRow("one") << 1 << true;
    QTest::newRow("255") << 255 << true;
}

void TestStreamDecoder::boutInfoBoutsToGo()
{
    QFETCH(int, bouts);
    QFETCH(bool, shown);
    StripCellView view;
    view.boutsVisible = !shown;
    view.boutsToGo = u"9"_s;
    m_f->target.setCellView(DecoderFixture::kSlot, view);

    m_f->feed(Sim::boutInfoMessage({.format = 2, .boutsToGo = bouts}));
    QCOMPARE(m_f->cell().boutsVisible, shown);
    // The count text is written even when it is hidden, so 0 leaves "0" behind.
    QCOMPARE(m_f->cell().boutsToGo, QString::number(bouts));
}

void TestStreamDecoder::boutInfoHostPrefix_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("prefix");
    // The rows fit a search for a backslash starting at the third character, with the prefix being
    // everything before it. So "ab\c" finds one at index 2 and gives "ab". "a\bc" and "\\PC12"
    // have none from there on, so the earlier prefix stays, as it does for an empty path.
    QTest::newRow("network path") << u"\\\\PC12\\share\\folder"_s << u"\\\\PC12"_s;
    QTest::newRow("drive path") << u"C:\\data"_s << u"C:"_s;
    QTest::newRow("empty path keeps it") << u""_s << u"\\\\OLD"_s;
    QTest::newRow("host alone keeps it") << u"\\\\PC12"_s << u"\\\\OLD"_s;
    QTest::newRow("backslash at 2 only keeps it") << u"a\\bc"_s << u"\\\\OLD"_s;
    QTest::newRow("backslash at 3") << u"ab\\c"_s << u"ab"_s;
}

void TestStreamDecoder::boutInfoHostPrefix()
{
    QFETCH(QString, path);
    QFETCH(QString, prefix);
    m_f->tables().info[DecoderFixture::kSlot].hostPrefix = u"\\\\OLD"_s;
    m_f->feed(Sim::boutInfoMessage({.dataPath = path}));
    QCOMPARE(m_f->tables().info[DecoderFixture::kSlot].hostPrefix, prefix);
}

void TestStreamDecoder::boutInfoNamesAppearAfterPendingEvents()
{
    RepeaterControls &c = m_f->repeater.editControls();
    c[RepeaterLabel::LeftClubName].text = u"old club"_s;
    c[RepeaterLabel::RightName].text = u"old name"_s;

    // What the window shows while the events pending at the message run.
    bool ran = false;
    bool visibleMeanwhile = true;
    QString nameMeanwhile;
    // A zero-delay timer fires only while events are processed. Its firing during feed shows that
    // the decoder lets pending events run while handling bout info, and the timer records what the
    // label shows at that moment.
    QTimer::singleShot(0, this, [&] {
        ran = true;
        visibleMeanwhile = m_f->label(RepeaterLabel::LeftName).visible;
        nameMeanwhile = m_f->label(RepeaterLabel::LeftName).text;
    });
    // Strings 5 to 7 and 11 to 13 carry text that is read and dropped.
    QByteArray message = hex("01 00 02 01 00") + Sim::socketString(u"\\\\H\\s"_s);
    for (const char *text :
         {"Ann", "FRA", " ", "x5", "x6", "x7", "Bea", "ITA", "Club B", "x11", "x12", "x13"})
        message += Sim::socketString(QString::fromLatin1(text));
    m_f->feed(message);

    QVERIFY(ran);
    // The left name is already written but still hidden while events run, and it becomes visible
    // only afterwards.
    QVERIFY(!visibleMeanwhile);
    QCOMPARE(nameMeanwhile, u"Ann"_s);
    const std::pair<RepeaterLabel, QString> expected[] = {
        {RepeaterLabel::LeftName, u"Ann"_s},     {RepeaterLabel::LeftCountry, u"FRA"_s},
        {RepeaterLabel::LeftClubName, u""_s},    {RepeaterLabel::RightName, u"Bea"_s},
        {RepeaterLabel::RightCountry, u"ITA"_s}, {RepeaterLabel::RightClubName, u"Club B"_s},
    };
    for (const auto &[label, text] : expected) {
        QCOMPARE(m_f->label(label).text, text);
        QVERIFY(m_f->label(label).visible);
    }
    QCOMPARE(m_f->decoder.pendingBytes(DecoderFixture::kSlot), 0);
}

void TestStreamDecoder::socketStrings_data()
{
    QTest::addColumn<QByteArray>("string");
    QTest::addColumn<QString>("listPath");

    // Each string starts with a four-byte little-endian length. Exactly 65536 (00000100) is read
    // in full, while 65537 (01000100), −1 and 0x7fffffff are refused.
    QTest::newRow("length 0 is four bytes") << hex("00000000") << u""_s;
    QTest::newRow("a lone space is empty") << hex("01000000 20") << u""_s;
    QTest::newRow("two spaces stay") << hex("02000000 2020") << u"  "_s;
    QTest::newRow("text") << hex("03000000 616263") << u"abc"_s;
    // Bytes are read as Windows-1252, where 0x80 is the euro sign and 0xe9 is é.
    QTest::newRow("Windows-1252") << hex("02000000 80e9") << u"\u20ac\u00e9"_s;
    QTest::newRow("at the limit") << hex("00000100") + QByteArray(65536, 'a') << QString(65536, u'a');
    // A length that cannot be used takes only its four bytes: the clock
    // behind it is read as the next message.
    QTest::newRow("negative") << hex("ffffffff") << u"earlier"_s;
    QTest::newRow("beyond the limit") << hex("01000100") << u"earlier"_s;
    QTest::newRow("largest length") << hex("ffffff7f") << u"earlier"_s;
}

void TestStreamDecoder::socketStrings()
{
    QFETCH(QByteArray, string);
    QFETCH(QString, listPath);
    m_f->tables().listPath[DecoderFixture::kSlot] = u"earlier"_s;

    // The string rides inside a list path message, and a 5-minute clock follows it. Mins reading 5
    // proves the decoder found the clock at the right offset, whether the string was accepted or
    // refused.
    m_f->feed(hex("06 00 00") + string + clockAt(5));
    QCOMPARE(m_f->tables().listPath[DecoderFixture::kSlot], listPath);
    QCOMPARE(m_f->label(RepeaterLabel::Mins).text, u"5"_s);
    QCOMPARE(m_f->decoder.pendingBytes(DecoderFixture::kSlot), 0);
}

void TestStreamDecoder::restBreak_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("seconds");

    // The time is five fixed characters. The minutes label takes only the character at index 1 and
    // the seconds label the last two, so "10:00" shows 0 minutes. "00:00" hides all four labels
    // and leaves their texts as they were.
    QTest::newRow("03:00") << u"03:00"_s << true << u"3"_s << u"00"_s;
    QTest::newRow("00:00 ends it") << u"00:00"_s << false << u"9"_s << u"99"_s;
    QTest::newRow("10:00 shows one digit") << u"10:00"_s << true << u"0"_s << u"00"_s;
    QTest::newRow("space 0:00") << u" 0:00"_s << true << u"0"_s << u"00"_s;
    QTest::newRow("05:30") << u"05:30"_s << true << u"5"_s << u"30"_s;
}

void TestStreamDecoder::restBreak()
{
    QFETCH(QString, time);
    QFETCH(bool, shown);
    QFETCH(QString, minutes);
    QFETCH(QString, seconds);
    constexpr std::array kRest = {RepeaterLabel::RestBreak, RepeaterLabel::RestMins, RepeaterLabel::RestColon,
                                  RepeaterLabel::RestSecs};
    RepeaterControls &c = m_f->repeater.editControls();
    // Visibility and texts start opposite to the expected result, so each row shows a change.
    for (RepeaterLabel label : kRest)
        c[label].visible = !shown;
    c[RepeaterLabel::RestMins].text = u"9"_s;
    c[RepeaterLabel::RestSecs].text = u"99"_s;

    m_f->feed(Sim::restBreakMessage(time));
    for (RepeaterLabel label : kRest)
        QCOMPARE(m_f->label(label).visible, shown);
    QCOMPARE(m_f->label(RepeaterLabel::RestMins).text, minutes);
    QCOMPARE(m_f->label(RepeaterLabel::RestSecs).text, seconds);
}

void TestStreamDecoder::twoMessagesInOneArrival()
{
    m_f->feed(Sim::scoreboardMessage({.leftScore = 3, .rightScore = 1, .soundCode = 5}) +
              Sim::touchLightMessage({.leftValid = true, .soundCode = 1}));
    QCOMPARE(m_f->label(RepeaterLabel::ScoreLeft).text, u"3"_s);
    QCOMPARE(m_f->repeater.controls().leftLight, RepeaterPicture::TouchLeft);
    // Each message's sound code is played on the slot of the same number, in message order.
    QCOMPARE(m_f->device.calls, (QStringList{u"play 5"_s, u"play 1"_s}));
}

void TestStreamDecoder::unknownTypeDropsAllPending_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("minutes");
    // Types 00, 05, 08 and ff are unknown. Everything after such a byte in the arrival, including
    // the clock, is dropped, so Mins keeps its starting 3.
    for (const char *type : {"00", "05", "08", "ff"})
        QTest::addRow("type %s first", type) << hex(type) + clockAt(5) << u"3"_s;
    // A clock before the unknown byte is still decoded; only what follows is lost.
    QTest::newRow("type 5 after a message") << clockAt(5) + hex("05") + clockAt(6) << u"5"_s;
    // Even a partial message after the unknown byte is dropped rather than held.
    QTest::newRow("half a message after it") << hex("05") + clockAt(6).first(4) << u"3"_s;
}

void TestStreamDecoder::unknownTypeDropsAllPending()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, minutes);
    m_f->feed(bytes);
    QCOMPARE(m_f->label(RepeaterLabel::Mins).text, minutes);
    QCOMPARE(m_f->decoder.pendingBytes(DecoderFixture::kSlot), 0);
}

void TestStreamDecoder::emptyArrivalChangesNothing()
{
    // Three bytes of a clock wait for the rest, and an empty arrival must neither decode nor drop
    // them.
    m_f->feed(clockAt(1).first(3));
    const DecodedState before = decodedState(*m_f);
    m_f->feed({});
    QVERIFY(decodedState(*m_f) == before);
    QCOMPARE(m_f->decoder.pendingBytes(DecoderFixture::kSlot), 3);
}

void TestStreamDecoder::splitMessageDecodesAsWhole_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("bout info") << Sim::boutInfoMessage({.format = 5,
                                                        .boutsToGo = 2,
                                                        .dataPath = u"\\\\PC3\\d"_s,
                                                        .leftName = u"Ann"_s,
                                                        .rightName = u"Bea"_s,
                                                        .rightClub = u"Club"_s});
    QTest::newRow("scoreboard") << Sim::scoreboardMessage(
        {.leftCard = 1, .periodMode = 3, .sidesSwapped = true, .leftScore = 4, .weapon = 2, .soundCode = 6});
    QTest::newRow("touch lights") << Sim::touchLightMessage(
        {.rightValid = true, .leftSbc = true, .soundCode = 2});
    QTest::newRow("clock") << Sim::clockMessage({.minutes = 0, .fraction = 7, .period = 2, .soundCode = 9});
    QTest::newRow("list path") << Sim::listPathMessage(u"\\\\PC3\\lists\\pool.lst"_s);
    QTest::newRow("rest break") << Sim::restBreakMessage(u"01:00"_s);
    // This is a refused length followed by a clock. When the cut falls inside the four length
    // bytes, the decoder must wait for all four before judging the length.
    QTest::newRow("failed string inside") << hex("06 00 00 ffffffff") + clockAt(8);
    QTest::newRow("a stream") << Sim::boutInfoMessage({.format = 2, .leftName = u"Cy"_s}) +
                                     Sim::scoreboardMessage({.leftScore = 1, .soundCode = 5}) +
                                     Sim::clockMessage({.minutes = 1, .seconds = 2}) +
                                     Sim::touchLightMessage({.leftOffTarget = true, .soundCode = 1});
}

void TestStreamDecoder::splitMessageDecodesAsWhole()
{
    QFETCH(QByteArray, bytes);
    DecoderFixture whole;
    whole.feed(bytes);
    const DecodedState expected = decodedState(whole);
    // This guards against an empty comparison: if these bytes left the state as it was, every
    // split would match trivially.
    QVERIFY(!(expected == decodedState(*m_f))); // the bytes do change something

    // Every cut from 1 to size − 1 splits the bytes into two arrivals. Each split must decode
    // exactly like the whole and leave nothing pending.
    for (qsizetype cut = 1; cut < bytes.size(); ++cut) {
        DecoderFixture split;
        split.feed(bytes.first(cut));
        split.feed(bytes.sliced(cut));
        if (!(decodedState(split) == expected))
            QFAIL(qPrintable(u"cut at byte %1 decodes differently"_s.arg(cut)));
        QCOMPARE(split.decoder.pendingBytes(DecoderFixture::kSlot), 0);
    }

    // Feeding one byte at a time makes every boundary a cut at once.
    DecoderFixture byteByByte;
    for (char byte : bytes)
        byteByByte.feed(QByteArray(1, byte));
    QVERIFY(decodedState(byteByByte) == expected);
}

void TestStreamDecoder::unfinishedMessageWaitsAndResetForgetsIt()
{
    const QByteArray scoreboard = Sim::scoreboardMessage({.leftScore = 6});
    // The scoreboard is eleven bytes and is decoded only when all of them are in, so six are held
    // and the left score stays 0 until the last five arrive.
    m_f->feed(scoreboard.first(6));
    QCOMPARE(m_f->decoder.pendingBytes(DecoderFixture::kSlot), 6);
    QCOMPARE(m_f->label(RepeaterLabel::ScoreLeft).text, u"0"_s);
    m_f->feed(scoreboard.sliced(6));
    QCOMPARE(m_f->label(RepeaterLabel::ScoreLeft).text, u"6"_s);
    QCOMPARE(m_f->decoder.pendingBytes(DecoderFixture::kSlot), 0);

    // A string at the limit is waited for...
    const QByteArray longPath = hex("06 00 00 00000100") + QByteArray(1000, 'p');
    m_f->feed(longPath);
    QCOMPARE(m_f->decoder.pendingBytes(DecoderFixture::kSlot), longPath.size());
    // ... until the connection starts afresh: then the next message stands alone.
    m_f->decoder.resetSlot(DecoderFixture::kSlot);
    QCOMPARE(m_f->decoder.pendingBytes(DecoderFixture::kSlot), 0);
    m_f->feed(clockAt(4));
    QCOMPARE(m_f->label(RepeaterLabel::Mins).text, u"4"_s);
    // The held path bytes were never applied, so the list path is still null.
    QCOMPARE(m_f->tables().listPath[DecoderFixture::kSlot], QString());
    QVERIFY(StreamDecoder::kMaxPendingBytes < 1024 * 1024);
}

void TestStreamDecoder::nestedArrivalDecodesAfterTheOuterOnes()
{
    // Only the first four bytes of this scoreboard go into the outer arrival, and the rest starts
    // the nested one.
    const QByteArray second = Sim::scoreboardMessage({.leftScore = 2, .soundCode = 6});
    const QByteArray outer = Sim::boutInfoMessage({.format = 2, .leftName = u"Ann"_s}) +
                             Sim::scoreboardMessage({.leftScore = 1, .soundCode = 5}) + second.first(4);
    const QByteArray nested = second.sliced(4) + Sim::touchLightMessage({.leftValid = true, .soundCode = 1});

    // The bout info lets pending events run: this arrival comes in there,
    // and only queues its bytes behind the ones still to decode.
    bool ran = false;
    QStringList soundsRightAfter;
    QTimer::singleShot(0, this, [&] {
        ran = true;
        m_f->feed(nested);
        // This is read inside the nested feed. Nothing has played yet because the outer
        // scoreboard, which comes after the bout info, is still undecoded.
        soundsRightAfter = m_f->device.calls;
    });
    m_f->feed(outer);

    QVERIFY(ran);
    QCOMPARE(soundsRightAfter, QStringList());
    // The sounds follow stream order: the outer scoreboard's 5, then 6 from the second scoreboard
    // completed by the nested bytes, then the touch light's 1.
    QCOMPARE(m_f->device.calls, (QStringList{u"play 5"_s, u"play 6"_s, u"play 1"_s}));
    QCOMPARE(m_f->label(RepeaterLabel::ScoreLeft).text, u"2"_s);
    QCOMPARE(m_f->repeater.controls().leftLight, RepeaterPicture::TouchLeft);
    QVERIFY(m_f->label(RepeaterLabel::LeftName).visible);
    QCOMPARE(m_f->decoder.pendingBytes(DecoderFixture::kSlot), 0);
}

void TestStreamDecoder::slotWithoutRepeaterStillUpdatesTablesGridAndSounds()
{
    constexpr int kBare = 9;
    // Slot 9 has no repeater window in the fixture.
    QVERIFY(!m_f->target.repeater(kBare));
    m_f->feed(Sim::boutInfoMessage({.format = 3, .boutsToGo = 2, .dataPath = u"\\\\H\\s"_s}) +
                  Sim::scoreboardMessage({.periodMode = 2, .weapon = 2, .soundCode = 5}) +
                  Sim::clockMessage({.period = 2, .soundCode = 254}) + Sim::listPathMessage(u"p.lst"_s) +
                  Sim::restBreakMessage(u"01:00"_s) + Sim::touchLightMessage({.soundCode = 0}),
              kBare);

    const StripTables &t = m_f->tables();
    QCOMPARE(t.format[kBare], 4); // the period mode overrides the bout info's 3
    QCOMPARE(t.periodMode[kBare], 2);
    QCOMPARE(t.currentPeriod[kBare], 2);
    QCOMPARE(t.listPath[kBare], u"p.lst"_s);
    QCOMPARE(t.info[kBare].hostPrefix, u"\\\\H"_s);
    // Format 4, like format 3, gives the elimination colour.
    QCOMPARE(m_f->target.cell(kBare).backColour, kDes);
    QCOMPARE(m_f->target.cell(kBare).foreColour, colourFromBgr(0x00008000));
    QCOMPARE(m_f->target.cell(kBare).boutsToGo, u"2"_s);
    // Scoreboard sound 5 plays slot 5, clock sound 254 stops slots 1, 2 and 10, and touch-light
    // sound 0 plays slot 0. The bout info, list path and rest break play nothing.
    QCOMPARE(m_f->device.calls,
             (QStringList{u"play 5"_s, u"stop 1"_s, u"stop 2"_s, u"stop 10"_s, u"play 0"_s}));
    // The slot with a repeater saw none of it; slots outside the grid are ignored.
    QCOMPARE(m_f->label(RepeaterLabel::Mins).text, u"3"_s);
    // No check follows, so these two feeds only have to return.
    m_f->feed(clockAt(1), -1);
    m_f->feed(clockAt(1), kStripTableSize);
}

QTEST_GUILESS_MAIN(TestStreamDecoder)
#include "tst_streamdecoder.moc"
