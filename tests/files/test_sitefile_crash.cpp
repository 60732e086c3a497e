// Crash trials: a tool process is killed at a random moment during a sheet
// save, a New and a version-up of a site file, and right before a New or a
// conversion puts its finished file in the place of the old one.  Afterwards the file opens,
// holds the state before or after the write (nothing in between), and the
// next open leaves nothing else beside it.
//
// DRAVIN_CRASH_TRIALS sets the trials of each kind: 10 by default, to keep
// the suite quick on a small machine; run it with more (30 and up) locally.
#include "core/startup.h"
#include "core/state.h"
#include "files/fileinfo.h"
#include "files/newfile.h"
#include "files/oldersitefile.h"
#include "files/passcode.h"
#include "files/siteguard.h"
#include "files/sitefiles.h"
#include "files/versionup.h"
#include "platform/db/dbtext.h"
#include "platform/db/safety.h"
#include "platform/dialogs/scripted.h"
#include "sitefixture.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::files;

namespace {

constexpr int kSaveRows = 400;

class CrashTrials : public test::SiteFolderTest {
protected:
    QRandomGenerator random{20261213};
    int killedRunning = 0;   // trials in which the child was still writing when killed

    static int trials()
    {
        bool ok = false;
        const int n = qEnvironmentVariableIntValue("DRAVIN_CRASH_TRIALS", &ok);
        return ok && n > 0 ? n : 10;
    }

    QString site() const { return sites.filePath(QStringLiteral("site.qzd")); }

    // Starts the child with `args`, lets it write for a random time of up to
    // `maxMs` after it said it is ready, and kills it.
    void runAndKill(const QStringList &args, int maxMs)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DRAVIN_HOME"), folder.path());
        child.setProcessEnvironment(env);
        child.setProgram(QStringLiteral(DRAVIN_CRASH_CHILD));
        child.setArguments(args);
        child.start();
        ASSERT_TRUE(child.waitForReadyRead(30000)) << child.readAllStandardError().toStdString();
        const int ms = int(random.bounded(maxMs + 1));
        if (!child.waitForFinished(ms)) {
            ++killedRunning;
            child.kill();   // SIGKILL: nothing of the child's own runs after it
            child.waitForFinished();
        } else {
            ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
        }
    }

