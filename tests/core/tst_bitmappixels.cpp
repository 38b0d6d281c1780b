/*
 * Checks the conversion between QImage pictures and PixelArray triples in both directions at 8,
 * 15, 16, 24 and 32 bits per pixel, through getBitmapPixels and setBitmapPixels, which report
 * success as std::nullopt and failure as an error with number, description and source. Other tests
 * cover the device row layout from encodeDeviceRows and readDeviceRows, the errors for refused
 * depths and palettes, and PaletteMatcher's nearest-colour lookups. Each test builds its own
 * SystemPalette, so no state is shared between tests. Seeded random pictures from randomPicture
 * drive the round-trip tests, which compare every stored byte as well as every colour.
 */
#include "core/pictures/bitmappixels.h"
#include "core/pictures/systempalette.h"
#include "support/drawnpicture.h"

#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;

// Registers PixelTriple with the meta-type system so it can be a QTest data column; the rows below
// show its fields in blue, green, red order.
Q_DECLARE_METATYPE(PixelTriple)

namespace {

// A picture at a depth whose every pixel holds random bits, the spare bit
// of 15-bit pixels and the spare byte of 32-bit pixels excepted (QImage
// keeps them 0 and FF).
QImage randomPicture(int depth, int width, int height, quint32 seed, const QList<QRgb> &table)
{
    // bitmapFormat gives the QImage format for a depth; only the 8-bit indexed format needs the
    // colour table set below.
    QImage image(width, height, bitmapFormat(depth));
    if (depth == 8)
        image.setColorTable(table);
    // A fixed seed makes the same picture on every run, so a failing row can be reproduced.
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        uchar *line = image.scanLine(y);
        // Every byte of the line is filled, padding included; at 8 bits the bound keeps each index
        // inside the table so every pixel names an entry.
        for (int i = 0; i < image.bytesPerLine(); ++i)
            line[i] = uchar(random.bounded(depth == 8 ? int(table.size()) : 256));
        // The spare bits are forced after the random fill: the top bit of each 15-bit pixel is
        // cleared and the top byte of each 32-bit pixel is set.
        for (int x = 0; x < width; ++x) {
            if (depth == 15)
                reinterpret_cast<quint16 *>(line)[x] &= 0x7fff;
            else if (depth == 32)
                reinterpret_cast<QRgb *>(line)[x] |= 0xff000000;
        }
    }
    return image;
}

// Returns only the pixel bytes of row y, leaving out QImage's line padding; image.depth() is 16
// for RGB555, so a 7-pixel 15-bit row gives 7 * 16 / 8 = 14 bytes.
QByteArray pixelBytes(const QImage &image, int y)
{
    return QByteArray(reinterpret_cast<const char *>(image.constScanLine(y)),
                      image.width() * image.depth() / 8);
}

} // namespace

class TestBitmapPixels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsEachDepth_data();
    void readsEachDepth();
    void writeClamps_data();
    void writeClamps();
    void rowsArePaddedToEven();
    void spareByteIsZeroOnlyInDeviceRows();
    void refusesDepths_data();
    void refusesDepths();
    void readThenWriteChangesNothing_data();
    void readThenWriteChangesNothing();
    void eightBitsReadThroughTheSystemPalette();
    void eightBitsWriteTheNearestEntry();
    void paletteThatCannotBeGiven();
    void rememberedMatchesAgreeWithTheSearch();
};

