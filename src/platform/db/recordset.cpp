#include "platform/db/database.h"
#include "platform/db/fielderror.h"

#include <QRegularExpression>
#include <QVarLengthArray>
#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <cmath>

namespace dravin::db {

namespace {

const QString kRowid = QStringLiteral("__dravin_rowid");

// A text field holds at most 255 characters, 1,020 bytes in UTF-8; a file
// from outside may hold far more in one.  Such a text is read only as far
// as this many bytes (cut where a character starts), so that what a field
// can never hold costs nothing to read and shows as its beginning.
constexpr int kTextFieldReadBytes = 4096;

int textFieldBytes(const unsigned char *text, int bytes)
{
    if (bytes <= kTextFieldReadBytes)
        return bytes;
    int cut = kTextFieldReadBytes;
    while (cut > 0 && (text[cut] & 0xC0) == 0x80)
        --cut;
    return cut;
}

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
    default: {
        const unsigned char *text = sqlite3_column_text(st, col);
        int bytes = sqlite3_column_bytes(st, col);
        if (def && def->type == FieldType::Text)
            bytes = textFieldBytes(text, bytes);
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(text), bytes));
    }
    }
}

// The one table behind "SELECT ... FROM t [WHERE ...] [ORDER BY ...]", or
// an empty text when the query joins, groups or combines.
QString parseSingleTable(const QString &sql)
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

// The same, worked out once per distinct text for every connection: a
// sheet's open starts on fresh connections, which ask for the same texts.
QString singleTable(const QString &sql)
{
    thread_local QHash<QString, QString> done;
    const auto it = done.constFind(sql);
    if (it != done.constEnd())
        return *it;
    const QString table = parseSingleTable(sql);
    if (done.size() >= 1024)
        done.clear();
    done.insert(sql, table);
    return table;
}

// The query with each row's rowid as its first column, worked out once per
// distinct text.
QString withRowid(const QString &sql)
{
    thread_local QHash<QString, QString> done;
    const auto it = done.constFind(sql);
    if (it != done.constEnd())
        return *it;
    static const QRegularExpression sel(QStringLiteral("^\\s*SELECT\\s+"), QRegularExpression::CaseInsensitiveOption);
    QString out = sql;
    out.replace(sel, QStringLiteral("SELECT rowid AS %1, ").arg(kRowid));
    if (done.size() >= 1024)
        done.clear();
    done.insert(sql, out);
    return out;
}

} // namespace

std::unique_ptr<Recordset> Database::openRecordset(const QString &sql, const QVariantList &params)
{
    return std::make_unique<Recordset>(*this, sql, params);
}

QString Database::editableTable(const QString &sqliteSql)
{
    const auto it = editableTables_.constFind(sqliteSql);
    if (it != editableTables_.constEnd())
        return *it;
    if (editableTables_.size() >= 1024)
        editableTables_.clear();
    const QString table = singleTable(sqliteSql);
    editableTables_.insert(sqliteSql, table);
    return table;
}

