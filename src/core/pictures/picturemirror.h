#pragma once

#include "core/pictures/bitmappixels.h"

#include <QImage>

#include <optional>

class SystemPalette;

// How the snapshot is mirrored, as the capture window's two flip boxes ask.
// The values are angle-like, but every one is a mirror (or a copy): a half
// turn is the same as both mirrors.
enum class MirrorCode : qint16
{
    Copy = 0,        // no flip
    LeftRight = 90,  // flip horizontal: (W - 1 - x, y)
    TopBottom = 180, // flip vertical: (x, H - 1 - y)
    Both = 270,      // both: (W - 1 - x, H - 1 - y)
};

// The code the two flip boxes ask for.
constexpr MirrorCode mirrorCodeFor(bool flipHorizontal, bool flipVertical)
{
    if (flipHorizontal && flipVertical)
        return MirrorCode::Both;
    if (flipVertical)
        return MirrorCode::TopBottom;
    return flipHorizontal ? MirrorCode::LeftRight : MirrorCode::Copy;
}
constexpr bool mirrorsLeftRight(MirrorCode code)
{
    return code == MirrorCode::LeftRight || code == MirrorCode::Both;
}
constexpr bool mirrorsTopBottom(MirrorCode code)
{
    return code == MirrorCode::TopBottom || code == MirrorCode::Both;
}

// The pixels at their mirrored places, unchanged otherwise.
PixelArray mirrorPixels(const PixelArray &source, MirrorCode code);

// Reads the source picture at its depth, mirrors it and writes the result
// into the target at the same depth and the source's size. The target's
// earlier size does not matter. An error of the read or the write ends it
// there and is returned.
std::optional<BitmapError> rotatePicture(QImage &source, QImage &target, MirrorCode code,
                                         SystemPalette &palette);
