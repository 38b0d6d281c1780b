#include "localshareaccess.h"

#include "core/app/filegroupwrite.h"
#include "core/app/filelookup.h"
#include "core/app/regularfile.h"
#include "core/shares/sharepath.h"
#include "core/shares/sharetempname.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

#include <unistd.h>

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

ShareResult symbolicLink()
{
    return fault(ShareFault::NotFound, u"a symbolic link"_s);
}

// The number of leading names the two share, letter case aside.
qsizetype sharedNames(const QStringList &a, const QStringList &b)
{
    qsizetype count = 0;
    while (count < a.size() && count < b.size() && a[count].compare(b[count], Qt::CaseInsensitive) == 0)
        ++count;
    return count;
}

} // namespace

LocalShareAccess::LocalShareAccess(const QString &root, qsizetype maxListingEntries)
    : m_root(root), m_maxListingEntries(maxListingEntries)
{
}

LocalShareAccess::LocalShareAccess(LocalFolders folders, qsizetype maxListingEntries)
    : m_root(QStringLiteral("/")), m_maxListingEntries(maxListingEntries), m_localFolders(true)
{
    if (std::optional<LocalPath> place = parseLocalPath(folders.place)) {
        m_placeNames = std::move(place->names);
        m_linkFreeBelowPlace = true;
    }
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

    // A share stands in below the root, a place below its own folders.
    qsizetype linkFreeFrom = names.size();
    if (!m_localFolders)
        linkFreeFrom = 0;
    else if (m_linkFreeBelowPlace)
        linkFreeFrom = sharedNames(names, m_placeNames);
    QString current = m_root;
    for (qsizetype i = 0; i < names.size(); ++i) {
        current = pathIgnoringCase(current, names[i]);
        const QFileInfo info(current);
        if (i >= linkFreeFrom && info.isSymLink())
            return {fault(ShareFault::NotFound, u"%1 is a symbolic link"_s.arg(names[i])), {}, {}};
        if (!info.isDir()) {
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
    // holding any number of files. System takes in links that lead nowhere;
    // devices, pipes and sockets are counted but not listed.
    QStringList files;
    QStringList folders;
    QStringList links;
    qsizetype seen = 0;
    QDirIterator entries(found.folder,
                         QDir::Files | QDir::Dirs | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        if (seen++ >= m_maxListingEntries)
            return {fault(ShareFault::TooLarge, u"more than %1 entries"_s.arg(m_maxListingEntries)), {}, {}};
        const QFileInfo info = entries.fileInfo();
        if (info.isSymLink())
            links.append(entries.fileName());
        else if (info.isDir())
            folders.append(entries.fileName());
        else if (info.isFile())
            files.append(entries.fileName());
    }
    files.sort(Qt::CaseInsensitive);
    folders.sort(Qt::CaseInsensitive);
    links.sort(Qt::CaseInsensitive);
    return {{}, files, folders, links};
}

ShareRead LocalShareAccess::readFile(const QString &path, qsizetype maxBytes)
{
    const Place place = locate(path, true);
    if (!place.result.ok())
        return {place.result, {}};

    // Opened without following a link, and checked on what was opened, so
    // nothing swapped in after a look-up is read either. Without blocking:
    // a pipe would wait for a writer forever.
    const QString found = pathIgnoringCase(place.folder, place.name);
    QString reason;
    RegularFileRead::Outcome outcome = RegularFileRead::Outcome::Failed;
    int error = 0;
    const int fd = openRegularFileDescriptor(found, &reason, &outcome, LinkRule::Refuse, &error);
    if (fd < 0) {
        if (error == ELOOP)
            return {symbolicLink(), {}};
        if (outcome == RegularFileRead::Outcome::Missing || outcome == RegularFileRead::Outcome::NotRegular)
            return {fault(ShareFault::NotFound, u"no such file"_s), {}};
        if (error == EACCES || error == EPERM)
            return {fault(ShareFault::AccessDenied, reason), {}};
        return {fault(ShareFault::Failed, reason), {}};
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {openFault(file), {}};
    }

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
