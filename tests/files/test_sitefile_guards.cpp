// What a site file meets after a crash or from elsewhere, one fault a row of
// one table: a journal left by a crash, a damaged file at a version-up, a
// pass-code hash that asks for too much work, blanks around a pass code, the
// mode of a file that New replaces, the leftovers of a crashed New or
// version-up, a second tool on the same file, triggers in a file made by
// someone else, a text field cut from the wrong end, rows that their tables'
// constraints refuse, a log that another database left beside a file, and
// files under the names of a site file's lock, journal or log index that
// are none.
#include "core/language.h"
#include "core/startup.h"
#include "core/state.h"
#include "files/fileinfo.h"
#include "files/newfile.h"
#include "files/oldersitefile.h"
#include "files/passcode.h"
#include "files/passcodeform.h"
#include "files/siteguard.h"
#include "files/sitefiles.h"
#include "files/versionup.h"
#include "files/versionup_internal.h"
#include "platform/db/dbtext.h"
#include "platform/db/safety.h"
#include "platform/dialogs/scripted.h"
#include "transfer/fieldcodec.h"
#include "sitefixture.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>


using namespace dravin;
using namespace dravin::files;
using dialogs::Answer;

namespace {

class SiteFaults;

// A row: the name of the fault and the function that makes the faulty file or
// situation, acts on it as the user would and checks the outcome.
struct FaultCase {
    const char *name;
    void (SiteFaults::*run)();
};

void PrintTo(const FaultCase &c, std::ostream *os)
{
    *os << c.name;
}

class SiteFaults : public test::SiteFolderTest, public ::testing::WithParamInterface<FaultCase> {
public:
    void aFileLeftByACrashInASaveOpensWithItsDataBeforeTheSave();
    void aDamagedFileIsNotConvertedOnAnyPath();
    void aHashThatAsksForTooMuchWorkIsADamagedFileRefusedAtOnce();
    void aPassCodeWithBlanksOpensTheFileItMade();
    void newOverAFileKeepsItsMode();
    void staleLeftoversOfOurNamingGoAtTheNextOpen();
    void aSecondToolCannotOpenOrReplaceAnOpenSiteFile();
    void triggersInAFileMadeElsewhereAreRefused();
    void aTextThatDoesNotFitIsNotCutFromTheWrongEnd();
    void endlessViewsAreRefusedWithinSeconds();
    void aWriteAheadLogIsFoldedBeforeAVersionUpCopiesTheFile();
    void newOverAFileWithAWriteAheadLogLeavesNoLogBeside();
    void aVersionOutsideTheRangeIsRefused();
    void rowsTheirTablesRefuseMakeADamagedFile();
    void aLogAnotherDatabaseLeftIsNeverReadIntoTheFile();
    void namesThatAreNotFilesAreRefusedAtOnce();
    void filesBesideThatAreNotTheToolsAreLeftAndTheSiteFileRefused();

protected:
    int passWindows = 0;
    std::unique_ptr<ScopedFileWindowHooks> hooks;

    void SetUp() override
    {
        SiteFolderTest::SetUp();
        FileWindowHooks h;
        h.showNewFileWindow = [](QWidget *) {};
        h.showPassCodeWindow = [this](QWidget *) { ++passWindows; };
        hooks = std::make_unique<ScopedFileWindowHooks>(std::move(h));
    }
    void TearDown() override
    {
        hooks.reset();
        st->ProgramDb.reset();
        SiteFolderTest::TearDown();
    }

    // A site file as New makes it, with pass code `code`.
    QString makeSite(const QString &name, const QString &code = QStringLiteral("ab12"))
    {
        const QString path = sitePath(name);
        EXPECT_TRUE(BuildNewFile(path, QStringLiteral("United Kingdom"), code).has_value());
        return path;
    }

    // File Open of `path` through the file dialog.
    void open(const QString &path)
    {
        dialogs->files.push_back(path);
        SelectDbFile(FileItemOpen);
    }

