#pragma once

#include "core/app/controlcharacters.h"

#include <QString>
#include <QStringList>

#include <functional>

// Where the pictures' FTP server is and how to log in. The server is named
// by host on the standard FTP port; the port and the CA file are for tests.
struct FtpServer
{
    QString host;
    int port = 21;
    QString user;
    QString password;
    QString caFile; // the certificate authorities to trust; "" for the system's
};

// The user name and password go into the USER and PASS commands: one with a
// control character would carry commands of its own to the server (a
// settings file or keyring can be edited by hand), so it is never sent.
inline bool isSendableLogin(const FtpServer &server)
{
    return !holdsControlCharacter(server.user) && !holdsControlCharacter(server.password);
}

enum class FtpFault
{
    None,
    NoConnection,         // no answer, refused, timed out, or no such host
    LoginRefused,         // the server refused the user or password, or they could not be sent
    UntrustedCertificate, // the server offered TLS with a certificate not trusted here, or not checkable
    NotFound,             // the folder or file does not exist (or may not be entered)
    TooLarge,             // a download met more bytes than allowed
    Failed                // anything else: a write cut off, a local file not written, ...
};

struct FtpResult
{
    FtpFault fault = FtpFault::None;
    QString detail; // why, in a few words for a status line; "" when it worked
    // With UntrustedCertificate: no certificate could be checked at all, as
    // the certificate authorities to check against could not be read here.
    // The fault is this computer's, not the server's.
    bool trustStoreUnreadable = false;

    bool ok() const { return fault == FtpFault::None; }
};

struct FtpListing
{
    FtpResult result;
    QStringList files;   // names of the ordinary files
    QStringList folders; // names of the sub-folders, without "." and ".."
};

// The pictures' FTP server, used on the FTP worker's thread only. Calls
// between open() and close() share one connection; a batch of jobs opens,
// works and closes, since servers drop connections left idle.
class FtpClient
{
public:
    // After every full block of an upload: bytes sent so far, file size.
    using Progress = std::function<void(qint64 sent, qint64 total)>;

    virtual ~FtpClient() = default;

    // Connects, switches to TLS where the server offers it, and logs in.
    virtual FtpResult open(const FtpServer &server) = 0;
    // Whether the folder (an absolute path such as "/PelkoData/graphics/pix")
    // can be entered.
    virtual FtpResult enterFolder(const QString &folder) = 0;
    virtual FtpListing list(const QString &folder) = 0;
    // Sends a local file into the folder under the name, in blocks of
    // blockBytes, reporting after each full block. The bytes go to a
    // temporary name first ("~" + name + ...), renamed over the name once
    // whole; a failed upload leaves neither a partial file nor its temporary.
    virtual FtpResult upload(const QString &folder, const QString &name, const QString &localFile, int blockBytes,
                             const Progress &progress) = 0;
    // Fetches a file into localFile, refusing more than maxBytes. The bytes
    // go to a temporary name beside it that no picture key matches ("~" +
    // name + ...), renamed over localFile once whole; a failed download
    // leaves localFile as it was and no temporary.
    virtual FtpResult download(const QString &folder, const QString &name, const QString &localFile,
                               qint64 maxBytes) = 0;
    virtual void close() = 0;
};
