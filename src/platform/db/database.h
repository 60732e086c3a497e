// A small database layer over SQLite with the verbs the range code is written
// in: open a dynaset from SQL text, move through it, find rows by a criteria,
// edit, add, update, delete, execute, and table definitions with typed fields.
//
// Field types are those of the program databases: byte, 16-bit, 32-bit, text
// of n characters, yes/no, ...  Tables are created with CHECK constraints so
// that a value that does not fit its field is refused with an error instead of
// being stored, whichever path writes it.  Text columns compare without regard
// to case.  Values from outside are bound as parameters, never pasted in SQL.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QHash>
#include <QSet>

#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <typeinfo>
#include <vector>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

namespace dravin::db {

// An error of the database layer: number and text, as the windows report it.
class DbError : public std::runtime_error {
public:
    DbError(int number, const QString &text)
        : std::runtime_error(text.toStdString()), number_(number), text_(text) {}
    int number() const { return number_; }
    const QString &text() const { return text_; }

private:
    int number_;
    QString text_;
};

// The error of a text that holds more than one statement: the engine would
// run the first one alone.  Every statement of the layer is refused so.
constexpr int kSecondStatementError = 3142;

// The causes of an error of the engine that the user can act on.  The
// engine's errors carry its result codes, all below 3000; the layer's own
// numbers (3000 and up, and 0) say nothing of these causes.
enum class ErrorCause {
    Other,
    ReadOnly,   // the file cannot be written where it is: it, its folder or its medium is read-only, or the user may not write it
    DiskFull,
    InUse,      // another connection holds the file's lock
    Replaced,   // another file was put in the file's place (renamed over it) since this connection opened it
};
ErrorCause CauseOf(const DbError &e);

enum class FieldType {
    Boolean,   // yes/no: True is -1, False 0
    Byte,      // unsigned 8-bit
    Integer,   // signed 16-bit
    Long,      // signed 32-bit
    Single,
    Double,
    Currency,
    DateTime,
    Text,      // text of at most `size` characters
    Memo,      // long text
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;                 // characters, for Text
    QVariant defaultValue;        // Null: no default
    bool required = false;

    // The declared SQL type that carries the field type in the file.
    QString declaredType() const;
    // Parse a declared type back; std::nullopt for a type this layer does not know.
    static std::optional<FieldDef> fromDeclared(const QString &name, const QString &declared);
};

struct TableDef {
    QString name;
    QVector<FieldDef> fields;
    QStringList primaryKey;      // field names; empty for none
    QVector<QStringList> indexes; // further non-unique indexes
};

// Checks a value against a field's type; returns the value as it will be
// stored (Booleans become -1/0, numbers their integer form) or throws DbError.
QVariant coerceForField(const FieldDef &field, const QVariant &value);

// The number a value holds when it is held as a whole-number type (8, 16,
// 32 or 64 bits, signed, or unsigned up to 32 bits); none for any other
// value (a text, a real, a Boolean, an invalid value), whatever it reads as.
std::optional<qint64> wholeNumberOf(const QVariant &value);

// Translates the Jet dialect the procedures are written in into SQLite SQL:
// "DELETE * FROM", bare numeric table names, like '102*' wildcards, True and
// False.  Literals in quotes are left as they are (except wildcards in like).
QString translateSql(const QString &jetSql);

class Recordset;
class Database;

// A prepared statement lent by a connection's statement cache.  When the
// lease ends the statement is reset and its parameters cleared, ready for the
// next use of the same SQL text; a statement the cache no longer holds (a
// schema change flushed it meanwhile, or it was made beside a cached one
// still in use) is finalized instead.
class CachedStatement {
public:
    CachedStatement(Database &db, const QString &key, sqlite3_stmt *st, bool cached)
        : db_(&db), key_(key), st_(st), cached_(cached) {}
    CachedStatement(CachedStatement &&other) noexcept
        : db_(other.db_), key_(std::move(other.key_)), st_(other.st_), cached_(other.cached_)
    {
        other.st_ = nullptr;
    }
    CachedStatement(const CachedStatement &) = delete;
    CachedStatement &operator=(const CachedStatement &) = delete;
    CachedStatement &operator=(CachedStatement &&) = delete;
    ~CachedStatement();
    sqlite3_stmt *get() const { return st_; }

private:
    Database *db_;
    QString key_;
    sqlite3_stmt *st_;
    bool cached_;
};

// How the statement cache of a connection has been used since it opened.
struct StatementStats {
    qint64 prepared = 0;   // statements compiled by SQLite
    qint64 reused = 0;     // uses served by a statement prepared before
    int cached = 0;        // statements the cache holds now
};

class Database {
public:
    enum class OpenMode { ReadWrite, ReadOnly };

    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens an existing file; throws DbError when it is missing or not a database.
    static std::unique_ptr<Database> open(const QString &path, OpenMode mode = OpenMode::ReadWrite);
    // Creates a new, empty file; throws when the file exists.
    static std::unique_ptr<Database> create(const QString &path);