// Each row gives a picture, the depth getBitmapPixels must report for it and the triple expected
// at pixel (0, 0).
void TestBitmapPixels::readsEachDepth_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<int>("depth");
    QTest::addColumn<PixelTriple>("first");

    QImage white16(2, 1, QImage::Format_RGB16);
    white16.fill(Qt::white);
    // White fills every field, so the 5-6-5 layout reads as 31, 63, 31 and the 15-bit layout as 31
    // in each field.
    QTest::newRow("16-bit white is FFFF") << white16 << 16 << PixelTriple{31, 63, 31};
    QImage white15(2, 1, QImage::Format_RGB555);
    white15.fill(Qt::white);
    QTest::newRow("15-bit white is 7FFF") << white15 << 15 << PixelTriple{31, 31, 31};

    // Raw fields: red 17 in bits 11 to 15, green 45 in bits 5 to 10, blue 3 in bits 0 to 4; the
    // expected triple lists blue first.
    QImage bits16(1, 1, QImage::Format_RGB16);
    *reinterpret_cast<quint16 *>(bits16.scanLine(0)) = (17 << 11) | (45 << 5) | 3;
    QTest::newRow("16-bit fields") << bits16 << 16 << PixelTriple{3, 45, 17};
    QImage bits15(1, 1, QImage::Format_RGB555);
    *reinterpret_cast<quint16 *>(bits15.scanLine(0)) = (17 << 10) | (29 << 5) | 3;
    QTest::newRow("15-bit fields") << bits15 << 15 << PixelTriple{3, 29, 17};

    QImage rgb24(1, 1, QImage::Format_BGR888);
    rgb24.setPixel(0, 0, qRgb(200, 100, 50));
    QTest::newRow("24 bits") << rgb24 << 24 << PixelTriple{50, 100, 200};
    QImage rgb32(1, 1, QImage::Format_RGB32);
    rgb32.setPixel(0, 0, qRgb(200, 100, 50));
    QTest::newRow("32 bits") << rgb32 << 32 << PixelTriple{50, 100, 200};

    QImage indexed(1, 1, QImage::Format_Indexed8);
    indexed.setColorTable(SystemPalette::standardEntries());
    // Index 193 is expected to read as cube levels times 51: red 5 gives 255, green 2 gives 102,
    // blue 1 gives 51.
    indexed.setPixel(0, 0, 5 * 36 + 2 * 6 + 1); // cube entry r 5, g 2, b 1
    QTest::newRow("8 bits") << indexed << 8 << PixelTriple{51, 102, 255};
}

void TestBitmapPixels::readsEachDepth()
{
    QFETCH(QImage, image);
    QFETCH(int, depth);
    QFETCH(PixelTriple, first);

    SystemPalette palette;
    PixelArray pixels;
    int readDepth = 0;
    // Success is std::nullopt; the call also sets readDepth and sizes pixels to the picture.
    QCOMPARE(getBitmapPixels(image, pixels, readDepth, palette), std::nullopt);
    QCOMPARE(readDepth, depth);
    QCOMPARE(pixels.width(), image.width());
    QCOMPARE(pixels.height(), image.height());
    QCOMPARE(pixels(0, 0), first);
}

// The kept column is what the caller's array holds after writing, so clamping is seen both in the
// array and in the stored bits.
void TestBitmapPixels::writeClamps_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<PixelTriple>("given");
    QTest::addColumn<PixelTriple>("kept");
    QTest::addColumn<quint32>("stored"); // the picture's first pixel as Qt keeps it

    // Green 40 overflows the 5-bit field and is clamped to 31, stored as 31 << 5; the 6-bit green
    // field at 16 bits keeps 40.
    QTest::newRow("green 40 at 15 bits")
        << 15 << PixelTriple{0, 40, 0} << PixelTriple{0, 31, 0} << quint32(31 << 5);
    QTest::newRow("green 40 at 16 bits")
        << 16 << PixelTriple{0, 40, 0} << PixelTriple{0, 40, 0} << quint32(40 << 5);
    QTest::newRow("all 255 at 15 bits")
        << 15 << PixelTriple{255, 255, 255} << PixelTriple{31, 31, 31} << 0x7fffu;
    QTest::newRow("all 255 at 16 bits")
        << 16 << PixelTriple{255, 255, 255} << PixelTriple{31, 63, 31} << 0xffffu;
    QTest::newRow("in range at 16 bits")
        << 16 << PixelTriple{7, 33, 21} << PixelTriple{7, 33, 21} << quint32((21 << 11) | (33 << 5) | 7);
    // Nothing to clamp at 32 bits; Qt's RGB32 wants FF in the spare byte.
    QTest::newRow("32 bits keep FF spare")
        << 32 << PixelTriple{50, 100, 200} << PixelTriple{50, 100, 200} << 0xFFC86432u;
}

void TestBitmapPixels::writeClamps()
{
    QFETCH(int, depth);
    QFETCH(PixelTriple, given);
    QFETCH(PixelTriple, kept);
    QFETCH(quint32, stored);

    SystemPalette palette;
    PixelArray pixels(1, 1);
    pixels(0, 0) = given;
    QImage image;
    QCOMPARE(setBitmapPixels(image, depth, pixels, palette), std::nullopt);
    // setBitmapPixels writes the clamped values back into the caller's array.
    QCOMPARE(pixels(0, 0), kept);
    QCOMPARE(image.format(), bitmapFormat(depth));
    // A 32-bit pixel is read as four bytes; the 15- and 16-bit pixels as one 16-bit word.
    if (depth == 32)
        QCOMPARE(*reinterpret_cast<const quint32 *>(image.constScanLine(0)), stored);
    else
        QCOMPARE(*reinterpret_cast<const quint16 *>(image.constScanLine(0)), quint16(stored));

    // What was stored reads back as what the caller's array now holds.
    PixelArray back;
    int readDepth = 0;
    QCOMPARE(getBitmapPixels(image, back, readDepth, palette), std::nullopt);
    QCOMPARE(readDepth, depth);
    QCOMPARE(back(0, 0), kept);
}

