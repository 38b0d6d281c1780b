#pragma once

#include <QByteArray>
#include <QString>

class QFile;

// Reading a file that the user picked or that the program keeps in its
// folders. Only a regular file is read: the path is opened without waiting
// (a named pipe opened the usual way holds the caller until something
// writes to it, a device until it answers), links are followed, and what
// the open descriptor turns out to be decides before a byte is read.
struct RegularFileRead
{
    enum class Outcome
    {
        Read,
        Missing,
        NotRegular,
        TooLarge,
        Failed
    };

    Outcome outcome = Outcome::Failed;
    QByteArray bytes;
    // Why the file was not read, to end a sentence of the caller's:
    // "it is a named pipe, not a file", "Permission denied". Empty when read.
    QString reason;

    bool isRead() const { return outcome == Outcome::Read; }
};

// The whole file when it is a regular file of at most maxBytes (no limit
// when maxBytes is negative); only maxBytes + 1 bytes are read to find out.
RegularFileRead readRegularFile(const QString &path, qint64 maxBytes = -1);

// Opens file for reading on path as above; false, with the reason, when the
// path is missing, cannot be opened or is no regular file.
bool openRegularFile(QFile &file, const QString &path, QString *reason = nullptr);

// Whether a symbolic link as the path's last name is followed. A place that
// others can write to (a LAN folder) refuses it: a link there could lead a
// read to any file of this PC.
enum class LinkRule
{
    Follow,
    Refuse
};

// The same for a library that takes a descriptor: one open for reading, in
// blocking mode again, that the caller closes; -1 with the reason, and in
// error the errno of an open that failed (0 otherwise). A link refused is
// NotRegular, with error ELOOP.
int openRegularFileDescriptor(const QString &path, QString *reason = nullptr,
                              RegularFileRead::Outcome *outcome = nullptr, LinkRule links = LinkRule::Follow,
                              int *error = nullptr);
