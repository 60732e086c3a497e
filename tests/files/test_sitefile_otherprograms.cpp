// A site file that another program (not a second tool: it takes no lock
// file of ours) writes or holds, in a process of its own: a copy of it is
// always one commit, and a file that program is writing is said to be in
// use and left as it is, not called damaged.  And a database that is not a
// site file of this tool at all is refused with the tool's message.
#include "core/language.h"
#include "files/newfile.h"
#include "files/passcodeform.h"
#include "files/siteguard.h"
#include "files/sitefiles.h"
#include "files/versionup.h"
#include "platform/db/safety.h"
#include "sitefixture.h"
#include "support/mayonlyread.h"
#include "support/shares.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <optional>
#include <thread>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dravin;
using namespace dravin::files;
using dravin::test::UserWhoMayNotWrite;

namespace {

constexpr int kRows300 = 400;

class OtherPrograms : public test::SiteFolderTest {
protected:
    QProcess child;
    QTemporaryDir copies;

    void TearDown() override
    {
        stopChild();
        st->ProgramDb.reset();
        SiteFolderTest::TearDown();
    }

    // A site file as New makes it, with port 0 in 724 and `kRows300` rows
    // in 300 that all hold one value.
    QString makeSite()
    {
        const QString path = sitePath(QStringLiteral("site.qzd"));
        EXPECT_TRUE(BuildNewFile(path, QStringLiteral("United Kingdom"), QStringLiteral("ab12")).has_value());
        auto db = OpenSiteFile(path);
        db::Transaction trans(*db);
        db->execute(QStringLiteral("DELETE FROM [300]"));
        for (int port = 0; port < kRows300; ++port)
            db->execute(QStringLiteral("INSERT INTO [300] (port_no, f1) VALUES (?, 0)"), {port});
        db->execute(QStringLiteral("INSERT OR REPLACE INTO [724] (port_no, device, tenant1_no) VALUES (0, 1, '0')"));
        trans.commit();
        return path;
    }

    // Starts the other program with `args`; it says when it holds the file.
    void startChild(const QStringList &args)
    {
        child.setProgram(QStringLiteral(DRAVIN_CRASH_CHILD));
        child.setArguments(args);
        child.start();
        ASSERT_TRUE(child.waitForReadyRead(30000)) << child.readAllStandardError().toStdString();
    }
    void stopChild()
    {
        if (child.state() == QProcess::NotRunning)
            return;
        child.kill();
        child.waitForFinished();
    }

    // Waits until the other program says `word` on its standard output.
    bool childSays(const QByteArray &word)
    {
        QByteArray said;
        while (!said.contains(word) && child.waitForReadyRead(30000))
            said += child.readAllStandardOutput();
        return said.contains(word);
    }

