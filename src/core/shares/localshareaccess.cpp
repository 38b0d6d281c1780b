#include "localshareaccess.h"

#include "core/app/filegroupwrite.h"
#include "core/app/filelookup.h"
#include "core/shares/sharepath.h"
#include "core/shares/sharetempname.h"

#include <QDir>
#include <QDirIterator>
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

LocalShareAccess::LocalShareAccess(LocalFolders, qsizetype maxListingEntries)
    : m_root(QStringLiteral("/")), m_maxListingEntries(maxListingEntries), m_localFolders(true)
{
}

LocalShareAccess::Place LocalShareAccess::locate(const QString &path, bool file) const
{
    QStringList names;
    bool isFolder = false;
    if (m_localFolders) {
        std::optional<LocalPath> parsed = parseLocalPath(path);
        if (!parsed)
            return {badPath(), {}, {}};
        names = std::move(parsed->names);
        isFolder = parsed->isFolder;
    } else {
        const std::optional<SharePath> parsed = parseSharePath(path);
        if (!parsed)
            return {badPath(), {}, {}};
        names = QStringList{parsed->host, parsed->share} + parsed->rest;
        isFolder = parsed->isFolder;
    }
    if (file && isFolder)
        return {badPath(), {}, {}};
    const QString name = file ? names.takeLast() : QString();

    QString current = m_root;
    for (qsizetype i = 0; i < names.size(); ++i) {
        current = pathIgnoringCase(current, names[i]);
        if (!QFileInfo(current).isDir()) {
            if (i == 0 && !m_localFolders)
                return {fault(ShareFault::Unreachable, u"no such host"_s), {}, {}};
            return {fault(ShareFault::NotFound, u"no such folder"_s), {}, {}};
        }
    }
    return {{}, current, name};
}

ShareListing LocalShareAccess::listFolder(const QString &folder)
{
    const Place found = locate(folder, false);
    if (!found.result.ok())
        return {found.result, {}, {}};
    // One pass that stops at the cap: the folder may be a mounted share
    // holding any number of files.
    QStringList files;
    QStringList folders;
    QDirIterator entries(found.folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        if (files.size() + folders.size() >= m_maxListingEntries)
            return {fault(ShareFault::TooLarge, u"more than %1 entries"_s.arg(m_maxListingEntries)), {}, {}};
        (entries.fileInfo().isDir() ? folders : files).append(entries.fileName());
    }
    files.sort(Qt::CaseInsensitive);
    folders.sort(Qt::CaseInsensitive);
    return {{}, files, folders};
}

ShareRead LocalShareAccess::readFile(const QString &path, qsizetype maxBytes)
{
    const Place place = locate(path, true);
    if (!place.result.ok())
        return {place.result, {}};

    QFile file(pathIgnoringCase(place.folder, place.name));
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
    const Place place = locate(destination, true);
    if (place.result.fault == ShareFault::BadPath)
        return place.result;
    QFile source(localFile);
    if (!source.open(QIODevice::ReadOnly))
        return fault(ShareFault::Failed, u"cannot read %1: %2"_s.arg(localFile, source.errorString()));
    if (!place.result.ok())
        return place.result;

    const QString &name = place.name;
    const QDir dir(place.folder);
    for (const QString &entry : dir.entryList(QDir::Files | QDir::Hidden))
        if (isTemporaryNameOf(entry, name))
            QFile::remove(fileInFolder(place.folder, entry));
    // Known before a byte is copied; checked again below, in case the file
    // appears meanwhile.
    if (mode == ShareCopy::NewOnly && QFileInfo::exists(pathIgnoringCase(place.folder, name)))
        return exists();

    QFile temporary(fileInFolder(place.folder, temporaryNameFor(name)));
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
    QString target = pathIgnoringCase(place.folder, name);
    QString claimed;
    if (mode == ShareCopy::NewOnly) {
        if (QFileInfo::exists(target))
            return discard(exists());
        // Created exclusively, the name is ours: a file that appeared since
        // the look-up, or one a share mounted here finds in other case, stays.
        QFile claim(fileInFolder(place.folder, name));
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
