/*
 * Writes a group of files through temporaries beside their targets, then swaps them in by renames.
 * stage() resolves links, writes and syncs one temporary per target, and appends the pair to
 * m_temporaries and m_targets, which stay index-aligned. commit() renames them in that order, then
 * syncs each folder once. discard() removes whatever temporaries are left. Any failure in stage()
 * or before a rename discards every staged temporary and records the path and reason through
 * fail(); the step hook is asked before each write, rename and folder sync.
 */
#include "filegroupwrite.h"

#include "core/shares/sharetempname.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// How many temporary names stage() tries while each one it picks already exists.
constexpr int kTemporaryNameAttempts = 100;

// A file system that cannot sync (some network and virtual ones) says so;
// that is no failure of the write.
bool syncUnsupported(int error)
{
    return error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP || error == EROFS;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

std::filesystem::path nativePath(const QString &path)
{
    // The path as the local 8-bit bytes the system calls take, for std::filesystem::rename.
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

} // namespace

QString resolvedFilePath(const QString &path)
{
    QFileInfo info(path);
    // Follows at most 128 links; a chain that long, as a loop of links makes, gives back the path
    // as passed in.
    for (int depth = 0; depth < 128; ++depth) {
        if (!info.isSymLink())
            return info.filePath();
        info.setFile(info.symLinkTarget());
    }
    return path;
}

QString syncToDisk(QFile &file)
{
    // Qt's own buffer must reach the descriptor before fsync can push it to the disk.
    if (!file.flush())
        return file.errorString();
    if (::fsync(file.handle()) == 0)
        return {};
    const int error = errno;
    return syncUnsupported(error) ? QString() : systemError(error);
}

FileGroupWrite::FileGroupWrite(StepHook hook) : m_hook(std::move(hook)) {}

FileGroupWrite::~FileGroupWrite()
{
    // Temporaries left by a stage() that was never committed are removed here.
    discard();
}

bool FileGroupWrite::fail(const QString &path, const QString &error)
{
    m_failedPath = path;
    m_error = error;
    // Returns false so that callers can end with return fail(...).
    return false;
}

bool FileGroupWrite::allowed(Step step, const QString &path)
{
    return !m_hook || m_hook(step, path);
}

bool FileGroupWrite::stage(const QString &path, const QByteArray &bytes, const std::function<void()> &between,
                           qsizetype pieceBytes)
{
    const QString target = resolvedFilePath(path);
    if (!allowed(Step::WriteTemporary, target)) {
        discard();
        return fail(target, u"Writing was refused"_s);
    }

    // A name of our own, never an existing file: NewOnly refuses to open one.
    const QFileInfo place(target);
    QFile file;
    for (int attempt = 0; attempt < kTemporaryNameAttempts && !file.isOpen(); ++attempt) {
        file.setFileName(place.dir().filePath(temporaryNameFor(place.fileName())));
        // A failed open where the name exists means the name was taken, so the loop tries again;
        // any other failure ends the stage.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && !file.exists()) {
            discard();
            return fail(target, file.errorString());
        }
    }
    if (!file.isOpen()) {
        discard();
        return fail(target, u"No free name for a temporary file"_s);
    }
    m_temporaries.append(file.fileName());
    m_targets.append(target);

    // The new file keeps the access rights of the one it replaces.
    const QFileInfo old(target);
    if (old.isFile())
        file.setPermissions(old.permissions());

    QString error;
    // Without a between callback the whole buffer is one piece. The floor of 1 keeps the step
    // positive for empty bytes, where the loop never runs and an empty file is synced. Example: 10
    // bytes in pieces of 4 are written at 0, 4 and 8 (4, 4 and 2 bytes), with a sync and between()
    // before the second and the third.
    const qsizetype piece = between && pieceBytes > 0 ? pieceBytes : std::max<qsizetype>(bytes.size(), 1);
    for (qsizetype at = 0; error.isEmpty() && at < bytes.size(); at += piece) {
        if (at > 0) {
            // Synced piece by piece, the sync before the rename waits for
            // one piece at most.
            error = syncToDisk(file);
            if (!error.isEmpty())
                break;
            between();
        }
        const qsizetype size = std::min(piece, bytes.size() - at);
        if (file.write(bytes.constData() + at, size) != size)
            error = file.errorString();
    }
    if (error.isEmpty())
        error = syncToDisk(file);
    file.close();
    // close() flushes as well, so an error it raises shows only through error().
    if (error.isEmpty() && file.error() != QFileDevice::NoError)
        error = file.errorString();
    if (error.isEmpty())
        return true;
    // Nothing of the group may stay behind: the files staged before go too.
    discard();
    return fail(target, error);
}

bool FileGroupWrite::commit()
{
    // Renaming over a folder fails; found now, before any file has changed.
    for (const QString &target : std::as_const(m_targets)) {
        if (QFileInfo(target).isDir()) {
            discard();
            return fail(target, u"A folder has the file's name"_s);
        }
    }

    QStringList folders;
    while (!m_temporaries.isEmpty()) {
        // Heads are taken and removed together, so after a failed rename the lists hold just the
        // files not yet renamed, which discard() removes; targets renamed before it are already
        // new.
        const QString target = m_targets.first();
        std::error_code error;
        if (!allowed(Step::Replace, target)) {
            discard();
            return fail(target, u"Renaming was refused"_s);
        }
        std::filesystem::rename(nativePath(m_temporaries.first()), nativePath(target), error);
        if (error) {
            discard();
            return fail(target, QString::fromLocal8Bit(error.message()));
        }
        m_temporaries.removeFirst();
        m_targets.removeFirst();
        // Each folder is synced once, however many of its files were renamed.
        const QString folder = QFileInfo(target).absolutePath();
        if (!folders.contains(folder))
            folders.append(folder);
    }

    for (const QString &folder : std::as_const(folders)) {
        // From here every file has been renamed; a failure leaves the new files in place and only
        // reports the folder.
        if (!allowed(Step::SyncFolder, folder))
            return fail(folder, u"Syncing the folder was refused"_s);
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return fail(folder, systemError(errno));
        const int synced = ::fsync(fd);
        // errno is read before close() can change it.
        const int syncError = errno;
        ::close(fd);
        if (synced != 0 && !syncUnsupported(syncError))
            return fail(folder, systemError(syncError));
    }
    return true;
}

void FileGroupWrite::discard()
{
    for (const QString &temporary : std::as_const(m_temporaries))
        QFile::remove(temporary);
    m_temporaries.clear();
    // Clearing both lists keeps them aligned and makes a second discard() do nothing.
    m_targets.clear();
}
