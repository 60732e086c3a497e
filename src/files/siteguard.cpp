#include "files/siteguard.h"

#include "core/language.h"
#include "platform/db/safety.h"
#include "platform/dialogs/dialogs.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QThread>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <mutex>
#include <unistd.h>

namespace dravin::files {

namespace {

QString canonical(const QString &path)
{
    const QFileInfo fi(path);
    return fi.exists() ? fi.canonicalFilePath() : QDir::cleanPath(fi.absoluteFilePath());
}

// This host, in a form fit for a file name.
const QString &hostTag()
{
    static const QString tag = QString::fromLatin1(
        QCryptographicHash::hash(QSysInfo::machineHostName().toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
    return tag;
}

QString ownerTag() { return QStringLiteral("%1-%2").arg(hostTag()).arg(QCoreApplication::applicationPid()); }

bool processRunning(qint64 pid)
{
    if (pid <= 0)
        return true;   // not a process we can ask about: keep its files
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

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
        if (!named && QFileInfo::exists(LockPathOf(key)) && lock->removeStaleLockFile() && lock->tryLock(0)) {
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

void ShowSiteFileInUse(const QString &holder, QWidget *parent)
{
    QString text = app::GetLangText(31620);
    if (!holder.isEmpty())
        text += QStringLiteral("\n(") + holder + u')';
    dialogs::MsgBox(text, dialogs::Icon::Critical, dialogs::Buttons::Ok, QString(), std::nullopt, parent);
}

QString StagingPathFor(const QString &path)
{
    const QFileInfo fi(path);
    QString candidate;
    do {
        candidate = fi.absoluteDir().filePath(QStringLiteral(".%1.%2-%3.part")
                                                  .arg(fi.fileName(), ownerTag())
                                                  .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
    } while (QFileInfo::exists(candidate));
    return candidate;
}

QString WorkCopyTemplateFor(const QString &path)
{
    const QFileInfo fi(path);
    return fi.absoluteDir().filePath(QStringLiteral("%1.verup-%2-XXXXXX").arg(fi.fileName(), ownerTag()));
}

QString ConversionTempPathFor(const QString &path)
{
    const QFileInfo fi(path);
    QString candidate;
    do {
        candidate = fi.absoluteDir().filePath(QStringLiteral("%1.%2-%3.convtmp")
                                                  .arg(fi.fileName(), ownerTag())
                                                  .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
    } while (QFileInfo::exists(candidate));
    return candidate;
}

int RemoveStaleLeftovers(const QString &folder)
{
    static const QRegularExpression staging(QStringLiteral("^\\..+\\.([0-9a-f]{8})-([0-9]+)-[0-9a-f]{8}\\.part$"));
    static const QRegularExpression workCopy(QStringLiteral("^.+\\.verup-([0-9a-f]{8})-([0-9]+)-[A-Za-z0-9]{6}$"));
    static const QRegularExpression convTarget(QStringLiteral("^.+\\.([0-9a-f]{8})-([0-9]+)-[0-9a-f]{8}\\.convtmp$"));
    // The engine's journals of such a file go with it.
    static const QRegularExpression journal(QStringLiteral("(-journal|-mj[0-9A-F]+)$"));
    int removed = 0;
    QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QString base = QString(name).remove(journal);
        QRegularExpressionMatch m = staging.match(base);
        if (!m.hasMatch())
            m = workCopy.match(base);
        if (!m.hasMatch())
            m = convTarget.match(base);
        if (!m.hasMatch() || m.captured(1) != hostTag())
            continue;
        if (processRunning(m.captured(2).toLongLong()))
            continue;
        if (QFile::remove(dir.filePath(name)))
            ++removed;
    }
    return removed;
}

std::unique_ptr<db::Database> OpenSiteFileForCheck(const QString &path, SiteFileProblem *problem, int timeLimitMs)
{
    SiteFileProblem dummy;
    SiteFileProblem &why = problem ? *problem : dummy;
    why = SiteFileProblem::None;
    if (!QFileInfo(path).isFile()) {
        why = SiteFileProblem::Unreadable;
        return nullptr;
    }
    RemoveStaleLeftovers(QFileInfo(path).absolutePath());
    const SiteLock lock = LockSiteFile(path);
    if (lock.heldElsewhere) {
        why = SiteFileProblem::InUse;
        return nullptr;
    }
    if (!db::RecoverHotJournal(path)) {
        why = SiteFileProblem::Unreadable;
        return nullptr;
    }
    if (!db::FoldWriteAheadLog(path)) {
        why = SiteFileProblem::Unreadable;
        return nullptr;
    }
    try {
        auto file = db::Database::open(path, db::Database::OpenMode::ReadOnly);
        db::LimitStatementTime(*file, timeLimitMs);
        if (!file->integrityOk()) {
            why = SiteFileProblem::Damaged;
            return nullptr;
        }
        if (!db::TablesWithTriggers(*file).isEmpty() || !db::ViewsOf(*file).isEmpty()) {
            why = SiteFileProblem::ForeignSql;
            return nullptr;
        }
        if (lock.lock)
            file->holdWhileOpen(lock.lock);
        return file;
    } catch (const db::DbError &e) {
        // A file whose header is sound but whose schema pages are not reads
        // as a database that the engine finds malformed: it is damaged.
        why = e.number() == db::kTimeLimitError                    ? SiteFileProblem::TooSlow
              : e.text().contains(QLatin1String("malformed")) ? SiteFileProblem::Damaged
                                                                   : SiteFileProblem::Unreadable;
        return nullptr;
    }
}

QString SiteFileProblemText(SiteFileProblem problem)
{
    switch (problem) {
    case SiteFileProblem::None: return {};
    case SiteFileProblem::InUse: return app::GetLangText(31620);
    case SiteFileProblem::Unreadable: return app::GetLangText(32254);
    case SiteFileProblem::Damaged: return app::GetLangText(32255);
    case SiteFileProblem::ForeignSql: return app::GetLangText(32256);
    case SiteFileProblem::TooSlow: return app::GetLangText(32257);
    }
    return {};
}

std::unique_ptr<db::Database> OpenSiteFile(const QString &path)
{
    const SiteLock lock = LockSiteFile(path);
    if (lock.heldElsewhere)
        throw db::DbError(3045, QStringLiteral("Could not use '%1'; file already in use (%2).").arg(path, lock.holder));
    if (!db::RecoverHotJournal(path))
        throw db::DbError(3051, QStringLiteral("Could not roll back the unfinished write of '%1'.").arg(path));
    if (!db::FoldWriteAheadLog(path))
        throw db::DbError(3051, QStringLiteral("Could not write the log beside '%1' into it.").arg(path));
    auto file = db::Database::open(path);
    db::LimitStatementTime(*file);
    if (const QStringList tables = db::TablesWithTriggers(*file); !tables.isEmpty())
        throw db::DbError(3343, QStringLiteral("'%1' carries triggers (%2); it was not opened.")
                                    .arg(path, tables.join(QLatin1String(", "))));
    if (const QStringList views = db::ViewsOf(*file); !views.isEmpty())
        throw db::DbError(3343, QStringLiteral("'%1' carries views (%2); it was not opened.")
                                    .arg(path, views.join(QLatin1String(", "))));
    if (lock.lock)
        file->holdWhileOpen(lock.lock);
    return file;
}

} // namespace dravin::files