    // The open check as File Open runs it; then what is left in the folder
    // besides the file once it is closed again.
    std::unique_ptr<db::Database> openAfterCrash()
    {
        SiteFileProblem problem = SiteFileProblem::None;
        auto db = OpenSiteFileForCheck(site(), &problem);
        EXPECT_TRUE(db) << "problem " << int(problem) << " journal " << db::HasJournal(site()) << " "
                        << besideTheFile().join(u' ').toStdString();
        return db;
    }
    QStringList besideTheFile() const
    {
        QStringList names = QDir(sites.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.removeAll(QStringLiteral("site.qzd"));
        return names;
    }
};

TEST_F(CrashTrials, SaveLeavesTheOldOrTheNewRows)
{
    ASSERT_TRUE(BuildNewFile(site(), QStringLiteral("United Kingdom"), QStringLiteral("ab12")));
    {
        auto db = OpenSiteFile(site());
        db::Transaction trans(*db);
        db->execute(QStringLiteral("DELETE FROM [300]"));
        for (int port = 0; port < kSaveRows; ++port)
            db->execute(QStringLiteral("INSERT INTO [300] (port_no, f1) VALUES (?, 0)"), {port});
        trans.commit();
    }
    for (int trial = 0; trial < trials(); ++trial) {
        SCOPED_TRACE(trial);
        runAndKill({QStringLiteral("save"), site(), QString::number(kSaveRows)}, 150);
        auto db = openAfterCrash();
        ASSERT_TRUE(db);
        // One save, whole: every row of one value.
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM [300]")).toInt(), kSaveRows);
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(DISTINCT f1) FROM [300]")).toInt(), 1);
        db.reset();
        EXPECT_EQ(besideTheFile().join(u' ').toStdString(), "");
    }
    std::printf("[ measure  ] saves killed while writing: %d of %d\n", killedRunning, trials());
}

// A save killed while the file was open through a link (ls.qzd -> s.qzd):
// what the crash leaves lies beside the file the link leads to (its
// journal, its lock), never beside the link; the next open, through the
// link or by the target's own name, rolls it back there, the rows all of
// one save, and leaves nothing but the file and the link.
TEST_F(CrashTrials, ASaveKilledThroughALinkIsRecoveredAtTheTargetsNames)
{
    const QString target = sites.filePath(QStringLiteral("s.qzd"));
    const QString link = sites.filePath(QStringLiteral("ls.qzd"));
    ASSERT_TRUE(BuildNewFile(target, QStringLiteral("United Kingdom"), QStringLiteral("ab12")));
    ASSERT_TRUE(QFile::link(QStringLiteral("s.qzd"), link));
    {
        auto db = OpenSiteFile(target);
        db::Transaction trans(*db);
        db->execute(QStringLiteral("DELETE FROM [300]"));
        for (int port = 0; port < kSaveRows; ++port)
            db->execute(QStringLiteral("INSERT INTO [300] (port_no, f1) VALUES (?, 0)"), {port});
        trans.commit();
    }
    const auto entries = [this] {
        return QDir(sites.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    };
    const QStringList mayStand = {QStringLiteral("ls.qzd"), QStringLiteral("s.qzd"),
                                  QStringLiteral("s.qzd-journal"), QStringLiteral("s.qzd.lock")};
    int journals = 0;   // trials that left a crash's journal to roll back
    // Trials go on, a bounded number, until one was killed in the middle of
    // a save's transaction.
    for (int trial = 0; trial < trials() || (journals == 0 && trial < 5 * trials()); ++trial) {
        SCOPED_TRACE(trial);
        runAndKill({QStringLiteral("save"), link, QString::number(kSaveRows)}, 150);
        // What the killed tool left stands at the target's names only.
        for (const QString &name : entries())
            EXPECT_TRUE(mayStand.contains(name)) << name.toStdString();
        if (db::HasJournal(target))
            ++journals;
        const QString reopened = trial % 2 == 0 ? link : target;
        SCOPED_TRACE(reopened.toStdString());
        SiteFileProblem problem = SiteFileProblem::None;
        auto db = OpenSiteFileForCheck(reopened, &problem);
        ASSERT_TRUE(db) << "problem " << int(problem) << " " << entries().join(u' ').toStdString();
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM [300]")).toInt(), kSaveRows);
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(DISTINCT f1) FROM [300]")).toInt(), 1);
        // The open holds the lock beside the target, none beside the link.
        EXPECT_TRUE(QFileInfo::exists(LockPathOf(target)));
        EXPECT_FALSE(QFileInfo::exists(db::JournalPathOf(target)) && db::HasJournal(target));
        db.reset();
        EXPECT_EQ(entries(), (QStringList{QStringLiteral("ls.qzd"), QStringLiteral("s.qzd")}));
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), QFileInfo(target).absoluteFilePath());
    }
    EXPECT_GT(journals, 0);
    std::printf("[ measure  ] saves through a link killed while writing: %d, with a journal to roll back: %d\n",
                killedRunning, journals);
}

TEST_F(CrashTrials, NewLeavesTheOldOrTheNewFile)
{
    ASSERT_TRUE(BuildNewFile(site(), QStringLiteral("United Kingdom"), QStringLiteral("old1")));
    for (int trial = 0; trial < trials(); ++trial) {
        SCOPED_TRACE(trial);
        runAndKill({QStringLiteral("new"), site(), QStringLiteral("new1")}, 400);
        auto db = openAfterCrash();
        ASSERT_TRUE(db);
        EXPECT_TRUE(FileIsOwnSystem(site()));
        const FileFacts facts = ReadFileFacts(*db);
        EXPECT_TRUE(PassCodeMatches(QStringLiteral("old1"), facts.storedPassCode) ||
                    PassCodeMatches(QStringLiteral("new1"), facts.storedPassCode));
        EXPECT_GT(db->scalar(QStringLiteral("SELECT count(*) FROM [724]")).toInt(), 0);
        db.reset();
        EXPECT_EQ(besideTheFile().join(u' ').toStdString(), "");
    }
    std::printf("[ measure  ] New runs killed while writing: %d of %d\n", killedRunning, trials());
}

