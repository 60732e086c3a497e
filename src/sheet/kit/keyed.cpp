#include "sheet/kit/keyed.h"

#include "core/declaredcolumns.h"

#include <algorithm>

namespace dravin::sheet::kit {

namespace {

bool isWholeNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// A text that writes a whole number the way the number writes itself ("5",
// "-12", not "05" or "+5"): such a key value counts as the number.
std::optional<qint64> canonicalWhole(const QString &t)
{
    if (t.isEmpty() || t.size() > 18)
        return std::nullopt;
    qsizetype i = t.front() == u'-' ? 1 : 0;
    if (i == t.size() || (t[i] == u'0' && (t.size() > i + 1 || i == 1)))
        return std::nullopt;
    qint64 v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < u'0' || t[i] > u'9')
            return std::nullopt;
        v = v * 10 + (t[i].unicode() - u'0');
    }
    return t.front() == u'-' ? -v : v;
}

// The index key of `count` values, value i given by value(i).
template <typename Value>
KeyedTable::IndexKey makeKey(int count, Value value)
{
    KeyedTable::IndexKey k;
    k.count = quint8(count);
    bool allNumbers = count <= 4;
    for (int i = 0; i < count && allNumbers; ++i) {
        const QVariant v = value(i);
        if (v.isNull())
            k.nulls |= quint8(1u << i);
        else if (isWholeNumber(v))
            k.numbers[size_t(i)] = v.typeId() == QMetaType::Int ? v.toInt() : v.toLongLong();
        else if (const auto n = canonicalWhole(v.toString().toLower()))
            k.numbers[size_t(i)] = *n;
        else
            allNumbers = false;
    }
    if (allNumbers)
        return k;
    // A text of every value: Null, a whole number as its digits, any other
    // value lower-cased; each followed by a separator.
    KeyedTable::IndexKey t;
    t.count = quint8(count);
    for (int i = 0; i < count; ++i) {
        const QVariant v = value(i);
        if (v.isNull())
            t.text += QStringLiteral("\x01");
        else if (isWholeNumber(v))
            t.text += QString::number(v.toLongLong());
        else
            t.text += v.toString().toLower();
        t.text += QChar(0x1f);
    }
    return t;
}

} // namespace

KeyedTable::KeyedTable(db::Database &db, const QString &table, const QStringList &keyFields, const QString &where,
                       const QVariantList &params)
{
    // The savers take the fields by position: each is read and written
    // through the column of its name, in the order the table is declared.
    QString sql = app::DeclaredSelect(db, table, app::MissingColumns::Left);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    rs_ = db.openRecordset(sql, params);
    for (const QString &f : keyFields) {
        const int i = rs_->fieldIndex(f);
        if (i < 0)
            throw db::DbError(3265, QStringLiteral("Item not found in this collection (%1).").arg(f));
        keyCols_ << i;
    }
    // Rows are indexed from the last up, so that where rows share a key the
    // first one is the one the index keeps; each key is hashed once.
    const int count = rs_->recordCount();
    index_.reserve(count);
    for (int pos = count - 1; pos >= 0; --pos) {
        rs_->moveTo(pos);
        index_.insert(keyOfRow(), pos);
    }
    rs_->moveFirst();
}

size_t qHash(const KeyedTable::IndexKey &k, size_t seed)
{
    size_t h = qHashMulti(seed, k.count, k.nulls, k.numbers[0], k.numbers[1], k.numbers[2], k.numbers[3]);
    return k.text.isEmpty() ? h : qHash(k.text, h);
}

KeyedTable::IndexKey KeyedTable::keyOf(const QVariantList &key)
{
    return makeKey(int(key.size()), [&key](int i) { return key[i]; });
}

KeyedTable::IndexKey KeyedTable::keyOfRow() const
{
    return makeKey(int(keyCols_.size()), [this](int i) { return rs_->value(keyCols_[i]); });
}

bool KeyedTable::seek(const QVariantList &key)
{
    const auto it = index_.constFind(keyOf(key));
    if (it == index_.constEnd())
        return false;
    rs_->moveTo(*it);
    return true;
}

bool KeyedTable::editOrAdd(const QVariantList &key)
{
    if (seek(key)) {
        rs_->edit();
        pendingKey_.clear();
        return true;
    }
    rs_->addNew();
    for (int i = 0; i < keyCols_.size() && i < key.size(); ++i)
        rs_->setValue(keyCols_[i], key[i]);
    pendingKey_ = key;
    return false;
}

void KeyedTable::update()
{
    const bool adding = rs_->editMode() == db::Recordset::EditMode::Add;
    rs_->update();
    if (adding) {
        // The new row joins the end of the dynaset.
        const int pos = rs_->recordCount() - 1;
        const IndexKey k = keyOf(pendingKey_);
        if (!index_.contains(k))
            index_.insert(k, pos);
        rs_->moveTo(pos);
    }
    pendingKey_.clear();
}

KeyedRows::KeyedRows(db::Database &db, const QString &table, const QStringList &keyFields, const QStringList &fields)
{
    const auto info = db.tableInfo(table);
    if (!info)
        throw db::DbError(3078, QStringLiteral("The table '%1' does not exist.").arg(table));
    const db::TableDef &def = info->def;
    auto has = [&def](const QString &name) {
        return std::any_of(def.fields.begin(), def.fields.end(),
                           [&name](const db::FieldDef &f) { return f.name.compare(name, Qt::CaseInsensitive) == 0; });
    };
    QStringList columns;
    for (const QString &k : keyFields) {
        if (!has(k))
            throw db::DbError(3265, QStringLiteral("Item not found in this collection (%1).").arg(k));
        columns << db::Database::quoteName(k);
    }
    const int keys = int(keyFields.size());
    for (const QString &f : fields) {
        if (has(f)) {
            columnOf_ << int(columns.size()) - keys;
            columns << db::Database::quoteName(f);
        } else {
            columnOf_ << -1;
        }
    }
    db::RowReader r(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(columns.join(u','), db::Database::quoteName(table)));
    QVector<KeyedTable::IndexKey> keyOfRow;
    while (r.next()) {
        keyOfRow.append(makeKey(keys, [&r](int i) { return r.value(i); }));
        QVariantList values;
        values.reserve(int(columns.size()) - keys);
        for (int c = keys; c < columns.size(); ++c)
            values << r.value(c);
        rows_.append(std::move(values));
    }
    // From the last row up, so that the first row of a key is the one kept.
    index_.reserve(rows_.size());
    for (int pos = int(rows_.size()) - 1; pos >= 0; --pos)
        index_.insert(keyOfRow[pos], pos);
}

const QVariantList *KeyedRows::find(const QVariantList &key) const
{
    const auto it = index_.constFind(makeKey(int(key.size()), [&key](int i) { return key[i]; }));
    return it == index_.constEnd() ? nullptr : &rows_[*it];
}

QHash<int, QVariantList> RowsByKey(db::Recordset &rows, int keyField)
{
    QHash<int, QVariantList> out;
    for (; !rows.eof(); rows.moveNext()) {
        const int key = rows.value(keyField).toInt();
        if (out.contains(key))
            continue;
        QVariantList values;
        for (int i = 0; i < rows.fieldCount(); ++i)
            values << rows.value(i);
        out.insert(key, values);
    }
    return out;
}

} // namespace dravin::sheet::kit
