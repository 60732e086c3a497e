#include "files/siteguard.h"
#include "files/filestamp.h"

#include "files/fileinfo.h"
#include "files/sitetables.h"
#include "files/versionup.h"

#include "core/language.h"
#include "platform/db/safety.h"
#include "platform/dialogs/dialogs.h"
#include "platform/system/paths.h"
#include "platform/system/replacefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QThread>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace dravin::files {

namespace {

constexpr int16_t kTextBusy = 32274;
constexpr int16_t kTextNeedsWriter = 32276;
// The message of a file that is not of this tool's system kind.
constexpr int16_t kTextNotSiteFile = 9337;
// "The file is damaged or was made by another program: a table ... The table:"
constexpr int16_t kTextTablesUnlike = 32288;
// "This name is the one ... keeps for a file beside a site file ..."
constexpr int16_t kTextCompanionName = 32311;
// "A file that is not the tool's nor the database engine's lies beside it ..."
constexpr int16_t kTextForeignCompanion = 32312;
// "A journal that is not this file's own lies beside it ..."
constexpr int16_t kTextForeignJournal = 32282;
// "... a table this tool reads and writes has a column whose values ..."
constexpr int16_t kTextColumnOfItsOwn = 32283;
// "... has an index of its own ..."
constexpr int16_t kTextIndexOfItsOwn = 32284;
// "... has a CHECK of its own ..."
constexpr int16_t kTextCheckOfItsOwn = 32285;

QString canonical(const QString &path)
{
    const QFileInfo fi(path);
    return fi.exists() ? fi.canonicalFilePath() : QDir::cleanPath(fi.absoluteFilePath());
}

const QString &hostTag() { return system::HostTag(); }

QString ownerTag() { return system::OwnerTag(); }

bool processRunning(qint64 pid) { return system::ProcessRunning(pid); }

std::mutex &locksMutex()
{
    static std::mutex m;
    return m;
}

QHash<QString, std::weak_ptr<QLockFile>> &locksHeld()
{
    static QHash<QString, std::weak_ptr<QLockFile>> held;
    return held;
}

} // namespace

QString LockPathOf(const QString &path) { return path + QStringLiteral(".lock"); }

QString FileNameLeadsTo(const QString &path)
{
    const QFileInfo name(path);
    if (!name.isSymLink())
        return path;
    const QString resolved = name.canonicalFilePath();
    return resolved.isEmpty() ? path : resolved;
}

SiteLock LockSiteFile(const QString &path)
{
    SiteLock out;
    const QString key = canonical(path);
    std::lock_guard guard(locksMutex());
    if (auto held = locksHeld().value(key).lock()) {
        out.lock = std::move(held);
        return out;
    }
    auto lock = std::make_shared<QLockFile>(LockPathOf(key));
    // The lock stands as long as its process runs, however long the file is
    // open; a lock whose process has ended on this host is taken over.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        locksHeld().insert(key, lock);
        out.lock = std::move(lock);
        return out;
    }
    if (lock->error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host, appName;
        // A tool writes its name into the lock file right after creating it.
        // A lock file that still names nobody after a short wait was left by
        // a tool killed between the two steps: nobody holds it, so it is
        // taken over instead of shutting the site file out for good.
        bool named = lock->getLockInfo(&pid, &host, &appName);
        for (int i = 0; !named && i < 5; ++i) {
            QThread::msleep(50);
            named = lock->getLockInfo(&pid, &host, &appName);
        }
        // Only an empty file is taken for such a lock: anything else under
        // that name is not a lock of this tool's and is left as it is.
        const QFileInfo lockInfo(LockPathOf(key));
        if (!named && lockInfo.isFile() && !lockInfo.isSymLink() && lockInfo.size() == 0
            && lock->removeStaleLockFile() && lock->tryLock(0)) {
            locksHeld().insert(key, lock);
            out.lock = std::move(lock);
            return out;
        }
        out.heldElsewhere = true;
        if (named)
            out.holder = QStringLiteral("%1, process %2").arg(host).arg(pid);
    }
    // A folder where no lock can be made (read-only media) gets no lock:
    // nothing can write the file there either.
    return out;
}

bool SiteFileInUse(const QString &path, QString *holder)
{
    const SiteLock lock = LockSiteFile(path);
    if (holder)
        *holder = lock.holder;
    return lock.heldElsewhere;
}