    const QString &path() const { return path_; }
    bool readOnly() const { return readOnly_; }
    // Whether the connection may write the file: false for a read-only
    // connection, and for one asked to write a file that the engine could
    // open for reading only (the file or its folder cannot be written).
    bool writable() const;
    void close();
    bool isOpen() const { return db_ != nullptr; }

    // Opens a dynaset of the rows a query gives, in the query's order
    // ("table order" is insertion order).  `params` bind the ? placeholders.
    std::unique_ptr<Recordset> openRecordset(const QString &sql, const QVariantList &params = {});

    // Runs a statement; returns the number of rows changed.  A text holding
    // more than one statement (anything but blanks, comments and semicolons
    // after the first) is refused with kSecondStatementError, before any of
    // it runs; so is it by every other call that takes SQL text.
    int execute(const QString &sql, const QVariantList &params = {});
    // First column of the first row, or Null.
    QVariant scalar(const QString &sql, const QVariantList &params = {});

    // Transactions nest (savepoints).  A transaction left open when the
    // Transaction guard goes out of scope is rolled back.
    void beginTrans();
    void commitTrans();
    void rollback();
    int transactionDepth() const { return transDepth_ - (readOwnsTrans_ ? 1 : 0) - (batch_ ? 1 : 0); }

    // A batch: a run of many small transactions that pays for one durable
    // commit instead of one each.  While it is open, every transaction of
    // the connection is a savepoint inside one write transaction: each
    // stays whole (its rollback undoes it alone), and a crash loses the
    // batch's work since its last commit, never part of a transaction.  The
    // batch is committed by commitBatch (and goes on), by endBatch, and when
    // the connection closes (transactions still open in it are rolled back
    // first).  beginBatch returns false, and nothing changes, while a
    // transaction is open.  A failed commit rolls the batch back, ends it
    // and throws.
    bool beginBatch();
    void commitBatch();
    void endBatch();
    bool inBatch() const { return batch_; }

    // One read transaction over a run of reads (see ReadTransaction): the
    // file is locked and checked once instead of once per statement, and
    // its schema and data versions are read once.  They nest.  A
    // transaction begun while one is held is a transaction of its own (the
    // read pauses until it ends), so its commit is a real commit; so is a
    // statement that writes outside a transaction: the read ends before it,
    // the write commits on its own as it would without the read, and the
    // read begins again at the next statement that reads.  On a connection
    // that keeps its read lock (keepReadLock) no BEGIN or COMMIT runs: the
    // file cannot change while it is open.
    void beginRead();
    void endRead();

