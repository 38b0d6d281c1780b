#pragma once

#include "core/sound/soundtypes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// File names of the settings files, as they stand in the data folder tree.
inline constexpr auto kSoundsFileName = u"sounds.kub";
inline constexpr auto kDefaultsFileName = u"defaults.kub";
inline constexpr auto kStripNamesFileName = u"StripNames.kub";

// "sounds.kub": the wav file of every sound type and the default volume level.
struct SoundSettings
{
    SoundTypeFiles files = defaultSoundTypeFiles();
    int volume = kDefaultVolumeLevel;

    bool operator==(const SoundSettings &) const = default;
};

// Starts from the defaults. Names fill the sound types in order until a field
// reads as a number, which is the volume; after thirteen names the next field
// is the volume. A volume field that is missing, not a number or too large
// for a level leaves the default volume.
SoundSettings readSoundSettings(QByteArrayView bytes);
// Thirteen value lines with the file names, then the volume box's text.
QByteArray writeSoundSettings(const SoundTypeFiles &files, const QString &volumeText);

// "defaults.kub": the default country and its "Use" check box, by whole lines.
struct DefaultCountrySettings
{
    std::optional<QString> country;   // set only when line 1 is not empty
    std::optional<int> useCheckValue; // 0, 1 or 2 when line 2 holds one of them
};

DefaultCountrySettings readDefaultCountrySettings(QByteArrayView bytes);
QByteArray writeDefaultCountrySettings(const QString &country, int useCheckValue);

// "StripNames.kub": every field is one custom strip name, in file order.
QStringList readStripNames(QByteArrayView bytes);

// The whole file, or nothing when it does not exist, cannot be read or is no
// regular file (readRegularFile: a named pipe never holds the caller); all
// but a missing file are logged.
std::optional<QByteArray> readWholeFile(const QString &path);

// Writes into a temporary file beside the target and renames it over the
// target, so a failed write leaves the old file whole. With between given,
// the bytes are written pieceBytes at a time with between() called between
// the pieces (FileGroupWrite::stage).
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr,
                         const std::function<void()> &between = {}, qsizetype pieceBytes = 0);
