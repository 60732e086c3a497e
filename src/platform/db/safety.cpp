#include "platform/db/safety.h"

#include "platform/db/database.h"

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

bool HasHotJournal(const QString &path)
{
    const QFileInfo journal(JournalPathOf(path));
    return journal.isFile() && journal.size() > 0;
}

bool RecoverHotJournal(const QString &path)
{
    if (!HasHotJournal(path))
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
    sqlite3_close_v2(db);
    return rc == SQLITE_OK && !HasHotJournal(path);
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
