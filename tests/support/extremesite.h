// A program database whose whole-number fields hold what no declaration of
// the tool allows, such as the extremes of the numbers a file can store:
// the limits of 64 and 32 bits, 2147483648, -1 and 0.  A file from outside
// is not bound by the tool's declarations, so the tables are filled past
// their constraints, as such a file would be.
//
// Each table gets a few ordinary rows, whose first key field is the row
// number (0, 1, ...) and whose other fields take the values in turn, so
// that the rows of ports 0 to 3 meet their stations in table 724; and one
// row per value that holds it in every field, keys included.  Text fields
// hold short texts; the stations of table 724 are numbers.
#pragma once

#include "platform/db/database.h"

#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <limits>

namespace dravin::test {

inline const QList<qint64> kExtremes = {
    std::numeric_limits<qint64>::min(), std::numeric_limits<int32_t>::min(), -1, 0,
    std::numeric_limits<int32_t>::max(), qint64(std::numeric_limits<int32_t>::max()) + 1,
    std::numeric_limits<qint64>::max(),
};

inline void FillWithValues(db::Database &db, const QList<qint64> &values, int ordinaryRows = 4)
{
    db.execute(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
    db::Transaction trans(db);
    for (const QString &table : db.tableNames()) {
        if (table == QLatin1String("file_info"))
            continue;
        const db::TableDef def = *db.tableDef(table);
        if (def.fields.isEmpty())
            continue;
        db.execute(QStringLiteral("DELETE FROM %1").arg(db::Database::quoteName(table)));
        QStringList marks;
        for (int i = 0; i < def.fields.size(); ++i)
            marks << QStringLiteral("?");
        const QString sql =
            QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(db::Database::quoteName(table), marks.join(u','));
        const QString firstKey = def.primaryKey.isEmpty() ? def.fields[0].name : def.primaryKey.first();
        const int count = int(values.size());
        for (int r = 0; r < ordinaryRows + count; ++r) {
            const bool ordinary = r < ordinaryRows;
            const qint64 value = values[ordinary ? r % count : r - ordinaryRows];
            QVariantList row;
            for (int c = 0; c < def.fields.size(); ++c) {
                const db::FieldDef &f = def.fields[c];
                if (f.type == db::FieldType::Text || f.type == db::FieldType::Memo) {
                    const QString text = table == QLatin1String("724") ? QString::number(2000 + r)
                                                                       : QStringLiteral("T%1").arg(r);
                    row << text.left(f.size > 0 ? f.size : 10);
                } else if (ordinary && f.name == firstKey) {
                    row << qint64(r);
                } else if (ordinary && def.primaryKey.contains(f.name)) {
                    row << qint64(0);
                } else {
                    row << value;
                }
            }
            try {
                db.execute(sql, row);
            } catch (const db::DbError &) {
                // A row the table refuses (a unique index of its own) is left out.
            }
        }
    }
    trans.commit();
    db.execute(QStringLiteral("PRAGMA ignore_check_constraints = OFF"));
}

} // namespace dravin::test
