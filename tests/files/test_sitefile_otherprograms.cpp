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
#include "platform/db/safety.h"
#include "sitefixture.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dravin;
using namespace dravin::files;

namespace {

constexpr int kRows300 = 400;

// While it lives, the tool works as a user who may read the site files of
// `folder` but not write them, while the folder itself may be written by
// anyone.  A file's mode does not bind root, whom the tests may run as: then
// this thread looks at files as the user "nobody" (its file-system user id,
// which the guard sets back); otherwise the files are made read-only.  Open
// another program's connections to the files before: it keeps what it has.
class UserWhoMayNotWrite {
public:
    explicit UserWhoMayNotWrite(const QString &folder) : folder_(folder)
    {
        ::chmod(QFile::encodeName(folder_).constData(), 0777);
        if (::geteuid() == 0) {
            ::setfsuid(kNobody);
            asNobody_ = ::setfsuid(kNobody) == int(kNobody);
        } else {
            setModes(0444);
        }
    }
    ~UserWhoMayNotWrite()
    {
        if (asNobody_)
            ::setfsuid(0);
        else
            setModes(0644);
        ::chmod(QFile::encodeName(folder_).constData(), 0700);
    }
    // Whether `path` can be opened for writing as the guard stands.
    static bool mayWrite(const QString &path)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        return fd >= 0;
    }

private:
    static constexpr uid_t kNobody = 65534;
    void setModes(mode_t mode)
    {
        for (const QString &name : QDir(folder_).entryList(QDir::Files | QDir::Hidden | QDir::System))
            ::chmod(QFile::encodeName(QDir(folder_).filePath(name)).constData(), mode);
    }
    QString folder_;
    bool asNobody_ = false;
};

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
TEST_F(OtherPrograms, EachOpenUnderAWriterOpensOrSaysInUseForAUserWhoMayNotWrite)
{
    const QString site = makeSite();
    st->DbFilePath = site;
    startChild({QStringLiteral("foreignwrite"), site});
    child.readAllStandardOutput();
    {
        UserWhoMayNotWrite user(sites.path());
        ASSERT_FALSE(user.mayWrite(site));
        for (int i = 0; i < 40; ++i) {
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
