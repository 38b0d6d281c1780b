#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// A path on a Windows share, "\\HOST\share\folder\file" or, for a folder,
// "\\HOST\share\folder\".
struct SharePath
{
    QString host;
    QString share;
    QStringList rest; // the folders and file below the share
    bool isFolder = false; // the path ended with a backslash

    // Back to the backslash form.
    QString toString() const;
    // smb://HOST[:port]/share/rest with every segment percent-encoded; the
    // port only when it is not the standard 445.
    QString toSmbUrl(int port = 445) const;
};

// A host as a strip PC can name itself: an IPv4 address, or a host name of
// letters, digits, "-", "_" and "." (no empty label, no leading "-").
bool isShareHost(QStringView host);

// The path when it names a host and a share and every segment is a plain
// name: nothing empty between backslashes, no ".", "..", "/", ":", wildcard
// or control character. Such a path can only ever reach that host's share.
std::optional<SharePath> parseSharePath(QStringView path);

// A folder or file of this PC (or of a share mounted here) as an absolute
// path, "/mnt/lan/pix/" or "/mnt/lan/pix/a.bmp", split into its names;
// doubled separators count once.
struct LocalPath
{
    QStringList names;
    bool isFolder = false; // the path ended with "/", or is the root
};

// The path when it is absolute and no name in it is ".", ".." or holds a
// control character: a name put below it stays inside.
std::optional<LocalPath> parseLocalPath(QStringView path);
