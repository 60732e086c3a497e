#include "platform/db/safety.h"

#include "platform/db/database.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dravin::db {

void ApplyDefensiveSettings(sqlite3 *db)
{
    if (!db)
        return;
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
}

QString JournalPathOf(const QString &path) { return path + QStringLiteral("-journal"); }

bool HasJournal(const QString &path) { return QFileInfo::exists(JournalPathOf(path)); }

namespace {

// Opens `path` on a connection of its own that may write, with the
// defensive settings, and reads it once: the read that makes the engine
// roll back a hot journal or take in a write-ahead log.  The connection is
// left in `db` for the caller to close, whatever the outcome.
int openAndRead(const QString &path, sqlite3 *&db)
{
    db = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        ApplyDefensiveSettings(db);
        sqlite3_busy_timeout(db, kInUseWaitMs);
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    return rc;
}

// Whether an engine result says that another connection holds the file.
bool isBusy(int rc)
{
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

void tell(bool *busy, bool value)
{
    if (busy)
        *busy = value;
}

// Copies every page of the main database of `from` into that of `to` in one
// step of the engine's backup, under `from`'s shared lock; the engine's
// result.
int backupWhole(sqlite3 *from, sqlite3 *to)
{
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        return sqlite3_extended_errcode(to);
    const int rc = sqlite3_backup_step(backup, -1);
    const int finish = sqlite3_backup_finish(backup);
    return rc == SQLITE_DONE ? finish : rc;
}

} // namespace

namespace {

// Whether a connection of another process (or another of this one) holds
// the reserved lock of the file of `db`, or a lock above it: a writer is
// there.  The engine's own look at its lock bytes, through its handle of the
// file: it takes no lock and needs no right to write, so it answers on a
// connection that may only read.  A look that fails counts as a writer:
// nothing proves the file free.
bool writerHolds(sqlite3 *db)
{
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
        || !file->pMethods || !file->pMethods->xCheckReservedLock)
        return true;
    int reserved = 0;
    if (file->pMethods->xCheckReservedLock(file, &reserved) != SQLITE_OK)
        return true;
    return reserved != 0;
}

bool mayWrite(sqlite3 *db) { return db && sqlite3_db_readonly(db, "main") == 0; }

// Whether the journal beside `path` may be a crash's, by the rule the engine
// reads it with: a journal that is empty, or whose first byte is zero (as a
// program in TRUNCATE or PERSIST journal mode leaves its journal after each
// commit), holds nothing to roll back.  One that cannot be read may be a
// crash's, as the engine counts it.
bool journalMayBeHot(const QString &path)
{
    QFile journal(JournalPathOf(path));
    if (!journal.open(QIODevice::ReadOnly))
        return journal.exists();
    char first = 0;
    return journal.read(&first, 1) == 1 && first != 0;
}

// Whether another process holds a lock on the byte at `offset` of the file
// open as `fd`.  The lock is only looked at (F_GETLK), never taken, so no
// lock of this process's is dropped or changed.
bool byteLockedByOther(int fd, off_t offset)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = offset;
    lock.l_len = 1;
    return ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

// The looks below (walConnectionOpen, headerOf, stampOf, copyBytes) open and
// close the file with a handle of their own.  Closing any handle of a file
// drops every POSIX lock this process holds on it, the engine's included, so
// they are used only while no connection of this process holds the file:
// before it is opened, on a copy, or while its connection is between
// transactions (a connection in rollback mode then holds no lock).  Never on
// a file a connection keeps its read lock on (KeepReadLock).
//
// Whether a connection, of another process, has the WAL-mode file at `path`
// open: the engine's connection holds a read lock on one byte of the
// file's index ("-shm", byte 128) for as long as it is open.
bool walConnectionOpen(const QString &path)
{
    const int fd = ::open(QFile::encodeName(ShmPathOf(path)).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = byteLockedByOther(fd, 128);
    ::close(fd);
    return held;
}

// The first bytes of a database file: its header.
QByteArray headerOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(100);
}

// A file as the system sees it at one moment: any write or removal changes
// the stamp (the first bytes, the size, the file itself, its times).
QByteArray stampOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    QByteArray stamp = headerOf(path).leftJustified(100, '\0');
    for (const auto n : {qint64(info.st_dev), qint64(info.st_ino), qint64(info.st_size), qint64(info.st_mtim.tv_sec),
                         qint64(info.st_mtim.tv_nsec), qint64(info.st_ctim.tv_sec), qint64(info.st_ctim.tv_nsec)})
        stamp.append(reinterpret_cast<const char *>(&n), sizeof n);
    return stamp;
}

