#include "fileupload/chosenfile.h"

#include "fileupload/filemessages.h"

#include <QFile>
#include <QHash>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <new>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>
#include <utility>

namespace dravin::fileupload {

namespace {

using Outcome = ChosenFile::Outcome;

// What a path whose status is `mode` names, when it is not a plain file.
Outcome KindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return Outcome::Same;
    if (S_ISDIR(mode))
        return Outcome::Folder;
    if (S_ISFIFO(mode))
        return Outcome::Fifo;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return Outcome::Device;
    if (S_ISSOCK(mode))
        return Outcome::Socket;
    return Outcome::Unreadable;
}

// File systems whose files the kernel makes up as they are read: their
// length says nothing of what a read gives, and a read may have effects.
bool MadeUpAsRead(const struct statfs &fs)
{
    switch (static_cast<unsigned long>(fs.f_type)) {
    case SYSFS_MAGIC:
    case PROC_SUPER_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

// Why `stat` of a path failed, as an outcome.
Outcome StatFailure(int error)
{
    switch (error) {
    case EACCES:
        return Outcome::NoSearch;
    case ENOENT:
    case ENOTDIR:
        return Outcome::Missing;
    default:
        return Outcome::Unreadable;
    }
}

qint64 Nanoseconds(const timespec &t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; }

} // namespace

ChosenFile::~ChosenFile() { release(); }

ChosenFile::ChosenFile(ChosenFile &&other) noexcept { *this = std::move(other); }

ChosenFile &ChosenFile::operator=(ChosenFile &&other) noexcept
{
    if (this == &other)
        return *this;
    release();
    chosen_ = std::exchange(other.chosen_, false);
    path_ = std::move(other.path_);
    size_ = std::exchange(other.size_, 0);
    header_ = std::move(other.header_);
    keys_ = other.keys_;
    digests_ = std::move(other.digests_);
    fd_ = std::exchange(other.fd_, -1);
    opens_ = std::exchange(other.opens_, 0);
    verified_ = other.verified_;
    verifiedPiece_ = std::exchange(other.verifiedPiece_, -1);
    return *this;
}

ChosenFile::Digest ChosenFile::digestOf(QByteArrayView bytes) const
{
    return {quint64(qHashBits(bytes.data(), size_t(bytes.size()), size_t(keys_[0]))),
            quint64(qHashBits(bytes.data(), size_t(bytes.size()), size_t(keys_[1])))};
}

void ChosenFile::clear() { *this = ChosenFile(); }

void ChosenFile::release()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    verifiedPiece_ = -1;
}

ChosenFile::Outcome ChosenFile::inspect(const QString &path)
{
    const QByteArray raw = QFile::encodeName(path);
    struct stat st {};
    if (raw.isEmpty() || ::stat(raw.constData(), &st) != 0)
        return raw.isEmpty() ? Outcome::Missing : StatFailure(errno);
    if (const Outcome kind = KindOf(st.st_mode); kind != Outcome::Same)
        return kind;
    struct statfs fs {};
    if (::statfs(raw.constData(), &fs) == 0 && MadeUpAsRead(fs))
        return Outcome::SystemFile;
    return Outcome::Same;
}

ChosenFile::Outcome ChosenFile::openHandle(const QString &path)
{
    release();
    const QByteArray raw = QFile::encodeName(path);
    // Non-blocking: should another kind of file have taken the path since
    // it was looked at, opening it does not wait for a writer or a device.
    const int fd = ::open(raw.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        if (error == EACCES || error == EPERM) {
            // The file itself may not be read, or a folder on its path may
            // not be searched.
            struct stat st {};
            return ::stat(raw.constData(), &st) != 0 ? StatFailure(errno) : Outcome::Unreadable;
        }
        return error == ENOENT || error == ENOTDIR ? Outcome::Missing : Outcome::Unreadable;
    }
    struct stat st {};
    struct statfs fs {};
    Outcome o = Outcome::Same;
    if (::fstat(fd, &st) != 0)
        o = Outcome::Unreadable;
    else if (const Outcome kind = KindOf(st.st_mode); kind != Outcome::Same)
        o = kind;
    else if (::fstatfs(fd, &fs) == 0 && MadeUpAsRead(fs))
        o = Outcome::SystemFile;
    if (o != Outcome::Same) {
        ::close(fd);
        return o;
    }
    fd_ = fd;
    ++opens_;
    return Outcome::Same;
}

bool ChosenFile::stampOfHandle(Stamp &out) const
{
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0)
        return false;
    out = {quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size), Nanoseconds(st.st_mtim),
           Nanoseconds(st.st_ctim)};
    return true;
}

