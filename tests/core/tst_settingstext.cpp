/*
 * Checks the text layer beneath the settings files. It covers a field reader that splits on commas
 * and line ends with optional quoting, a line reader that returns lines unchanged, and a writer
 * that emits quoted or plain CRLF lines. It also covers number recognition and half-to-even
 * rounding. allFields drains a field reader into a list, so each row compares every field at once.
 */
#include "core/app/settingstext.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestSettingsText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsFields_data();
    void readsFields();
    void readsLinesUnchanged();
    void writerQuotesValuesOnly();
    void writtenValuesReadBackExactly_data();
    void writtenValuesReadBackExactly();
    void recognisesNumbers_data();
    void recognisesNumbers();
    void roundsHalfToEven_data();
    void roundsHalfToEven();
};

static QStringList allFields(const QByteArray &bytes)
{
    QStringList fields;
    SettingsFieldReader reader(bytes);
    // next() returns nullopt once the data is used up, which ends the loop, so an empty input
    // yields no fields.
    while (const std::optional<QString> field = reader.next())
        fields.append(*field);
    return fields;
}

void TestSettingsText::readsFields_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("fields");

    QTest::newRow("empty file") << QByteArray() << QStringList();
    QTest::newRow("comma and line end separate")
        << QByteArray("a,b\r\nc\r\n") << QStringList{u"a"_s, u"b"_s, u"c"_s};
    QTest::newRow("no line end after the last field") << QByteArray("a,b") << QStringList{u"a"_s, u"b"_s};
    // Leading blanks and tabs are skipped and trailing ones cut, but blanks inside a field stay.
    QTest::newRow("blanks before skipped, trailing removed")
        << QByteArray("  a b  ,\tc \r\n") << QStringList{u"a b"_s, u"c"_s};
    QTest::newRow("quoted field keeps commas and blanks")
        << QByteArray("\" Hall A, 2 \"\r\n") << QStringList{u" Hall A, 2 "_s};
    // Anything between a closing quote and the next separator is discarded.
    QTest::newRow("text after closing quote is dropped")
        << QByteArray("\"ab\"cd,e\r\n") << QStringList{u"ab"_s, u"e"_s};
    QTest::newRow("unterminated quote runs to the end") << QByteArray("\"ab,c") << QStringList{u"ab,c"_s};
    QTest::newRow("quote inside an unquoted field is kept")
        << QByteArray("ab\"c\r\n") << QStringList{u"ab\"c"_s};
    QTest::newRow("empty fields") << QByteArray(",,\r\n") << QStringList{u""_s, u""_s, u""_s};
    QTest::newRow("a blank line is an empty field")
        << QByteArray("a\r\n\r\nb\r\n") << QStringList{u"a"_s, u""_s, u"b"_s};
    // CR, LF and CRLF each end a line, so CRLF counts as one break, not two.
    QTest::newRow("lone CR and lone LF end lines too")
        << QByteArray("a\rb\nc") << QStringList{u"a"_s, u"b"_s, u"c"_s};
    // 0x80 must decode to the euro sign, which Latin-1 would not give.
    QTest::newRow("8-bit text is Windows-1252")
        << QByteArray("C\xf4te d'Ivoire,\x80") << QStringList{u"Côte d'Ivoire"_s, u"€"_s};
}

void TestSettingsText::readsFields()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, fields);
    QCOMPARE(allFields(bytes), fields);
}

void TestSettingsText::readsLinesUnchanged()
{
    // Quotes, commas and surrounding blanks are all kept, because the line reader never splits
    // fields.
    SettingsLineReader reader(QByteArrayView("\"France\", or not\r\n  two  \r\n\r\nlast"));
    QCOMPARE(reader.next(), std::optional<QString>(u"\"France\", or not"_s));
    QCOMPARE(reader.next(), std::optional<QString>(u"  two  "_s));
    QCOMPARE(reader.next(), std::optional<QString>(u""_s));
    QCOMPARE(reader.next(), std::optional<QString>(u"last"_s));
    // atEnd turns true after the last line even though that line had no line end, and a further
    // next() gives nullopt.
    QVERIFY(reader.atEnd());
    QCOMPARE(reader.next(), std::nullopt);
}

void TestSettingsText::writerQuotesValuesOnly()
{
    SettingsTextWriter writer;
    writer.valueLine(u"buzz1.wav");
    writer.valueLine(u"7");
    writer.plainLine(u"Côte d'Ivoire, West");
    // valueLine wraps its text in quotes and plainLine does not. Both end with CRLF and encode ô
    // as the single byte 0xF4.
    QCOMPARE(writer.bytes(), QByteArray("\"buzz1.wav\"\r\n\"7\"\r\nC\xf4te d'Ivoire, West\r\n"));
}

void TestSettingsText::writtenValuesReadBackExactly_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << u"ding.wav"_s;
    QTest::newRow("comma and blanks") << u"  Strip 3, Hall B  "_s;
    // An empty value written quoted reads back as one empty field, not as nothing.
    QTest::newRow("empty") << u""_s;
    QTest::newRow("accented") << u"Mêlée"_s;
}

void TestSettingsText::writtenValuesReadBackExactly()
{
    QFETCH(QString, value);
    SettingsTextWriter writer;
    writer.valueLine(value);
    // Writing the value twice checks that the line end between values separates them and leaks
    // into neither.
    writer.valueLine(value);
    QCOMPARE(allFields(writer.bytes()), (QStringList{value, value}));
}

void TestSettingsText::recognisesNumbers_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("value");

    QTest::newRow("digit") << u"7"_s << true << 7.0;
    QTest::newRow("blanks around") << u" 10 "_s << true << 10.0;
    QTest::newRow("negative") << u"-20"_s << true << -20.0;
    QTest::newRow("decimal") << u"6.5"_s << true << 6.5;
    // The whole field, apart from surrounding blanks, must be a number: exponents count, but
    // "inf", a second point or a file-name suffix do not.
    QTest::newRow("exponent") << u"1e1"_s << true << 10.0;
    QTest::newRow("file name") << u"buzz1.wav"_s << false << 0.0;
    QTest::newRow("digits file name") << u"123.wav"_s << false << 0.0;
    QTest::newRow("empty") << u""_s << false << 0.0;
    QTest::newRow("infinity") << u"inf"_s << false << 0.0;
    QTest::newRow("two points") << u"1.2.3"_s << false << 0.0;
}

void TestSettingsText::recognisesNumbers()
{
    QFETCH(QString, field);
    QFETCH(bool, isNumber);
    QFETCH(double, value);
    const std::optional<double> number = readNumber(field);
    QCOMPARE(number.has_value(), isNumber);
    if (isNumber)
        QCOMPARE(*number, value);
}

void TestSettingsText::roundsHalfToEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("rounded");
    QTest::newRow("6.5") << 6.5 << 6.0;
    QTest::newRow("7.5") << 7.5 << 8.0;
    QTest::newRow("-2.5") << -2.5 << -2.0;
    QTest::newRow("-3.5") << -3.5 << -4.0;
    // Only exact halves go to the even neighbour, so 6.51 rounds up as usual.
    QTest::newRow("6.51") << 6.51 << 7.0;
    QTest::newRow("-0.4") << -0.4 << 0.0;
}

void TestSettingsText::roundsHalfToEven()
{
    QFETCH(double, value);
    QFETCH(double, rounded);
    QCOMPARE(roundHalfEven(value), rounded);
}

QTEST_GUILESS_MAIN(TestSettingsText)
#include "tst_settingstext.moc"
