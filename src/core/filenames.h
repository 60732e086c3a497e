// The messages that say why a name the user chose for a file is refused
// (system::CheckFileName), and the refusal itself for the windows.
#pragma once

#include "platform/system/filename.h"

#include <QString>

class QWidget;

namespace dravin::app {

// The message for a problem; empty for FileNameProblem::None.
QString FileNameProblemText(system::FileNameProblem problem);

// Checks the name the user chose (system::CheckFileName) and, when it does
// not lead to a file the tool can use, tells the user why, with the path,
// in an error message titled `title`.  True when the file may be used.
bool FileNameUsable(const QString &path, bool forWriting, QWidget *parent = nullptr,
                    const QString &title = QString());

} // namespace dravin::app