Recordset::Recordset(Database &db, const QString &sql, const QVariantList &params) : db_(db)
{
    QString translated = db_.translated(sql);
    table_ = db_.editableTable(translated);
    // Nothing is written through a row set of a read-only file: its fields'
    // types come with the statement's columns (their declared types), which
    // spares reading the table's definition.
    const bool typesOfColumns = db_.readOnly();
    if (!table_.isEmpty()) {
        if (!typesOfColumns)
            info_ = db_.tableInfo(table_);
        if (typesOfColumns ? !db_.tableExists(table_) : !info_) {
            // Let SQLite say what is wrong with the name.
            table_.clear();
        } else {
            translated = withRowid(translated);
        }
    }
    // The same query with the same values on an unchanged file gives the
    // rows read before.
    QString key = translated;
    for (const QVariant &p : params) {
        key += QChar(0x1f) + QString::number(p.typeId()) + u':';
        key += p.typeId() == QMetaType::QByteArray ? QString::fromLatin1(p.toByteArray().toHex()) : p.toString();
    }
    if (const auto kept = db_.keptResult(key)) {
        names_ = kept->names;
        fields_ = kept->fields;
        info_ = kept->info;
        ownFields_ = kept->ownFields;
        rows_ = kept->rows;
        rowids_ = kept->rowids;
        posOfRowid_ = kept->posOfRowid;
        pos_ = rows_.isEmpty() ? -1 : 0;
        rowsWritten();
        return;
    }
    CachedStatement s = db_.statement(translated);
    sqlite3_stmt *st = s.get();
    db_.bind(st, params);
    const int first = table_.isEmpty() ? 0 : 1;
    int cols = -1;
    int rc;
    // The columns are read once the statement ran: a statement prepared
    // before the table changed is prepared anew by its first step.
    auto readColumns = [&] {
        cols = sqlite3_column_count(st);
        QVector<FieldDef> *own = nullptr;
        if (typesOfColumns && first) {
            auto defs = std::make_shared<QVector<FieldDef>>();
            defs->reserve(cols - first);   // no move of the fields pointed to below
            own = defs.get();
            ownFields_ = std::move(defs);
        }
        names_.reserve(cols - first);
        fields_.reserve(cols - first);
        for (int c = first; c < cols; ++c) {
            const char *nameUtf8 = sqlite3_column_name(st, c);
            const QString name = QString::fromUtf8(nameUtf8);
            names_ << name;
            const FieldDef *fd = nullptr;
            if (own) {
                // A column of the table under its own name (not renamed by
                // AS) has the field's declared type.  The names are mostly
                // the same bytes; only others are compared as texts.
                const char *origin = sqlite3_column_origin_name(st, c);
                const char *declared = sqlite3_column_decltype(st, c);
                if (origin && declared
                    && (std::strcmp(origin, nameUtf8) == 0
                        || name.compare(QString::fromUtf8(origin), Qt::CaseInsensitive) == 0)) {
                    const auto f = FieldDef::fromDeclared(name, QString::fromUtf8(declared));
                    own->append(f ? *f : FieldDef{name, FieldType::Memo, 0, {}, false});
                    fd = &own->last();
                }
            } else if (info_) {
                // "SELECT *" gives the fields in their order: the field at the
                // column's own place is tried first.  Names are unique without
                // regard to case, so the one match is the same either way.
                const QVector<FieldDef> &fields = info_->def.fields;
                const int own = c - first;
                if (own < fields.size() && fields[own].name.compare(name, Qt::CaseInsensitive) == 0) {
                    fd = &fields[own];
                } else {
                    for (const FieldDef &f : fields)
                        if (f.name.compare(name, Qt::CaseInsensitive) == 0) {
                            fd = &f;
                            break;
                        }
                }
            }
            fields_ << fd;
        }
    };
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (cols < 0)
            readColumns();
        QVariantList row;
        row.reserve(cols - first);
        for (int c = first; c < cols; ++c)
            row << columnValue(st, c, fields_[c - first]);
        if (first) {
            const qint64 rid = sqlite3_column_int64(st, 0);
            posOfRowid_.insert(rid, rows_.size());
            rowids_ << rid;
        }
        rows_ << row;
    }
    if (rc != SQLITE_DONE)
        db_.raise(rc, translated);
    if (cols < 0)
        readColumns();
    pos_ = rows_.isEmpty() ? -1 : 0;
    rowsWritten();
    Database::Result kept{.names = names_, .fields = fields_, .info = info_, .rows = rows_,
                          .rowids = rowids_, .posOfRowid = posOfRowid_, .ownFields = ownFields_};
    db_.keepResult(key, std::move(kept));
}

std::unique_ptr<Recordset> Recordset::forAppend(Database &db, const QString &table)
{
    return std::unique_ptr<Recordset>(new Recordset(db, table, AppendOnly{}));
}

Recordset::Recordset(Database &db, const QString &table, AppendOnly) : db_(db), table_(table)
{
    info_ = db_.tableInfo(table_);
    if (!info_)
        throw DbError(3078, QStringLiteral("The table '%1' does not exist.").arg(table));
    for (const FieldDef &f : info_->def.fields) {
        names_ << f.name;
        fields_ << &f;
    }
    keepAdded_ = false;
}

