#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What can go wrong on a share, as far as the callers tell cases apart.
enum class ShareFault
{
    None,
    NotFound,     // the folder or file does not exist
    AccessDenied, // the share refused the login (guest or the one given)
    Unreachable,  // the host did not answer, or refused the connection
    TooLarge,     // a read met more bytes than the caller allows
    BadPath,      // not a "\\HOST\share\..." path this program accepts
    Failed,       // anything else (disk full, a write cut off, ...)
    Exists        // a copy that must not replace found a file of its name
};

struct ShareResult
{
    ShareFault fault = ShareFault::None;
    QString detail; // why, in a few words for a message; "" when it worked

    bool ok() const { return fault == ShareFault::None; }
};

// A share that names more entries in one folder than this is refused: a
// listing costs bounded memory and time, whatever a strip PC or LAN host says.
inline constexpr qsizetype kMaxShareListingEntries = 100000;

struct ShareListing
{
    ShareResult result;
    QStringList files;   // names of the ordinary files
    QStringList folders; // names of the sub-folders, without "." and ".."
    // Names of symbolic links, neither files nor folders here: a link could
    // lead a read out of the place. Only a place of this PC's own folders
    // tells them; a share server applies its own rules to its links.
    QStringList links = {};
};

struct ShareRead
{
    ShareResult result;
    QByteArray bytes;
};

// Whether a copy may replace a file of the same name on the share. Shares
// ignore letter case, so "a.bmp" meets "A.BMP" there, another picture.
enum class ShareCopy
{
    Replace,
    NewOnly // an existing file in any letter case stays; the copy gives Exists
};

struct ShareLogin
{
    QString user;
    QString password;
};

// The shared folders of the strip PCs, addressed as "\\HOST\share\rest"
// (a folder path ends with a backslash). Every call may wait for the network
// for many seconds, so an instance is only ever used on the share worker
// thread, one call at a time.
class ShareAccess
{
public:
    virtual ~ShareAccess() = default;

    // The folder exists and can be listed; its files and sub-folders by name.
    // More than kMaxShareListingEntries entries give TooLarge.
    virtual ShareListing listFolder(const QString &folder) = 0;
    // Copies a local file to the share, replacing a file of that name or,
    // with NewOnly, only where there is none. The bytes are written under a
    // temporary name starting with "~" (no picture key can start so, since
    // the strips look pictures up as key + ".*") and then renamed, so a cut
    // transfer never leaves a broken file under the real name; a temporary
    // file left by an earlier cut copy is removed. NewOnly claims the name by
    // creating it exclusively just before that rename, so a file another PC
    // puts there meanwhile is not replaced either.
    virtual ShareResult copyFileTo(const QString &localFile, const QString &destination, ShareCopy mode) = 0;
    // The whole file, or TooLarge when it holds more than maxBytes.
    virtual ShareRead readFile(const QString &path, qsizetype maxBytes) = 0;
    // The login used for every share of the host from now on; an empty user
    // goes back to guest access.
    virtual void setLogin(const QString &host, const ShareLogin &login) = 0;
};
