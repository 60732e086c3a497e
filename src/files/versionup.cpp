// The version-up driver: the version map of the exchange's software, the run
// of the steps on a copy of the user's file, the replacement of the file, the
// log and the message when a step failed.
#include "files/versionup.h"
#include "files/versionup_internal.h"
#include "files/siteguard.h"
#include "files/sitetables.h"

#include "core/language.h"
#include "core/ownfiletext.h"
#include "core/mainwindow_api.h"
#include "core/progress.h"
#include "core/state.h"
#include "platform/db/safety.h"
#include "platform/dialogs/dialogs.h"
#include "platform/system/paths.h"
#include "platform/system/replacefile.h"
#include "platform/system/wholefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <memory>

namespace dravin::files {

namespace {

// Language texts of the failure message.
constexpr int16_t TextVersionUpFailed = 31601;
constexpr int16_t TextFileLeftAsItWas = 31602;
constexpr int16_t TextFileDamaged = 31621;
constexpr int16_t TextWrongShape = 32259;

// Error numbers of the refusals that have a message of their own.
constexpr int kErrorDamaged = 3049;
constexpr int kErrorInUse = 3045;
// A converted copy that still lacks a table or column of the template.
constexpr int kErrorTablesUnlike = 3063;
// A file that carries a view or a trigger.
constexpr int kErrorForeignSql = 3343;
// A file that this user may not replace: the file or its folder may not be
// written.
constexpr int kErrorMayNotWrite = 3064;
// A table whose rules are unlike the template's; the error's text is the
// user's message, naming what differs.
constexpr int kErrorRulesUnlike = 3065;
// "... the file must be brought up to the current version by a user who may
// write it ..."
constexpr int16_t TextMayNotWrite = 32341;

[[noreturn]] void refuseUserWhoMayNotWrite()
{
    throw db::DbError(kErrorMayNotWrite, app::GetLangText(TextMayNotWrite));
}

// Whether this user may write the file: it opens for writing (as the system
// judges this process, whoever it runs as).
bool mayWriteFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

std::function<void(const QString &)> &stepHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

// The tables of the template at `templ`, attached to `file`: as read once
// while the tool runs (the template does not change), else from the
// attached copy.
SchemaTables templateTables(db::Database &file, const QString &templ)
{
    if (const std::optional<SchemaTables> read = TemplateTables(templ))
        return *read;
    return ReadSchemaTables(file, QLatin1String(versionup::TemplateSchema));
}

// Runs `sql` on `db` (the engine's own handle), a failure thrown.
void runOn(sqlite3 *db, const QByteArray &sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString text = QString::fromUtf8(err ? err : "");
        sqlite3_free(err);
        throw db::DbError(sqlite3_errcode(db), text);
    }
}

} // namespace