ChosenFile::Outcome ChosenFile::ensureOpen()
{
    if (!chosen_)
        return Outcome::Changed;
    const QByteArray raw = QFile::encodeName(path_);
    struct stat named {};
    if (::stat(raw.constData(), &named) != 0) {
        const Outcome o = StatFailure(errno);
        return o == Outcome::Missing ? Outcome::Changed : o;
    }
    if (const Outcome kind = KindOf(named.st_mode); kind != Outcome::Same)
        return kind;
    // The handle reads on whatever the file's mode becomes: a file made
    // unreadable since is refused for that all the same.
    if (::faccessat(AT_FDCWD, raw.constData(), R_OK, AT_EACCESS) != 0)
        return Outcome::Unreadable;
    Stamp held;
    if (!stampOfHandle(held) || held.dev != quint64(named.st_dev) || held.ino != quint64(named.st_ino)) {
        // No handle yet, or another file now stands at the path.
        if (const Outcome o = openHandle(path_); o != Outcome::Same)
            return o == Outcome::Missing ? Outcome::Changed : o;
        if (!stampOfHandle(held))
            return Outcome::Unreadable;
    }
    return held.size == size_ ? Outcome::Same : Outcome::Changed;
}

ChosenFile::Outcome ChosenFile::readAt(qint64 from, qint64 want, char *out)
{
    qint64 done = 0;
    while (done < want) {
        const ssize_t got = ::pread(fd_, out + done, size_t(want - done), off_t(from + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return Outcome::Unreadable;
        }
        if (got == 0)
            return Outcome::Changed;   // cut short while it was read
        done += got;
    }
    return Outcome::Same;
}

ChosenFile::Outcome ChosenFile::choose(const QString &path, const Step &step)
{
    try {
        ChosenFile taken;
        if (const Outcome o = taken.openHandle(path); o != Outcome::Same)
            return o == Outcome::Missing ? Outcome::Changed : o;
        Stamp stamp;
        if (!taken.stampOfHandle(stamp))
            return Outcome::Unreadable;
        const qint64 size = stamp.size;
        if (size > kLargestProgramFile)
            return Outcome::TooLarge;
        taken.path_ = path;
        taken.size_ = size;
        taken.keys_ = {QRandomGenerator::system()->generate64(), QRandomGenerator::system()->generate64()};
        taken.digests_.reserve((size + kPieceSize - 1) / kPieceSize);
        QByteArray piece(qMin(size, kPieceSize), Qt::Uninitialized);
        for (qint64 at = 0; at < size;) {
            const qint64 want = qMin(kPieceSize, size - at);
            if (const Outcome o = taken.readAt(at, want, piece.data()); o != Outcome::Same)
                return o;
            const QByteArrayView bytes(piece.constData(), want);
            if (at == 0)
                taken.header_ = bytes.first(qMin<qint64>(want, kProgramHeaderSize)).toByteArray();
            taken.digests_.append(taken.digestOf(bytes));
            at += want;
            if (step && !step(at, size))
                return Outcome::Cancelled;
        }
        // Bytes written behind the length read would go unannounced.
        char more = 0;
        if (!taken.stampOfHandle(stamp) || stamp.size != size || ::pread(taken.fd_, &more, 1, off_t(size)) != 0)
            return Outcome::Changed;
        // Each run (a check, an upload) opens the file anew.
        taken.release();
        taken.chosen_ = true;
        *this = std::move(taken);
        return Outcome::Same;
    } catch (const std::bad_alloc &) {
        return Outcome::NoMemory;
    }
}

ChosenFile::Outcome ChosenFile::readPiece(qint64 index, QByteArray &out)
{
    try {
        if (const Outcome o = ensureOpen(); o != Outcome::Same)
            return o;
        if (index < 0 || index >= digests_.size())
            return Outcome::Changed;
        Stamp before;
        if (!stampOfHandle(before))
            return Outcome::Unreadable;
        // A write in the same tick of the clock that stamps files would
        // leave the times as they are: the status only vouches for the
        // bytes when its times are older than the read.
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        const bool settled = before.mtimeNs < Nanoseconds(now) && before.ctimeNs < Nanoseconds(now);
        const qint64 from = index * kPieceSize;
        const qint64 want = qMin(kPieceSize, size_ - from);
        out.resize(want);
        if (const Outcome o = readAt(from, want, out.data()); o != Outcome::Same)
            return o;
        if (digestOf(out) != digests_[index])
            return Outcome::Changed;
        // The status from before the read: a write during it shows as a
        // change at the next look.
        verified_ = before;
        verifiedPiece_ = settled ? index : -1;
        return Outcome::Same;
    } catch (const std::bad_alloc &) {
        return Outcome::NoMemory;
    }
}

ChosenFile::Outcome ChosenFile::stillHolds(qint64 index)
{
    if (const Outcome o = ensureOpen(); o != Outcome::Same)
        return o;
    Stamp now;
    if (!stampOfHandle(now))
        return Outcome::Unreadable;
    if (index == verifiedPiece_ && now == verified_)
        return Outcome::Same;
    QByteArray again;
    return readPiece(index, again);
}

ChosenFile::Outcome ChosenFile::check(const Step &step)
{
    QByteArray piece;
    for (qint64 index = 0; index < digests_.size(); ++index) {
        if (const Outcome o = readPiece(index, piece); o != Outcome::Same)
            return o;
        if (step && !step(qMin(size_, (index + 1) * kPieceSize), size_))
            return Outcome::Cancelled;
    }
    // An empty file has no piece to read: its kind, length and readability
    // still count.
    if (digests_.isEmpty())
        return ensureOpen();
    return Outcome::Same;
}

} // namespace dravin::fileupload
