#include "core/pictures/picturemirror.h"

#include <algorithm>

PixelArray mirrorPixels(const PixelArray &source, MirrorCode code)
{
    const int w = source.width();
    const int h = source.height();
    const bool leftRight = code == MirrorCode::LeftRight || code == MirrorCode::Both;
    const bool topBottom = code == MirrorCode::TopBottom || code == MirrorCode::Both;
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

std::optional<BitmapError> rotatePicture(QImage &source, QImage &target, MirrorCode code,
                                         SystemPalette &palette)
{
    PixelArray src;
    int depth = 0;
    if (auto error = getBitmapPixels(source, src, depth, palette))
        return error;
    PixelArray dst = mirrorPixels(src, code);
    return setBitmapPixels(target, depth, dst, palette);
}
