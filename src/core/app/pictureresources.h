#pragma once

#include <QImage>
#include <QString>

#include <array>

// The touch-light, off-target and speaker pictures every repeater window
// shows. One instance lives for the whole run; windows read the pictures from
// it, so a replacement made at start-up shows everywhere.
class PictureResources final
{
public:
    enum class Picture
    {
        TouchLeft,
        TouchLeftMirrored,
        TouchRight,
        TouchRightMirrored,
        NoTouchLeft,
        NoTouchLeftMirrored,
        NoTouchRight,
        NoTouchRightMirrored,
        OffTarget,
        NoOffTarget,
        Speaker,
        MutedSpeaker,
    };
    static constexpr int kPictureCount = 12;

    PictureResources();

    const QImage &picture(Picture which) const { return m_pictures[static_cast<int>(which)]; }

    // Bitmap files in the graphics folder replace the lamp pictures they are
    // named after; a missing file or one that is not a picture changes nothing.
    void loadTouchLightPictures(const QString &graphicsFolder);

    // The file name that replaces a picture, or "" for the two speakers.
    static QString replacementFileName(Picture which);

private:
    std::array<QImage, kPictureCount> m_pictures;
};
