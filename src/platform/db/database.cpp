#include "platform/db/database.h"
#include "platform/db/columncheck.h"
#include "platform/db/safety.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace dravin::db {

namespace {

// A prepared statement finalised on every path.
struct Stmt {
    sqlite3_stmt *st = nullptr;
    ~Stmt() { sqlite3_finalize(st); }
};

// A name in lower case as SQLite's NOCASE folds it: ASCII letters only.
QString asciiLower(QString name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = std::as_const(name)[i].unicode();
        if (c >= u'A' && c <= u'Z')
            name[i] = QChar(c + 32);
    }
    return name;
}

QString sqlLiteral(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: return v.toString();
    default: return QLatin1Char('\'') + v.toString().replace(u'\'', QLatin1String("''")) + QLatin1Char('\'');
    }
}

QVariant parseDefault(const QString &text)
{
    if (text.isEmpty() || text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return QVariant();
    if (text.startsWith(u'\'') && text.endsWith(u'\'') && text.size() >= 2)
        return QVariant(text.mid(1, text.size() - 2).replace(QLatin1String("''"), QLatin1String("'")));
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    if (ok)
        return QVariant(n);
    const double d = text.toDouble(&ok);
    if (ok)
        return QVariant(d);
    return QVariant(text);
}

QString checkFor(const FieldDef &f)
{
    const QString c = Database::quoteName(f.name);
    auto ranged = [&](qint64 lo, qint64 hi) {
        return QStringLiteral("CHECK (%1 IS NULL OR (typeof(%1) = 'integer' AND %1 BETWEEN %2 AND %3))")
            .arg(c).arg(lo).arg(hi);
    };
    switch (f.type) {
    case FieldType::Boolean: return QStringLiteral("CHECK (%1 IS NULL OR %1 IN (0, -1))").arg(c);
    case FieldType::Byte: return ranged(0, 255);
    case FieldType::Integer: return ranged(-32768, 32767);
    case FieldType::Long: return ranged(-2147483648LL, 2147483647LL);
    case FieldType::Single:
    case FieldType::Double:
    case FieldType::Currency:
        return QStringLiteral("CHECK (%1 IS NULL OR typeof(%1) IN ('integer', 'real'))").arg(c);
    case FieldType::Text:
        return QStringLiteral("CHECK (%1 IS NULL OR length(%1) <= %2)").arg(c).arg(f.size > 0 ? f.size : 255);
    case FieldType::DateTime:
    case FieldType::Memo: return {};
    }
    return {};
}

QString columnSql(const FieldDef &f)
{
    QString s = Database::quoteName(f.name) + u' ' + f.declaredType();
    if (f.type == FieldType::Text || f.type == FieldType::Memo)
        s += QLatin1String(" COLLATE NOCASE");
    if (!f.defaultValue.isNull() && f.defaultValue.isValid())
        s += QLatin1String(" DEFAULT ") + sqlLiteral(coerceForField(f, f.defaultValue));
    if (f.required)
        s += QLatin1String(" NOT NULL");
    const QString check = checkFor(f);
    if (!check.isEmpty())
        s += u' ' + check;
    return s;
}

} // namespace

QString columnCheckSql(const FieldDef &field) { return checkFor(field); }

Database::~Database() { close(); }

void Database::close()
{
    if (!db_)
        return;
    readDepth_ = 0;
    readPaused_ = false;
    if (readOwnsTrans_) {
        readOwnsTrans_ = false;
        transDepth_ = 0;
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }
    fixed_ = false;
    versionInRead_ = -1;
    schemaInRead_ = -1;
    while (transDepth_ > (batch_ ? 1 : 0)) {
        try { rollback(); } catch (...) { transDepth_ = batch_ ? 1 : 0; }
    }
    if (batch_) {
        // What the batch holds are whole transactions: they are kept.
        try { endBatch(); } catch (...) {}
        transDepth_ = 0;
        batch_ = false;
    }
    flushStatements();
    translations_.clear();
    editableTables_.clear();
    results_.clear();
    objects_.clear();
    txnChangesAtBegin_ = -1;
    followed_.clear();
    rowsReported_ = reportedSeen_ = totalSeen_ = 0;
    failedAfterRows_ = false;
    sqlite3_finalize(dataVersion_);
    dataVersion_ = nullptr;
    sqlite3_finalize(schemaVersion_);
    schemaVersion_ = nullptr;
    tableNamesVersion_ = -1;
    tableNames_.clear();
    triggeredTables_.clear();
    // A statement still leased keeps the engine's connection past this
    // object: its rows are reported to no one.
    sqlite3_update_hook(db_, nullptr, nullptr);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    held_.clear();
}