    // Every file in the site folder with its bytes.
    QMap<QString, QByteArray> folderBytes() const
    {
        QMap<QString, QByteArray> out;
        for (const QString &name : QDir(sites.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
            out.insert(name, test::FileBytes(sites.filePath(name)));
        return out;
    }

    // A file in the site folder with the bytes of a journal kept after a
    // commit (512 bytes, its header zeroed), to be put under the journal's
    // name; empty when it cannot be written.
    QString keptJournal()
    {
        const QString path = sitePath(QStringLiteral("kept"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(512, '\0')) != 512)
            return {};
        return path;
    }

    // The value of one commit of the writer, or -1 when the file mixes two.
    static int oneCommitValue(db::Database &db)
    {
        const QString station =
            db.scalar(QStringLiteral("SELECT tenant1_no FROM [724] WHERE port_no = 0")).toString();
        if (db.scalar(QStringLiteral("SELECT count(*) FROM [300]")).toInt() != kRows300
            || db.scalar(QStringLiteral("SELECT count(DISTINCT f1) FROM [300]")).toInt() != 1
            || db.scalar(QStringLiteral("SELECT f1 FROM [300] LIMIT 1")).toString() != station)
            return -1;
        return station.toInt();
    }
};

// Another program commits every 2 ms, each commit one value in port 0 of 724
// and in every row of 300.  The private copy that the conversion reads (and
// File > Open checks a write-protected file on) holds one commit each time,
// never the pages of two.
TEST_F(OtherPrograms, ACopyIsAlwaysOneCommitWhileAnotherProgramWrites)
{
    const QString site = makeSite();
    startChild({QStringLiteral("foreignwrite"), site});
    constexpr int kCopies = 40;
    int mixed = 0, taken = 0;
    QSet<int> values;
    for (int i = 0; i < kCopies; ++i) {
        const QString copy = copies.filePath(QStringLiteral("copy%1.qzd").arg(i));
        SiteFileProblem problem = SiteFileProblem::None;
        QString detail;
        auto db = OpenSiteFileCopy(site, copy, &problem, db::kStatementTimeLimitMs, &detail);
        if (!db) {
            // A copy that mixes two commits may be found damaged; that is a
            // mix all the same.  Another program that holds the file past
            // the wait makes it in use.
            if (problem == SiteFileProblem::Busy)
                continue;
            ADD_FAILURE() << "copy " << i << ": problem " << int(problem) << " " << detail.toStdString();
            ++mixed;
            continue;
        }
        ++taken;
        const int value = oneCommitValue(*db);
        if (value < 0)
            ++mixed;
        values.insert(value);
    }
    stopChild();
    EXPECT_EQ(mixed, 0) << "of " << taken << " copies";
    EXPECT_GT(taken, kCopies / 2);
    // The writer went on between the copies.
    EXPECT_GT(values.size(), 1);
}

// A file under another program's reserved lock (a write begun) or exclusive
// lock (a write being committed), or in WAL mode with another program's
// connection open on it: File > Open says it is in use at once, and the
// file, its journal or log and the log's index keep their bytes.  The
// conversion's copy reads a file under a reserved lock as its last commit
// left it, and says in use for the others.
TEST_F(OtherPrograms, AFileAnotherProgramIsWritingIsInUseAndLeftAsItIs)
{
    const struct {
        const char *lock;
        bool open;        // File > Open; else the conversion's copy
        bool inUse;
    } cases[] = {
        {"reserved", true, true},
        {"exclusive", true, true},
        {"reserved", false, false},
        {"exclusive", false, true},
        {"wal", true, true},
        {"wal", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.lock) + (c.open ? " open" : " copy"));
        QDir(sites.path()).removeRecursively();
        QDir().mkpath(sites.path());
        const QString site = makeSite();
        startChild({QStringLiteral("foreignlock"), site, QString::fromLatin1(c.lock)});
        ASSERT_TRUE(db::HasJournal(site) || QFileInfo(db::WalPathOf(site)).size() > 0);
        const auto before = folderBytes();
        QString why;
        int value = -2;
        if (c.open) {
            EXPECT_FALSE(FileIsOwnSystem(site, &why));
        } else {
            SiteFileProblem problem = SiteFileProblem::None;
            auto db = OpenSiteFileCopy(site, copies.filePath(QStringLiteral("copy.qzd")), &problem);
            why = SiteFileProblemText(problem);
            if (db)
                value = oneCommitValue(*db);
        }
        EXPECT_EQ(why, c.inUse ? SiteFileProblemText(SiteFileProblem::Busy) : QString());
        if (!c.inUse) {
            EXPECT_EQ(value, 0);   // the write begun is not in the copy
        }
        EXPECT_EQ(folderBytes(), before);
        stopChild();
    }
    EXPECT_EQ(SiteFileProblemText(SiteFileProblem::Busy), text(32274));
}

// The user may read the site file but not write it, its folder is writable,
// and another program has begun a write, its journal beside the file.  File
// > Open says that the file is in use, and so does the open after the pass
// code; neither touches the file or the journal.  When that program has
// written pages of its unfinished write into the file and dies, the journal
// is all that undoes them: that user is told that only a user who may write
// the file can roll it back, and nothing is touched; the next open by such
// a user gives the file as its last commit left it.
TEST_F(OtherPrograms, AnotherProgramsJournalStaysForAUserWhoMayNotWriteTheFile)
{
    const QString site = makeSite();
    const QByteArray committed = test::FileBytes(site);
    startChild({QStringLiteral("foreignspill"), site});
    child.readAllStandardOutput();
    ASSERT_TRUE(db::HasJournal(site));
    {
        UserWhoMayNotWrite user(sites.path());
        ASSERT_FALSE(user.mayWrite(site));
        const auto before = folderBytes();
        QString why;
        EXPECT_FALSE(FileIsOwnSystem(site, &why));
        EXPECT_EQ(why, text(32274));
        try {
            OpenSiteFile(site);
            ADD_FAILURE() << "opened";
        } catch (const db::DbError &e) {
            EXPECT_EQ(e.text(), text(32274));
        }
        EXPECT_EQ(folderBytes(), before);
    }

    child.write("go\n");
    ASSERT_TRUE(childSays("spilled")) << child.readAllStandardError().toStdString();
    ASSERT_NE(test::FileBytes(site), committed);
    stopChild();
    EXPECT_TRUE(db::HasJournal(site));
    {
        UserWhoMayNotWrite user(sites.path());
        const auto before = folderBytes();
        QString why;
        EXPECT_FALSE(FileIsOwnSystem(site, &why));
        EXPECT_EQ(why, text(32276));
        EXPECT_THROW(OpenSiteFile(site), db::DbError);
        EXPECT_EQ(folderBytes(), before);
    }

    QString why;
    EXPECT_TRUE(FileIsOwnSystem(site, &why)) << why.toStdString();
    EXPECT_FALSE(db::HasJournal(site));
    auto db = db::Database::open(site, db::Database::OpenMode::ReadOnly);
    EXPECT_TRUE(db->integrityOk());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM [300]")).toInt(), kRows300);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM [300] WHERE f1 <> 0")).toInt(), 0);
}