void RewriteCopyInUtf8(const QString &path)
{
    {
        auto file = db::Database::open(path, db::Database::OpenMode::ReadOnly);
        if (file->scalar(QStringLiteral("PRAGMA encoding")).toString() == QLatin1String("UTF-8"))
            return;
    }
    const QString target = path + QStringLiteral(".utf8");
    // The rewrite is scratch until it takes the copy's place: a failure
    // removes it at once (a kill leaves it to RemoveStaleLeftovers, which
    // knows it by the copy's name).
    struct Scratch {
        QString path;
        bool keep = false;
        ~Scratch()
        {
            if (!keep) {
                QFile::remove(path);
                QFile::remove(db::JournalPathOf(path));
            }
        }
    } scratch{target};
    QFile::remove(target);
    struct Statement {
        sqlite3_stmt *st = nullptr;
        ~Statement() { sqlite3_finalize(st); }
    };
    const auto prepare = [](sqlite3 *db, const QString &sql, Statement &s) {
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s.st, nullptr) != SQLITE_OK)
            throw db::DbError(sqlite3_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
    };
    {
        auto source = db::Database::open(path, db::Database::OpenMode::ReadOnly);
        auto copy = db::Database::create(target);
        sqlite3 *from = source->handle(), *to = copy->handle();
        // The rows go over as they are, rules and all: whoever reads the
        // copy checks them (a row its table's CHECK refuses is the file's
        // damage, named by that check, not a copy that cannot be written).
        runOn(to, "PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF; PRAGMA ignore_check_constraints = ON");
        runOn(to, QStringLiteral("PRAGMA user_version = %1; PRAGMA application_id = %2")
                      .arg(source->scalar(QStringLiteral("PRAGMA user_version")).toLongLong())
                      .arg(source->scalar(QStringLiteral("PRAGMA application_id")).toLongLong())
                      .toUtf8());
        runOn(to, "BEGIN");
        // The tables first, then their rows, then the indexes (a UNIQUE
        // one is made over rows that held to it).
        QVector<std::pair<QString, QString>> tables;   // name, statement
        QStringList indexes;
        {
            Statement s;
            prepare(from, QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL "
                                         "ORDER BY rowid"), s);
            while (sqlite3_step(s.st) == SQLITE_ROW) {
                const QString type = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.st, 0)));
                const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.st, 1)));
                const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.st, 2)));
                if (type == QLatin1String("table"))
                    tables.append({name, sql});
                else
                    indexes << sql;
            }
        }
        for (const auto &[name, sql] : tables)
            if (!name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
                runOn(to, sql.toUtf8());
        for (const auto &[name, sql] : tables) {
            // The engine's own tables but the counters of AUTOINCREMENT
            // (the statistics of ANALYZE) are made anew by the engine.
            if (name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)
                && name.compare(QLatin1String("sqlite_sequence"), Qt::CaseInsensitive) != 0)
                continue;
            // The columns a row is written by: every stored one, with the
            // row number where the table has one.
            QStringList columns;
            {
                Statement s;
                prepare(from, QStringLiteral("SELECT name FROM pragma_table_xinfo(?) WHERE hidden = 0"), s);
                const QByteArray n = name.toUtf8();
                sqlite3_bind_text(s.st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
                while (sqlite3_step(s.st) == SQLITE_ROW)
                    columns << db::Database::quoteName(
                        QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.st, 0))));
            }
            const bool rowid = source->scalar(QStringLiteral("SELECT wr FROM pragma_table_list(?)"), {name}).toInt() == 0
                && !name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
            if (rowid)
                columns.prepend(QStringLiteral("rowid"));
            if (columns.isEmpty())
                continue;
            const QString t = db::Database::quoteName(name);
            if (name.compare(QLatin1String("sqlite_sequence"), Qt::CaseInsensitive) == 0)
                runOn(to, "DELETE FROM sqlite_sequence");
            Statement read, write;
            prepare(from, QStringLiteral("SELECT %1 FROM %2").arg(columns.join(u','), t), read);
            prepare(to, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(t, columns.join(u','), QStringList(columns.size(), QStringLiteral("?")).join(u',')),
                    write);
            int rc;
            while ((rc = sqlite3_step(read.st)) == SQLITE_ROW) {
                for (int i = 0; i < columns.size(); ++i)
                    sqlite3_bind_value(write.st, i + 1, sqlite3_column_value(read.st, i));
                if (sqlite3_step(write.st) != SQLITE_DONE)
                    throw db::DbError(sqlite3_errcode(to), QString::fromUtf8(sqlite3_errmsg(to)));
                sqlite3_reset(write.st);
            }
            if (rc != SQLITE_DONE)
                throw db::DbError(sqlite3_errcode(from), QString::fromUtf8(sqlite3_errmsg(from)));
        }
        for (const QString &sql : indexes)
            runOn(to, sql.toUtf8());
        runOn(to, "COMMIT");
    }
    if (!QFile::remove(path) || !QFile::rename(target, path))
        throw db::DbError(3051, QStringLiteral("Cannot write the copy of '%1'.").arg(path));
    scratch.keep = true;
}

namespace {

// A copy of the user's file beside it (so that it can replace the file in one
// rename); removed when the guard ends unless it was moved into place.
class WorkCopy {
public:
    explicit WorkCopy(const QString &original) : original_(original) {}
    ~WorkCopy()
    {
        if (!path_.isEmpty()) {
            QFile::remove(path_);
            QFile::remove(db::JournalPathOf(path_));
            db::RemoveWriteAheadLog(path_);
        }
    }

