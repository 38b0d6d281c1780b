#include "core/pictures/picturemirror.h"

#include "core/pictures/systempalette.h"

#include <QSet>

#include <algorithm>

PixelArray mirrorPixels(const PixelArray &source, MirrorCode code)
{
    const int w = source.width();
    const int h = source.height();
    const bool leftRight = mirrorsLeftRight(code);
    const bool topBottom = mirrorsTopBottom(code);
    PixelArray mirrored(w, h);
    for (int y = 0; y < h; ++y) {
        const PixelTriple *from = source.row(topBottom ? h - 1 - y : y);
        PixelTriple *to = mirrored.row(y);
        if (leftRight)
            std::reverse_copy(from, from + w, to);
        else
            std::copy_n(from, w, to);
    }
    return mirrored;
}

namespace {

// Whether a read and a write at the picture's depth give back every pixel
// unchanged, so that mirroring the picture itself is the same as mirroring
// its pixels: true at 15, 16, 24 and 32 bits (the spare byte aside), and at
// 8 bits when the picture's table is the system palette without a repeated
// colour.
bool keepsItsPixels(const QImage &source, const SystemPalette &palette)
{
    switch (source.format()) {
    case QImage::Format_RGB555:
    case QImage::Format_RGB16:
    case QImage::Format_BGR888:
    case QImage::Format_RGB32:
        return true;
    case QImage::Format_Indexed8: {
        const QList<QRgb> &entries = palette.entries();
        return source.colorTable() == entries && entries.size() == 256 &&
               QSet<QRgb>(entries.cbegin(), entries.cend()).size() == entries.size();
    }
    default:
        return false;
    }
}

} // namespace

std::optional<BitmapError> rotatePicture(QImage &source, QImage &target, MirrorCode code,
                                         SystemPalette &palette)
{
    // A full frame costs a copy where the pixels come through unchanged; the
    // result is the one the read, mirror and write below would give.
    if (keepsItsPixels(source, palette)) {
        const bool leftRight = mirrorsLeftRight(code);
        const bool topBottom = mirrorsTopBottom(code);
        target = source.mirrored(leftRight, topBottom);
        if (target.format() == QImage::Format_RGB32) {
            // A write gives FF in the spare byte, whatever the source held.
            for (int y = 0; y < target.height(); ++y) {
                auto *line = reinterpret_cast<quint32 *>(target.scanLine(y));
                for (int x = 0; x < target.width(); ++x)
                    line[x] |= 0xFF000000u;
            }
        }
        return std::nullopt;
    }
    PixelArray src;
    int depth = 0;
    if (auto error = getBitmapPixels(source, src, depth, palette))
        return error;
    PixelArray dst = mirrorPixels(src, code);
    return setBitmapPixels(target, depth, dst, palette);
}
