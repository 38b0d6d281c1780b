#pragma once

#include <QByteArrayView>
#include <QStringList>

// The names in a folder listing from an FTP server, told apart into files and
// sub-folders; "." and ".." and entries of other kinds are left out. Names
// are read as UTF-8, the encoding FTP servers use for names today.
struct FtpFolderEntries
{
    QStringList files;
    QStringList folders;
    bool tooMany = false; // more than the names allowed; the lists stop there
};

// MLSD (RFC 3659): one "fact=value;...; name" line per entry, where the type
// fact says file or folder and the name is everything after the first blank.
FtpFolderEntries parseMachineListing(QByteArrayView bytes, qsizetype maxNames);

// LIST, for servers without MLSD. Its format is the server's own; this reads
// the two that servers send: Unix "ls -l" lines ("drwxr-xr-x 2 ftp ftp 4096
// Jan 01 12:00 name") and Windows lines ("01-02-24  10:15AM  <DIR>  name").
// Symbolic links count as files. Lines in neither format are skipped.
FtpFolderEntries parseLongListing(QByteArrayView bytes, qsizetype maxNames);