void TestBitmapPixels::rowsArePaddedToEven()
{
    // Three 24-bit pixels: 9 bytes of pixels, a device row of 10, while
    // QImage pads the same row to 12.
    PixelArray pixels(3, 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x)
            pixels(x, y) = {quint8(10 * x + y), quint8(100 + x), quint8(200 + y)};
    }
    DeviceRows rows;
    // Each device row is 9 pixel bytes plus one pad byte, 10 in all, so two rows take 20.
    QCOMPARE(encodeDeviceRows(24, pixels, nullptr, rows), std::nullopt);
    QCOMPARE(rows.bytesPerRow, 10);
    QCOMPARE(rows.bytes.size(), 20);
    // Byte 9 is row 0's pad byte and must be zero.
    QCOMPARE(rows.bytes.at(9), '\0');
    // Row 1 starts at byte 10; pixel (0, 1) is {1, 100, 201}, giving bytes 01 64 C9.
    QCOMPARE(rows.bytes.mid(10, 3), QByteArray("\x01\x64\xc9", 3));

    SystemPalette palette;
    QImage image;
    QCOMPARE(setBitmapPixels(image, 24, pixels, palette), std::nullopt);
    QCOMPARE(image.bytesPerLine(), 12);
    // Pixel (2, 1) is {21, 102, 201} in blue, green, red order, so Qt shows it as red 201, green
    // 102, blue 21.
    QCOMPARE(image.pixel(2, 1), qRgb(201, 102, 21));
    // readDeviceRows drops QImage's 12-byte line padding and returns the same 10-byte rows
    // encodeDeviceRows made.
    const DeviceRows read = readDeviceRows(image);
    QCOMPARE(read.bytesPerRow, 10);
    QCOMPARE(read.bytes, rows.bytes);

    // Three 8-bit pixels take 3 bytes, rounded up to 4; 15-bit pixels take 2 bytes each, 6 already
    // even; 32 bits give 12.
    QCOMPARE(deviceBytesPerRow(8, 3), 4);
    QCOMPARE(deviceBytesPerRow(15, 3), 6);
    QCOMPARE(deviceBytesPerRow(32, 3), 12);
}

void TestBitmapPixels::spareByteIsZeroOnlyInDeviceRows()
{
    QImage image = randomPicture(32, 5, 3, 7, {});
    const QImage before = image.copy();
    SystemPalette palette;
    PixelArray pixels;
    int depth = 0;
    QCOMPARE(getBitmapPixels(image, pixels, depth, palette), std::nullopt);
    DeviceRows rows;
    QCOMPARE(encodeDeviceRows(depth, pixels, nullptr, rows), std::nullopt);
    // Byte 3 of each four-byte pixel is the spare byte.
    for (int i = 3; i < rows.bytes.size(); i += 4)
        QCOMPARE(rows.bytes.at(i), '\0');
    // Read from a picture, whose spare bytes are FF, the rows hold 0 too.
    QCOMPARE(readDeviceRows(image).bytes, rows.bytes);

    // Written into the picture, the spare byte is what Qt's RGB32 wants, so
    // the pixels are opaque wherever Qt draws them, also by a plain copy
    // onto a premultiplied surface.
    QCOMPARE(setBitmapPixels(image, depth, pixels, palette), std::nullopt);
    QCOMPARE(readDeviceRows(image).bytes, rows.bytes);
    const QImage drawn = testpictures::drawnOverTransparent(image);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            // The top byte of each stored pixel must be FF, whatever the device rows held.
            QCOMPARE(reinterpret_cast<const quint32 *>(image.constScanLine(y))[x] >> 24, 0xFFu);
            QCOMPARE(image.pixel(x, y), before.pixel(x, y));
            QCOMPARE(drawn.pixel(x, y), before.pixel(x, y));
        }
    }
}

