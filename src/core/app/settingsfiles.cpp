#include "settingsfiles.h"

#include "filegroupwrite.h"
#include "regularfile.h"
#include "settingstext.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

SoundSettings readSoundSettings(QByteArrayView bytes)
{
    SoundSettings settings;
    SettingsFieldReader reader(bytes);

    std::optional<QString> volumeField;
    int names = 0;
    while (names < kSoundTypeCount) {
        const std::optional<QString> field = reader.next();
        if (!field)
            return settings;
        if (readNumber(*field)) {
            volumeField = field;
            break;
        }
        settings.files[names++] = *field;
    }
    if (!volumeField)
        volumeField = reader.next();

    if (volumeField) {
        if (const std::optional<int> level = volumeLevelFromText(*volumeField))
            settings.volume = *level;
    }
    return settings;
}

QByteArray writeSoundSettings(const SoundTypeFiles &files, const QString &volumeText)
{
    SettingsTextWriter writer;
    for (const QString &file : files)
        writer.valueLine(file);
    writer.valueLine(volumeText);
    return writer.bytes();
}

DefaultCountrySettings readDefaultCountrySettings(QByteArrayView bytes)
{
    DefaultCountrySettings settings;
    SettingsLineReader reader(bytes);

    const std::optional<QString> country = reader.next();
    if (country && !country->isEmpty())
        settings.country = *country;

    if (const std::optional<QString> check = reader.next()) {
        bool ok = false;
        const int value = check->trimmed().toInt(&ok);
        if (ok && value >= 0 && value <= 2)
            settings.useCheckValue = value;
    }
    return settings;
}

QByteArray writeDefaultCountrySettings(const QString &country, int useCheckValue)
{
    SettingsTextWriter writer;
    writer.plainLine(country);
    writer.plainLine(QString::number(useCheckValue));
    return writer.bytes();
}

QStringList readStripNames(QByteArrayView bytes)
{
    QStringList names;
    SettingsFieldReader reader(bytes);
    while (const std::optional<QString> name = reader.next())
        names.append(*name);
    return names;
}

std::optional<QByteArray> readWholeFile(const QString &path)
{
    RegularFileRead read = readRegularFile(path);
    if (read.isRead())
        return std::move(read.bytes);
    // A missing file is the usual case (defaults apply); anything else at
    // the place of a settings, database or template file is worth a word.
    if (read.outcome != RegularFileRead::Outcome::Missing)
        qWarning("%s was not read: %s", qUtf8Printable(path), qUtf8Printable(read.reason));
    return std::nullopt;
}

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error,
                         const std::function<void()> &between, qsizetype pieceBytes)
{
    // A file the user made read-only stays as it is: the rename would
    // replace it all the same.
    if (const QFileInfo existing(resolvedFilePath(path)); existing.isFile() && !existing.isWritable()) {
        if (error)
            *error = u"%1 is read-only"_s.arg(existing.filePath());
        return false;
    }
    // Staged as the database files are, so the temporary carries the mark
    // the start-up sweep knows; QSaveFile's own names could be anyone's.
    FileGroupWrite write;
    if (write.stage(path, bytes, between, pieceBytes) && write.commit())
        return true;
    if (error)
        *error = write.errorString();
    return false;
}
