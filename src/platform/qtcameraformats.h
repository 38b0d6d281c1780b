#pragma once

#include <QVideoFrameFormat>

// Our format code (core/pictures/cameraformatcodes.h) for one of Qt
// Multimedia's pixel formats; CameraFormatCode::NotAPicture for those whose
// frames QVideoFrame::toImage() cannot convert here.
int cameraFormatCode(QVideoFrameFormat::PixelFormat format);
