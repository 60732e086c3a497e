#include "platform/system/filename.h"
#include "platform/system/instance.h"
#include "platform/system/paths.h"
#include "platform/system/replacefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using dravin::system::SingleInstance;
namespace sys = dravin::system;

namespace {

// Sets an environment variable for the life of the guard.
class EnvGuard {
public:
    EnvGuard(const char *name, const QByteArray &value) : name_(name)
    {
        if (qEnvironmentVariableIsSet(name))
            saved_ = qgetenv(name);
        qputenv(name, value);
    }
    ~EnvGuard()
    {
        if (saved_)
            qputenv(name_, *saved_);
        else
            qunsetenv(name_);
    }

private:
    const char *name_;
    std::optional<QByteArray> saved_;
};

TEST(SystemInstance, SecondInstanceWaitsForTheFirstToEnd)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString lockPath = dir.filePath(QStringLiteral("dravin.lock"));
    {
        SingleInstance first(lockPath);
        ASSERT_TRUE(first.acquired());
        SingleInstance second(lockPath);
        EXPECT_FALSE(second.acquired());
    }
    SingleInstance later(lockPath);
    EXPECT_TRUE(later.acquired());
}

TEST(SystemInstance, LockOfADeadProcessDoesNotBlock)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString lockPath = dir.filePath(QStringLiteral("dravin.lock"));

    // A lock file as a crashed instance leaves it: taken and never released,
    // naming a process that no longer runs.
    QByteArray content;
    {
        QLockFile lock(lockPath);
        ASSERT_TRUE(lock.tryLock(0));
        QFile file(lockPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        content = file.readAll();
    }
    QProcess finished;
    finished.start(QStringLiteral("true"), {});
    ASSERT_TRUE(finished.waitForStarted());
    const qint64 deadPid = finished.processId();
    ASSERT_TRUE(finished.waitForFinished());
    content = QByteArray::number(deadPid) + content.mid(content.indexOf('\n'));
    QFile file(lockPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    SingleInstance instance(lockPath);
    EXPECT_TRUE(instance.acquired());
}

TEST(SystemInstance, DefaultLockPathIsAbsolute)
{
    EXPECT_TRUE(QFileInfo(SingleInstance::defaultLockPath()).isAbsolute());
}

class SystemPaths : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override { sys::setProgramFolder({}); }
    QTemporaryDir dir;
};

TEST_F(SystemPaths, ProgramFolderFollowsOverrideThenEnvironment)
{
    const QString fromEnv = dir.filePath(QStringLiteral("home"));
    EnvGuard env("DRAVIN_HOME", fromEnv.toUtf8());
    EXPECT_EQ(sys::programFolder(), fromEnv);
    EXPECT_EQ(sys::dbFolder(), fromEnv + QStringLiteral("/DB_12"));

    sys::setProgramFolder(dir.path());
    EXPECT_EQ(sys::programFolder(), dir.path());
    EXPECT_EQ(sys::dbFolder(), dir.path() + QStringLiteral("/DB_12"));
}

TEST_F(SystemPaths, WritableFolderIsTheProgramFolderWhenWritable)
{
    sys::setProgramFolder(dir.path());
    EXPECT_EQ(sys::writableFolder(), dir.path());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList())
        << "the probe file is removed";
    // A name is only a name: folders in it do not lead elsewhere.
    EXPECT_EQ(sys::writablePath(QStringLiteral("conversion.log")),
              dir.path() + QStringLiteral("/conversion.log"));
    EXPECT_EQ(sys::writablePath(QStringLiteral("../../etc/x.log")),
              dir.path() + QStringLiteral("/x.log"));
}

TEST_F(SystemPaths, WritableFolderFallsBackToTheUsersDataFolder)
{
    EnvGuard dataHome("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    // A program folder where no file can be created (it does not exist; a
    // read-only folder would not stop a test run as root).
    sys::setProgramFolder(dir.filePath(QStringLiteral("missing")));
    const QString folder = sys::writableFolder();
    EXPECT_TRUE(folder.startsWith(dir.filePath(QStringLiteral("data")))) << folder.toStdString();
    EXPECT_TRUE(QFileInfo(folder).isDir()) << "created";
}

} // namespace