// The depth column is what getBitmapPixels must report even when it refuses: 1 for a mono picture,
// 32 for ARGB32 and 0 for a null image.
void TestBitmapPixels::refusesDepths_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<int>("depth");

    QTest::newRow("1 bit") << QImage(4, 4, QImage::Format_Mono) << 1;
    // 32 bits, but alpha that the device layout has no place for.
    QTest::newRow("ARGB32") << QImage(4, 4, QImage::Format_ARGB32) << 32;
    QTest::newRow("no picture") << QImage() << 0;
}

void TestBitmapPixels::refusesDepths()
{
    QFETCH(QImage, image);
    QFETCH(int, depth);

    SystemPalette palette;
    PixelArray pixels(2, 2);
    // Starting at -1 shows the call writes the depth even on failure.
    int readDepth = -1;
    const auto error = getBitmapPixels(image, pixels, readDepth, palette);
    QVERIFY(error);
    QCOMPARE(error->number, -2147220503);
    QCOMPARE(error->description, u"Invalid number of bits per pixel: "_s + QString::number(depth));
    QCOMPARE(error->source, u"DDBHelper.GetBitmapPixels"_s);
    QCOMPARE(readDepth, depth);
    // On refusal the caller's array keeps its earlier 2 by 2 size.
    QCOMPARE(pixels.width(), 2);
}

void TestBitmapPixels::readThenWriteChangesNothing_data()
{
    QTest::addColumn<int>("depth");
    for (int depth : {8, 15, 16, 24, 32})
        QTest::addRow("%d bits", depth) << depth;
}

void TestBitmapPixels::readThenWriteChangesNothing()
{
    QFETCH(int, depth);

    // Entry 7 repeats entry 3: a pixel of either index reads as the same
    // colour and is written back as the first of the two.
    QList<QRgb> table = SystemPalette::standardEntries();
    table[7] = table[3];
    SystemPalette palette(table);
    // The depth doubles as the seed, so each row has its own repeatable picture.
    QImage image = randomPicture(depth, 7, 5, quint32(depth), table);
    const QImage before = image.copy();

    PixelArray pixels;
    int readDepth = 0;
    QCOMPARE(getBitmapPixels(image, pixels, readDepth, palette), std::nullopt);
    QCOMPARE(readDepth, depth);
    const PixelArray read = pixels;
    QCOMPARE(setBitmapPixels(image, readDepth, pixels, palette), std::nullopt);
    // Values read from a picture are already in range, so writing them back clamps nothing.
    QCOMPARE(pixels, read);
    QCOMPARE(image.format(), before.format());
    QCOMPARE(image.size(), before.size());

    // Every stored byte comes back, the spare ones of 15 and 32 bits included.
    for (int y = 0; y < image.height(); ++y) {
        // At 8 bits a pixel of index 7 is stored back as 3, so bytes can differ there and only
        // colours and other indices are compared.
        if (depth != 8)
            QCOMPARE(pixelBytes(image, y), pixelBytes(before, y));
        for (int x = 0; x < image.width(); ++x) {
            QCOMPARE(image.pixel(x, y), before.pixel(x, y));
            if (depth == 8 && before.pixelIndex(x, y) != 7)
                QCOMPARE(image.pixelIndex(x, y), before.pixelIndex(x, y));
        }
    }
}

void TestBitmapPixels::eightBitsReadThroughTheSystemPalette()
{
    // An 8-bit device picture holds indices into the display's palette,
    // whatever table the picture carried.
    QImage image(2, 1, QImage::Format_Indexed8);
    image.setColorTable({qRgb(1, 2, 3), qRgb(4, 5, 6)});
    image.setPixel(0, 0, 0);
    image.setPixel(1, 0, 1);
    SystemPalette palette({qRgb(10, 20, 30), qRgb(40, 50, 60), qRgb(70, 80, 90)});

    PixelArray pixels;
    int depth = 0;
    QCOMPARE(getBitmapPixels(image, pixels, depth, palette), std::nullopt);
    // Reading replaces the picture's own table with the palette's entries.
    QCOMPARE(image.colorTable(), palette.entries());
    // Index 0 reads through palette entry qRgb(10, 20, 30), giving the triple {30, 20, 10}.
    QCOMPARE(pixels(0, 0), (PixelTriple{30, 20, 10}));
    QCOMPARE(pixels(1, 0), (PixelTriple{60, 50, 40}));
}