// The same user opens the file again and again, pass code and all, while
// another program commits every 2 ms: each open either opens the file or
// says that it is in use, in the user's words, and never takes the journal
// of a write under way (the other program would find it gone before its
// commit).  Killed at any moment, that program leaves one whole commit.
// The forty opens run in shares, each under a writer of its own.
constexpr int kOpenUnderAWriterShares = 2;

class OpensUnderAWriter : public OtherPrograms, public ::testing::WithParamInterface<int> {};

TEST_P(OpensUnderAWriter, EachOpensOrSaysInUseForAUserWhoMayNotWrite)
{
    const QString site = makeSite();
    st->DbFilePath = site;
    startChild({QStringLiteral("foreignwrite"), site});
    child.readAllStandardOutput();
    {
        UserWhoMayNotWrite user(sites.path());
        ASSERT_FALSE(user.mayWrite(site));
        for (int i = GetParam(); i < 40; i += kOpenUnderAWriterShares) {
            SCOPED_TRACE(i);
            dialogs->messages.clear();
            QString why;
            if (!FileIsOwnSystem(site, &why)) {
                EXPECT_EQ(why, text(32274));
                continue;
            }
            PassCodeForm form;
            if (!form.loaded()) {
                EXPECT_EQ(form.refusal(), text(32274));
                continue;
            }
            if (form.ok(QStringLiteral("ab12")) == PassCodeForm::Outcome::Accepted) {
                EXPECT_EQ(messageTexts(), QStringList());
                ASSERT_TRUE(st->ProgramDb);
                EXPECT_FALSE(st->ProgramDb->writable());
            } else {
                EXPECT_EQ(messageTexts(), QStringList{text(32274)});
            }
            st->ProgramDb.reset();
        }
    }
    // Once stopped, the other program has said all it will: its output is
    // read to the end after it is gone.
    stopChild();
    const QByteArray said = child.readAllStandardOutput();
    EXPECT_FALSE(said.contains("lost"));
    auto db = db::Database::open(site);
    EXPECT_TRUE(db->integrityOk());
    EXPECT_GE(oneCommitValue(*db), 0);
}

