// The capture window's video-size rows: aspect bands at their edges, the row
// text, which formats become rows, and reading a chosen row back.
#include "core/pictures/cameraformatcodes.h"
#include "core/pictures/capturesettings.h"
#include "core/pictures/videosizes.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

class TestVideoSizes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aspectLabel_data();
    void aspectLabel();
    void videoSizeRow_data();
    void videoSizeRow();
    void videoSizeRows_data();
    void videoSizeRows();
    void parseVideoSizeRow_data();
    void parseVideoSizeRow();
    void rowsReadBackAsTheirFormats();
    void rowToSelectAfterARebuild_data();
    void rowToSelectAfterARebuild();
    void storedTextsOfTheCaptureWindow_data();
    void storedTextsOfTheCaptureWindow();
};

void TestVideoSizes::aspectLabel_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("label");

    QTest::newRow("160x120") << 160 << 120 << u" (4:3)"_s;
    QTest::newRow("640x480") << 640 << 480 << u" (4:3)"_s;
    QTest::newRow("352x288") << 352 << 288 << u" (5:4)"_s;
    QTest::newRow("1280x1024") << 1280 << 1024 << u" (5:4)"_s;
    // Each band is open below and closed above, in single precision.
    QTest::newRow("exactly 1.2") << 1200 << 1000 << QString();
    // The ratio is width over height: 1300/1000 is 1.3, the top of the band above 1.2, so it still
    // reads 5:4, while 1200/1000 just above gets no label.
    QTest::newRow("exactly 1.3") << 1300 << 1000 << u" (5:4)"_s;
    QTest::newRow("exactly 1.4") << 1400 << 1000 << u" (4:3)"_s;
    QTest::newRow("exactly 1.5") << 720 << 480 << u" (3:2)"_s;
    // 1.55 falls in a gap: 1.5 still reads 3:2 and 1.6 has no label, so the 3:2 band is closed at
    // 1.5 and the 5:3 band opens only above 1.6.
    QTest::newRow("between 1.5 and 1.6") << 1550 << 1000 << QString();
    QTest::newRow("exactly 1.6") << 1280 << 800 << QString();
    // 800/480 is about 1.667, inside the band that runs above 1.6 up to 1.7 and reads 5:3.
    QTest::newRow("800x480") << 800 << 480 << u" (5:3)"_s;
    QTest::newRow("exactly 1.7") << 1700 << 1000 << u" (5:3)"_s;
    QTest::newRow("1280x720") << 1280 << 720 << u" (16:9)"_s;
    QTest::newRow("1920x1080") << 1920 << 1080 << u" (16:9)"_s;
    // 1280x720 and 1920x1080 give about 1.778, and 1.85 is still 16:9; the 2:1 band ends at 2.15,
    // so 2160/1000 gives an empty label.
    QTest::newRow("exactly 1.85") << 1850 << 1000 << u" (16:9)"_s;
    QTest::newRow("exactly 2.15") << 2150 << 1000 << u" (2:1)"_s;
    QTest::newRow("above 2.15") << 2160 << 1000 << QString();
    // A ratio of 1 lies below every band, and a zero width or height gives an empty label rather
    // than a ratio.
    QTest::newRow("square") << 480 << 480 << QString();
    QTest::newRow("height 0") << 640 << 0 << QString();
    QTest::newRow("width 0") << 0 << 480 << QString();
}

void TestVideoSizes::aspectLabel()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, label);
    QCOMPARE(::aspectLabel(width, height), label);
}

void TestVideoSizes::videoSizeRow_data()
{
    QTest::addColumn<CameraFormat>("format");
    QTest::addColumn<QString>("row");

    // A row is width x height x rounded frame rate, then the aspect label, then a comma and the
    // format code.
    QTest::newRow("whole rate") << CameraFormat{640, 480, 16, 2} << u"640x480x16 (4:3),2"_s;
    // 29.97 rounds to 30, and the 7.5 below rounds up to 8, so halves go away from zero.
    QTest::newRow("NTSC rate rounds up") << CameraFormat{1280, 720, 29.97f, 14} << u"1280x720x30 (16:9),14"_s;
    QTest::newRow("half rate rounds away") << CameraFormat{352, 288, 7.5f, 18} << u"352x288x8 (5:4),18"_s;
    QTest::newRow("no label") << CameraFormat{1280, 800, 10, 19} << u"1280x800x10,19"_s;
    // A zero height loses only its label; the row is still built.
    QTest::newRow("height 0") << CameraFormat{640, 0, 30, 14} << u"640x0x30,14"_s;
    QTest::newRow("three-digit code") << CameraFormat{1920, 1080, 60, 123} << u"1920x1080x60 (16:9),123"_s;
}

