// Guards around a site file: the lock that keeps a second tool from writing
// it while it is open, the recovery of what a crash left half written, the
// checks of a file made elsewhere, and the removal of the leftovers of a
// crashed New, version-up or conversion.
#pragma once

#include "platform/db/database.h"
#include "platform/db/safety.h"

#include <QString>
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
SiteLock LockSiteFile(const QString &path);

// Names of the files New and the version-up build beside a site file.  They
// carry this process's host and id, so that a later open can tell the
// leftovers of a crashed run from the work of a tool still running.
QString StagingPathFor(const QString &path);
QString WorkCopyTemplateFor(const QString &path);
// The name a conversion builds its target `path` under until it is whole
// ("<target>.<owner>.convtmp", beside it).
QString ConversionTempPathFor(const QString &path);
// Removes the leftovers of those names in `folder` whose process has ended
// (on this host); returns how many files went.
int RemoveStaleLeftovers(const QString &folder);

// Why a site file is refused.
enum class SiteFileProblem {
    None,
    InUse,        // another tool has it open
    Unreadable,   // missing, not a database, or a crash's journal that cannot be rolled back
    Damaged,      // the integrity check fails
    ForeignSql,   // the file carries triggers or views
    TooSlow,      // a query on it ran past the time limit
};
// The message that tells the user why the file was refused.
QString SiteFileProblemText(SiteFileProblem problem);

// The open check of a site file before its pass code is asked: removes stale
// leftovers in its folder, rolls back a crash's journal (under the file's
// lock), and opens the file read-only if it is sound; the connection holds
// the lock.  Null with `problem` set when the file is refused.  Each
// statement on the connection is bounded by `timeLimitMs`.
std::unique_ptr<db::Database> OpenSiteFileForCheck(const QString &path, SiteFileProblem *problem = nullptr,
                                                   int timeLimitMs = db::kStatementTimeLimitMs);

// Opens a site file to work on (ProgramDb): locked, a crash's journal rolled
// back and a write-ahead log folded in, triggers and views refused, each
// statement bounded in time.  Throws db::DbError (3045 when another tool has it
// open).
std::unique_ptr<db::Database> OpenSiteFile(const QString &path);

// True when another tool has the file open; `holder` then says which.
bool SiteFileInUse(const QString &path, QString *holder = nullptr);

// Tells the user that another tool has the file open (text 31620).
void ShowSiteFileInUse(const QString &holder, QWidget *parent = nullptr);

} // namespace dravin::files
