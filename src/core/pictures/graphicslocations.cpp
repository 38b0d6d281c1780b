/*
 * Builds the LAN and FTP paths of the picture folders, saves and loads the graphics location
 * settings as four text lines, and turns a LAN listing into the lamp colour. writeFtpDefaults and
 * readFtpDefaults share one field order: lanStore, ftpStore, lanPath, ftpHost. readFtpDefaults
 * starts from the current settings, so a field that is missing or unreadable keeps its current
 * value.
 */
#include "graphicslocations.h"

#include "core/app/cp1252.h"
#include "core/app/settingstext.h"
#include "core/shares/sharepath.h"

using namespace Qt::StringLiterals;

namespace {

bool writable(const QString &text)
{
    // Quotes and line breaks are refused outright. The CP1252 round trip then refuses any
    // character that the file's encoding would change.
    if (text.contains(u'"') || text.contains(u'\r') || text.contains(u'\n'))
        return false;
    return cp1252::decode(cp1252::encode(text)) == text;
}

std::optional<int> boxValue(const std::optional<QString> &field)
{
    if (!field)
        return std::nullopt;
    bool ok = false;
    // Blanks around the number are allowed, but text such as "12x" gives nullopt, so the caller
    // keeps the current value.
    const int value = field->trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

QString pictureFolderName(PictureKind kind)
{
    return QString::fromUtf16(kind == PictureKind::ClubLogo ? kClubLogosFolderName : kFencerImagesFolderName);
}

LanPathForm lanPathForm(QStringView lanPath)
{
    if (parseSharePath(lanPath))
        return LanPathForm::Share;
    if (parseLocalPath(lanPath))
        return LanPathForm::LocalFolder;
    return LanPathForm::Neither;
}

namespace {

QChar lanSeparator(const QString &lanRoot)
{
    // Only a local folder uses '/'. Shares and paths in neither form use '\'.
    return lanPathForm(lanRoot) == LanPathForm::LocalFolder ? u'/' : u'\\';
}

} // namespace

QString lanPictureFolder(const QString &lanRoot, PictureKind kind)
{
    const QChar separator = lanSeparator(lanRoot);
    QString folder = lanRoot;
    // A separator is added only when the root lacks one, so "\\srv\pix" and "\\srv\pix\" give the
    // same folder.
    if (!folder.endsWith(separator))
        folder += separator;
    return folder + pictureFolderName(kind);
}

QString lanPictureFile(const QString &lanRoot, PictureKind kind, const QString &name)
{
    return lanPictureFolder(lanRoot, kind) + lanSeparator(lanRoot) + name;
}

QString ftpPictureFolder(PictureKind kind)
{
    return QString::fromUtf16(kFtpPixFolder) + u'/' + pictureFolderName(kind);
}

QString ftpUploadFolder(PictureKind kind)
{
    return QString::fromUtf16(kind == PictureKind::ClubLogo ? kFtpLogosUploadFolder : kFtpImagesUploadFolder);
}

std::optional<QByteArray> writeFtpDefaults(const GraphicsLocationSettings &settings, QString *why)
{
    // Both texts are checked before anything is written, so a refused value produces no bytes and
    // only the reason in why, when why is given.
    for (const QString &text : {settings.lanPath, settings.ftpHost}) {
        if (!writable(text)) {
            if (why)
                *why = u"\"%1\" holds a double quote, a line break or a character that the file cannot "
                       "keep."_s.arg(text);
            return std::nullopt;
        }
    }
    SettingsTextWriter writer;
    // The line order must match the reads in readFtpDefaults.
    writer.valueLine(QString::number(settings.lanStore));
    writer.valueLine(QString::number(settings.ftpStore));
    writer.valueLine(settings.lanPath);
    writer.valueLine(settings.ftpHost);
    return writer.bytes();
}

GraphicsLocationSettings readFtpDefaults(QByteArrayView bytes, const GraphicsLocationSettings &current)
{
    GraphicsLocationSettings settings = current;
    SettingsFieldReader reader(bytes);
    if (const std::optional<int> value = boxValue(reader.next()))
        settings.lanStore = *value;
    if (const std::optional<int> value = boxValue(reader.next()))
        settings.ftpStore = *value;
    if (const std::optional<QString> path = reader.next())
        settings.lanPath = *path;
    if (const std::optional<QString> host = reader.next())
        settings.ftpHost = *host;
    return settings;
}

LanFolders lanFoldersIn(const ShareListing &listing)
{
    // A failed listing reports neither folder as present.
    if (!listing.result.ok())
        return {};
    const auto named = [&listing](QStringView name) {
        // An entry with the name counts whether it is listed as a folder or as a file, and the
        // match is case-sensitive.
        return listing.folders.contains(name.toString(), Qt::CaseSensitive) ||
               listing.files.contains(name.toString(), Qt::CaseSensitive);
    };
    return {named(kFencerImagesFolderName), named(kClubLogosFolderName)};
}

QColor lampColour(bool images, bool logos)
{
    // Green when both folders exist, yellow when only one does, and black when neither does.
    if (images && logos)
        return QColor(0x00, 0xFF, 0x00);
    if (images || logos)
        return QColor(0xFF, 0xFF, 0x00);
    return QColor(Qt::black);
}