void TestVideoSizes::videoSizeRow()
{
    QFETCH(CameraFormat, format);
    QFETCH(QString, row);
    QCOMPARE(::videoSizeRow(format), row);
}

void TestVideoSizes::videoSizeRows_data()
{
    QTest::addColumn<QList<CameraFormat>>("formats");
    QTest::addColumn<QStringList>("rows");

    const int notAPicture = CameraFormatCode::NotAPicture;
    QTest::newRow("none") << QList<CameraFormat>{} << QStringList{};
    QTest::newRow("order kept")
        << QList<CameraFormat>{{1280, 720, 30, 18}, {640, 480, 30, 18}, {160, 120, 15, 29}}
        << QStringList{u"1280x720x30 (16:9),18"_s, u"640x480x30 (4:3),18"_s, u"160x120x15 (4:3),29"_s};
    // The third format repeats the first and is dropped, and 320x240 keeps its place, so the first
    // copy of a row wins.
    QTest::newRow("a duplicate") << QList<CameraFormat>{{640, 480, 30, 18},
                                                        {320, 240, 30, 18},
                                                        {640, 480, 30, 18}}
                                 << QStringList{u"640x480x30 (4:3),18"_s, u"320x240x30 (4:3),18"_s};
    QTest::newRow("three equal") << QList<CameraFormat>{{640, 480, 30, 18},
                                                        {640, 480, 30, 18},
                                                        {640, 480, 30, 18}}
                                 << QStringList{u"640x480x30 (4:3),18"_s};
    // The row shows whole frames, so rates that round alike are one row.
    QTest::newRow("rates that round alike") << QList<CameraFormat>{{640, 480, 30, 18}, {640, 480, 29.97f, 18}}
                                            << QStringList{u"640x480x30 (4:3),18"_s};
    // Rows that differ only in their code stay apart, so duplicates are found on the whole text,
    // code included.
    QTest::newRow("differ only in code") << QList<CameraFormat>{{640, 480, 30, 18}, {640, 480, 30, 29}}
                                         << QStringList{u"640x480x30 (4:3),18"_s, u"640x480x30 (4:3),29"_s};
    QTest::newRow("code 7 left out") << QList<CameraFormat>{{640, 480, 30, notAPicture},
                                                            {320, 240, 30, 18},
                                                            {1280, 720, 30, notAPicture}}
                                     << QStringList{u"320x240x30 (4:3),18"_s};
    QTest::newRow("only code 7") << QList<CameraFormat>{{640, 480, 30, notAPicture}} << QStringList{};
    QTest::newRow("code 107 is listed")
        << QList<CameraFormat>{{640, 480, 30, 107}} << QStringList{u"640x480x30 (4:3),107"_s};
    QTest::newRow("height 0 listed") << QList<CameraFormat>{{640, 0, 30, 18}}
                                     << QStringList{u"640x0x30,18"_s};
}

void TestVideoSizes::videoSizeRows()
{
    QFETCH(QList<CameraFormat>, formats);
    QFETCH(QStringList, rows);
    QCOMPARE(::videoSizeRows(formats), rows);
}

void TestVideoSizes::parseVideoSizeRow_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<std::optional<VideoSizeChoice>>("choice");

    using Choice = std::optional<VideoSizeChoice>;
    // Parsing takes the width and height before the first two 'x' separators and the code after
    // the comma; the rate and label are not read back.
    QTest::newRow("one-digit code") << u"640x480x16 (4:3),2"_s << Choice({640, 480, 2});
    QTest::newRow("two-digit code") << u"1280x720x30 (16:9),18"_s << Choice({1280, 720, 18});
    QTest::newRow("code 100") << u"1920x1080x60 (16:9),100"_s << Choice({1920, 1080, 100});
    QTest::newRow("code 1234") << u"1920x1080x60 (16:9),1234"_s << Choice({1920, 1080, 1234});
    QTest::newRow("height 0") << u"640x0x30,18"_s << Choice({640, 0, 18});
    // Rows with no comma still parse, with no code in the choice.
    QTest::newRow("initial 160x120") << u"160x120"_s << Choice({160, 120, std::nullopt});
    QTest::newRow("initial 640x480") << u"640x480"_s << Choice({640, 480, std::nullopt});
    QTest::newRow("empty") << QString() << Choice();
    // A missing width, a missing height or no 'x' at all gives no choice.
    QTest::newRow("no x") << u"640,18"_s << Choice();
    QTest::newRow("no width") << u"x480x30,18"_s << Choice();
    QTest::newRow("no height") << u"640xx30,18"_s << Choice();
    // A code that is not a number keeps the parsed size and leaves only the code empty.
    QTest::newRow("code not a number") << u"640x480x30,abc"_s << Choice({640, 480, std::nullopt});
}