QString SiteFileInUseText(const QString &holder)
{
    QString text = app::GetLangText(31620);
    if (!holder.isEmpty())
        text += QStringLiteral("\n(") + holder + u')';
    return text;
}

void ShowSiteFileInUse(const QString &holder, QWidget *parent)
{
    dialogs::MsgBox(SiteFileInUseText(holder), dialogs::Icon::Critical, dialogs::Buttons::Ok, QString(), std::nullopt, parent);
}

QString StagingPathFor(const QString &path)
{
    const QFileInfo fi(path);
    QString candidate;
    do {
        candidate = fi.absoluteDir().filePath(QStringLiteral(".dravin.%1-%2.part")
                                                  .arg(ownerTag())
                                                  .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
    } while (QFileInfo::exists(candidate));
    return candidate;
}

QString WorkCopyTemplateFor(const QString &path)
{
    const QFileInfo fi(path);
    return fi.absoluteDir().filePath(QStringLiteral("dravin.verup-%1-XXXXXX").arg(ownerTag()));
}

QString ConversionTempPathFor(const QString &path)
{
    const QFileInfo fi(path);
    QString candidate;
    do {
        candidate = fi.absoluteDir().filePath(QStringLiteral("dravin.%1-%2.convtmp")
                                                  .arg(ownerTag())
                                                  .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
    } while (QFileInfo::exists(candidate));
    return candidate;
}

namespace {

// The names StagingPathFor, WorkCopyTemplateFor and ConversionTempPathFor
// give, with the engine's journals of such a file taken off: the match
// holds the host (1) and the process (2) that made the file.
QRegularExpressionMatch leftoverMatch(const QString &name)
{
    static const QRegularExpression staging(QStringLiteral("^\\..+\\.([0-9a-f]{8})-([0-9]+)-[0-9a-f]{8}\\.part$"));
    // A work copy, and the copy of it rewritten in UTF-8 before it takes
    // the work copy's place.
    static const QRegularExpression workCopy(
        QStringLiteral("^.+\\.verup-([0-9a-f]{8})-([0-9]+)-[A-Za-z0-9]{6}(\\.utf8)?$"));
    static const QRegularExpression convTarget(QStringLiteral("^.+\\.([0-9a-f]{8})-([0-9]+)-[0-9a-f]{8}\\.convtmp$"));
    // The engine's journals of such a file go with it.
    static const QRegularExpression journal(QStringLiteral("(-journal|-mj[0-9A-F]+)$"));
    const QString base = QString(name).remove(journal);
    QRegularExpressionMatch m = staging.match(base);
    if (!m.hasMatch())
        m = workCopy.match(base);
    if (!m.hasMatch())
        m = convTarget.match(base);
    return m;
}

} // namespace

int RemoveStaleLeftovers(const QString &folder)
{
    // The parts of the files the tool writes under the user's names go too.
    int removed = system::RemoveStaleParts(folder);
    QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QRegularExpressionMatch m = leftoverMatch(name);
        if (!m.hasMatch() || m.captured(1) != hostTag())
            continue;
        if (processRunning(m.captured(2).toLongLong()))
            continue;
        if (QFile::remove(dir.filePath(name)))
            ++removed;
    }
    // A lock this tool left for a file that is not there: a New or Save As
    // killed before its file took the name.  Only a plain file written as
    // this tool's locks are (its process, the name of a program of the
    // tool's, this host), of a process that has ended; any other lock, and
    // one beside a file that is there (taken over when that file is
    // opened), stays.
    for (const QString &name : dir.entryList({QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QString lock = dir.filePath(name);
        struct stat info {};
        if (::lstat(QFile::encodeName(lock).constData(), &info) != 0 || !S_ISREG(info.st_mode)
            || info.st_size > 4096)
            continue;
        struct stat guarded {};
        if (::lstat(QFile::encodeName(lock.chopped(5)).constData(), &guarded) == 0 || errno != ENOENT)
            continue;
        QFile file(lock);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> lines = file.readAll().split('\n');
        file.close();
        bool number = false;
        const qint64 pid = lines.value(0).toLongLong(&number);
        if (!number || pid <= 0 || lines.size() < 3
            || !QString::fromUtf8(lines[1]).startsWith(QLatin1String("dravin"), Qt::CaseInsensitive)
            || QString::fromUtf8(lines[2]) != QSysInfo::machineHostName() || processRunning(pid))
            continue;
        if (::unlink(QFile::encodeName(lock).constData()) == 0)
            ++removed;
    }
    return removed;
}

int RemoveLeftoversAtStart()
{
    QStringList folders;
    for (const QString &folder : {system::programFolder(), system::dbFolder(), system::writableFolder(),
                                  QDir(system::programFolder()).filePath(QStringLiteral("DB_USER"))}) {
        const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
        if (!folders.contains(clean) && QFileInfo(clean).isDir())
            folders << clean;
    }
    int removed = 0;
    for (const QString &folder : std::as_const(folders))
        removed += RemoveStaleLeftovers(folder);
    return removed;
}

namespace {

// What lies at a companion's name, without following a last link: nothing
// (false), or `info` filled.
bool somethingAt(const QString &path, struct stat &info)
{
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// The most a companion's first bytes are read for: a lock file is a few
// dozen bytes, the others are known by their first eight.
constexpr qint64 kCompanionHeadMost = 4096;

// A lock file as QLockFile writes it: empty for the moment between its
// creation and its writing, else a process, an application and a host on
// lines of their own, a few dozen bytes in all.
bool isLockFile(const struct stat &info, const QByteArray &head)
{
    if (info.st_size == 0)
        return true;
    if (info.st_size > kCompanionHeadMost)
        return false;
    bool number = false;
    const qint64 pid = head.left(head.indexOf('\n')).toLongLong(&number);
    return number && pid > 0;
}

// A rollback journal of the engine: empty, its header zeroed (a journal
// kept after a commit), or starting with the engine's journal header.
bool isJournal(const struct stat &info, const QByteArray &head)
{
    if (info.st_size == 0)
        return true;
    static const QByteArray magic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    return head[0] == 0 || head.startsWith(magic);
}

// A write-ahead log of the engine: empty, or starting with the log's magic
// number.
bool isWriteAheadLog(const struct stat &info, const QByteArray &head)
{
    if (info.st_size == 0)
        return true;
    return head.size() >= 4 && head.startsWith(QByteArray("\x37\x7f\x06", 3))
        && (head[3] == '\x82' || head[3] == '\x83');
}

// A log index of the engine: empty, or starting with the index's version
// (in the machine's byte order), or zeroes before the index is first
// written.
bool isLogIndex(const struct stat &info, const QByteArray &head)
{
    if (info.st_size == 0)
        return true;
    if (head.size() < 4)
        return false;
    quint32 version = 0;
    std::memcpy(&version, head.constData(), 4);
    constexpr quint32 kLogIndexVersion = 3007000;
    return version == kLogIndexVersion || version == 0;
}

// Whether what lies at a companion's name is a file that `isOwn`, given the
// file's state and its first bytes, does not take for the tool's or the
// engine's.  Anything but a plain file is foreign.  A program at work makes,
// writes and removes its journal or lock file while it is looked at, and a
// name looked at, then opened, may give another file, a file made again or
// none: so the file is held open while it is judged, and its state and its
// bytes are both taken from what is held.  A file written or cut while it
// is read is looked at again as it is then; one still changing after many
// looks is a live program's, which the open that follows finds in use.  One
// that cannot be read is left to the recovery, which says why.
template <typename IsOwn>
bool foreignAt(const QString &path, IsOwn isOwn)
{
    const QByteArray name = QFile::encodeName(path);
    constexpr int kLooks = 64;
    for (int look = 0; look < kLooks; ++look) {
        struct stat info {};
        if (!somethingAt(path, info))
            return false;
        if (!S_ISREG(info.st_mode)) {
            struct stat after {};
            if (!somethingAt(path, after))
                return false;
            if (after.st_ino == info.st_ino && after.st_mode == info.st_mode)
                return true;
            continue;
        }
        const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if (errno == EACCES)
                return false;
            continue;   // gone, or something else by now
        }
        struct stat held {};
        struct stat afterRead {};
        QByteArray head(kCompanionHeadMost, Qt::Uninitialized);
        ssize_t got = -1;
        const bool stated = ::fstat(fd, &held) == 0;
        if (stated) {
            do
                got = ::pread(fd, head.data(), head.size(), 0);
            while (got < 0 && errno == EINTR);
        }
        const bool statedAfter = ::fstat(fd, &afterRead) == 0;
        ::close(fd);
        if (!stated || got < 0)
            return false;
        if (!statedAfter || !S_ISREG(held.st_mode) || afterRead.st_size != held.st_size
            || got != std::min<qint64>(held.st_size, kCompanionHeadMost))
            continue;
        head.truncate(got);
        return !isOwn(held, head);
    }
    return false;
}

} // namespace

SiteFileProblem CompanionProblem(const QString &path, QString *file)
{
    const auto found = [file](SiteFileProblem problem, const QString &name) {
        if (file)
            *file = name;
        return problem;
    };
    // The name as given, and the file it leads to: the engine and the lock
    // take the names beside a file from the file a link leads to, and a
    // file placed under the name takes them from the name.
    QStringList names{path};
    if (const QString resolved = FileNameLeadsTo(path); resolved != path)
        names << resolved;
    for (const QString &name : std::as_const(names)) {
        const QFileInfo target(name);
        const QString fileName = target.fileName();
        // The name itself: a companion of a file that lies there, or one
        // of this tool's leftovers, which go once their process has ended.
        static const QRegularExpression companionEnd(QStringLiteral("(\\.lock|-journal|-wal|-shm|-mj[0-9A-F]+)$"));
        if (const QRegularExpressionMatch m = companionEnd.match(fileName); m.hasMatch()) {
            const QString owner = target.absoluteDir().filePath(fileName.left(m.capturedStart()));
            if (m.capturedStart() > 0 && QFileInfo(owner).isFile())
                return found(SiteFileProblem::CompanionName, name);
        }
        if (leftoverMatch(fileName).hasMatch())
            return found(SiteFileProblem::CompanionName, name);
    }
    for (const QString &name : std::as_const(names)) {
        // What lies beside it under its companions' names.
        if (const QString lock = LockPathOf(name); foreignAt(lock, isLockFile))
            return found(SiteFileProblem::ForeignCompanion, lock);
        if (const QString journal = db::JournalPathOf(name); foreignAt(journal, isJournal))
            return found(SiteFileProblem::ForeignCompanion, journal);
        // A crash's journal is rolled back into the file on its next open:
        // only one that may have come from a write to this file.
        if (db::HasForeignJournal(name))
            return found(SiteFileProblem::ForeignJournal, db::JournalPathOf(name));
        const auto isOwnLog = [&name](const struct stat &info, const QByteArray &head) {
            return isWriteAheadLog(info, head) && (info.st_size == 0 || !db::HasForeignWriteAheadLog(name));
        };
        if (const QString wal = db::WalPathOf(name); foreignAt(wal, isOwnLog))
            return found(SiteFileProblem::ForeignLog, wal);
        if (const QString shm = db::ShmPathOf(name); foreignAt(shm, isLogIndex))
            return found(SiteFileProblem::ForeignCompanion, shm);
    }
    return found(SiteFileProblem::None, QString());
}

QString CompanionRefusal(const QString &path)
{
    QString file;
    const SiteFileProblem problem = CompanionProblem(path, &file);
    return SiteFileProblemText(problem, file);
}

namespace {

// The refusal of a file: its problem, and what the check found.
struct Refusal {
    SiteFileProblem problem = SiteFileProblem::None;
    QString detail;
};

Refusal refusalOf(const db::DbError &e)
{
    // A file whose header is sound but whose schema pages are not reads as
    // a database that the engine finds malformed: it is damaged.
    if (e.number() == db::kTimeLimitError)
        return {SiteFileProblem::TooSlow, {}};
    if (e.number() == db::kBusyError)
        return {SiteFileProblem::Busy, {}};
    if (e.text().contains(QLatin1String("malformed")))
        return {SiteFileProblem::Damaged, {}};
    return {SiteFileProblem::Unreadable, {}};
}

// The integrity check of the file at `path`, which has no journal or log
// beside it, on a connection that may write it: only on such a connection
// does the engine read the tables' CHECK constraints, and so check every row
// against them.  The connection only reads; a file that the engine can open
// for reading only is checked on a private copy.
Refusal checkContentsNow(const QString &path, int timeLimitMs)
{
    std::unique_ptr<QTemporaryDir> folder;   // outlives the connection to a copy in it
    auto file = db::Database::open(path);
    if (!file->writable()) {
        file.reset();
        folder = std::make_unique<QTemporaryDir>();
        if (!folder->isValid())
            return {SiteFileProblem::Unreadable, {}};
        const QString copy = folder->filePath(QStringLiteral("check.qzd"));
        db::CopyDatabaseFile(path, copy);
        file = db::Database::open(copy);
        if (!file->writable())
            return {SiteFileProblem::Unreadable, {}};
    }
    db::LimitStatementTime(*file, timeLimitMs);
    if (const QString found = file->integrityProblem(); !found.isEmpty())
        return {SiteFileProblem::Damaged, found};
    return {};
}

} // namespace

FileStamp FileStamp::of(const QString &path)
{
    FileStamp stamp;
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return stamp;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return stamp;
    stamp.header = file.read(100);
    stamp.path = canonical(path);
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modified = info.st_mtim;
    stamp.changed = info.st_ctim;
    return stamp;
}

namespace {

// The file the last integrity check found sound.  File > Open checks a file
// twice in a row (before the pass code is asked, and when the pass-code
// window reads it): the second check of a file that has not changed since
// is not made again.
FileStamp &lastSoundFile()
{
    static FileStamp stamp;
    return stamp;
}

// checkContentsNow, unless the file is the one the last check found sound
// and has not changed since.
Refusal checkContents(const QString &path, int timeLimitMs)
{
    const FileStamp stamp = FileStamp::of(path);
    {
        std::lock_guard guard(locksMutex());
        if (stamp == lastSoundFile())
            return {};
    }
    const Refusal why = checkContentsNow(path, timeLimitMs);
    std::lock_guard guard(locksMutex());
    lastSoundFile() = why.problem == SiteFileProblem::None && stamp == FileStamp::of(path) ? stamp : FileStamp{};
    return why;
}

// Whether the open file has the tables of a site file: its facts in
// file_info, and the tables of its programs, which are named by their
// program numbers.  Another program's database, or a file cut down to
// file_info, holds none of the data the sheets show.
bool holdsSiteTables(db::Database &file)
{
    return file.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                      "AND lower(name) = 'file_info'")).toInt() == 1
        && file.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                      "AND name <> '' AND name NOT GLOB '*[^0-9]*'")).toInt() > 0;
}

