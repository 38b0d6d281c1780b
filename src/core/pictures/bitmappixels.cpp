/*
 * Moves pixels between a QImage and the row layout of a device bitmap: little-endian words, each
 * row padded to an even byte count, and a zero spare byte in 32-bit pixels. Five formats are
 * handled: 8-bit indexed, 15-bit, 16-bit, 24-bit and 32-bit. getBitmapPixels reads an image into a
 * PixelArray of blue-green-red triples through readDeviceRows and decodeDeviceRows.
 * setBitmapPixels goes the other way through encodeDeviceRows and writeDeviceRows, and makes a new
 * image when the format or size differ. For 8-bit pictures, reading puts the system palette in
 * place of the image's table, and writing maps each pixel to the nearest entry of a table. Triples
 * from 15- and 16-bit pictures keep the raw channel values (0..31, or 0..63 for 16-bit green)
 * rather than widening them to 8 bits.
 */
#include "core/pictures/bitmappixels.h"

#include "core/pictures/systempalette.h"

#include <QPixelFormat>

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// Returns 0 for any depth outside the five; callers treat 0 as an unknown depth.
int bytesPerPixel(int depth)
{
    switch (depth) {
    case 8:
        return 1;
    case 15:
    case 16:
        return 2;
    case 24:
        return 3;
    case 32:
        return 4;
    default:
        return 0;
    }
}

BitmapError invalidBitsPerPixel(int depth, const QString &source)
{
    return {kInvalidBitsPerPixelError, u"Invalid number of bits per pixel: "_s + QString::number(depth),
            source};
}

// Device words are little-endian; QImage keeps its 16- and 32-bit pixels in
// the machine's order. On a little-endian machine the copy is plain.
void copyPixelBytes(uchar *to, const uchar *from, int count, int pixelBytes)
{
#if Q_BYTE_ORDER == Q_BIG_ENDIAN
    // count is in bytes, a multiple of pixelBytes. Each 2- or 4-byte word is reversed, while 8-
    // and 24-bit pixels are copied byte for byte.
    if (pixelBytes == 2 || pixelBytes == 4) {
        for (int i = 0; i < count; i += pixelBytes)
            std::reverse_copy(from + i, from + i + pixelBytes, to + i);
        return;
    }
#else
    Q_UNUSED(pixelBytes)
#endif
    std::memcpy(to, from, std::size_t(count));
}

} // namespace

// The five formats map to depths that bitmapFormat maps back. Any other format gives its own bit
// count, for the error text only.
int bitmapDepth(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Indexed8:
        return 8;
    case QImage::Format_RGB555:
        return 15;
    case QImage::Format_RGB16:
        return 16;
    case QImage::Format_BGR888:
        return 24;
    case QImage::Format_RGB32:
        return 32;
    case QImage::Format_Invalid:
        return 0;
    default:
        return int(QImage::toPixelFormat(format).bitsPerPixel());
    }
}

QImage::Format bitmapFormat(int depth)
{
    switch (depth) {
    case 8:
        return QImage::Format_Indexed8;
    case 15:
        return QImage::Format_RGB555;
    case 16:
        return QImage::Format_RGB16;
    case 24:
        return QImage::Format_BGR888;
    case 32:
        return QImage::Format_RGB32;
    default:
        return QImage::Format_Invalid;
    }
}

// The row is padded up to an even byte count. Examples: 24-bit at width 5 is 15 bytes, padded to
// 16; 8-bit at width 4 stays 4. An unknown depth gives 0.
int deviceBytesPerRow(int depth, int width)
{
    const int bytes = bytesPerPixel(depth) * width;
    return bytes + (bytes & 1);
}

// Each scan line is copied on its own into a zero-filled buffer, so the pad byte stays 0. QImage
// lines can be longer than device rows, which is why the image is not copied as one block.
DeviceRows readDeviceRows(const QImage &image)
{
    const int depth = bitmapDepth(image.format());
    const int pixelBytes = bytesPerPixel(depth);
    DeviceRows rows;
    rows.bytesPerRow = deviceBytesPerRow(depth, image.width());
    rows.height = image.height();
    rows.bytes = QByteArray(qsizetype(rows.bytesPerRow) * rows.height, '\0');
    auto *out = reinterpret_cast<uchar *>(rows.bytes.data());
    for (int y = 0; y < rows.height; ++y) {
        uchar *row = out + qsizetype(y) * rows.bytesPerRow;
        copyPixelBytes(row, image.constScanLine(y), pixelBytes * image.width(), pixelBytes);
        // QImage keeps FF in the spare byte; a bitmap's rows keep 0 there.
        if (depth == 32) {
            for (int x = 0; x < image.width(); ++x)
                row[4 * x + 3] = 0;
        }
    }
    return rows;
}

