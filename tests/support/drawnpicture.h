#pragma once

#include <QImage>
#include <QPainter>

namespace testpictures {

// The picture drawn over a transparent premultiplied surface, as a window
// with an alpha channel or a composed picture shows it.
inline QImage drawnOverTransparent(const QImage &image)
{
    QImage surface(image.size(), QImage::Format_ARGB32_Premultiplied);
    surface.fill(Qt::transparent);
    QPainter painter(&surface);
    painter.drawImage(0, 0, image);
    painter.end();
    return surface;
}

} // namespace testpictures