// The refusal of a site file for its tables before it is taken into use:
// the first table whose rules (its columns' own values, indexes, key,
// UNIQUE, NOT NULL, defaults, collations, CHECKs) are not the template's
// (TableRuleDifferenceOf), naming what differs, or that is not as the
// template declares it (TableUnlikeTemplate); none when all are.
// A file of an older version has its columns checked on its file_info
// only: the version-up checks its other tables against the forms of its
// version before any step, and against the template after.  Without a
// template there is nothing to check against (New and the version-up need
// it as well, and say so).  A file of the current version whose tables
// unlike the template are all in the oldest form is not refused: it is
// brought up whole once its pass code is accepted (BringUpOpenFile).
Refusal tableTheOpenRefuses(db::Database &file)
{
    const std::optional<SchemaTables> wanted = TemplateTables();
    if (!wanted)
        return {};
    Refusal rules;
    rules.problem = RulesRefusalOf(TableRuleDifferenceOf(file), &rules.detail);
    if (rules.problem != SiteFileProblem::None)
        return rules;
    const auto unlike = [](const QString &table) {
        return table.isEmpty() ? Refusal{} : Refusal{SiteFileProblem::TablesUnlike, table};
    };
    const TableColumns have = ReadSchemaTables(file, QStringLiteral("main"), &*wanted).columns;
    if (QString table = FileInfoFormProblem(have, wanted->columns); !table.isEmpty())
        return unlike(table);
    // A file whose version fields cannot be read is refused for them, with
    // their own reason, when its facts are read.
    const auto version = FileVersionOf(file);
    if (!version || *version < kCurrentSchemaVersion)
        return {};
    if (*version == kCurrentSchemaVersion)
        return unlike(TableUnlikeTemplateOrTheOldestForm(have, wanted->columns));
    return unlike(TableUnlikeTemplate(have, wanted->columns));
}