void writeDeviceRows(const DeviceRows &rows, QImage &image)
{
    const int depth = bitmapDepth(image.format());
    const int pixelBytes = bytesPerPixel(depth);
    // count is the smaller of the image's row and the stored row, so neither is overrun. Rows past
    // either height are skipped, and any image rows beyond rows.height are left as they were.
    const int count = std::min(pixelBytes * image.width(), rows.bytesPerRow);
    const auto *in = reinterpret_cast<const uchar *>(rows.bytes.constData());
    for (int y = 0; y < std::min(rows.height, image.height()); ++y) {
        copyPixelBytes(image.scanLine(y), in + qsizetype(y) * rows.bytesPerRow, count, pixelBytes);
        // Qt reads RGB32's spare byte as alpha wherever it blends: the 0 of
        // the bitmap's rows would draw as transparent over a premultiplied
        // surface.
        if (depth == 32) {
            auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
            for (int x = 0; x < count / 4; ++x)
                line[x] |= 0xFF000000u;
        }
    }
}

PixelArray decodeDeviceRows(const DeviceRows &rows, int width, int depth, const QList<QRgb> &table)
{
    // The width comes from the caller, since a stored row may hold a pad byte. An unknown depth
    // leaves every row as the PixelArray was made.
    PixelArray pixels(width, rows.height);
    // The whole table is looked up once, not per pixel; entries past its
    // end read as black.
    QRgb colours[256] = {};
    if (depth == 8)
        std::copy_n(table.cbegin(), std::min<qsizetype>(table.size(), 256), colours);
    for (int y = 0; y < rows.height; ++y) {
        const auto *in =
            reinterpret_cast<const uchar *>(rows.bytes.constData()) + qsizetype(y) * rows.bytesPerRow;
        PixelTriple *out = pixels.row(y);
        switch (depth) {
        case 8:
            for (int x = 0; x < width; ++x) {
                const QRgb c = colours[in[x]];
                out[x] = {quint8(qBlue(c)), quint8(qGreen(c)), quint8(qRed(c))};
            }
            break;
        case 15:
        case 16:
            for (int x = 0; x < width; ++x) {
                // Worked example for 16-bit: v = 0xF800 gives blue 0, green 0 and red 31. For
                // 15-bit, v = 0x7FFF gives 31 in each channel.
                const int v = in[2 * x + 1] * 256 + in[2 * x];
                if (depth == 15)
                    out[x] = {quint8(v % 32), quint8(v / 32 % 32), quint8(v / 1024)};
                else
                    out[x] = {quint8(v % 32), quint8(v / 32 % 64), quint8(v / 2048)};
            }
            break;
        case 24:
            std::memcpy(static_cast<void *>(out), in, std::size_t(width) * 3);
            break;
        case 32:
            for (int x = 0; x < width; ++x)
                out[x] = {in[4 * x], in[4 * x + 1], in[4 * x + 2]};
            break;
        default:
            break;
        }
    }
    return pixels;
}

