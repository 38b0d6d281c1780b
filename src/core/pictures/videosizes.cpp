#include "core/pictures/videosizes.h"

#include "core/pictures/cameraformatcodes.h"

#include <QStringView>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The leading decimal digits of text, or none when it starts with none.
std::optional<int> leadingNumber(QStringView text)
{
    qsizetype digits = 0;
    while (digits < text.size() && text[digits].isDigit())
        ++digits;
    bool ok = false;
    const int value = text.first(digits).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

QString aspectLabel(int width, int height)
{
    if (height == 0)
        return {};
    // Single precision on purpose: a ratio of exactly 1.3 (1300 x 1000) must
    // land on the float 1.3f and so inside the 5:4 band, whose top is 1.3f.
    const float r = static_cast<float>(width) / static_cast<float>(height);
    struct Band
    {
        float above;
        float upTo;
        const char16_t *label;
    };
    static constexpr Band bands[] = {
        {1.2f, 1.3f, u" (5:4)"}, {1.3f, 1.4f, u" (4:3)"},   {1.4f, 1.5f, u" (3:2)"},
        {1.6f, 1.7f, u" (5:3)"}, {1.7f, 1.85f, u" (16:9)"}, {1.85f, 2.15f, u" (2:1)"},
    };
    for (const Band &band : bands) {
        if (r > band.above && r <= band.upTo)
            return QString::fromUtf16(band.label);
    }
    return {};
}

QString videoSizeRow(const CameraFormat &format)
{
    const long frameRate = std::lround(format.maxFrameRate);
    return u"%1x%2x%3%4,%5"_s.arg(format.width)
        .arg(format.height)
        .arg(frameRate)
        .arg(aspectLabel(format.width, format.height))
        .arg(format.formatCode);
}

QStringList videoSizeRows(const QList<CameraFormat> &formats)
{
    QStringList rows;
    for (const CameraFormat &format : formats) {
        if (format.formatCode == CameraFormatCode::NotAPicture)
            continue;
        const QString row = videoSizeRow(format);
        // A camera lists a size once per frame-rate range or pixel layout
        // that our row does not tell apart; the user sees it once.
        if (!rows.contains(row))
            rows.append(row);
    }
    return rows;
}

std::optional<VideoSizeChoice> parseVideoSizeRow(const QString &row)
{
    const QStringView text(row);
    const qsizetype x = text.indexOf(u'x');
    if (x < 0)
        return std::nullopt;
    const std::optional<int> width = leadingNumber(text.first(x));
    const std::optional<int> height = leadingNumber(text.sliced(x + 1));
    if (!width || !height)
        return std::nullopt;

    VideoSizeChoice choice{*width, *height, std::nullopt};
    const qsizetype comma = row.lastIndexOf(u',');
    if (comma >= 0) {
        bool ok = false;
        // Read whole: codes run past two digits.
        const int code = text.sliced(comma + 1).toInt(&ok);
        if (ok)
            choice.formatCode = code;
    }
    return choice;
}

std::optional<int> videoSizeRowToSelect(int selectedBefore, int rowsBefore, int rowsNow)
{
    const int remembered = selectedBefore >= 0 ? selectedBefore : rowsBefore > 0 ? 0 : -1;
    if (remembered < 0 || rowsNow <= 0)
        return std::nullopt;
    return std::min(remembered, rowsNow - 1);
}
