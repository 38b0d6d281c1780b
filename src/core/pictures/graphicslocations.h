#pragma once

#include "core/pictures/picturekind.h"
#include "core/shares/shareaccess.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QColor>
#include <QString>

#include <optional>

// The places besides the local picture folders: a LAN share and the
// organisation's FTP server, each with "Fencer_Images" and "Club_Logos".

inline constexpr auto kFtpDefaultsFileName = u"FtpDefaults.kub";
inline constexpr auto kDesignLanPath = u"\\\\YourLAN\\CorvData\\graphics\\pix\\";
// The host box's design value stands for the organisation's own server,
// which a venue enters and saves as its default.
inline constexpr auto kDesignFtpHost = u"ftp.yourclub.org";
inline constexpr auto kDefaultFtpUser = u"Kubuser";
inline constexpr auto kFtpPixFolder = u"/PelkoData/graphics/pix";
inline constexpr auto kFtpImagesUploadFolder = u"/PelkoData/graphics/pix/Fencer_Images/Uploads";
inline constexpr auto kFtpLogosUploadFolder = u"/PelkoData/graphics/pix/Club_Logos/Uploads";
inline constexpr auto kFencerImagesFolderName = u"Fencer_Images";
inline constexpr auto kClubLogosFolderName = u"Club_Logos";

inline constexpr auto kNoInternetConnectionText = u"No Internet Connection...";
inline constexpr auto kInternetConnectedText = u"Internet Connected...";
inline constexpr auto kNoPelkoDataAccessText = u"No PelkoData folder access...";
inline constexpr auto kUntrustedCertificateText = u"No Internet Connection: the server's certificate is not trusted";
inline constexpr auto kNoTrustStoreText = u"No Internet Connection: this PC cannot check certificates";
inline constexpr auto kUnsendableFtpLoginText =
    u"No Internet Connection: the FTP user name or password holds a control character";

// The kind's folder: "Fencer_Images" or "Club_Logos".
QString pictureFolderName(PictureKind kind);

// The LAN place is a folder the user sets, in one of two forms: a share,
// "\\HOST\share\folder\", or a folder of this PC, a share mounted here
// among them, as an absolute path, "/mnt/lan/pix/". Either may end with its
// separator or not.
enum class LanPathForm
{
    Share,
    LocalFolder,
    Neither
};
LanPathForm lanPathForm(QStringView lanPath);
inline constexpr auto kLanPathExpectedText =
    u"Not a LAN place: type \\\\HOST\\share\\folder\\ or a folder such as /mnt/pix/";

// The kind's folder under a LAN path as typed, with or without its final
// separator; the result has none.
QString lanPictureFolder(const QString &lanRoot, PictureKind kind);
// A file in that folder, joined with the path's own separator; with no name,
// the folder with its closing separator.
QString lanPictureFile(const QString &lanRoot, PictureKind kind, const QString &name);
// The kind's folder on the FTP server, and the upload folder inside it.
QString ftpPictureFolder(PictureKind kind);
QString ftpUploadFolder(PictureKind kind);

// The window's four controls as "FtpDefaults.kub" keeps them.
struct GraphicsLocationSettings
{
    int lanStore = 1; // the check box: 0 clear, 1 ticked
    int ftpStore = 1;
    QString lanPath = QString::fromUtf16(kDesignLanPath);
    QString ftpHost = QString::fromUtf16(kDesignFtpHost);

    bool operator==(const GraphicsLocationSettings &) const = default;
};

// Four quoted lines, CR LF each. Nothing when a text cannot be written so
// that it reads back the same (a double quote, a line break, or a character
// the file's code page lacks); *why says which.
std::optional<QByteArray> writeFtpDefaults(const GraphicsLocationSettings &settings, QString *why = nullptr);

// The fields the file holds, in order; a field missing at the end, or a box
// value that is not a whole number, keeps its value in `current`.
GraphicsLocationSettings readFtpDefaults(QByteArrayView bytes, const GraphicsLocationSettings &current);

// Which of the two picture folders a LAN path holds: entries named exactly
// "Fencer_Images" and "Club_Logos", letter case counted.
struct LanFolders
{
    bool images = false;
    bool logos = false;
};
LanFolders lanFoldersIn(const ShareListing &listing);

// A place's lamp: green with both folders, yellow with one, black with none.
QColor lampColour(bool images, bool logos);
inline bool isLampLit(const QColor &colour)
{
    return colour != QColor(Qt::black);
}