    // For a read-only connection to a file that nothing writes while the
    // tool runs: takes the file's shared lock now and keeps it until the
    // connection closes (the engine's exclusive locking mode), so that
    // later reads neither take the lock nor check the file for a journal
    // or a change again.  Other connections may read the file meanwhile;
    // none can write it, nor commit a transaction that has it attached.  As
    // the file cannot change, its schema and data versions are read once,
    // and a read transaction needs no BEGIN or COMMIT.  False, and the
    // connection left as it is, for one that may write; false, with the
    // locking mode set but no lock held yet, when the file cannot be read
    // now or keeps a write-ahead log (whose readers do not lock writers
    // out).
    bool keepReadLock();
    bool keepsReadLock() const { return fixed_; }

    // Whether the rows of queries are kept for the same query again (on by
    // default).  A run that reads each table once, such as the text dump,
    // turns it off: holding every table it read until the bound is reached
    // costs it more than the rare query it reads twice.  Rows kept before
    // stay in use.
    void setKeepResults(bool keep) { keepResults_ = keep; }
    bool keepsResults() const { return keepResults_; }

    StatementStats statementStats() const;

    // Table definitions.
    QStringList tableNames();
    bool tableExists(const QString &table);
    // A table of the file, or with `schema` of the database attached by that
    // name; std::nullopt when there is no such table.
    std::optional<TableDef> tableDef(const QString &table, const QString &schema = QString());
    void createTable(const TableDef &def);
    void dropTable(const QString &table);
    void addField(const QString &table, const FieldDef &field);
    void dropField(const QString &table, const QString &field);

    // Integrity check that does not modify the file; false when damaged.
    // Without `constraints` the values are not checked against the tables'
    // CHECK constraints again, only the file's structure: for a file this
    // connection has just written, whose every row passed them on its way
    // in (the constraints make up most of the check's time).  A read-only
    // connection checks no CHECK constraint either: the engine does not
    // read them from a file it cannot write.
    bool integrityOk(bool constraints = true);
    // The same check, saying what it found: empty when the file is sound,
    // else the engine's first finding (such as "CHECK constraint failed in
    // 724" or "NULL value in 724.port_no").  A check that the connection's
    // time limit (LimitStatementTime) stops throws that DbError, from both.
    QString integrityProblem(bool constraints = true);

    // Keeps `guard` (a lock on the file) for as long as the connection is open.
    void holdWhileOpen(std::shared_ptr<void> guard) { held_.push_back(std::move(guard)); }

    static QString quoteName(const QString &name);

    // Internal, for Recordset.
    sqlite3 *handle() const { return db_; }
    // A new statement of SQLite SQL, finalized by the caller.
    sqlite3_stmt *prepare(const QString &sql);
    // A statement of SQLite SQL from the cache (prepared on its first use).
    CachedStatement statement(const QString &sql);
    // The SQLite form of Jet SQL, translated once per distinct text.
    QString translated(const QString &jetSql);
    [[noreturn]] void raise(int rc = 0, const QString &context = {}) const;
    void bind(sqlite3_stmt *st, const QVariantList &params);
    // Binds one value to parameter `index` (from 1), as bind does.
    void bindValue(sqlite3_stmt *st, int index, const QVariant &value);
    const TableDef *cachedDef(const QString &table);
    void forgetDef(const QString &table) { defs_.remove(table.toLower()); }

    // What the layer knows of a table: its definition, and whether a row
    // added with plain values reads back exactly as written (every field of
    // a known type, defaults that are plain values, no triggers).
    struct TableInfo {
        TableDef def;
        bool plainInserts = false;
    };
    std::shared_ptr<const TableInfo> tableInfo(const QString &table);
    // The one table a SELECT reads from when its rows can be edited (empty
    // otherwise), worked out once per distinct text.
    QString editableTable(const QString &sqliteSql);
    // A number that changes whenever another connection committed a change
    // to the file (SQLite's data version).
    qint64 dataVersion();

