/*
 * Keeps the twelve lamp and speaker images, starting from the built-in ones, and swaps a slot for
 * a bitmap file from the graphics folder when one loads. The file table, the constructor's list
 * and the Picture enum share one order, and the enum value is the index into both arrays.
 */
#include "pictureresources.h"

#include "builtinpictures.h"
#include "filelookup.h"

namespace {

// Indexed by Picture. The last two entries are null because the speaker pictures have no
// replacement file.
constexpr std::array<const char16_t *, PictureResources::kPictureCount> kReplacementFiles = {
    u"tch_lt.bmp",    u"tch_lt_Rev.bmp",    u"tch_rt.bmp",    u"tch_rt_rev.bmp",
    u"no_tch_lt.bmp", u"no_tch_lt_rev.bmp", u"no_tch_rt.bmp", u"no_tch_rt_rev.bmp",
    u"off_tgt.bmp",   u"no_off_tgt.bmp",    nullptr,          nullptr,
};

} // namespace

// Unmirrored before mirrored for each lamp, as in the enum; the bool argument picks the mirrored
// image.
PictureResources::PictureResources()
    : m_pictures{
          builtinpictures::leftTouch(false),    builtinpictures::leftTouch(true),
          builtinpictures::rightTouch(false),   builtinpictures::rightTouch(true),
          builtinpictures::leftNoTouch(false),  builtinpictures::leftNoTouch(true),
          builtinpictures::rightNoTouch(false), builtinpictures::rightNoTouch(true),
          builtinpictures::offTargetTouch(),    builtinpictures::noOffTarget(),
          builtinpictures::speaker(),           builtinpictures::mutedSpeaker(),
      }
{
}

QString PictureResources::replacementFileName(Picture which)
{
    const char16_t *name = kReplacementFiles[static_cast<int>(which)];
    return name ? QString::fromUtf16(name) : QString();
}

void PictureResources::loadTouchLightPictures(const QString &graphicsFolder)
{
    for (int i = 0; i < kPictureCount; ++i) {
        const QString name = replacementFileName(static_cast<Picture>(i));
        if (name.isEmpty())
            continue;
        // A file that fails to load leaves the built-in image in its slot.
        QImage replacement(pathIgnoringCase(graphicsFolder, name));
        if (!replacement.isNull())
            m_pictures[i] = std::move(replacement);
    }
}
