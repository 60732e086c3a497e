// What the user is told when a file the tool keeps under a name of its own
// (a log, a report, a dump) could not be written.
#pragma once

#include <QString>

namespace dravin::app {

// The tool's words, the file (folder and name) and the system's reason
// (a full disk says so), one to a line.
QString OwnFileNotWrittenText(const QString &path, const QString &why);

} // namespace dravin::app
