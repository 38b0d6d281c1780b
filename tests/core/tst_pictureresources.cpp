/*
 * Checks the built-in pictures and the screen arithmetic used to place windows. PictureResources
 * must give each lamp and speaker at a fixed size and format, with colours and shapes that show
 * direction, and its mirrored lamps must be near-copies of the flipped normal ones.
 * loadTouchLightPictures may replace single pictures from files in a folder. Free helpers turn
 * dots per inch into twips per pixel, a work area into twips and twips back into pixels, and place
 * a box clear of a rectangle or inside a work area.
 */
#include "core/app/builtinpictures.h"
#include "core/app/pictureresources.h"
#include "core/app/screenmetrics.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

using namespace Qt::StringLiterals;
using Picture = PictureResources::Picture;

namespace {

bool isReddish(QRgb pixel)
{
    // Red counts when it is above 100 and more than twice both green and blue, e.g. (200, 40, 30)
    // but not (200, 120, 30), since 200 is not above 2 × 120.
    return qRed(pixel) > 100 && qRed(pixel) > 2 * qGreen(pixel) && qRed(pixel) > 2 * qBlue(pixel);
}

bool isGreenish(QRgb pixel)
{
    // The same test as for red, with a lower floor of 80.
    return qGreen(pixel) > 80 && qGreen(pixel) > 2 * qRed(pixel) && qGreen(pixel) > 2 * qBlue(pixel);
}

// Sum of per-channel differences between two pictures of the same size.
qint64 distance(const QImage &a, const QImage &b)
{
    // Both pictures become RGB32 first, so an indexed lamp and an RGB888 one compare colour by
    // colour.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            sum +=
                std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum;
}

} // namespace

class TestPictureResources : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void builtInPicture_data();
    void builtInPicture();
    void otherPicture_data();
    void otherPicture();
    void touchLampsShowTheirColourAndDirection();
    void mirroredLamp_data();
    void mirroredLamp();

    void replacementFileReplacesOnlyItsPicture();

    void twipsPerPixel_data();
    void twipsPerPixel();
    void workAreaTwips_data();
    void workAreaTwips();
    void toPixelsRoundsHalfToEven_data();
    void toPixelsRoundsHalfToEven();
    void toPixelsUsesEachAxisFactor();
    void placeClearOf_data();
    void placeClearOf();
    void keepInside_data();
    void keepInside();
};

void TestPictureResources::builtInPicture_data()
{
    QTest::addColumn<Picture>("which");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QImage::Format>("format");

    // Every lamp is 150 by 120 pixels; only the two speakers have other sizes.
    const QSize lamp(150, 120);
    QTest::newRow("touch left") << Picture::TouchLeft << lamp << QImage::Format_Indexed8;
    QTest::newRow("touch left mirrored") << Picture::TouchLeftMirrored << lamp << QImage::Format_RGB888;
    QTest::newRow("touch right") << Picture::TouchRight << lamp << QImage::Format_Indexed8;
    QTest::newRow("touch right mirrored") << Picture::TouchRightMirrored << lamp << QImage::Format_RGB888;
    QTest::newRow("no touch left") << Picture::NoTouchLeft << lamp << QImage::Format_Indexed8;
    QTest::newRow("no touch left mirrored")
        << Picture::NoTouchLeftMirrored << lamp << QImage::Format_Indexed8;
    QTest::newRow("no touch right") << Picture::NoTouchRight << lamp << QImage::Format_Indexed8;
    QTest::newRow("no touch right mirrored")
        << Picture::NoTouchRightMirrored << lamp << QImage::Format_Indexed8;
    QTest::newRow("off target") << Picture::OffTarget << lamp << QImage::Format_Indexed8;
    QTest::newRow("no off target") << Picture::NoOffTarget << lamp << QImage::Format_Indexed8;
    QTest::newRow("speaker") << Picture::Speaker << QSize(201, 248) << QImage::Format_RGB888;
    QTest::newRow("muted speaker") << Picture::MutedSpeaker << QSize(151, 187) << QImage::Format_RGB888;
}

void TestPictureResources::builtInPicture()
{
    QFETCH(Picture, which);
    QFETCH(QSize, size);
    QFETCH(QImage::Format, format);

    const QImage image = PictureResources().picture(which);
    QCOMPARE(image.size(), size);
    QCOMPARE(image.format(), format);
    // An indexed picture must have between 2 and 256 colour table entries.
    if (format == QImage::Format_Indexed8)
        QVERIFY(image.colorCount() > 1 && image.colorCount() <= 256);
    // Every picture has a frame or background around something drawn in the middle.
    QVERIFY(image.pixel(1, 1) != image.pixel(size.width() / 2, size.height() / 2));
}