// The checks of a file with no journal or log beside it, and its read-only
// connection when it passes: its structure and rows (left out with
// `checkRows` false), SQL of its own, the tables of a site file, and the
// form of its tables (tableTheOpenRefuses).
std::unique_ptr<db::Database> openChecked(const QString &path, int timeLimitMs, Refusal &why, bool checkRows = true)
{
    try {
        why = checkRows ? checkContents(path, timeLimitMs) : Refusal{};
        if (why.problem != SiteFileProblem::None)
            return nullptr;
        auto file = db::Database::open(path, db::Database::OpenMode::ReadOnly);
        db::LimitStatementTime(*file, timeLimitMs);
        if (QString object = SqlOfItsOwn(*file); !object.isEmpty()) {
            why = {SiteFileProblem::ForeignSql, object};
            return nullptr;
        }
        if (!holdsSiteTables(*file)) {
            why = {SiteFileProblem::NotSiteFile, {}};
            return nullptr;
        }
        if (Refusal tables = tableTheOpenRefuses(*file); tables.problem != SiteFileProblem::None) {
            why = tables;
            return nullptr;
        }
        return file;
    } catch (const db::DbError &e) {
        why = refusalOf(e);
        return nullptr;
    }
}

// Rolls back a crash's journal beside the file and folds in its own log;
// the refusal of the file when either is left (RecoverBeside throws it).
Refusal recoveryRefusal(const QString &path)
{
    switch (db::RollBackJournal(path)) {
    case db::Recovery::Done: break;
    case db::Recovery::InUse: return {SiteFileProblem::Busy, {}};
    case db::Recovery::NeedsWriter: return {SiteFileProblem::NeedsWriter, {}};
    case db::Recovery::Failed:
        if (db::HasForeignWriteAheadLog(path))
            return {SiteFileProblem::ForeignLog, db::WalPathOf(path)};
        if (db::HasForeignJournal(path))
            return {SiteFileProblem::ForeignJournal, db::JournalPathOf(path)};
        return {SiteFileProblem::Unreadable, {}};
    }
    bool busy = false;
    if (!db::FoldWriteAheadLog(path, &busy))
        return {busy ? SiteFileProblem::Busy : SiteFileProblem::Unreadable, {}};
    return {};
}

