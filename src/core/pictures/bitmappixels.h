#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

class PaletteMatcher;
class SystemPalette;

// Pixel-level access to a picture at the display's colour depth. A device
// picture is a QImage in one of five formats, one per depth:
//   8 bits   Indexed8, indices into the SystemPalette
//   15 bits  RGB555 (bits 0-4 blue, 5-9 green, 10-14 red, bit 15 zero)
//   16 bits  RGB16  (bits 0-4 blue, 5-10 green, 11-15 red)
//   24 bits  BGR888 (bytes blue, green, red: the byte order of PixelTriple)
//   32 bits  RGB32  (bytes blue, green, red, spare)
// The spare byte is 0 in a bitmap's rows (DeviceRows) and FF in the QImage,
// which is what Qt's RGB32 expects.
// The format names the 16-bit layout, so 15 and 16 bits need no probing.

// One pixel as read at a depth. At 15 and 16 bits the components are the
// raw bit fields (blue 0-31, green 0-31 or 0-63, red 0-31), not scaled to
// 0-255, so a read and a write at one depth give back the same pixel.
struct PixelTriple
{
    quint8 blue = 0;
    quint8 green = 0;
    quint8 red = 0;

    friend bool operator==(const PixelTriple &, const PixelTriple &) = default;
};
// 24-bit rows are moved as blocks, which needs exactly three bytes a pixel.
static_assert(sizeof(PixelTriple) == 3);

// The pixels of a picture, addressed (x, y) from the top left and stored
// row after row.
class PixelArray final
{
public:
    PixelArray() = default;
    PixelArray(int width, int height)
        : m_width(width), m_height(height), m_pixels(std::size_t(width) * std::size_t(height))
    {
    }

    int width() const { return m_width; }
    int height() const { return m_height; }
    PixelTriple &operator()(int x, int y) { return m_pixels[std::size_t(y) * m_width + x]; }
    const PixelTriple &operator()(int x, int y) const { return m_pixels[std::size_t(y) * m_width + x]; }
    PixelTriple *row(int y) { return m_pixels.data() + std::size_t(y) * m_width; }
    const PixelTriple *row(int y) const { return m_pixels.data() + std::size_t(y) * m_width; }

    friend bool operator==(const PixelArray &, const PixelArray &) = default;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<PixelTriple> m_pixels;
};

inline constexpr qint32 kInvalidBitsPerPixelError = qint32(0x800403E9); // -2147220503
inline constexpr qint32 kPaletteMatchError = qint32(0x800403EA);        // -2147220502

struct BitmapError
{
    qint32 number = 0;
    QString description;
    QString source;

    friend bool operator==(const BitmapError &, const BitmapError &) = default;
};

// The depth a picture's format stands for (8, 15, 16, 24 or 32); for any
// other format its bits per pixel, which the routines below refuse.
int bitmapDepth(QImage::Format format);
// The format of a device picture of that depth; Invalid for other depths.
QImage::Format bitmapFormat(int depth);

// The device rows as the display driver gives and takes them: top to
// bottom, each row padded to an even number of bytes, 16-bit words low
// byte first. QImage pads its rows to four bytes, so rows are copied one by
// one between the two; only the pixels, never the padding, carry over.
struct DeviceRows
{
    int bytesPerRow = 0;
    int height = 0;
    QByteArray bytes;
};

// Bytes in a device row of that many pixels, padded to even; 0 for a depth
// not handled.
int deviceBytesPerRow(int depth, int width);

// The device rows of a picture in one of the five formats; at 32 bits the
// spare byte is 0.
DeviceRows readDeviceRows(const QImage &image);
// Copies device rows into a picture of the same size and format; at 32 bits
// the spare byte becomes FF.
void writeDeviceRows(const DeviceRows &rows, QImage &image);

// The pixels of device rows; at 8 bits each index takes its entry of the
// table (black past its end). The depth must be one of the five.
PixelArray decodeDeviceRows(const DeviceRows &rows, int width, int depth, const QList<QRgb> &table);
// Device rows of pixels, or an error for a depth not handled. At 15 and 16
// bits a component above its range is first clamped in the caller's array.
// At 8 bits each colour takes the nearest entry of the matcher's table; at
// 32 bits the spare byte is 0.
std::optional<BitmapError> encodeDeviceRows(int depth, PixelArray &pixels, PaletteMatcher *matcher,
                                            DeviceRows &rows);

// Gives an 8-bit picture the system palette, entry for entry, so that its
// indices (which refer to the display's palette) read as the colours shown.
std::optional<BitmapError> matchColorPalette(QImage &image, const SystemPalette &palette);

// Reads a picture into pixels and its depth. An 8-bit picture is first given
// the system palette. An error leaves pixels untouched; depth is still set.
std::optional<BitmapError> getBitmapPixels(QImage &image, PixelArray &pixels, int &depth,
                                           const SystemPalette &palette);

// Writes pixels into a picture at a depth. The picture becomes the pixels'
// size at that depth's format; at 8 bits it keeps its own colour table when
// it has one, and otherwise takes the system palette. Clamps at 15 and 16
// bits write back into pixels. An error leaves the picture untouched.
std::optional<BitmapError> setBitmapPixels(QImage &image, int depth, PixelArray &pixels,
                                           SystemPalette &palette);