std::optional<BitmapError> encodeDeviceRows(int depth, PixelArray &pixels, PaletteMatcher *matcher,
                                            DeviceRows &rows)
{
    // Channels are clamped in place in pixels (hence the non-const reference), so the caller sees
    // the clamped values afterwards.
    if (bytesPerPixel(depth) == 0)
        return invalidBitsPerPixel(depth, u"DDBHelper.SetBitmapPixels"_s);
    const int width = pixels.width();
    rows.bytesPerRow = deviceBytesPerRow(depth, width);
    rows.height = pixels.height();
    rows.bytes = QByteArray(qsizetype(rows.bytesPerRow) * rows.height, '\0');
    for (int y = 0; y < rows.height; ++y) {
        auto *out = reinterpret_cast<uchar *>(rows.bytes.data()) + qsizetype(y) * rows.bytesPerRow;
        PixelTriple *in = pixels.row(y);
        switch (depth) {
        case 8:
            for (int x = 0; x < width; ++x)
                out[x] = matcher ? matcher->nearestIndex(in[x].red, in[x].green, in[x].blue) : 255;
            break;
        case 15:
        case 16: {
            const quint8 greenTop = depth == 15 ? 31 : 63;
            for (int x = 0; x < width; ++x) {
                PixelTriple &p = in[x];
                p.red = std::min<quint8>(p.red, 31);
                p.green = std::min(p.green, greenTop);
                p.blue = std::min<quint8>(p.blue, 31);
                // Worked example for 16-bit: red 31, green 63 and blue 31 give (31 * 64 + 63) * 32
                // + 31 = 65535, so the low byte FF and the high byte FF.
                const int v = (p.red * (greenTop + 1) + p.green) * 32 + p.blue;
                out[2 * x] = uchar(v % 256);
                out[2 * x + 1] = uchar(v / 256);
            }
            break;
        }
        case 24:
            std::memcpy(out, static_cast<const void *>(in), std::size_t(width) * 3);
            break;
        case 32:
            for (int x = 0; x < width; ++x) {
                out[4 * x] = in[x].blue;
                out[4 * x + 1] = in[x].green;
                out[4 * x + 2] = in[x].red;
            }
            break;
        default:
            break;
        }
    }
    return std::nullopt;
}

// The palette must hold 1 to 256 entries. Only the table is replaced; the pixel indices are kept,
// so each pixel now shows the palette's colour at its old index.
std::optional<BitmapError> matchColorPalette(QImage &image, const SystemPalette &palette)
{
    const qsizetype n = palette.entries().size();
    if (n == 0 || n > 256)
        return BitmapError{kPaletteMatchError, u"Error matching bitmap palette"_s,
                           u"DDBHelper.MatchColorPalette"_s};
    if (image.colorTable() != palette.entries())
        image.setColorTable(palette.entries());
    return std::nullopt;
}

std::optional<BitmapError> getBitmapPixels(QImage &image, PixelArray &pixels, int &depth,
                                           const SystemPalette &palette)
{
    depth = bitmapDepth(image.format());
    // A format outside the five (also one with a handled bit count but
    // another layout, such as ARGB32, and no picture at all) is refused like
    // an unknown depth.
    const QImage::Format format = bitmapFormat(depth);
    if (format == QImage::Format_Invalid || format != image.format())
        return invalidBitsPerPixel(depth, u"DDBHelper.GetBitmapPixels"_s);
    if (depth == 8) {
        if (auto error = matchColorPalette(image, palette))
            return error;
    }
    // For 8-bit images, the table used here is already the system palette set just above.
    pixels = decodeDeviceRows(readDeviceRows(image), image.width(), depth, image.colorTable());
    return std::nullopt;
}

std::optional<BitmapError> setBitmapPixels(QImage &image, int depth, PixelArray &pixels,
                                           SystemPalette &palette)
{
    // depth alone decides the format written; the image's current format matters only for choosing
    // the 8-bit table.
    const QImage::Format format = bitmapFormat(depth);
    if (format == QImage::Format_Invalid)
        return invalidBitsPerPixel(depth, u"DDBHelper.SetBitmapPixels"_s);

    QList<QRgb> table;
    std::optional<PaletteMatcher> ownMatcher;
    PaletteMatcher *matcher = nullptr;
    if (depth == 8) {
        // An indexed image with a table of its own keeps it; any other image takes the system
        // palette's entries.
        const bool ownTable = image.format() == QImage::Format_Indexed8 && image.colorCount() > 0;
        table = ownTable ? image.colorTable() : palette.entries();
        // The system palette's matcher remembers across pictures; another
        // table is searched with a memory for this picture only.
        if (table == palette.entries()) {
            matcher = &palette.matcher();
        } else {
            ownMatcher.emplace(table);
            matcher = &*ownMatcher;
        }
    }

    DeviceRows rows;
    if (auto error = encodeDeviceRows(depth, pixels, matcher, rows))
        return error;

    // A new image's rows are all filled by writeDeviceRows, because each stored row holds the full
    // width. For 8-bit, the new image's empty table is set just below.
    if (image.format() != format || image.width() != pixels.width() || image.height() != pixels.height())
        image = QImage(pixels.width(), pixels.height(), format);
    if (depth == 8 && image.colorTable() != table)
        image.setColorTable(table);
    writeDeviceRows(rows, image);
    return std::nullopt;
}