std::unique_ptr<db::Database> refused(const Refusal &why, SiteFileProblem *problem, QString *detail)
{
    if (problem)
        *problem = why.problem;
    if (detail)
        *detail = why.detail;
    return nullptr;
}

std::function<void(const QString &)> &placeHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

} // namespace

std::unique_ptr<db::Database> OpenSiteFileForCheck(const QString &given, SiteFileProblem *problem, int timeLimitMs,
                                                   QString *detail)
{
    // The names beside the file, its lock and its recovery are those of
    // the file the name leads to, as the engine takes them.
    const QString path = FileNameLeadsTo(given);
    refused({}, problem, detail);
    if (!QFileInfo(path).isFile())
        return refused({SiteFileProblem::Unreadable, {}}, problem, detail);
    RemoveStaleLeftovers(QFileInfo(path).absolutePath());
    // Nothing beside the file is read as its lock, journal or log unless
    // it is one: the engine would remove or overwrite it.
    QString besideFile;
    if (const SiteFileProblem beside = CompanionProblem(path, &besideFile); beside != SiteFileProblem::None)
        return refused({beside, besideFile}, problem, detail);
    const SiteLock lock = LockSiteFile(path);
    if (lock.heldElsewhere)
        return refused({SiteFileProblem::InUse, {}}, problem, detail);
    if (db::HasForeignWriteAheadLog(path))
        return refused({SiteFileProblem::ForeignLog, db::WalPathOf(path)}, problem, detail);
    // A file that another program is writing is neither damaged nor a
    // crash's: it is left as it is, its journal too.
    if (db::FileInUseByAnotherProgram(path))
        return refused({SiteFileProblem::Busy, {}}, problem, detail);
    if (const Refusal beside = recoveryRefusal(path); beside.problem != SiteFileProblem::None)
        return refused(beside, problem, detail);
    Refusal why;
    auto file = openChecked(path, timeLimitMs, why);
    if (!file)
        return refused(why, problem, detail);
    if (lock.lock)
        file->holdWhileOpen(lock.lock);
    return file;
}

