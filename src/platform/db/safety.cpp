#include "platform/db/safety.h"

#include "platform/db/database.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace dravin::db {

void ApplyDefensiveSettings(sqlite3 *db)
{
    if (!db)
        return;
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
}

QString JournalPathOf(const QString &path) { return path + QStringLiteral("-journal"); }

bool HasJournal(const QString &path) { return QFileInfo::exists(JournalPathOf(path)); }

bool RecoverHotJournal(const QString &path)
{
    if (!HasJournal(path))
        return true;
    // The engine rolls a hot journal back on the first read of a connection
    // that may write; a read-only connection cannot and reports the file as
    // unreadable instead.
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        ApplyDefensiveSettings(db);
        sqlite3_busy_timeout(db, 2000);
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    // A journal still there is one the engine does not count as hot: the
    // crash came before its header was complete, so no page of the file had
    // been written yet.  It is of no use; it goes while an exclusive lock
    // makes sure that no writer is using it.
    if (rc == SQLITE_OK && HasJournal(path)) {
        rc = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) {
            QFile::remove(JournalPathOf(path));
            rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
    }
    sqlite3_close_v2(db);
    return rc == SQLITE_OK && !HasJournal(path);
}

void KeepReadLock(Database &db)
{
    if (db.isOpen() && db.readOnly())
        db.execute(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
}

QStringList TablesWithTriggers(Database &db)
{
    QStringList tables;
    auto rs = db.openRecordset(
        QStringLiteral("SELECT DISTINCT tbl_name FROM sqlite_master WHERE type = 'trigger' ORDER BY tbl_name"));
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        tables << rs->value(0).toString();
    return tables;
}

} // namespace dravin::db
