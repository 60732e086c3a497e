// A user who may read files but not write them, for the tests of what the
// tool does with a file it cannot write.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dravin::test {

// While it lives, the tool works as a user who may read the site files of
// `folder` but not write them, while the folder itself may be written by
// anyone.  A file's mode does not bind root, whom the tests may run as: then
// this thread looks at files as the user "nobody" (its file-system user id,
// which the guard sets back); otherwise the files are made read-only.  Open
// another program's connections to the files before: it keeps what it has.
class UserWhoMayNotWrite {
public:
    explicit UserWhoMayNotWrite(const QString &folder) : folder_(folder)
    {
        ::chmod(QFile::encodeName(folder_).constData(), 0777);
        if (::geteuid() == 0) {
            ::setfsuid(kNobody);
            asNobody_ = ::setfsuid(kNobody) == int(kNobody);
        } else {
            setModes(0444);
        }
    }
    ~UserWhoMayNotWrite()
    {
        if (asNobody_)
            ::setfsuid(0);
        else
            setModes(0644);
        ::chmod(QFile::encodeName(folder_).constData(), 0700);
    }
    // Whether `path` can be opened for writing as the guard stands.
    static bool mayWrite(const QString &path)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        return fd >= 0;
    }

private:
    static constexpr uid_t kNobody = 65534;
    void setModes(mode_t mode)
    {
        for (const QString &name : QDir(folder_).entryList(QDir::Files | QDir::Hidden | QDir::System))
            ::chmod(QFile::encodeName(QDir(folder_).filePath(name)).constData(), mode);
    }
    QString folder_;
    bool asNobody_ = false;
};

} // namespace dravin::test