// What a connection that may only read the file at `path` finds beside
// it, after the engine read it (`refused` false) or refused to read it for
// a journal it took for a crash's, which a reader may not roll back
// (`refused` true).  The engine finds a journal of no use to a reader when
// it is another connection's, which is writing the file, or when it holds
// nothing to roll back.  Such a connection takes no lock that would keep a
// writer out, so the journal stays whatever it is.  With no writer there, a
// journal that holds nothing (empty, or its header zeroed: another
// program's in TRUNCATE or PERSIST mode, or one a crash left before its
// header was written) leaves the file as its last commit left it; one that
// holds something is a crash's, which only a connection that may write can
// roll back.  A writer keeps its lock for as long as its journal holds its
// write, so a journal that is the same before and after a look that found
// no writer is no live writer's; one that changed meanwhile is (a writer
// committed and began its next write between the looks), and so is a
// refusal whose journal is gone or holds nothing by the time it is looked
// at: the engine looked while another program was at work on the file.
Recovery readerFinds(sqlite3 *db, const QString &path, bool refused)
{
    const Recovery free = refused ? Recovery::InUse : Recovery::Done;
    const QByteArray journal = stampOf(JournalPathOf(path));
    if (journal.isEmpty())
        return free;
    if (writerHolds(db))
        return Recovery::InUse;
    if (!journalMayBeHot(path))
        return free;
    return stampOf(JournalPathOf(path)) == journal ? Recovery::NeedsWriter : Recovery::InUse;
}

} // namespace

Recovery RollBackJournal(const QString &path)
{
    if (!HasJournal(path))
        return Recovery::Done;
    // Any read would replay a log or roll back a journal that is not the
    // file's own.
    if (HasForeignWriteAheadLog(path) || HasForeignJournal(path))
        return Recovery::Failed;
    // The engine rolls a hot journal back on the first read of a connection
    // that may write; one that may only read refuses to read the file
    // (SQLITE_READONLY_ROLLBACK) and leaves the journal.
    sqlite3 *db = nullptr;
    int rc = openAndRead(path, db);
    Recovery result = Recovery::Done;
    if (isBusy(rc)) {
        result = Recovery::InUse;
    } else if (rc != SQLITE_OK && !mayWrite(db) && sqlite3_extended_errcode(db) == SQLITE_READONLY_ROLLBACK) {
        result = readerFinds(db, path, true);
    } else if (rc != SQLITE_OK) {
        result = !mayWrite(db) && (rc & 0xff) == SQLITE_READONLY && HasJournal(path) ? Recovery::NeedsWriter
                                                                                       : Recovery::Failed;
    } else if (!mayWrite(db)) {
        // A connection that may only read never goes on to the removal
        // below: its "BEGIN EXCLUSIVE" takes only the shared lock (the
        // engine begins no write on a file it may not write), which keeps
        // no writer out, so the journal there may be that of a write under
        // way that began since the read.
        result = readerFinds(db, path, false);
    } else if (HasJournal(path)) {
        // A journal still there on a connection that may write is one the
        // engine does not count as hot: the journal of another connection
        // that is writing the file, or one that a crash left before its
        // header was complete (no page of the file had been written yet).
        // The latter is of no use; it goes while the exclusive lock makes
        // sure that no writer is using it.  A writer's keeps the lock from
        // being had, and its journal stays.
        rc = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) {
            QFile::remove(JournalPathOf(path));
            rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
        if (rc != SQLITE_OK || HasJournal(path))
            result = Recovery::InUse;
    }
    sqlite3_close_v2(db);
    return result;
}