    // The rows a query gave, kept so that the same query with the same
    // values is not read again while the file is unchanged.  Rows are shared
    // with the row sets made from them until one of them changes its own.
    struct Result {
        QStringList names;
        QVector<const FieldDef *> fields;
        std::shared_ptr<const TableInfo> info;
        QVector<QVariantList> rows;
        QVector<qint64> rowids;
        QHash<qint64, int> posOfRowid;
        qint64 writes = 0;
        qint64 changes = 0;
        qint64 version = 0;
        std::shared_ptr<const QVector<FieldDef>> ownFields;   // see Recordset::ownFields_
    };
    std::shared_ptr<const Result> keptResult(const QString &key);
    void keepResult(const QString &key, Result result);

    // Something made from what the file holds (an index of a table's rows,
    // say), shared by every caller until what it was made from changes:
    // kept(key, make) gives the object `make` made before while the main
    // file stands as it stood when that began (nothing committed to it
    // since, by this connection or another, whatever made the change: this
    // layer, the engine directly or another program); otherwise `make` runs
    // now and its object is kept.
    // kept(key, tables, make) names the tables of the main file the object
    // is made from: it is given again after this connection's own commits
    // that changed none of their rows.  It is made again once another
    // connection or program committed to the file, the schema changed
    // (a table made, dropped or altered, the file vacuumed), this
    // connection changed a row of one of the tables (through the layer or
    // the engine directly, in a statement of its own or a trigger's), or
    // this connection changed rows the engine does not report one by one
    // (a whole table emptied at once, a table without row ids, a statement
    // that failed after changing rows): then every kept object is made
    // again.  A value written into a row in place through the engine's
    // blob handle is reported by neither; the layer writes none.
    // While the connection holds a write transaction (whose changes a
    // rollback, to a savepoint too, may undo without a trace) nothing is
    // kept, and an object kept before is given only while the transaction,
    // begun by this layer and marked by watchChanges, has changed nothing
    // yet (no row, no schema).
    // While the connection uses a database besides its main file (a
    // temporary table, another file attached), nothing is kept or given:
    // `make` runs each time.  An error `make` throws reaches the caller and
    // keeps nothing.
    // A `make` that takes a `const T *` is given the object kept before for
    // the key that no longer holds (null when there is none), to take what
    // it can of it; it is let go once the new one is made.
    template <typename T, typename Make>
    std::shared_ptr<const T> kept(const QString &key, Make &&make)
    {
        return kept<T>(key, QStringList(), std::forward<Make>(make));
    }
    template <typename T, typename Make>
    std::shared_ptr<const T> kept(const QString &key, const QStringList &tables, Make &&make)
    {
        const Stamp now = stamp(tables);
        std::shared_ptr<const void> before;
        if (std::shared_ptr<const void> object = findKept(key, typeid(T), tables, now, &before))
            return std::static_pointer_cast<const T>(object);
        std::shared_ptr<const T> made;
        if constexpr (std::is_invocable_v<Make, const T *>)
            made = std::forward<Make>(make)(static_cast<const T *>(before.get()));
        else
            made = std::forward<Make>(make)();
        keepObject(key, typeid(T), tables, now, made);
        return made;
    }

