// Opening database files that may come from elsewhere or from a crash: the
// defensive settings every connection gets, the roll-back of a journal that
// a crash left beside a file, and the triggers a file carries.
#pragma once

#include <QString>

#include <functional>
#include <QStringList>

struct sqlite3;

namespace dravin::db {

class Database;

// Defensive connection settings: the schema of a file cannot be written
// behind the engine's back, and SQL stored in a file (views, triggers) may
// call only functions that have no side effects.
void ApplyDefensiveSettings(sqlite3 *db);

// The journal beside `path`: while no transaction runs, one is there when a
// crash cut a write short, or when a program that keeps its journal
// (TRUNCATE or PERSIST journal mode) left it empty or with its header zeroed
// after a commit, holding nothing to roll back.
QString JournalPathOf(const QString &path);
bool HasJournal(const QString &path);

// How long a look at a file waits for another program's write to end before
// it takes the file for one in use: a commit takes milliseconds, a
// transaction that another program keeps open may take any time.
constexpr int kInUseWaitMs = 300;
// The error number of a file that another program holds (the engine's "busy").
constexpr int kBusyError = 5;

// True when another connection, of any program, is writing the file at
// `path` (it holds the engine's reserved or exclusive lock on it) or keeps
// it locked, through kInUseWaitMs; for a file in WAL mode, when another
// process has a connection open on it.  On a connection that may write,
// the look takes the write lock and lets it go at once; on one that may
// only read (the user may not write the file), it looks at the lock the
// engine's writers hold.  The look writes nothing, except that a crash's
// journal is rolled back on a connection that may write, as by
// RollBackJournal.
bool FileInUseByAnotherProgram(const QString &path);

// What RollBackJournal found beside a file.
enum class Recovery {
    Done,          // no journal is left that holds anything to roll back (or none was there)
    InUse,         // another connection is writing the file, or the lock that
                   // proves nobody is could not be had: the journal stays
    NeedsWriter,   // a journal that only a connection that may write the
                   // file can roll back, and this one may only read: it stays
    Failed,        // the file cannot be read, or a foreign "-wal" or journal lies
                   // beside it (HasForeignWriteAheadLog, HasForeignJournal),
                   // which any read would replay or roll back
};

// Rolls back what a crash left half written: opens the file read-write once,
// which restores it from its journal, and removes a journal that holds
// nothing to roll back, under the exclusive lock, which proves that no
// writer is using it.  A journal is never removed without that lock: on a
// connection that may only read the file (the user may not write it), the
// engine's lock is taken only for reading, so the journal there stays,
// whoever it belongs to; one that holds nothing (empty, or its header
// zeroed) leaves the file readable as it is, and gives Done.
Recovery RollBackJournal(const QString &path);
// RollBackJournal as a yes or no: true when it gives Recovery::Done; `busy`
// is set when the journal is another connection's (Recovery::InUse).
bool RecoverHotJournal(const QString &path, bool *busy = nullptr);

// The write-ahead log beside `path` and its index.  A file in WAL mode keeps
// committed pages in its "-wal" until a checkpoint writes them into the file:
// a copy of the file alone lacks them, and a "-wal" left beside a file that
// replaced another is replayed onto the new file.
QString WalPathOf(const QString &path);
QString ShmPathOf(const QString &path);
// Writes every committed page of the file's "-wal" into the file and turns
// the file back to a rollback journal, so that the file alone holds its
// data and neither "-wal" nor "-shm" stays beside it.  True when neither is
// left (or none was there); false when the log could not be folded, or is
// not the file's own (HasForeignWriteAheadLog): that one is never folded in;
// `busy` is set when another connection keeps it from being folded, or a
// connection of another process has the file open (a connection that may
// only read the file cannot fold its log, and the other one may be writing).
bool FoldWriteAheadLog(const QString &path, bool *busy = nullptr);
// Removes a "-wal" and "-shm" beside `path`: for a file that replaced
// another, whose log those were.  True when none is left.
bool RemoveWriteAheadLog(const QString &path);
// True when a "-wal" with content lies beside a file whose header says it
// keeps a rollback journal: the log is not the file's own (a file in WAL
// mode says so in its header for as long as it is), but another database's
// left under this name, and the engine would replay it onto the file on the
// first read.  Nothing is opened: the file's first bytes are read.
bool HasForeignWriteAheadLog(const QString &path);
// True when a journal that a crash left beside the file at `path` (one the
// engine would roll back into it on the next open) cannot have come from a
// write to this file: its page size is not the file's, the page 1 it
// saved is not this file's as a write leaves it (another change counter,
// other bytes that no write changes), or the file is shorter than the
// journal says it was.  Such a journal is another database's, or another
// copy's of this file, and its roll-back would write that file's pages into
// this one.  False for no journal, one that holds nothing to roll back, or
// the journal of a write another program has under way.  Nothing is
// opened through the engine: the file's page 1 and the journal are read.
bool HasForeignJournal(const QString &path);

// Copies the open database into a new file at `path` (replaced if it
// exists) with the engine's backup, page by page through the connection: the
// copy holds what the connection reads, committed pages of a log included,
// and never a file caught in the middle of a write.  With `mode` (0 to
// 07777) the new file has those permissions from its creation on, so that
// it is never readable by more users than the file it will replace; else
// those of any new file.  Throws DbError.
void BackupDatabaseTo(Database &db, const QString &path, int mode = -1);
// For tests: the copies BackupDatabaseTo makes take at most `pages` pages,
// as on a disk with room for no more; 0 lifts the limit.
void SetBackupPageLimit(int pages);
// For tests: called with the path of each copy BackupDatabaseTo makes, once
// the engine opened it and before the first page is copied into it.
void SetBackupHook(std::function<void(const QString &path)> hook);

// Copies the database at `path`, as its next reader would see it, into
// `copyPath` (replaced if it exists) without writing `path` or anything
// beside it.  The engine's backup reads the file through a read-only
// connection under the file's shared lock, so that the copy is always the
// file as one commit left it, while other programs write it.  A file whose
// journal a crash left is copied with that journal, which is rolled back on
// the copy.  A file in WAL mode is copied with its own "-wal" as they lie
// (a reader of the engine would write the log's index), while no other
// process has a connection open on it; one that has is in use.  The copy is then a
// file alone in rollback mode.  It lies where the caller alone writes (a
// private temporary folder), so that the engine's recovery there races
// nobody.  A foreign log (above) is not copied: the caller refuses the file
// first.  Throws DbError, with kBusyError when another program keeps the
// file locked through kInUseWaitMs.
void CopyDatabaseFile(const QString &path, const QString &copyPath);

// For a file opened read-only that does not change while the tool runs (the
// layout and text databases): the connection takes the file's shared lock
// and keeps it until it closes (Database::keepReadLock), so that each later
// read neither takes the lock nor checks the file for a journal, a change or
// another schema again.  Other connections may read the file meanwhile;
// none can write it, nor commit a transaction that has it attached.  A
// connection that may write is left as it is.
void KeepReadLock(Database &db);

// The tables of the open database that carry triggers.
QStringList TablesWithTriggers(Database &db);
// The views of the open database: SQL a file carries that runs whenever a
// query reads the view's name.
QStringList ViewsOf(Database &db);

// Bounds every statement on a connection to a file from elsewhere: one that
// runs longer than `ms` in all (pauses of the caller between two rows do not
// count) is interrupted, and fails with DbError code kTimeLimitError and a
// message that says so.  The limit holds while the connection is open.
constexpr int kTimeLimitError = 9;   // the engine's "interrupted"
constexpr int kStatementTimeLimitMs = 5000;
void LimitStatementTime(Database &db, int ms = kStatementTimeLimitMs);

} // namespace dravin::db
