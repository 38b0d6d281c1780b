/*
 * Draws the program's built-in pictures with QPainter: touch-light lamps, loudspeaker icons,
 * weapon pictures and a button icon. A Lamp value gives a face, two bevel colours and an optional
 * triangle mark with its direction; drawLamp renders it onto a 150 by 120 image, and touchLamp and
 * darkLamp derive such values from a few colours. The public functions draw a picture and then set
 * its format: dark, off-target and unmirrored touch lamps become an 8-bit palette, mirrored touch
 * lamps and both speakers RGB888, while weapons and the button stay as drawn.
 */
#include "builtinpictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QSet>

#include <algorithm>
#include <initializer_list>

namespace builtinpictures {
namespace {

constexpr int kLampWidth = 150;
constexpr int kLampHeight = 120;
// Width in pixels of the bevelled frame around each lamp's face.
constexpr double kBevel = 5.0;

// Background of the weapon pictures.
const QColor kButtonFace(240, 240, 240);

// Blends channel by channel: t 0 gives from, 1 gives to, and alpha is not blended. For example red
// (225,20,20) at 0.55 towards white gives about (242,149,149).
QColor mix(const QColor &from, const QColor &to, double t)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t));
}

QImage canvas(int width, int height, QImage::Format format, const QColor &background)
{
    QImage image(width, height, format);
    image.fill(background);
    return image;
}

// Replacement lamps from the graphics folder are 256-colour bitmaps, so the
// plain built-in ones are too. Drawing happens in full colour and the palette
// is taken from the result without dithering, so antialiased edges stay clean.
QImage toPalette(const QImage &image)
{
#ifndef QT_NO_DEBUG
    // More colours than a palette holds would be quantised and the lamp would change.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        // Reading scan lines as QRgb needs 32-bit pixels; drawLamp always draws in RGB32.
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        colours.unite(QSet<QRgb>(line, line + image.width()));
    }
    Q_ASSERT(colours.size() <= 256);
#endif
    // With at most 256 colours each pixel gets its own palette entry; the flags keep Qt from
    // spreading error onto neighbouring pixels.
    return image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
}

// How a lamp's triangle is drawn: not at all, solid, or as a 3-pixel outline.
enum class Mark
{
    None,
    Filled,
    Outlined
};

struct Lamp
{
    // Fills the area inside the bevel; the off-target lamp passes a gradient here.
    QBrush face;
    QColor lit;    // top and left bevel
    QColor shaded; // bottom and right bevel
    Mark mark = Mark::None;
    QColor markColour;
    // Whether the triangle's tip points to the left.
    bool pointsLeft = true;
};