QString Database::quoteName(const QString &name)
{
    QString n = name;
    if (n.startsWith(u'[') && n.endsWith(u']'))
        n = n.mid(1, n.size() - 2);
    if (n.contains(u'"'))
        n.replace(u'"', QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

ErrorCause CauseOf(const DbError &e)
{
    const int number = e.number();
    if (number <= 0 || number >= 3000)
        return ErrorCause::Other;
    if (number == SQLITE_READONLY_DBMOVED)
        return ErrorCause::Replaced;
    switch (number & 0xff) {
    case SQLITE_READONLY: return ErrorCause::ReadOnly;
    case SQLITE_FULL: return ErrorCause::DiskFull;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return ErrorCause::InUse;
    default: return ErrorCause::Other;
    }
}

namespace {

// Whether the header of the connection's file says WAL mode (its write and
// read versions, bytes 18 and 19, are 2), read through the engine's own
// handle before anything of the file is read: a handle of this tool's own
// would drop, as it closes, the locks other connections of this process
// hold on the file.
bool walHeader(sqlite3 *db)
{
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return false;
    unsigned char header[20] = {};
    return file->pMethods->xRead(file, header, sizeof header, 0) == SQLITE_OK && header[18] == 2 && header[19] == 2;
}

} // namespace

std::unique_ptr<Database> Database::open(const QString &path, OpenMode mode)
{
    if (!QFileInfo::exists(path))
        throw DbError(3024, QStringLiteral("Could not find file '%1'.").arg(path));
    std::unique_ptr<Database> db(new Database);
    db->path_ = path;
    db->readOnly_ = mode == OpenMode::ReadOnly;
    // A connection is used by the thread that opened it only, so SQLite
    // need not lock it on every call.
    int flags = (db->readOnly_ ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db->db_, flags, nullptr);
    // A file in WAL mode with nothing beside it (another program left it
    // closed): a connection that may only read makes the log and its index
    // beside the file and, unable to remove them, leaves them there when it
    // closes.  It is opened as one that may write, which writes nothing
    // (query_only) and, the last to close, takes its empty log and index
    // away: the file is left as it was found.
    // With a journal beside it, the file is left to the connection that
    // only reads: one that may write would roll the journal back.
    if (rc == SQLITE_OK && db->readOnly_ && !QFileInfo::exists(WalPathOf(path)) && !QFileInfo::exists(ShmPathOf(path))
        && !QFileInfo::exists(JournalPathOf(path)) && walHeader(db->db_)) {
        sqlite3_close_v2(db->db_);
        db->db_ = nullptr;
        flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
        rc = sqlite3_open_v2(path.toUtf8().constData(), &db->db_, flags, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db->db_, "PRAGMA query_only = ON", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        const QString msg = db->db_ ? QString::fromUtf8(sqlite3_errmsg(db->db_)) : QStringLiteral("cannot open");
        throw DbError(rc, QStringLiteral("Cannot open '%1': %2").arg(path, msg));
    }
    sqlite3_busy_timeout(db->db_, 2000);
    sqlite3_update_hook(db->db_, &Database::rowChanged, db.get());
    ApplyDefensiveSettings(db->db_);
    // Reading the schema proves the file is a database and not something else.
    char *err = nullptr;
    if (const int read = sqlite3_exec(db->db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &err);
        read != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : "unreadable");
        sqlite3_free(err);
        // Another connection that keeps the file locked makes it no less a
        // database.
        if ((read & 0xff) == SQLITE_BUSY)
            throw DbError(SQLITE_BUSY, QStringLiteral("'%1' is in use by another program: %2").arg(path, msg));
        throw DbError(3343, QStringLiteral("Unrecognized database format '%1': %2").arg(path, msg));
    }
    return db;
}

bool Database::writable() const
{
    return db_ && !readOnly_ && sqlite3_db_readonly(db_, "main") == 0;
}

std::unique_ptr<Database> Database::create(const QString &path)
{
    if (QFileInfo::exists(path))
        throw DbError(3204, QStringLiteral("Database '%1' already exists.").arg(path));
    std::unique_ptr<Database> db(new Database);
    db->path_ = path;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db->db_,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK)
        throw DbError(rc, QStringLiteral("Cannot create '%1'.").arg(path));
    sqlite3_busy_timeout(db->db_, 2000);
    sqlite3_update_hook(db->db_, &Database::rowChanged, db.get());
    ApplyDefensiveSettings(db->db_);
    // Write the header now, so that the file is a database from the start.
    db->execute(QStringLiteral("PRAGMA user_version = 0"));
    char *err = nullptr;
    sqlite3_exec(db->db_, "CREATE TABLE __dravin_init(x); DROP TABLE __dravin_init;", nullptr, nullptr, &err);
    sqlite3_free(err);
    return db;
}

void Database::raise(int rc, const QString &context) const
{
    int code = rc ? rc : (db_ ? sqlite3_errcode(db_) : SQLITE_ERROR);
    // A file another program replaced since it was opened refuses writes as
    // read-only; the engine's extended code tells the two apart.
    if ((code & 0xff) == SQLITE_READONLY && db_ && sqlite3_extended_errcode(db_) == SQLITE_READONLY_DBMOVED)
        code = SQLITE_READONLY_DBMOVED;
    // A statement that failed may have had rows reported that its failure
    // undid: the comparison of the report with the engine's count cannot
    // tell those from rows of a change the engine did not report.
    if (rowsReported_ != reportedSeen_)
        failedAfterRows_ = true;
    QString msg = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("database is closed");
    if (code == SQLITE_INTERRUPT)
        msg = QStringLiteral("The query ran longer than the time allowed for this file and was stopped");
    if (msg.startsWith(QLatin1String("CHECK constraint failed")))
        msg = QStringLiteral("A value does not fit its field (%1)").arg(msg);
    if (!context.isEmpty())
        msg += QStringLiteral(" [%1]").arg(context);
    throw DbError(code, msg);
}

namespace {

// Whether [p, end) holds nothing but blanks, comments and empty statements
// (semicolons): what may follow the one statement of a text.
bool onlyBlanks(const char *p, const char *end)
{
    while (p < end) {
        const char c = *p;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == ';') {
            ++p;
        } else if (c == '-' && p + 1 < end && p[1] == '-') {
            while (p < end && *p != '\n')
                ++p;
        } else if (c == '/' && p + 1 < end && p[1] == '*') {
            p += 2;
            while (p < end && !(*p == '*' && p + 1 < end && p[1] == '/'))
                ++p;
            p = p < end ? p + 2 : end;   // an unclosed comment runs to the end, as the engine reads it
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

sqlite3_stmt *Database::prepare(const QString &sql)
{
    if (!db_)
        throw DbError(3420, QStringLiteral("The database is closed."));
    sqlite3_stmt *st = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(db_, utf8.constData(), utf8.size(), &st, &tail);
    ++stats_.prepared;
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        raise(rc, sql);
    }
    // The engine compiles the first statement of a text only: a second one
    // would never run while the call reported success.
    if (tail && !onlyBlanks(tail, utf8.constData() + utf8.size())) {
        sqlite3_finalize(st);
        throw DbError(kSecondStatementError,
                      QStringLiteral("Characters found after end of SQL statement. [%1]").arg(sql));
    }
    if (!onlyReads(st, sql))
        wrote();
    return st;
}

bool Database::onlyReads(sqlite3_stmt *st, const QString &sql)
{
    if (!st || !sqlite3_stmt_readonly(st))
        return false;
    // Transaction control, ATTACH and DETACH count as read-only for SQLite,
    // yet a rollback or another attached file changes what a query gives.
    int i = 0;
    while (i < sql.size() && sql[i].isSpace())
        ++i;
    for (const char *k : {"ROLLBACK", "ATTACH", "DETACH"})
        if (QStringView(sql).mid(i, qstrlen(k)).compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

void Database::wrote()
{
    ++writes_;
    results_.clear();
    resultRows_ = 0;
    // Objects made from the file are not dropped here: each is refused by
    // its stamp at its next use if the file changed, and one kept from
    // before a write transaction serves that transaction until it changes
    // something.
}

void Database::rowChanged(void *self, int, const char *database, const char *table, long long)
{
    // Called for every row written: a count, and a look at the few names
    // followed only.
    auto *db = static_cast<Database *>(self);
    // Rows the engine counted since the last look beyond the rows reported
    // are a change it did not report row by row (a table emptied whole, a
    // table without row ids): seen here, before this row is counted, so that
    // rows reported and then undone (a statement that fails) cannot stand in
    // for them.  Rows of the running statement are reported before the
    // engine counts them, never after.
    const qint64 total = sqlite3_total_changes64(db->db_);
    if (total - db->totalSeen_ > db->rowsReported_ - db->reportedSeen_) {
        ++db->unreported_;
        db->totalSeen_ = total;
        db->reportedSeen_ = db->rowsReported_;
    }
    ++db->rowsReported_;
    for (Followed &f : db->followed_)
        if (sqlite3_stricmp(table, f.name.constData()) == 0 && std::strcmp(database, "main") == 0)
            ++f.changes;
}

Database::Stamp Database::stamp(const QStringList &tables)
{
    Stamp s;
    // Reading the data version begins a read of the file: only then does
    // the engine notice another connection's commit and count it with the
    // file's changes.  The count itself covers this connection's own
    // commits too, which the data version leaves out.
    s.othersCommits = dataVersion();
    // Rows the engine counted as changed but did not report one by one (a
    // table emptied whole, a table without row ids), or reported rows of a
    // statement that failed, since the last comparison.  Each direction is
    // counted on its own: the rows counted beyond those reported were looked
    // at before each row reported too (rowChanged), so a failing statement's
    // rows do not balance a change that was not reported.
    const qint64 total = sqlite3_total_changes64(db_);
    const qint64 counted = total - totalSeen_;
    const qint64 reported = rowsReported_ - reportedSeen_;
    if (counted != reported || failedAfterRows_)
        ++unreported_;
    totalSeen_ = total;
    reportedSeen_ = rowsReported_;
    failedAfterRows_ = false;
    s.unreported = unreported_;
    if (tables.isEmpty()) {
        sqlite3_file_control(db_, "main", SQLITE_FCNTL_DATA_VERSION, &s.fileChanges);
        return s;
    }
    s.byTables = true;
    try {
        s.schema = schemaVersion();
    } catch (const DbError &) {
        s.schema = -1;
    }
    for (const QString &table : tables) {
        const QByteArray name = table.toUtf8().toLower();
        auto it = std::find_if(followed_.begin(), followed_.end(), [&](const Followed &f) { return f.name == name; });
        if (it == followed_.end()) {
            followed_.push_back(Followed{name, 0});
            it = followed_.end() - 1;
        }
        s.tableChanges += it->changes;
    }
    return s;
}

bool Database::Stamp::holds(const Stamp &now) const
{
    if (!byTables)
        return !now.byTables && fileChanges == now.fileChanges;
    return now.byTables && schema >= 0 && schema == now.schema && othersCommits == now.othersCommits
           && unreported == now.unreported && tableChanges == now.tableChanges;
}

namespace {

// Whether the connection uses no database besides its main file: a
// temporary table may stand in front of a table of the file, and the
// changes of another file attached are not the main file's, so the stamp
// does not follow them.
bool usesOnlyMainFile(sqlite3 *db)
{
    // Asked at every use of a kept object, so the engine's own list of its
    // databases is read without a statement where the engine offers it.
#if SQLITE_VERSION_NUMBER >= 3039000
    // Index 0 is the main file and 1 the temporary database; any other is
    // a file attached.  The temporary database has no file until the
    // engine opens it.
    if (sqlite3_db_name(db, 2) != nullptr)
        return false;
    if (sqlite3_db_filename(db, "temp") == nullptr)
        return true;
#else
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA database_list", -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            return false;
        }
        int attached = 0;
        bool temp = false;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const auto *name = reinterpret_cast<const char *>(sqlite3_column_text(st, 1));
            if (qstrcmp(name, "temp") == 0)
                temp = true;
            else if (qstrcmp(name, "main") != 0)
                ++attached;
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE || attached > 0)
            return false;
        if (!temp)
            return true;
    }
#endif
    // The engine opens the temporary database for its own use too (to
    // rename a table, say): only a table, view or trigger in it counts.
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM temp.sqlite_master LIMIT 1", -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return false;
    }
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

// Whether an object made from the file can be kept for the callers that
// come next.  Not while the connection holds a write transaction: a
// rollback, to a savepoint too, may undo what the connection changed there
// (through the layer or the engine directly) without a trace, and the
// count of the file's changes sees it only once it commits; an object kept
// from before the transaction serves again once it ended, if its stamp
// still holds.  Nor while the connection uses a database besides its main
// file.
bool keepsObjects(sqlite3 *db)
{
    return sqlite3_txn_state(db, nullptr) != SQLITE_TXN_WRITE && usesOnlyMainFile(db);
}

} // namespace

bool Database::givesObjects()
{
    if (sqlite3_txn_state(db_, nullptr) != SQLITE_TXN_WRITE)
        return keepsObjects(db_);
    // Inside a write transaction of this layer that has changed nothing yet
    // the file stands as it stood when the transaction began (the engine
    // noticed any other connection's commit then, and the stamp counts
    // it); a change of a row counts in the engine's total even if a
    // rollback to a savepoint undid it, and a change of the schema moves
    // its version.
    if (txnChangesAtBegin_ < 0 || batch_ || sqlite3_total_changes64(db_) != txnChangesAtBegin_)
        return false;
    if (schemaVersion() != txnSchemaAtBegin_)
        return false;
    return usesOnlyMainFile(db_);
}

std::shared_ptr<const void> Database::findKept(const QString &key, const std::type_info &type,
                                               const QStringList &tables, const Stamp &now,
                                               std::shared_ptr<const void> *stale)
{
    const auto it = objects_.find(key);
    if (it == objects_.end())
        return nullptr;
    if (!givesObjects())
        return nullptr;
    if (*it->type != type || it->tables != tables || !it->made.holds(now)) {
        if (stale && *it->type == type)
            *stale = std::move(it->object);
        objects_.erase(it);
        return nullptr;
    }
    return it->object;
}

void Database::keepObject(const QString &key, const std::type_info &type, const QStringList &tables,
                          const Stamp &made, std::shared_ptr<const void> object)
{
    if (!keepsObjects(db_))
        return;
    // Stamped with where the file stood before the object was made: a
    // change while it was made shows as a change at the next use.
    objects_.insert(key, KeptEntry{std::move(object), &type, tables, made});
}

std::shared_ptr<const Database::Result> Database::keptResult(const QString &key)
{
    const auto it = results_.constFind(key);
    if (it == results_.constEnd())
        return nullptr;
    const Result &r = **it;
    if (r.writes != writes_ || r.changes != sqlite3_total_changes64(db_) || r.version != dataVersion()) {
        results_.erase(it);
        return nullptr;
    }
    return *it;
}

void Database::keepResult(const QString &key, Result result)
{
    // Small look-up tables are what gets read again and again; a large
    // result is not kept, and the kept ones stay within a bound.
    constexpr int kMaxRows = 20000;
    if (!keepResults_ || result.rows.size() > kMaxRows / 4)
        return;
    if (resultRows_ + result.rows.size() > kMaxRows || results_.size() >= 256) {
        results_.clear();
        resultRows_ = 0;
    }
    result.writes = writes_;
    result.changes = sqlite3_total_changes64(db_);
    result.version = dataVersion();
    resultRows_ += result.rows.size();
    results_.insert(key, std::make_shared<const Result>(std::move(result)));
}

namespace {

// At most this many statements stay prepared; beyond, the idle ones go.
constexpr int kStatementCacheSize = 256;
// At most this many translated texts are remembered.
constexpr int kTextCacheSize = 1024;

// Statements that change the schema (or what names mean) are not kept: once
// they ran, every kept statement is prepared anew.  Pragmas are not kept
// either, since some compile what they report into the statement.
bool changesSchema(const QString &sql)
{
    int i = 0;
    while (i < sql.size() && sql[i].isSpace())
        ++i;
    int j = i;
    while (j < sql.size() && sql[j].isLetter())
        ++j;
    const QStringView word = QStringView(sql).mid(i, j - i);
    for (const char *k : {"CREATE", "DROP", "ALTER", "ATTACH", "DETACH", "PRAGMA", "VACUUM", "REINDEX"})
        if (word.compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

CachedStatement Database::statement(const QString &sql)
{
    if (!db_)
        throw DbError(3420, QStringLiteral("The database is closed."));
    if (changesSchema(sql)) {
        // Whatever was prepared may read another schema after this runs.
        flushStatements();
        defs_.clear();
        editableTables_.clear();
        tableNamesVersion_ = -1;
        schemaInRead_ = -1;
        CachedStatement s(*this, sql, prepare(sql), false);
        beforeRun(onlyReads(s.get(), sql));
        return s;
    }
    auto it = statements_.find(sql);
    if (it != statements_.end()) {
        if (!it->inUse) {
            it->inUse = true;
            ++stats_.reused;
            if (!it->reads)
                wrote();
            const bool reads = it->reads;
            CachedStatement s(*this, sql, it->st, true);
            beforeRun(reads);
            return s;
        }
        // The same text is being stepped already (a nested use): a statement
        // of its own for this use.
        CachedStatement s(*this, sql, prepare(sql), false);
        beforeRun(onlyReads(s.get(), sql));
        return s;
    }
    if (statements_.size() >= kStatementCacheSize) {
        for (auto e = statements_.begin(); e != statements_.end();) {
            if (e->inUse) {
                ++e;
            } else {
                sqlite3_finalize(e->st);
                e = statements_.erase(e);
            }
        }
    }
    sqlite3_stmt *st = prepare(sql);
    const bool reads = onlyReads(st, sql);
    statements_.insert(sql, CacheEntry{st, true, reads});
    CachedStatement s(*this, sql, st, true);
    beforeRun(reads);
    return s;
}

void Database::beforeRun(bool reads)
{
    if (!reads) {
        if (!readOwnsTrans_)
            return;
        // The write commits on its own, as it would without the read; the
        // read has nothing to keep.
        if (!sqlite3_get_autocommit(db_))
            execute(QStringLiteral("COMMIT"));
        readOwnsTrans_ = false;
        transDepth_ = 0;
        forgetReadVersions();
        readPaused_ = true;
    } else if (readPaused_) {
        readPaused_ = false;
        resumeRead();
    }
}

bool Database::versionsHeld() const
{
    return fixed_ || (readOwnsTrans_ && !sqlite3_get_autocommit(db_));
}

void Database::forgetReadVersions()
{
    if (fixed_)
        return;
    versionInRead_ = -1;
    schemaInRead_ = -1;
}

void Database::release(const QString &key, sqlite3_stmt *st, bool cached)
{
    if (cached) {
        auto it = statements_.find(key);
        if (it != statements_.end() && it->st == st) {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
            it->inUse = false;
            return;
        }
    }
    sqlite3_finalize(st);
}

void Database::flushStatements()
{
    // Statements in use stay with their lease, which finalizes them.
    for (const CacheEntry &e : std::as_const(statements_))
        if (!e.inUse)
            sqlite3_finalize(e.st);
    statements_.clear();
}

qint64 Database::dataVersion()
{
    if (!db_)
        throw DbError(3420, QStringLiteral("The database is closed."));
    const bool held = versionsHeld();
    if (held && versionInRead_ >= 0)
        return versionInRead_;
    if (!dataVersion_)
        dataVersion_ = prepare(QStringLiteral("PRAGMA data_version"));
    qint64 v = -1;
    if (sqlite3_step(dataVersion_) == SQLITE_ROW)
        v = sqlite3_column_int64(dataVersion_, 0);
    sqlite3_reset(dataVersion_);
    // Reading the version took the read transaction's shared lock: until it
    // ends, no other connection commits.
    versionInRead_ = held ? v : -1;
    return v;
}

StatementStats Database::statementStats() const
{
    StatementStats s = stats_;
    s.cached = statements_.size();
    return s;
}

CachedStatement::~CachedStatement()
{
    if (st_)
        db_->release(key_, st_, cached_);
}

QString Database::translated(const QString &jetSql)
{
    const auto it = translations_.constFind(jetSql);
    if (it != translations_.constEnd())
        return *it;
    if (translations_.size() >= kTextCacheSize)
        translations_.clear();
    const QString sql = translateSql(jetSql);
    translations_.insert(jetSql, sql);
    return sql;
}

void Database::bind(sqlite3_stmt *st, const QVariantList &params)
{
    const int count = sqlite3_bind_parameter_count(st);
    if (count != params.size())
        throw DbError(3061, QStringLiteral("Expected %1 parameters, got %2.").arg(count).arg(params.size()));
    for (int i = 0; i < params.size(); ++i)
        bindValue(st, i + 1, params[i]);
}

void Database::bindValue(sqlite3_stmt *st, int index, const QVariant &v)
{
    int rc = SQLITE_OK;
    if (v.typeId() == QMetaType::Int) {
        rc = sqlite3_bind_int(st, index, *static_cast<const int *>(v.constData()));
    } else if (v.isNull() || !v.isValid()) {
        rc = sqlite3_bind_null(st, index);
    } else {
        switch (v.typeId()) {
        case QMetaType::Bool: rc = sqlite3_bind_int(st, index, v.toBool() ? -1 : 0); break;
        case QMetaType::Int: rc = sqlite3_bind_int(st, index, *static_cast<const int *>(v.constData())); break;
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::UChar:
        case QMetaType::SChar:
        case QMetaType::Char: rc = sqlite3_bind_int64(st, index, v.toLongLong()); break;
        case QMetaType::Double:
        case QMetaType::Float: rc = sqlite3_bind_double(st, index, v.toDouble()); break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob(st, index, b.constData(), b.size(), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray t = v.toString().toUtf8();
            rc = sqlite3_bind_text(st, index, t.constData(), t.size(), SQLITE_TRANSIENT);
        }
        }
    }
    if (rc != SQLITE_OK)
        raise(rc);
}

int Database::execute(const QString &sql, const QVariantList &params)
{
    const QString sqlite = translated(sql);
    CachedStatement s = statement(sqlite);
    bind(s.get(), params);
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        raise(rc, sqlite);
    return sqlite3_changes(db_);
}

QVariant Database::scalar(const QString &sql, const QVariantList &params)
{
    const QString sqlite = translated(sql);
    CachedStatement s = statement(sqlite);
    sqlite3_stmt *st = s.get();
    bind(st, params);
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE)
        return QVariant();
    if (rc != SQLITE_ROW)
        raise(rc, sqlite);
    switch (sqlite3_column_type(st, 0)) {
    case SQLITE_INTEGER: return QVariant(static_cast<qlonglong>(sqlite3_column_int64(st, 0)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, 0));
    case SQLITE_NULL: return QVariant();
    default:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)),
                                          sqlite3_column_bytes(st, 0)));
    }
}