bool RecoverHotJournal(const QString &path, bool *busy)
{
    const Recovery result = RollBackJournal(path);
    tell(busy, result == Recovery::InUse);
    return result == Recovery::Done;
}

QString WalPathOf(const QString &path) { return path + QStringLiteral("-wal"); }
QString ShmPathOf(const QString &path) { return path + QStringLiteral("-shm"); }

bool FoldWriteAheadLog(const QString &path, bool *busy)
{
    tell(busy, false);
    if (!QFileInfo::exists(WalPathOf(path)) && !QFileInfo::exists(ShmPathOf(path)))
        return true;
    if (HasForeignWriteAheadLog(path))
        return false;
    // The first read takes in the log; the checkpoint writes its pages into
    // the file; leaving WAL mode removes the log and its index.
    sqlite3 *db = nullptr;
    int rc = openAndRead(path, db);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    // A connection of another process open on the file keeps its log from
    // being folded, whatever this connection was refused: one that may only
    // read the file is refused the checkpoint before it would wait for it.
    tell(busy, isBusy(rc) || (rc != SQLITE_OK && walConnectionOpen(path)));
    if (rc != SQLITE_OK)
        return false;
    // A log the file never used (the file is not in WAL mode) is not read by
    // the engine; an empty one and a stale index are of no use.
    const QFileInfo wal(WalPathOf(path));
    if (wal.exists() && wal.size() == 0)
        QFile::remove(WalPathOf(path));
    if (!QFileInfo::exists(WalPathOf(path)))
        QFile::remove(ShmPathOf(path));
    return !QFileInfo::exists(WalPathOf(path)) && !QFileInfo::exists(ShmPathOf(path));
}

bool RemoveWriteAheadLog(const QString &path)
{
    QFile::remove(WalPathOf(path));
    QFile::remove(ShmPathOf(path));
    return !QFileInfo::exists(WalPathOf(path)) && !QFileInfo::exists(ShmPathOf(path));
}

namespace {

// Whether a database header says WAL mode: its write and read versions
// (bytes 18 and 19) are 2.
bool headerSaysWal(const QByteArray &header)
{
    return header.size() >= 20 && header[18] == 2 && header[19] == 2;
}

// Copies the bytes of `from` to `to` (made anew).  False when `from` cannot
// be read; throws when the copy cannot be written.
bool copyBytes(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QFile copy(to);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DbError(3051, QStringLiteral("Could not write '%1': %2").arg(to, copy.errorString()));
    for (;;) {
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty()) {
            if (source.error() != QFileDevice::NoError)
                throw DbError(3044, QStringLiteral("Could not read '%1': %2").arg(from, source.errorString()));
            break;
        }
        if (copy.write(chunk) != chunk.size())
            throw DbError(3051, QStringLiteral("Could not write '%1': %2").arg(to, copy.errorString()));
    }
    if (!copy.flush())
        throw DbError(3051, QStringLiteral("Could not write '%1': %2").arg(to, copy.errorString()));
    return true;
}

} // namespace

bool HasForeignWriteAheadLog(const QString &path)
{
    const QFileInfo wal(WalPathOf(path));
    return wal.exists() && wal.size() > 0 && !headerSaysWal(headerOf(path));
}

namespace {

const QByteArray kJournalMagic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);

