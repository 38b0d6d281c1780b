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

// A picture file as "Browse" and the search previews take it.
struct PictureFileLoad
{
    QImage image;
    // Why the picture was not loaded, for the status line; "" when it was.
    QString refusal;
    // The file is no picture Qt knows at all. A file the user chose needs no
    // word beyond the choice; one found under a picture key does.
    bool noPicture = false;
};
PictureFileLoad loadPictureFile(const QString &file);
