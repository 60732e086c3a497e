// Guards around a site file: the lock that keeps a second tool from writing
// it while it is open, the recovery of what a crash left half written, the
// checks of a file made elsewhere, the replacement of a file by a new one in
// one step, and the removal of the leftovers of a crashed New, version-up or
// conversion.
#pragma once

#include "files/sitetables.h"
#include "platform/db/database.h"
#include "platform/db/safety.h"

#include <QString>
#include <functional>
#include <memory>

class QLockFile;
class QWidget;

namespace dravin::files {

// The lock of a site file: "<file>.lock" beside it.  Within one process the
// lock is shared: whoever asks again for the same file gets the same lock,
// which is released when the last holder lets it go.
struct SiteLock {
    std::shared_ptr<QLockFile> lock;   // null when not held
    bool heldElsewhere = false;        // another process holds the file
    QString holder;                    // "host, process N" of that process
};
QString LockPathOf(const QString &path);
// The file a name leads to: a link's target (links and folders resolved),
// else the name as given.  The names beside a site file, its lock and its
// recovery are taken from it once, as the engine takes them.
QString FileNameLeadsTo(const QString &path);
SiteLock LockSiteFile(const QString &path);

// Names of the files New and the version-up build beside a site file.  They
// carry this process's host and id, so that a later open can tell the
// leftovers of a crashed run from the work of a tool still running, and
// not the site file's name, so that they fit beside any name that fits.
QString StagingPathFor(const QString &path);
QString WorkCopyTemplateFor(const QString &path);
// The name a conversion builds its target `path` under until it is whole
// ("dravin.<owner>-<8 hex>.convtmp", beside it).
QString ConversionTempPathFor(const QString &path);
// Removes the leftovers of those names in `folder` whose process has ended
// (on this host), the parts of files written under the user's names that
// such a process left (system::RemoveStaleParts), and the locks of this
// tool that such a process left for a file that is not there (a New or
// Save As killed before its file took the name); returns how many files
// went.
int RemoveStaleLeftovers(const QString &folder);

// Why a site file is refused.
enum class SiteFileProblem {
    None,
    InUse,        // another tool has it open
    Unreadable,   // missing, not a database, or a crash's journal that cannot be rolled back
    Damaged,      // the integrity check fails: its structure, or a row its table's constraints refuse
    ForeignSql,   // the file carries triggers or views
    TooSlow,      // a query on it ran past the time limit
    ForeignLog,   // a "-wal" beside it that is not its own (db::HasForeignWriteAheadLog)
    Busy,         // another program is writing it or keeps it locked (db::FileInUseByAnotherProgram)
    NotSiteFile,  // a database, but none of this tool: no file_info table, or no program table
    NeedsWriter,  // a crash's journal beside it that only a user who may write the file can roll back
    TablesUnlike, // a table the tool reads and writes is missing or has other columns (sitetables.h)
    ForeignCompanion, // a file beside it under the name of its lock, journal or log index that is none
    CompanionName,    // its own name is the one kept for the lock, journal, log or work copy of a site file
    ForeignJournal,   // a crash's "-journal" beside it that cannot have come from it (db::HasForeignJournal)
    ColumnOfItsOwn,   // a table has a column whose values the engine fills in itself (generated or hidden)
    IndexOfItsOwn,    // a table has an index that could refuse or change what is stored
    CheckOfItsOwn,    // a table has a CHECK of its own
};
// The refusal of a table whose rules are unlike the template's
// (TableRuleDifferenceOf): the problem that says what differs, `detail`
// set to the table with the column ("300.f2"), the index or the CHECK
// ("300: ...") in question; another rule, as a table unlike the
// template's (TablesUnlike), naming the table.  None when `difference`
// names no table.
SiteFileProblem RulesRefusalOf(const TableRuleDifference &difference, QString *detail);
// The message that tells the user why the file was refused; `detail` (what
// the integrity check found, the log that is not the file's) follows on a
// line of its own.
QString SiteFileProblemText(SiteFileProblem problem, const QString &detail = QString());
// The message of an error met while a site file is opened: a statement
// past the time limit and a file another program holds say so as the
// refusals above do; any other error as app::DbErrorText says it.
QString SiteFileErrorText(const db::DbError &e);

// The open check of a site file before its pass code is asked: removes stale
// leftovers in its folder, refuses a file that another program is writing
// (touching nothing of it), rolls back a crash's journal and folds in the
// file's own log (under the file's lock), checks the file's structure and
// every row against its table's CHECK and NOT NULL constraints without
// writing it, checks that it holds the tables of a site file, each with the
// columns the tool reads and writes (a file of an older version: its
// file_info; the version-up checks its other tables once it has brought
// them to the current version), and opens the file read-only if it is
// sound; the connection holds the lock.  Null with `problem` (and `detail`, see
// SiteFileProblemText) set when the file is refused.  Each statement on the
// file is bounded by `timeLimitMs`.
std::unique_ptr<db::Database> OpenSiteFileForCheck(const QString &path, SiteFileProblem *problem = nullptr,
                                                   int timeLimitMs = db::kStatementTimeLimitMs,
                                                   QString *detail = nullptr);

// The same check for a file the tool must not change at all (the source of
// a conversion): it runs on a copy at `copyPath`, in a folder the caller
// alone writes, made under the file's lock (db::CopyDatabaseFile: one
// commit, whatever other programs write meanwhile), where a crash's journal
// is rolled back and the file's own log folded in; the file and whatever
// lies beside it keep their bytes.  The connection is read-only, on the
// copy.  With `checkRows` false the copy's structure and rows are not
// checked here: for a caller that checks all it takes of the copy where it
// writes it (the conversion checks its target, constraints and all).  A
// copy of a file in UTF-16 is written anew in UTF-8 (RewriteCopyInUtf8), so
// that the tool's own databases can be attached to it.
std::unique_ptr<db::Database> OpenSiteFileCopy(const QString &path, const QString &copyPath,
                                               SiteFileProblem *problem = nullptr,
                                               int timeLimitMs = db::kStatementTimeLimitMs,
                                               QString *detail = nullptr, bool checkRows = true);

// Puts the finished site file `staging`, built beside `path`, in the place
// of `path` in one step: a rename over it, so that `path` stays as it was
// until the new file takes its place, and a crash at any moment leaves the
// one or the other.  A file that is replaced keeps who may read and write
// it, and the user who replaced it may write it; what its own journal or log holds goes into it first (a crash before
// the rename leaves it whole), and then the journal and log go, since the
// engine would read them as the new file's; a log that is not its own goes
// at once.  False when `path` could not be replaced: it is then as it was,
// and `staging` is left to the caller.
bool PlaceSiteFile(const QString &staging, const QString &path);
// For tests: called with `path` just before the rename of PlaceSiteFile.
void SetPlaceHook(std::function<void(const QString &path)> hook);

// The names the tool and the engine keep for the files they put beside a
// site file, and what lies under them.  A file at such a name is the
// tool's or the engine's own and is rolled back, folded in, taken over or
// removed with the site file; so the tool never makes, opens or replaces a
// site file under one of them, nor works on a site file beside which one
// of them holds a file that is not what its name says.
//
// CompanionName: `path` itself is the lock ("<file>.lock"), journal
// ("-journal", "-mj..."), log ("-wal") or log index ("-shm") name of a file
// that lies there, or a work copy's, staging file's or conversion target's
// name of this tool's, which the tool removes once its process has ended.
// ForeignLog: a "-wal" beside `path` that is not its own (a file that is
// not there, or keeps a rollback journal, has no log of its own).
// ForeignJournal: a crash's "-journal" beside `path` that cannot have come
// from a write to it (db::HasForeignJournal), which the engine would roll
// back into it.
// ForeignCompanion: a lock that names no process and is not empty (a
// lock is empty only for the moment between its creation and its
// writing), a "-journal" that is no journal of the engine, or a "-shm"
// that is no log index.  `file` is set to the name in question.
// SiteFileProblem::None when the name may be used.
SiteFileProblem CompanionProblem(const QString &path, QString *file = nullptr);
// CompanionProblem as the message for the user, naming the file; empty
// when the name may be used.
QString CompanionRefusal(const QString &path);

// The error number of a site file that another program is writing or keeps
// locked (SiteFileProblem::Busy), as the opening steps below throw it.
constexpr int kErrorBusy = 3218;

// What lies beside a site file put right before the file is copied or
// opened to work on: a crash's journal rolled back, the file's own log
// folded in.  A journal that another program is writing, or that this
// connection may not roll back, stays as it is.  Throws db::DbError with
// the user's words (SiteFileProblemText): kErrorBusy when another program
// holds the file, 3051 otherwise.
void RecoverBeside(const QString &path);

// Opens a site file to work on (ProgramDb): locked, a crash's journal rolled
// back and a write-ahead log folded in (RecoverBeside), triggers and views
// refused, each statement bounded in time.  Throws db::DbError with the
// user's words (3045 when another tool has it open; a log that is not the
// file's own is never folded in, and refused).
std::unique_ptr<db::Database> OpenSiteFile(const QString &path);

// True when another tool has the file open; `holder` then says which.
bool SiteFileInUse(const QString &path, QString *holder = nullptr);

// Tells the user that another tool has the file open (text 31620).
void ShowSiteFileInUse(const QString &holder, QWidget *parent = nullptr);
// What ShowSiteFileInUse says: text 31620 and, when known, the holder.
QString SiteFileInUseText(const QString &holder);

// Removes what a writer of this tool that has ended on this host left in
// the folders the tool writes into itself (the program folder, its
// databases' folder, the folder of the files it writes, the users' site
// files' folder): RemoveStaleLeftovers for each.  Run once at the start.
int RemoveLeftoversAtStart();

} // namespace dravin::files
