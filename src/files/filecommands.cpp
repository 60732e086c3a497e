#include "files/filecommands.h"

#include "files/sitefiles.h"

namespace dravin::files {

void FileNew(QWidget *parent) { SelectDbFile(FileItemNew, parent); }
void FileOpen(QWidget *parent) { SelectDbFile(FileItemOpen, parent); }
void FileSaveAs(QWidget *parent) { SelectDbFile(FileItemSaveAs, parent); }

} // namespace dravin::files