void TestPictureResources::otherPicture_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QPoint>("drawn"); // a point on the grip or speaker body

    QTest::newRow("foil") << builtinpictures::foil() << QSize(130, 29) << QImage::Format_RGB32
                          << QPoint(20, 14);
    QTest::newRow("epee") << builtinpictures::epee() << QSize(130, 29) << QImage::Format_RGB32
                          << QPoint(20, 14);
    QTest::newRow("saber") << builtinpictures::saber() << QSize(130, 30) << QImage::Format_RGB32
                           << QPoint(20, 13);
    QTest::newRow("sound button") << builtinpictures::soundConfigButton() << QSize(48, 48)
                                  << QImage::Format_ARGB32_Premultiplied << QPoint(12, 24);
}

void TestPictureResources::otherPicture()
{
    QFETCH(QImage, image);
    QFETCH(QSize, size);
    QFETCH(QImage::Format, format);
    QFETCH(QPoint, drawn);

    QCOMPARE(image.size(), size);
    QCOMPARE(image.format(), format);
    const QRgb corner = image.pixel(0, 0);
    const QRgb ink = image.pixel(drawn);
    // A picture with alpha must have a fully transparent corner and fully opaque ink; one without
    // is checked by grey levels instead.
    if (image.hasAlphaChannel()) {
        QCOMPARE(qAlpha(corner), 0);
        QCOMPARE(qAlpha(ink), 255);
    } else {
        // Metal on a light button-face background.
        QVERIFY(qGray(corner) >= 200);
        QVERIFY(qGray(ink) < 160);
    }
}

void TestPictureResources::touchLampsShowTheirColourAndDirection()
{
    const PictureResources pictures;
    const QImage left = pictures.picture(Picture::TouchLeft);
    const QImage right = pictures.picture(Picture::TouchRight);
    // The centre of the 150 by 120 lamp, and a point on its face near the top-left corner.
    const QPoint centre(75, 60);
    const QPoint face(20, 20);

    QVERIFY(isReddish(left.pixel(centre)));
    QVERIFY(isReddish(left.pixel(face)));
    QVERIFY(qGray(left.pixel(centre)) < qGray(left.pixel(face))); // the darker triangle
    QVERIFY(isGreenish(right.pixel(centre)));
    QVERIFY(isGreenish(right.pixel(face)));
    QVERIFY(qGray(right.pixel(centre)) < qGray(right.pixel(face)));
    // Unlit lamps are nearly black in the middle: grey below 40 of 255.
    QVERIFY(qGray(pictures.picture(Picture::NoTouchLeft).pixel(centre)) < 40);
    QVERIFY(qGray(pictures.picture(Picture::NoOffTarget).pixel(centre)) < 40);

    // A triangle is widest at its base: near the top of the lamp only the
    // side away from the point is covered.
    const QPoint nearLeftEdge(52, 35);
    const QPoint nearRightEdge(98, 35);
    QCOMPARE(left.pixel(nearLeftEdge), left.pixel(face));
    QVERIFY(left.pixel(nearRightEdge) != left.pixel(face));
    QCOMPARE(right.pixel(nearRightEdge), right.pixel(face));
    QVERIFY(right.pixel(nearLeftEdge) != right.pixel(face));

    // The off-target lamp shades from white to grey.
    const QImage offTarget = pictures.picture(Picture::OffTarget);
    QVERIFY(qGray(offTarget.pixel(10, 10)) > 240);
    // The bottom-right pixel at (139, 109) must be more than 60 grey levels darker than the one at
    // (10, 10).
    QVERIFY(qGray(offTarget.pixel(139, 109)) < qGray(offTarget.pixel(10, 10)) - 60);
}

void TestPictureResources::mirroredLamp_data()
{
    QTest::addColumn<Picture>("normal");
    QTest::addColumn<Picture>("mirrored");

    QTest::newRow("touch left") << Picture::TouchLeft << Picture::TouchLeftMirrored;
    QTest::newRow("touch right") << Picture::TouchRight << Picture::TouchRightMirrored;
    QTest::newRow("no touch left") << Picture::NoTouchLeft << Picture::NoTouchLeftMirrored;
    QTest::newRow("no touch right") << Picture::NoTouchRight << Picture::NoTouchRightMirrored;
}

void TestPictureResources::mirroredLamp()
{
    QFETCH(Picture, normal);
    QFETCH(Picture, mirrored);

    // The bevel is lit from the top left whichever way the lamp points, so
    // only the face (a rectangle centred in the lamp) is compared.
    const QRect face(10, 10, 130, 100);
    const PictureResources pictures;
    const QImage a = pictures.picture(normal).copy(face);
    const QImage b = pictures.picture(mirrored).copy(face);
    const qint64 asDrawn = distance(a, b);
    const qint64 flipped = distance(a, b.mirrored(true, false));
    // The mirrored lamp must be over 20 times closer to the flip of itself than to the normal lamp
    // as drawn: a flipped distance of 1,000 passes only if the other is above 20,000.
    QVERIFY2(flipped * 20 < asDrawn, qPrintable(u"flipped %1, as drawn %2"_s.arg(flipped).arg(asDrawn)));
}

