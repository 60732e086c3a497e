// The File menu's commands on program database files.
#pragma once

class QWidget;

namespace dravin::files {

// File New: choose a name, make the file from the template, and open the
// new-file window for it.
void FileNew(QWidget *parent);
// File Open: choose a file, check it, and ask for its pass code.
void FileOpen(QWidget *parent);
// File Save As: a copy of the open file under a chosen name, in which the
// tool goes on, the open sheets' unsaved edits with it.
void FileSaveAs(QWidget *parent);

} // namespace dravin::files
