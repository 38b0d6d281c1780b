#pragma once

#include "core/shares/shareaccess.h"

#include <QHash>
#include <QStringList>

// The same declarations as libsmbclient.h, so users of this header need not
// pull in the library header.
typedef struct _SMBCCTX SMBCCTX;

struct SharePath;

// Windows shares over libsmbclient. Each instance owns its own client
// context; like every ShareAccess it is used on one thread, one call at a
// time. The library also keeps state of its own for the whole process, so
// all instances belong on that one thread. Shares are tried as guest first ("guest" with no password, then
// anonymous), as the strip PCs share their data folder to everyone; setLogin
// gives a host a login of its own.
//
// Whatever smb.conf of the user or the system the library reads, the client
// settings the shares depend on are put back to the library's defaults, so
// it behaves the same on every machine; it never tries Kerberos, and its log
// messages go nowhere.
class SmbShareAccess final : public ShareAccess
{
    Q_DISABLE_COPY_MOVE(SmbShareAccess)

public:
    // How long a connect or any one request waits for the other side. A
    // strip PC on the venue LAN answers in milliseconds, and even a busy one
    // waking its disk within a second or two; a vanished PC would otherwise
    // hold the share worker for the library's default 20 s on every call.
    static constexpr int TimeoutMs = 5000;

    // A test can lower the listing cap to meet it with a few files, and the
    // time-out to meet it without waiting long.
    explicit SmbShareAccess(int port = 445, qsizetype maxListingEntries = kMaxShareListingEntries,
                            int timeoutMs = TimeoutMs);
    ~SmbShareAccess() override;

    ShareListing listFolder(const QString &folder) override;
    ShareResult copyFileTo(const QString &localFile, const QString &destination, ShareCopy mode) override;
    ShareRead readFile(const QString &path, qsizetype maxBytes) override;
    void setLogin(const QString &host, const ShareLogin &login) override;

private:
    static void authenticate(SMBCCTX *context, const char *server, const char *share, char *workgroup,
                             int workgroupSize, char *user, int userSize, char *password, int passwordSize);

    ShareListing list(const SharePath &folder);
    QByteArray url(const SharePath &path) const;

    SMBCCTX *m_context = nullptr;
    int m_port;
    qsizetype m_maxListingEntries;
    QHash<QString, ShareLogin> m_logins; // by host name in lower case
    // Per folder copied into (its URL in lower case): the temporary files
    // found there by its first listing and not yet cleared.
    QHash<QString, QStringList> m_leftovers;
};
