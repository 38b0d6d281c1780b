#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>

// Replaces files that belong together (fencers.csv and clubs.csv) so that a
// failure or a crash never leaves one of them new and the other old for
// longer than the moment between two renames: every new file is first
// written in full beside its target and synced to disk, then all are
// renamed over their targets one right after the other, then the folders
// are synced so the renames survive a power cut. A failure before the
// renames leaves every target as it was, and temporary files never outlive
// the object.
class FileGroupWrite final
{
    Q_DISABLE_COPY_MOVE(FileGroupWrite)

public:
    enum class Step
    {
        WriteTemporary, // path: the target the temporary file is for
        Replace,        // path: the target about to be replaced
        SyncFolder      // path: the folder
    };
    // Runs before every step; false makes that step fail as a full disk or
    // a refused rename would. Tests look at the files and inject faults here.
    using StepHook = std::function<bool(Step step, const QString &path)>;

    explicit FileGroupWrite(StepHook hook = {});
    ~FileGroupWrite();

    // Writes bytes into a new temporary file beside the target and syncs it,
    // named as every temporary of the program is (temporaryNameFor()).
    // A symbolic link is followed: the file it points to gets replaced.
    // With between given, the bytes go to the disk a piece of pieceBytes at
    // a time, each synced on its own, and between() runs between the pieces:
    // the caller's window answers while a large file is written.
    bool stage(const QString &path, const QByteArray &bytes, const std::function<void()> &between = {},
               qsizetype pieceBytes = 0);
    // The files the staged paths will replace, in staging order (links followed).
    const QStringList &targets() const { return m_targets; }
    // Renames every staged file over its target, then syncs their folders.
    // A target that is a folder fails the commit before anything is renamed.
    bool commit();
    // Removes the temporary files; the targets stay as they are.
    void discard();

    // Why the last step failed, and the target (or folder) it concerned.
    const QString &errorString() const { return m_error; }
    const QString &failedPath() const { return m_failedPath; }

private:
    bool fail(const QString &path, const QString &error);
    bool allowed(Step step, const QString &path);

    StepHook m_hook;
    QStringList m_targets;
    QStringList m_temporaries;
    QString m_error;
    QString m_failedPath;
};

// The file a path stands for once symbolic links are followed; the path
// itself when it is no link (or a loop of links).
QString resolvedFilePath(const QString &path);

// Flushes a file open for writing and syncs it to disk, as a save does before
// the rename that makes it the file. "" when that worked or the file system
// cannot sync at all; otherwise why not.
QString syncToDisk(QFile &file);
