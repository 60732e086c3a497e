// A tool process for the crash tests: it runs one kind of write on a site
// file over and over (or once), until the test kills it at a moment of its
// choosing.  It says "ready" on its standard output when the writes begin.
//
//   dravin-crash-child save <file> <rows>     sheet saves: all rows rewritten in one transaction, each with the next value
//   dravin-crash-child new <file> <code>      New over the file, again and again
//   dravin-crash-child versionup <file> <v>   one version-up of a file of schema v
//   dravin-crash-child hold <file>            opens the file and keeps it open
//   dravin-crash-child saveas <file> <copy>   Save As: the open <file> copied to <copy>
//   dravin-crash-child write <file>           a file written under a user's name (as the text dump and
//                                             Save PDF write it): says "ready" with half of it written,
//                                             and waits there to be killed
//   dravin-crash-child convert <source> <target>   one conversion of a source of system kind 5 into
//                                             kind 7, named <target> in the source's folder
//   dravin-crash-child foreignwrite <file>    another program writing the file: a connection of the
//                                             engine alone (no lock file of the tool) commits one value
//                                             into port 0 of 724 and every row of 300, the next value
//                                             every 2 ms; it says "lost" when its journal went from
//                                             beside the file before the commit (someone else removed it)
//   dravin-crash-child foreignonce <file> <sql>   another program that commits one change to the
//                                             file (the statements <sql>, on a connection of the engine
//                                             alone) and ends: 0 when it committed
//   dravin-crash-child foreignlock <file> reserved|exclusive|wal   another program that began a
//                                             write of the file (a change to port 0 of 300) and keeps it
//                                             open; or that turned the file to WAL mode, committed that
//                                             change into the log, and keeps its connection open
//   dravin-crash-child foreignspill <file>    another program that began a write of the file (a change
//                                             to port 0 of 300), with its journal beside the file; at a
//                                             line on its standard input it rewrites table 300 with
//                                             3000 rows of 77, more than its cache holds, so that pages
//                                             of the unfinished write reach the file, says "spilled",
//                                             and keeps the write open
//
//   dravin-crash-child ownfile <name>        one write of a file the tool names itself where the tool
//                                             keeps it: Verify.txt (the verification's report),
//                                             DumpData.txt (the memory dump's file), CommLog.log (the
//                                             link log begun)
//
// With "--stop-before-replace" last, the child says "replacing" on its
// standard output when a finished file is about to take the place of the
// old one (New, conversion), and waits there to be killed.  With
// "--stop-at-part-in <folder>" last, it says "writing" when, after "ready",
// a part of a file written beside its name is made in <folder>, and waits
// there to be killed.  With "--stop-in-part" last, it says "part" when the
// first file it writes beside a name (system::ReplacingFile) is whole and
// about to take that name, and waits there to be killed.
//
// DRAVIN_HOME names the program folder (its DB_12 holds the template and the
// layout database).
#include "convert/convrun.h"
#include "core/state.h"
#include "files/newfile.h"
#include "files/siteguard.h"
#include "files/versionup.h"
#include "link/commlog.h"
#include "link/tracedump.h"
#include "link/verify.h"
#include "platform/system/paths.h"
#include "platform/system/replacefile.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <cstdio>
#include <sqlite3.h>

using namespace dravin;