    void make()
    {
        QFile source(original_);
        if (!source.open(QIODevice::ReadOnly))
            throw db::DbError(3044, QStringLiteral("Cannot read '%1': %2").arg(original_, source.errorString()));
        QTemporaryFile copy(WorkCopyTemplateFor(original_));
        copy.setAutoRemove(false);
        // The copy takes the file's place by a rename in its folder: a user
        // who may not make a file there may not replace the file either.
        if (!copy.open())
            refuseUserWhoMayNotWrite();
        path_ = copy.fileName();
        while (!source.atEnd()) {
            const QByteArray chunk = source.read(1 << 20);
            if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
                throw db::DbError(3044, QStringLiteral("Cannot read '%1': %2").arg(original_, source.errorString()));
            if (copy.write(chunk) != chunk.size())
                throw db::DbError(3051, QStringLiteral("Cannot write the copy of '%1': %2")
                                            .arg(original_, copy.errorString()));
        }
        if (!copy.flush())
            throw db::DbError(3051, QStringLiteral("Cannot write the copy of '%1'.").arg(original_));
        copy.close();
        QFile::setPermissions(path_, QFile::permissions(original_));
    }

    // Puts the copy in the place of the user's file, in one step.
    void replaceOriginal()
    {
        QFile copy(path_);
        if (!copy.open(QIODevice::ReadWrite) || ::fsync(copy.handle()) != 0)
            throw db::DbError(3051, QStringLiteral("Cannot write the copy of '%1'.").arg(original_));
        copy.close();
        // A log beside the file would be read as the new file's.  It was
        // folded in before the copy was made; one that is back now holds
        // writes the copy lacks, and the file is not replaced.
        if (QFileInfo::exists(db::WalPathOf(original_)) || db::HasJournal(original_))
            throw db::DbError(3051, QStringLiteral("'%1' was written while it was converted.").arg(original_));
        db::RemoveWriteAheadLog(original_);
        if (std::rename(QFile::encodeName(path_).constData(), QFile::encodeName(original_).constData()) != 0) {
            // A folder that keeps each user's files (the sticky bit) lets
            // only the file's owner replace it, though others may write it.
            if (errno == EACCES || errno == EPERM)
                refuseUserWhoMayNotWrite();
            throw db::DbError(3051, QStringLiteral("Cannot replace '%1' with its converted copy.").arg(original_));
        }
        path_.clear();
        // The new name is in the folder's entries: written out, it survives
        // a power loss.
        system::SyncFolderOf(original_);
    }