std::unique_ptr<db::Database> OpenSiteFileCopy(const QString &given, const QString &copyPath,
                                               SiteFileProblem *problem, int timeLimitMs, QString *detail,
                                               bool checkRows)
{
    const QString path = FileNameLeadsTo(given);
    refused({}, problem, detail);
    if (!QFileInfo(path).isFile())
        return refused({SiteFileProblem::Unreadable, {}}, problem, detail);
    // The copy opens the file through the engine, which would take a file
    // beside it under its journal's or log's name for its own.
    QString besideFile;
    if (const SiteFileProblem beside = CompanionProblem(path, &besideFile); beside != SiteFileProblem::None)
        return refused({beside, besideFile}, problem, detail);
    {
        // The lock keeps another tool from writing the file while it is
        // copied; the copy is this tool's alone.
        const SiteLock lock = LockSiteFile(path);
        if (lock.heldElsewhere)
            return refused({SiteFileProblem::InUse, {}}, problem, detail);
        if (db::HasForeignWriteAheadLog(path))
            return refused({SiteFileProblem::ForeignLog, db::WalPathOf(path)}, problem, detail);
        try {
            db::CopyDatabaseFile(path, copyPath);
        } catch (const db::DbError &e) {
            return refused({e.number() == db::kBusyError ? SiteFileProblem::Busy : SiteFileProblem::Unreadable, {}},
                           problem, detail);
        }
    }
    Refusal why;
    auto file = openChecked(copyPath, timeLimitMs, why, checkRows);
    if (!file)
        return refused(why, problem, detail);
    // The copy is read with this tool's own databases attached (the
    // template, the conversion's target), which the engine allows only
    // between files of one text encoding: a copy in UTF-16 is written anew
    // in UTF-8, as the version-up writes its own, once it passed the checks.
    try {
        if (file->scalar(QStringLiteral("PRAGMA encoding")).toString() != QLatin1String("UTF-8")) {
            file.reset();
            RewriteCopyInUtf8(copyPath);
            file = openChecked(copyPath, timeLimitMs, why, false);
            if (!file)
                return refused(why, problem, detail);
        }
    } catch (const db::DbError &e) {
        return refused(refusalOf(e), problem, detail);
    }
    return file;
}

