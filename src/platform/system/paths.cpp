#include "platform/system/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace dravin::system {

namespace {

QMutex folderMutex;
QString folderOverride;

// True when a file can be created in `folder` (a throw-away file, removed
// again at once).
bool canCreateFileIn(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(folder + QStringLiteral("/.dravin-write-test-XXXXXX"));
    return probe.open();
}

} // namespace

QString programFolder()
{
    {
        QMutexLocker locker(&folderMutex);
        if (!folderOverride.isEmpty())
            return folderOverride;
    }
    const QString fromEnv = qEnvironmentVariable("DRAVIN_HOME");
    if (!fromEnv.isEmpty())
        return QDir::cleanPath(QDir(fromEnv).absolutePath());
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before the application object exists: the executable's own folder.
    const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(executable).absolutePath();
}

void setProgramFolder(const QString &folder)
{
    QMutexLocker locker(&folderMutex);
    folderOverride = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
}

QString dbFolder()
{
    return programFolder() + QStringLiteral("/DB_12");
}

QString writableFolder()
{
    const QString program = programFolder();
    if (canCreateFileIn(program))
        return program;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(data);
    return data;
}

QString writablePath(const QString &fileName)
{
    // Only the name is used: a name carrying folders ("../x", "/etc/x") must
    // not lead the write out of the writable folder.
    return writableFolder() + u'/' + QFileInfo(fileName).fileName();
}

} // namespace dravin::system