    const QString &path() const { return path_; }

private:
    QString original_;
    QString path_;
};

struct Outcome {
    bool ok = true;
    int errorNumber = 0;
    QString failedStep;
    QString error;
    std::optional<versionup::FileInfoStamp> stamp;
    QStringList log;
};

// What a run brings up: a file of an older version from that version, or
// a file of the current version whose tables are still those of the oldest
// form (stamped current by an earlier release without bringing them up).
enum class Run { FromItsVersion, StampedOldestForm };

Outcome runVersionUp(const QString &filePath, int16_t version, bool stampFileInfo, Run run)
{
    using namespace versionup;
    Outcome out;
    QString current = QStringLiteral("VersionUpDatabase");
    // The copy is the tool's own: messages name the user's file instead.
    QString workPath;
    const auto userText = [&](QString text) {
        if (!workPath.isEmpty())
            text.replace(workPath, filePath);
        return text;
    };
    try {
        if (filePath.isEmpty() || !QFileInfo::exists(filePath))
            throw db::DbError(3024, QStringLiteral("Could not find file '%1'.").arg(filePath));
        // The converted copy replaces the file by a rename, which a folder
        // that may be written allows whoever owns the file: a user who may
        // only read the file leaves it as it is.
        if (!mayWriteFile(filePath))
            refuseUserWhoMayNotWrite();
        // The copy is of the file's bytes alone: what a crash left in its
        // journal goes back into the file first, and so does what a file in
        // WAL mode holds in its log.
        RecoverBeside(filePath);
        WorkCopy work(filePath);
        work.make();
        workPath = work.path();
        bool changed = false;
        {
            const QString templ = QDir(system::dbFolder()).filePath(QStringLiteral("morvikplus.mdb"));
            if (!QFileInfo::exists(templ))
                throw db::DbError(3024, QStringLiteral("Could not find file '%1'.").arg(templ));
            auto file = db::Database::open(work.path());
            // A damaged file is not converted: the steps would carry its
            // damage into a file that looks sound.
            if (!file->integrityOk())
                throw db::DbError(kErrorDamaged, QStringLiteral("'%1' is damaged.").arg(filePath));
            // SQL of the file's own would run on the steps' writes; a table
            // whose rules are not the template's would refuse or change
            // what the steps carry over.  Both are refused before any step.
            if (const QString object = SqlOfItsOwn(*file); !object.isEmpty())
                throw db::DbError(kErrorForeignSql, object);
            QString rule;
            if (const SiteFileProblem problem = RulesRefusalOf(TableRuleDifferenceOf(*file), &rule);
                problem != SiteFileProblem::None)
                throw db::DbError(kErrorRulesUnlike, SiteFileProblemText(problem, rule));
            // The template is attached below: a copy in UTF-16 is first
            // written anew in the template's encoding.
            if (file->scalar(QStringLiteral("PRAGMA encoding")).toString() != QLatin1String("UTF-8")) {
                file->close();
                RewriteCopyInUtf8(work.path());
                file = db::Database::open(work.path());
            }
            // The copy is scratch until it replaces the user's file: the
            // rename is the commit, so its journal stays in memory and its
            // pages reach the disk once, when it is synced before the rename.
            file->execute(QStringLiteral("PRAGMA journal_mode = MEMORY"));
            file->execute(QStringLiteral("PRAGMA synchronous = OFF"));
            // The rows a rebuild holds aside stay in memory, not in a file,
            // and the pages of the copy and of the template (attached below)
            // are read through a memory map instead of one read call each.
            file->execute(QStringLiteral("PRAGMA temp_store = MEMORY"));
            file->execute(QStringLiteral("PRAGMA mmap_size = 268435456"));
            // The template is read through the file's connection only: its
            // schema, the largest there is, is parsed once.
            const app::State &st = app::state();
            Context ctx(*file, st.CountryCode, st.SystemKind);
            ctx.exec(QStringLiteral("ATTACH DATABASE ? AS %1").arg(QLatin1String(TemplateSchema)),
                     {templ});
            current = QStringLiteral("OpenConversionLog");
            ctx.lines = ConversionLogHeader(*file, QDateTime::currentDateTime());
            {
                db::Transaction trans(*file);
                WriteWatch watch(ctx);
                try {
                    // A table of another form than its version wrote would
                    // have its columns carried into the wrong fields.
                    current = QStringLiteral("VersionUpDatabase");
                    if (run == Run::StampedOldestForm) {
                        // Each table unlike the template must be as the
                        // oldest form wrote it: it is then brought up as a
                        // file of that form is.
                        const SchemaTables wanted = templateTables(*file, templ);
                        const QString table = TableUnlikeTemplateOrTheOldestForm(
                            ReadSchemaTables(*file, QStringLiteral("main"), &wanted).columns, wanted.columns);
                        if (!table.isEmpty())
                            throw db::DbError(kErrorTablesUnlike, table);
                    } else if (const QString table = TableUnlikeItsVersion(ctx, version); !table.isEmpty()) {
                        throw db::DbError(kErrorTablesUnlike, table);
                    }
                    for (const Step &step : StepsFor(version)) {
                        current = QLatin1String(step.name);
                        ctx.tableAtWork.clear();
                        step.run(ctx);
                        RunStepHook(current);
                    }
                    if (version < 300) {
                        // No step converts the oldest form: the file gets
                        // the tables and columns of the current form with
                        // the stamp, so that every sheet, download and
                        // import stores all it has.  Then it gets the rows
                        // the steps its tables had not been through add
                        // (items, ports, 8051 and 8411 made of 805 and
                        // 841), as a file of 3.00 does; the log tells of no
                        // step, as none converted its form.
                        const QVector<Step> steps = StepsForTheOldestForm(ctx);
                        current = QStringLiteral("BringUpTheOldestForm");
                        ctx.tableAtWork.clear();
                        BringUpTheOldestForm(ctx);
                        RunStepHook(current);
                        const QStringList log = ctx.lines;
                        ctx.formsBroughtUp = true;
                        for (const Step &step : steps) {
                            current = QLatin1String(step.name);
                            ctx.tableAtWork.clear();
                            step.run(ctx);
                            RunStepHook(current);
                        }
                        ctx.formsBroughtUp = false;
                        ctx.lines = log;
                    }
                    current = QStringLiteral("WidenToTemplate");
                    ctx.tableAtWork.clear();
                    WidenToTemplate(ctx);
                    if (stampFileInfo) {
                        current = QStringLiteral("UpdateFileInfo");
                        ctx.tableAtWork.clear();
                        out.stamp = UpdateFileInfo(ctx);
                        RunStepHook(current);
                    }
                } catch (const db::DbError &e) {
                    // A table of the file unlike the one its version had is
                    // named, as the open check names a table unlike the
                    // template's; the statement and the engine's words
                    // tell the user nothing.
                    if (!ctx.tableAtWork.isEmpty() && FromTableForm(e))
                        throw db::DbError(kErrorTablesUnlike, ctx.tableAtWork);
                    throw;
                }
                current = QStringLiteral("VersionUpDatabase");
                // The converted copy is the file the sheets will use: it
                // holds every table of the template with its columns, or
                // the user's file stays as it was.
                {
                    const SchemaTables wanted = templateTables(*file, templ);
                    const QString table = TableUnlikeTemplate(
                        ReadSchemaTables(*file, QStringLiteral("main"), &wanted).columns, wanted.columns);
                    if (!table.isEmpty())
                        throw db::DbError(kErrorTablesUnlike, table);
                }
                trans.commit();
            }
            ctx.exec(QStringLiteral("DETACH DATABASE %1").arg(QLatin1String(TemplateSchema)));
            file->close();
            changed = ctx.changed;
            out.log = ctx.lines;
        }
        // A file that needed no change stays as it was, byte for byte.
        if (changed)
            work.replaceOriginal();
    } catch (const db::DbError &e) {
        out = Outcome{false, e.number(), current, userText(app::DbErrorText(e)), std::nullopt, {}};
    } catch (const std::exception &e) {
        out = Outcome{false, 0, current, userText(QString::fromLocal8Bit(e.what())), std::nullopt, {}};
    }
    return out;
}

void writeLog(const QStringList &lines)
{
    // The log is written whole or not at all (a link under its name is
    // replaced, never written through); it is documentation only, so a log
    // that cannot be written does not undo the conversion, but the user is
    // told why it is missing (the log viewer would show an older one).
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    const QString path = system::writablePath(QStringLiteral("conversion.log"));
    QString why;
    if (!system::WriteWholeFile(path, bytes, &why)) {
        auto *main = app::mainWindow();
        dialogs::MsgBox(app::OwnFileNotWrittenText(path, why), dialogs::Icon::Warning, dialogs::Buttons::Ok,
                        QString(), std::nullopt, main ? main->window() : nullptr);
    }
}

} // namespace