void SetPlaceHook(std::function<void(const QString &)> hook) { placeHook() = std::move(hook); }

bool PlaceSiteFile(const QString &staging, const QString &path)
{
    // A file under one of the names kept beside a site file, or beside a
    // file whose companions hold what is not the tool's nor the engine's,
    // is neither made nor replaced: those files are not the tool's to
    // remove or overwrite.
    if (CompanionProblem(path) != SiteFileProblem::None)
        return false;
    if (QFileInfo(path).isSymLink()) {
        // A link under the name gives way to the new file; the file it
        // leads to, its journal and its log are not touched.
    } else if (QFileInfo::exists(path)) {
        // The new file is the user's own: whoever may read the replaced
        // one may read it, and the user may write it (a copy made to go on
        // in, over a file the user could only read, must take the next
        // save).
        if (!QFile::setPermissions(staging, QFile::permissions(path) | QFile::WriteOwner))
            return false;
        // A journal that another program is writing, or that this user may
        // not roll back, is not this tool's to remove: the file stays.  One
        // beside a file that cannot be read as a database is nobody's.
        switch (db::RollBackJournal(path)) {
        case db::Recovery::Done: break;
        case db::Recovery::InUse:
        case db::Recovery::NeedsWriter: return false;
        case db::Recovery::Failed: QFile::remove(db::JournalPathOf(path)); break;
        }
        bool busy = false;
        if (!db::FoldWriteAheadLog(path, &busy)) {
            if (busy)
                return false;
            db::RemoveWriteAheadLog(path);
        }
        if (db::HasJournal(path) || !db::RemoveWriteAheadLog(path))
            return false;
    }
    if (placeHook())
        placeHook()(path);
    if (std::rename(QFile::encodeName(staging).constData(), QFile::encodeName(path).constData()) != 0)
        return false;
    // The new name is in the folder's entries: written out, it survives a
    // power loss.
    system::SyncFolderOf(path);
    return true;
}

SiteFileProblem RulesRefusalOf(const TableRuleDifference &difference, QString *detail)
{
    const QString &table = difference.table;
    QString named = table;
    SiteFileProblem problem = SiteFileProblem::None;
    switch (difference.kind) {
    case RuleDifference::None: break;
    case RuleDifference::Column:
        problem = SiteFileProblem::ColumnOfItsOwn;
        named = table + u'.' + difference.what;
        break;
    case RuleDifference::Index:
        problem = SiteFileProblem::IndexOfItsOwn;
        named = table + QStringLiteral(": ") + difference.what;
        break;
    case RuleDifference::Check:
        problem = SiteFileProblem::CheckOfItsOwn;
        named = table + QStringLiteral(": ") + difference.what;
        break;
    case RuleDifference::Other:
    case RuleDifference::Columns: problem = SiteFileProblem::TablesUnlike; break;
    }
    if (table.isEmpty())
        problem = SiteFileProblem::None;
    if (detail)
        *detail = problem == SiteFileProblem::None ? QString() : named;
    return problem;
}

