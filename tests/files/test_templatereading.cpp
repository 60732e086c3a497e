// The site template is read once while it stays the same file, by one
// reading that the open's check of a site file (the template's tables)
// and the readers that take a table's columns in the template's order
// share, threads that ask at once included; a template that changes is
// read again.
#include "core/declaredcolumns.h"
#include "core/sitetemplate.h"
#include "files/sitefiles.h"
#include "files/sitetables.h"
#include "support/testsupport.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <thread>
#include <vector>

using namespace dravin;

namespace {

// The names of `table`'s columns as the check takes them.
QStringList CheckedNames(const QString &table)
{
    QStringList names;
    const std::optional<files::SchemaTables> tables = files::TemplateTables();
    if (tables)
        for (const files::ColumnShape &c : tables->columns.value(table))
            names << c.name;
    return names;
}

QStringList Lower(QStringList names)
{
    for (QString &n : names)
        n = n.toLower();
    return names;
}

// Writes over the template a copy whose table 711 calls week_no week_nX,
// of the same length and time of change: a reader that keeps what it read
// goes on giving week_no.
void RenameWithoutATrace(const QString &templ)
{
    const QByteArray name = QFile::encodeName(templ);
    struct stat before {};
    ASSERT_EQ(::stat(name.constData(), &before), 0);
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.mdb"));
    ASSERT_TRUE(QFile::copy(templ, copy));
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(copy).constData(), &db), SQLITE_OK);
    const int rc = sqlite3_exec(db, "ALTER TABLE \"711\" RENAME COLUMN week_no TO week_nX", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK);
    // Written over in place, its time of change put back to the very
    // nanosecond: the same file, as far as its status tells.
    const QByteArray bytes = test::FileBytes(copy);
    QFile f(templ);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
    f.close();
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);
    struct stat after {};
    ASSERT_EQ(::stat(name.constData(), &after), 0);
    ASSERT_EQ(after.st_ino, before.st_ino);
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

} // namespace

// Whichever asks first, the check or a reader of the columns, the other
// is answered from the same reading: the template changed behind their
// backs (same length, same time) is not read again.  Changed openly, it
// is read again by both.
TEST(TemplateReading, TheCheckAndTheDeclaredColumnsShareOneReading)
{
    const QString week = QStringLiteral("711");
    for (const bool checkFirst : {true, false}) {
        SCOPED_TRACE(checkFirst ? "the check first" : "the columns first");
        test::ScopedProgramFolder program;
        const QString templ = files::TemplatePath();
        QStringList original;
        if (checkFirst) {
            original = CheckedNames(week);
        } else {
            ASSERT_FALSE(app::DeclaredColumns(QStringLiteral("724")).isEmpty());
            original = Lower(app::DeclaredColumns(week));
        }
        ASSERT_TRUE(original.contains(QStringLiteral("week_no")));
        RenameWithoutATrace(templ);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(Lower(app::DeclaredColumns(week)), original);
        EXPECT_EQ(CheckedNames(week), original);

        // A template written anew (another time of change) is read again.
        QFile f(templ);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        f.close();
        QStringList renamed = original;
        renamed.replaceInStrings(QStringLiteral("week_no"), QStringLiteral("week_nx"));
        EXPECT_EQ(Lower(app::DeclaredColumns(week)), renamed);
        EXPECT_EQ(CheckedNames(week), renamed);
    }
}

// Threads that ask at once for a template not read yet share one reading
// and get the same columns.
TEST(TemplateReading, ThreadsAskingAtOnceShareOneReading)
{
    test::ScopedProgramFolder program;
    constexpr int kThreads = 8;
    std::vector<std::shared_ptr<const app::TemplateSchema>> got(kThreads);
    std::vector<QStringList> columns(kThreads);
    {
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&, i] {
                columns[size_t(i)] = app::DeclaredColumns(QStringLiteral("724"));
                got[size_t(i)] = app::SiteTemplateSchema();
            });
        for (std::thread &t : threads)
            t.join();
    }
    ASSERT_TRUE(got[0]);
    for (int i = 1; i < kThreads; ++i) {
        EXPECT_EQ(got[size_t(i)], got[0]) << "thread " << i << " read the template again";
        EXPECT_EQ(columns[size_t(i)], columns[0]);
    }
    EXPECT_FALSE(columns[0].isEmpty());
}