namespace {

// The field names of criteria "a = ? AND b = ? ...", or an empty list for
// criteria of any other form.  Worked out once per distinct text.
QStringList equalityTerms(const QString &criteria)
{
    thread_local QHash<QString, QStringList> parsed;
    const auto it = parsed.constFind(criteria);
    if (it != parsed.constEnd())
        return *it;
    static const QRegularExpression andRe(QStringLiteral("\\s+AND\\s+"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression termRe(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*=\\s*\\?\\s*$"));
    QStringList names;
    for (const QString &term : criteria.split(andRe)) {
        const auto m = termRe.match(term);
        if (!m.hasMatch()) {
            names.clear();
            break;
        }
        names << m.captured(1);
    }
    if (parsed.size() >= 1024)
        parsed.clear();
    parsed.insert(criteria, names);
    return names;
}

std::optional<qint64> wholeValue(const QVariant &v)
{
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
        return v.toLongLong();
    return std::nullopt;
}

bool wholeNumberField(const FieldDef *f)
{
    return f && (f->type == FieldType::Byte || f->type == FieldType::Integer || f->type == FieldType::Long);
}

} // namespace

void Recordset::rowsWritten()
{
    indexes_.clear();
    if (!table_.isEmpty()) {
        changesSeen_ = sqlite3_total_changes64(db_.handle());
        dataVersion_ = db_.dataVersion();
    }
}

std::optional<bool> Recordset::findInRows(int from, const QString &criteria, const QVariantList &params)
{
    if (table_.isEmpty())
        return std::nullopt;
    const QStringList terms = equalityTerms(criteria);
    if (terms.isEmpty() || terms.size() != params.size())
        return std::nullopt;
    // Another write on this connection or by another one: the rows held may
    // differ from the table, which SQLite reads.
    if (sqlite3_total_changes64(db_.handle()) != changesSeen_ || db_.dataVersion() != dataVersion_)
        return std::nullopt;
    QVarLengthArray<int, 4> cols;
    QVarLengthArray<qint64, 4> keys;
    for (int i = 0; i < terms.size(); ++i) {
        const int c = fieldIndex(terms[i]);
        const auto key = wholeNumberOf(params[i]);
        if (c < 0 || !wholeNumberField(fields_[c]) || !key)
            return std::nullopt;
        cols << c;
        keys << *key;
    }
    auto ix = indexes_.find(cols[0]);
    if (ix == indexes_.end()) {
        KeyIndex built;
        for (int r = 0; r < rows_.size() && built.usable; ++r) {
            const QVariant &v = rows_[r][cols[0]];
            if (v.isNull())
                continue;
            if (const auto n = wholeValue(v))
                built.positions[*n] << r;
            else
                built.usable = false;
        }
        ix = indexes_.insert(cols[0], built);
    }
    if (!ix->usable)
        return std::nullopt;
    const auto hit = ix->positions.constFind(keys[0]);
    if (hit == ix->positions.constEnd())
        return false;
    for (auto p = std::lower_bound(hit->begin(), hit->end(), from); p != hit->end(); ++p) {
        bool all = true;
        for (int i = 1; i < cols.size() && all; ++i) {
            const auto n = wholeValue(rows_[*p][cols[i]]);
            all = n && *n == keys[i];
        }
        if (all) {
            pos_ = *p;
            return true;
        }
    }
    return false;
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
    // Callers ask by the same few names row after row: each is looked for
    // once, without regard to case, and remembered as it was asked.
    const auto hit = nameIndex_.constFind(name);
    if (hit != nameIndex_.constEnd())
        return *hit;
    int found = -1;
    for (int i = 0; i < names_.size(); ++i)
        if (names_[i].compare(name, Qt::CaseInsensitive) == 0) {
            found = i;
            break;
        }
    if (nameIndex_.size() < 256)
        nameIndex_.insert(name, found);
    return found;
}

std::optional<FieldDef> Recordset::fieldDef(int index) const
{
    if (index < 0 || index >= fields_.size() || !fields_[index])
        return std::nullopt;
    return *fields_[index];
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
    if (const auto found = findInRows(from, criteria, params)) {
        noMatch_ = !*found;
        return *found;
    }
    if (!table_.isEmpty()) {
        // Let SQLite evaluate the criteria on the table, then take the first
        // matching row of this dynaset at or after `from`.
        const QString sql = QStringLiteral("SELECT rowid FROM %1 WHERE (%2)")
                                .arg(Database::quoteName(table_), db_.translated(criteria));
        CachedStatement s = db_.statement(sql);
        db_.bind(s.get(), params);
        int best = -1;
        int rc;
        while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
            const auto it = posOfRowid_.constFind(sqlite3_column_int64(s.get(), 0));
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
                            .arg(cols.join(QLatin1String(", ")), db_.translated(criteria));
    CachedStatement s = db_.statement(sql);
    for (int r = qMax(0, from); r < rows_.size(); ++r) {
        sqlite3_reset(s.get());
        db_.bind(s.get(), rows_[r] + params);
        if (sqlite3_step(s.get()) == SQLITE_ROW) {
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
    touched_.fill(false, names_.size());
    // A new row shows its fields' defaults until they are set; the list of
    // them is made once and shared until the first value is set.
    if (!defaultsMade_) {
        defaults_.reserve(names_.size());
        for (int i = 0; i < names_.size(); ++i)
            defaults_ << (fields_[i] ? fields_[i]->defaultValue : QVariant());
        defaultsMade_ = true;
    }
    buffer_ = defaults_;
}

void Recordset::setValue(int index, const QVariant &value)
{
    if (mode_ == EditMode::None)
        throw DbError(3020, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    if (index < 0 || index >= names_.size())
        throw DbError(3265, QStringLiteral("Item not found in this collection (field %1).").arg(index));
    const FieldDef *fd = fields_[index];
    const auto coerced = [&] {
        try {
            return coerceForField(*fd, value);
        } catch (const DbError &e) {
            // A value the field cannot hold is told naming its table.
            throw FieldValueError(e, table_);
        }
    };
    const QVariant stored = fd ? coerced() : value;
    buffer_[index] = fd && fd->type == FieldType::Boolean && !stored.isNull() ? QVariant(stored.toInt() != 0) : stored;
    touched_[index] = true;
}

void Recordset::setStoredValue(int index, const QVariant &value)
{
    try {
        setValue(index, value);
    } catch (const FieldValueError &e) {
        if (e.number() != kTooLongError && e.number() != kOutOfRangeError)
            throw;
        buffer_[index] = value;
        touched_[index] = true;
    }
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
    // The statement of this set of changed columns: its text is built once
    // per row set, and the connection keeps it prepared.
    QVarLengthArray<char, 128> changed(names_.size() + 1);
    changed[0] = mode_ == EditMode::Edit ? 'e' : 'a';
    QVariantList vals;
    vals.reserve(names_.size() + 1);
    for (int i = 0; i < names_.size(); ++i) {
        changed[i + 1] = touched_[i] ? 1 : 0;
        if (touched_[i])
            vals << buffer_[i];
    }
    const QByteArray shape = QByteArray::fromRawData(changed.constData(), changed.size());
    auto sqlIt = writeSql_.constFind(shape);
    if (sqlIt == writeSql_.constEnd()) {
        const QString table = Database::quoteName(table_);
        QString cols;
        QString marks;
        for (int i = 0; i < names_.size(); ++i) {
            if (!touched_[i])
                continue;
            if (!cols.isEmpty()) {
                cols += QLatin1String(", ");
                marks += QLatin1String(", ");
            }
            cols += Database::quoteName(names_[i]);
            if (mode_ == EditMode::Edit)
                cols += QLatin1String(" = ?");
            marks += u'?';
        }
        QString sql;
        if (mode_ == EditMode::Edit)
            sql = cols.isEmpty() ? QString() : QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(table, cols);
        else
            sql = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                                 : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols, marks);
        if (writeSql_.size() >= 64)
            writeSql_.clear();
        // The key is kept as a copy of its own: `shape` only lends `changed`.
        sqlIt = writeSql_.insert(QByteArray(changed.constData(), changed.size()), sql);
    }
    const QString sql = *sqlIt;
    auto run = [this](const QString &sql, const QVariantList &values) {
        CachedStatement s = db_.statement(sql);
        db_.bind(s.get(), values);
        const int rc = sqlite3_step(s.get());
        if (rc != SQLITE_DONE)
            db_.raise(rc);
    };
    if (mode_ == EditMode::Edit) {
        if (!sql.isEmpty()) {
            vals << rowids_[pos_];
            run(sql, vals);
        }
        rows_[pos_] = buffer_;
    } else if (!keepAdded_) {
        run(sql, vals);
    } else {
        run(sql, vals);
        const qint64 rid = sqlite3_last_insert_rowid(db_.handle());
        // The new row joins the end of the dynaset, as stored (defaults
        // included).  Where the stored form is plain it is the buffer's;
        // otherwise the row is read back.
        QVariantList row;
        if (info_ && info_->plainInserts && !fields_.contains(nullptr)) {
            row = addedRow();
        } else {
            const QString table = Database::quoteName(table_);
            QStringList all;
            for (const QString &n : names_)
                all << Database::quoteName(n);
            CachedStatement back = db_.statement(
                QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(all.join(QLatin1String(", ")), table));
            db_.bind(back.get(), {rid});
            row = buffer_;
            if (sqlite3_step(back.get()) == SQLITE_ROW) {
                row.clear();
                for (int c = 0; c < names_.size(); ++c)
                    row << columnValue(back.get(), c, fields_[c]);
            }
        }
        posOfRowid_.insert(rid, rows_.size());
        rowids_ << rid;
        rows_ << row;
        if (pos_ < 0)
            pos_ = 0;
    }
    mode_ = EditMode::None;
    ownWrite();
}

void Recordset::ownWrite()
{
    // The rows held follow the write; the file's version is left as it was
    // seen, so that a change another connection committed meanwhile still
    // sends finds to SQLite.
    indexes_.clear();
    changesSeen_ = sqlite3_total_changes64(db_.handle());
}

QVariantList Recordset::addedRow() const
{
    QVariantList row;
    row.reserve(names_.size());
    for (int i = 0; i < names_.size(); ++i) {
        const FieldDef &f = *fields_[i];
        QVariant v = buffer_[i];
        if (!touched_[i] && !v.isNull())
            v = coerceForField(f, v);   // a default, in the form its field stores
        if (v.isNull()) {
            row << QVariant();
            continue;
        }
        // A whole number set through setValue is held as the int it is stored as.
        if (v.typeId() == QMetaType::Int
            && (f.type == FieldType::Byte || f.type == FieldType::Integer || f.type == FieldType::Long)) {
            row << v;
            continue;
        }
        switch (f.type) {
        case FieldType::Boolean:
            row << QVariant(v.toLongLong() != 0);
            break;
        case FieldType::Byte:
        case FieldType::Integer:
        case FieldType::Long:
            row << QVariant(v.toInt());
            break;
        case FieldType::Single:
        case FieldType::Currency: {
            // A number of these types that is whole is stored as an integer.
            const double d = v.toDouble();
            if (d == std::floor(d) && std::fabs(d) < 9.2e18) {
                const qint64 n = static_cast<qint64>(d);
                row << (n >= INT_MIN && n <= INT_MAX ? QVariant(static_cast<int>(n)) : QVariant(n));
            } else {
                row << QVariant(d);
            }
            break;
        }
        case FieldType::Double:
            row << QVariant(v.toDouble());
            break;
        default:
            row << QVariant(v.toString());
            break;
        }
    }
    return row;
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
    CachedStatement s = db_.statement(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(Database::quoteName(table_)));
    db_.bind(s.get(), {rowids_[pos_]});
    const int rc = sqlite3_step(s.get());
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
    ownWrite();
}

// --- RowReader ---------------------------------------------------------------

RowReader::RowReader(Database &db, const QString &sql, const QVariantList &params)
    : db_(db), sql_(db.translated(sql)), st_(db.statement(sql_))
{
    db_.bind(st_.get(), params);
    readColumns();
}

void RowReader::readColumns()
{
    sqlite3_stmt *st = st_.get();
    prepares_ = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0);
    const int cols = sqlite3_column_count(st);
    names_.clear();
    types_.clear();
    for (int c = 0; c < cols; ++c) {
        names_ << QString::fromUtf8(sqlite3_column_name(st, c));
        const char *declared = sqlite3_column_decltype(st, c);
        const auto def = declared ? FieldDef::fromDeclared(names_.last(), QString::fromUtf8(declared)) : std::nullopt;
        types_ << (def && (def->type == FieldType::Boolean || def->type == FieldType::Text) ? def->type
                                                                                            : FieldType::Memo);
    }
}

bool RowReader::next()
{
    if (done_)
        return false;
    const int rc = sqlite3_step(st_.get());
    if (rc == SQLITE_ROW) {
        // A statement prepared before the table changed is prepared anew
        // by its first step: its columns are read again then (only then, as
        // reading them costs more than a step of a one-row query).
        if (!stepped_ && sqlite3_stmt_status(st_.get(), SQLITE_STMTSTATUS_REPREPARE, 0) != prepares_)
            readColumns();
        stepped_ = true;
        onRow_ = true;
        return true;
    }
    onRow_ = false;
    done_ = true;
    if (rc != SQLITE_DONE)
        db_.raise(rc, sql_);
    return false;
}

int RowReader::fieldIndex(const QString &name) const
{
    for (int i = 0; i < names_.size(); ++i)
        if (names_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void RowReader::requireColumn(int index) const
{
    if (index < 0 || index >= names_.size())
        throw DbError(3265, QStringLiteral("Item not found in this collection (field %1).").arg(index));
    if (!onRow_)
        throw DbError(3021, QStringLiteral("No current record."));
}

QVariant RowReader::value(int index) const
{
    requireColumn(index);
    static const FieldDef yesNo{QString(), FieldType::Boolean, 0, {}, false};
    static const FieldDef text{QString(), FieldType::Text, 0, {}, false};
    const FieldType type = types_[index];
    return columnValue(st_.get(), index,
                       type == FieldType::Boolean ? &yesNo : type == FieldType::Text ? &text : nullptr);
}

bool RowReader::isNull(int index) const
{
    requireColumn(index);
    return sqlite3_column_type(st_.get(), index) == SQLITE_NULL;
}

int RowReader::toInt(int index) const
{
    requireColumn(index);
    if (types_[index] != FieldType::Boolean && sqlite3_column_type(st_.get(), index) == SQLITE_INTEGER) {
        const qint64 v = sqlite3_column_int64(st_.get(), index);
        if (v >= INT_MIN && v <= INT_MAX)
            return static_cast<int>(v);
    }
    return value(index).toInt();
}

QString RowReader::toString(int index) const
{
    requireColumn(index);
    if (sqlite3_column_type(st_.get(), index) == SQLITE_TEXT) {
        const unsigned char *text = sqlite3_column_text(st_.get(), index);
        int bytes = sqlite3_column_bytes(st_.get(), index);
        if (types_[index] == FieldType::Text)
            bytes = textFieldBytes(text, bytes);
        return QString::fromUtf8(reinterpret_cast<const char *>(text), bytes);
    }
    return value(index).toString();
}

// The loops over many rows call these once or twice a value: each looks the
// value up in the statement once and reads it through the engine's value
// calls, which cost less than a column call each.  The value the statement
// gives is not protected by a lock of its own; the layer opens every
// connection for use by one thread at a time, so that nothing else reaches
// it meanwhile.
std::optional<int> RowReader::intValue(int index) const
{
    requireColumn(index);
    if (types_[index] == FieldType::Boolean)
        return std::nullopt;
    sqlite3_value *v = sqlite3_column_value(st_.get(), index);
    if (sqlite3_value_type(v) != SQLITE_INTEGER)
        return std::nullopt;
    const qint64 whole = sqlite3_value_int64(v);
    if (whole < INT_MIN || whole > INT_MAX)
        return std::nullopt;
    return static_cast<int>(whole);
}

std::optional<QByteArrayView> RowReader::storedText(int index) const
{
    requireColumn(index);
    sqlite3_value *v = sqlite3_column_value(st_.get(), index);
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return std::nullopt;
    const unsigned char *text = sqlite3_value_text(v);
    return QByteArrayView(reinterpret_cast<const char *>(text), text ? sqlite3_value_bytes(v) : 0);
}

QByteArrayView RowReader::utf8(int index) const
{
    requireColumn(index);
    sqlite3_stmt *st = st_.get();
    const unsigned char *text = sqlite3_column_text(st, index);
    if (!text)
        return {};
    return QByteArrayView(reinterpret_cast<const char *>(text), sqlite3_column_bytes(st, index));
}

QVariant RowReader::value(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(3265, QStringLiteral("Item not found in this collection (%1).").arg(name));
    return value(i);
}

RowCopy::RowCopy(Database &source, const QString &sql, Database &target, const QString &table)
    : source_(source), target_(target), sql_(source.translated(sql)), read_(source.statement(sql_)),
      info_(target.tableInfo(table))
{
    if (!info_)
        throw DbError(3078, QStringLiteral("The table '%1' does not exist.").arg(table));
    sqlite3_stmt *st = read_.get();
    const int columns = sqlite3_column_count(st);
    fields_ = std::min(columns, int(info_->def.fields.size()));
    QString cols, marks;
    for (int f = 0; f < fields_; ++f) {
        const FieldDef &field = info_->def.fields[f];
        const char *declared = sqlite3_column_decltype(st, f);
        const auto def = declared ? FieldDef::fromDeclared(QString::fromUtf8(sqlite3_column_name(st, f)),
                                                           QString::fromUtf8(declared))
                                  : std::nullopt;
        sourceBooleans_ << (def && def->type == FieldType::Boolean);
        Kind kind = Kind::Slow;
        qint64 low = 0, high = 0;
        switch (field.type) {
        case FieldType::Boolean: kind = Kind::Boolean; break;
        case FieldType::Byte: kind = Kind::Whole; high = 255; break;
        case FieldType::Integer: kind = Kind::Whole; low = -32768; high = 32767; break;
        case FieldType::Long: kind = Kind::Whole; low = INT_MIN; high = INT_MAX; break;
        case FieldType::Single:
        case FieldType::Double:
        case FieldType::Currency: kind = Kind::Real; break;
        case FieldType::Text: kind = Kind::Text; high = field.size > 0 ? field.size : 255; break;
        case FieldType::Memo: kind = Kind::Memo; break;
        case FieldType::DateTime: break;
        }
        kinds_ << kind;
        low_ << low;
        high_ << high;
        if (f) {
            cols += QLatin1String(", ");
            marks += QLatin1String(", ");
        }
        cols += Database::quoteName(field.name);
        marks += u'?';
    }
    const QString quoted = Database::quoteName(table);
    insertSql_ = fields_ ? QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoted, cols, marks)
                         : QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted);
}

bool RowCopy::next()
{
    if (done_)
        return false;
    const int rc = sqlite3_step(read_.get());
    if (rc == SQLITE_ROW) {
        stepped_ = true;
        return true;
    }
    done_ = true;
    if (rc != SQLITE_DONE)
        source_.raise(rc, sql_);
    return false;
}

// Whether the value is stored as it is: what coerceForField gives for it,
// read as a RowReader reads it, is the same value of the same type.
bool RowCopy::plain(int f, sqlite3_value *v) const
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return true;
    case SQLITE_INTEGER: {
        const qint64 n = sqlite3_value_int64(v);
        // A yes/no source field reads as true or false, which a field of
        // whole numbers stores as -1 or 0.
        if (sourceBooleans_[f])
            return (n == 0 || n == -1) && (kinds_[f] == Kind::Boolean || (kinds_[f] == Kind::Whole && low_[f] < 0));
        if (kinds_[f] == Kind::Boolean)
            return n == 0 || n == -1;
        return kinds_[f] == Kind::Whole && n >= low_[f] && n <= high_[f];
    }
    case SQLITE_FLOAT: return kinds_[f] == Kind::Real && std::isfinite(sqlite3_value_double(v));
    case SQLITE_TEXT: {
        if (kinds_[f] != Kind::Text && kinds_[f] != Kind::Memo)
            return false;
        // Plain ASCII reads back byte for byte and counts one character a
        // byte; any other text takes the path through QString.
        const auto *text = sqlite3_value_text(v);
        const int bytes = sqlite3_value_bytes(v);
        if (kinds_[f] == Kind::Text && bytes > high_[f])
            return false;
        for (int i = 0; i < bytes; ++i)
            if (text[i] >= 0x80)
                return false;
        return true;
    }
    default: return false;
    }
}

void RowCopy::insert()
{
    if (!stepped_ || done_)
        throw DbError(3021, QStringLiteral("No current record."));
    if (!write_)
        write_.emplace(target_.statement(insertSql_));
    sqlite3_stmt *out = write_->get();
    // The statement of the row before is reset here, after its error (if
    // any) was read.
    sqlite3_reset(out);
    sqlite3_stmt *in = read_.get();
    static const FieldDef yesNo{QString(), FieldType::Boolean, 0, {}, false};
    for (int f = 0; f < fields_; ++f) {
        sqlite3_value *v = sqlite3_column_value(in, f);
        if (plain(f, v)) {
            const int rc = sqlite3_bind_value(out, f + 1, v);
            if (rc != SQLITE_OK)
                target_.raise(rc);
            continue;
        }
        const FieldDef &field = info_->def.fields[f];
        const QVariant stored = coerceForField(field, columnValue(in, f, sourceBooleans_[f] ? &yesNo : nullptr));
        target_.bindValue(out, f + 1,
                          field.type == FieldType::Boolean && !stored.isNull() ? QVariant(stored.toInt() != 0) : stored);
    }
    const int rc = sqlite3_step(out);
    if (rc != SQLITE_DONE)
        target_.raise(rc);
}

std::optional<qint64> wholeNumberOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return value.toLongLong();
    default:
        return std::nullopt;
    }
}

} // namespace dravin::db