INSTANTIATE_TEST_SUITE_P(OtherPrograms, OpensUnderAWriter, ::testing::Range(0, kOpenUnderAWriterShares),
                         test::ShareNames(kOpenUnderAWriterShares));

// A user who may not write the file looks for a crash's journal beside it
// again and again, while a journal comes and goes beside it as that of a
// program in DELETE journal mode does with each of its writes: whatever
// moment a look falls on, it takes no journal away (the program that puts
// the journal there finds it gone when it comes to remove it if a look
// took it).  The journal holds nothing to roll back (its header is
// zeroed): each look finds the file free or in use, never one that needs a
// writer to roll it back, nor one that cannot be read.
TEST_F(OtherPrograms, ALookForACrashsJournalTakesNoJournalThatComesAndGoesForAUserWhoMayNotWrite)
{
    const QString site = makeSite();
    const QByteArray journal = QFile::encodeName(db::JournalPathOf(site));
    const QByteArray kept = QFile::encodeName(keptJournal());
    ASSERT_FALSE(kept.isEmpty());
    std::atomic<bool> stop{false};
    std::atomic<int> taken{0};
    std::atomic<int> shown{0};
    std::promise<void> showing;
    std::thread other([&] {
        while (!stop) {
            if (::link(kept.constData(), journal.constData()) != 0)
                continue;
            if (++shown == 1)
                showing.set_value();
            if (::unlink(journal.constData()) != 0)
                ++taken;
        }
    });
    // The looks begin once the journal has begun to come and go.
    const bool began = showing.get_future().wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // So many looks that the journal comes and goes many times over them.
    constexpr int kLooks = 1000;
    constexpr int kMostLooks = 5000;
    constexpr int kJournalsShown = 200000;
    QMap<int, int> found;   // looks by what they found
    if (began) {
        UserWhoMayNotWrite user(sites.path());
        EXPECT_FALSE(user.mayWrite(site));
        for (int i = 0; i < kMostLooks && (i < kLooks || shown < kJournalsShown); ++i)
            ++found[int(db::RollBackJournal(site))];
    }
    stop = true;
    other.join();
    ASSERT_TRUE(began) << "the journal never came";
    EXPECT_EQ(taken, 0) << "of " << shown << " journals";
    EXPECT_EQ(found.value(int(db::Recovery::NeedsWriter)), 0);
    EXPECT_EQ(found.value(int(db::Recovery::Failed)), 0);
    EXPECT_TRUE(QFileInfo::exists(QString::fromLocal8Bit(kept)));
}

