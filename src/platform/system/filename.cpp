#include "platform/system/filename.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace dravin::system {

FileNameProblem CheckFileName(const QString &path, bool forWriting)
{
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0) {
        const int why = path.isEmpty() ? ENOENT : errno;
        switch (why) {
        case ENOENT:
        case ENOTDIR: break;
        case ELOOP: return FileNameProblem::LinkLoop;
        case ENAMETOOLONG: return FileNameProblem::NameTooLong;
        case EACCES: return FileNameProblem::NoAccess;
        default: return FileNameProblem::Unreachable;
        }
        // Bytes that are not UTF-8 in a file's name reach the tool as the
        // replacement character, which names another file: the file chosen
        // cannot be read, nor written, by that name.
        if (path.contains(QChar::ReplacementCharacter))
            return FileNameProblem::NameNotReadable;
        if (!forWriting)
            return FileNameProblem::Missing;
        // A file can be made only in a folder that is there; a file on the
        // way (ENOTDIR) is left to the write to say.
        if (why == ENOENT && !path.isEmpty() && !QFileInfo(QFileInfo(path).absolutePath()).isDir())
            return FileNameProblem::NoFolder;
        return FileNameProblem::None;
    }
    if (S_ISREG(info.st_mode))
        return FileNameProblem::None;
    if (S_ISDIR(info.st_mode))
        return FileNameProblem::Folder;
    if (S_ISFIFO(info.st_mode))
        return FileNameProblem::Pipe;
    if (S_ISSOCK(info.st_mode))
        return FileNameProblem::Socket;
    return FileNameProblem::Device;
}

} // namespace dravin::system