quint32 bigEndian32(const QByteArray &b, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(b.constData() + at);
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

bool powerOfTwoIn(quint32 v, quint32 least, quint32 most) { return v >= least && v <= most && (v & (v - 1)) == 0; }

// What rolling a crash's journal back would do to its file, read as the
// engine reads it: the first header gives the page size, the sector size
// (each header stands at a sector's start) and the file's page count when
// the write began, which the file is cut or filled to; each header gives
// its count of records (all that fit when it is all ones) and the number
// its records' sums start from.  A record of page 0 or of the locking page,
// a record whose sum is wrong or one cut short ends the roll-back; a
// record of a page past the page count is passed over.
struct JournalRollBack {
    bool readable = false;       // a first header the engine takes
    quint32 pageSize = 0;
    quint32 originalPages = 0;
    QByteArray page1;            // page 1 as the roll-back writes it back; empty when it does not
};

JournalRollBack readRollBack(QFile &journal, quint32 filePageSize)
{
    JournalRollBack out;
    const qint64 size = journal.size();
    const auto at = [&journal](qint64 offset, qint64 n) { return journal.seek(offset) ? journal.read(n) : QByteArray(); };
    const QByteArray head = at(0, 28);
    if (head.size() < 28 || !head.startsWith(kJournalMagic))
        return out;
    const quint32 sector = bigEndian32(head, 20);
    quint32 pageSize = bigEndian32(head, 24);
    if (pageSize == 0)
        pageSize = filePageSize;
    if (!powerOfTwoIn(pageSize, 512, 65536) || !powerOfTwoIn(sector, 32, 65536))
        return out;
    out.readable = true;
    out.pageSize = pageSize;
    out.originalPages = bigEndian32(head, 16);
    const qint64 record = qint64(pageSize) + 8;
    const quint32 lockingPage = quint32(0x40000000 / pageSize) + 1;
    qint64 offset = 0;
    for (;;) {
        const qint64 headerAt = offset == 0 ? 0 : ((offset - 1) / sector + 1) * sector;
        if (headerAt + sector > size)
            return out;
        const QByteArray h = at(headerAt, 16);
        if (h.size() < 16 || !h.startsWith(kJournalMagic))
            return out;
        quint32 records = bigEndian32(h, 8);
        const quint32 start = bigEndian32(h, 12);
        offset = headerAt + sector;
        if (records == 0xffffffff)
            records = quint32((size - sector) / record);
        for (quint32 r = 0; r < records; ++r) {
            const QByteArray rec = at(offset, record);
            if (rec.size() < record)
                return out;
            offset += record;
            const quint32 page = bigEndian32(rec, 0);
            if (page == 0 || page == lockingPage)
                return out;
            if (page > out.originalPages)
                continue;
            quint32 sum = start;
            for (qint64 i = qint64(pageSize) - 200; i > 0; i -= 200)
                sum += uchar(rec[4 + i]);
            if (sum != bigEndian32(rec, 4 + pageSize))
                return out;
            if (page == 1)
                out.page1 = rec.mid(4, pageSize);
        }
    }
}

// Whether the roll-back `j` may be that of a write to the file whose page 1
// (as much of it as the file holds, up to a page) is `file` and whose size
// is `fileSize`.  The engine saves page 1 in the journal before it changes
// it, and never writes it into the file before the commit, when it writes
// it first of all pages: so the file's page 1 is either the saved one, byte
// for byte, or the page the commit wrote.  The commit changes the change
// counter by one (or not at all, on a connection that keeps its lock
// between writes), and may change the header's page count, version-valid-for
// number, free-list fields, schema cookie and format, cache size, largest
// root page, user version, vacuum mode, application id, the engine's
// version number and the read and write versions (a switch of the journal
// mode); the rest of the header (the magic text, the page size, the
// reserved space, the payload fractions, the text encoding and the bytes
// reserved for expansion) no write changes.  The rest of page 1 is the root
// of the schema's table, which a write changes only when it changes the
// schema (and the schema cookie with it), or, in a file that keeps its
// pages compact (auto-vacuum), when a page the schema's table points to is
// moved.  Without a saved page 1 the write had not changed page 1: the
// file's page 1 is as the write found it.  The page count the journal
// holds is the file's when the write began, which is at least the count
// page 1 held then; and until the commit wrote page 1 nothing has cut the
// file below it.  A journal that breaks any of this cannot have come from
// this file.  One that keeps to it may still be another copy's that began
// where this file stands (that one's roll-back gives back the pages this
// file holds): nothing in the journal tells the two apart.
bool mayBeTheFilesOwn(const JournalRollBack &j, const QByteArray &file, qint64 fileSize)
{
    if (!j.readable)
        return false;
    if (file.size() < 100)
        return j.originalPages == 0 && j.page1.isEmpty();
    const quint32 sizeField = quint32(uchar(file[16])) << 8 | uchar(file[17]);
    const quint32 pageSize = sizeField == 1 ? 65536 : sizeField;
    if (j.pageSize != pageSize)
        return false;
    const qint64 filePages = (fileSize + pageSize - 1) / pageSize;
    const QByteArray &began = j.page1.isEmpty() ? file : j.page1;
    const quint32 beganPages = bigEndian32(began, 28);
    if (bigEndian32(began, 92) == bigEndian32(began, 24) && beganPages > j.originalPages)
        return false;
    if (j.page1.isEmpty() || file == j.page1)
        return filePages >= qint64(j.originalPages);
    const auto same = [&](int from, int to) { return file.mid(from, to - from) == j.page1.mid(from, to - from); };
    if (!same(0, 18) || !same(20, 24) || !same(56, 60) || !same(72, 92))
        return false;
    const quint32 counter = bigEndian32(file, 24), saved = bigEndian32(j.page1, 24);
    if (counter != saved && counter != saved + 1)
        return false;
    const bool compact = bigEndian32(file, 52) != 0 || bigEndian32(j.page1, 52) != 0;
    if (bigEndian32(file, 40) == bigEndian32(j.page1, 40) && !compact && !same(100, int(pageSize)))
        return false;
    return true;
}

// The state of a file that changes with any write to it or its removal.
struct FileMoment {
    qint64 ino = -1, size = -1, mtime = 0, ctime = 0;
    bool operator==(const FileMoment &) const = default;
};

FileMoment momentOf(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return {};
    return {qint64(info.st_ino), qint64(info.st_size), qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
            qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec};
}

} // namespace