    // Marks the write transaction this layer has just begun (outermost, not
    // a batch, nothing run in it yet) as one whose changes are counted: an
    // object kept before it may then be given inside it while it changes
    // nothing.  Costs a read of the schema version now; a transaction not
    // marked gives no kept object inside it.
    void watchChanges();

private:
    friend class CachedStatement;
    // Where the main file stands for this connection.  An object made from
    // the whole file holds while the engine's count of the changes to the
    // file's content stays (whoever made them: this connection through the
    // layer or directly, another connection, another program), taken once
    // a read of the file has begun, which is when the engine notices a
    // commit of another connection.  One made from named tables holds
    // while the commits of other connections (the data version), the
    // schema version, the count of this connection's changes the engine
    // did not report row by row, and the rows of those tables changed by
    // this connection all stay.
    struct Stamp {
        unsigned int fileChanges = 0;
        qint64 othersCommits = -1;
        qint64 schema = -1;          // -1: could not be read, holds nothing
        quint64 unreported = 0;
        quint64 tableChanges = 0;    // the sum over the tables named
        bool byTables = false;
        bool holds(const Stamp &now) const;
    };
    Stamp stamp(const QStringList &tables);
    // An object kept for a key: what it is, its type, the tables it was
    // made from (none: the whole file) and where the file stood when it was
    // made.
    struct KeptEntry {
        std::shared_ptr<const void> object;
        const std::type_info *type = nullptr;
        QStringList tables;
        Stamp made;
    };
    // The object kept for `key` when it is of `type`, made from `tables`,
    // still holds at `now` and may be given now; null otherwise.  An object
    // of `type` kept for the key that no longer holds is dropped from the
    // kept ones and handed to `stale`.
    std::shared_ptr<const void> findKept(const QString &key, const std::type_info &type, const QStringList &tables,
                                         const Stamp &now, std::shared_ptr<const void> *stale);
    void keepObject(const QString &key, const std::type_info &type, const QStringList &tables, const Stamp &made,
                    std::shared_ptr<const void> object);
    // The engine's report of each row this connection inserts, updates or
    // deletes (installed on every connection the layer opens): counts the
    // rows, and those of the main file's tables that kept objects follow.
    static void rowChanged(void *self, int op, const char *database, const char *table, long long rowid);
    // Whether a kept object may be given now: outside a write transaction,
    // or inside one this layer began that has changed nothing yet.
    bool givesObjects();

    struct CacheEntry {
        sqlite3_stmt *st = nullptr;
        bool inUse = false;
        bool reads = false;   // a statement that changes nothing
    };

    Database() = default;
    // `version`: the file's schema version, when the caller read it already.
    std::optional<TableInfo> readTableInfo(const QString &table, const QString &schema = QString(),
                                           qint64 version = -1);
    bool tableExistsAt(const QString &table, qint64 version);
    void release(const QString &key, sqlite3_stmt *st, bool cached);
    void resumeRead();
    // A statement that writes outside a transaction, while a read one is
    // held, ends the read first; the next one that reads begins it again.
    void beforeRun(bool reads);
    // Whether the file cannot change under the connection until the
    // versions read are forgotten: a read transaction of its own is held,
    // or the connection keeps its read lock.
    bool versionsHeld() const;
    void forgetReadVersions();
    // The file's schema version (its header's cookie).
    qint64 schemaVersion();
    static bool onlyReads(sqlite3_stmt *st, const QString &sql);
    void wrote();
    void flushStatements();
    void finishBatch(bool goOn);