QImage drawLamp(const Lamp &lamp)
{
    QImage image = canvas(kLampWidth, kLampHeight, QImage::Format_RGB32, lamp.shaded);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = kLampWidth;
    const double h = kLampHeight;
    const double b = kBevel;

    // The whole image starts in the shaded colour; the lit edge is laid over
    // it so the mitred corners meet without a seam.
    painter.setPen(Qt::NoPen);
    painter.setBrush(lamp.lit);
    // The lit bevel as one polygon over the top and left edges; with w 150, h 120 and b 5 its
    // points are (0,0), (150,0), (145,5), (5,5), (5,115), (0,120).
    painter.drawPolygon(QPolygonF{{0, 0}, {w, 0}, {w - b, b}, {b, b}, {b, h - b}, {0, h}});
    // Leaves a 5-pixel bevel on each side: the face is 140 by 110 starting at (5,5).
    painter.fillRect(QRectF(b, b, w - 2 * b, h - 2 * b), lamp.face);

    if (lamp.mark != Mark::None) {
        const double cx = w / 2;
        const double cy = h / 2;
        const double halfWidth = 28;
        const double halfHeight = 33;
        const double dir = lamp.pointsLeft ? -1.0 : 1.0;
        const QPolygonF triangle{{cx + dir * halfWidth, cy},
                                 {cx - dir * halfWidth, cy - halfHeight},
                                 {cx - dir * halfWidth, cy + halfHeight}};
        if (lamp.mark == Mark::Filled) {
            painter.setBrush(lamp.markColour);
        } else {
            painter.setBrush(Qt::NoBrush);
            // The pen was cleared for the bevel, so the outline sets its own; mitred joins keep
            // the corners sharp.
            painter.setPen(QPen(lamp.markColour, 3.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        }
        painter.drawPolygon(triangle);
    }
    // Painting ends before the image is returned, while the painter still holds it.
    painter.end();
    return image;
}

Lamp touchLamp(const QColor &face, const QColor &mark, bool pointsLeft)
{
    // Bevels lie 55% of the way to white and to black: a red face (225,20,20) gets lit about
    // (242,149,149) and shaded about (101,9,9).
    return {face, mix(face, Qt::white, 0.55), mix(face, Qt::black, 0.55), Mark::Filled, mark, pointsLeft};
}

Lamp darkLamp(Mark mark, bool pointsLeft)
{
    // Black face, grey bevels and a mid-grey mark, for lamps that are off.
    return {QColor(Qt::black), QColor(150, 150, 150), QColor(55, 55, 55), mark, QColor(128, 128, 128),
            pointsLeft};
}

QLinearGradient verticalGradient(double top, double bottom, std::initializer_list<QGradientStop> stops)
{
    // Runs down the y axis, so the stops map onto the span from top to bottom.
    QLinearGradient gradient(0, top, 0, bottom);
    gradient.setStops(QGradientStops(stops));
    return gradient;
}

// Polished steel lit from above: a bright band just above the middle.
QLinearGradient metal(double top, double bottom)
{
    return verticalGradient(top, bottom,
                            {{0.0, QColor(130, 130, 130)},
                             {0.35, QColor(225, 225, 225)},
                             {0.6, QColor(160, 160, 160)},
                             {1.0, QColor(80, 80, 80)}});
}

// A loudspeaker cabinet filling the rect: tweeter above, woofer below.
void drawSpeaker(QPainter &painter, const QRectF &r)
{
    painter.save();
    const double w = r.width();
    const double cx = r.center().x();

    // The outline grows with the cabinet but stays at least one pixel: 193 wide gives about 1.9,
    // 80 wide gives 1.
    painter.setPen(QPen(QColor(20, 20, 20), std::max(1.0, w / 100)));
    QLinearGradient cabinet(r.topLeft(), r.bottomRight());
    cabinet.setColorAt(0.0, QColor(95, 95, 100));
    cabinet.setColorAt(1.0, QColor(35, 35, 40));
    painter.setBrush(cabinet);
    painter.drawRoundedRect(r, w * 0.07, w * 0.07);

    const auto disc = [&](QPointF centre, double radius, const QBrush &brush) {
        painter.setBrush(brush);
        painter.drawEllipse(centre, radius, radius);
    };
    // capShare is the cap's radius as a share of the driver's radius.
    const auto driver = [&](QPointF centre, double radius, double capShare) {
        painter.setPen(Qt::NoPen);
        // Rubber surround, then the cone, then the cap or dome.
        disc(centre, radius, QColor(15, 15, 15));
        const double cone = radius * 0.86;
        QRadialGradient coneShade(centre, cone);
        coneShade.setColorAt(0.0, QColor(30, 30, 30));
        coneShade.setColorAt(0.6, QColor(70, 70, 75));
        coneShade.setColorAt(1.0, QColor(45, 45, 50));
        disc(centre, cone, coneShade);
        const double cap = radius * capShare;
        // The highlight sits a third of the cap radius up and left of the centre, so the dome
        // looks lit from the top left.
        QRadialGradient capShade(centre - QPointF(cap / 3, cap / 3), cap * 1.3);
        capShade.setColorAt(0.0, QColor(210, 210, 215));
        capShade.setColorAt(1.0, QColor(40, 40, 45));
        disc(centre, cap, capShade);
    };
    // In the 193 by 240 speaker the tweeter centre lands at y 52 with radius about 25, and the
    // woofer at y about 158 with radius about 75.
    driver(QPointF(cx, r.top() + r.height() * 0.2), w * 0.13, 0.6);
    driver(QPointF(cx, r.top() + r.height() * 0.64), w * 0.39, 0.3);

    // Screws in the corners of the baffle.
    const double inset = w * 0.09;
    const double screw = std::max(1.0, w * 0.022);
    for (const QPointF &corner :
         {QPointF(r.left() + inset, r.top() + inset), QPointF(r.right() - inset, r.top() + inset),
          QPointF(r.left() + inset, r.bottom() - inset), QPointF(r.right() - inset, r.bottom() - inset)})
        disc(corner, screw, QColor(150, 150, 150));
    // Restoring keeps the pen and brush set here from reaching the caller, which draws on
    // afterwards in mutedSpeaker.
    painter.restore();
}

// Pommel and grip shared by all three weapons, lying left of the guard.
void drawHilt(QPainter &painter, double cy, double gripEnd)
{
    painter.setPen(QPen(QColor(60, 60, 60), 0.8));
    painter.setBrush(metal(cy - 4.5, cy + 4.5));
    // Pommel of 8 by 9 pixels; the grip then widens from 5 to 7 pixels tall towards gripEnd.
    painter.drawRoundedRect(QRectF(1.5, cy - 4.5, 8, 9), 3, 3);
    QPainterPath grip;
    grip.moveTo(9.5, cy - 2.5);
    grip.lineTo(gripEnd, cy - 3.5);
    grip.lineTo(gripEnd, cy + 3.5);
    grip.lineTo(9.5, cy + 2.5);
    grip.closeSubpath();
    painter.setBrush(verticalGradient(
        cy - 3.5, cy + 3.5,
        {{0.0, QColor(70, 70, 70)}, {0.4, QColor(120, 120, 120)}, {1.0, QColor(35, 35, 35)}}));
    painter.drawPath(grip);
}

// A bell guard seen from the side: open towards the hand, domed towards the blade.
void drawBell(QPainter &painter, double rimX, double cy, double halfHeight, double depth)
{
    QPainterPath bell;
    bell.moveTo(rimX, cy - halfHeight);
    // Both control points lie 1.3 depth past the rim, so the dome reaches about 0.975 depth beyond
    // it; closing the path draws the straight open rim.
    bell.cubicTo(rimX + depth * 1.3, cy - halfHeight * 0.6, rimX + depth * 1.3, cy + halfHeight * 0.6, rimX,
                 cy + halfHeight);
    bell.closeSubpath();
    painter.setPen(QPen(QColor(60, 60, 60), 0.8));
    painter.setBrush(metal(cy - halfHeight, cy + halfHeight));
    painter.drawPath(bell);
}

// A blade tapering from the guard to the tip.
void drawBlade(QPainter &painter, double from, double to, double cy, double baseHalf, double tipHalf)
{
    // A trapezoid: full height baseHalf at the guard, tipHalf at the tip.
    const QPolygonF blade{
        {from, cy - baseHalf}, {to, cy - tipHalf}, {to, cy + tipHalf}, {from, cy + baseHalf}};
    painter.setPen(QPen(QColor(70, 70, 70), 0.6));
    painter.setBrush(metal(cy - baseHalf, cy + baseHalf));
    painter.drawPolygon(blade);
}

QImage drawBellWeapon(double bellHalfHeight, double bellDepth, double bladeHalf, double tipHalf,
                      double tipSize)
{
    QImage image = canvas(130, 29, QImage::Format_RGB32, kButtonFace);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double cy = 14.5;
    const double rim = 36;
    drawHilt(painter, cy, rim);
    // The blade starts 2 pixels past the rim and is drawn before the bell, which then covers its
    // root.
    drawBlade(painter, rim + 2, 126 - tipSize, cy, bladeHalf, tipHalf);
    drawBell(painter, rim, cy, bellHalfHeight, bellDepth);
    // The blunted tip: a button on the foil, a small barrel on the epee.
    painter.setPen(QPen(QColor(60, 60, 60), 0.6));
    painter.setBrush(metal(cy - tipSize / 2, cy + tipSize / 2));
    // The tip begins half a pixel past the blade's end and ends at x 128; for the foil, tip size
    // 3, the blade ends at 123 and the tip spans 123.5 to 128.
    painter.drawRoundedRect(QRectF(126.5 - tipSize, cy - tipSize / 2, tipSize + 1.5, tipSize), 1, 1);
    painter.end();
    return image;
}

} // namespace

QImage leftTouch(bool mirrored)
{
    const QImage lamp = drawLamp(touchLamp(QColor(225, 20, 20), QColor(130, 0, 0), !mirrored));
    // Unmirrored, the left lamp's triangle points left; mirroring flips it.
    return mirrored ? lamp.convertToFormat(QImage::Format_RGB888) : toPalette(lamp);
}

QImage rightTouch(bool mirrored)
{
    const QImage lamp = drawLamp(touchLamp(QColor(20, 200, 40), QColor(0, 105, 15), mirrored));
    return mirrored ? lamp.convertToFormat(QImage::Format_RGB888) : toPalette(lamp);
}

QImage leftNoTouch(bool mirrored)
{
    return toPalette(drawLamp(darkLamp(Mark::Outlined, !mirrored)));
}

QImage rightNoTouch(bool mirrored)
{
    return toPalette(drawLamp(darkLamp(Mark::Outlined, mirrored)));
}

QImage offTargetTouch()
{
    // Runs diagonally across the face, from (5,5) to (145,115).
    QLinearGradient face(kBevel, kBevel, kLampWidth - kBevel, kLampHeight - kBevel);
    face.setColorAt(0.0, Qt::white);
    face.setColorAt(1.0, QColor(150, 150, 150));
    return toPalette(
        drawLamp({face, QColor(255, 255, 255), QColor(100, 100, 100), Mark::None, QColor(), true}));
}

QImage noOffTarget()
{
    return toPalette(drawLamp(darkLamp(Mark::None, true)));
}

QImage speaker()
{
    QImage image = canvas(201, 248, QImage::Format_RGB32, Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawSpeaker(painter, QRectF(4, 4, 193, 240));
    painter.end();
    return image.convertToFormat(QImage::Format_RGB888);
}

QImage mutedSpeaker()
{
    QImage image = canvas(151, 187, QImage::Format_RGB32, Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The image's centre; the speaker drawn here is 80 by 100 around it.
    const QPointF centre(75.5, 93.5);
    drawSpeaker(painter, QRectF(centre.x() - 40, centre.y() - 50, 80, 100));

    const double pen = 11;
    // With a pen of 11 the radius is 69, so the ring's outer edge at 74.5 stays a pixel inside the
    // 151-wide image.
    const double radius = 75.5 - pen / 2 - 1;
    painter.setPen(QPen(QColor(220, 0, 0), pen, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, radius, radius);
    // 0.7071 is about one over root two, so the bar ends on the ring at 45 degrees, about 48.8
    // pixels out on each axis.
    const double reach = radius * 0.7071;
    painter.drawLine(centre + QPointF(-reach, -reach), centre + QPointF(reach, reach));
    painter.end();
    return image.convertToFormat(QImage::Format_RGB888);
}

QImage foil()
{
    return drawBellWeapon(8.5, 6, 1.4, 0.7, 3);
}

QImage epee()
{
    // Against the foil: a bell 26 tall and 9 deep instead of 17 and 6, a thicker blade and a
    // 4-pixel tip.
    return drawBellWeapon(13, 9, 2.0, 1.1, 4);
}

QImage saber()
{
    QImage image = canvas(130, 30, QImage::Format_RGB32, kButtonFace);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The centre line sits above the middle to leave room for the knuckle bow, whose points reach
    // down to y 26.
    const double cy = 13;
    const double guard = 36;
    drawHilt(painter, cy, guard);
    // The blade runs to x 127 and has no tip button.
    drawBlade(painter, guard + 2, 127, cy, 2.6, 1.2);

    // The guard widens in front of the hand and sweeps back under the grip
    // as the knuckle bow, ending at the pommel.
    QPainterPath shell;
    // The outline goes down the front of the guard and back along the bow to the pommel, then
    // returns along the bow's inner edge to the start.
    shell.moveTo(guard, cy - 7);
    shell.cubicTo(guard + 5, cy - 4, guard + 5, cy + 8, guard + 1, cy + 13);
    shell.cubicTo(guard - 10, cy + 17, 14, cy + 14, 6, cy + 4.5);
    shell.lineTo(8.5, cy + 3.5);
    shell.cubicTo(16, cy + 11, guard - 8, cy + 13, guard - 1.5, cy + 10);
    shell.cubicTo(guard + 1, cy + 6, guard + 1, cy - 3, guard - 1, cy - 6);
    shell.closeSubpath();
    painter.setPen(QPen(QColor(60, 60, 60), 0.8));
    painter.setBrush(metal(cy - 7, cy + 15));
    painter.drawPath(shell);
    painter.end();
    return image;
}

QImage soundConfigButton()
{
    // A transparent ARGB canvas, so whatever lies behind shows through the button's background.
    QImage image = canvas(48, 48, QImage::Format_ARGB32_Premultiplied, Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(30, 30, 30), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(verticalGradient(9, 39, {{0.0, QColor(120, 120, 125)}, {1.0, QColor(40, 40, 45)}}));
    // The speaker body: a box from x 5 to 13 and a cone flaring to x 24, from y 8 to 40.
    painter.drawPolygon(QPolygonF{{5, 18}, {13, 18}, {24, 8}, {24, 40}, {13, 30}, {5, 30}});

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(30, 90, 190), 3.0, Qt::SolidLine, Qt::RoundCap));
    const QPointF source(24, 24);
    // Angles are in sixteenths of a degree: each arc spans 40 degrees either side of the right,
    // centred on the cone's mouth.
    for (const double radius : {7.0, 13.0, 19.0})
        painter.drawArc(QRectF(source.x() - radius, source.y() - radius, 2 * radius, 2 * radius), -40 * 16,
                        80 * 16);
    painter.end();
    return image;
}

} // namespace builtinpictures
