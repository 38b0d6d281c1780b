/*
 * Checks readStripListFile against byte images built with StripListWriter: a header, a table and,
 * when the header's 16-bit competitor flag is nonzero, one record per competitor slot. sampleFile
 * records where the table and the records begin, so the truncation test can name the fault each
 * cut length must give. fileWithLastName swaps raw bytes into the first record's leading string to
 * test string lengths, Windows-1252 decoding and line breaks. Every refused file must leave file
 * empty, set a fault and carry a non-empty failure text.
 */
#include "core/lists/striplistfile.h"
#include "support/striplistwriter.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestStripListFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsEveryRecord_data();
    void readsEveryRecord();
    void withoutCompetitors();
    void everyCutFails_data();
    void everyCutFails();
    void stringLengths_data();
    void stringLengths();
    void sizeCap();
    void decodesWindows1252();
    void lineBreaksBecomeBlanks_data();
    void lineBreaksBecomeBlanks();
};

namespace {

// Each slot gets distinct values, so a record read into the wrong slot or with shifted fields
// fails the comparison. Every third slot has no middle name and every fourth no flag file, so
// empty strings appear mid-record. The club name keeps its outer blanks to show nothing is
// trimmed. isEmpty alternates 0 and -1, and reserved is slot * 0x101 except -2 at slot 5; for
// example slot 3 gives 0x0303.
Competitor sample(int slot)
{
    Competitor c;
    const QString n = QString::number(slot);
    c.lastName = u"Last"_s + n;
    c.firstName = u"First"_s + n;
    c.middleName = slot % 3 == 0 ? QString() : u"M"_s + n;
    c.shortName = u"L."_s + n;
    c.countryCode = u"C"_s + n;
    c.flagFile = slot % 4 == 0 ? QString() : u"flag"_s + n + u".bmp"_s;
    c.clubName = u" Club "_s + n + u" "_s;
    c.clubAbrev = u"CL"_s + n;
    c.isEmpty = std::int16_t(slot % 2 == 0 ? 0 : -1);
    c.reserved = std::int16_t(slot == 5 ? -2 : slot * 0x101);
    // stringLengths checks that slot 16 still reads this value after the first record's last name
    // changes length.
    c.fencingTimeId = slot == 16 ? u"extra"_s : u"FT"_s + n;
    return c;
}

CompetitorTable sampleTable()
{
    CompetitorTable table;
    for (int slot = 0; slot < kCompetitorSlots; ++slot)
        table[slot] = sample(slot);
    return table;
}

// A sample image plus the byte offsets where the table and the records begin; with no competitors
// recordsAt equals the image size.
struct Sample
{
    QByteArray bytes;
    qsizetype tableAt = 0;
    qsizetype recordsAt = 0;
};

Sample sampleFile(int hasCompetitors = 1)
{
    StripListWriter w;
    w.header(hasCompetitors);
    Sample s;
    // Offsets are taken before each part is written, so tableAt is the header's length and
    // recordsAt is the header plus the table.
    s.tableAt = w.bytes.size();
    w.table();
    s.recordsAt = w.bytes.size();
    // Records are written for any nonzero flag, matching the reader's rule tested in
    // readsEveryRecord.
    if (hasCompetitors != 0) {
        for (const Competitor &c : sampleTable())
            w.record(c);
    }
    s.bytes = w.bytes;
    return s;
}

// A file whose first record's last name is the given raw bytes.
QByteArray fileWithLastName(const QByteArray &lastName)
{
    StripListWriter w;
    w.header(1);
    w.table();
    Competitor first = sample(0);
    w.rawString(lastName);
    const qsizetype afterLastName = w.bytes.size();
    // record() writes the sample's last name first, as a 2-byte length and then its ASCII bytes.
    // For "Last0" that is the 7 bytes removed below.
    w.record(first);
    // Drop the sample's own last name, keep the rest of its record.
    w.bytes.remove(afterLastName, 2 + first.lastName.size());
    for (int slot = 1; slot < kCompetitorSlots; ++slot)
        w.record(sample(slot));
    return w.bytes;
}

} // namespace

void TestStripListFile::readsEveryRecord_data()
{
    QTest::addColumn<int>("hasCompetitors");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("1") << 1 << QByteArray();
    QTest::newRow("-1") << -1 << QByteArray();
    // 0x0100 is nonzero only in its high byte, so the reader must test the whole 16-bit value, not
    // its low byte.
    QTest::newRow("high byte only") << 0x0100 << QByteArray();
    // 19 bytes, the embedded zero included; whatever follows the last record must be ignored.
    QTest::newRow("bytes after the records") << 1 << QByteArray("\x05\x00trailing and more", 19);
}