// What a name the user chose leads to, told apart without opening it: a
// pipe is refused at once instead of holding whoever opens it.
TEST(SystemFileNames, OnlyARegularFileIsAFile)
{
    using sys::FileNameProblem;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto at = [&](const char *name) { return dir.filePath(QString::fromLatin1(name)); };
    {
        QFile f(at("file.xls"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(at("file.xls"), at("link.xls")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("pipe.xls")).constData(), 0600), 0);
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketName = QFile::encodeName(at("socket.xls"));
    ASSERT_LT(size_t(socketName.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketName.constData(), size_t(socketName.size()));
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    // A name with a byte that is not UTF-8 reaches the tool with the
    // replacement character in its place.
    const QByteArray rawName = QFile::encodeName(dir.path()) + "/caf\xe9.xls";
    const int fd = ::open(rawName.constData(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const QString badName = QFile::decodeName(rawName);
    ASSERT_TRUE(badName.contains(QChar::ReplacementCharacter));
    // Links that lead to each other, and a name longer than any the system
    // takes (4,100 bytes).
    ASSERT_TRUE(QFile::link(at("loop1.xls"), at("loop2.xls")));
    ASSERT_TRUE(QFile::link(at("loop2.xls"), at("loop1.xls")));
    const QString longName = dir.filePath(QString(4100 - dir.path().size() - 1, u'a'));

    const struct {
        QString path;
        FileNameProblem reading;
        FileNameProblem writing;
    } cases[] = {
        {at("file.xls"), FileNameProblem::None, FileNameProblem::None},
        {at("link.xls"), FileNameProblem::None, FileNameProblem::None},
        {at("missing.xls"), FileNameProblem::Missing, FileNameProblem::None},
        {at("nofolder/missing.xls"), FileNameProblem::Missing, FileNameProblem::NoFolder},
        {badName, FileNameProblem::NameNotReadable, FileNameProblem::NameNotReadable},
        {dir.path(), FileNameProblem::Folder, FileNameProblem::Folder},
        {at("pipe.xls"), FileNameProblem::Pipe, FileNameProblem::Pipe},
        {at("socket.xls"), FileNameProblem::Socket, FileNameProblem::Socket},
        {QStringLiteral("/dev/null"), FileNameProblem::Device, FileNameProblem::Device},
        {QString(), FileNameProblem::Missing, FileNameProblem::None},
        {at("loop1.xls"), FileNameProblem::LinkLoop, FileNameProblem::LinkLoop},
        {at("loop1.xls/inside.xls"), FileNameProblem::LinkLoop, FileNameProblem::LinkLoop},
        {longName, FileNameProblem::NameTooLong, FileNameProblem::NameTooLong},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(sys::CheckFileName(c.path), c.reading) << c.path.toStdString();
        EXPECT_EQ(sys::CheckFileName(c.path, true), c.writing) << c.path.toStdString();
    }
    ::close(server);
    // The folder's removal reaches the file by its name as decoded, which is
    // not its name.
    ::unlink(rawName.constData());
}

// A file written under a name takes it by one rename, and the folder is
// written out after it, so that the name survives a power loss; a write
// given up renames nothing and writes out nothing.  Its part carries the
// host and the process that write it, and stays while it is written.
TEST(SystemReplacingFile, TheFolderIsWrittenOutAfterTheRenameOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("report.txt"));
    {
        QFile old(name);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    QStringList synced;
    sys::SetFolderSyncHook([&](const QString &folder) {
        EXPECT_EQ(QFileInfo(name).size(), 3);   // the name holds the new file
        QFile now(name);
        EXPECT_TRUE(now.open(QIODevice::ReadOnly));
        EXPECT_EQ(now.readAll(), QByteArray("new"));
        synced << folder;
    });
    {
        sys::ReplacingFile given(name);
        ASSERT_TRUE(given.open(QIODevice::WriteOnly));
        given.write("xyz");
        given.cancelWriting();
    }
    EXPECT_EQ(synced, QStringList());
    sys::ReplacingFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QString part = QFileInfo(file.fileName()).fileName();
    EXPECT_TRUE(part.startsWith(QStringLiteral(".dravin-%1-%2-").arg(sys::HostTag()).arg(QCoreApplication::applicationPid())))
        << part.toStdString();
    EXPECT_EQ(sys::RemoveStaleParts(dir.path()), 0);   // its writer runs
    EXPECT_TRUE(QFileInfo::exists(file.fileName()));
    ASSERT_EQ(file.write("new"), 3);
    ASSERT_TRUE(file.commit());
    sys::SetFolderSyncHook({});
    EXPECT_EQ(synced, QStringList{QFileInfo(name).absolutePath()});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("report.txt")});
}

// On a full disk a write cut short says so in the system's words, and the
// name keeps what it held: a file that lacks part of what was written
// never takes the name.
TEST(SystemReplacingFile, AFullDiskIsSaidAndTheOldFileKept)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray at = QFile::encodeName(dir.path());
    if (::mount("tmpfs", at.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no file system of its own can be mounted here";
    struct Unmount {
        QByteArray at;
        ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
    } unmount{at};
    const QString name = dir.filePath(QStringLiteral("report.txt"));
    {
        QFile old(name);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // Writes larger than the file's buffer go to the disk at once; one
    // that does not fit is cut short there.
    for (const qint64 size : {qint64(1000), qint64(1 << 20)}) {
        SCOPED_TRACE(size);
        sys::ReplacingFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const qint64 written = file.write(QByteArray(size, 'x'));
        if (size > 65536) {
            EXPECT_LT(written, size);
            EXPECT_EQ(file.errorString(), sys::SystemErrorText(ENOSPC));
        }
        if (size <= 65536)
            file.write(QByteArray(1 << 20, 'y'));
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(file.errorString(), sys::SystemErrorText(ENOSPC));
        QFile now(name);
        ASSERT_TRUE(now.open(QIODevice::ReadOnly));
        EXPECT_EQ(now.readAll(), QByteArray("old"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("report.txt")});
    }
}