// Another program's journal or lock file comes and goes beside the file,
// as that of a program at work does with each of its writes, while the
// tool looks at what lies under the companions' names again and again:
// whatever moment a look falls on (the file there, gone between the look at
// its name and the read of its bytes, or made again and not yet written),
// it never finds a stranger file there.  A file left there for good with
// bytes of neither is found each time.
TEST_F(OtherPrograms, ACompanionThatComesAndGoesIsNoStrangerFile)
{
    const QString site = makeSite();
    const QByteArray journal = QFile::encodeName(db::JournalPathOf(site));
    const QByteArray kept = QFile::encodeName(keptJournal());
    ASSERT_FALSE(kept.isEmpty());
    const QByteArray zeroes(512, '\0');
    const struct {
        const char *what;
        std::function<void()> comeAndGo;
    } cases[] = {
        {"a journal linked and removed",
         [&] {
             if (::link(kept.constData(), journal.constData()) == 0)
                 ::unlink(journal.constData());
         }},
        {"a journal made, written and removed",
         [&] {
             const int fd = ::open(journal.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
             if (fd < 0)
                 return;
             [[maybe_unused]] const ssize_t written = ::write(fd, zeroes.constData(), zeroes.size());
             ::close(fd);
             ::unlink(journal.constData());
         }},
        {"a lock file taken and given back",
         [&] {
             QLockFile lock(LockPathOf(site));
             if (lock.tryLock(0))
                 lock.unlock();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<bool> stop{false};
        std::atomic<int> rounds{0};
        std::thread other([&] {
            while (!stop) {
                c.comeAndGo();
                ++rounds;
            }
        });
        // So many looks that the file comes and goes many times over them.
        constexpr int kLooks = 2000;
        constexpr int kMostLooks = 20000;
        constexpr int kRounds = 100000;
        int looks = 0, strange = 0;
        QStringList named;   // the first few a look named
        for (; looks < kMostLooks && (looks < kLooks || rounds < kRounds); ++looks) {
            QString file;
            if (CompanionProblem(site, &file) == SiteFileProblem::None)
                continue;
            ++strange;
            if (named.size() < 3)
                named << file;
        }
        stop = true;
        other.join();
        EXPECT_GT(rounds, 0);
        EXPECT_EQ(strange, 0) << "of " << looks << " looks over " << rounds << " rounds: "
                              << named.join(u' ').toStdString();
    }
    // What is left there for good is judged the same at every look: a file
    // of neither (a site file's bytes, a folder, a link even to a journal's
    // bytes) is named, a journal kept after a commit and a lock this tool
    // holds are not.
    const QString journalPath = QString::fromLocal8Bit(journal);
    const struct {
        const char *what;
        QString name;
        std::function<bool()> put;
        SiteFileProblem problem;
    } left[] = {
        {"a site file as the journal", journalPath, [&] { return QFile::copy(site, journalPath); },
         SiteFileProblem::ForeignCompanion},
        {"a folder as the lock", LockPathOf(site), [&] { return QDir().mkdir(LockPathOf(site)); },
         SiteFileProblem::ForeignCompanion},
        {"a link to a journal's bytes as the journal", journalPath,
         [&] { return QFile::link(QString::fromLocal8Bit(kept), journalPath); }, SiteFileProblem::ForeignCompanion},
        {"a journal kept after a commit", journalPath, [&] { return QFile::copy(QString::fromLocal8Bit(kept), journalPath); },
         SiteFileProblem::None},
    };
    for (const auto &c : left) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.put());
        for (int i = 0; i < 20; ++i) {
            QString file;
            ASSERT_EQ(CompanionProblem(site, &file), c.problem);
            EXPECT_EQ(file, c.problem == SiteFileProblem::None ? QString() : c.name);
        }
        ASSERT_TRUE(QFile::remove(c.name) || QDir().rmdir(c.name));
    }
    QLockFile held(LockPathOf(site));
    ASSERT_TRUE(held.tryLock(0));
    EXPECT_EQ(CompanionProblem(site), SiteFileProblem::None);
}

// Another program that keeps its journal in TRUNCATE or PERSIST mode leaves
// it beside the file after each commit, empty or with its header zeroed:
// the engine takes it for no crash's, and the file is as that commit left
// it.  Such a file opens, pass code and all, for a user who may write it
// and for one who may only read it (whose open leaves that journal as it
// is).  A journal that a crash in the middle of a write left is rolled back
// for the first, and refuses the second with the crash's message, touching
// nothing.
TEST_F(OtherPrograms, AJournalThatNoCrashLeftDoesNotStopAnOpen)
{
    enum class Journal { None, Truncated, Zeroed, Crashed };
    const struct {
        const char *what;
        Journal journal;
        bool mayWrite;
    } cases[] = {
        {"no journal", Journal::None, true},
        {"no journal", Journal::None, false},
        {"an empty journal", Journal::Truncated, true},
        {"an empty journal", Journal::Truncated, false},
        {"a journal with its header zeroed", Journal::Zeroed, true},
        {"a journal with its header zeroed", Journal::Zeroed, false},
        {"a crash's journal", Journal::Crashed, true},
        {"a crash's journal", Journal::Crashed, false},
    };
    const QString site = makeSite();
    const QString made = copies.filePath(QStringLiteral("made.qzd"));
    ASSERT_TRUE(QFile::copy(site, made));
    st->DbFilePath = site;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.what) + (c.mayWrite ? ", a user who may write" : ", a user who may only read"));
        QDir(sites.path()).removeRecursively();
        QDir().mkpath(sites.path());
        ASSERT_TRUE(QFile::copy(made, site));
        int committed = 0;
        if (c.journal == Journal::Truncated || c.journal == Journal::Zeroed) {
            // The other program's commit, in its journal mode.
            committed = 7;
            sqlite3 *other = nullptr;
            ASSERT_EQ(sqlite3_open_v2(site.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
            const char *mode = c.journal == Journal::Truncated ? "PRAGMA journal_mode = TRUNCATE"
                                                               : "PRAGMA journal_mode = PERSIST";
            EXPECT_EQ(sqlite3_exec(other, mode, nullptr, nullptr, nullptr), SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(other, "BEGIN; UPDATE [724] SET tenant1_no = '7' WHERE port_no = 0; "
                                          "UPDATE [300] SET f1 = 7; COMMIT", nullptr, nullptr, nullptr),
                      SQLITE_OK);
            sqlite3_close_v2(other);
            const QByteArray journal = test::FileBytes(db::JournalPathOf(site));
            ASSERT_TRUE(db::HasJournal(site));
            if (c.journal == Journal::Truncated)
                ASSERT_TRUE(journal.isEmpty());
            else
                ASSERT_TRUE(journal.size() >= 28 && journal.left(28) == QByteArray(28, '\0'));
        } else if (c.journal == Journal::Crashed) {
            // Pages of the unfinished write reach the file, then its
            // program dies.
            startChild({QStringLiteral("foreignspill"), site});
            child.write("go\n");
            ASSERT_TRUE(childSays("spilled")) << child.readAllStandardError().toStdString();
            stopChild();
            ASSERT_TRUE(db::HasJournal(site));
        }

        std::optional<UserWhoMayNotWrite> user;
        if (!c.mayWrite) {
            user.emplace(sites.path());
            ASSERT_FALSE(user->mayWrite(site));
        }
        const auto before = folderBytes();
        dialogs->messages.clear();
        QString why;
        if (c.journal == Journal::Crashed && !c.mayWrite) {
            EXPECT_FALSE(FileIsOwnSystem(site, &why));
            EXPECT_EQ(why.toStdString(), text(32276).toStdString());
            EXPECT_EQ(folderBytes(), before);
            continue;
        }
        {
            if (!FileIsOwnSystem(site, &why)) {
                ADD_FAILURE() << why.toStdString();
                continue;
            }
            PassCodeForm form;
            ASSERT_TRUE(form.loaded()) << form.refusal().toStdString();
            EXPECT_EQ(form.ok(QStringLiteral("ab12")), PassCodeForm::Outcome::Accepted);
            EXPECT_EQ(messageTexts().join(u'|').toStdString(), "");
            ASSERT_TRUE(st->ProgramDb);
            EXPECT_EQ(st->ProgramDb->writable(), c.mayWrite);
            EXPECT_TRUE(st->ProgramDb->integrityOk());
            EXPECT_EQ(oneCommitValue(*st->ProgramDb), committed);
            st->ProgramDb.reset();
        }
        if (c.mayWrite)
            EXPECT_FALSE(db::HasJournal(site));
        else
            EXPECT_EQ(folderBytes(), before);
    }
}

