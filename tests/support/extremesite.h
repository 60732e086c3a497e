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

#include <algorithm>
#include <functional>
#include <cstdint>
#include <limits>

namespace dravin::test {

inline const QList<qint64> kExtremes = {
    std::numeric_limits<qint64>::min(), std::numeric_limits<int32_t>::min(), -1, 0,
    std::numeric_limits<int32_t>::max(), qint64(std::numeric_limits<int32_t>::max()) + 1,
    std::numeric_limits<qint64>::max(),
};

// What a table is filled with: `extraRows` rows after the ordinary ones,
// and number(field, row) in each whole-number field that is not an ordinary
// row's key.
struct TableFill {
    int extraRows = 0;
    std::function<qint64(int field, int row)> number;
};

// Empties every program table and fills it past its constraints: the
// ordinary rows first (the first key field the row number, other keys 0),
// then the plan's extra rows; text fields hold a short text of their row,
// the stations of table 724 a number.  A row the table refuses (a unique
// index of its own) is left out.
inline void RefillTables(db::Database &db, int ordinaryRows,
                         const std::function<TableFill(const QString &, const db::TableDef &)> &plan)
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
        const TableFill fill = plan(table, def);
        QStringList marks;
        for (int i = 0; i < def.fields.size(); ++i)
            marks << QStringLiteral("?");
        const QString sql =
            QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(db::Database::quoteName(table), marks.join(u','));
        const QString firstKey = def.primaryKey.isEmpty() ? def.fields[0].name : def.primaryKey.first();
        for (int r = 0; r < ordinaryRows + fill.extraRows; ++r) {
            const bool ordinary = r < ordinaryRows;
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
                    row << fill.number(c, r);
                }
            }
            try {
                db.execute(sql, row);
            } catch (const db::DbError &) {
            }
        }
    }
    trans.commit();
    db.execute(QStringLiteral("PRAGMA ignore_check_constraints = OFF"));
}

inline void FillWithValues(db::Database &db, const QList<qint64> &values, int ordinaryRows = 4)
{
    const int count = int(values.size());
    RefillTables(db, ordinaryRows, [&](const QString &, const db::TableDef &) {
        return TableFill{count, [&values, count, ordinaryRows](int, int r) {
                             return values[r < ordinaryRows ? r % count : r - ordinaryRows];
                         }};
    });
}

// The numbers a field of `type` is tried with first: the limits of its
// type and the numbers just outside them (a byte 0 and 255, and -1 and 256;
// a Yes/No field -1 and 0, and 1 and 2); a field of no whole-number type
// gets the extremes above.
inline QList<qint64> TypeExtremes(db::FieldType type)
{
    constexpr qint64 int32Min = std::numeric_limits<int32_t>::min();
    constexpr qint64 int32Max = std::numeric_limits<int32_t>::max();
    switch (type) {
    case db::FieldType::Boolean: return {-1, 0, 1, 2};
    case db::FieldType::Byte: return {255, 256, -1, 0, 254};
    case db::FieldType::Integer: return {32767, 32768, -32768, -32769, -1, 0};
    case db::FieldType::Long: return {int32Max, int32Max + 1, int32Min, int32Min - 1, -1, 0};
    default: return kExtremes;
    }
}

// The numbers just outside the ranges the layout's range checks (AfterEdit,
// code 2: characters 1-4 the least, 5-8 the most) give the cells of the
// program that `table` is named by.
inline QList<qint64> SheetRangeEdges(db::Database &layout, const QString &table)
{
    QList<qint64> out;
    bool isProgram = false;
    const int mmc = table.toInt(&isProgram);
    if (!isProgram)
        return out;
    auto rs = layout.openRecordset(QStringLiteral("SELECT * FROM AfterEdit WHERE mmc_no = ?"), {mmc});
    for (; !rs->eof(); rs->moveNext()) {
        const QString digits = rs->value(2).toString();
        for (int i = 0; i < digits.size() && 3 + i < rs->fieldCount(); ++i) {
            const QString range = rs->value(3 + i).toString();
            if (digits[i] != u'2' || range.size() < 8)
                continue;
            for (const qint64 edge : {range.left(4).toLongLong() - 1, range.mid(4, 4).toLongLong() + 1})
                if (!out.contains(edge))
                    out << edge;
        }
    }
    return out;
}

// Fills every table as FillWithValues does, each field with its own
// numbers: those of its type (TypeExtremes), those just outside the ranges
// of its program's cells (SheetRangeEdges), then the extremes above.
// Ordinary row r holds number (r + round) of each field's list, so that
// over the rounds each of the first numbers stands in the first row, which
// the sheets of one record read; and one row per number of the table's
// fields holds it in every field, keys included.  Returns the length of the
// longest list: the rounds that stand each number in the first row.
inline int FillWithFieldExtremes(db::Database &db, db::Database &layout, int round, int ordinaryRows)
{
    int longest = 0;
    RefillTables(db, ordinaryRows, [&](const QString &table, const db::TableDef &def) {
        const QList<qint64> edges = SheetRangeEdges(layout, table);
        QList<QList<qint64>> lists;
        QList<qint64> all;
        for (const db::FieldDef &f : def.fields) {
            QList<qint64> list = TypeExtremes(f.type);
            for (const QList<qint64> &more : {edges, kExtremes})
                for (const qint64 e : more)
                    if (!list.contains(e))
                        list << e;
            for (const qint64 v : list)
                if (!all.contains(v))
                    all << v;
            longest = std::max(longest, int(list.size()));
            lists << list;
        }
        return TableFill{int(all.size()), [lists, all, round, ordinaryRows](int c, int r) {
                             const QList<qint64> &list = lists[c];
                             return r < ordinaryRows ? list[(r + round) % list.size()] : all[r - ordinaryRows];
                         }};
    });
    return longest;
}

} // namespace dravin::test
