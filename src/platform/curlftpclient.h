#pragma once

#include "core/pictures/ftpclient.h"
#include "curlftpsession.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <optional>

// FtpClient over libcurl's easy interface. Each open()..close() batch has
// one session (one easy handle), so its calls share one control connection.
//
// Data connections are always passive: the server could not connect back
// through the firewall of the PC the program runs on. The client asks for
// TLS (AUTH TLS) and uses it, data connections included, when the server
// offers it; a certificate that does not verify against the system's trust
// store, or against FtpServer::caFile, ends the call with
// UntrustedCertificate and never falls back to plain text; so does a trust
// store that cannot be read, before any login is sent. A server that
// does not offer TLS is used in plain FTP, as the organisation's own server
// may be; someone able to alter the traffic could hide the offer, and the
// client cannot tell.
//
// Names go into URLs percent-encoded and into commands as UTF-8. Folders are
// absolute server paths. The password is only ever handed to curl; no text
// of this class contains it, and curl's verbose output stays off.
class CurlFtpClient final : public FtpClient
{
    Q_DISABLE_COPY_MOVE(CurlFtpClient)

public:
    // A folder listing longer than this, or with more names, is refused:
    // the pictures folders hold a few thousand names at most.
    static constexpr qint64 MaxListingBytes = 8 << 20;
    static constexpr qsizetype MaxListingNames = 100000;

    CurlFtpClient();
    explicit CurlFtpClient(const CurlFtpTimeouts &timeouts);
    ~CurlFtpClient() override;

    // The system's trusted certificate authorities: libcurl's own place
    // unless set otherwise here (a test points it at a file that is not
    // there, as on a system without its certificates package). A server's
    // FtpServer::caFile takes its place.
    QString systemCaFile() const;
    void setSystemCaFile(const QString &path);

    FtpResult open(const FtpServer &server) override;
    FtpResult enterFolder(const QString &folder) override;
    FtpListing list(const QString &folder) override;
    FtpResult upload(const QString &folder, const QString &name, const QString &localFile, int blockBytes,
                     const Progress &progress) override;
    FtpResult download(const QString &folder, const QString &name, const QString &localFile,
                       qint64 maxBytes) override;
    void close() override;

private:
    FtpListing listFolder(const QStringList &folder);
    QByteArray fileUrl(const QStringList &folder, const QString &name) const;
    QByteArray folderUrl(const QStringList &folder) const { return fileUrl(folder, {}); }
    static QByteArray serverPath(const QStringList &folder, const QString &name);

    std::optional<qint64> storedSize(const QStringList &folder, const QString &name);
    FtpResult renameOver(const QStringList &folder, const QString &from, const QString &to);
    void removeQuietly(const QStringList &folder, const QStringList &names);
    void removeLeftovers(const QStringList &folder, const QString &name);
    QString leftoversKey(const QStringList &folder) const;

    CurlFtpTimeouts m_timeouts;
    QByteArray m_systemCaFile;
    std::unique_ptr<CurlFtpSession> m_session; // between open() and close()
    bool m_noMachineListing = false;           // the server refused MLSD once
    // Per server and folder (leftoversKey), the names starting with "~" that
    // its last listing showed and no upload has cleared yet. Kept from batch
    // to batch: each stored picture is a batch of its own, and a listing of
    // thousands of names per picture is what one sweep per folder saves.
    QHash<QString, QStringList> m_leftovers;
};