void Database::beginRead()
{
    if (!db_)
        throw DbError(3420, QStringLiteral("The database is closed."));
    // A file whose read lock is kept cannot change: a transaction would
    // hold nothing more.
    if (fixed_ || readDepth_ > 0 || transDepth_ > 0 || !sqlite3_get_autocommit(db_)) {
        ++readDepth_;
        return;
    }
    execute(QStringLiteral("BEGIN"));
    ++readDepth_;
    transDepth_ = 1;
    readOwnsTrans_ = true;
    forgetReadVersions();
}

void Database::endRead()
{
    if (readDepth_ <= 0 || --readDepth_ > 0)
        return;
    readPaused_ = false;
    if (!readOwnsTrans_)
        return;
    readOwnsTrans_ = false;
    forgetReadVersions();
    transDepth_ = 0;
    if (!sqlite3_get_autocommit(db_))
        execute(QStringLiteral("COMMIT"));
}

bool Database::keepReadLock()
{
    if (!db_ || !readOnly_)
        return false;
    if (fixed_)
        return true;
    try {
        // Readers of a write-ahead log do not keep writers out.
        if (scalar(QStringLiteral("PRAGMA journal_mode")).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive)
            == 0)
            return false;
    } catch (const DbError &) {
        return false;
    }
    execute(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    try {
        // The first read takes the shared lock, which stays from here on.
        const qint64 schema = schemaVersion();
        fixed_ = true;
        schemaInRead_ = schema;
        versionInRead_ = -1;
    } catch (const DbError &) {
        return false;
    }
    return true;
}

