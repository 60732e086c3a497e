// A fully populated kind-38 site file for the dump's whole-file test and its
// benchmark: the template's tables, every per-port table with a row for
// each of 1000 ports (which all have stations), every other table with 100
// rows, values that fit their fields.
#pragma once

#include "platform/db/database.h"

#include <QStringList>
#include <QVariant>

namespace dravin::test {

inline QVariant PopulatedValue(const db::FieldDef &f, int row, int column, bool firstKey, bool otherKey)
{
    if (firstKey)
        return row;
    if (otherKey)
        return 0;
    switch (f.type) {
    case db::FieldType::Boolean: return 0;
    case db::FieldType::Byte: return (row + column) % 8;
    case db::FieldType::Integer: return (row + column) % 1000;
    case db::FieldType::Long:
    case db::FieldType::Single:
    case db::FieldType::Double:
    case db::FieldType::Currency: return row + column;
    case db::FieldType::DateTime: return QVariant();
    case db::FieldType::Text: return QStringLiteral("T%1").arg(row).left(f.size > 0 ? f.size : 10);
    case db::FieldType::Memo: return QStringLiteral("M%1").arg(row);
    }
    return QVariant();
}

inline void PopulateSite(db::Database &db, int ports = 1000, int otherRows = 100)
{
    db::Transaction trans(db);
    for (const QString &table : db.tableNames()) {
        if (table == QLatin1String("file_info"))
            continue;
        const db::TableDef def = *db.tableDef(table);
        db.execute(QStringLiteral("DELETE FROM %1").arg(db::Database::quoteName(table)));
        QStringList marks;
        for (int i = 0; i < def.fields.size(); ++i)
            marks << QStringLiteral("?");
        const QString sql =
            QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(db::Database::quoteName(table), marks.join(u','));
        const bool perPort = !def.fields.isEmpty() && def.fields[0].name == QLatin1String("port_no");
        const int rows = table == QLatin1String("724") || perPort ? ports : otherRows;
        const QString firstKey = def.primaryKey.isEmpty() ? def.fields[0].name : def.primaryKey.first();
        for (int r = 0; r < rows; ++r) {
            QVariantList values;
            for (int c = 0; c < def.fields.size(); ++c) {
                const db::FieldDef &f = def.fields[c];
                if (table == QLatin1String("724") && c == 2) {
                    values << QString::number(2000 + r % 8000).left(4);
                    continue;
                }
                const bool first = f.name == firstKey;
                const bool other = !first && def.primaryKey.contains(f.name);
                try {
                    values << db::coerceForField(f, PopulatedValue(f, r, c, first, other));
                } catch (const db::DbError &) {
                    values << QVariant();
                }
            }
            try {
                db.execute(sql, values);
            } catch (const db::DbError &) {
                // A row the table refuses (a unique index of its own) is left out.
            }
        }
    }
    db.execute(QStringLiteral("UPDATE file_info SET use = 0"));
    db.execute(QStringLiteral("UPDATE file_info SET use = -1 WHERE rowid = (SELECT min(rowid) FROM file_info)"));
    trans.commit();
}

} // namespace dravin::test
