// The stamp by which the open check knows a file unchanged since it found
// it sound: each of its parts is read from the file and tells a change
// apart on its own, and a file changed between the two checks of File >
// Open is checked again.
#include "files/filestamp.h"
#include "files/sitefixture.h"
#include "files/newfile.h"
#include "files/siteguard.h"
#include "platform/db/database.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace dravin;
using files::FileStamp;

namespace {

bool sameTime(const timespec &a, const timespec &b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Each part of the stamp: a change of the file (or another file) that
// moves it, whether two stamps hold it alike, and the part taken over from
// one stamp into another.  A stamp equal to the first in every other part
// but this one must not be taken for it.
struct Part {
    const char *name;
    // Changes the file at `path` (or gives another file); the path whose
    // stamp holds the moved part.
    std::function<QString(const QString &path, const QString &folder)> change;
    std::function<bool(const FileStamp &, const FileStamp &)> alike;
    std::function<void(FileStamp &to, const FileStamp &from)> take;
};

TEST(FileStamp, EachPartIsReadFromTheFileAndTellsAChangeApartOnItsOwn)
{
    const Part parts[] = {
        {"path: the same file under another name (a hard link)",
         [](const QString &path, const QString &folder) {
             const QString other = QDir(folder).filePath(QStringLiteral("linked.qzd"));
             EXPECT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
             return other;
         },
         [](const FileStamp &a, const FileStamp &b) { return a.path == b.path; },
         [](FileStamp &to, const FileStamp &from) { to.path = from.path; }},
        {"header: the change counter moved in place, the size kept",
         [](const QString &path, const QString &) {
             QFile f(path);
             EXPECT_TRUE(f.open(QIODevice::ReadWrite));
             f.seek(24);
             QByteArray counter = f.read(4);
             counter[3] = char(counter[3] + 1);
             f.seek(24);
             f.write(counter);
             return path;
         },
         [](const FileStamp &a, const FileStamp &b) { return a.header == b.header; },
         [](FileStamp &to, const FileStamp &from) { to.header = from.header; }},
        {"device: a file on another file system",
         [](const QString &, const QString &) { return QStringLiteral("/proc/version"); },
         [](const FileStamp &a, const FileStamp &b) { return a.device == b.device; },
         [](FileStamp &to, const FileStamp &from) { to.device = from.device; }},
        {"inode: another file put in its place",
         [](const QString &path, const QString &folder) {
             const QString copy = QDir(folder).filePath(QStringLiteral("copy.qzd"));
             EXPECT_TRUE(QFile::copy(path, copy));
             EXPECT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()), 0);
             return path;
         },
         [](const FileStamp &a, const FileStamp &b) { return a.inode == b.inode; },
         [](FileStamp &to, const FileStamp &from) { to.inode = from.inode; }},
        {"size: bytes added at its end",
         [](const QString &path, const QString &) {
             QFile f(path);
             EXPECT_TRUE(f.open(QIODevice::Append));
             f.write(QByteArray(512, '\0'));
             return path;
         },
         [](const FileStamp &a, const FileStamp &b) { return a.size == b.size; },
         [](FileStamp &to, const FileStamp &from) { to.size = from.size; }},
        {"modified: its time of last change set another second",
         [](const QString &path, const QString &) {
             struct stat info {};
             EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
             timespec times[2] = {info.st_atim, info.st_mtim};
             times[1].tv_sec += 1;
             EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
             return path;
         },
         [](const FileStamp &a, const FileStamp &b) { return sameTime(a.modified, b.modified); },
         [](FileStamp &to, const FileStamp &from) { to.modified = from.modified; }},
        {"changed: its mode changed, which no program can set back",
         [](const QString &path, const QString &) {
             // The system's clock of change times moves in ticks of a few
             // milliseconds: the change comes a tick later than the stamp.
             QThread::msleep(30);
             EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
             return path;
         },
         [](const FileStamp &a, const FileStamp &b) { return sameTime(a.changed, b.changed); },
         [](FileStamp &to, const FileStamp &from) { to.changed = from.changed; }},
    };
    for (const Part &p : parts) {
        SCOPED_TRACE(p.name);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("site.qzd"));
        {
            auto db = db::Database::create(path);
            db->execute(QStringLiteral("CREATE TABLE t (a INTEGER)"));
            db->execute(QStringLiteral("INSERT INTO t VALUES (1)"));
        }
        const FileStamp before = FileStamp::of(path);
        ASSERT_FALSE(before.path.isEmpty());
        EXPECT_TRUE(before == FileStamp::of(path)) << "a file left alone keeps its stamp";
        const FileStamp after = FileStamp::of(p.change(path, folder.path()));
        ASSERT_FALSE(after.path.isEmpty());
        // The part is read: the change moved it.
        EXPECT_FALSE(p.alike(before, after));
        // The part alone tells the stamps apart.
        FileStamp onlyThisPart = before;
        p.take(onlyThisPart, after);
        EXPECT_FALSE(onlyThisPart == before);
        EXPECT_FALSE(before == onlyThisPart);
    }
    // No file: a stamp that equals no other, not even one of no file.
    EXPECT_FALSE(FileStamp::of(QStringLiteral("/nonexistent/site.qzd")) == FileStamp{});
}

// File > Open checks a file twice in a row; a file another program changed
// between the two checks (here a row its table refuses, written past the
// engine's checks) is checked again and refused.
class FileStampChecks : public test::SiteFolderTest {};

TEST_F(FileStampChecks, AFileChangedBetweenTheTwoChecksIsCheckedAgain)
{
    const QString path = sitePath(QStringLiteral("site.qzd"));
    ASSERT_TRUE(files::BuildNewFile(path, QStringLiteral("United Kingdom"), QStringLiteral("ab12")).has_value());
    files::SiteFileProblem problem = files::SiteFileProblem::None;
    ASSERT_TRUE(files::OpenSiteFileForCheck(path, &problem)) << int(problem);
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "PRAGMA ignore_check_constraints = 1", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "INSERT INTO [300] (port_no, f1) VALUES (7000, 2147483647)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    EXPECT_FALSE(files::OpenSiteFileForCheck(path, &problem));
    EXPECT_EQ(problem, files::SiteFileProblem::Damaged);
}

} // namespace
