// The stamp by which the open check knows a file it found sound unchanged
// since: File > Open checks a file twice in a row (before the pass code is
// asked, and when the pass-code window reads it), and the second check of a
// file whose stamp is the same is not made again.
#pragma once

#include <QByteArray>
#include <QString>

#include <sys/stat.h>
#include <ctime>

namespace dravin::files {

// A file as the system sees it: any write changes it (its change time
// cannot be set back), and so does another file put in its place; and its
// header, whose change counter every commit of the engine moves on.
// The header is read through a handle of its own, whose close drops every
// POSIX lock of this process on the file: the stamp is taken only while no
// connection of this process holds the file in a transaction.
struct FileStamp {
    QString path;   // canonical; empty: no file (a stamp equal to none)
    QByteArray header;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    static FileStamp of(const QString &path);
    bool operator==(const FileStamp &o) const
    {
        return !path.isEmpty() && path == o.path && header == o.header && device == o.device && inode == o.inode
            && size == o.size
            && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec
            && changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

} // namespace dravin::files
