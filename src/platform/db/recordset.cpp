#include "platform/db/database.h"

#include <QRegularExpression>
#include <sqlite3.h>

namespace dravin::db {

namespace {

const QString kRowid = QStringLiteral("__dravin_rowid");

struct Stmt {
    sqlite3_stmt *st = nullptr;
    ~Stmt() { sqlite3_finalize(st); }
};

QVariant columnValue(sqlite3_stmt *st, int col, const FieldDef *def)
{
    switch (sqlite3_column_type(st, col)) {
    case SQLITE_NULL: return QVariant();
    case SQLITE_INTEGER: {
        const qint64 v = sqlite3_column_int64(st, col);
        if (def && def->type == FieldType::Boolean)
            return QVariant(v != 0);
        if (v >= INT_MIN && v <= INT_MAX)
            return QVariant(static_cast<int>(v));
        return QVariant(static_cast<qlonglong>(v));
    }
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, col));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(st, col)),
                                   sqlite3_column_bytes(st, col)));
    default:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, col)),
                                          sqlite3_column_bytes(st, col)));
    }
}

// The one table behind "SELECT ... FROM t [WHERE ...] [ORDER BY ...]", or
// an empty text when the query joins, groups or combines.
QString singleTable(const QString &sql)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*SELECT\\s+(?!DISTINCT\\b)(.*?)\\s+FROM\\s+(\"(?:[^\"]|\"\")+\"|\\[[^\\]]+\\]|[A-Za-z_0-9]+)"
                       "\\s*(?:$|;|WHERE\\b|ORDER\\b)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression bad(QStringLiteral("\\b(JOIN|GROUP|UNION|HAVING|LIMIT)\\b|\\bFROM\\b[^()]*,"),
                                        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(sql);
    if (!m.hasMatch() || bad.match(sql).hasMatch())
        return {};
    // A table name only; aggregate selections are not editable either.
    const QString select = m.captured(1);
    if (select.contains(u'('))
        return {};
    QString t = m.captured(2);
    if (t.startsWith(u'"'))
        t = t.mid(1, t.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
    else if (t.startsWith(u'['))
        t = t.mid(1, t.size() - 2);
    return t;
}

} // namespace

std::unique_ptr<Recordset> Database::openRecordset(const QString &sql, const QVariantList &params)
{
    return std::make_unique<Recordset>(*this, sql, params);
}

Recordset::Recordset(Database &db, const QString &sql, const QVariantList &params) : db_(db)
{
    QString translated = translateSql(sql);
    table_ = singleTable(translated);
    const TableDef *def = nullptr;
    if (!table_.isEmpty()) {
        def = db_.cachedDef(table_);
        if (!def) {
            // Let SQLite say what is wrong with the name.
            table_.clear();
        } else {
            static const QRegularExpression sel(QStringLiteral("^\\s*SELECT\\s+"), QRegularExpression::CaseInsensitiveOption);
            translated.replace(sel, QStringLiteral("SELECT rowid AS %1, ").arg(kRowid));
        }
    }
    Stmt s{db_.prepare(translated)};
    db_.bind(s.st, params);
    const int cols = sqlite3_column_count(s.st);
    const int first = table_.isEmpty() ? 0 : 1;
    QVector<const FieldDef *> fieldDefs;
    for (int c = first; c < cols; ++c) {
        const QString name = QString::fromUtf8(sqlite3_column_name(s.st, c));
        names_ << name;
        const FieldDef *fd = nullptr;
        if (def) {
            for (const FieldDef &f : def->fields)
                if (f.name.compare(name, Qt::CaseInsensitive) == 0) {
                    fd = &f;
                    break;
                }
        }
        fieldDefs << fd;
    }
    int rc;
    while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(cols - first);
        for (int c = first; c < cols; ++c)
            row << columnValue(s.st, c, fieldDefs[c - first]);
        if (first) {
            const qint64 rid = sqlite3_column_int64(s.st, 0);
            posOfRowid_.insert(rid, rows_.size());
            rowids_ << rid;
        }
        rows_ << row;
    }
    if (rc != SQLITE_DONE)
        db_.raise(rc, translated);
    pos_ = rows_.isEmpty() ? -1 : 0;
}