TEST_F(CrashTrials, VersionUpLeavesTheOldOrTheConvertedFile)
{
    // A file of 3.00 as its release wrote it: the tables the version-up
    // reads or changes as that release held them, the others as the
    // template declares them, so that the converted file is whole.
    QByteArray original;
    {
        const QString made = test::MakeOlderSiteFile(QFileInfo(site()).absolutePath(), TemplatePath(), 300);
        ASSERT_FALSE(made.isEmpty());
        QFile::remove(site());
        ASSERT_TRUE(QFile::rename(made, site()));
    }
    original = test::FileBytes(site());
    for (int trial = 0; trial < trials(); ++trial) {
        SCOPED_TRACE(trial);
        {
            QFile::remove(site());
            QFile f(site());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(original);
        }
        runAndKill({QStringLiteral("versionup"), site(), QStringLiteral("300")}, 600);
        auto db = openAfterCrash();
        ASSERT_TRUE(db);
        const bool unchanged = test::FileBytes(site()) == original;
        if (!unchanged) {   // converted: the current version, whole
            EXPECT_EQ(ReadFileFacts(*db).version, 375);
        }
        db.reset();
        EXPECT_EQ(besideTheFile().join(u' ').toStdString(), "");
    }
    std::printf("[ measure  ] version-ups killed while writing: %d of %d\n", killedRunning, trials());
}

// A tool killed when a finished file is about to take the place of the old
// one (after New or a conversion wrote it whole, before the replace) leaves
// the old file as it was, which opens; what the killed run built goes at
// the next open of that folder.
TEST_F(CrashTrials, AKillBeforeTheReplaceKeepsTheOldFile)
{
    const QString source = sites.filePath(QStringLiteral("source.qzd"));
    {
        auto db = CopyTemplate(source);
        ASSERT_TRUE(db);
        ASSERT_TRUE(StampFileInfo(*db, 5, 1, QStringLiteral("Land"), QStringLiteral("1234")));
    }
    const struct {
        const char *name;
        QStringList args;
    } cases[] = {
        {"New", {QStringLiteral("new"), site(), QStringLiteral("new1")}},
        {"conversion", {QStringLiteral("convert"), source, site()}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(site());
        ASSERT_TRUE(BuildNewFile(site(), QStringLiteral("United Kingdom"), QStringLiteral("old1")));
        const QByteArray old = test::FileBytes(site());

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DRAVIN_HOME"), folder.path());
        child.setProcessEnvironment(env);
        child.start(QStringLiteral(DRAVIN_CRASH_CHILD), QStringList(c.args) << QStringLiteral("--stop-before-replace"));
        QByteArray said;
        while (!said.contains("replacing") && child.waitForReadyRead(60000))
            said += child.readAllStandardOutput();
        ASSERT_TRUE(said.contains("replacing")) << said.toStdString() << child.readAllStandardError().toStdString();
        child.kill();
        child.waitForFinished();

        EXPECT_EQ(test::FileBytes(site()), old);
        auto db = openAfterCrash();
        ASSERT_TRUE(db);
        EXPECT_TRUE(PassCodeMatches(QStringLiteral("old1"), ReadFileFacts(*db).storedPassCode));
        db.reset();
        QStringList left = besideTheFile();
        left.removeAll(QStringLiteral("source.qzd"));
        left.removeAll(QStringLiteral("ResultConv.log"));
        EXPECT_EQ(left.join(u' ').toStdString(), "");
    }
}

} // namespace
