#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>

#include <unistd.h>

// This process's resident memory in bytes, as the kernel counts it; 0 where
// it cannot be read.
inline qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}