bool HasForeignJournal(const QString &path)
{
    // A journal and a file that a program writes change while they are
    // read: they are judged only as one moment left them (both the same
    // after the read as before), and a journal still changing after many
    // looks is a live program's, which the steps after this find in use.
    constexpr int kLooks = 16;
    for (int look = 0; look < kLooks; ++look) {
        QFile journal(JournalPathOf(path));
        if (!journal.open(QIODevice::ReadOnly))
            return false;   // none, or one the recovery says it cannot read
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const FileMoment journalBefore = momentOf(journal.handle()), fileBefore = momentOf(fd);
        // The journal of a write under way: its program holds the file's
        // reserved lock (the engine's byte for it).
        const bool writing = byteLockedByOther(fd, 0x40000001);
        QByteArray page1(65536, Qt::Uninitialized);
        ssize_t got = -1;
        do
            got = ::pread(fd, page1.data(), 100, 0);
        while (got < 0 && errno == EINTR);
        if (got >= 100) {
            const quint32 sizeField = quint32(uchar(page1[16])) << 8 | uchar(page1[17]);
            const qint64 pageSize = sizeField == 1 ? 65536 : sizeField;
            do
                got = ::pread(fd, page1.data(), std::min<qint64>(pageSize, page1.size()), 0);
            while (got < 0 && errno == EINTR);
        }
        page1.truncate(std::max<ssize_t>(got, 0));
        const QByteArray lead = journal.read(8);
        const bool holdsSomething = !lead.isEmpty() && lead[0] != 0;
        const bool isJournal = lead == kJournalMagic;
        JournalRollBack rollBack;
        if (holdsSomething && !writing && isJournal) {
            const quint32 sizeField =
                page1.size() >= 18 ? quint32(uchar(page1[16])) << 8 | uchar(page1[17]) : 0;
            rollBack = readRollBack(journal, sizeField == 1 ? 65536 : sizeField);
        }
        const bool still = momentOf(journal.handle()) == journalBefore && momentOf(fd) == fileBefore;
        ::close(fd);
        if (got < 0)
            return false;
        if (!still)
            continue;
        // Empty, zeroed (nothing to roll back), another program's write
        // under way, or no journal of the engine at all (its name's check
        // refuses that one).
        if (!holdsSomething || writing || !isJournal)
            return false;
        return !mayBeTheFilesOwn(rollBack, page1, fileBefore.size);
    }
    return false;
}

