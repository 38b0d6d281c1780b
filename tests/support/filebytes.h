#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>

// Whole-file reads and writes and the data folder tree, for test fixtures.
namespace testfiles {

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Dates a file as if last written at time. Qt sets times only through an open
// file, and Windows only through one open for writing.
inline bool setModified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime);
}

// The program's data folder tree under a documents folder, emptied first.
inline bool makeDataTree(const QString &documents)
{
    QDir(documents).removeRecursively();
    for (const char16_t *folder : {u"graphics/pix/Fencer_Images", u"graphics/pix/Club_Logos",
                                   u"graphics/flags", u"sounds", u"Lists"}) {
        if (!QDir().mkpath(documents + u"/CorvData/" + QString::fromUtf16(folder)))
            return false;
    }
    return true;
}

} // namespace testfiles
