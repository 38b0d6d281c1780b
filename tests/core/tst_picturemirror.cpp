/*
 * Checks the picture mirror. At each supported depth and for each mirror code, rotatePicture must
 * give the same bytes as QImage::mirrored, and the same result as reading the pixels, mirroring
 * them with mirrorPixels and writing them back. A read error must leave the target as it was. The
 * flip boxes' two flags must map to a code and back. Pictures come from randomPicture with fixed
 * seeds, so each data row is repeatable.
 */
#include "core/pictures/picturemirror.h"
#include "core/pictures/systempalette.h"
#include "support/drawnpicture.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

// Registers MirrorCode with Qt's meta-type system, which QTest::addColumn and QFETCH need for a
// column of that type.
Q_DECLARE_METATYPE(MirrorCode)

namespace {

// A picture at a depth with random pixels; at 8 bits, random entries of the
// system palette.
QImage randomPicture(int depth, QSize size, quint32 seed)
{
    // bitmapFormat gives the QImage format for the depth; at 8 bits the colour table is set before
    // any index is written.
    QImage image(size, bitmapFormat(depth));
    QRandomGenerator random(seed);
    if (depth == 8)
        image.setColorTable(SystemPalette::standardEntries());
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            if (depth == 8)
                image.setPixel(x, y, random.bounded(256));
            else
                image.setPixel(x, y, random.generate() | 0xff000000);
        }
    }
    return image;
}

} // namespace

class TestPictureMirror : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mirrorsAtEveryDepth_data();
    void mirrorsAtEveryDepth();
    void mirrorsPixelPlaces_data();
    void mirrorsPixelPlaces();
    void readErrorEndsIt();
    void codeOfTheFlipBoxes_data();
    void codeOfTheFlipBoxes();
    void copyOfThePictureGivesThePixelsOfTheMirror_data();
    void copyOfThePictureGivesThePixelsOfTheMirror();
};

void TestPictureMirror::mirrorsAtEveryDepth_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<MirrorCode>("code");
    QTest::addColumn<QSize>("size");

    // The names 0, 90, 180 and 270 label the rows: "90" mirrors left to right and "180" top to
    // bottom, as mirrorsPixelPlaces also checks.
    const std::pair<MirrorCode, const char *> codes[] = {{MirrorCode::Copy, "0"},
                                                         {MirrorCode::LeftRight, "90"},
                                                         {MirrorCode::TopBottom, "180"},
                                                         {MirrorCode::Both, "270"}};
    for (int depth : {8, 15, 16, 24, 32}) {
        for (const auto &[code, name] : codes) {
            // An odd width, so device rows and QImage rows are padded
            // differently; and the single pixel that every code keeps.
            QTest::addRow("%d bits, %s, 7x4", depth, name) << depth << code << QSize(7, 4);
            QTest::addRow("%d bits, %s, 1x1", depth, name) << depth << code << QSize(1, 1);
        }
    }
}

void TestPictureMirror::mirrorsAtEveryDepth()
{
    QFETCH(int, depth);
    QFETCH(MirrorCode, code);
    QFETCH(QSize, size);

    SystemPalette palette;
    // The seed mixes depth and code, so each row draws its own repeatable pixels.
    QImage source = randomPicture(depth, size, quint32(depth * 1000 + int(code)));
    const bool leftRight = code == MirrorCode::LeftRight || code == MirrorCode::Both;
    const bool topBottom = code == MirrorCode::TopBottom || code == MirrorCode::Both;
    // Qt's own mirror gives the expected picture; Both sets both flags.
    const QImage expected = source.mirrored(leftRight, topBottom);
    // The target had another size and depth before.
    QImage target(3, 9, QImage::Format_ARGB32);
    target.fill(Qt::green);

    QCOMPARE(rotatePicture(source, target, code, palette), std::nullopt);
    QCOMPARE(target.size(), size);
    QCOMPARE(target.format(), source.format());
    // Byte for byte as Qt mirrors it, and opaque where it is drawn.
    const QImage drawn = testpictures::drawnOverTransparent(target);
    for (int y = 0; y < size.height(); ++y) {
        // Only width times bytes per pixel are compared, which leaves row padding out: at 24 bits
        // a 7-pixel row holds 21 bytes, and QImage pads it to 24.
        QVERIFY(std::memcmp(target.constScanLine(y), expected.constScanLine(y),
                            std::size_t(size.width() * target.depth() / 8)) == 0);
        for (int x = 0; x < size.width(); ++x) {
            QCOMPARE(target.pixel(x, y), expected.pixel(x, y));
            QCOMPARE(drawn.pixel(x, y), expected.pixel(x, y));
        }
    }
}