    sqlite3 *db_ = nullptr;
    QString path_;
    bool readOnly_ = false;
    int transDepth_ = 0;
    bool batch_ = false;        // the outermost transaction is a batch
    int readDepth_ = 0;        // nested ReadTransactions
    bool readOwnsTrans_ = false;   // the outermost transaction is a read one
    bool readPaused_ = false;   // a write outside a transaction ended the read held
    bool fixed_ = false;        // the read lock is kept (keepReadLock)
    QHash<QString, std::shared_ptr<const TableInfo>> defs_;
    qint64 defsVersion_ = -1;   // the schema version defs_ were read at
    std::vector<std::shared_ptr<void>> held_;
    QHash<QString, CacheEntry> statements_;
    QHash<QString, QString> translations_;
    QHash<QString, QString> editableTables_;
    sqlite3_stmt *dataVersion_ = nullptr;
    // The file's table names as of schema version tableNamesVersion_ (-1:
    // not read).  A rollback or a schema change of this connection forgets
    // them, since a version number can come back with another schema.
    sqlite3_stmt *schemaVersion_ = nullptr;
    qint64 tableNamesVersion_ = -1;
    // In lower case (ASCII, as SQLite's NOCASE): a table is found by its
    // name without regard to case, as the engine finds it.
    QSet<QString> tableNames_;
    // Names of the tables with a trigger, in lower case (ASCII, as SQLite's
    // NOCASE), read with tableNames_.
    QSet<QString> triggeredTables_;
    // The data and schema versions read while they are held (versionsHeld;
    // -1: not read yet).  No other connection can commit while the read
    // lock is held, so each is read once per read transaction instead of
    // once per query, and once while the connection keeps its read lock.
    qint64 versionInRead_ = -1;
    qint64 schemaInRead_ = -1;
    StatementStats stats_;
    // Counts the statements run that may change what a query gives (writes,
    // schema changes, rollbacks): a kept result from before is not used.
    qint64 writes_ = 0;
    QHash<QString, std::shared_ptr<const Result>> results_;
    int resultRows_ = 0;
    bool keepResults_ = true;
    QHash<QString, KeptEntry> objects_;
    // The write transaction this layer began (outermost, not a batch) and
    // watchChanges marked: the engine's count of changed rows and the
    // schema version when it began; -1 when there is none.
    qint64 txnChangesAtBegin_ = -1;
    qint64 txnSchemaAtBegin_ = -1;
    // The tables of the main file that kept objects are made from, in
    // lower case (ASCII, as the engine compares names), each with the
    // rows of it the engine reported changed since it was first named.
    struct Followed {
        QByteArray name;
        quint64 changes = 0;
    };
    std::vector<Followed> followed_;
    // Rows the engine reported changed on this connection, and the
    // report and the engine's count of changed rows when they were last
    // compared: a difference is a change the engine did not report row by
    // row, and moves unreported_.  A statement that fails after changing
    // rows has them reported yet not counted; failedAfterRows_ notes an
    // error raised while reported rows were not compared yet, so that such
    // a failure cannot hide an unreported change of the same size.  Rows
    // counted beyond those reported are looked for before each row is
    // reported too, so that rows a later statement reports and undoes
    // cannot balance them either.
    qint64 rowsReported_ = 0;
    qint64 reportedSeen_ = 0;
    qint64 totalSeen_ = 0;
    mutable bool failedAfterRows_ = false;
    quint64 unreported_ = 0;
};

// A forward-only reader of the rows a query gives, for code that only reads:
// each row is read from the statement as it is stepped, none is held, and
// yes/no fields read as booleans as in a row set.  The reader keeps the
// connection's cached statement until it is destroyed.
class RowReader {
public:
    RowReader(Database &db, const QString &sql, const QVariantList &params = {});
    // Steps to the next row; false after the last one.
    bool next();
    int fieldCount() const { return names_.size(); }
    const QStringList &fieldNames() const { return names_; }
    int fieldIndex(const QString &name) const;   // -1 when absent
    // Values of the current row.
    QVariant value(int index) const;
    QVariant value(const QString &name) const;
    // The same values without a QVariant in between, for loops over many
    // rows: whether the value is Null, the value as value(index).toInt() and
    // as value(index).toString() give it.
    bool isNull(int index) const;
    int toInt(int index) const;
    QString toString(int index) const;
    // The value when value(index) gives an int (a whole number of 32 bits
    // that the engine holds as one, in a field that is no yes/no field);
    // none for any other value.
    std::optional<int> intValue(int index) const;
    // The value as stored when the engine holds it as a text (UTF-8, valid
    // until the next step, without a conversion); none for any other value.
    std::optional<QByteArrayView> storedText(int index) const;
    // The value as the engine gives it as text (a number in the engine's
    // own text form), in UTF-8 and whole: unlike toString, a declared text
    // field is not cut to its beginning here, for code that looks at only a
    // few bytes of a value that may be long.  Empty for Null; valid until
    // the next step.
    QByteArrayView utf8(int index) const;

private:
    void readColumns();
    void requireColumn(int index) const;   // throws as value() does