namespace {

// What the engine's backup gives for a file that a read-only connection
// cannot read as it stands.
enum class Snapshot { Taken, InUse, NeedsRecovery };

// Copies the database at `path` into `copyPath` with the engine's backup,
// through a connection that only reads: the backup reads every page under
// the file's shared lock, which no writer can commit past, so the copy is
// the file as one commit left it, whatever other programs do meanwhile.
// A hot journal (the file needs a roll-back that a reader cannot make) gives
// NeedsRecovery, with nothing written anywhere.
Snapshot backupSnapshot(const QString &path, const QString &copyPath)
{
    sqlite3 *source = nullptr;
    sqlite3 *copy = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &source, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) {
        ApplyDefensiveSettings(source);
        sqlite3_busy_timeout(source, kInUseWaitMs);
        rc = sqlite3_open_v2(copyPath.toUtf8().constData(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    }
    if (rc == SQLITE_OK) {
        ApplyDefensiveSettings(copy);
        // The copy is scratch until it is whole: a failed copy is removed,
        // so it needs neither a journal nor a wait for the disk.
        sqlite3_exec(copy, "PRAGMA synchronous = OFF; PRAGMA journal_mode = OFF", nullptr, nullptr, nullptr);
        rc = backupWhole(source, copy);
    }
    const QString why = source ? QString::fromUtf8(sqlite3_errmsg(source)) : QString();
    sqlite3_close_v2(copy);
    sqlite3_close_v2(source);
    if (rc == SQLITE_OK)
        return Snapshot::Taken;
    for (const QString &leftover : {copyPath, JournalPathOf(copyPath)})
        QFile::remove(leftover);
    if (isBusy(rc))
        return Snapshot::InUse;
    // The engine's "read-only" from a reader: a hot journal it may not
    // roll back (SQLITE_READONLY_ROLLBACK).
    if ((rc & 0xff) == SQLITE_READONLY && HasJournal(path))
        return Snapshot::NeedsRecovery;
    throw DbError(3044, QStringLiteral("Could not read '%1': %2").arg(path, why));
}

// The byte copy of a file whose journal a crash left: no program writes
// the file while that journal is hot, and the first that does rolls it back
// first, which removes or empties it.  So a journal that is the same after
// the copy as before it proves that the bytes copied are the crash's, and
// its roll-back on the copy gives the last commit.  False when the journal
// changed meanwhile: a writer came, and the copy is of no use.
bool copyAfterCrash(const QString &path, const QString &copyPath)
{
    const QByteArray journal = stampOf(JournalPathOf(path));
    if (journal.isEmpty())
        return false;
    if (!copyBytes(path, copyPath))
        throw DbError(3044, QStringLiteral("Could not read '%1'.").arg(path));
    copyBytes(JournalPathOf(path), JournalPathOf(copyPath));
    return stampOf(JournalPathOf(path)) == journal;
}

} // namespace

void CopyDatabaseFile(const QString &path, const QString &copyPath)
{
    if (HasForeignWriteAheadLog(path))
        throw DbError(3051, QStringLiteral("The log '%1' beside '%2' is not its own.").arg(WalPathOf(path), path));
    const auto removeCopy = [&copyPath] {
        for (const QString &leftover : {copyPath, JournalPathOf(copyPath), WalPathOf(copyPath), ShmPathOf(copyPath)})
            QFile::remove(leftover);
    };
    removeCopy();
    const DbError inUse(kBusyError, QStringLiteral("'%1' is in use by another program.").arg(path));
    bool copied = false;
    if (headerSaysWal(headerOf(path))) {
        // A file in WAL mode is copied with its own log as they lie: even a
        // reader of the engine would write the log's index beside it.  That
        // is one commit while no other connection has the file open, before
        // the copy and after it; a connection that has it open may write.
        for (int attempt = 0; attempt < 3 && !copied; ++attempt) {
            if (walConnectionOpen(path))
                throw inUse;
            if (!copyBytes(path, copyPath))
                throw DbError(3044, QStringLiteral("Could not read '%1'.").arg(path));
            copyBytes(WalPathOf(path), WalPathOf(copyPath));
            copied = !walConnectionOpen(path);
            if (!copied)
                removeCopy();
        }
    } else {
        // Any other file is read by the engine, as one commit.  A crash's
        // journal is rolled back on a byte copy, taken again when a writer
        // came between (it has then rolled the journal back itself, and the
        // engine reads the file).
        for (int attempt = 0; attempt < 3 && !copied; ++attempt) {
            switch (backupSnapshot(path, copyPath)) {
            case Snapshot::Taken: copied = true; break;
            case Snapshot::InUse: throw inUse;
            case Snapshot::NeedsRecovery:
                copied = copyAfterCrash(path, copyPath);
                if (!copied)
                    removeCopy();
                break;
            }
        }
    }
    if (!copied)
        throw inUse;
    if (!RecoverHotJournal(copyPath) || !FoldWriteAheadLog(copyPath))
        throw DbError(3051, QStringLiteral("Could not roll back the unfinished write of '%1' on its copy.").arg(path));
}

bool FileInUseByAnotherProgram(const QString &path)
{
    // A file in WAL mode: any connection of the engine would write the
    // log's index, so the lock of another process's connection is only
    // looked at.
    if (headerSaysWal(headerOf(path)))
        return walConnectionOpen(path);
    // Taking the write lock writes nothing: a file in rollback mode gets its
    // journal only with the first change.  The lock is refused while another
    // connection writes (holds its reserved or exclusive lock) or is about
    // to.  A connection that may only read cannot take it; it looks at the
    // lock instead, as the engine does before it takes a journal for a
    // crash's.
    sqlite3 *db = nullptr;
    int rc = openAndRead(path, db);
    bool inUse = isBusy(rc);
    if (rc == SQLITE_OK) {
        if (mayWrite(db)) {
            rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            if (rc == SQLITE_OK)
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            inUse = isBusy(rc);
        } else {
            inUse = writerHolds(db);
        }
    }
    sqlite3_close_v2(db);
    return inUse;
}

void KeepReadLock(Database &db)
{
    db.keepReadLock();
}

namespace {
int g_backupPageLimit = 0;
} // namespace

void SetBackupPageLimit(int pages) { g_backupPageLimit = pages; }

namespace {
std::function<void(const QString &)> &backupHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}
} // namespace