// A write transaction never hides inside a read one: the read ends before it
// begins and starts again after it ended, so that the write is committed
// (or refused) when its owner commits it.
void Database::beginTrans()
{
    if (readOwnsTrans_) {
        execute(QStringLiteral("COMMIT"));
        readOwnsTrans_ = false;
        forgetReadVersions();
        transDepth_ = 0;
    }
    // A read ended by a write begins again when this transaction ends.
    readPaused_ = false;
    if (transDepth_ == 0) {
        txnChangesAtBegin_ = -1;
        execute(QStringLiteral("BEGIN IMMEDIATE"));
    } else
        execute(QStringLiteral("SAVEPOINT dravin_sp%1").arg(transDepth_));
    ++transDepth_;
}

void Database::watchChanges()
{
    if (!db_ || transDepth_ != 1 || batch_ || readOwnsTrans_ || sqlite3_txn_state(db_, nullptr) != SQLITE_TXN_WRITE)
        return;
    txnSchemaAtBegin_ = schemaVersion();
    txnChangesAtBegin_ = sqlite3_total_changes64(db_);
}

bool Database::beginBatch()
{
    if (!db_)
        throw DbError(3420, QStringLiteral("The database is closed."));
    if (batch_ || transactionDepth() > 0)
        return false;
    beginTrans();
    batch_ = true;
    return true;
}

