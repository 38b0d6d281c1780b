#pragma once

#include "core/shares/shareaccess.h"

struct SharePath;

// Shares as plain folders: "\\HOST\share\a\b" is root/HOST/share/a/b. Tests
// use it in place of a strip PC, and a local folder can stand in for the LAN.
// Like a Windows share it finds every existing folder and file whatever the
// letter case of the path. A missing HOST folder is a host that does not
// answer (Unreachable); anything missing below it is NotFound.
class LocalShareAccess final : public ShareAccess
{
    Q_DISABLE_COPY_MOVE(LocalShareAccess)

public:
    // A test can lower the listing cap to meet it with a few files.
    explicit LocalShareAccess(const QString &root, qsizetype maxListingEntries = kMaxShareListingEntries);

    ShareListing listFolder(const QString &folder) override;
    ShareResult copyFileTo(const QString &localFile, const QString &destination, ShareCopy mode) override;
    ShareRead readFile(const QString &path, qsizetype maxBytes) override;
    // Local folders have no login; the call is accepted and changes nothing.
    void setLogin(const QString &host, const ShareLogin &login) override;

private:
    struct Folder
    {
        ShareResult result;
        QString path; // the local folder, found ignoring case
    };

    // The local folder for the host, the share and the first `depth` names
    // of path.rest.
    Folder findFolder(const SharePath &path, qsizetype depth) const;

    QString m_root;
    qsizetype m_maxListingEntries;
};