void TestStripListFile::readsEveryRecord()
{
    QFETCH(int, hasCompetitors);
    QFETCH(QByteArray, after);
    const StripListFileRead read = readStripListFile(QByteArray(sampleFile(hasCompetitors).bytes + after));
    QVERIFY2(read.file.has_value(), qPrintable(read.failure));
    QCOMPARE(read.fault, StripListFileFault::None);
    QVERIFY(read.failure.isEmpty());
    QCOMPARE(read.file->hasCompetitors, std::int16_t(hasCompetitors));
    QVERIFY(read.file->competitors.has_value());
    const CompetitorTable expected = sampleTable();
    for (int slot = 0; slot < kCompetitorSlots; ++slot) {
        const Competitor &got = (*read.file->competitors)[slot];
        const Competitor &want = expected[slot];
        QCOMPARE(got.lastName, want.lastName);
        QCOMPARE(got.firstName, want.firstName);
        QCOMPARE(got.middleName, want.middleName);
        QCOMPARE(got.shortName, want.shortName);
        QCOMPARE(got.countryCode, want.countryCode);
        QCOMPARE(got.flagFile, want.flagFile);
        QCOMPARE(got.clubName, want.clubName);
        QCOMPARE(got.clubAbrev, want.clubAbrev);
        QCOMPARE(got.isEmpty, want.isEmpty);
        QCOMPARE(got.reserved, want.reserved);
        QCOMPARE(got.fencingTimeId, want.fencingTimeId);
    }
}

void TestStripListFile::withoutCompetitors()
{
    // No records follow the table; whatever does is not read.
    const Sample s = sampleFile(0);
    // The loop appends nothing, two 0xff bytes, or a whole valid file with records; none of these
    // may produce a competitor table.
    for (const QByteArray &after : {QByteArray(), QByteArray("\xff\xff", 2), sampleFile(1).bytes}) {
        const StripListFileRead read = readStripListFile(QByteArray(s.bytes + after));
        QVERIFY2(read.file.has_value(), qPrintable(read.failure));
        QCOMPARE(read.file->hasCompetitors, std::int16_t(0));
        QVERIFY(!read.file->competitors.has_value());
    }
}

void TestStripListFile::everyCutFails_data()
{
    QTest::addColumn<int>("hasCompetitors");
    QTest::newRow("with competitors") << 1;
    QTest::newRow("without competitors") << 0;
}

void TestStripListFile::everyCutFails()
{
    QFETCH(int, hasCompetitors);
    const Sample s = sampleFile(hasCompetitors);
    // Every proper prefix, from zero bytes to one short of the full image, must fail. For example
    // length 0 lies before tableAt and must report EndsInHeader. With no competitors recordsAt is
    // the image size, so EndsInRecords is never expected there.
    for (qsizetype length = 0; length < s.bytes.size(); ++length) {
        const StripListFileRead read = readStripListFile(s.bytes.first(length));
        const StripListFileFault expected = length < s.tableAt     ? StripListFileFault::EndsInHeader
                                            : length < s.recordsAt ? StripListFileFault::EndsInTable
                                                                   : StripListFileFault::EndsInRecords;
        if (read.file.has_value() || read.fault != expected || read.failure.isEmpty())
            QFAIL(qPrintable(u"a file cut to %1 of %2 bytes"_s.arg(length).arg(s.bytes.size())));
    }
    // The uncut image still reads, so the failures above come from truncation alone.
    QVERIFY(readStripListFile(s.bytes).file.has_value());
}

void TestStripListFile::stringLengths_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("reads");
    QTest::addColumn<QString>("lastName");

    // 65,535 is the largest value a 2-byte length holds; the rest of the record must still read
    // after it.
    const QByteArray longest(65535, 'x');
    QTest::newRow("65,535 bytes") << fileWithLastName(longest) << true << QString::fromLatin1(longest);

    // The length of the last string of the file, then one byte too few.
    QByteArray pastEnd = sampleFile(1).bytes;
    // Dropping the final byte leaves the last string's declared length one byte past the end.
    pastEnd.chop(1);
    QTest::newRow("last string one byte short") << pastEnd << false << QString();

    // A last name that claims more bytes than the whole rest of the file.
    QByteArray tooLong = fileWithLastName("Name");
    const qsizetype at = sampleFile(1).recordsAt;
    // recordsAt marks the first record, whose first two bytes are the last name's length. 0xff in
    // both bytes is 65,535 in either byte order, far more than the rest of the file.
    tooLong[at] = '\xff';
    tooLong[at + 1] = '\xff';
    QTest::newRow("length 65,535 past the end") << tooLong << false << QString();

    // The same in a header string: the second field's length.
    QByteArray header = sampleFile(1).bytes;
    // Bytes 8 and 9 become 0xffff, a length larger than all the bytes that follow.
    header[8] = '\xff';
    header[9] = '\xff';
    QTest::newRow("header string past the end") << header << false << QString();
}

