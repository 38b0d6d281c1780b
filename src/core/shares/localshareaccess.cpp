#include "localshareaccess.h"

#include "core/app/filegroupwrite.h"
#include "core/app/filelookup.h"
#include "core/shares/sharepath.h"
#include "core/shares/sharetempname.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 BlockSize = 64 * 1024;

ShareResult fault(ShareFault kind, const QString &detail)
{
    return ShareResult{kind, detail};
}

ShareResult badPath()
{
    return fault(ShareFault::BadPath, u"not a share path"_s);
}

ShareResult exists()
{
    return fault(ShareFault::Exists, u"a file of that name is already there"_s);
}

ShareResult openFault(const QFile &file)
{
    if (file.error() == QFileDevice::PermissionsError)
        return fault(ShareFault::AccessDenied, file.errorString());
    return fault(ShareFault::Failed, file.errorString());
}

} // namespace

LocalShareAccess::LocalShareAccess(const QString &root, qsizetype maxListingEntries)
    : m_root(root), m_maxListingEntries(maxListingEntries)
{
}

LocalShareAccess::Folder LocalShareAccess::findFolder(const SharePath &path, qsizetype depth) const
{
    QString current = m_root;
    const QStringList names = QStringList{path.host, path.share} + path.rest.first(depth);
    for (qsizetype i = 0; i < names.size(); ++i) {
        current = pathIgnoringCase(current, names[i]);
        if (!QFileInfo(current).isDir()) {
            if (i == 0)
                return {fault(ShareFault::Unreachable, u"no such host"_s), {}};
            return {fault(ShareFault::NotFound, u"no such folder"_s), {}};
        }
    }
    return {{}, current};
}

ShareListing LocalShareAccess::listFolder(const QString &folder)
{
    const std::optional<SharePath> path = parseSharePath(folder);
    if (!path)
        return {badPath(), {}, {}};
    const Folder found = findFolder(*path, path->rest.size());
    if (!found.result.ok())
        return {found.result, {}, {}};
    const QDir dir(found.path);
    QStringList files = dir.entryList(QDir::Files | QDir::Hidden);
    QStringList folders = dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    if (files.size() + folders.size() > m_maxListingEntries)
        return {fault(ShareFault::TooLarge, u"more than %1 entries"_s.arg(m_maxListingEntries)), {}, {}};
    files.sort(Qt::CaseInsensitive);
    folders.sort(Qt::CaseInsensitive);
    return {{}, files, folders};
}

ShareRead LocalShareAccess::readFile(const QString &path, qsizetype maxBytes)
{
    const std::optional<SharePath> parsed = parseSharePath(path);
    if (!parsed || parsed->isFolder)
        return {badPath(), {}};
    const Folder folder = findFolder(*parsed, parsed->rest.size() - 1);
    if (!folder.result.ok())
        return {folder.result, {}};

    QFile file(pathIgnoringCase(folder.path, parsed->rest.last()));
    if (!QFileInfo(file.fileName()).isFile())
        return {fault(ShareFault::NotFound, u"no such file"_s), {}};
    if (!file.open(QIODevice::ReadOnly))
        return {openFault(file), {}};

    // Read one byte past the cap, so a file of exactly maxBytes is whole
    // and anything longer is seen as too large without reading it all.
    const qint64 limit = qint64(std::max<qsizetype>(maxBytes, 0)) + 1;
    QByteArray bytes;
    while (bytes.size() < limit) {
        const QByteArray block = file.read(std::min(BlockSize, limit - bytes.size()));
        if (block.isEmpty()) {
            if (file.error() != QFileDevice::NoError)
                return {fault(ShareFault::Failed, file.errorString()), {}};
            break;
        }
        bytes += block;
    }
    if (bytes.size() > maxBytes)
        return {fault(ShareFault::TooLarge, u"more than %1 bytes"_s.arg(maxBytes)), {}};
    return {{}, bytes};
}

ShareResult LocalShareAccess::copyFileTo(const QString &localFile, const QString &destination, ShareCopy mode)
{
    const std::optional<SharePath> parsed = parseSharePath(destination);
    if (!parsed || parsed->isFolder)
        return badPath();
    QFile source(localFile);
    if (!source.open(QIODevice::ReadOnly))
        return fault(ShareFault::Failed, u"cannot read %1: %2"_s.arg(localFile, source.errorString()));
    const Folder folder = findFolder(*parsed, parsed->rest.size() - 1);
    if (!folder.result.ok())
        return folder.result;

    const QString name = parsed->rest.last();
    const QDir dir(folder.path);
    for (const QString &entry : dir.entryList(QDir::Files | QDir::Hidden))
        if (isTemporaryNameOf(entry, name))
            QFile::remove(fileInFolder(folder.path, entry));

    QFile temporary(fileInFolder(folder.path, temporaryNameFor(name)));
    if (!temporary.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return openFault(temporary);
    const auto discard = [&temporary](const ShareResult &why) {
        temporary.close();
        temporary.remove();
        return why;
    };
    for (;;) {
        const QByteArray block = source.read(BlockSize);
        if (block.isEmpty()) {
            if (source.error() != QFileDevice::NoError)
                return discard(
                    fault(ShareFault::Failed, u"cannot read %1: %2"_s.arg(localFile, source.errorString())));
            break;
        }
        if (temporary.write(block) != block.size())
            return discard(fault(ShareFault::Failed, temporary.errorString()));
    }
    // On disk before the rename, as every save: the place may be a folder
    // the strips read.
    if (const QString why = syncToDisk(temporary); !why.isEmpty())
        return discard(fault(ShareFault::Failed, why));
    temporary.close();
    if (temporary.error() != QFileDevice::NoError)
        return discard(fault(ShareFault::Failed, temporary.errorString()));

    // The existing file in whatever case it has, so the copy replaces it
    // instead of standing beside it.
    QString target = pathIgnoringCase(folder.path, name);
    QString claimed;
    if (mode == ShareCopy::NewOnly) {
        if (QFileInfo::exists(target))
            return discard(exists());
        // Created exclusively, the name is ours: a file that appeared since
        // the look-up, or one a share mounted here finds in other case, stays.
        QFile claim(fileInFolder(folder.path, name));
        if (!claim.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return discard(QFileInfo::exists(claim.fileName()) ? exists() : openFault(claim));
        claim.close();
        target = claimed = claim.fileName();
    }
    const QString why = renameOverTarget(temporary.fileName(), target);
    if (why.isEmpty())
        return {};
    if (!claimed.isEmpty())
        QFile::remove(claimed);
    return fault(ShareFault::Failed, why);
}

void LocalShareAccess::setLogin(const QString &, const ShareLogin &) {}
