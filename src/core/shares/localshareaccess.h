#pragma once

#include "core/shares/shareaccess.h"

// Shares as plain folders: "\\HOST\share\a\b" is root/HOST/share/a/b. Tests
// use it in place of a strip PC, and a local folder can stand in for the LAN.
// Like a Windows share it finds every existing folder and file whatever the
// letter case of the path. A missing HOST folder is a host that does not
// answer (Unreachable); anything missing below it is NotFound.
//
// Made with LocalFolders, its paths are absolute paths of this PC instead
// ("/mnt/lan/pix/Club_Logos/a.bmp", a folder ending with "/"): the LAN place
// may be a local folder or a share mounted here. Folders and files are found
// whatever their letter case there too, and anything missing is NotFound.
//
// Anyone who can write to a mounted share can put a symbolic link there, to
// any file of this PC. So no link is followed: a listing names links apart
// from files and folders, a file that is a link is not read (NotFound), and
// no folder below the root, or below the place given with LocalFolders, is
// entered through a link.
class LocalShareAccess final : public ShareAccess
{
    Q_DISABLE_COPY_MOVE(LocalShareAccess)

public:
    // A test can lower the listing cap to meet it with a few files.
    explicit LocalShareAccess(const QString &root, qsizetype maxListingEntries = kMaxShareListingEntries);
    struct LocalFolders
    {
        // The folder the user chose ("/mnt/lan/pix/"): it may itself lead
        // through links, the folders below it may not. "" for none.
        QString place;
    };
    explicit LocalShareAccess(LocalFolders, qsizetype maxListingEntries = kMaxShareListingEntries);

    ShareListing listFolder(const QString &folder) override;
    ShareResult copyFileTo(const QString &localFile, const QString &destination, ShareCopy mode) override;
    ShareRead readFile(const QString &path, qsizetype maxBytes) override;
    // Local folders have no login; the call is accepted and changes nothing.
    void setLogin(const QString &host, const ShareLogin &login) override;

private:
    struct Place
    {
        ShareResult result;
        QString folder; // the local folder, found
        QString name;   // a file's name in it, as the path gives it
    };

    // Where a path leads: the whole path for a folder, all but its last name
    // for a file (a path ending with a separator is no file).
    Place locate(const QString &path, bool file) const;

    QString m_root;
    qsizetype m_maxListingEntries;
    bool m_localFolders = false;
    // The folder names of the place, from the root of this PC; folders
    // deeper than these are never entered through a link.
    QStringList m_placeNames;
    bool m_linkFreeBelowPlace = false;
};
