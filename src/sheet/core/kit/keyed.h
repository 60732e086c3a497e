// A program table opened once and reached by its key: the rows are indexed
// in memory when opened, so that a saver's row-by-row seek costs no query.
// The first row in table order wins for a key that repeats, as a search from
// the first row would find it.
#pragma once

#include "platform/db/database.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace dravin::sheet::kit {

class KeyedTable {
public:
    // Opens "SELECT * FROM table" (with ` WHERE where` and its bound
    // parameters when given) and indexes it by the key fields.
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

private:
    static QString keyText(const QVariantList &key);
    QString keyOfRow() const;

    std::unique_ptr<db::Recordset> rs_;
    QVector<int> keyCols_;
    QHash<QString, int> index_;
    QVariantList pendingKey_;
};

// Every row of `rows` with all its values, by the whole number in
// `keyField`; where rows share a key the first one counts.
QHash<int, QVariantList> RowsByKey(db::Recordset &rows, int keyField = 0);

} // namespace dravin::sheet::kit
