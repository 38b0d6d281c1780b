/*
 * Paints the scoreboard's simple shapes and stretched pictures. RepeaterShapeWidget draws a
 * rectangle, rounded rectangle or centred circle in its border and fill colours and repaints only
 * when setColors changes one; StretchedPicture scales its image over the whole widget.
 */
#include "repeaterparts.h"

#include <QPainter>

#include <algorithm>

RepeaterShapeWidget::RepeaterShapeWidget(Kind kind, int borderWidth, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_borderWidth(borderWidth)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RepeaterShapeWidget::setColors(const QColor &border, const QColor &fill)
{
    // Unchanged colours skip update(), so repeated identical calls cause no repaint.
    if (border == m_border && fill == m_fill)
        return;
    m_border = border;
    m_fill = fill;
    update();
}

void RepeaterShapeWidget::paintEvent(QPaintEvent *)
{
    if (!m_border.isValid() && !m_fill.isValid())
        return;
    QPainter painter(this);
    // The border lies inside the shape's bounds, however wide it is.
    const int pen = m_border.isValid() ? m_borderWidth : 0;
    // A pen is centred on the outline, so insetting by half its width keeps it inside: a 6-pixel
    // border insets 3 pixels on each side.
    const qreal inset = pen / 2.0;
    QRectF area = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    if (m_kind == Kind::Circle) {
        // A circle uses the largest square centred in the area, so a widget that is not square
        // still gets a round dot.
        const qreal side = std::min(area.width(), area.height());
        QRectF square(0, 0, side, side);
        square.moveCenter(area.center());
        area = square;
    }
    if (m_kind != Kind::Rectangle)
        painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen > 0 ? QPen(m_border, pen, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin)
                           : QPen(Qt::NoPen));
    painter.setBrush(m_fill.isValid() ? QBrush(m_fill) : QBrush(Qt::NoBrush));
    switch (m_kind) {
    case Kind::Rectangle:
        painter.drawRect(area);
        break;
    case Kind::RoundedRectangle: {
        // The corner radius is a quarter of the shorter side: a 200 by 80 area gets a radius of
        // 20.
        const qreal radius = std::min(area.width(), area.height()) / 4.0;
        painter.drawRoundedRect(area, radius, radius);
        break;
    }
    case Kind::Circle:
        painter.drawEllipse(area);
        break;
    }
}

StretchedPicture::StretchedPicture(QWidget *parent) : QWidget(parent) {}

void StretchedPicture::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void StretchedPicture::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    // The aspect ratio is not kept, so smooth scaling softens the stretched picture.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), m_image);
}