void Database::commitBatch()
{
    finishBatch(true);
}

void Database::endBatch()
{
    finishBatch(false);
}

void Database::finishBatch(bool goOn)
{
    if (!batch_)
        return;
    // A transaction left open inside the batch is not part of what it keeps.
    while (transDepth_ > 1)
        rollback();
    txnChangesAtBegin_ = -1;
    try {
        execute(QStringLiteral("COMMIT"));
        if (goOn) {
            execute(QStringLiteral("BEGIN IMMEDIATE"));
            return;
        }
    } catch (const DbError &) {
        batch_ = false;
        transDepth_ = 0;
        defs_.clear();
        editableTables_.clear();
        tableNamesVersion_ = -1;
        wrote();
        if (!sqlite3_get_autocommit(db_))
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        resumeRead();
        throw;
    }
    batch_ = false;
    transDepth_ = 0;
    resumeRead();
}

void Database::resumeRead()
{
    readPaused_ = false;
    if (fixed_ || transDepth_ != 0 || readDepth_ <= 0 || !sqlite3_get_autocommit(db_))
        return;
    execute(QStringLiteral("BEGIN"));
    transDepth_ = 1;
    readOwnsTrans_ = true;
    forgetReadVersions();
}

void Database::commitTrans()
{
    if (transDepth_ <= (batch_ ? 1 : 0) || readOwnsTrans_)
        throw DbError(3034, QStringLiteral("Commit without a transaction."));
    if (transDepth_ == 1) {
        txnChangesAtBegin_ = -1;
        execute(QStringLiteral("COMMIT"));
    } else {
        execute(QStringLiteral("RELEASE dravin_sp%1").arg(transDepth_ - 1));
    }
    --transDepth_;
    if (transDepth_ == 0)
        resumeRead();
}