void TestPictureResources::replacementFileReplacesOnlyItsPicture()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());

    QImage solid(12, 9, QImage::Format_RGB32);
    solid.fill(QColor(12, 34, 56));
    // Each file name stands for one picture; this one is expected to replace TouchLeft.
    QVERIFY(solid.save(folder.filePath(u"tch_lt.bmp"_s)));
    // Copied from a Windows PC with other letter case; still found.
    QImage other(7, 5, QImage::Format_RGB32);
    other.fill(QColor(200, 10, 90));
    QVERIFY(other.save(folder.filePath(u"TCH_LT_REV.BMP"_s), "BMP"));
    QFile garbage(folder.filePath(u"off_tgt.bmp"_s));
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    // Writes 23 bytes that are not a bitmap under the off-target name; the loop below expects
    // OffTarget to stay the built-in picture.
    garbage.write("this is not a bitmap\0\x01\x02", 23);
    garbage.close();

    const PictureResources builtIn;
    PictureResources loaded;
    loaded.loadTouchLightPictures(folder.path() + u'/');

    // The loaded picture must equal the file as QImage decodes it, at the file's own size rather
    // than the lamp's 150 by 120.
    QCOMPARE(loaded.picture(Picture::TouchLeft), QImage(folder.filePath(u"tch_lt.bmp"_s)));
    QCOMPARE(loaded.picture(Picture::TouchLeft).pixel(5, 5), QColor(12, 34, 56).rgb());
    QCOMPARE(loaded.picture(Picture::TouchLeftMirrored).pixel(3, 3), QColor(200, 10, 90).rgb());
    // Every picture index below kPictureCount except the two replaced ones must equal a fresh
    // built-in set, OffTarget with its unreadable file included.
    for (int i = 0; i < PictureResources::kPictureCount; ++i) {
        const auto which = static_cast<Picture>(i);
        if (which != Picture::TouchLeft && which != Picture::TouchLeftMirrored)
            QVERIFY2(loaded.picture(which) == builtIn.picture(which), qPrintable(QString::number(i)));
    }
}

void TestPictureResources::twipsPerPixel_data()
{
    QTest::addColumn<double>("dpi");
    QTest::addColumn<int>("expected");

    // Expected values are 1440 twips per inch over the dpi: 1440 / 96 = 15, 1440 / 120 = 12, 1440
    // / 144 = 10.
    QTest::newRow("96 dpi") << 96.0 << 15;
    QTest::newRow("120 dpi") << 120.0 << 12;
    QTest::newRow("144 dpi") << 144.0 << 10;
    // A dpi of 0 is expected to give 15, the 96 dpi value.
    QTest::newRow("unknown") << 0.0 << 15;
}

void TestPictureResources::twipsPerPixel()
{
    QFETCH(double, dpi);
    QFETCH(int, expected);
    QCOMPARE(::twipsPerPixel(dpi), expected);
}

void TestPictureResources::workAreaTwips_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<int>("perPixelX");
    QTest::addColumn<int>("perPixelY");
    QTest::addColumn<WorkAreaTwips>("expected");

    QTest::newRow("taskbar below") << QRect(0, 0, 1920, 1040) << 15 << 15
                                   << WorkAreaTwips{0, 0, 28800, 15600};
    QTest::newRow("taskbar left") << QRect(60, 0, 1860, 1080) << 15 << 15
                                  << WorkAreaTwips{900, 0, 27900, 16200};
    QTest::newRow("taskbar above, 120 dpi")
        << QRect(0, 40, 1600, 860) << 12 << 12 << WorkAreaTwips{0, 480, 19200, 10320};
    // X values use 15 and Y values 12: left 10 × 15 = 150, top 20 × 12 = 240, width 100 × 15 =
    // 1500, height 50 × 12 = 600.
    QTest::newRow("unequal axes") << QRect(10, 20, 100, 50) << 15 << 12 << WorkAreaTwips{150, 240, 1500, 600};
}

void TestPictureResources::workAreaTwips()
{
    QFETCH(QRect, available);
    QFETCH(int, perPixelX);
    QFETCH(int, perPixelY);
    QFETCH(WorkAreaTwips, expected);

    const WorkAreaTwips area = ::workAreaTwips(available, perPixelX, perPixelY);
    QCOMPARE(area.left, expected.left);
    QCOMPARE(area.top, expected.top);
    QCOMPARE(area.width, expected.width);
    QCOMPARE(area.height, expected.height);
}

