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

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QHash>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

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

// Translates the Jet dialect the procedures are written in into SQLite SQL:
// "DELETE * FROM", bare numeric table names, like '102*' wildcards, True and
// False.  Literals in quotes are left as they are (except wildcards in like).
QString translateSql(const QString &jetSql);

class Recordset;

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
    void close();
    bool isOpen() const { return db_ != nullptr; }

    // Opens a dynaset of the rows a query gives, in the query's order
    // ("table order" is insertion order).  `params` bind the ? placeholders.
    std::unique_ptr<Recordset> openRecordset(const QString &sql, const QVariantList &params = {});

    // Runs a statement; returns the number of rows changed.
    int execute(const QString &sql, const QVariantList &params = {});
    // First column of the first row, or Null.
    QVariant scalar(const QString &sql, const QVariantList &params = {});

    // Transactions nest (savepoints).  A transaction left open when the
    // Transaction guard goes out of scope is rolled back.
    void beginTrans();
    void commitTrans();
    void rollback();
    int transactionDepth() const { return transDepth_; }

    // Table definitions.
    QStringList tableNames();
    bool tableExists(const QString &table);
    std::optional<TableDef> tableDef(const QString &table);
    void createTable(const TableDef &def);
    void dropTable(const QString &table);
    void addField(const QString &table, const FieldDef &field);
    void dropField(const QString &table, const QString &field);

    // Integrity check that does not modify the file; false when damaged.
    bool integrityOk();

    // Keeps `guard` (a lock on the file) for as long as the connection is open.
    void holdWhileOpen(std::shared_ptr<void> guard) { held_.push_back(std::move(guard)); }

    static QString quoteName(const QString &name);

    // Internal, for Recordset.
    sqlite3 *handle() const { return db_; }
    sqlite3_stmt *prepare(const QString &sql);
    [[noreturn]] void raise(int rc = 0, const QString &context = {}) const;
    void bind(sqlite3_stmt *st, const QVariantList &params);
    const TableDef *cachedDef(const QString &table);
    void forgetDef(const QString &table) { defs_.remove(table.toLower()); }

private:
    Database() = default;
    sqlite3 *db_ = nullptr;
    QString path_;
    bool readOnly_ = false;
    int transDepth_ = 0;
    QHash<QString, TableDef> defs_;
    std::vector<std::shared_ptr<void>> held_;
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
    void update();
    void cancelUpdate();
    void deleteCurrent();
    EditMode editMode() const { return mode_; }

    const QString &table() const { return table_; }

private:
    bool find(int from, const QString &criteria, const QVariantList &params);
    void requireTable() const;
    void requireRow() const;

    Database &db_;
    QString table_;                // single table behind the dynaset, or empty
    QStringList names_;
    QVector<QVariantList> rows_;
    QVector<qint64> rowids_;
    QHash<qint64, int> posOfRowid_;
    int pos_ = -1;
    bool noMatch_ = false;
    EditMode mode_ = EditMode::None;
    QVariantList buffer_;
    QVector<bool> touched_;
};

} // namespace dravin::db