void Database::rollback()
{
    if (transDepth_ <= (batch_ ? 1 : 0) || readOwnsTrans_)
        throw DbError(3034, QStringLiteral("Rollback without a transaction."));
    --transDepth_;
    if (transDepth_ == 0)
        txnChangesAtBegin_ = -1;
    // Table definitions may have changed inside the transaction.
    defs_.clear();
    editableTables_.clear();
    tableNamesVersion_ = -1;
    wrote();
    if (transDepth_ == 0) {
        if (!sqlite3_get_autocommit(db_))
            execute(QStringLiteral("ROLLBACK"));
        resumeRead();
    } else {
        execute(QStringLiteral("ROLLBACK TO dravin_sp%1").arg(transDepth_));
        execute(QStringLiteral("RELEASE dravin_sp%1").arg(transDepth_));
    }
}

QStringList Database::tableNames()
{
    QStringList names;
    auto rs = openRecordset(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid"));
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        names << rs->value(0).toString();
    return names;
}

qint64 Database::schemaVersion()
{
    // While no other connection can change the file, the version read
    // first holds.
    const bool held = versionsHeld();
    if (held && schemaInRead_ >= 0)
        return schemaInRead_;
    // Asking for the version reads the file's header, not the schema table.
    if (!schemaVersion_)
        schemaVersion_ = prepare(QStringLiteral("PRAGMA schema_version"));
    const int rc = sqlite3_step(schemaVersion_);
    const qint64 version = rc == SQLITE_ROW ? sqlite3_column_int64(schemaVersion_, 0) : -1;
    sqlite3_reset(schemaVersion_);
    if (rc != SQLITE_ROW)
        raise(rc, QStringLiteral("PRAGMA schema_version"));
    schemaInRead_ = held ? version : -1;
    return version;
}

bool Database::tableExists(const QString &table)
{
    if (!db_)
        throw DbError(3420, QStringLiteral("The database is closed."));
    return tableExistsAt(table, schemaVersion());
}

bool Database::tableExistsAt(const QString &table, qint64 version)
{
    // The names are read from the schema once per schema version.
    if (version != tableNamesVersion_) {
        // The tables that have triggers come with the same pass, so that a
        // table's definition does not scan the schema again for them.
        // Only the name a row is kept by is made a text: a site file has a
        // table per program.
        QSet<QString> names, triggered;
        const QString sql = QStringLiteral(
            "SELECT type = 'table', name, tbl_name FROM sqlite_master WHERE type IN ('table', 'trigger')");
        CachedStatement s = statement(sql);
        sqlite3_stmt *st = s.get();
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const bool table = sqlite3_column_int(st, 0) != 0;
            const int column = table ? 1 : 2;
            const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, column)),
                                                   sqlite3_column_bytes(st, column));
            if (table)
                names.insert(asciiLower(name));
            else
                triggered.insert(asciiLower(name));
        }
        if (rc != SQLITE_DONE)
            raise(rc, sql);
        tableNames_ = std::move(names);
        triggeredTables_ = std::move(triggered);
        tableNamesVersion_ = version;
    }
    // Without regard to case, as the engine finds a table by its name.
    return tableNames_.contains(asciiLower(table));
}

