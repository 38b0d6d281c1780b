// Which encoding a file written elsewhere is read in, and how text is made to
// fit the Windows-1252 files.
#include "core/app/cp1252.h"

#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(TextEncoding)

class TestTextEncoding final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void decodesAFile_data();
    void decodesAFile();
    void fitsTheCodePage_data();
    void fitsTheCodePage();
};

void TestTextEncoding::initTestCase()
{
    // As at start-up: the spelling rules are read on a thread of their own
    // while the first names are fitted.
    cp1252::prepareSpelling();
}

void TestTextEncoding::decodesAFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QString>("text");

    const auto utf8 = TextEncoding::Utf8;
    const auto cp = TextEncoding::Windows1252;
    QTest::newRow("UTF-8 without a mark")
        << "Zo\xc3\xab,Chlo\xc3\xa9,Fechtclub K\xc3\xb6ln\n"_ba << utf8 << u"Zoë,Chloé,Fechtclub Köln\n"_s;
    QTest::newRow("UTF-8 beyond the code page") << "\xc5\x81ukasz,\xc3\x85sa"_ba << utf8 << u"Łukasz,Åsa"_s;
    QTest::newRow("UTF-8 with its mark") << "\xef\xbb\xbfM\xc3\xbcller"_ba << utf8 << u"Müller"_s;
    QTest::newRow("a mark and plain ASCII") << "\xef\xbb\xbfSmith"_ba << utf8 << u"Smith"_s;
    // The same letters as Windows-1252: one byte each, never valid UTF-8.
    QTest::newRow("Windows-1252 accents") << "Zo\xeb,Chlo\xe9,K\xf6ln"_ba << cp << u"Zoë,Chloé,Köln"_s;
    QTest::newRow("Windows-1252 euro, quotes and dashes")
        << "\x80 \x93x\x94 \x96 \x97"_ba << cp << u"€ “x” – —"_s;
    QTest::newRow("a valid sequence beside an invalid byte")
        << "Caf\xc3\xa9 M\xfcller"_ba << cp << u"CafÃ© Müller"_s;
    QTest::newRow("an overlong form is no UTF-8") << "\xc0\xafx"_ba << cp << u"À¯x"_s;
    QTest::newRow("ASCII only") << "Smith,John\r\n"_ba << cp << u"Smith,John\r\n"_s;
    QTest::newRow("empty") << QByteArray() << cp << QString();
}

void TestTextEncoding::decodesAFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TextEncoding, encoding);
    QFETCH(QString, text);
    QCOMPARE(detectTextEncoding(bytes), encoding);
    QCOMPARE(decodeTextFile(bytes), text);
}

void TestTextEncoding::fitsTheCodePage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fitted");
    QTest::addColumn<bool>("replaced");

    QTest::newRow("Western European letters stay") << u"Åsa Müller €"_s << u"Åsa Müller €"_s << false;
    QTest::newRow("stroke") << u"Łukasz Wałęsa"_s << u"Lukasz Walesa"_s << true;
    QTest::newRow("accents the code page lacks") << u"Dvořák Őry Nguyễn"_s << u"Dvorák Ory Nguyen"_s << true;
    QTest::newRow("Croatian and Turkish") << u"Đurić Işık"_s << u"Duric Isik"_s << true;
    // Letters an editor stored decomposed are joined: nothing is lost.
    QTest::newRow("base letter and combining accent") << u"Chloe\u0301"_s << u"Chloé"_s << false;
    QTest::newRow("ligature") << u"\ufb01ve"_s << u"five"_s << true;
    // Other scripts are spelled in Latin letters, run by run; what the code
    // page holds around them keeps its accents and letter case.
    QTest::newRow("Chinese") << u"王伟"_s << u"wang wei"_s << true;
    QTest::newRow("Chinese beside Latin") << u"Wang 伟"_s << u"Wang wei"_s << true;
    QTest::newRow("Cyrillic") << u"Петров Иван"_s << u"Petrov Ivan"_s << true;
    QTest::newRow("Greek") << u"Παππάς"_s << u"Pappas"_s << true;
    QTest::newRow("Polish in a word of kept letters") << u"Świątek Müller"_s << u"Swiatek Müller"_s << true;
    QTest::newRow("Cyrillic beside kept letters") << u"Zoë Иван é"_s << u"Zoë Ivan é"_s << true;
    // The hard sign's spelling is a double quote, which no list file value
    // can hold.
    QTest::newRow("no double quote from a spelling") << u"Подъезд"_s << u"Pod'ezd"_s << true;
    // Only what has no Latin spelling becomes "?".
    QTest::newRow("outside the basic plane") << u"A\U0001F93AB"_s << u"A?B"_s << true;
    QTest::newRow("a sign without a spelling") << u"Li \u2603"_s << u"Li ?"_s << true;
    // Spelling is slow for Chinese: a text gets at most 128 characters
    // spelled, as many as a name could need.
    QTest::newRow("128 spelled") << QString(128, QChar(u'\u0434')) << QString(128, u'd') << true;
    QTest::newRow("a run longer than any name")
        << u"\u0434 "_s + QString(128, QChar(u'\u738b')) << u"d "_s + QString(128, u'?') << true;
    QTest::newRow("a lone accent") << u"\u0301x"_s << u"x"_s << true;
    QTest::newRow("empty") << QString() << QString() << false;
}

void TestTextEncoding::fitsTheCodePage()
{
    QFETCH(QString, text);
    QFETCH(QString, fitted);
    QFETCH(bool, replaced);
    bool lost = !replaced;
    const QString result = cp1252::fitted(text, &lost);
    QCOMPARE(result, fitted);
    QCOMPARE(lost, replaced);
    QVERIFY(cp1252::holds(result));
    QCOMPARE(cp1252::holds(text), text == fitted);
    // What fits is written and read back unchanged.
    QCOMPARE(cp1252::decode(cp1252::encode(result)), result);
}

QTEST_GUILESS_MAIN(TestTextEncoding)
#include "tst_textencoding.moc"