namespace versionup {

void SetStepHook(std::function<void(const QString &)> hook) { stepHook() = std::move(hook); }

void RunStepHook(const QString &step)
{
    if (stepHook())
        stepHook()(step);
}

} // namespace versionup

int16_t DbVersionForSource(int16_t v)
{
    if (v <= 100)
        return 210;
    if (v <= 102)
        return 300;
    if (v == 103)
        return 301;
    if (v <= 105)
        return 302;
    if (v == 106)
        return 303;
    if (v <= 108)
        return 304;
    if (v == 109)
        return 305;
    if (v == 110)
        return 306;
    if (v == 111)
        return 307;
    if (v <= 217)
        return 375;
    if (v <= 228)
        return 380;
    return 376;
}

void SetDbVersion()
{
    app::State &st = app::state();
    st.DbVersion = DbVersionForSource(st.SourceVersion);
}

bool VersionUpDatabase() { return VersionUpDatabase(app::state().DbVersion); }

namespace {

// The run on state().DbFilePath with the file closed and locked, and what
// the user is told when it fails.
bool versionUp(int16_t version, Run run)
{
    app::State &st = app::state();
    // The file the name leads to is brought up and replaced, never a link
    // under the name.
    const QString path = FileNameLeadsTo(st.DbFilePath);
    // A file stamped current keeps its stamp.
    const bool stamp = run == Run::FromItsVersion && (!st.OnLine || st.TransferMode != 0);

    // The file is replaced by its converted copy: a connection left open on it
    // would go on reading the old file, so it is closed for the run.
    bool reopen = false;
    if (st.ProgramDb && st.ProgramDb->isOpen() && sameFile(st.ProgramDb->path(), path)) {
        st.ProgramDb.reset();
        reopen = true;
    }

    // The file stays locked against a second tool for the whole run.
    const SiteLock lock = LockSiteFile(path);
    Outcome out;
    if (lock.heldElsewhere) {
        out = Outcome{false, kErrorInUse, QStringLiteral("VersionUpDatabase"), lock.holder, std::nullopt, {}};
    } else {
        app::ShowDispMsg(QStringLiteral("Doing database conversion to final version..."),
                         QStringLiteral("Wait a minute ..."));
        out = runVersionUp(path, version, stamp, run);
        app::HideDispMsg();
    }

    // The file opens again under the name the user gave it, as before the
    // run (a link stays the name the tool shows and opens).
    if (reopen) {
        try {
            st.ProgramDb = OpenSiteFile(st.DbFilePath);
        } catch (const db::DbError &) {
            st.ProgramDb.reset();
        }
    }

    if (!out.ok) {
        auto *main = app::mainWindow();
        QWidget *parent = main ? main->window() : nullptr;
        if (out.errorNumber == kErrorInUse)
            ShowSiteFileInUse(out.error, parent);
        else if (out.errorNumber == kErrorMayNotWrite || out.errorNumber == kErrorRulesUnlike)
            dialogs::MsgBox(out.error, dialogs::Icon::Critical, dialogs::Buttons::Ok, QString(), std::nullopt, parent);
        else if (out.errorNumber == versionup::kErrorWrongShape)
            dialogs::MsgBox(app::GetLangText(TextWrongShape).arg(QStringLiteral("%1.%2").arg(version / 100).arg(
                                                                  version % 100, 2, 10, QLatin1Char('0')))
                                + QStringLiteral("\r\n") + out.error,
                            dialogs::Icon::Critical, dialogs::Buttons::Ok, QString(), std::nullopt, parent);
        else if (out.errorNumber == kErrorTablesUnlike)
            dialogs::MsgBox(SiteFileProblemText(SiteFileProblem::TablesUnlike, out.error), dialogs::Icon::Critical,
                            dialogs::Buttons::Ok, QString(), std::nullopt, parent);
        else if (out.errorNumber == kErrorForeignSql)
            dialogs::MsgBox(SiteFileProblemText(SiteFileProblem::ForeignSql, out.error), dialogs::Icon::Critical,
                            dialogs::Buttons::Ok, QString(), std::nullopt, parent);
        else if (out.errorNumber == kErrorDamaged)
            dialogs::MsgBox(app::GetLangText(TextFileDamaged), dialogs::Icon::Critical, dialogs::Buttons::Ok,
                            QString(), std::nullopt, parent);
        else
            dialogs::MsgBox(app::GetLangText(TextVersionUpFailed) + QStringLiteral(" ") + out.failedStep +
                                QStringLiteral("\r\n") + out.error + QStringLiteral("\r\n") +
                                app::GetLangText(TextFileLeftAsItWas),
                            dialogs::Icon::Critical, dialogs::Buttons::Ok, QString(), std::nullopt, parent);
        return false;
    }

    writeLog(out.log);
    if (out.stamp) {
        if (out.stamp->systemKind)
            st.SystemKind = *out.stamp->systemKind;
        if (!st.OnLine)
            st.DbVersion = 375;
        st.SourceVersion = out.stamp->sourceVersion;
    }
    return true;
}

} // namespace

