// Program database files: choosing a file for New, Open and Save As, making
// a database from the template, and the system-kind check of a file.
#pragma once

#include "platform/db/database.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace dravin::files {

// File menu items that SelectDbFile serves.
enum FileMenuItem : int16_t { FileItemNew = 0, FileItemOpen = 1, FileItemSaveAs = 3 };

// The template every program database is copied from: DB_12/morvikplus.mdb.
QString TemplatePath();
// The folder the file dialogs of site files start in: the program folder's
// DB_USER, made when it is missing.
QString UserFileFolder();

// Whether two paths name the same file (links resolved where it exists).
bool SamePath(const QString &a, const QString &b);

// The file path for a chosen name: ".qzd" appended when the file name itself
// (not the folders above it) has no ".".
QString DbFilePathFor(const QString &chosen);

// Asks for a file with the file dialog and hands over to the new-file window
// (New, and Open of a name that does not exist) or, after the system-kind
// check, to the pass-code window (Open).  Save As writes a copy of the open
// file there and goes on in it, the open sheets and their unsaved edits
// with it (MainWindowApi::GoOnInCopy).  A file that another
// tool has open is neither opened nor replaced (text 31620).  Sets DbFilePath to the
// chosen file; when nothing is opened or created in the end, DbFilePath is
// set back to what it was.
void SelectDbFile(int16_t index, QWidget *parent = nullptr);

// Copies the template to `path` (written beside it and renamed onto it,
// system::ReplacingFile, so a failed copy never leaves a half file and a
// link under the name is replaced, never written through) and opens it.
// The copy is a staged file: whoever gives it its final name writes the
// folder out after that rename (PlaceSiteFile).  Returns
// nullptr when the template is missing, `path` is the template itself, or
// the copy or its opening fails; `path` then keeps what it held.  A
// `scratch` copy is for a file built where nothing else may lie and given
// its name only when whole (the conversion's target): it is written
// straight to `path`, with no wait for the disk, and its connection keeps
// its journal in memory and does not wait for the disk either
// (MakeScratchConnection).  On failure `why`, when given, holds the
// system's reason, naming the template where it could not be read.  A copy
// made for `placedAt` (New's staged copy, the conversion's target) is made with the mode of the plain file there
// (and the user's right to write it, as it is placed), so that it is never
// readable by more users than the file it will replace.
std::unique_ptr<db::Database> CopyTemplate(const QString &path, bool scratch = false, QString *why = nullptr,
                                           const QString &placedAt = {});

// Sets a connection to a scratch file (one that is removed, not rolled
// back, when its writer fails or is killed) to keep its journal in memory
// and not to wait for the disk after each write.  Whoever gives the file
// its final name writes it to the disk first (SyncFile).
void MakeScratchConnection(db::Database &db);
// Writes what the system holds of the file at `path` to the disk.
bool SyncFile(const QString &path);

// Closes the sheet windows while the database they were read from is still
// the open one, so that a sheet saved on closing goes into its own file and
// never into the file that is about to replace it.  Each sheet with edits
// asks Yes, No or Cancel; false when one stays open (Cancel, or its save
// failed): the file must then not be replaced.
bool CloseSheetsOfOpenFile();

// CopyTemplate, and the copy becomes ProgramDb.  False when it failed;
// ProgramDb then stays as it was.
bool CreateDbFromTemplate(const QString &path);

// On line: true when the exchange's record (table 20000 of ProgramDb) gives
// system kind 38.  Off line: true when the file at DbFilePath is a sound
// database without triggers whose file_info row in force gives system kind
// 38 and a pass code in a form the tool writes.  The off-line check opens the
// file read-only (OpenSiteFileForCheck) and changes neither ProgramDb nor the
// file's data: it only rolls back what a crash left half written, and removes
// stale leftovers of a crashed New or version-up beside it.
// Off line, `why` (when given) says why a file was refused: text 9337 for a
// file of another system kind, else the file's real fault.
bool CheckSystemId(QString *why = nullptr);
// The off-line check of one file.
bool FileIsOwnSystem(const QString &path, QString *why = nullptr);

// How SelectDbFile shows the two windows that follow it.  The windows
// themselves, modal, are put in at start-up (app/windows.h); tests put in
// their own.  An empty hook shows nothing.
struct FileWindowHooks {
    std::function<void(QWidget *parent)> showNewFileWindow;
    std::function<void(QWidget *parent)> showPassCodeWindow;
};
FileWindowHooks &fileWindowHooks();

// Replaces the window hooks for the lifetime of the guard (tests).
class ScopedFileWindowHooks {
public:
    explicit ScopedFileWindowHooks(FileWindowHooks hooks);
    ~ScopedFileWindowHooks();

private:
    FileWindowHooks previous_;
};

} // namespace dravin::files
