#include "picturefile.h"

#include "core/app/regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kMegabyte = 1 << 20;
// File header, the longest info header (version 5) and 256 colours.
constexpr qint64 kLargestBitmapHeader = 14 + 124 + 256 * 4;
constexpr qint64 kLargestBitmap = 0xFFFFFFFF;

// The bytes Qt reserves for an image of that size and format, rows 4-byte
// aligned, as its allocation limit counts them.
qint64 imageBytes(QSize size, QImage::Format format)
{
    const qint64 depth =
        format == QImage::Format_Invalid ? 32 : qint64(QImage::toPixelFormat(format).bitsPerPixel());
    const qint64 rowBytes = (qint64(size.width()) * depth + 31) / 32 * 4;
    return rowBytes * size.height();
}

} // namespace

qint64 maxPictureFileBytes()
{
    const int limitMegabytes = QImageReader::allocationLimit();
    if (limitMegabytes <= 0)
        return kLargestBitmap;
    return std::min(limitMegabytes * kMegabyte + kLargestBitmapHeader, kLargestBitmap);
}

PictureFileLoad loadPictureFile(const QString &file)
{
    PictureFileLoad load;
    // Only a regular file is read, opened without waiting: a named pipe
    // would hold the window until something wrote to it.
    QFile device;
    QString reason;
    if (!openRegularFile(device, file, &reason)) {
        load.refusal = u"%1 not loaded: %2"_s.arg(QFileInfo(file).fileName(), reason);
        return load;
    }
    // The file's name stays on the device, so its suffix still helps the
    // reader to the format.
    QImageReader reader(&device);
    // Read from the header before decoding: a refused picture still tells
    // its size.
    const QSize size = reader.size();
    const QImage::Format format = reader.imageFormat();
    load.image = reader.read();
    if (!load.image.isNull())
        return load;
    load.noPicture = reader.error() == QImageReader::UnsupportedFormatError;
    const QString name = QFileInfo(file).fileName();
    const int limitMegabytes = QImageReader::allocationLimit();
    const qint64 needed = size.isValid() ? imageBytes(size, format) : 0;
    if (limitMegabytes > 0 && needed > limitMegabytes * kMegabyte) {
        load.refusal = u"%1 not loaded: %2 × %3 pixels need %4 MB, more than the %5 MB allowed"_s.arg(
            name, QString::number(size.width()), QString::number(size.height()),
            QString::number((needed + kMegabyte - 1) / kMegabyte), QString::number(limitMegabytes));
    } else {
        load.refusal = u"%1 not loaded: %2"_s.arg(name, reader.errorString());
    }
    return load;
}
