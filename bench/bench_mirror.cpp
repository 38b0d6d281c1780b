// Pixel access and the snapshot mirror on a 1920 x 1080 frame.
//
// Measured:
//   BM_Read8Bits             an 8-bit frame read into pixels
//   BM_Write8Bits            the pixels written back at 8 bits with the system
//                            palette's remembered matches: /0 the colours of
//                            a read (at most 256), /1 a camera-like frame
//                            of many colours; the memory kept from frame to
//                            frame, as in the program
//   BM_Write8BitsFirstFrame  the same with an empty memory every frame
//   BM_Write8BitsUnremembered one search of all 256 entries per pixel, the
//                            cost the memory saves (reference)
//   BM_Mirror                a camera snapshot mirrored both ways at every
//                            depth (8, 15, 16, 24, 32) at 640 x 480 and
//                            1920 x 1080; a 1920 x 1080 frame must stay under
//                            20 ms at any depth. The 8-bit picture carries the
//                            system palette, as a snapshot stored at 8 bits
//                            does, so its pixels round-trip and the mirror
//                            copies them; one with a colour table of its own
//                            pays a read and a write (BM_Read8Bits plus
//                            BM_Write8Bits)
#include "core/pictures/bitmappixels.h"
#include "core/pictures/picturemirror.h"
#include "core/pictures/systempalette.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Smooth gradients with a little noise, as a camera gives them: many
// colours, each repeated nearby.
PixelArray cameraPixels()
{
    PixelArray pixels(kWidth, kHeight);
    QRandomGenerator random(4711);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int noise = random.bounded(9) - 4;
            pixels(x, y) = {quint8(qBound(0, x * 255 / kWidth + noise, 255)),
                            quint8(qBound(0, y * 255 / kHeight + noise, 255)),
                            quint8(qBound(0, (x + y) * 255 / (kWidth + kHeight) - noise, 255))};
        }
    }
    return pixels;
}

QImage eightBitFrame()
{
    QImage image(kWidth, kHeight, QImage::Format_Indexed8);
    image.setColorTable(SystemPalette::standardEntries());
    QRandomGenerator random(17);
    for (int y = 0; y < kHeight; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < kWidth; ++x)
            line[x] = uchar(random.bounded(256));
    }
    return image;
}

PixelArray framePixels(bool camera, SystemPalette &palette)
{
    if (camera)
        return cameraPixels();
    QImage image = eightBitFrame();
    PixelArray pixels;
    int depth = 0;
    if (getBitmapPixels(image, pixels, depth, palette))
        qFatal("cannot read the 8-bit frame");
    return pixels;
}

void BM_Read8Bits(benchmark::State &state)
{
    SystemPalette palette;
    QImage image = eightBitFrame();
    PixelArray pixels;
    int depth = 0;
    for (auto _ : state) {
        if (getBitmapPixels(image, pixels, depth, palette))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(pixels(kWidth - 1, kHeight - 1));
    }
}
BENCHMARK(BM_Read8Bits)->Unit(benchmark::kMillisecond);

void BM_Write8Bits(benchmark::State &state)
{
    SystemPalette palette;
    PixelArray pixels = framePixels(state.range(0) == 1, palette);
    QImage image;
    for (auto _ : state) {
        if (setBitmapPixels(image, 8, pixels, palette))
            state.SkipWithError("write failed");
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_Write8Bits)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Write8BitsFirstFrame(benchmark::State &state)
{
    SystemPalette source;
    const PixelArray frame = framePixels(state.range(0) == 1, source);
    for (auto _ : state) {
        state.PauseTiming();
        auto palette = std::make_unique<SystemPalette>();
        PixelArray pixels = frame;
        QImage image;
        state.ResumeTiming();
        if (setBitmapPixels(image, 8, pixels, *palette))
            state.SkipWithError("write failed");
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_Write8BitsFirstFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Write8BitsUnremembered(benchmark::State &state)
{
    SystemPalette palette;
    const PixelArray pixels = framePixels(state.range(0) == 1, palette);
    const PaletteMatcher &matcher = palette.matcher();
    QByteArray indices(qsizetype(kWidth) * kHeight, '\0');
    char *out = indices.data();
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y) {
            const PixelTriple *row = pixels.row(y);
            for (int x = 0; x < kWidth; ++x)
                out[qsizetype(y) * kWidth + x] =
                    char(matcher.searchNearest(row[x].red, row[x].green, row[x].blue));
        }
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_Write8BitsUnremembered)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Mirror(benchmark::State &state)
{
    const int depth = int(state.range(0));
    const int width = int(state.range(1));
    const int height = width == 640 ? 480 : 1080;
    SystemPalette palette;
    // A camera's picture at that size, stored at the depth as a snapshot is.
    const PixelArray full = cameraPixels();
    PixelArray pixels(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels(x, y) = full(x, y);
    QImage source(width, height, bitmapFormat(depth));
    if (depth == 8)
        source.setColorTable(SystemPalette::standardEntries());
    if (setBitmapPixels(source, depth, pixels, palette))
        qFatal("cannot make the frame");
    QImage target;
    for (auto _ : state) {
        if (rotatePicture(source, target, MirrorCode::Both, palette))
            state.SkipWithError("mirror failed");
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_Mirror)
    ->ArgsProduct({{8, 15, 16, 24, 32}, {640, 1920}})
    ->ArgNames({"depth", "width"})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