    Database &db_;
    QString sql_;
    CachedStatement st_;
    QStringList names_;
    QVector<FieldType> types_;   // Boolean, Text (a declared text field) or Memo (any other column)
    int prepares_ = 0;   // times the engine had prepared the statement anew when the columns were read
    bool stepped_ = false;
    bool onRow_ = false;
    bool done_ = false;
};

// Copies the rows a query of one connection gives into a table of another,
// field by field by position (as many fields as both have), each value
// stored as a row set's setValue and update store it: checked against its
// target field, refused with the same error, yes/no as -1/0, the other
// fields at their defaults.  A value already in the form its field stores
// (the common case) goes over as the engine holds it, without a detour
// through QVariant; any other takes the row set's path.
class RowCopy {
public:
    // Throws when the target has no such table.
    RowCopy(Database &source, const QString &sql, Database &target, const QString &table);
    // Steps to the next source row; false after the last one.
    bool next();
    // Writes the current source row to the target.  Throws DbError when a
    // value does not fit or the target refuses the row; nothing is written
    // then.
    void insert();

private:
    enum class Kind : quint8 { Slow, Boolean, Whole, Real, Text, Memo };
    bool plain(int field, sqlite3_value *value) const;

    Database &source_;
    Database &target_;
    QString sql_;
    CachedStatement read_;
    std::shared_ptr<const Database::TableInfo> info_;
    QString insertSql_;
    std::optional<CachedStatement> write_;
    int fields_ = 0;
    QVector<bool> sourceBooleans_;
    QVector<Kind> kinds_;
    QVector<qint64> low_, high_;   // the range of a whole-number field; a text field's length
    bool stepped_ = false;
    bool done_ = false;
};

// RAII guard of a read transaction (see Database::beginRead).  A null or
// closed database, or one that cannot begin the read, is read statement by
// statement as without the guard.
class ReadTransaction {
public:
    explicit ReadTransaction(Database *db) : db_(db)
    {
        try {
            if (db_ && db_->isOpen())
                db_->beginRead();
            else
                db_ = nullptr;
        } catch (const DbError &) {
            db_ = nullptr;
        }
    }
    ~ReadTransaction()
    {
        if (db_) {
            try { db_->endRead(); } catch (...) {}
        }
    }
    ReadTransaction(const ReadTransaction &) = delete;
    ReadTransaction &operator=(const ReadTransaction &) = delete;

private:
    Database *db_;
};

// Read transactions on several files over one run of reads (as many
// ReadTransaction guards), each file named by the slot that holds its
// connection: a file closed or replaced while they are held (its slot holds
// another connection, or none) is left alone at the end.  A slot without an
// open connection is skipped.
class ReadTransactions {
public:
    explicit ReadTransactions(std::initializer_list<std::unique_ptr<Database> *> files);
    ~ReadTransactions();
    ReadTransactions(const ReadTransactions &) = delete;
    ReadTransactions &operator=(const ReadTransactions &) = delete;

private:
    std::vector<std::pair<std::unique_ptr<Database> *, Database *>> held_;
};

// RAII guard: begins a transaction, rolls it back unless commit() was called.
class Transaction {
public:
    explicit Transaction(Database &db) : db_(db) { db_.beginTrans(); }
    ~Transaction() {
        if (!done_) {
            try { db_.rollback(); } catch (...) {}
        }
    }
    void commit() { db_.commitTrans(); done_ = true; }

private:
    Database &db_;
    bool done_ = false;
};

// A dynaset: the rows of a query held in order, with a current row.  On a
// query of one table, rows can be edited, added and deleted, and the writes go
// to the table at once (Update / Delete).
class Recordset {
public:
    enum class EditMode { None, Edit, Add };

    Recordset(Database &db, const QString &sql, const QVariantList &params);
    // A row set of `table` that only adds rows: it reads nothing, holds no
    // row, and writes each added row at its update, with the table's
    // defaults and range checks as any row set.  Throws when the file has
    // no such table.
    static std::unique_ptr<Recordset> forAppend(Database &db, const QString &table);

    bool eof() const { return pos_ < 0 || pos_ >= rows_.size(); }
    bool bof() const { return pos_ < 0; }
    int recordCount() const { return rows_.size(); }
    int fieldCount() const { return names_.size(); }
    int absolutePosition() const { return pos_; }
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    void moveTo(int position);