bool VersionUpDatabase(int16_t version) { return versionUp(version, Run::FromItsVersion); }

bool BringUpTheOldestFormStampedCurrent()
{
    // Most files are like the template: they are only read, not copied.
    // Nothing to compare with (no template), or a file whose tables cannot
    // be read, is left to the open, which says what is wrong.
    try {
        const std::optional<SchemaTables> wanted = TemplateTables();
        if (!wanted)
            return true;
        auto file = db::Database::open(app::state().DbFilePath, db::Database::OpenMode::ReadOnly);
        const TableColumns have = ReadSchemaTables(*file, QStringLiteral("main"), &*wanted).columns;
        if (!HoldsTablesOfTheOldestForm(have, wanted->columns))
            return true;
    } catch (const db::DbError &) {
        return true;
    }
    return versionUp(210, Run::StampedOldestForm);
}

namespace {

// A file of the current version or a later one, before it is taken into
// use: SQL of its own, rules unlike the template's, and (the current
// version) a table neither like the template nor in the oldest form, or (a
// later one) unlike the template.  Read only; the user is told why it is
// refused.
bool currentFormAccepted(int16_t version)
{
    SiteFileProblem problem = SiteFileProblem::None;
    QString detail;
    try {
        const std::optional<SchemaTables> wanted = TemplateTables();
        auto file = db::Database::open(app::state().DbFilePath, db::Database::OpenMode::ReadOnly);
        db::LimitStatementTime(*file);
        if (detail = SqlOfItsOwn(*file); !detail.isEmpty()) {
            problem = SiteFileProblem::ForeignSql;
        } else if (problem = RulesRefusalOf(TableRuleDifferenceOf(*file), &detail);
                   problem != SiteFileProblem::None) {
        } else if (wanted) {
            const TableColumns have = ReadSchemaTables(*file, QStringLiteral("main"), &*wanted).columns;
            detail = version == kCurrentSchemaVersion ? TableUnlikeTemplateOrTheOldestForm(have, wanted->columns)
                                                      : TableUnlikeTemplate(have, wanted->columns);
            if (!detail.isEmpty())
                problem = SiteFileProblem::TablesUnlike;
        }
    } catch (const db::DbError &e) {
        auto *main = app::mainWindow();
        dialogs::MsgBox(SiteFileErrorText(e), dialogs::Icon::Critical, dialogs::Buttons::Ok, QString(), std::nullopt,
                        main ? main->window() : nullptr);
        return false;
    }
    if (problem == SiteFileProblem::None)
        return true;
    auto *main = app::mainWindow();
    dialogs::MsgBox(SiteFileProblemText(problem, detail), dialogs::Icon::Critical, dialogs::Buttons::Ok, QString(),
                    std::nullopt, main ? main->window() : nullptr);
    return false;
}

} // namespace

bool BringUpOpenFile(int16_t version)
{
    app::State &st = app::state();
    bool ok = false;
    // Nothing beside the file the name leads to is read as its journal or
    // log unless it is one: the engine would take it for the file's own.
    QString beside;
    if (const SiteFileProblem problem = CompanionProblem(st.DbFilePath, &beside); problem != SiteFileProblem::None) {
        auto *main = app::mainWindow();
        dialogs::MsgBox(SiteFileProblemText(problem, beside), dialogs::Icon::Critical,
                        dialogs::Buttons::Ok, QString(), std::nullopt, main ? main->window() : nullptr);
    } else if (version < kCurrentSchemaVersion)
        ok = versionUp(version, Run::FromItsVersion);
    else
        ok = currentFormAccepted(version)
             && (version != kCurrentSchemaVersion || BringUpTheOldestFormStampedCurrent());
    // A refused file is not in use: off line, the sheets are of no file's
    // version but the current one.
    if (!ok && !st.OnLine)
        st.DbVersion = kCurrentSchemaVersion;
    return ok;
}

} // namespace dravin::files
