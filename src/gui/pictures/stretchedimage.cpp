#include "stretchedimage.h"

#include <QPainter>

StretchedImage::StretchedImage(QWidget *parent) : QWidget(parent) {}

void StretchedImage::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void StretchedImage::clear()
{
    m_image = QImage();
    update();
}

void StretchedImage::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    // A live picture at 30 frames a second: the fast scaling is enough.
    painter.drawImage(rect(), m_image);
}