namespace {

bool saidReady = false;

void ready()
{
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    saidReady = true;
}

// Waits to be killed, having said `word`.
[[noreturn]] void sayAndWait(const char *word)
{
    std::fputs(word, stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}

int save(const QString &path, int rows)
{
    auto file = files::OpenSiteFile(path);
    ready();
    for (int value = 1;; value = value % 250 + 1) {
        db::Transaction trans(*file);
        file->execute(QStringLiteral("DELETE FROM [300]"));
        for (int port = 0; port < rows; ++port)
            file->execute(QStringLiteral("INSERT INTO [300] (port_no, f1) VALUES (?, ?)"), {port, value});
        trans.commit();
    }
}

int makeNew(const QString &path, const QString &code)
{
    app::State &st = app::state();
    st.SheetInfoDb = db::Database::open(QDir(system::dbFolder()).filePath(QStringLiteral("SheetInfo.mdb")),
                                        db::Database::OpenMode::ReadOnly);
    st.SystemKind = 38;
    st.CountryCode = 1;
    ready();
    for (;;) {
        if (!files::BuildNewFile(path, QStringLiteral("United Kingdom"), code))
            return 2;
    }
}

int versionUp(const QString &path, int version)
{
    app::State &st = app::state();
    st.DbFilePath = path;
    st.DbVersion = int16_t(version);
    st.SourceVersion = int16_t(version);
    st.SystemKind = 38;
    st.CountryCode = 0;
    ready();
    return files::VersionUpDatabase(int16_t(version)) ? 0 : 2;
}

int convertOnce(const QString &source, const QString &target)
{
    app::State &st = app::state();
    st.SheetInfoDb = db::Database::open(QDir(system::dbFolder()).filePath(QStringLiteral("SheetInfo.mdb")),
                                        db::Database::OpenMode::ReadOnly);
    convert::ConvRun run;
    run.ConvSourcePath = source;
    run.SourceFolder = QFileInfo(source).absolutePath();
    run.ConvSourceKind = 5;
    run.ConvTargetKind = 7;
    run.ConvCountry = 1;
    run.ConvPassCode = QStringLiteral("1234");
    run.SheetInfoDb = st.SheetInfoDb.get();
    // The check list goes where the conversion window writes it.
    run.LogPath = system::writablePath(QStringLiteral("ResultConv.log"));
    ready();
    const convert::ConvResult result = convert::RunConversion(run, QFileInfo(target).fileName(), [] { return true; });
    return result.success ? 0 : 2;
}

int saveAs(const QString &path, const QString &copy)
{
    auto file = files::OpenSiteFile(path);
    ready();
    return files::CopyOpenFileTo(*file, copy) ? 0 : 2;
}

int writeHalf(const QString &path)
{
    system::ReplacingFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(4096, 'x')) != 4096 || !file.flush())
        return 2;
    ready();
    for (;;)
        QThread::sleep(1);
}

int ownFile(const QString &name)
{
    ready();
    if (name == QLatin1String("Verify.txt"))
        return link::WriteVerifyReport(link::VerifyRun{}, QStringLiteral("start"), link::VerifyReportPath()).isEmpty()
                   ? 0
                   : 2;
    if (name == QLatin1String("DumpData.txt")) {
        link::TraceDump dump(system::writablePath(name));
        return dump.SaveDumpToFile() ? 0 : 2;
    }
    if (name == QLatin1String("CommLog.log")) {
        link::CommLog log;
        return log.open(link::CommLogPath(), link::CommLogLink{0, QStringLiteral("Direct"), 1, 19200, QString()}) ? 0
                                                                                                                 : 2;
    }
    return 64;
}

int hold(const QString &path)
{
    auto file = files::OpenSiteFile(path);
    ready();
    for (;;)
        QThread::sleep(1);
}

// A connection of another program: the engine's own, with none of the
// tool's guards.
sqlite3 *foreignConnection(const QString &path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return nullptr;
    sqlite3_busy_timeout(db, 10000);
    return db;
}

int foreignWrite(const QString &path)
{
    sqlite3 *db = foreignConnection(path);
    if (!db)
        return 2;
    ready();
    const QString journal = path + QStringLiteral("-journal");
    for (int value = 1;; value = value % 250 + 1) {
        const QByteArray sql = QStringLiteral("BEGIN IMMEDIATE; UPDATE [724] SET tenant1_no = '%1' WHERE port_no = 0; "
                                              "UPDATE [300] SET f1 = %1;")
                                   .arg(value)
                                   .toUtf8();
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        } else {
            // The journal stands beside the file from the first change to the
            // commit: one gone now was taken by someone else.
            if (!QFileInfo::exists(journal)) {
                std::fputs("lost\n", stdout);
                std::fflush(stdout);
            }
            if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        QThread::msleep(2);
    }
}

