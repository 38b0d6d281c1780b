#include "syncjobs.h"

#include "core/app/filegroupwrite.h"
#include "core/app/filelookup.h"
#include "core/pictures/graphicslocations.h"
#include "core/pictures/picturefile.h"
#include "core/pictures/picturekeys.h"
#include "core/pictures/uploadstatus.h"
#include "core/shares/shareaccess.h"
#include "core/shares/sharetempname.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// Upload progress goes to the window at most this often: one report per
// 100-byte block would flood its event loop.
constexpr qint64 kBytesReportEveryMs = 40;

QStringList sortedNames(QStringList names)
{
    names.sort(Qt::CaseInsensitive);
    return names;
}

// "" for success; never "" for a failure, so it is never counted as copied.
QString failureText(const FtpResult &result)
{
    if (result.ok())
        return {};
    return result.detail.isEmpty() ? u"failed"_s : result.detail;
}

std::optional<QStringList> listFolder(FtpClient &client, const QString &folder, bool *empty, QString *failure)
{
    if (const FtpResult entered = client.enterFolder(folder); !entered.ok()) {
        *failure = failureText(entered);
        return std::nullopt;
    }
    const FtpListing listing = client.list(folder);
    if (!listing.result.ok()) {
        *failure = failureText(listing.result);
        return QStringList();
    }
    QStringList names = listing.files + listing.folders;
    *empty = names.isEmpty();
    return sortedNames(names);
}

} // namespace

QString refusedNameReason(const QString &name)
{
    if (name.isEmpty() || !isUsableFileKey(name))
        return u"refused: not a plain file name"_s;
    return {};
}

QString oversizeReason(const QString &localFile)
{
    if (QFileInfo(localFile).size() > maxPictureFileBytes())
        return u"more than %1 bytes"_s.arg(maxPictureFileBytes());
    return {};
}

QStringList localFileNames(const QString &folder)
{
    return sortedNames(QDir(folder).entryList(QDir::Files | QDir::Hidden));
}

QString copyShareFileToLocal(ShareAccess &access, const QString &shareFile, const QString &localFolder,
                             const QString &name)
{
    const ShareRead read = access.readFile(shareFile, qsizetype(maxPictureFileBytes()));
    if (!read.result.ok())
        return read.result.detail.isEmpty() ? u"not read"_s : read.result.detail;
    QFile temporary(fileInFolder(localFolder, temporaryNameFor(name)));
    if (!temporary.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return u"cannot write: "_s + temporary.errorString();
    QString why;
    if (temporary.write(read.bytes) != read.bytes.size())
        why = temporary.errorString();
    else
        why = syncToDisk(temporary); // on disk before the rename, as every save
    if (!why.isEmpty()) {
        temporary.close();
        temporary.remove();
        return u"cannot write: "_s + why;
    }
    temporary.close();
    return renameOverTarget(temporary.fileName(), fileInFolder(localFolder, name));
}

FtpFolderLists listFtpFolders(FtpClient &client, const FtpServer &server)
{
    FtpFolderLists lists;
    lists.opened = client.open(server);
    if (!lists.opened.ok()) {
        lists.imagesFailure = lists.logosFailure = failureText(lists.opened);
    } else {
        lists.images = listFolder(client, ftpPictureFolder(PictureKind::FencerPicture), &lists.emptyFolder,
                                  &lists.imagesFailure);
        if (lists.imagesFailure.isEmpty() && !lists.emptyFolder)
            lists.logos = listFolder(client, ftpPictureFolder(PictureKind::ClubLogo), &lists.emptyFolder,
                                     &lists.logosFailure);
    }
    client.close();
    return lists;
}

FtpPhaseOutcome runFtpPhaseJob(FtpClient &client, const FtpPhaseJob &job, const FileDone &fileDone,
                               const BytesSent &bytesSent)
{
    FtpPhaseOutcome outcome;
    outcome.opened = client.open(job.server);
    if (!outcome.opened.ok()) {
        client.close();
        return outcome;
    }
    QStringList walk;
    QStringList skipList = job.skip;
    // The picture folder's names as the server has them now; none, and the
    // phase copies nothing, when it cannot list them.
    const auto listFolder = [&]() -> std::optional<FtpListing> {
        FtpListing listing = client.list(job.folder);
        if (!listing.result.ok()) {
            outcome.listFailure = failureText(listing.result);
            client.close();
            return std::nullopt;
        }
        outcome.listed = sortedNames(listing.files + listing.folders);
        return listing;
    };
    if (job.upload) {
        // The server's own picture folder as it is now is what need not go.
        if (!listFolder())
            return outcome;
        skipList = *outcome.listed;
        outcome.entered = client.enterFolder(job.uploadFolder).ok();
        walk = job.names;
    } else {
        outcome.entered = client.enterFolder(job.folder).ok();
        if (outcome.entered) {
            const std::optional<FtpListing> listing = listFolder();
            if (!listing)
                return outcome;
            walk = sortedNames(listing->files);
        }
    }
    if (!outcome.entered) {
        client.close();
        return outcome;
    }

    // Thousands of names on either side: looked up, not searched.
    const QSet<QString> skip(skipList.cbegin(), skipList.cend());
    for (const QString &name : std::as_const(walk)) {
        if (skip.contains(name))
            continue;
        FtpFileOutcome done{name, refusedNameReason(name), false};
        // Refused here as every PC would refuse it coming back.
        if (done.failure.isEmpty() && job.upload && !name.startsWith(u'~'))
            done.failure = oversizeReason(fileInFolder(job.localFolder, name));
        if (done.failure.isEmpty() && name.startsWith(u'~')) {
            done.silent = true; // a temporary of ours or of another copy
        } else if (done.failure.isEmpty() && job.upload) {
            QElapsedTimer sinceReport;
            sinceReport.start();
            qint64 reported = 0;
            const FtpClient::Progress progress = [&](qint64 sent, qint64) {
                if (sinceReport.elapsed() < kBytesReportEveryMs)
                    return;
                bytesSent(sent - reported);
                reported = sent;
                sinceReport.restart();
            };
            const QString path = fileInFolder(job.localFolder, name);
            const FtpResult sent =
                client.upload(job.uploadFolder, name, path, int(kUploadBlockBytes), progress);
            // The count shows what was sent, the partial block included.
            const qint64 total = sent.ok() ? QFileInfo(path).size() : 0;
            if (total > reported)
                bytesSent(total - reported);
            done.failure = failureText(sent);
        } else if (done.failure.isEmpty()) {
            // The client writes under a temporary name no key matches and
            // renames it over the old picture.
            done.failure = failureText(client.download(job.folder, name, fileInFolder(job.localFolder, name),
                                                       maxPictureFileBytes()));
        }
        fileDone(done);
        if (job.cancel && job.cancel->load())
            break;
    }
    client.close();
    return outcome;
}
