// What a name the user gave for a file leads to, looked at before the file
// is opened: opening a pipe waits for a writer, a device may read without
// end, and neither a folder nor a socket is a file.  Every window where the
// user names a file asks here, so that anything else is refused at once.
#pragma once

#include <QString>

namespace dravin::system {

enum class FileNameProblem {
    None,             // a regular file (or a link to one); for a file to be written, also nothing yet
    Missing,          // nothing by that name
    NameNotReadable,  // nothing by that name, which holds bytes that are not UTF-8: the name the tool
                      // got (from the file dialog) is not the file's, so the file cannot be reached by it
    Folder,
    Pipe,             // a named pipe (FIFO)
    Device,           // a character or block device
    Socket,
    LinkLoop,         // links that lead round in a loop, or too many links in a row
    NameTooLong,      // longer than the system takes, as a whole or in one of its parts
    NoAccess,         // a folder on the way may not be searched
    Unreachable,      // the system cannot look at it for another reason
    NoFolder,         // for a file to be written: the folder it would go in is not there
};

// What `path` leads to, without opening it.  With `forWriting` a name that
// leads to nothing is fine (the file is made), unless it holds the
// replacement character (NameNotReadable) or its folder is not there
// (NoFolder: nothing can be made in it); anything there but a regular file
// is not.  A name the system refuses to look at (a loop of links, a
// name too long, a folder on the way that may not be searched) is refused
// with that reason, for reading and writing alike: neither can reach a file
// by it.
FileNameProblem CheckFileName(const QString &path, bool forWriting = false);

} // namespace dravin::system
