// A program table opened once and reached by its key: the rows are indexed
// in memory when opened, so that a saver's row-by-row seek costs no query.
// The first row in table order wins for a key that repeats, as a search from
// the first row would find it.
#pragma once

#include <array>

#include "platform/db/database.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace dravin::sheet::kit {

class KeyedTable {
public:
    // Opens the table's columns in the order the template declares them
    // (app::DeclaredSelect; every column for a table it does not declare),
    // with ` WHERE where` and its bound parameters when given, and indexes
    // it by the key fields.
    KeyedTable(db::Database &db, const QString &table, const QStringList &keyFields,
               const QString &where = {}, const QVariantList &params = {});

    db::Recordset &rs() { return *rs_; }
    int rowCount() const { return rs_->recordCount(); }

    // Makes the row of the key current; false (current row unchanged) when
    // the table has none.
    bool seek(const QVariantList &key);
    // Starts editing the key's row, or adds a new one with the key fields set.
    // Returns true when the row existed.
    bool editOrAdd(const QVariantList &key);
    // Writes the row being edited or added; a value a field refuses has
    // already thrown at setValue, a failed write throws here.
    void update();

    // A key as the index holds it: up to four whole numbers (Null apart), or
    // else a text of all its values.  Two keys are equal when their values
    // are: whole numbers by value, texts without regard to case, a text of
    // plain digits equal to that number.
    struct IndexKey {
        std::array<qint64, 4> numbers{};
        quint8 count = 0;
        quint8 nulls = 0;      // bit i: value i is Null
        QString text;          // set when the key is not all numbers
        bool operator==(const IndexKey &o) const
        {
            return count == o.count && nulls == o.nulls && numbers == o.numbers && text == o.text;
        }
    };

private:
    static IndexKey keyOf(const QVariantList &key);
    IndexKey keyOfRow() const;

    std::unique_ptr<db::Recordset> rs_;
    QVector<int> keyCols_;
    QHash<IndexKey, int> index_;
    QVariantList pendingKey_;
};

size_t qHash(const KeyedTable::IndexKey &k, size_t seed = 0);

// The rows of a table as a sheet shows them: only the named fields, read
// in stored order and found by their key fields, where rows share a key the
// first one.  Reads once, never writes.
class KeyedRows {
public:
    KeyedRows(db::Database &db, const QString &table, const QStringList &keyFields, const QStringList &fields);

    // Whether the table has field i of `fields`.
    bool has(int i) const { return i >= 0 && i < columnOf_.size() && columnOf_[i] >= 0; }
    // The values of the key's row, field by field of `fields` (Null for a
    // field the table lacks); null when the table has no such row.
    const QVariantList *find(const QVariantList &key) const;
    // Field i of `fields` in a row that find gave.
    QVariant value(const QVariantList &row, int i) const { return has(i) ? row[columnOf_[i]] : QVariant(); }
    int rowCount() const { return int(rows_.size()); }

private:
    QVector<int> columnOf_;   // field i of `fields` -> its column in a row, -1: none
    QVector<QVariantList> rows_;
    QHash<KeyedTable::IndexKey, int> index_;
};

// Every row of `rows` with all its values, by the whole number in
// `keyField`; where rows share a key the first one counts.
QHash<int, QVariantList> RowsByKey(db::Recordset &rows, int keyField = 0);

} // namespace dravin::sheet::kit
