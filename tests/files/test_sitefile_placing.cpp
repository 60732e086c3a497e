// What follows a site file taking its name: the folder written out after
// the rename, by each command that puts a new file under a name (New, Save
// As, the version-up); the parts of the files the tool writes under the
// user's names, which a crash may leave, removed beside a site file when
// their writer has ended, and only those; what a writer killed at work
// leaves, gone at the next start or write; and the name a file opened
// through a link keeps after a version-up replaced the file it leads to.
#include "core/state.h"
#include "files/fileinfo.h"
#include "files/newfile.h"
#include "files/oldersitefile.h"
#include "files/siteguard.h"
#include "files/sitefiles.h"
#include "files/versionup.h"
#include "platform/system/paths.h"
#include "platform/system/replacefile.h"
#include "sitefixture.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSysInfo>
#include <gtest/gtest.h>

#include <functional>

using namespace dravin;
using namespace dravin::files;

namespace {

class Placing : public test::SiteFolderTest {
protected:
    void TearDown() override
    {
        system::SetFolderSyncHook({});
        st->ProgramDb.reset();
        SiteFolderTest::TearDown();
    }

    // A site file of 3.00 at `name` in the sites folder.
    QString olderSite(const QString &name)
    {
        const QString path = sitePath(name);
        const QString made = test::MakeOlderSiteFile(sites.path(), TemplatePath(), 300);
        EXPECT_FALSE(made.isEmpty());
        EXPECT_TRUE(QFile::rename(made, path));
        return path;
    }
    void versionUp(const QString &path)
    {
        st->DbFilePath = path;
        st->DbVersion = 300;
        st->SourceVersion = 300;
        st->OnLine = false;
        st->TransferMode = 0;
        dialogs->messages.clear();
        ASSERT_TRUE(VersionUpDatabase(300)) << messageTexts().join(u'\n').toStdString();
    }
};

// Each command that gives a new site file its name writes the folder out
// once the name holds the new file (a power loss after it keeps the new
// file under its name).
TEST_F(Placing, TheFolderIsWrittenOutOnceTheNameHoldsTheNewFile)
{
    const QString path = sitePath(QStringLiteral("site.qzd"));
    const struct {
        const char *what;
        std::function<void()> prepare;
        std::function<void()> command;
    } cases[] = {
        {"New over a file",
         [&] { ASSERT_TRUE(BuildNewFile(path, QStringLiteral("United Kingdom"), QStringLiteral("ab12"))); },
         [&] { ASSERT_TRUE(BuildNewFile(path, QStringLiteral("United Kingdom"), QStringLiteral("cd34"))); }},
        {"Save As onto a new name",
         [&] {
             const QString open = sitePath(QStringLiteral("open.qzd"));
             QFile::remove(open);
             ASSERT_TRUE(BuildNewFile(open, QStringLiteral("Korea"), QStringLiteral("ab12")));
             st->ProgramDb = OpenSiteFile(open);
         },
         [&] {
             ASSERT_TRUE(CopyOpenFileTo(*st->ProgramDb, path));
             st->ProgramDb.reset();
         }},
        {"the version-up", [&] { olderSite(QStringLiteral("site.qzd")); }, [&] { versionUp(path); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path);
        c.prepare();
        const QByteArray before = test::FileBytes(path);
        QStringList synced;
        system::SetFolderSyncHook([&](const QString &folder) {
            // The files the tool names itself (the version-up's log) are
            // written out in their own folder.
            if (folder != QFileInfo(path).absolutePath())
                return;
            // Written out after the rename: the name holds the new file.
            EXPECT_TRUE(QFileInfo(path).isFile());
            EXPECT_NE(test::FileBytes(path), before);
            synced << folder;
        });
        c.command();
        system::SetFolderSyncHook({});
        EXPECT_EQ(synced, QStringList{QFileInfo(path).absolutePath()});
        EXPECT_NE(test::FileBytes(path), before);
    }
}

// The id of a process of this host that has ended.
qint64 endedProcess()
{
    QProcess child;
    child.start(QStringLiteral("/bin/true"), {});
    EXPECT_TRUE(child.waitForStarted());
    const qint64 pid = child.processId();
    child.waitForFinished();
    return pid;
}

// A part that a killed writer of a file under a user's name left beside a
// site file goes when the file beside it is opened, made new or saved as;
// a part of a writer still at work, a part of another host and every file
// that only looks like a part stay, with their bytes.
TEST_F(Placing, TheStalePartsOfTheToolGoBesideASiteFileAndNothingElse)
{
    const QString site = sitePath(QStringLiteral("site.qzd"));
    ASSERT_TRUE(BuildNewFile(site, QStringLiteral("United Kingdom"), QStringLiteral("ab12")));
    const qint64 dead = endedProcess();
    const QString host = system::HostTag();
    const QString otherHost = host == QStringLiteral("00000000") ? QStringLiteral("11111111") : QStringLiteral("00000000");
    const QString stale = QStringLiteral(".dravin-%1-%2-12345678.part").arg(host).arg(dead);
    const QStringList lookAlikes = {
        QStringLiteral(".dravin-12345678.part"),                                     // no writer in its name
        QStringLiteral(".dravin-%1-%2-1234567.part").arg(host).arg(dead),            // seven digits
        QStringLiteral(".dravin-%1-%2-12345678.part").arg(otherHost).arg(dead),      // another host's
        QStringLiteral(".dravin-%1-%2-12345678.part.keep").arg(host).arg(dead),
        QStringLiteral("dravin-%1-%2-12345678.part").arg(host).arg(dead),            // no dot
        QStringLiteral(".dravin-%1-x%2-12345678.part").arg(host).arg(dead),
    };
    const QString linkForm = QStringLiteral(".dravin-%1-%2-87654321.part").arg(host).arg(dead);
    const QString folderForm = QStringLiteral(".dravin-%1-%2-11223344.part").arg(host).arg(dead);

    const std::pair<const char *, std::function<void()>> callers[] = {
        {"the open check",
         [&] {
             SiteFileProblem problem = SiteFileProblem::None;
             EXPECT_TRUE(OpenSiteFileForCheck(site, &problem)) << int(problem);
         }},
        {"New", [&] { EXPECT_TRUE(BuildNewFile(site, QStringLiteral("Korea"), QStringLiteral("cd34"))); }},
        {"Save As",
         [&] {
             auto open = OpenSiteFile(site);
             EXPECT_TRUE(CopyOpenFileTo(*open, sitePath(QStringLiteral("copy.qzd"))));
         }},
    };
    for (const auto &[what, caller] : callers) {
        SCOPED_TRACE(what);
        const QDir dir(sites.path());
        const auto write = [&](const QString &name) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(name.toUtf8());
        };
        // A file being written under a name of the user's beside it (made
        // first: a write clears the folder of stale parts as it begins).
        system::ReplacingFile live(sitePath(QStringLiteral("notes.txt")));
        ASSERT_TRUE(live.open(QIODevice::WriteOnly));
        ASSERT_EQ(live.write("half"), 4);
        ASSERT_TRUE(live.flush());
        const QString livePart = live.fileName();
        ASSERT_TRUE(QFileInfo(livePart).fileName().startsWith(QStringLiteral(".dravin-%1-").arg(host)));
        write(stale);
        for (const QString &name : lookAlikes)
            write(name);
        QFile::remove(dir.filePath(linkForm));
        ASSERT_TRUE(QFile::link(QStringLiteral("site.qzd"), dir.filePath(linkForm)));
        ASSERT_TRUE(dir.mkpath(folderForm));

        caller();

        EXPECT_FALSE(QFileInfo::exists(dir.filePath(stale)));
        for (const QString &name : lookAlikes)
            EXPECT_EQ(test::FileBytes(dir.filePath(name)), name.toUtf8()) << name.toStdString();
        EXPECT_TRUE(QFileInfo(dir.filePath(linkForm)).isSymLink());
        EXPECT_TRUE(QFileInfo(dir.filePath(folderForm)).isDir());
        EXPECT_EQ(test::FileBytes(livePart), QByteArray("half"));
        ASSERT_TRUE(live.commit());
        EXPECT_EQ(test::FileBytes(sitePath(QStringLiteral("notes.txt"))), QByteArray("half"));
    }
}

// A site file opened through a link keeps the link's name, the name the
// user gave, after a version-up replaced the file the link leads to: the
// connection, the file the tool shows and opens again, and the link itself;
// the lock stands beside the target, and nothing beside the link.
TEST_F(Placing, ThroughALinkTheFileKeepsTheLinksNameAfterAVersionUp)
{
    const QString target = olderSite(QStringLiteral("s.qzd"));
    const QString link = sitePath(QStringLiteral("ls.qzd"));
    ASSERT_TRUE(QFile::link(QStringLiteral("s.qzd"), link));
    st->ProgramDb = OpenSiteFile(link);
    EXPECT_EQ(st->ProgramDb->path(), link);
    versionUp(link);
    ASSERT_TRUE(st->ProgramDb);
    EXPECT_EQ(st->ProgramDb->path(), link);
    EXPECT_EQ(st->DbFilePath, link);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadFileFacts(*st->ProgramDb).version, 375);
    EXPECT_TRUE(QFileInfo::exists(LockPathOf(target)));
    const QStringList beside = QDir(sites.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    EXPECT_EQ(beside, (QStringList{QStringLiteral("ls.qzd"), QStringLiteral("s.qzd"), QStringLiteral("s.qzd.lock")}));
}

} // namespace

