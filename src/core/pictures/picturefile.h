#pragma once

#include <QImage>
#include <QString>

// The largest picture file the program stores, copies or fetches, one limit
// for all: the bitmap of the largest image Qt lets a picture file decode to
// (QImageReader::allocationLimit(), 128 MB in Qt 6.4 unless
// QT_IMAGEIO_MAXALLOC or the program sets another), headers and a 256-colour
// table included. Rows of 1 or 8 bits are as long in the bitmap as in the
// image, 24-bit rows of a 32-bit image shorter; a store that would write more
// (an image of 16 bits a pixel grows to 24) is refused. Without an
// allocation limit, what a bitmap's 32-bit size field can state.
qint64 maxPictureFileBytes();

// A picture file as "Browse" takes it.
struct PictureFileLoad
{
    QImage image;
    // Why a picture was not loaded, for the status line; "" when it was, and
    // when the file is no picture at all (nothing to explain but the choice).
    QString refusal;
};
PictureFileLoad loadPictureFile(const QString &file);