// A journal that a crash left beside another file, put beside a site file
// under its journal's name: that of a copy of the site file written since
// the copy (its change counter ahead of the file's), that of another site
// file (written more often than this one), and that of another database
// whose change counter and schema cookie are the file's (only its page 1's
// other bytes tell it apart).  Rolled back, each would write that file's
// pages into this one.  File > Open, the check before the pass code (the
// transfer's pass-code window), the step into use (the transfer's file, the
// conversion's source) and the conversion's copy each refuse the file
// naming the journal, and the file and the journal keep every byte, with
// nothing else left beside them.  The file's own crash's journal is rolled
// back (AJournalThatNoCrashLeftDoesNotStopAnOpen, CrashTrials).
TEST_F(OtherPrograms, AJournalOfAnotherFileIsNeverRolledBackIntoTheFile)
{
    const QString site = makeSite();
    const auto word = [](const QByteArray &bytes, int at) {
        const auto *p = reinterpret_cast<const uchar *>(bytes.constData() + at);
        return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
    };
    // Runs `sql` on a connection of the engine alone, as another program.
    const auto run = [](const QString &path, const QByteArray &sql) {
        sqlite3 *other = nullptr;
        EXPECT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                  nullptr),
                  SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(other, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sql.constData();
        sqlite3_close_v2(other);
    };
    // Commits to `path` (a number in its header) until its change counter
    // is at least `counter`; the counter it then has.
    const auto writeUntil = [&](const QString &path, quint32 counter) {
        for (quint32 now = word(test::FileBytes(path).left(100), 24); now < counter;) {
            run(path, QByteArrayLiteral("PRAGMA user_version = ") + QByteArray::number(now + 1));
            const quint32 next = word(test::FileBytes(path).left(100), 24);
            if (next <= now)
                return next;
            now = next;
        }
        return word(test::FileBytes(path).left(100), 24);
    };
    const quint32 siteCounter = writeUntil(site, 8);
    const QByteArray siteHead = test::FileBytes(site).left(100);
    // The journal a program killed in the middle of a write to `path`
    // leaves, pages of the write already in the file.
    const auto crashJournalOf = [&](const QString &path) -> QByteArray {
        startChild({QStringLiteral("foreignspill"), path});
        child.write("go\n");
        if (!childSays("spilled"))
            return {};
        stopChild();
        const QByteArray journal = test::FileBytes(db::JournalPathOf(path));
        QFile::remove(db::JournalPathOf(path));
        return journal;
    };

    const QString copy = copies.filePath(QStringLiteral("copy.qzd"));
    ASSERT_TRUE(QFile::copy(site, copy));
    run(copy, "UPDATE [724] SET device = 7");
    const QString another = copies.filePath(QStringLiteral("another.qzd"));
    ASSERT_TRUE(BuildNewFile(another, QStringLiteral("Korea"), QStringLiteral("1234")).has_value());
    ASSERT_GE(writeUntil(another, siteCounter + 2), siteCounter + 2);
    const QString database = copies.filePath(QStringLiteral("notes.db"));
    run(database, QStringLiteral("CREATE TABLE [300] (port_no INTEGER PRIMARY KEY, f1, f2, f3); "
                                 "INSERT INTO [300] (port_no, f1) VALUES (0, 0); PRAGMA schema_version = %1")
                      .arg(word(siteHead, 40))
                      .toUtf8());
    ASSERT_EQ(writeUntil(database, siteCounter), siteCounter);
    ASSERT_EQ(test::FileBytes(database).mid(40, 4), siteHead.mid(40, 4));

    const struct {
        const char *what;
        QString from;
    } journals[] = {
        {"a copy of the file, written since the copy", copy},
        {"another site file", another},
        {"another database, of the file's change counter and schema cookie", database},
    };
    const auto ways = currentFileWaysIn();
    const QString journalPath = db::JournalPathOf(site);
    const QString refusal = SiteFileProblemText(SiteFileProblem::ForeignJournal, journalPath);
    for (const auto &j : journals) {
        SCOPED_TRACE(j.what);
        const QByteArray journal = crashJournalOf(j.from);
        ASSERT_FALSE(journal.isEmpty()) << child.readAllStandardError().toStdString();
        for (const auto &[what, way] : ways) {
            SCOPED_TRACE(what);
            {
                QFile beside(journalPath);
                ASSERT_TRUE(beside.open(QIODevice::WriteOnly));
                ASSERT_EQ(beside.write(journal), journal.size());
            }
            const auto before = folderBytes();
            EXPECT_EQ(way(site).toStdString(), refusal.toStdString());
            EXPECT_EQ(folderBytes(), before);
            ASSERT_TRUE(QFile::remove(journalPath));
        }
    }
    // Without it the file opens with its own rows.
    auto file = OpenSiteFile(site);
    EXPECT_EQ(file->scalar(QStringLiteral("SELECT device FROM [724] WHERE port_no = 0")).toInt(), 1);
    EXPECT_EQ(file->scalar(QStringLiteral("SELECT count(*) FROM [300]")).toInt(), kRows300);
    EXPECT_EQ(test::FileBytes(site).left(100), siteHead);
}