void SetBackupHook(std::function<void(const QString &)> hook) { backupHook() = std::move(hook); }

void BackupDatabaseTo(Database &db, const QString &path, int mode)
{
    if (!db.handle())
        throw DbError(3420, QStringLiteral("Object invalid or no longer set."));
    QFile::remove(path);
    // The engine makes a new file with the mode of any new file: one of
    // the mode asked for is made first, empty, which the engine takes as an
    // empty database.
    if (mode >= 0) {
        const QByteArray name = QFile::encodeName(path);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(mode & 0777));
        if (fd >= 0) {
            const bool set = ::fchmod(fd, mode_t(mode & 07777)) == 0;
            ::close(fd);
            if (!set)
                ::unlink(name.constData());
        }
    }
    sqlite3 *copy = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Why the copy could not be made where it goes, the engine keeping no
    // system error for a file it could not create: the file is created
    // (and removed again) as the engine would.
    int systemError = 0;
    if (rc != SQLITE_OK) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(QFile::encodeName(path).constData());
        } else {
            systemError = errno;
        }
    }
    if (rc == SQLITE_OK) {
        ApplyDefensiveSettings(copy);
        if (g_backupPageLimit > 0)
            sqlite3_exec(copy, QStringLiteral("PRAGMA max_page_count = %1").arg(g_backupPageLimit).toUtf8().constData(),
                         nullptr, nullptr, nullptr);
        if (backupHook())
            backupHook()(path);
        rc = backupWhole(db.handle(), copy);
    }
    const QString why = copy ? QString::fromUtf8(sqlite3_errmsg(copy)) : QString();
    if (systemError == 0 && copy)
        systemError = sqlite3_system_errno(copy);
    sqlite3_close_v2(copy);
    if (rc != SQLITE_OK) {
        QFile::remove(path);
        QFile::remove(JournalPathOf(path));
        // A full disk and a place the user may not write are told as such
        // (ErrorCause), as a failed write of the file itself is.
        int number = 3051;
        if ((rc & 0xff) == SQLITE_FULL || systemError == ENOSPC || systemError == EDQUOT)
            number = SQLITE_FULL;
        else if ((rc & 0xff) == SQLITE_READONLY || systemError == EACCES || systemError == EPERM
                 || systemError == EROFS)
            number = SQLITE_READONLY;
        throw DbError(number, QStringLiteral("Could not copy '%1' to '%2': %3").arg(db.path(), path, why));
    }
}