std::optional<TableDef> Database::tableDef(const QString &table, const QString &schema)
{
    auto info = readTableInfo(table, schema);
    if (!info)
        return std::nullopt;
    return std::move(info->def);
}

std::optional<Database::TableInfo> Database::readTableInfo(const QString &table, const QString &schema,
                                                           qint64 version)
{
    // Without a schema, the file's own tables (as tableExists).
    const QString in = schema.isEmpty() ? QString() : quoteName(schema) + u'.';
    if (schema.isEmpty() ? !(version >= 0 ? tableExistsAt(table, version) : tableExists(table))
                         : scalar(QStringLiteral("SELECT count(*) FROM %1sqlite_master WHERE type = 'table' AND name = ? "
                                                 "COLLATE NOCASE")
                                      .arg(in),
                                  {table}).toInt() == 0)
        return std::nullopt;
    TableInfo info;
    TableDef &def = info.def;
    def.name = table;
    bool plain = true;
    bool rowNumberKey = false;
    Stmt s{prepare(QStringLiteral("PRAGMA %1table_info(%2)").arg(in, quoteName(table)))};
    QVector<QPair<int, QString>> pk;
    while (sqlite3_step(s.st) == SQLITE_ROW) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.st, 1)));
        const QString type = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.st, 2)));
        auto f = FieldDef::fromDeclared(name, type);
        FieldDef field = f ? *f : FieldDef{name, FieldType::Memo, 0, {}, false};
        // A field of another type, or a date (stored as text or number
        // alike), reads back in a form only SQLite knows.
        if (!f || field.type == FieldType::DateTime)
            plain = false;
        field.required = sqlite3_column_int(s.st, 3) != 0;
        if (sqlite3_column_type(s.st, 4) != SQLITE_NULL) {
            const QString text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.st, 4)));
            field.defaultValue = parseDefault(text);
            // Only a quoted text or a number is a plain default; an
            // expression gives what SQLite computes.
            if (field.defaultValue.typeId() == QMetaType::QString && !text.startsWith(u'\''))
                plain = false;
        }
        const int pkPos = sqlite3_column_int(s.st, 5);
        if (pkPos > 0) {
            pk.append({pkPos, name});
            rowNumberKey = type.trimmed().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
        }
        def.fields.append(field);
    }
    std::sort(pk.begin(), pk.end());
    for (const auto &p : pk)
        def.primaryKey << p.second;
    // A key of one field declared INTEGER is the row's own number, which
    // SQLite fills in.
    if (pk.size() == 1 && rowNumberKey)
        plain = false;
    // The file's own triggers were listed with its table names (tableExists
    // above, on this schema version); an attached database is asked.
    if (plain && (schema.isEmpty() ? triggeredTables_.contains(asciiLower(table))
                                   : scalar(QStringLiteral("SELECT count(*) FROM %1sqlite_master WHERE type = 'trigger' "
                                                           "AND tbl_name = ? COLLATE NOCASE").arg(in),
                                            {table}).toInt() > 0))
        plain = false;
    info.plainInserts = plain;
    return info;
}

