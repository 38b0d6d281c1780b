#pragma once

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QtEndian>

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

// The headers of a 24-bit bitmap of that size without its pixels: enough
// for Qt to refuse a picture over its allocation limit, in 54 bytes.
inline QByteArray bitmapHeadersOnly(quint32 width, quint32 height)
{
    const quint32 pixelBytes = (width * 3 + 3) / 4 * 4 * height;
    QByteArray bytes(54, '\0');
    const auto put32 = [&](int at, quint32 value) {
        qToLittleEndian(value, bytes.data() + at);
    };
    const auto put16 = [&](int at, quint16 value) {
        qToLittleEndian(value, bytes.data() + at);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, 54 + pixelBytes); // file size
    put32(10, 54);             // pixels start
    put32(14, 40);             // info header size
    put32(18, width);
    put32(22, height);
    put16(26, 1);  // planes
    put16(28, 24); // bits a pixel
    put32(34, pixelBytes);
    return bytes;
}

} // namespace testpictures