// A user who may only read the file is typing its pass code when another
// program turns the file to WAL mode and keeps its connection open: the
// open after the pass code says that the file is in use, as the check
// before it says of such a file, and leaves the file, the log and its index
// as they are.
TEST_F(OtherPrograms, AFileTurnedToWalDuringThePassCodeIsInUseForAUserWhoMayNotWrite)
{
    const QString site = makeSite();
    st->DbFilePath = site;
    std::optional<PassCodeForm> form;
    {
        UserWhoMayNotWrite user(sites.path());
        QString why;
        ASSERT_TRUE(FileIsOwnSystem(site, &why)) << why.toStdString();
        form.emplace();
        ASSERT_TRUE(form->loaded()) << form->refusal().toStdString();
    }
    startChild({QStringLiteral("foreignlock"), site, QStringLiteral("wal")});
    ASSERT_GT(QFileInfo(db::WalPathOf(site)).size(), 0);
    // Everything beside the file but the lock this tool holds meanwhile.
    const auto besideTheFile = [&] {
        auto bytes = folderBytes();
        bytes.remove(QFileInfo(LockPathOf(site)).fileName());
        return bytes;
    };
    UserWhoMayNotWrite user(sites.path());
    const auto before = besideTheFile();
    dialogs->messages.clear();
    EXPECT_EQ(form->ok(QStringLiteral("ab12")), PassCodeForm::Outcome::TurnedBack);
    EXPECT_EQ(messageTexts().join(u'|').toStdString(), text(32274).toStdString());
    EXPECT_FALSE(st->ProgramDb);
    form.reset();
    EXPECT_EQ(besideTheFile(), before);
}