void TestPictureMirror::mirrorsPixelPlaces_data()
{
    QTest::addColumn<MirrorCode>("code");
    QTest::addColumn<QList<int>>("order");

    // A 2 x 2 picture A B / C D, read row by row after the mirror.
    QTest::newRow("0 copies") << MirrorCode::Copy << QList<int>{0, 1, 2, 3};
    QTest::newRow("90 swaps left and right") << MirrorCode::LeftRight << QList<int>{1, 0, 3, 2};
    QTest::newRow("180 swaps top and bottom") << MirrorCode::TopBottom << QList<int>{2, 3, 0, 1};
    QTest::newRow("270 swaps both") << MirrorCode::Both << QList<int>{3, 2, 1, 0};
}

void TestPictureMirror::mirrorsPixelPlaces()
{
    QFETCH(MirrorCode, code);
    QFETCH(QList<int>, order);

    PixelArray source(2, 2);
    for (int i = 0; i < 4; ++i)
        source(i % 2, i / 2) = {quint8(i), quint8(10 + i), quint8(20 + i)};
    const PixelArray mirrored = mirrorPixels(source, code);
    QCOMPARE(mirrored.width(), 2);
    QCOMPARE(mirrored.height(), 2);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(mirrored(i % 2, i / 2), source(order[i] % 2, order[i] / 2));
}

void TestPictureMirror::readErrorEndsIt()
{
    SystemPalette palette;
    // A 1-bit picture is outside the supported depths, so the call must fail with the invalid-bits
    // error and a text naming the depth.
    QImage source(4, 4, QImage::Format_Mono);
    QImage target(2, 2, QImage::Format_RGB32);
    target.fill(Qt::red);
    const QImage before = target.copy();
    const auto error = rotatePicture(source, target, MirrorCode::Both, palette);
    QVERIFY(error);
    QCOMPARE(error->number, kInvalidBitsPerPixelError);
    QCOMPARE(error->description, u"Invalid number of bits per pixel: 1"_s);
    // The target keeps its old size and red pixels: a failed read must leave it untouched.
    QCOMPARE(target, before);
}

void TestPictureMirror::copyOfThePictureGivesThePixelsOfTheMirror_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("ownTable"); // 8 bits: a table of the picture's own, not the system palette
    for (int depth : {8, 15, 16, 24, 32})
        QTest::addRow("%d bits", depth) << depth << false;
    QTest::newRow("8 bits, a table of its own") << 8 << true;
}

void TestPictureMirror::copyOfThePictureGivesThePixelsOfTheMirror()
{
    QFETCH(int, depth);
    QFETCH(bool, ownTable);

    SystemPalette palette;
    QImage source = randomPicture(depth, QSize(9, 5), quint32(depth));
    if (ownTable) {
        QList<QRgb> table = SystemPalette::standardEntries();
        // Reversing the standard entries keeps the colours but moves them to other indices, so
        // this row's table no longer equals the system palette.
        std::reverse(table.begin(), table.end());
        source.setColorTable(table);
    }
    // What a read, the mirror of the pixels and a write give.
    PixelArray read;
    int readDepth = 0;
    // readDepth comes back from the read and goes to the write, so the expected picture has the
    // depth the reader chose.
    QCOMPARE(getBitmapPixels(source, read, readDepth, palette), std::nullopt);
    QImage expected;
    PixelArray mirrored = mirrorPixels(read, MirrorCode::Both);
    QCOMPARE(setBitmapPixels(expected, readDepth, mirrored, palette), std::nullopt);

    QImage target;
    QCOMPARE(rotatePicture(source, target, MirrorCode::Both, palette), std::nullopt);
    QCOMPARE(target.format(), expected.format());
    // The colour table must match too; with a table of its own this checks that both paths treat
    // the source's table alike.
    QCOMPARE(target.colorTable(), expected.colorTable());
    for (int y = 0; y < target.height(); ++y)
        QVERIFY(std::memcmp(target.constScanLine(y), expected.constScanLine(y),
                            std::size_t(target.width() * target.depth() / 8)) == 0);
}

void TestPictureMirror::codeOfTheFlipBoxes_data()
{
    QTest::addColumn<bool>("flipHorizontal");
    QTest::addColumn<bool>("flipVertical");
    QTest::addColumn<MirrorCode>("code");
    QTest::newRow("neither") << false << false << MirrorCode::Copy;
    QTest::newRow("horizontal") << true << false << MirrorCode::LeftRight;
    QTest::newRow("vertical") << false << true << MirrorCode::TopBottom;
    QTest::newRow("both") << true << true << MirrorCode::Both;
}

void TestPictureMirror::codeOfTheFlipBoxes()
{
    QFETCH(bool, flipHorizontal);
    QFETCH(bool, flipVertical);
    QFETCH(MirrorCode, code);
    QCOMPARE(mirrorCodeFor(flipHorizontal, flipVertical), code);
    // And back: the code says which mirrors it makes.
    QCOMPARE(mirrorsLeftRight(code), flipHorizontal);
    QCOMPARE(mirrorsTopBottom(code), flipVertical);
}

QTEST_GUILESS_MAIN(TestPictureMirror)
#include "tst_picturemirror.moc"
