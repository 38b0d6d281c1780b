#pragma once

// Our own codes for a camera's pixel formats. They travel in the video-size
// rows (after the last ",") and back to the camera when a row is chosen, so
// they must stay stable; the platform adapter maps its library's formats to
// them. Code 7 marks a format whose frames cannot become a QImage: such a
// format is never offered to the user.
namespace CameraFormatCode {

inline constexpr int Argb32 = 1;
inline constexpr int Argb32Premultiplied = 2;
inline constexpr int Xrgb32 = 3;
inline constexpr int Bgra32 = 4;
inline constexpr int Bgra32Premultiplied = 5;
inline constexpr int Bgrx32 = 6;
inline constexpr int NotAPicture = 7;
inline constexpr int Abgr32 = 8;
inline constexpr int Xbgr32 = 9;
inline constexpr int Rgba32 = 10;
inline constexpr int Rgbx32 = 11;
inline constexpr int Ayuv = 12;
inline constexpr int AyuvPremultiplied = 13;
inline constexpr int Yuv420P = 14;
inline constexpr int Yuv422P = 15; // kept for stability; Qt 6.4 cannot convert it safely
inline constexpr int Yv12 = 16;
inline constexpr int Uyvy = 17;
inline constexpr int Yuyv = 18;
inline constexpr int Nv12 = 19;
inline constexpr int Nv21 = 20;
inline constexpr int Imc1 = 21;
inline constexpr int Imc2 = 22;
inline constexpr int Imc3 = 23;
inline constexpr int Imc4 = 24;
inline constexpr int Y8 = 25;
inline constexpr int Y16 = 26;
inline constexpr int P010 = 27;
inline constexpr int P016 = 28;
inline constexpr int Jpeg = 29;

} // namespace CameraFormatCode