    QStringList folderEntries() const
    {
        return QDir(sites.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    // Makes `path` a file in WAL mode whose committed rows (`rows` added
    // to table 300) are still in its "-wal": the log is not written back
    // when the connection closes.
    static void leaveRowsInWriteAheadLog(const QString &path, int rows)
    {
        auto db = db::Database::open(path);
        ASSERT_EQ(db->scalar(QStringLiteral("PRAGMA journal_mode = WAL")).toString(), QStringLiteral("wal"));
        sqlite3_db_config(db->handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        db->execute(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
        for (int i = 0; i < rows; ++i)
            db->execute(QStringLiteral("INSERT INTO [300] (port_no, f1) VALUES (?, 1)"), {900 + i});
        db->close();
        ASSERT_GT(QFileInfo(db::WalPathOf(path)).size(), 0);
    }

    static int rowsOf300(db::Database &db) { return db.scalar(QStringLiteral("SELECT count(*) FROM [300]")).toInt(); }
};

// A process id that belonged to a process that has ended.
qint64 endedProcessId()
{
    QProcess p;
    p.start(QStringLiteral("true"), {});
    p.waitForStarted();
    const qint64 pid = p.processId();
    p.waitForFinished();
    return pid;
}

// Makes `path` the state a crash in the middle of a save leaves: the file
// half written and its journal beside it.  Returns the row count of table 300
// before the save.
int crashInTheMiddleOfASave(const QString &source, const QString &path)
{
    auto db = db::Database::open(source);
    const int before = db->scalar(QStringLiteral("SELECT count(*) FROM [300]")).toInt();
    db->execute(QStringLiteral("PRAGMA cache_size = 10"));
    db->beginTrans();
    db->execute(QStringLiteral("DELETE FROM [300]"));
    for (int i = 0; i < 3000; ++i)
        db->execute(QStringLiteral("INSERT INTO [300] (port_no, f1, f2, f3) VALUES (?, 1, 2, 3)"), {i});
    // What is on the disk now is what a kill leaves.
    QFile::copy(source, path);
    QFile::copy(db::JournalPathOf(source), db::JournalPathOf(path));
    db->rollback();
    return before;
}

} // namespace

// A file left by a crash in a save opens, with its data before the save.
void SiteFaults::aFileLeftByACrashInASaveOpensWithItsDataBeforeTheSave()
{
    const QString site = makeSite(QStringLiteral("site.qzd"));
    const QString crashed = sitePath(QStringLiteral("crashed.qzd"));
    const int before = crashInTheMiddleOfASave(site, crashed);
    ASSERT_TRUE(db::HasJournal(crashed));
    // A read-only connection cannot roll the journal back.
    EXPECT_THROW(db::Database::open(crashed, db::Database::OpenMode::ReadOnly), db::DbError);

    open(crashed);
    EXPECT_TRUE(dialogs->messages.isEmpty()) << messageTexts().join(u'|').toStdString();
    EXPECT_EQ(passWindows, 1);
    EXPECT_FALSE(db::HasJournal(crashed));
    auto db = db::Database::open(crashed, db::Database::OpenMode::ReadOnly);
    EXPECT_TRUE(db->integrityOk());
    EXPECT_EQ(rowsOf300(*db), before);
}

// A damaged file is not converted, off line or on line.
void SiteFaults::aDamagedFileIsNotConvertedOnAnyPath()
{
    for (const bool onLine : {false, true}) {
        SCOPED_TRACE(onLine ? "on line, transfer" : "off line");
        const QString path = sitePath(QStringLiteral("old%1.qzd").arg(onLine));
        {
            auto file = db::Database::create(path);
            db::loadTextTables(*file, db::parseDbtFile(test::sourceDir() + QStringLiteral("/tests/files/fixtures/schema_v300.dbt")));
            // Damage that the steps do not read: the root page of an index
            // gets an impossible page kind.
            const int pageSize = file->scalar(QStringLiteral("PRAGMA page_size")).toInt();
            const int root = file->scalar(QStringLiteral("SELECT max(rootpage) FROM sqlite_master WHERE type = 'index'")).toInt();
            ASSERT_GT(root, 1);
            file->close();
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.seek(qint64(root - 1) * pageSize);
            f.write(QByteArray(1, '\x01'));
        }
        const QByteArray damaged = test::FileBytes(path);
        st->DbFilePath = path;
        st->OnLine = onLine;
        st->TransferMode = onLine ? 1 : 0;
        dialogs->messages.clear();
        EXPECT_FALSE(VersionUpDatabase(300));
        EXPECT_EQ(messageTexts(), QStringList{text(31621)});
        EXPECT_EQ(test::FileBytes(path), damaged);
        EXPECT_EQ(folderEntries().filter(QStringLiteral("verup")), QStringList());
    }
}

// A hash that asks for too much work is a damaged file, refused at once.
void SiteFaults::aHashThatAsksForTooMuchWorkIsADamagedFileRefusedAtOnce()
{
    const QString path = makeSite(QStringLiteral("site.qzd"));
    const QString hostile = QStringLiteral("pbkdf2$10000000$") + QString(32, u'a') + u'$' + QString(64, u'b');
    {
        auto db = db::Database::open(path);
        db->execute(QStringLiteral("UPDATE file_info SET passcode = ? WHERE \"use\" = -1"), {hostile});
    }
    QElapsedTimer timer;
    timer.start();
    open(path);
    EXPECT_EQ(messageTexts(), QStringList{text(32260)});
    EXPECT_EQ(passWindows, 0);
    EXPECT_FALSE(PassCodeMatches(QStringLiteral("ab12"), hostile));
    // Ten million rounds would take many seconds: refused before any round.
    EXPECT_LT(timer.elapsed(), 5000);
    // The counts the tool writes are taken.
    EXPECT_TRUE(PassCodeStoredFormSound(MakePassCodeHash(QStringLiteral("ab12"))));
    EXPECT_FALSE(PassCodeStoredFormSound(hostile));
    EXPECT_TRUE(PassCodeStoredFormSound(QStringLiteral("ab12")));   // a plain code of an older file
}

// A pass code typed with blanks opens the file it made.
void SiteFaults::aPassCodeWithBlanksOpensTheFileItMade()
{
    const QString path = sitePath(QStringLiteral("spaced.qzd"));
    st->DbFilePath = path;
    {
        NewFileForm form;
        EXPECT_EQ(form.ok(QStringLiteral("United Kingdom"), form.systems().value(0), QStringLiteral(" ab "),
                          QStringLiteral(" ab ")),
                  NewFileForm::Outcome::Created);
        // Blanks alone would make a file nobody can open.
        EXPECT_EQ(form.ok(QStringLiteral("United Kingdom"), form.systems().value(0), QStringLiteral("    "),
                          QStringLiteral("    ")),
                  NewFileForm::Outcome::PassCodeLength);
    }
    st->ProgramDb.reset();
    for (const char *typed : {" ab ", "ab", "ab  "}) {
        PassCodeForm form;
        ASSERT_TRUE(form.loaded());
        EXPECT_EQ(form.ok(QString::fromLatin1(typed)), PassCodeForm::Outcome::Accepted) << typed;
        st->ProgramDb.reset();
    }
}

// New over a file keeps its mode.
void SiteFaults::newOverAFileKeepsItsMode()
{
    const QString path = makeSite(QStringLiteral("private.qzd"));
    const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
    ASSERT_TRUE(QFile::setPermissions(path, mode));
    ASSERT_TRUE(BuildNewFile(path, QStringLiteral("United Kingdom"), QStringLiteral("cd34")).has_value());
    EXPECT_EQ(QFile::permissions(path), mode);
}

// Stale leftovers of our naming go at the next open, others stay.
void SiteFaults::staleLeftoversOfOurNamingGoAtTheNextOpen()
{
    const QString path = makeSite(QStringLiteral("site.qzd"));
    const QString ours = QString::number(QCoreApplication::applicationPid());
    const QString ended = QString::number(endedProcessId());
    // Names as this process makes them, with the owner changed.
    const QString staging = QFileInfo(StagingPathFor(path)).fileName();
    const QString copy = QFileInfo(WorkCopyTemplateFor(path)).fileName().replace(QStringLiteral("XXXXXX"), QStringLiteral("a1B2c3"));
    auto owned = [&](QString name, const QString &pid) { return name.replace(u'-' + ours + u'-', u'-' + pid + u'-'); };
    QString otherHost = owned(staging, ended);
    otherHost.replace(otherHost.indexOf(u'-') - 8, 8, QStringLiteral("00000000"));
    // A work copy's rewrite in UTF-8 ("<work copy>.utf8") goes with it.
    const QStringList gone = {owned(staging, ended), owned(copy, ended), owned(copy, ended) + QStringLiteral("-journal"),
                              owned(copy, ended) + QStringLiteral(".utf8")};
    const QStringList kept = {staging, copy, copy + QStringLiteral(".utf8"), otherHost,
                              QStringLiteral("site.qzd.verup-abcdef"), QStringLiteral("notes.txt")};
    for (const QString &name : gone + kept) {
        QFile f(sitePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
    }
    open(path);
    for (const QString &name : gone)
        EXPECT_FALSE(QFileInfo::exists(sitePath(name))) << name.toStdString();
    for (const QString &name : kept)
        EXPECT_TRUE(QFileInfo::exists(sitePath(name))) << name.toStdString();
}

// A second tool can neither open nor replace an open site file.
void SiteFaults::aSecondToolCannotOpenOrReplaceAnOpenSiteFile()
{
    const QString path = makeSite(QStringLiteral("site.qzd"));
    const QByteArray bytes = test::FileBytes(path);
    QProcess other;
    other.setProgram(QStringLiteral(DRAVIN_CRASH_CHILD));
    other.setArguments({QStringLiteral("hold"), path});
    other.start();
    ASSERT_TRUE(other.waitForReadyRead(20000)) << other.readAllStandardError().toStdString();

    open(path);
    EXPECT_EQ(passWindows, 0);
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_TRUE(dialogs->messages[0].text.startsWith(text(31620)));
    dialogs->messages.clear();
    dialogs->files.push_back(path);
    SelectDbFile(FileItemNew);
    EXPECT_TRUE(messageTexts().join(u'|').startsWith(text(31620)));
    EXPECT_FALSE(BuildNewFile(path, QStringLiteral("United Kingdom"), QStringLiteral("cd34")).has_value());
    EXPECT_EQ(test::FileBytes(path), bytes);
    try {
        OpenSiteFile(path);
        ADD_FAILURE() << "opened";
    } catch (const db::DbError &e) {
        EXPECT_EQ(e.number(), 3045);
    }

    // Once the other tool is gone (even killed), the file opens.
    other.kill();
    other.waitForFinished();
    EXPECT_NO_THROW(OpenSiteFile(path));
    EXPECT_FALSE(QFileInfo::exists(LockPathOf(path)));
}

// Triggers in a file made elsewhere are refused.
void SiteFaults::triggersInAFileMadeElsewhereAreRefused()
{
    const QString path = makeSite(QStringLiteral("site.qzd"));
    {
        auto db = db::Database::open(path);
        db->execute(QStringLiteral("CREATE TRIGGER sneaky AFTER INSERT ON [300] BEGIN DELETE FROM file_info; END"));
        // Every connection is defensive and trusts no SQL stored in a file.
        EXPECT_EQ(db->scalar(QStringLiteral("PRAGMA trusted_schema")).toInt(), 0);
        db->execute(QStringLiteral("PRAGMA writable_schema = 1"));
        EXPECT_THROW(db->execute(QStringLiteral("UPDATE sqlite_master SET sql = ''")), db::DbError);
    }
    EXPECT_FALSE(FileIsOwnSystem(path));
    open(path);
    // The refusal names the trigger and its table.
    EXPECT_EQ(messageTexts(), QStringList{text(32256) + QStringLiteral("\n300: sneaky")});
    EXPECT_THROW(OpenSiteFile(path), db::DbError);
}

// A text that does not fit its field loses blanks, never characters.
void SiteFaults::aTextThatDoesNotFitIsNotCutFromTheWrongEnd()
{
    struct Case {
        const char *text;
        const char *wire;
    };
    const Case cases[] = {{"   abcd", "61626364"}, {"  abc", "20616263"}, {"AB     ", "41422020"}, {" ABCD ", "41424344"}};
    for (const Case &c : cases) {
        QByteArray tx(4, '\0');
        EXPECT_TRUE(transfer::PackTextField(QString::fromLatin1(c.text), tx, 4, 0)) << c.text;
        EXPECT_EQ(tx, QByteArray::fromHex(c.wire)) << c.text;
    }
}

// A view that never ends, standing in for file_info or for table 724, is
// refused at once with its reason; a statement on a file from elsewhere that
// runs past the time limit is stopped and says so.
void SiteFaults::endlessViewsAreRefusedWithinSeconds()
{
    const QString endless = QStringLiteral(
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT x AS System_id FROM n");
    for (const QString &table : {QStringLiteral("file_info"), QStringLiteral("724")}) {
        SCOPED_TRACE(table.toStdString());
        const QString path = makeSite(QStringLiteral("view%1.qzd").arg(table));
        {
            auto db = db::Database::open(path);
            db->execute(QStringLiteral("DROP TABLE [%1]").arg(table));
            db->execute(QStringLiteral("CREATE VIEW [%1] AS %2").arg(table, endless));
        }
        const QByteArray before = test::FileBytes(path);
        QElapsedTimer timer;
        timer.start();
        dialogs->messages.clear();
        open(path);
        // The view reads no table: the refusal names the view.
        EXPECT_EQ(messageTexts(), QStringList{text(32256) + u'\n' + table});
        EXPECT_EQ(passWindows, 0);
        EXPECT_THROW(OpenSiteFile(path), db::DbError);
        EXPECT_LT(timer.elapsed(), 30000);
        EXPECT_EQ(test::FileBytes(path), before);
    }

    auto db = db::Database::open(makeSite(QStringLiteral("slow.qzd")), db::Database::OpenMode::ReadOnly);
    db::LimitStatementTime(*db, 200);
    QElapsedTimer timer;
    timer.start();
    try {
        db->scalar(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT max(x) FROM n"));
        ADD_FAILURE() << "an endless query ended";
    } catch (const db::DbError &e) {
        EXPECT_EQ(e.number(), db::kTimeLimitError);
        EXPECT_TRUE(e.text().contains(QStringLiteral("time allowed"))) << e.text().toStdString();
    }
    EXPECT_LT(timer.elapsed(), 30000);
    // Rows that never end are stopped too.
    timer.restart();
    EXPECT_THROW(db->openRecordset(QStringLiteral(
                     "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT x FROM n")),
                 db::DbError);
    EXPECT_LT(timer.elapsed(), 30000);
    // The next statement has its own time again, and a reader that pauses
    // over each row longer than the limit in all is not stopped.
    ASSERT_GE(db->scalar(QStringLiteral("SELECT count(*) FROM [724]")).toInt(), 3);
    db::RowReader reader(*db, QStringLiteral("SELECT * FROM [724]"));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(reader.next());
        QThread::msleep(100);
    }
}

// A version-up on the transfer path of a file whose committed rows are still
// in its "-wal": the rows are in the converted file, which is whole, and no
// log is left beside it to be replayed onto it.
void SiteFaults::aWriteAheadLogIsFoldedBeforeAVersionUpCopiesTheFile()
{
    const QString path = sitePath(QStringLiteral("wal.qzd"));
    ASSERT_TRUE(QFile::rename(test::MakeOlderSiteFile(sites.path(), files::TemplatePath(), 300), path));
    leaveRowsInWriteAheadLog(path, 5);
    st->DbFilePath = path;
    st->OnLine = true;
    st->TransferMode = 1;
    dialogs->messages.clear();
    EXPECT_TRUE(files::BringUpOpenFile(300)) << messageTexts().join(u'\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(db::WalPathOf(path)));
    EXPECT_FALSE(QFileInfo::exists(db::ShmPathOf(path)));
    auto db = db::Database::open(path, db::Database::OpenMode::ReadOnly);
    EXPECT_TRUE(db->integrityOk());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM [300] WHERE port_no >= 900")).toInt(), 5);
}

// New over a file in WAL mode: the new file alone is there, without the old
// file's log, and shows none of the old rows.
void SiteFaults::newOverAFileWithAWriteAheadLogLeavesNoLogBeside()
{
    const QString path = makeSite(QStringLiteral("site.qzd"));
    int fresh = 0;
    {
        auto db = db::Database::open(path);
        fresh = rowsOf300(*db);
    }
    leaveRowsInWriteAheadLog(path, 3);
    ASSERT_TRUE(BuildNewFile(path, QStringLiteral("United Kingdom"), QStringLiteral("ab12")).has_value());
    EXPECT_FALSE(QFileInfo::exists(db::WalPathOf(path)));
    EXPECT_FALSE(QFileInfo::exists(db::ShmPathOf(path)));
    auto db = db::Database::open(path, db::Database::OpenMode::ReadOnly);
    EXPECT_TRUE(db->integrityOk());
    EXPECT_EQ(rowsOf300(*db), fresh);
}

// A version field that would wrap in 16 bits, or that is no number, is
// refused with its values, and the file is not stamped.
void SiteFaults::aVersionOutsideTheRangeIsRefused()
{
    struct Case {
        const char *major;
        const char *minor;
    };
    const Case cases[] = {{"1000", "00"}, {"-3", "75"}, {"3", "-1"}, {"99999", "99"}, {"abc", "de"}, {"3", "7x"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.major + std::string(".") + c.minor);
        const QString path = makeSite(QStringLiteral("v%1_%2.qzd").arg(QLatin1String(c.major), QLatin1String(c.minor)));
        {
            auto db = db::Database::open(path);
            db->execute(QStringLiteral("UPDATE file_info SET version_major = ?, version_minor = ?"),
                        {QLatin1String(c.major), QLatin1String(c.minor)});
        }
        const QByteArray before = test::FileBytes(path);
        dialogs->messages.clear();
        open(path);
        EXPECT_EQ(messageTexts(), QStringList{text(32258).arg(QLatin1String(c.major), QLatin1String(c.minor))});
        EXPECT_EQ(passWindows, 0);
        EXPECT_EQ(test::FileBytes(path), before);
    }
}

// A row that its table's constraints refuse (written past them with the
// engine's checks turned off) makes the file damaged: File Open refuses it
// with what the check found, and the file keeps its bytes.
void SiteFaults::rowsTheirTablesRefuseMakeADamagedFile()
{
    const struct {
        const char *what;
        const char *sql;
        const char *found;
    } cases[] = {
        {"a text longer than its field",
         "UPDATE [724] SET tenant1_no = printf('%.1000c', '9') WHERE port_no = (SELECT min(port_no) FROM [724])",
         "CHECK constraint failed in 724"},
        {"a number past its field", "INSERT INTO [300] (port_no, f1) VALUES (7000, 2147483647)",
         "CHECK constraint failed in 300"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = makeSite(QStringLiteral("%1.qzd").arg(&c - cases));
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw, "PRAGMA ignore_check_constraints = 1", nullptr, nullptr, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw, c.sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
        ASSERT_EQ(sqlite3_changes(raw), 1);
        sqlite3_close(raw);
        const QByteArray before = test::FileBytes(path);
        dialogs->messages.clear();
        open(path);
        EXPECT_EQ(messageTexts(), QStringList{text(32255) + u'\n' + QLatin1String(c.found)});
        EXPECT_EQ(passWindows, 0);
        SiteFileProblem problem = SiteFileProblem::None;
        EXPECT_FALSE(OpenSiteFileForCheck(path, &problem));
        EXPECT_EQ(problem, SiteFileProblem::Damaged);
        EXPECT_EQ(test::FileBytes(path), before);
    }
}

// A "-wal" and "-shm" that another database left beside a file that keeps
// a rollback journal: File Open refuses the file, naming the log, and
// neither the file nor the log changes; opening it to work on is refused
// too.
void SiteFaults::aLogAnotherDatabaseLeftIsNeverReadIntoTheFile()
{
    const QString path = makeSite(QStringLiteral("site.qzd"));
    const QString other = makeSite(QStringLiteral("other.qzd"));
    leaveRowsInWriteAheadLog(other, 4);
    ASSERT_TRUE(QFile::copy(db::WalPathOf(other), db::WalPathOf(path)));
    ASSERT_TRUE(QFile::copy(db::ShmPathOf(other), db::ShmPathOf(path)));
    const QByteArray file = test::FileBytes(path), log = test::FileBytes(db::WalPathOf(path));
    ASSERT_TRUE(db::HasForeignWriteAheadLog(path));
    EXPECT_FALSE(db::HasForeignWriteAheadLog(other));

    open(path);
    EXPECT_EQ(messageTexts(), QStringList{text(32261) + u'\n' + db::WalPathOf(path)});
    EXPECT_EQ(passWindows, 0);
    EXPECT_THROW(OpenSiteFile(path), db::DbError);
    EXPECT_FALSE(db::FoldWriteAheadLog(path));
    EXPECT_EQ(test::FileBytes(path), file);
    EXPECT_EQ(test::FileBytes(db::WalPathOf(path)), log);
}

// File Open, New and Save As of a name that leads to a pipe or a folder
// refuse it at once, saying what it leads to; nothing is opened, created or
// asked, and the open file stays.
void SiteFaults::namesThatAreNotFilesAreRefusedAtOnce()
{
    const QString pipe = sitePath(QStringLiteral("pipe.qzd"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString folder = sitePath(QStringLiteral("folder.qzd"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // A link that leads to itself, and a name of 4,100 bytes.
    const QString loop = sitePath(QStringLiteral("loop.qzd"));
    ASSERT_TRUE(QFile::link(loop, loop));
    const QString tooLong = sitePath(QString(4100 - sites.path().size() - 5, u'a') + QStringLiteral(".qzd"));
    const QString previous = st->DbFilePath;
    const struct {
        QString path;
        int text;
    } cases[] = {{pipe, 32263}, {folder, 32262}, {loop, 32270}, {tooLong, 32271}};
    for (const auto &c : cases) {
        for (const int16_t item : {FileItemOpen, FileItemNew}) {
            SCOPED_TRACE(c.path.toStdString() + (item == FileItemOpen ? " open" : " new"));
            QElapsedTimer timer;
            timer.start();
            dialogs->messages.clear();
            dialogs->files.push_back(c.path);
            SelectDbFile(item);
            EXPECT_EQ(messageTexts(), QStringList{c.path + u'\n' + text(c.text)});
            EXPECT_EQ(passWindows, 0);
            EXPECT_EQ(st->DbFilePath, previous);
            EXPECT_LT(timer.elapsed(), 30000);
        }
    }
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_FALSE(QFileInfo(pipe).isFile());
    EXPECT_TRUE(QFileInfo(loop).isSymLink());
}

// Files under the names of a site file's lock, journal, log and log index
// that are none of these (a site file saved under such a name, notes): File
// Open of the site file refuses it naming that file, every way of opening
// it to work on is refused, New and Save As over it (PlaceSiteFile) leave
// it as it is, and that file keeps its bytes through all of it.
void SiteFaults::filesBesideThatAreNotTheToolsAreLeftAndTheSiteFileRefused()
{
    const QString other = makeSite(QStringLiteral("other.qzd"));
    const QByteArray siteBytes = test::FileBytes(other);
    const struct {
        const char *what;
        QString (*nameOf)(const QString &);
        QByteArray bytes;
        SiteFileProblem problem;
    } cases[] = {
        {"a site file as the lock", &LockPathOf, siteBytes, SiteFileProblem::ForeignCompanion},
        {"a site file as the journal", &db::JournalPathOf, siteBytes, SiteFileProblem::ForeignCompanion},
        {"a site file as the log", &db::WalPathOf, siteBytes, SiteFileProblem::ForeignLog},
        {"notes as the log index", &db::ShmPathOf, "notes of the site\n", SiteFileProblem::ForeignCompanion},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = makeSite(QStringLiteral("%1.qzd").arg(&c - cases));
        const QString beside = c.nameOf(path);
        {
            QFile f(beside);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        const QByteArray file = test::FileBytes(path);

        QString named;
        EXPECT_EQ(CompanionProblem(path, &named), c.problem);
        EXPECT_EQ(named, beside);
        dialogs->messages.clear();
        open(path);
        EXPECT_EQ(messageTexts(), QStringList{SiteFileProblemText(c.problem) + u'\n' + beside});
        EXPECT_EQ(passWindows, 0);
        SiteFileProblem problem = SiteFileProblem::None;
        EXPECT_FALSE(OpenSiteFileForCheck(path, &problem));
        EXPECT_EQ(problem, c.problem);
        EXPECT_THROW(OpenSiteFile(path), db::DbError);
        // New over it, and a copy put in its place.
        EXPECT_FALSE(BuildNewFile(path, QStringLiteral("United Kingdom"), QStringLiteral("ab12")).has_value());
        const QString staging = sitePath(QStringLiteral("staged"));
        ASSERT_TRUE(QFile::copy(other, staging));
        EXPECT_FALSE(PlaceSiteFile(staging, path));
        QFile::remove(staging);
        EXPECT_EQ(test::FileBytes(beside), c.bytes);
        EXPECT_EQ(test::FileBytes(path), file);
    }
}

namespace {

const FaultCase faultCases[] = {
    {"ACrashInASave", &SiteFaults::aFileLeftByACrashInASaveOpensWithItsDataBeforeTheSave},
    {"ADamagedFileAtAVersionUp", &SiteFaults::aDamagedFileIsNotConvertedOnAnyPath},
    {"AHugeHashIterationCount", &SiteFaults::aHashThatAsksForTooMuchWorkIsADamagedFileRefusedAtOnce},
    {"APassCodeWithBlanks", &SiteFaults::aPassCodeWithBlanksOpensTheFileItMade},
    {"NewOverAPrivateFile", &SiteFaults::newOverAFileKeepsItsMode},
    {"LeftoversOfACrash", &SiteFaults::staleLeftoversOfOurNamingGoAtTheNextOpen},
    {"ASecondTool", &SiteFaults::aSecondToolCannotOpenOrReplaceAnOpenSiteFile},
    {"TriggersFromElsewhere", &SiteFaults::triggersInAFileMadeElsewhereAreRefused},
    {"ATextCutFromTheWrongEnd", &SiteFaults::aTextThatDoesNotFitIsNotCutFromTheWrongEnd},
    {"EndlessViews", &SiteFaults::endlessViewsAreRefusedWithinSeconds},
    {"AWriteAheadLogAtAVersionUp", &SiteFaults::aWriteAheadLogIsFoldedBeforeAVersionUpCopiesTheFile},
    {"NewOverAFileWithAWriteAheadLog", &SiteFaults::newOverAFileWithAWriteAheadLogLeavesNoLogBeside},
    {"AVersionOutOfRange", &SiteFaults::aVersionOutsideTheRangeIsRefused},
    {"RowsTheirTablesRefuse", &SiteFaults::rowsTheirTablesRefuseMakeADamagedFile},
    {"ALogAnotherDatabaseLeft", &SiteFaults::aLogAnotherDatabaseLeftIsNeverReadIntoTheFile},
    {"NamesThatAreNotFiles", &SiteFaults::namesThatAreNotFilesAreRefusedAtOnce},
    {"FilesBesideThatAreNotTheTools", &SiteFaults::filesBesideThatAreNotTheToolsAreLeftAndTheSiteFileRefused},
};

} // namespace

TEST_P(SiteFaults, AreMended)
{
    (this->*GetParam().run)();
}

INSTANTIATE_TEST_SUITE_P(SiteGuards, SiteFaults, ::testing::ValuesIn(faultCases),
                         [](const ::testing::TestParamInfo<FaultCase> &info) { return std::string(info.param.name); });

namespace {

// A tool killed between creating its lock file and writing its name into it
// leaves an empty lock file; it shuts nobody out.  Anything else under the
// lock's name that names no process is no lock of this tool's: it is not
// taken over, and keeps its bytes.
TEST(SiteLockFile, OnlyAnEmptyLockFileLeftByAKilledToolIsTakenOver)
{
    const struct {
        const char *what;
        QByteArray bytes;
        bool taken;
    } cases[] = {
        {"empty", {}, true},
        {"a database", QByteArray("SQLite format 3", 16) + QByteArray(4080, '\1'), false},
        {"a line of text", "not a lock\n", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString site = dir.filePath(QStringLiteral("site.qzd"));
        QFile f(site);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        QFile lockFile(LockPathOf(site));
        ASSERT_TRUE(lockFile.open(QIODevice::WriteOnly));
        lockFile.write(c.bytes);
        lockFile.close();
        {
            const SiteLock lock = LockSiteFile(site);
            EXPECT_EQ(!lock.heldElsewhere, c.taken);
            EXPECT_EQ(bool(lock.lock), c.taken);
        }
        if (!c.taken) {
            EXPECT_EQ(test::FileBytes(LockPathOf(site)), c.bytes);
        }
    }
}

} // namespace