void TestVideoSizes::parseVideoSizeRow()
{
    QFETCH(QString, row);
    QFETCH(std::optional<VideoSizeChoice>, choice);
    QCOMPARE(::parseVideoSizeRow(row), choice);
}

// Every row built from a format must parse back to that format's width, height and code; 99999
// shows a five-digit code survives the round trip.
void TestVideoSizes::rowsReadBackAsTheirFormats()
{
    const QList<CameraFormat> formats = {
        {160, 120, 30, 18}, {1280, 720, 29.97f, 29}, {1920, 1080, 60, 105},
        {640, 0, 30, 14},   {4096, 2160, 5, 99999},
    };
    const QStringList rows = ::videoSizeRows(formats);
    // The counts match only because these five formats give five different rows; otherwise the
    // duplicate would be dropped and index i would no longer pair rows with formats.
    QCOMPARE(rows.size(), formats.size());
    for (int i = 0; i < rows.size(); ++i) {
        const std::optional<VideoSizeChoice> choice = ::parseVideoSizeRow(rows[i]);
        QVERIFY2(choice, qPrintable(rows[i]));
        QCOMPARE(*choice, (VideoSizeChoice{formats[i].width, formats[i].height, formats[i].formatCode}));
    }
    // Each entry of kInitialVideoSizeRows must parse to a choice as well.
    for (const QString &row : kInitialVideoSizeRows)
        QVERIFY2(::parseVideoSizeRow(row), qPrintable(row));
}

void TestVideoSizes::rowToSelectAfterARebuild_data()
{
    QTest::addColumn<int>("selectedBefore");
    QTest::addColumn<int>("rowsBefore");
    QTest::addColumn<int>("rowsNow");
    QTest::addColumn<int>("row"); // -1: none
    // The earlier index is kept while the new list still has that row.
    QTest::newRow("same position") << 2 << 5 << 4 << 2;
    // Row 3 is gone from a list of 2, so the last row, 1, is chosen.
    QTest::newRow("shorter list takes its last") << 3 << 5 << 2 << 1;
    // With nothing selected the first row is taken, provided the earlier list had rows.
    QTest::newRow("nothing selected, first row") << -1 << 3 << 4 << 0;
    // With nothing selected and no rows before, nothing is chosen even though 4 rows are now
    // listed.
    QTest::newRow("nothing selected, nothing listed") << -1 << 0 << 4 << -1;
    // An empty new list gives no row whatever was selected.
    QTest::newRow("empty list") << 1 << 3 << 0 << -1;
}

void TestVideoSizes::rowToSelectAfterARebuild()
{
    QFETCH(int, selectedBefore);
    QFETCH(int, rowsBefore);
    QFETCH(int, rowsNow);
    QFETCH(int, row);
    QCOMPARE(videoSizeRowToSelect(selectedBefore, rowsBefore, rowsNow).value_or(-1), row);
}

void TestVideoSizes::storedTextsOfTheCaptureWindow_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("number");
    QTest::newRow("plain") << u"4560"_s << 4560;
    // Leading blanks are skipped before the digits.
    QTest::newRow("index as written") << u" 3"_s << 3;
    QTest::newRow("negative") << u"-120"_s << -120;
    // Reading stops at the first character that is not a digit, so "300twips" gives 300.
    QTest::newRow("trailing text") << u"300twips"_s << 300;
    // Text with no leading digits, and an empty text, give 0.
    QTest::newRow("no number") << u"left"_s << 0;
    QTest::newRow("empty") << QString() << 0;
    // A value beyond int clamps to the largest int instead of wrapping.
    QTest::newRow("too large") << u"99999999999"_s << std::numeric_limits<int>::max();
}

void TestVideoSizes::storedTextsOfTheCaptureWindow()
{
    QFETCH(QString, stored);
    QFETCH(int, number);
    QCOMPARE(leadingWholeNumber(stored), number);
}

// Builds a main with a non-GUI application that runs each private slot; the moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestVideoSizes)
#include "tst_videosizes.moc"
