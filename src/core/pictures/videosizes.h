#pragma once

#include "core/pictures/camerasource.h"

#include <QString>
#include <QStringList>

#include <optional>

// The rows of the capture window's video-size list, "640x480x30 (4:3),14":
// width, height and maximum frame rate, the aspect label, and after the last
// "," the format code.

// What the list shows before a camera has reported any format.
inline const QStringList kInitialVideoSizeRows = {QStringLiteral("160x120"), QStringLiteral("320x240"),
                                                  QStringLiteral("640x480")};

// " (4:3)" and the like for width / height, or "" when the ratio falls in no
// band (or the height is 0).
QString aspectLabel(int width, int height);

// The row for one format; the frame rate is rounded to whole frames.
QString videoSizeRow(const CameraFormat &format);

// The rows for a camera's formats, in their order: formats that cannot give
// a picture are left out, and of equal rows only the first stays.
QStringList videoSizeRows(const QList<CameraFormat> &formats);

// The row to select after the list was rebuilt for a camera: the one at the
// position selected before (the first when none was and the list had rows),
// or the last of a shorter list; none for an empty list.
std::optional<int> videoSizeRowToSelect(int selectedBefore, int rowsBefore, int rowsNow);

// What choosing a row asks of the camera.
struct VideoSizeChoice
{
    int width = 0;
    int height = 0;
    std::optional<int> formatCode; // none for a row without one (the initial rows)

    friend bool operator==(const VideoSizeChoice &, const VideoSizeChoice &) = default;
};

// Reads a row back; none when it does not start with "<width>x<height>".
std::optional<VideoSizeChoice> parseVideoSizeRow(const QString &row);
