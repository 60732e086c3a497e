// The lock file records the holder's process id.  A lock left behind by a
// process that died is recognised as stale by QLockFile and taken over;
// with a stale time of 0 a lock is never treated as stale merely for its
// age, so a long-running instance keeps its lock.
#include "platform/system/instance.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

namespace dravin::system {

SingleInstance::SingleInstance(const QString &lockPath)
{
    const QString path = lockPath.isEmpty() ? defaultLockPath() : lockPath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    lock_ = std::make_unique<QLockFile>(path);
    lock_->setStaleLockTime(0);
    acquired_ = lock_->tryLock(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultLockPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    return folder + QStringLiteral("/dravin.lock");
}

} // namespace dravin::system