int foreignOnce(const QString &path, const QString &sql)
{
    sqlite3 *db = foreignConnection(path);
    if (!db)
        return 2;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
    sqlite3_close(db);
    return rc == SQLITE_OK ? 0 : 2;
}

int foreignSpill(const QString &path)
{
    sqlite3 *db = foreignConnection(path);
    if (!db)
        return 2;
    if (sqlite3_exec(db, "PRAGMA cache_size = 10; BEGIN IMMEDIATE; UPDATE [300] SET f1 = 99 WHERE port_no = 0",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        return 2;
    ready();
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 2;
    if (sqlite3_exec(db, "DELETE FROM [300]", nullptr, nullptr, nullptr) != SQLITE_OK)
        return 2;
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO [300] (port_no, f1, f2, f3) VALUES (?, 77, 77, 77)", -1, &insert, nullptr);
    for (int port = 0; port < 3000; ++port) {
        sqlite3_bind_int(insert, 1, port);
        if (sqlite3_step(insert) != SQLITE_DONE)
            return 2;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    std::fputs("spilled\n", stdout);
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}

int foreignLock(const QString &path, const QString &lock)
{
    sqlite3 *db = foreignConnection(path);
    if (!db)
        return 2;
    if (lock == QLatin1String("wal")) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        if (sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; "
                             "UPDATE [300] SET f1 = 99 WHERE port_no = 0", nullptr, nullptr, nullptr) != SQLITE_OK)
            return 2;
        ready();
        for (;;)
            QThread::sleep(1);
    }
    const QByteArray begin = lock == QLatin1String("exclusive") ? "BEGIN EXCLUSIVE" : "BEGIN IMMEDIATE";
    if (sqlite3_exec(db, begin.constData(), nullptr, nullptr, nullptr) != SQLITE_OK
        || sqlite3_exec(db, "UPDATE [300] SET f1 = 99 WHERE port_no = 0", nullptr, nullptr, nullptr) != SQLITE_OK)
        return 2;
    ready();
    for (;;)
        QThread::sleep(1);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Its locks are written as the tool's own are.
    QApplication::setApplicationName(QStringLiteral("Dravin"));
    const QStringList args = application.arguments();
    if (args.size() < 3)
        return 64;
    const QString &mode = args[1];
    const QString &path = args[2];
    if (args.last() == QLatin1String("--stop-before-replace"))
        files::SetPlaceHook([](const QString &) { sayAndWait("replacing"); });
    if (args.size() > 4 && args[args.size() - 2] == QLatin1String("--stop-at-part-in")) {
        const QString folder = QDir(args.last()).absolutePath();
        system::SetPartHook([folder](const QString &part) {
            if (saidReady && QFileInfo(part).absolutePath() == folder)
                sayAndWait("writing");
        });
    }
    if (args.last() == QLatin1String("--stop-in-part"))
        system::SetPartHook([calls = 0](const QString &) mutable {
            // Called once the part is made, and again once it is whole.
            if (++calls < 2)
                return;
            sayAndWait("part");
        });
    try {
        if (mode == QLatin1String("save"))
            return save(path, args.value(3).toInt());
        if (mode == QLatin1String("new"))
            return makeNew(path, args.value(3));
        if (mode == QLatin1String("versionup"))
            return versionUp(path, args.value(3).toInt());
        if (mode == QLatin1String("hold"))
            return hold(path);
        if (mode == QLatin1String("saveas"))
            return saveAs(path, args.value(3));
        if (mode == QLatin1String("write"))
            return writeHalf(path);
        if (mode == QLatin1String("ownfile"))
            return ownFile(path);
        if (mode == QLatin1String("convert"))
            return convertOnce(path, args.value(3));
        if (mode == QLatin1String("foreignwrite"))
            return foreignWrite(path);
        if (mode == QLatin1String("foreignonce"))
            return foreignOnce(path, args.value(3));
        if (mode == QLatin1String("foreignspill"))
            return foreignSpill(path);
        if (mode == QLatin1String("foreignlock"))
            return foreignLock(path, args.value(3));
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 3;
    }
    return 64;
}