void Recordset::moveFirst() { pos_ = rows_.isEmpty() ? -1 : 0; cancelUpdate(); }
void Recordset::moveLast() { pos_ = rows_.isEmpty() ? -1 : rows_.size() - 1; cancelUpdate(); }

void Recordset::moveNext()
{
    cancelUpdate();
    if (rows_.isEmpty()) {
        pos_ = -1;
        return;
    }
    if (pos_ < rows_.size())
        ++pos_;
}

void Recordset::movePrevious()
{
    cancelUpdate();
    if (pos_ >= 0)
        --pos_;
}

void Recordset::moveTo(int position)
{
    cancelUpdate();
    pos_ = position;
}

int Recordset::fieldIndex(const QString &name) const
{
    for (int i = 0; i < names_.size(); ++i)
        if (names_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

std::optional<FieldDef> Recordset::fieldDef(int index) const
{
    if (table_.isEmpty())
        return std::nullopt;
    const TableDef *def = db_.cachedDef(table_);
    if (!def)
        return std::nullopt;
    for (const FieldDef &f : def->fields)
        if (f.name.compare(names_.value(index), Qt::CaseInsensitive) == 0)
            return f;
    return std::nullopt;
}

void Recordset::requireRow() const
{
    if (eof())
        throw DbError(3021, QStringLiteral("No current record."));
}

void Recordset::requireTable() const
{
    if (table_.isEmpty())
        throw DbError(3027, QStringLiteral("Cannot update. Database or object is read-only."));
    if (db_.readOnly())
        throw DbError(3027, QStringLiteral("Cannot update. Database or object is read-only."));
}

QVariant Recordset::value(int index) const
{
    if (index < 0 || index >= names_.size())
        throw DbError(3265, QStringLiteral("Item not found in this collection (field %1).").arg(index));
    if (mode_ != EditMode::None)
        return buffer_.value(index);
    requireRow();
    return rows_[pos_][index];
}

QVariant Recordset::value(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(3265, QStringLiteral("Item not found in this collection (%1).").arg(name));
    return value(i);
}

bool Recordset::find(int from, const QString &criteria, const QVariantList &params)
{
    noMatch_ = true;
    if (rows_.isEmpty())
        return false;
    if (!table_.isEmpty()) {
        // Let SQLite evaluate the criteria on the table, then take the first
        // matching row of this dynaset at or after `from`.
        const QString sql = QStringLiteral("SELECT rowid FROM %1 WHERE (%2)")
                                .arg(Database::quoteName(table_), translateSql(criteria));
        Stmt s{db_.prepare(sql)};
        db_.bind(s.st, params);
        int best = -1;
        int rc;
        while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
            const auto it = posOfRowid_.constFind(sqlite3_column_int64(s.st, 0));
            if (it != posOfRowid_.constEnd() && *it >= from && (best < 0 || *it < best))
                best = *it;
        }
        if (rc != SQLITE_DONE)
            db_.raise(rc, sql);
        if (best >= 0) {
            pos_ = best;
            noMatch_ = false;
        }
        return !noMatch_;
    }
    // A dynaset of a query without one table: test the rows one by one.
    QStringList cols;
    for (int i = 0; i < names_.size(); ++i)
        cols << QStringLiteral("? AS %1").arg(Database::quoteName(names_[i]));
    const QString sql = QStringLiteral("SELECT 1 FROM (SELECT %1) WHERE (%2)")
                            .arg(cols.join(QLatin1String(", ")), translateSql(criteria));
    Stmt s{db_.prepare(sql)};
    for (int r = qMax(0, from); r < rows_.size(); ++r) {
        sqlite3_reset(s.st);
        db_.bind(s.st, rows_[r] + params);
        if (sqlite3_step(s.st) == SQLITE_ROW) {
            pos_ = r;
            noMatch_ = false;
            return true;
        }
    }
    return false;
}

bool Recordset::findFirst(const QString &criteria, const QVariantList &params)
{
    cancelUpdate();
    return find(0, criteria, params);
}

bool Recordset::findNext(const QString &criteria, const QVariantList &params)
{
    cancelUpdate();
    return find(pos_ < 0 ? 0 : pos_ + 1, criteria, params);
}

void Recordset::edit()
{
    requireTable();
    requireRow();
    mode_ = EditMode::Edit;
    buffer_ = rows_[pos_];
    touched_ = QVector<bool>(names_.size(), false);
}

void Recordset::addNew()
{
    requireTable();
    mode_ = EditMode::Add;
    buffer_ = QVariantList();
    touched_ = QVector<bool>(names_.size(), false);
    // A new row shows its fields' defaults until they are set.
    for (int i = 0; i < names_.size(); ++i) {
        const auto fd = fieldDef(i);
        buffer_ << (fd ? fd->defaultValue : QVariant());
    }
}

void Recordset::setValue(int index, const QVariant &value)
{
    if (mode_ == EditMode::None)
        throw DbError(3020, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    if (index < 0 || index >= names_.size())
        throw DbError(3265, QStringLiteral("Item not found in this collection (field %1).").arg(index));
    const auto fd = fieldDef(index);
    const QVariant stored = fd ? coerceForField(*fd, value) : value;
    buffer_[index] = fd && fd->type == FieldType::Boolean && !stored.isNull() ? QVariant(stored.toInt() != 0) : stored;
    touched_[index] = true;
}

void Recordset::setValue(const QString &name, const QVariant &value)
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(3265, QStringLiteral("Item not found in this collection (%1).").arg(name));
    setValue(i, value);
}

void Recordset::update()
{
    if (mode_ == EditMode::None)
        throw DbError(3020, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    QStringList cols;
    QVariantList vals;
    for (int i = 0; i < names_.size(); ++i) {
        if (!touched_[i])
            continue;
        cols << Database::quoteName(names_[i]);
        vals << buffer_[i];
    }
    const QString table = Database::quoteName(table_);
    if (mode_ == EditMode::Edit) {
        if (!cols.isEmpty()) {
            QStringList sets;
            for (const QString &c : cols)
                sets << c + QLatin1String(" = ?");
            vals << rowids_[pos_];
            Stmt s{db_.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(table, sets.join(QLatin1String(", "))))};
            db_.bind(s.st, vals);
            const int rc = sqlite3_step(s.st);
            if (rc != SQLITE_DONE)
                db_.raise(rc);
        }
        rows_[pos_] = buffer_;
    } else {
        QString sql;
        if (cols.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
        } else {
            QStringList marks;
            for (int i = 0; i < cols.size(); ++i)
                marks << QStringLiteral("?");
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table, cols.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
        }
        Stmt s{db_.prepare(sql)};
        db_.bind(s.st, vals);
        const int rc = sqlite3_step(s.st);
        if (rc != SQLITE_DONE)
            db_.raise(rc);
        const qint64 rid = sqlite3_last_insert_rowid(db_.handle());
        // The new row joins the end of the dynaset, as stored (defaults included).
        QStringList all;
        for (const QString &n : names_)
            all << Database::quoteName(n);
        Stmt back{db_.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(all.join(QLatin1String(", ")), table))};
        db_.bind(back.st, {rid});
        QVariantList row = buffer_;
        if (sqlite3_step(back.st) == SQLITE_ROW) {
            row.clear();
            for (int c = 0; c < names_.size(); ++c) {
                const auto fd = fieldDef(c);
                row << columnValue(back.st, c, fd ? &*fd : nullptr);
            }
        }
        posOfRowid_.insert(rid, rows_.size());
        rowids_ << rid;
        rows_ << row;
        if (pos_ < 0)
            pos_ = 0;
    }
    mode_ = EditMode::None;
}

void Recordset::cancelUpdate()
{
    mode_ = EditMode::None;
    buffer_.clear();
    touched_.clear();
}

void Recordset::deleteCurrent()
{
    requireTable();
    requireRow();
    cancelUpdate();
    Stmt s{db_.prepare(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(Database::quoteName(table_)))};
    db_.bind(s.st, {rowids_[pos_]});
    const int rc = sqlite3_step(s.st);
    if (rc != SQLITE_DONE)
        db_.raise(rc);
    posOfRowid_.remove(rowids_[pos_]);
    rows_.removeAt(pos_);
    rowids_.removeAt(pos_);
    for (auto it = posOfRowid_.begin(); it != posOfRowid_.end(); ++it)
        if (*it > pos_)
            --*it;
    // The row after the deleted one becomes current after MoveNext: step back
    // one so that MoveNext lands on it.
    --pos_;
}

} // namespace dravin::db