    QString fieldName(int index) const { return names_.value(index); }
    int fieldIndex(const QString &name) const;   // -1 when absent
    const QStringList &fieldNames() const { return names_; }
    std::optional<FieldDef> fieldDef(int index) const;

    // Values of the current row (or of the edit buffer while editing).
    QVariant value(int index) const;
    QVariant value(const QString &name) const;
    bool isNull(const QString &name) const { return value(name).isNull(); }
    QString text(const QString &name) const { return value(name).toString(); }

    // Find a row matching `criteria` (SQL expression over the table's
    // columns, with ? placeholders bound from `params`).  FindFirst searches
    // from the first row, FindNext from the row after the current one.
    // On a miss the current row stays and noMatch() is true.
    bool findFirst(const QString &criteria, const QVariantList &params = {});
    bool findNext(const QString &criteria, const QVariantList &params = {});
    bool noMatch() const { return noMatch_; }

    void edit();
    void addNew();
    void setValue(int index, const QVariant &value);
    void setValue(const QString &name, const QVariant &value);
    // Sets a value read from a field of the same declaration in this file,
    // as it was read: a value the field's declaration would not take (a
    // text longer than its width that another program wrote) is kept as it
    // is instead of refused; the engine still checks it on update.
    void setStoredValue(int index, const QVariant &value);
    void update();
    void cancelUpdate();
    // Rows added from here on are written to the table but not held by the
    // row set: for filling a table through it without reading it back.
    void keepAddedRows(bool keep) { keepAdded_ = keep; }
    void deleteCurrent();
    EditMode editMode() const { return mode_; }

    const QString &table() const { return table_; }

private:
    struct AppendOnly {};
    Recordset(Database &db, const QString &table, AppendOnly);
    bool find(int from, const QString &criteria, const QVariantList &params);
    void requireTable() const;
    void requireRow() const;

    // The stored form of each field of a row added without reading it back.
    QVariantList addedRow() const;
    // A find answered from the rows held, without a statement: for criteria
    // of the form "a = ? AND b = ?" over whole-number fields, while the
    // file is as it was when the rows were read.  std::nullopt when it does
    // not apply and SQLite must evaluate the criteria.
    std::optional<bool> findInRows(int from, const QString &criteria, const QVariantList &params);
    void rowsWritten();
    // After a write of this row set's own: the rows held follow it, the
    // file's version seen before stays what it was.
    void ownWrite();

    // The UPDATE or INSERT text of each set of changed columns, built once.
    QHash<QByteArray, QString> writeSql_;
    // Column positions by the names asked for, as asked.
    mutable QHash<QString, int> nameIndex_;

    // Positions of the rows by the value of one whole-number column.
    struct KeyIndex {
        bool usable = true;
        QHash<qint64, QVector<int>> positions;
    };
    QHash<int, KeyIndex> indexes_;
    qint64 changesSeen_ = 0;       // the connection's count of changed rows
    qint64 dataVersion_ = 0;       // and the file's version, when last in step

    Database &db_;
    QString table_;                // single table behind the dynaset, or empty
    std::shared_ptr<const Database::TableInfo> info_;   // of table_
    QVector<const FieldDef *> fields_;   // of each column, into info_ or ownFields_; null when none
    // The fields of a row set of a read-only file, read off its columns'
    // declared types (info_ stays null).
    std::shared_ptr<const QVector<FieldDef>> ownFields_;
    QStringList names_;
    QVector<QVariantList> rows_;
    QVector<qint64> rowids_;
    QHash<qint64, int> posOfRowid_;
    int pos_ = -1;
    bool noMatch_ = false;
    EditMode mode_ = EditMode::None;
    QVariantList buffer_;
    QVector<bool> touched_;
    QVariantList defaults_;        // a new row's values before any is set
    bool defaultsMade_ = false;
    bool keepAdded_ = true;
};

} // namespace dravin::db