void TestBitmapPixels::eightBitsWriteTheNearestEntry()
{
    SystemPalette palette({qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(250, 250, 250)});
    PixelArray pixels(3, 1);
    pixels(0, 0) = {10, 20, 200};   // reddish
    pixels(1, 0) = {200, 10, 10};   // bluish
    pixels(2, 0) = {255, 255, 255}; // white, nearest the light grey

    // A picture without a colour table takes the system palette.
    QImage fresh(1, 1, QImage::Format_RGB32);
    // Writing at depth 8 turns an RGB32 picture into Indexed8.
    QCOMPARE(setBitmapPixels(fresh, 8, pixels, palette), std::nullopt);
    QCOMPARE(fresh.format(), QImage::Format_Indexed8);
    QCOMPARE(fresh.colorTable(), palette.entries());
    // Red 200 is nearest entry 1, pure red; the next pixel, blue 200, is nearest entry 2.
    QCOMPARE(fresh.pixelIndex(0, 0), 1);
    QCOMPARE(fresh.pixelIndex(1, 0), 2);
    QCOMPARE(fresh.pixelIndex(2, 0), 3);

    // One with a table of its own is matched against that table.
    QImage own(3, 1, QImage::Format_Indexed8);
    const QList<QRgb> ownTable{qRgb(0, 0, 255), qRgb(255, 255, 255), qRgb(255, 0, 0)};
    own.setColorTable(ownTable);
    QCOMPARE(setBitmapPixels(own, 8, pixels, palette), std::nullopt);
    QCOMPARE(own.colorTable(), ownTable);
    // In the picture's own table blue is 0, white 1 and red 2, so the three pixels map to 2, 0 and
    // 1.
    QCOMPARE(own.pixelIndex(0, 0), 2);
    QCOMPARE(own.pixelIndex(1, 0), 0);
    QCOMPARE(own.pixelIndex(2, 0), 1);

    // A depth outside the five leaves the picture as it was.
    const QImage kept = own.copy();
    // Depth 4 is refused before anything is written, so the picture compares equal to the copy.
    const auto error = setBitmapPixels(own, 4, pixels, palette);
    QVERIFY(error);
    QCOMPARE(error->number, kInvalidBitsPerPixelError);
    QCOMPARE(error->description, u"Invalid number of bits per pixel: 4"_s);
    QCOMPARE(own, kept);
}

void TestBitmapPixels::paletteThatCannotBeGiven()
{
    QImage image(2, 2, QImage::Format_Indexed8);
    image.setColorTable({qRgb(1, 2, 3)});
    image.fill(0);
    // 257 entries is one more than an 8-bit index can reach; the empty list is the other failing
    // case.
    QList<QRgb> tooMany(257, qRgb(9, 9, 9));
    for (const QList<QRgb> &entries : {QList<QRgb>{}, tooMany}) {
        SystemPalette palette(entries);
        PixelArray pixels;
        int depth = 0;
        const auto error = getBitmapPixels(image, pixels, depth, palette);
        QVERIFY(error);
        QCOMPARE(error->number, -2147220502);
        QCOMPARE(error->description, u"Error matching bitmap palette"_s);
        QCOMPARE(error->source, u"DDBHelper.MatchColorPalette"_s);
        // The failed read leaves the array empty.
        QCOMPARE(pixels.width(), 0);
    }
}

void TestBitmapPixels::rememberedMatchesAgreeWithTheSearch()
{
    PaletteMatcher matcher(SystemPalette::standardEntries());
    QRandomGenerator random(99);
    QList<QRgb> colours;
    for (int i = 0; i < 5000; ++i)
        colours.append(random.generate() & 0xffffff);
    // Colours that differ in one component only land in one page and
    // neighbouring slots.
    for (int v = 0; v < 256; ++v)
        colours.append(qRgb(128, 7, v));
    // Each colour is asked twice, so any answer kept from the first pass is checked against the
    // full search as well.
    for (int pass = 0; pass < 2; ++pass) {
        for (QRgb c : colours) {
            QCOMPARE(matcher.nearestIndex(qRed(c), qGreen(c), qBlue(c)),
                     matcher.searchNearest(qRed(c), qGreen(c), qBlue(c)));
        }
    }
    // Every entry is its own nearest.
    for (int i = 0; i < 256; ++i) {
        // Reads 256 entries, so the standard table must have at least that many.
        const QRgb c = matcher.table().at(i);
        QCOMPARE(int(matcher.nearestIndex(qRed(c), qGreen(c), qBlue(c))), i);
    }
}

// Runs the tests with a QCoreApplication, no GUI needed.
QTEST_GUILESS_MAIN(TestBitmapPixels)
#include "tst_bitmappixels.moc"
