#pragma once

#include "ftpclient.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class ShareAccess;

// The work of a picture synchronisation that runs on the share and FTP
// workers' threads: plain functions, so tests can call them directly too.

// The names of the plain files of a local folder, sorted ignoring case; none
// when the folder cannot be read.
QStringList localFileNames(const QString &folder);

// The LAN file's bytes written into localFolder under a temporary name and
// renamed over `name`, so a broken read leaves the old picture as it was.
// A file larger than any picture stored here (maxPictureFileBytes()) is
// refused. "" when it worked, else why not.
QString copyShareFileToLocal(ShareAccess &access, const QString &shareFile, const QString &localFolder,
                             const QString &name);

// Why a local file may not go to the LAN or the server: it is larger than
// any picture stored here (maxPictureFileBytes()), which every PC refuses to
// fetch. "" when it may go.
QString oversizeReason(const QString &localFile);

// The two folders of the server as the window lists them.
struct FtpFolderLists
{
    FtpResult opened;
    // nullopt: the list stays as it was (the folder could not be entered).
    std::optional<QStringList> images;
    std::optional<QStringList> logos;
    bool emptyFolder = false; // a folder held nothing at all; listing stopped there
    // Why a folder was not listed: no connection, not entered, or its
    // listing failed. "" when it was listed, or not tried.
    QString imagesFailure;
    QString logosFailure;
};
FtpFolderLists listFtpFolders(FtpClient &client, const FtpServer &server);

// One FTP phase on one connection: a download walks the server's listing of
// `folder` (files only; sub-folders are passed over) less the names in
// `skip`; an upload lists `folder` for its skip list, enters `uploadFolder`
// and sends `names` less those on the server. Either copies nothing when the
// listing fails. `cancel` is read after each file.
struct FtpPhaseJob
{
    FtpServer server;
    bool upload = false;
    QString folder;
    QString uploadFolder;
    QString localFolder;
    QStringList names; // uploads: the local files
    QStringList skip;  // downloads: the LAN list
    std::shared_ptr<std::atomic<bool>> cancel;
};

struct FtpFileOutcome
{
    QString name;
    QString failure;     // "" when the file was copied
    bool silent = false; // passed over without a word (one of our temporaries)
};

struct FtpPhaseOutcome
{
    FtpResult opened;
    bool entered = false;
    std::optional<QStringList> listed; // what `folder` held, files and folders
    // Why `folder` could not be listed, "" when it was; then nothing was
    // copied, as without a listing every picture would look new.
    QString listFailure;
};

using FileDone = std::function<void(const FtpFileOutcome &)>;
using BytesSent = std::function<void(qint64 delta)>;

FtpPhaseOutcome runFtpPhaseJob(FtpClient &client, const FtpPhaseJob &job, const FileDone &fileDone,
                               const BytesSent &bytesSent);

// Why a listed name cannot be used, or "" when it can.
QString refusedNameReason(const QString &name);