namespace {

// The names in `folder` and what each holds.
QMap<QString, QByteArray> namesIn(const QString &folder)
{
    QMap<QString, QByteArray> out;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        out.insert(name, QFileInfo(dir.filePath(name)).isFile() ? test::FileBytes(dir.filePath(name)) : QByteArray("other"));
    return out;
}

} // namespace

// A writer of the tool killed at work (the text dump half written, a New
// with its copy of the template whole beside its staging name, a New, Save
// As or conversion with its file whole but not yet under its name, a file
// the tool names itself with its part just made) leaves its part or staging
// file and the lock of a file that is not there, and the old file under the
// name.  They go at the
// next start from the folders the tool writes into, and from any other
// folder at the next write there; the lock of a file that is there stays
// (it is taken over when that file opens), and nothing else is touched.
TEST_F(Placing, WhatAKilledWriterLeftGoesAtTheNextStartOrWrite)
{
    const QString home = system::programFolder();
    const QString users = QDir(home).filePath(QStringLiteral("DB_USER"));
    ASSERT_TRUE(QDir().mkpath(users));
    const QString userSite = QDir(users).filePath(QStringLiteral("site.qzd"));
    const QString otherSite = sitePath(QStringLiteral("site.qzd"));
    for (const QString &path : {userSite, otherSite})
        ASSERT_TRUE(BuildNewFile(path, QStringLiteral("United Kingdom"), QStringLiteral("ab12")));
    // Files of others that look like the tool's leftovers stay.
    const QString foreignLock = QDir(users).filePath(QStringLiteral("gone.qzd.lock"));
    {
        QFile lock(foreignLock);
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(endedProcess()) + "\nsomeone else\n" + QSysInfo::machineHostName().toUtf8() + '\n');
    }

    // Sources of the conversion (system kind 5) in the users' folder and in
    // another folder, a converted file each, and a site file to bring up to
    // date in a folder of its own.
    const auto convSource = [](const QString &path) {
        auto db = CopyTemplate(path);
        ASSERT_TRUE(db);
        ASSERT_TRUE(StampFileInfo(*db, 5, 1, QStringLiteral("Land"), QStringLiteral("1234")));
    };
    const QString userSource = QDir(users).filePath(QStringLiteral("source.qzd"));
    const QString otherSource = sitePath(QStringLiteral("source.qzd"));
    const QString ownFolder = sitePath(QStringLiteral("own"));
    ASSERT_TRUE(QDir().mkpath(ownFolder));
    const QString ownSource = QDir(ownFolder).filePath(QStringLiteral("source.qzd"));
    const QString upToDate = QDir(ownFolder).filePath(QStringLiteral("current.qzd"));
    convSource(userSource);
    convSource(otherSource);
    convSource(ownSource);
    ASSERT_TRUE(BuildNewFile(upToDate, QStringLiteral("United Kingdom"), QStringLiteral("ab12")));
    // The files the tool names itself, as an earlier run left them.
    for (const char *name : {"ResultConv.log", "conversion.log", "Verify.txt", "DumpData.txt", "CommLog.log"}) {
        QFile old(QDir(home).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an earlier run's\r\n");
    }

    const auto atStart = [] { RemoveLeftoversAtStart(); };
    const auto writeInSites = [&] {
        system::ReplacingFile next(sitePath(QStringLiteral("next.txt")));
        ASSERT_TRUE(next.open(QIODevice::WriteOnly));
        next.write("next");
        ASSERT_TRUE(next.commit());
    };
    const auto saveAsInSites = [&] {
        auto open = OpenSiteFile(otherSite);
        EXPECT_TRUE(CopyOpenFileTo(*open, sitePath(QStringLiteral("next.qzd"))));
    };
    const struct {
        const char *what;
        QStringList args;
        const char *said;               // what the writer says where it is killed
        QString folder;                 // where it writes
        std::function<void()> after;    // the next start, or the next write in that folder
        QStringList madeByAfter;        // the names that write makes
        QStringList lockedHere;         // the locks of files that are there, which stay (the next
                                        // Save As opens its file, which takes its lock over)
    } cases[] = {
        {"the text dump in the program folder", {QStringLiteral("write"), QDir(home).filePath(QStringLiteral("Database.txt"))},
         "ready", home, atStart, {}, {}},
        {"New in the program folder",
         {QStringLiteral("new"), QDir(home).filePath(QStringLiteral("fresh.qzd")), QStringLiteral("cd34"),
          QStringLiteral("--stop-before-replace")},
         "replacing", home, atStart, {}, {}},
        {"New in the program folder with its copy of the template whole",
         {QStringLiteral("new"), QDir(home).filePath(QStringLiteral("fresh.qzd")), QStringLiteral("cd34"),
          QStringLiteral("--stop-in-part")},
         "part", home, atStart, {}, {}},
        {"Save As in the users' folder",
         {QStringLiteral("saveas"), userSite, QDir(users).filePath(QStringLiteral("copy.qzd")),
          QStringLiteral("--stop-before-replace")},
         "replacing", users, atStart, {}, {LockPathOf(userSite)}},
        {"the text dump in another folder", {QStringLiteral("write"), sitePath(QStringLiteral("notes.txt"))}, "ready",
         sites.path(), writeInSites, {sitePath(QStringLiteral("next.txt"))}, {}},
        {"Save As in another folder",
         {QStringLiteral("saveas"), otherSite, sitePath(QStringLiteral("copy.qzd")), QStringLiteral("--stop-before-replace")},
         "replacing", sites.path(), saveAsInSites, {sitePath(QStringLiteral("next.qzd"))}, {}},
        {"the conversion's target in the users' folder",
         {QStringLiteral("convert"), userSource, QDir(users).filePath(QStringLiteral("converted.qzd")),
          QStringLiteral("--stop-before-replace")},
         "replacing", users, atStart, {}, {}},
        {"the conversion's target in another folder",
         {QStringLiteral("convert"), otherSource, sitePath(QStringLiteral("converted.qzd")),
          QStringLiteral("--stop-before-replace")},
         "replacing", sites.path(), saveAsInSites, {sitePath(QStringLiteral("next.qzd"))}, {}},
        // The files the tool names itself, each killed with its part made
        // beside the name in the program folder.
        {"the conversion's check list",
         {QStringLiteral("convert"), ownSource, QDir(ownFolder).filePath(QStringLiteral("converted.qzd")),
          QStringLiteral("--stop-at-part-in"), home},
         "writing", home, atStart, {}, {}},
        {"the version-up's log",
         {QStringLiteral("versionup"), upToDate, QStringLiteral("375"), QStringLiteral("--stop-at-part-in"), home},
         "writing", home, atStart, {}, {}},
        {"the verification's report",
         {QStringLiteral("ownfile"), QStringLiteral("Verify.txt"), QStringLiteral("--stop-at-part-in"), home},
         "writing", home, atStart, {}, {}},
        {"the memory dump's file",
         {QStringLiteral("ownfile"), QStringLiteral("DumpData.txt"), QStringLiteral("--stop-at-part-in"), home},
         "writing", home, atStart, {}, {}},
        {"the link log",
         {QStringLiteral("ownfile"), QStringLiteral("CommLog.log"), QStringLiteral("--stop-at-part-in"), home},
         "writing", home, atStart, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QMap<QString, QByteArray> before = namesIn(c.folder);
        QProcess writer;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DRAVIN_HOME"), home);
        writer.setProcessEnvironment(env);
        writer.start(QStringLiteral(DRAVIN_CRASH_CHILD), c.args);
        ASSERT_TRUE(test::WaitFor([&] { return writer.canReadLine() || writer.state() == QProcess::NotRunning; }, 20000));
        EXPECT_EQ(writer.readLine().trimmed(), QByteArray("ready"));
        if (qstrcmp(c.said, "ready") != 0) {
            ASSERT_TRUE(test::WaitFor([&] { return writer.canReadLine() || writer.state() == QProcess::NotRunning; }, 20000));
            EXPECT_EQ(writer.readLine().trimmed(), QByteArray(c.said)) << writer.readAllStandardError().toStdString();
        }
        writer.kill();
        writer.waitForFinished();
        // The kill left something: a part, or a staging file and a lock.
        EXPECT_NE(namesIn(c.folder), before);

        c.after();
        QMap<QString, QByteArray> after = namesIn(c.folder);
        for (const QString &made : c.madeByAfter)
            after.remove(QFileInfo(made).fileName());
        for (const QString &lock : c.lockedHere) {
            EXPECT_TRUE(after.contains(QFileInfo(lock).fileName()));
            after.remove(QFileInfo(lock).fileName());
        }
        EXPECT_EQ(after.keys(), before.keys());
        EXPECT_TRUE(after == before);
        for (const QString &made : c.madeByAfter)
            QFile::remove(made);
        for (const QString &lock : c.lockedHere)
            QFile::remove(lock);
    }
    EXPECT_TRUE(QFileInfo::exists(foreignLock));
}