void TestPictureResources::toPixelsRoundsHalfToEven_data()
{
    QTest::addColumn<int>("twips");
    QTest::addColumn<int>("perPixel");
    QTest::addColumn<int>("expected");

    QTest::newRow("exact") << 4125 << 15 << 275;
    QTest::newRow("below half") << 7 << 15 << 0;
    QTest::newRow("above half") << 8 << 15 << 1;
    // 30 / 12 = 2.5 goes down to the even 2, while 42 / 12 = 3.5 goes up to the even 4; rounding
    // halves up would give 3 and 4.
    QTest::newRow("2.5 down") << 30 << 12 << 2;
    QTest::newRow("3.5 up") << 42 << 12 << 4;
    QTest::newRow("22.5 down") << 270 << 12 << 22;
    QTest::newRow("23.5 up") << 282 << 12 << 24;
    QTest::newRow("0.5 down") << 5 << 10 << 0;
    // Negative halves also go to the even neighbour: -25 / 10 = -2.5 gives -2.
    QTest::newRow("-2.5 to -2") << -25 << 10 << -2;
}

void TestPictureResources::toPixelsRoundsHalfToEven()
{
    QFETCH(int, twips);
    QFETCH(int, perPixel);
    QFETCH(int, expected);

    const ScreenMetrics metrics{perPixel, perPixel};
    QCOMPARE(metrics.toPixelsX(twips), expected);
    QCOMPARE(metrics.toPixelsY(twips), expected);
}

void TestPictureResources::toPixelsUsesEachAxisFactor()
{
    const ScreenMetrics metrics{10, 12};
    QCOMPARE(metrics.toPixelsX(30), 3);
    // 30 / 10 = 3 on X, while 30 / 12 = 2.5 on Y rounds to the even 2.
    QCOMPARE(metrics.toPixelsY(30), 2);
    // The arguments read as left, top, width and height in twips: 300 / 10 = 30, 300 / 12 = 25,
    // 1200 / 10 = 120, 1200 / 12 = 100.
    QCOMPARE(metrics.toPixels(300, 300, 1200, 1200), QRect(30, 25, 120, 100));
}

void TestPictureResources::placeClearOf_data()
{
    QTest::addColumn<QRect>("keepClear");
    QTest::addColumn<QPoint>("place");

    // A 200 x 100 box on a 1000 x 800 screen.
    QTest::newRow("below") << QRect(300, 300, 400, 150) << QPoint(400, 450);
    // Below would end at 750 + 100 = 850, past the 800-pixel screen, so the box sits above at 650
    // - 100 = 550.
    QTest::newRow("above when below is off the screen") << QRect(300, 650, 400, 100) << QPoint(400, 550);
    // Below would end at 850 and above would start at 50 - 100 = -50, so the box is centred at
    // (800 - 100) / 2 = 350, also the centre of the kept-clear rectangle here.
    QTest::newRow("middle when neither fits") << QRect(0, 50, 1000, 700) << QPoint(400, 350);
}

void TestPictureResources::placeClearOf()
{
    QFETCH(QRect, keepClear);
    QFETCH(QPoint, place);
    QCOMPARE(::placeClearOf(QSize(200, 100), keepClear, QRect(0, 0, 1000, 800)), place);
}

void TestPictureResources::keepInside_data()
{
    QTest::addColumn<QRect>("outer");
    QTest::addColumn<QPoint>("place");

    // In a work area of 1600 x 860 below a 40-pixel panel at the top.
    QTest::newRow("inside stays") << QRect(100, 200, 406, 289) << QPoint(100, 200);
    // The area ends at x = 1600 and y = 40 + 860 = 900, so a 406 by 289 window can start no
    // further than 1600 - 406 = 1194 and 900 - 289 = 611.
    QTest::newRow("past the right edge") << QRect(1200, 300, 406, 289) << QPoint(1194, 300);
    QTest::newRow("past the bottom") << QRect(300, 700, 406, 289) << QPoint(300, 611);
    QTest::newRow("left of the area") << QRect(-30, 300, 406, 289) << QPoint(0, 300);
    QTest::newRow("under the panel") << QRect(300, 10, 406, 289) << QPoint(300, 40);
    QTest::newRow("past the corner") << QRect(1500, 800, 406, 289) << QPoint(1194, 611);
    QTest::newRow("exactly at the edges") << QRect(1194, 611, 406, 289) << QPoint(1194, 611);
    // A window larger than the area gets the area's top-left corner, (0, 40).
    QTest::newRow("larger than the area") << QRect(500, 500, 2000, 1000) << QPoint(0, 40);
}

void TestPictureResources::keepInside()
{
    QFETCH(QRect, outer);
    QFETCH(QPoint, place);
    QCOMPARE(::keepInside(outer, QRect(0, 40, 1600, 860)), place);
}

QTEST_GUILESS_MAIN(TestPictureResources)
#include "tst_pictureresources.moc"
