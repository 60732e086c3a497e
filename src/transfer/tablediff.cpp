#include "transfer/tablediff.h"

#include "platform/db/database.h"

#include <QHash>

namespace dravin::transfer {

namespace {

struct DiffColumn {
    QString name;
    int own = 0;
    int other = -1;   // -1: the other grid lacks the column
};

int findColumn(const DiffGrid &grid, const QString &name)
{
    for (int c = 0; c < grid.columnCount(); ++c) {
        if (QString::compare(grid.headers.at(c), name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

void splitColumns(int16_t tableNo, const DiffGrid &own, const DiffGrid &other, QVector<DiffColumn> &keys,
                  QVector<DiffColumn> &values)
{
    for (int c = 0; c < own.columnCount(); ++c) {
        const DiffColumn column{own.headers.at(c), c, findColumn(other, own.headers.at(c))};
        // A key column the other side lacks cannot pair anything: it is
        // left out of the pairing, and its cells stay added.
        if (IsKeyColumn(tableNo, column.name)) {
            if (column.other >= 0)
                keys << column;
        } else {
            values << column;
        }
    }
}

// Marks the cells of `to` from the rows of `from` (one pass).
void markPass(int16_t tableNo, const DiffGrid &from, DiffGrid &to)
{
    QVector<DiffColumn> keys, values;
    splitColumns(tableNo, from, to, keys, values);
    const int toCols = to.columnCount();
    // The first row of `to` for each key text, so that the pairing does not
    // scan the other grid for every row.
    QHash<QStringList, int> firstByKey;
    if (!keys.isEmpty()) {
        for (int p = 0; p < to.rowCount(); ++p) {
            QStringList key;
            for (const DiffColumn &k : keys)
                key << to.rows.at(p).value(k.other);
            firstByKey.insert(key, firstByKey.value(key, p));
        }
    }
    for (int i = 0; i < from.rowCount(); ++i) {
        int partner = -1;
        if (keys.isEmpty()) {
            partner = i < to.rowCount() ? i : -1;
        } else {
            QStringList key;
            for (const DiffColumn &k : keys)
                key << from.rows.at(i).value(k.own);
            partner = firstByKey.value(key, -1);
        }
        if (partner < 0)
            continue;
        for (const DiffColumn &k : keys)
            to.marks[partner * toCols + k.other] = MarkSame;
        for (const DiffColumn &v : values) {
            if (v.other < 0)
                continue;
            const bool same = from.rows.at(i).value(v.own) == to.rows.at(partner).value(v.other);
            to.marks[partner * toCols + v.other] = same ? MarkSame : MarkModified;
        }
    }
}

} // namespace

int LoadTableToGrid(DiffGrid &grid, const QString &path, const QString &sql)
{
    grid = DiffGrid{};
    try {
        auto database = db::Database::open(path, db::Database::OpenMode::ReadOnly);
        if (sql.isEmpty())
            return -1;
        std::unique_ptr<db::Recordset> rs;
        try {
            rs = database->openRecordset(sql);
        } catch (const db::DbError &e) {
            // The table is not in this database: the side shows nothing.
            const QString table = sql.section(QLatin1Char(' '), 3, 3);
            if (!table.isEmpty() && !database->tableExists(table)) {
                grid.present = false;
                return 3078;
            }
            return e.number();
        }
        grid.headers = rs->fieldNames();
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            QStringList row;
            for (int f = 0; f < rs->fieldCount(); ++f) {
                const QVariant v = rs->value(f);
                row << (v.isNull() ? QString() : v.toString());
            }
            grid.rows << row;
        }
        return 0;
    } catch (const db::DbError &e) {
        return e.number() != 0 ? e.number() : -1;
    }
}

bool IsKeyColumn(int16_t tableNo, const QString &name)
{
    const QString n = name.toUpper();
    if (n == u"TENANT_NO" || n == u"PORT_NO" || n == u"ITEM_NO")
        return true;
    static const QHash<int, QStringList> keys = {
        {105, {QStringLiteral("SPD_NO")}},
        {112, {QStringLiteral("ALARM_NO")}},
        {321, {QStringLiteral("TABLE_NO")}},
        {501, {QStringLiteral("TIMER_NO")}},
        {507, {QStringLiteral("WEEK_NO")}},
        {512, {QStringLiteral("ENTRY_NO")}},
        {514, {QStringLiteral("TONE_NO")}},
        {601, {QStringLiteral("GRP_NO")}},
        {603, {QStringLiteral("GROUP_NO")}},
        {604, {QStringLiteral("ZONE_NO")}},
        {605, {QStringLiteral("ZONE_NO")}},
        {610, {QStringLiteral("ENTRY_NO")}},
        {707, {QStringLiteral("ENTRY_NO")}},
        {708, {QStringLiteral("ENTRY_NO")}},
        {709, {QStringLiteral("ENTRY_NO")}},
        {710, {QStringLiteral("ENTRY_NO")}},
        {713, {QStringLiteral("ENTRY_NO")}},
        {714, {QStringLiteral("ENTRY_NO")}},
        {718, {QStringLiteral("ENTRY_NO")}},
        {701, {QStringLiteral("COS_NO"), QStringLiteral("FEAT_NO")}},
        {711, {QStringLiteral("WEEK_NO"), QStringLiteral("TIME_NO")}},
        {712, {QStringLiteral("ROUTE_NO"), QStringLiteral("ZONE_NO"), QStringLiteral("LCR_CLASS")}},
        {715, {QStringLiteral("MSG_NO")}},
        {722, {QStringLiteral("KEY_NO")}},
        {723, {QStringLiteral("KEYSET"), QStringLiteral("KEY_NO")}},
        {729, {QStringLiteral("RATE")}},
        {732, {QStringLiteral("TABLE_NO"), QStringLiteral("ENTRY_NO")}},
        {733, {QStringLiteral("PLAN_NO")}},
        {734, {QStringLiteral("TABLE_NO")}},
        {803, {QStringLiteral("SLOT_NO")}},
        {853, {QStringLiteral("TYPE")}},
        {999, {QStringLiteral("CABINET_NO"), QStringLiteral("SLOT_NO")}},
    };
    return keys.value(tableNo).contains(n);
}

void CompareGrids(int16_t tableNo, DiffGrid &left, DiffGrid &right)
{
    left.marks.clear();
    right.marks.clear();
    if (left.rowCount() < 1 || right.rowCount() < 1)
        return;
    left.marks.fill(MarkAdded, left.rowCount() * left.columnCount());
    right.marks.fill(MarkAdded, right.rowCount() * right.columnCount());
    markPass(tableNo, left, right);
    markPass(tableNo, right, left);
}

bool FindMark(const DiffGrid &grid, SearchDirection direction, bool added, bool modified, int &row, int &col)
{
    const int cols = grid.columnCount();
    const int cells = int(grid.marks.size());
    if (cells == 0 || cols == 0)
        return false;
    int from = 0, step = 1;
    switch (direction) {
    case SearchDirection::Down: from = (row + 1) * cols; step = 1; break;
    case SearchDirection::Up: from = row * cols - 1; step = -1; break;
    case SearchDirection::Right: from = row * cols + col + 1; step = 1; break;
    case SearchDirection::Left: from = row * cols + col - 1; step = -1; break;
    }
    for (int x = from; x >= 0 && x < cells; x += step) {
        const uint8_t m = grid.marks.at(x);
        if ((added && m == MarkAdded) || (modified && m == MarkModified)) {
            row = x / cols;
            col = x % cols;
            return true;
        }
    }
    return false;
}

} // namespace dravin::transfer
