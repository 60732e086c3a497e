#include "platform/system/replacefile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dravin::system {

const QString &HostTag()
{
    static const QString tag = QString::fromLatin1(
        QCryptographicHash::hash(QSysInfo::machineHostName().toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
    return tag;
}

QString OwnerTag() { return QStringLiteral("%1-%2").arg(HostTag()).arg(QCoreApplication::applicationPid()); }

bool ProcessRunning(qint64 pid)
{
    if (pid <= 0)
        return true;   // not a process we can ask about: keep its files
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

namespace {

std::function<void(const QString &)> &folderSyncHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

std::function<void(const QString &)> &partHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

std::function<void(const QString &)> &partSyncHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

// The name of a part: the host (1) and the process (2) that write it.
const QRegularExpression &partName()
{
    static const QRegularExpression form(QStringLiteral("^\\.dravin-([0-9a-f]{8})-([0-9]+)-[0-9]{8}\\.part$"));
    return form;
}

} // namespace

int RemoveStaleParts(const QString &folder)
{
    int removed = 0;
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral(".dravin-*.part")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QRegularExpressionMatch m = partName().match(name);
        if (!m.hasMatch() || m.captured(1) != HostTag() || ProcessRunning(m.captured(2).toLongLong()))
            continue;
        // Only a plain file of that name is a part: a link, a folder or a
        // pipe under it is somebody else's.
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        struct stat info {};
        if (::lstat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        if (::unlink(path.constData()) == 0)
            ++removed;
    }
    return removed;
}

QString PartPathIn(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral(".dravin-%1-%2.part")
                                     .arg(OwnerTag())
                                     .arg(QRandomGenerator::global()->generate() % 100000000u, 8, 10, QLatin1Char('0')));
}

QString SystemErrorText(int error)
{
    const char *text = error != 0 ? std::strerror(error) : nullptr;
    return text && *text ? QString::fromLocal8Bit(text) : QStringLiteral("Input/output error");
}

void SetPartHook(std::function<void(const QString &)> hook) { partHook() = std::move(hook); }

void PartMade(const QString &part)
{
    if (partHook())
        partHook()(part);
}
void SetPartSyncHook(std::function<void(const QString &)> hook) { partSyncHook() = std::move(hook); }

void SetFolderSyncHook(std::function<void(const QString &)> hook) { folderSyncHook() = std::move(hook); }

bool SyncFolderOf(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (folderSyncHook())
        folderSyncHook()(folder);
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

ReplacingFile::ReplacingFile(const QString &path) : final_(path) {}

ReplacingFile::~ReplacingFile() { cancelWriting(); }

bool ReplacingFile::open(OpenMode mode)
{
    if (isOpen() || !(mode & WriteOnly) || (mode & ReadOnly) || final_.isEmpty()) {
        setErrorString(QStringLiteral("The file can only be opened once, for writing."));
        return false;
    }
    writeError_ = 0;
    const QFileInfo name(final_);
    const QDir folder = name.absoluteDir();
    // What a writer that has ended left in this folder goes before
    // anything new is made in it.
    RemoveStaleParts(folder.path());
    // The part is made with the mode of the plain file it replaces (the
    // mask of this process may only narrow it, and it is then set to that
    // mode exactly), so that it is never readable by more users than that
    // file while it is written; beside a link or nothing, with the mode
    // of any new file.
    struct stat old {};
    const QString &modeOf = modeOf_.isEmpty() ? final_ : modeOf_;
    const bool replacesPlainFile =
        ::lstat(QFile::encodeName(modeOf).constData(), &old) == 0 && S_ISREG(old.st_mode);
    const mode_t partMode = replacesPlainFile ? ((old.st_mode & 0777) | mode_t(modeAdded_)) : 0666;
    // The part's name does not grow with the final name, so that a name as
    // long as the folder takes has room beside it, and begins with a dot,
    // so that file lists leave it out while it is written.  It carries the
    // host and the process, so that the part a crash left can be told from
    // one still being written (RemoveStaleParts).
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString part = PartPathIn(folder.path());
        const QByteArray partName = QFile::encodeName(part);
        const int fd = ::open(partName.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, partMode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            setErrorString(SystemErrorText(errno));
            return false;
        }
        if (replacesPlainFile && ::fchmod(fd, (old.st_mode & 07777) | mode_t(modeAdded_)) != 0) {
            const int error = errno;
            ::close(fd);
            ::unlink(partName.constData());
            setErrorString(SystemErrorText(error));
            return false;
        }
        part_ = part;
        setFileName(part_);
        // The descriptor made is the one written: the part is not opened
        // again by name (a mode without write for the owner would refuse).
        if (!QFile::open(fd, WriteOnly, AutoCloseHandle)) {
            ::close(fd);
            ::unlink(partName.constData());
            part_.clear();
            return false;
        }
        PartMade(part_);
        return true;
    }
    setErrorString(QStringLiteral("No name for the new file was free beside it."));
    return false;
}

qint64 ReplacingFile::writeData(const char *data, qint64 len)
{
    errno = 0;
    const qint64 written = QFile::writeData(data, len);
    // A write cut short (a full disk) leaves no error of its own in the
    // file: the system's is kept, and commit() refuses to give the name to
    // a file that lacks what was written.
    if (written != len && writeError_ == 0) {
        writeError_ = errno != 0 ? errno : EIO;
        setErrorString(SystemErrorText(writeError_));
    }
    return written;
}

bool ReplacingFile::fail(int error)
{
    if (isOpen())
        QFile::close();
    if (!part_.isEmpty())
        ::unlink(QFile::encodeName(part_).constData());
    part_.clear();
    setErrorString(SystemErrorText(error));
    return false;
}

bool ReplacingFile::commit(FolderSync folder)
{
    if (!isOpen() || part_.isEmpty())
        return false;
    const QByteArray finalName = QFile::encodeName(final_);
    const QByteArray partName = QFile::encodeName(part_);
    if (writeError_ != 0)
        return fail(writeError_);
    errno = 0;
    if (!flush())
        return fail(errno != 0 ? errno : EIO);
    // Everything written to the part, through this file or through another
    // handle of the same file (the writer of workbooks opens it by name),
    // reaches the disk before the part takes the name.
    if (::fsync(handle()) != 0)
        return fail(errno);
    if (partSyncHook())
        partSyncHook()(part_);
    // A plain file replaced passes its permissions on (it may have changed
    // since the part was made); a link, which has none of its own, gives
    // way to a file with those of any new file.
    struct stat old {};
    if (::lstat(finalName.constData(), &old) == 0 && S_ISREG(old.st_mode) && ::fchmod(handle(), old.st_mode & 07777) != 0)
        return fail(errno);
    errno = 0;
    QFile::close();
    if (error() != NoError)
        return fail(errno != 0 ? errno : EIO);
    PartMade(part_);
    if (std::rename(partName.constData(), finalName.constData()) != 0)
        return fail(errno);
    part_.clear();
    // The new name is in the folder's entries: written out, it survives a
    // power loss.
    if (folder == FolderSync::AfterRename)
        SyncFolderOf(final_);
    return true;
}

void ReplacingFile::cancelWriting()
{
    if (isOpen())
        QFile::close();
    if (!part_.isEmpty())
        ::unlink(QFile::encodeName(part_).constData());
    part_.clear();
}

} // namespace dravin::system