// A database of another application, and a file cut down to its file_info:
// neither is a site file of this tool, and File > Open and the conversion's
// source check say so with the tool's message, not the engine's.
TEST_F(OtherPrograms, ADatabaseThatIsNoSiteFileIsRefusedWithTheToolsMessage)
{
    const struct {
        const char *what;
        std::function<void(const QString &)> make;
    } cases[] = {
        {"another application's database",
         [](const QString &path) {
             auto db = db::Database::create(path);
             db->execute(QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)"));
             db->execute(QStringLiteral("INSERT INTO notes (body) VALUES ('hello')"));
         }},
        {"a file holding only file_info",
         [](const QString &path) {
             ASSERT_TRUE(BuildNewFile(path, QStringLiteral("United Kingdom"), QStringLiteral("ab12")).has_value());
             auto db = OpenSiteFile(path);
             for (const QString &table : db->tableNames())
                 if (table.compare(QLatin1String("file_info"), Qt::CaseInsensitive) != 0)
                     db->execute(QStringLiteral("DROP TABLE %1").arg(db::Database::quoteName(table)));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = sitePath(QStringLiteral("%1.qzd").arg(&c - cases));
        c.make(path);
        const QByteArray before = test::FileBytes(path);
        QString why;
        EXPECT_FALSE(FileIsOwnSystem(path, &why));
        EXPECT_EQ(why, text(9337));
        SiteFileProblem problem = SiteFileProblem::None;
        EXPECT_FALSE(OpenSiteFileCopy(path, copies.filePath(QStringLiteral("copy.qzd")), &problem));
        EXPECT_EQ(SiteFileProblemText(problem), text(9337));
        EXPECT_EQ(test::FileBytes(path), before);
    }
}

} // namespace
