// A figure of this process's memory from /proc/self/status, in KiB: the
// resident memory now ("VmRSS"), its peak ("VmHWM"), the address space
// ("VmSize").  -1 when it cannot be read.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace dravin::test {

inline long ProcessStatusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

} // namespace dravin::test
