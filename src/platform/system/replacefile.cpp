#include "platform/system/replacefile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dravin::system {

ReplacingFile::ReplacingFile(const QString &path) : final_(path) {}

ReplacingFile::~ReplacingFile() { cancelWriting(); }

bool ReplacingFile::open(OpenMode mode)
{
    if (isOpen() || !(mode & WriteOnly) || (mode & ReadOnly) || final_.isEmpty()) {
        setErrorString(QStringLiteral("The file can only be opened once, for writing."));
        return false;
    }
    // The part's name is short, so that a name as long as a folder takes
    // has room beside it, and begins with a dot, so that file lists leave
    // it out while it is written.
    const QFileInfo name(final_);
    const QDir folder = name.absoluteDir();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString part = folder.filePath(
            QStringLiteral(".dravin-%1.part").arg(QRandomGenerator::global()->generate() % 100000000u, 8, 10, QLatin1Char('0')));
        const int fd = ::open(QFile::encodeName(part).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            setErrorString(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        ::close(fd);
        part_ = part;
        setFileName(part_);
        if (!QFile::open(WriteOnly | Truncate)) {
            QFile::remove(part_);
            part_.clear();
            return false;
        }
        return true;
    }
    setErrorString(QStringLiteral("No name for the new file was free beside it."));
    return false;
}

bool ReplacingFile::commit()
{
    if (!isOpen() || part_.isEmpty())
        return false;
    const QByteArray finalName = QFile::encodeName(final_);
    const QByteArray partName = QFile::encodeName(part_);
    const auto fail = [&](const QString &reason) {
        if (isOpen())
            QFile::close();
        ::unlink(partName.constData());
        part_.clear();
        setErrorString(reason);
        return false;
    };
    const auto systemReason = [] { return QString::fromLocal8Bit(std::strerror(errno)); };
    if (!flush())
        return fail(errorString());
    if (::fsync(handle()) != 0)
        return fail(systemReason());
    QFile::close();
    // A plain file replaced passes its permissions on; a link, which has
    // none of its own, gives way to a file with those of any new file.
    struct stat old {};
    if (::lstat(finalName.constData(), &old) == 0 && S_ISREG(old.st_mode)
        && ::chmod(partName.constData(), old.st_mode & 07777) != 0)
        return fail(systemReason());
    if (std::rename(partName.constData(), finalName.constData()) != 0)
        return fail(systemReason());
    part_.clear();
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