QString SiteFileProblemText(SiteFileProblem problem, const QString &detail)
{
    QString text;
    switch (problem) {
    case SiteFileProblem::None: return {};
    case SiteFileProblem::InUse: text = app::GetLangText(31620); break;
    case SiteFileProblem::Unreadable: text = app::GetLangText(32254); break;
    case SiteFileProblem::Damaged: text = app::GetLangText(32255); break;
    case SiteFileProblem::ForeignSql: text = app::GetLangText(32256); break;
    case SiteFileProblem::TooSlow: text = app::GetLangText(32257); break;
    case SiteFileProblem::ForeignLog: text = app::GetLangText(32261); break;
    case SiteFileProblem::Busy: text = app::GetLangText(kTextBusy); break;
    case SiteFileProblem::NotSiteFile: text = app::GetLangText(kTextNotSiteFile); break;
    case SiteFileProblem::NeedsWriter: text = app::GetLangText(kTextNeedsWriter); break;
    case SiteFileProblem::TablesUnlike: text = app::GetLangText(kTextTablesUnlike); break;
    case SiteFileProblem::ForeignCompanion: text = app::GetLangText(kTextForeignCompanion); break;
    case SiteFileProblem::CompanionName: text = app::GetLangText(kTextCompanionName); break;
    case SiteFileProblem::ForeignJournal: text = app::GetLangText(kTextForeignJournal); break;
    case SiteFileProblem::ColumnOfItsOwn: text = app::GetLangText(kTextColumnOfItsOwn); break;
    case SiteFileProblem::IndexOfItsOwn: text = app::GetLangText(kTextIndexOfItsOwn); break;
    case SiteFileProblem::CheckOfItsOwn: text = app::GetLangText(kTextCheckOfItsOwn); break;
    }
    if (!detail.isEmpty())
        text += u'\n' + detail;
    return text;
}

QString SiteFileErrorText(const db::DbError &e)
{
    if (e.number() == db::kTimeLimitError)
        return SiteFileProblemText(SiteFileProblem::TooSlow);
    if (db::CauseOf(e) == db::ErrorCause::InUse)
        return SiteFileProblemText(SiteFileProblem::Busy);
    return app::DbErrorText(e);
}

void RecoverBeside(const QString &path)
{
    const Refusal why = recoveryRefusal(FileNameLeadsTo(path));
    if (why.problem != SiteFileProblem::None)
        throw db::DbError(why.problem == SiteFileProblem::Busy ? kErrorBusy : 3051,
                          SiteFileProblemText(why.problem, why.detail));
}

std::unique_ptr<db::Database> OpenSiteFile(const QString &given)
{
    // The connection keeps the name as given (the tool goes on under it);
    // what lies beside the file, its lock and its recovery are taken from
    // the file the name leads to, as the engine takes them.
    const QString path = FileNameLeadsTo(given);
    QString besideFile;
    if (const SiteFileProblem beside = CompanionProblem(path, &besideFile); beside != SiteFileProblem::None)
        throw db::DbError(3051, SiteFileProblemText(beside, besideFile));
    const SiteLock lock = LockSiteFile(path);
    if (lock.heldElsewhere) {
        QString text = SiteFileProblemText(SiteFileProblem::InUse);
        if (!lock.holder.isEmpty())
            text += QStringLiteral("\n(") + lock.holder + u')';
        throw db::DbError(3045, text);
    }
    if (db::HasForeignWriteAheadLog(path))
        throw db::DbError(3051, SiteFileProblemText(SiteFileProblem::ForeignLog, db::WalPathOf(path)));
    RecoverBeside(path);
    auto file = db::Database::open(given);
    db::LimitStatementTime(*file);
    if (const QStringList tables = db::TablesWithTriggers(*file); !tables.isEmpty())
        throw db::DbError(3343, SiteFileProblemText(SiteFileProblem::ForeignSql, tables.join(QLatin1String(", "))));
    if (const QStringList views = db::ViewsOf(*file); !views.isEmpty())
        throw db::DbError(3343, SiteFileProblemText(SiteFileProblem::ForeignSql, views.join(QLatin1String(", "))));
    if (lock.lock)
        file->holdWhileOpen(lock.lock);
    return file;
}

} // namespace dravin::files
