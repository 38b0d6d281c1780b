/*
 * Tests the strip numbering helpers and the status-datagram classifiers. It covers how a strip
 * number maps to its two ports and back, and how a design slot maps to a strip number and caption
 * under the plain and pod schemes. It also covers how a display name is chosen from slot, data
 * port, select choice and a custom name list, which numbers the select list offers, and how a
 * status text is read as an announcement, a data path or a call.
 */
#include "core/strips/statusdatagram.h"
#include "core/strips/stripnumbering.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestStripNumbering : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void portsOfStripNumbers_data();
    void portsOfStripNumbers();
    void schemes_data();
    void schemes();
    void displayNames_data();
    void displayNames();
    void selectListContents();
    void designSlots();
    void datagramKinds_data();
    void datagramKinds();
};

void TestStripNumbering::portsOfStripNumbers_data()
{
    QTest::addColumn<int>("strip");
    QTest::addColumn<int>("dataPort");
    QTest::addColumn<int>("statusPort");
    // The rows follow data port = 65537 - 2 * strip and status port = data port - 1. For example
    // strip 138 gives 65537 - 276 = 65261 and 65260.
    QTest::newRow("1") << 1 << 65535 << 65534;
    QTest::newRow("64") << 64 << 65409 << 65408;
    QTest::newRow("128") << 128 << 65281 << 65280;
    QTest::newRow("138") << 138 << 65261 << 65260;
    QTest::newRow("512") << 512 << 64513 << 64512;
    QTest::newRow("1023") << 1023 << 63491 << 63490;
}

void TestStripNumbering::portsOfStripNumbers()
{
    QFETCH(int, strip);
    QFETCH(int, dataPort);
    QFETCH(int, statusPort);
    QCOMPARE(stripDataPort(strip), dataPort);
    QCOMPARE(stripStatusPort(strip), statusPort);
    // The inverse mapping must give back the strip from its data port.
    QCOMPARE(stripNumberFromDataPort(dataPort), strip);
}

void TestStripNumbering::schemes_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("numberedStrip");
    QTest::addColumn<QString>("podCaption");
    QTest::addColumn<int>("podStrip");
    // Pod slots go four to a letter: slot s gets letter index (s - 1) / 4, position (s - 1) % 4 +
    // 1 and strip 128 + 10 * letter index + position - 1. For example slot 8 is B4, strip 128 + 10
    // + 3 = 141.
    QTest::newRow("slot 1") << 1 << 1 << u"A1"_s << 128;
    QTest::newRow("slot 4") << 4 << 4 << u"A4"_s << 131;
    QTest::newRow("slot 5") << 5 << 5 << u"B1"_s << 138;
    QTest::newRow("slot 8") << 8 << 8 << u"B4"_s << 141;
    QTest::newRow("slot 64") << 64 << 64 << u"P4"_s << 281;
}

void TestStripNumbering::schemes()
{
    QFETCH(int, slot);
    QFETCH(int, numberedStrip);
    QFETCH(QString, podCaption);
    QFETCH(int, podStrip);
    QCOMPARE(schemeStripNumber(slot, NumberingScheme::StripNumbers), numberedStrip);
    QCOMPARE(schemeCaption(slot, NumberingScheme::StripNumbers), QString::number(slot));
    QCOMPARE(schemeStripNumber(slot, NumberingScheme::Pods), podStrip);
    QCOMPARE(schemeCaption(slot, NumberingScheme::Pods), podCaption);
    // The display name of a pod strip agrees with the scheme's caption.
    QCOMPARE(stripDisplayName(slot, stripDataPort(podStrip), QString(), {}), podCaption);
}

void TestStripNumbering::displayNames_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("strip");
    QTest::addColumn<QString>("selectChoice");
    QTest::addColumn<QString>("name");

    const QStringList none;
    QTest::newRow("numbered strip shows the slot") << 5 << 5 << u""_s << u"5"_s;
    QTest::newRow("pod 141") << 8 << 141 << u""_s << u"B4"_s;
    // Pods past the design slots continue the same rule: 288 is 128 + 10 * 16, letter Q, and 381
    // is 128 + 10 * 25 + 3, Z4.
    QTest::newRow("pod 288") << 70 << 288 << u""_s << u"Q1"_s;
    QTest::newRow("pod 381") << 70 << 381 << u""_s << u"Z4"_s;
    // Strips from 512 take the custom name at index strip - 512. 515 is index 3, past the three
    // names given, so it shows Unknown.
    QTest::newRow("512 by entry 0") << 65 << 512 << u""_s << u"Finals Hall"_s;
    QTest::newRow("514 by entry 2") << 66 << 514 << u""_s << u"Blue Piste"_s;
    QTest::newRow("515 beyond the names") << 67 << 515 << u""_s << u"Unknown"_s;
    // For these slots the select choice is shown as it is, and Select when it is empty.
    QTest::newRow("select slot shows its choice") << 73 << 600 << u"600"_s << u"600"_s;
    QTest::newRow("select slot without choice") << 80 << 600 << u""_s << u"Select"_s;
}

