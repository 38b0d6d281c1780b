#pragma once

#include "core/shares/localshareaccess.h"
#include "core/shares/shareaccess.h"

// The LAN place's files wherever its path points: a share path goes to the
// share worker's access, an absolute path to this PC's folders (a share
// mounted here among them), with the same temporary names and case rules.
// Made for one job on the share worker, around the access it was given:
// a mounted share that has gone away blocks as long as a share does.
// Given the LAN place, no folder below it is entered through a link.
class LanAccess final : public ShareAccess
{
    Q_DISABLE_COPY_MOVE(LanAccess)

public:
    explicit LanAccess(ShareAccess &shares, const QString &lanRoot = {})
        : m_shares(shares), m_folders(LocalShareAccess::LocalFolders{lanRoot})
    {
    }

    ShareListing listFolder(const QString &folder) override { return route(folder).listFolder(folder); }
    ShareResult copyFileTo(const QString &localFile, const QString &destination, ShareCopy mode) override
    {
        return route(destination).copyFileTo(localFile, destination, mode);
    }
    ShareRead readFile(const QString &path, qsizetype maxBytes) override
    {
        return route(path).readFile(path, maxBytes);
    }
    void setLogin(const QString &host, const ShareLogin &login) override { m_shares.setLogin(host, login); }

private:
    ShareAccess &route(const QString &path)
    {
        if (path.startsWith(u'/'))
            return m_folders;
        return m_shares;
    }

    ShareAccess &m_shares;
    LocalShareAccess m_folders;
};
