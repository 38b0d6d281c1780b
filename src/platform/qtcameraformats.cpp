/*
 * Translates Qt Multimedia's pixel formats into the program's own camera format codes. The camera
 * source uses it both to list a device's formats and to find the one setFormat() asks for. Formats
 * whose frames cannot become a picture here all map to NotAPicture.
 */
#include "platform/qtcameraformats.h"

#include "core/pictures/cameraformatcodes.h"

// Each format maps to the code of the same byte layout, e.g. Format_NV12 gives C::Nv12, so a
// device's format and a requested code compare equal.
int cameraFormatCode(QVideoFrameFormat::PixelFormat format)
{
    using F = QVideoFrameFormat;
    namespace C = CameraFormatCode;
    switch (format) {
    case F::Format_ARGB8888:
        return C::Argb32;
    case F::Format_ARGB8888_Premultiplied:
        return C::Argb32Premultiplied;
    case F::Format_XRGB8888:
        return C::Xrgb32;
    case F::Format_BGRA8888:
        return C::Bgra32;
    case F::Format_BGRA8888_Premultiplied:
        return C::Bgra32Premultiplied;
    case F::Format_BGRX8888:
        return C::Bgrx32;
    case F::Format_ABGR8888:
        return C::Abgr32;
    case F::Format_XBGR8888:
        return C::Xbgr32;
    case F::Format_RGBA8888:
        return C::Rgba32;
    case F::Format_RGBX8888:
        return C::Rgbx32;
    case F::Format_AYUV:
        return C::Ayuv;
    case F::Format_AYUV_Premultiplied:
        return C::AyuvPremultiplied;
    case F::Format_YUV420P:
        return C::Yuv420P;
    case F::Format_YV12:
        return C::Yv12;
    case F::Format_UYVY:
        return C::Uyvy;
    case F::Format_YUYV:
        return C::Yuyv;
    case F::Format_NV12:
        return C::Nv12;
    case F::Format_NV21:
        return C::Nv21;
    case F::Format_IMC1:
        return C::Imc1;
    case F::Format_IMC2:
        return C::Imc2;
    case F::Format_IMC3:
        return C::Imc3;
    case F::Format_IMC4:
        return C::Imc4;
    case F::Format_Y8:
        return C::Y8;
    case F::Format_Y16:
        return C::Y16;
    case F::Format_P010:
        return C::P010;
    case F::Format_P016:
        return C::P016;
    case F::Format_Jpeg:
        return C::Jpeg;
    // Textures live on the graphics card; Qt 6.4 has no converter for 10-bit
    // planar 4:2:0 without one, and its planar 4:2:2 conversion writes past
    // the picture (a heap corruption in the tests at 64 x 32).
    case F::Format_YUV422P:
    case F::Format_Invalid:
    case F::Format_SamplerExternalOES:
    case F::Format_SamplerRect:
    case F::Format_YUV420P10:
        return C::NotAPicture;
    }
    // A value the switch does not name, such as one cast from a plain integer, ends up here and
    // counts as not a picture.
    return C::NotAPicture;
}