void TestStripNumbering::displayNames()
{
    QFETCH(int, slot);
    QFETCH(int, strip);
    QFETCH(QString, selectChoice);
    QFETCH(QString, name);
    const QStringList custom{u"Finals Hall"_s, u"Red Piste"_s, u"Blue Piste"_s};
    QCOMPARE(stripDisplayName(slot, stripDataPort(strip), selectChoice, custom), name);
    // For a named strip outside the select slots, an empty custom list always gives Unknown.
    if (strip >= 512 && slot < kFirstSelectSlot)
        QCOMPARE(stripDisplayName(slot, stripDataPort(strip), selectChoice, {}), u"Unknown"_s);
}

void TestStripNumbering::selectListContents()
{
    const QList<int> numbers = selectListNumbers(NumberingScheme::StripNumbers);
    // Plain scheme: 65 to 127 (63 numbers), then 512 to 1023 without the eight numbers 512, 514 to
    // 518, 527 and 529, leaving 504; 513 and 528 stay.
    QCOMPARE(numbers.size(), 63 + 504);
    QCOMPARE(numbers.first(), 65);
    QCOMPARE(numbers[62], 127);
    QCOMPARE(numbers[63], 513);
    QCOMPARE(numbers[64], 519);
    QVERIFY(!numbers.contains(527) && !numbers.contains(529) && numbers.contains(528));
    QCOMPARE(numbers.last(), 1023);

    const QList<int> pods = selectListNumbers(NumberingScheme::Pods);
    // Pod scheme: pods Q1 to Z4, 10 letters of 4 on strips 288 to 381 with a step of 7 between
    // letters (291 then 298), then the same 504 numbers from 513.
    QCOMPARE(pods.size(), 40 + 504);
    QCOMPARE(pods.first(), 288);
    QCOMPARE(pods[3], 291);
    QCOMPARE(pods[4], 298);
    QCOMPARE(pods[39], 381);
    QCOMPARE(pods[40], 513);
}

void TestStripNumbering::designSlots()
{
    QCOMPARE(designCaption(1), u"1"_s);
    // Slots past 64 have named captions. designStripNumber gives 0 for a slot with no fixed strip,
    // as slot 80 shows.
    QCOMPARE(designCaption(65), u"Podium"_s);
    QCOMPARE(designCaption(72), u"Bronze"_s);
    QCOMPARE(designCaption(73), u"Select"_s);
    QCOMPARE(designStripNumber(64), 64);
    QCOMPARE(designStripNumber(66), 514);
    QCOMPARE(designStripNumber(71), 527);
    QCOMPARE(designStripNumber(72), 529);
    QCOMPARE(designStripNumber(80), 0);
}

void TestStripNumbering::datagramKinds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("looksLikeAnnouncement");
    QTest::addColumn<bool>("usableAddress");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("call");

    const QString none = u"<none>"_s;
    // looksLikeAnnouncement goes by the text's shape, true for the host name and the call with
    // three dots alike, while isUsableAddress needs a valid IPv4 address with nothing around it.
    QTest::newRow("address") << u"192.168.1.20"_s << true << true << none << none;
    QTest::newRow("host name with three dots") << u"strip.a.b.example"_s << true << false << none << none;
    QTest::newRow("address with trailing blank") << u"10.0.0.1 "_s << true << false << none << none;
    QTest::newRow("out of range") << u"10.0.0.300"_s << true << false << none << none;
    QTest::newRow("two dots") << u"10.0.1"_s << false << false << none << none;
    // A data path is the text after the '++' prefix and two ignored characters; when the text is
    // too short for that, the path is empty rather than absent.
    QTest::newRow("data path, 3rd and 4th ignored")
        << u"++xyPelkoData\\lists"_s << false << false << u"PelkoData\\lists"_s << none;
    QTest::newRow("short data path") << u"++x"_s << false << false << u""_s << none;
    // A call is the text after '!!', kept as it is.
    QTest::newRow("call") << u"!!Med to Strip 4"_s << false << false << none << u"Med to Strip 4"_s;
    QTest::newRow("call with three dots")
        << u"!!Tech to Strip..."_s << true << false << none << u"Tech to Strip..."_s;
}

void TestStripNumbering::datagramKinds()
{
    QFETCH(QString, text);
    QFETCH(bool, looksLikeAnnouncement);
    QFETCH(bool, usableAddress);
    QFETCH(QString, path);
    QFETCH(QString, call);
    QCOMPARE(statusdatagram::looksLikeAnnouncement(text), looksLikeAnnouncement);
    QCOMPARE(statusdatagram::isUsableAddress(text), usableAddress);
    QCOMPARE(statusdatagram::dataPath(text).value_or(u"<none>"_s), path);
    QCOMPARE(statusdatagram::callText(text).value_or(u"<none>"_s), call);
}

QTEST_GUILESS_MAIN(TestStripNumbering)
#include "tst_stripnumbering.moc"