std::shared_ptr<const Database::TableInfo> Database::tableInfo(const QString &table)
{
    if (!db_)
        throw DbError(3420, QStringLiteral("The database is closed."));
    // Definitions kept from another schema version (another connection
    // changed the schema meanwhile) are read again.
    const qint64 version = schemaVersion();
    if (version != defsVersion_) {
        defs_.clear();
        defsVersion_ = version;
    }
    const QString key = table.toLower();
    auto it = defs_.find(key);
    if (it == defs_.end()) {
        auto info = readTableInfo(table, QString(), version);
        if (!info)
            return nullptr;
        it = defs_.insert(key, std::make_shared<const TableInfo>(std::move(*info)));
    }
    return *it;
}

const TableDef *Database::cachedDef(const QString &table)
{
    const auto info = tableInfo(table);
    return info ? &info->def : nullptr;
}

void Database::createTable(const TableDef &def)
{
    QStringList cols;
    for (const FieldDef &f : def.fields)
        cols << columnSql(f);
    if (!def.primaryKey.isEmpty()) {
        QStringList pk;
        for (const QString &k : def.primaryKey)
            pk << quoteName(k);
        cols << QStringLiteral("PRIMARY KEY (%1)").arg(pk.join(QLatin1String(", ")));
    }
    execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteName(def.name), cols.join(QLatin1String(", "))));
    int n = 0;
    for (const QStringList &index : def.indexes) {
        QStringList parts;
        for (const QString &k : index)
            parts << quoteName(k);
        execute(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                    .arg(quoteName(QStringLiteral("%1_ix%2").arg(def.name).arg(++n)), quoteName(def.name),
                         parts.join(QLatin1String(", "))));
    }
    forgetDef(def.name);
}

void Database::dropTable(const QString &table)
{
    execute(QStringLiteral("DROP TABLE %1").arg(quoteName(table)));
    forgetDef(table);
}

void Database::addField(const QString &table, const FieldDef &field)
{
    execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoteName(table), columnSql(field)));
    forgetDef(table);
}

void Database::dropField(const QString &table, const QString &field)
{
    execute(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(quoteName(table), quoteName(field)));
    forgetDef(table);
}

ReadTransactions::ReadTransactions(std::initializer_list<std::unique_ptr<Database> *> files)
{
    for (std::unique_ptr<Database> *file : files) {
        Database *db = file ? file->get() : nullptr;
        if (!db || !db->isOpen())
            continue;
        try {
            db->beginRead();
            held_.push_back({file, db});
        } catch (const DbError &) {
            // Read statement by statement, as without it.
        }
    }
}

ReadTransactions::~ReadTransactions()
{
    for (const auto &[file, db] : held_) {
        if (file->get() != db || !db->isOpen())
            continue;
        try {
            db->endRead();
        } catch (...) {
        }
    }
}

bool Database::integrityOk(bool constraints) { return integrityProblem(constraints).isEmpty(); }

QString Database::integrityProblem(bool constraints)
{
    if (!constraints && db_)
        sqlite3_exec(db_, "PRAGMA ignore_check_constraints = 1", nullptr, nullptr, nullptr);
    QString problem;
    try {
        // One finding is enough to refuse the file.
        const QString found = scalar(QStringLiteral("PRAGMA quick_check(1)")).toString();
        if (found != QLatin1String("ok"))
            problem = found.isEmpty() ? QStringLiteral("The integrity check found a fault.") : found;
    } catch (const DbError &e) {
        // A check stopped by the connection's time limit found nothing.
        if (e.number() == kTimeLimitError) {
            if (!constraints && db_)
                sqlite3_exec(db_, "PRAGMA ignore_check_constraints = 0", nullptr, nullptr, nullptr);
            throw;
        }
        problem = e.text();
    }
    // Writes of this connection are checked again from here on.
    if (!constraints && db_)
        sqlite3_exec(db_, "PRAGMA ignore_check_constraints = 0", nullptr, nullptr, nullptr);
    return problem;
}

} // namespace dravin::db
