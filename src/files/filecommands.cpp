#include "files/filecommands.h"

namespace dravin::files {

// The commands are filled in with the site-file work; until then they do
// nothing.
void FileNew(QWidget *) {}
void FileOpen(QWidget *) {}
void FileSaveAs(QWidget *) {}

} // namespace dravin::files
