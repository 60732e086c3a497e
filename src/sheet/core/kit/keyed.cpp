#include "sheet/core/kit/keyed.h"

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

// Adds one key value to a key text: Null, a whole number as its digits (they
// have no case), any other value lower-cased; each followed by a separator.
void appendKeyValue(QString &k, const QVariant &v)
{
    if (v.isNull())
        k += QStringLiteral("\x01");
    else if (isWholeNumber(v))
        k += v.toString();
    else
        k += v.toString().toLower();
    k += QChar(0x1f);
}

} // namespace

KeyedTable::KeyedTable(db::Database &db, const QString &table, const QStringList &keyFields, const QString &where,
                       const QVariantList &params)
{
    QString sql = QStringLiteral("SELECT * FROM %1").arg(db::Database::quoteName(table));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    rs_ = db.openRecordset(sql, params);
    for (const QString &f : keyFields) {
        const int i = rs_->fieldIndex(f);
        if (i < 0)
            throw db::DbError(3265, QStringLiteral("Item not found in this collection (%1).").arg(f));
        keyCols_ << i;
    }
    for (int pos = 0; pos < rs_->recordCount(); ++pos) {
        rs_->moveTo(pos);
        const QString k = keyOfRow();
        if (!index_.contains(k))
            index_.insert(k, pos);
    }
    rs_->moveFirst();
}

QString KeyedTable::keyText(const QVariantList &key)
{
    QString k;
    for (const QVariant &v : key)
        appendKeyValue(k, v);
    return k;
}

QString KeyedTable::keyOfRow() const
{
    // keyText of the row's key values, without gathering them first.
    QString k;
    for (int c : keyCols_)
        appendKeyValue(k, rs_->value(c));
    return k;
}

bool KeyedTable::seek(const QVariantList &key)
{
    const auto it = index_.constFind(keyText(key));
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
        const QString k = keyText(pendingKey_);
        if (!index_.contains(k))
            index_.insert(k, pos);
        rs_->moveTo(pos);
    }
    pendingKey_.clear();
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