void TestStripListFile::stringLengths()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, reads);
    QFETCH(QString, lastName);
    const StripListFileRead read = readStripListFile(bytes);
    QCOMPARE(read.file.has_value(), reads);
    // A refused file needs only a fault and a message; no fields are checked.
    if (!reads) {
        QVERIFY(read.fault != StripListFileFault::None);
        QVERIFY(!read.failure.isEmpty());
        return;
    }
    QCOMPARE((*read.file->competitors)[0].lastName, lastName);
    // The first name follows the last name, so reading it intact shows the replaced length was
    // honoured exactly.
    QCOMPARE((*read.file->competitors)[0].firstName, sample(0).firstName);
    // Slot 16's id being intact shows every later record still lines up.
    QCOMPARE((*read.file->competitors)[16].fencingTimeId, u"extra"_s);
}

void TestStripListFile::sizeCap()
{
    // The largest file the layout allows: every string at 65,535 bytes.
    const QByteArray longest(65535, 'y');
    StripListWriter w;
    // The writes follow the header layout: zero-filled fixed blocks between its twelve strings,
    // each string at the 2-byte maximum.
    w.block(8, 0);
    for (int i = 0; i < 2; ++i)
        w.rawString(longest);
    w.block(28, 0);
    w.rawString(longest);
    w.block(2, 0);
    w.rawString(longest);
    w.block(4, 0);
    for (int i = 0; i < 2; ++i)
        w.rawString(longest);
    // The 16-bit field that must be nonzero for the records below to be read.
    w.int16(1);
    w.block(10, 0);
    for (int i = 0; i < 4; ++i)
        w.rawString(longest);
    w.block(78, 0);
    for (int i = 0; i < 2; ++i)
        w.rawString(longest);
    w.block(12, 0);
    w.table();
    // Each record holds eight strings, two 16-bit values and one final string, every string at the
    // maximum.
    for (int slot = 0; slot < kCompetitorSlots; ++slot) {
        for (int i = 0; i < 8; ++i)
            w.rawString(longest);
        w.int16(0);
        w.int16(0);
        w.rawString(longest);
    }
    // The reader's limit equals exactly this largest layout, so the biggest possible file is still
    // accepted.
    QCOMPARE(w.bytes.size(), kStripListFileMaxBytes);
    const StripListFileRead read = readStripListFile(w.bytes);
    QVERIFY2(read.file.has_value(), qPrintable(read.failure));
    QCOMPARE((*read.file->competitors)[16].fencingTimeId.size(), 65535);

    // One byte more is refused before anything is read, even after a valid file.
    w.bytes.append('\0');
    const StripListFileRead over = readStripListFile(w.bytes);
    QVERIFY(!over.file.has_value());
    QCOMPARE(over.fault, StripListFileFault::TooLarge);
    // The failure text names the limit in bytes.
    QVERIFY(over.failure.contains(QString::number(kStripListFileMaxBytes)));
}

void TestStripListFile::decodesWindows1252()
{
    // Bytes 0x80 to 0x9f are where Windows-1252 and Latin-1 differ, so they show which decoding
    // the reader applies; the other bytes mean the same in both.
    const StripListFileRead read = readStripListFile(fileWithLastName("\x80 Cr\xe9pin \x9c\x8a\xfc"));
    QVERIFY2(read.file.has_value(), qPrintable(read.failure));
    QCOMPARE((*read.file->competitors)[0].lastName, u"\u20ac Cr\u00e9pin \u0153\u0160\u00fc"_s);
}

void TestStripListFile::lineBreaksBecomeBlanks_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("shown");
    QTest::newRow("CR LF") << QByteArray("Van\r\nDyke") << u"Van Dyke"_s;
    QTest::newRow("LF") << QByteArray("Van\nDyke") << u"Van Dyke"_s;
    QTest::newRow("CR") << QByteArray("Van\rDyke") << u"Van Dyke"_s;
    // LF followed by CR counts as two breaks, each becoming one blank, and the trailing CR LF
    // becomes a single trailing blank; only CR LF in that order is one break.
    QTest::newRow("LF CR, two breaks") << QByteArray("Van\n\rDyke\r\n") << u"Van  Dyke "_s;
}

void TestStripListFile::lineBreaksBecomeBlanks()
{
    QFETCH(QByteArray, raw);
    QFETCH(QString, shown);
    const StripListFileRead read = readStripListFile(fileWithLastName(raw));
    QVERIFY2(read.file.has_value(), qPrintable(read.failure));
    QCOMPARE((*read.file->competitors)[0].lastName, shown);
}

QTEST_GUILESS_MAIN(TestStripListFile)
#include "tst_striplistfile.moc"
