/*
 * Opens a path for reading only when it turns out to be a regular file, and sorts every failure
 * into an Outcome with a short reason. openRegularFileDescriptor() does the work.
 * openRegularFile() hands its descriptor to a QFile, and readRegularFile() reads through such a
 * QFile with an optional size cap.
 */
#include "regularfile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Builds the reason for an open descriptor whose type is not a regular file. Types not named below
// get the general wording.
QString notRegularReason(mode_t mode)
{
    QString what = u"something other than a file"_s;
    if (S_ISDIR(mode))
        what = u"a folder"_s;
    else if (S_ISFIFO(mode))
        what = u"a named pipe"_s;
    else if (S_ISCHR(mode) || S_ISBLK(mode))
        what = u"a device"_s;
    else if (S_ISSOCK(mode))
        what = u"a socket"_s;
    return u"it is %1, not a file"_s.arg(what);
}

// ENOENT gets plain wording; any other errno uses the C library's text, decoded from the local
// 8-bit encoding.
QString errorReason(int error)
{
    if (error == ENOENT)
        return u"it does not exist"_s;
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

int openRegularFileDescriptor(const QString &path, QString *reason, RegularFileRead::Outcome *outcome,
                              LinkRule links, int *error)
{
    // Reset first, so a caller sees 0 for every failure that is not a failed open.
    if (error)
        *error = 0;
    // Fills only the out-parameters the caller gave, and returns -1 for the caller to pass on.
    const auto fail = [&](RegularFileRead::Outcome why, const QString &text) {
        if (reason)
            *reason = text;
        if (outcome)
            *outcome = why;
        return -1;
    };
    // An empty path is reported as missing without calling open().
    if (path.isEmpty())
        return fail(RegularFileRead::Outcome::Missing, errorReason(ENOENT));
    // O_NONBLOCK only matters for what is no regular file: opening a named
    // pipe returns at once instead of waiting for a writer.
    const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (links == LinkRule::Refuse ? O_NOFOLLOW : 0);
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0) {
        const int failure = errno;
        if (error)
            *error = failure;
        // With O_NOFOLLOW, a link as the last name makes open() fail with ELOOP; that case is
        // reported as NotRegular, not as an error.
        if (failure == ELOOP && links == LinkRule::Refuse)
            return fail(RegularFileRead::Outcome::NotRegular, u"it is a symbolic link, not a file"_s);
        // ENOTDIR means some folder in the path is not a folder, so the file counts as missing.
        return fail(failure == ENOENT || failure == ENOTDIR ? RegularFileRead::Outcome::Missing
                                                            : RegularFileRead::Outcome::Failed,
                    errorReason(failure));
    }
    struct stat info = {};
    // Checking the open descriptor rather than the path means the type tested is the type of the
    // file that was actually opened.
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(RegularFileRead::Outcome::Failed, errorReason(error));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(RegularFileRead::Outcome::NotRegular, notRegularReason(info.st_mode));
    }
    // Blocking mode comes back for the reads that follow. If F_GETFL fails, the descriptor stays
    // non-blocking.
    if (const int status = ::fcntl(fd, F_GETFL); status >= 0)
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    if (outcome)
        *outcome = RegularFileRead::Outcome::Read;
    return fd;
}

bool openRegularFile(QFile &file, const QString &path, QString *reason)
{
    const int fd = openRegularFileDescriptor(path, reason);
    if (fd < 0)
        return false;
    file.setFileName(path);
    // On success QFile owns the descriptor and closes it; on failure it is closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (reason)
            *reason = file.errorString();
        return false;
    }
    return true;
}

RegularFileRead readRegularFile(const QString &path, qint64 maxBytes)
{
    RegularFileRead read;
    const int fd = openRegularFileDescriptor(path, &read.reason, &read.outcome);
    if (fd < 0)
        return read;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        read.outcome = RegularFileRead::Outcome::Failed;
        read.reason = file.errorString();
        return read;
    }
    // Reading one byte past the limit tells an exact fit from an overflow. With maxBytes 100, a
    // 100-byte file passes and a 101-byte read is TooLarge.
    QByteArray bytes = maxBytes < 0 ? file.readAll() : file.read(maxBytes + 1);
    // The QFile still owns the descriptor here, so returning early closes it.
    if (file.error() != QFileDevice::NoError) {
        read.outcome = RegularFileRead::Outcome::Failed;
        read.reason = file.errorString();
        return read;
    }
    if (maxBytes >= 0 && bytes.size() > maxBytes) {
        read.outcome = RegularFileRead::Outcome::TooLarge;
        read.reason = u"it holds more than %1 bytes"_s.arg(maxBytes);
        return read;
    }
    read.outcome = RegularFileRead::Outcome::Read;
    read.bytes = std::move(bytes);
    return read;
}