QStringList TablesWithTriggers(Database &db)
{
    QStringList tables;
    auto rs = db.openRecordset(
        QStringLiteral("SELECT DISTINCT tbl_name FROM sqlite_master WHERE type = 'trigger' ORDER BY tbl_name"));
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        tables << rs->value(0).toString();
    return tables;
}

QStringList ViewsOf(Database &db)
{
    QStringList views;
    auto rs = db.openRecordset(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view' ORDER BY name"));
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        views << rs->value(0).toString();
    return views;
}

namespace {

// The time a statement has run, from its start: the spans between its
// events (progress calls and rows) are summed, except a longer pause after a
// row, which is the caller working on that row between two steps.  So a
// reader that takes its time over each row is not cut short, while a
// statement whose rows never end is.
struct StatementClock {
    static constexpr qint64 kCallerPauseMs = 10;
    QElapsedTimer timer;
    qint64 limitMs = 0;
    qint64 runMs = 0;
    qint64 lastMs = 0;
    bool afterRow = false;

    void event(bool row)
    {
        const qint64 now = timer.elapsed();
        const qint64 span = now - lastMs;
        if (!(afterRow && span > kCallerPauseMs))
            runMs += span;
        lastMs = now;
        afterRow = row;
    }
};

// A statement starts running (SQLITE_TRACE_STMT), or a step of it ends with
// a row (SQLITE_TRACE_ROW).
int onTrace(unsigned event, void *context, void *, void *)
{
    auto *clock = static_cast<StatementClock *>(context);
    if (event == SQLITE_TRACE_STMT) {
        clock->runMs = 0;
        clock->lastMs = clock->timer.elapsed();
        clock->afterRow = false;
    } else {
        clock->event(true);
    }
    return 0;
}

// Called every so many engine instructions: non-zero interrupts the statement.
int onProgress(void *context)
{
    auto *clock = static_cast<StatementClock *>(context);
    clock->event(false);
    return clock->runMs > clock->limitMs ? 1 : 0;
}

} // namespace

void LimitStatementTime(Database &db, int ms)
{
    sqlite3 *handle = db.handle();
    if (!handle)
        return;
    auto clock = std::make_shared<StatementClock>();
    clock->limitMs = ms;
    clock->timer.start();
    sqlite3_trace_v2(handle, SQLITE_TRACE_STMT | SQLITE_TRACE_ROW, onTrace, clock.get());
    sqlite3_progress_handler(handle, 1000, onProgress, clock.get());
    db.holdWhileOpen(clock);
}

} // namespace dravin::db
