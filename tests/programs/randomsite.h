// A randomly populated site: the populated-site generator of the dump tests
// with values drawn at random from a seed. Every value lies within its
// field's type (Byte 0-255, Integer -32768 to 32767, texts within their size)
// and keys are drawn like values, mostly small, sometimes the ends of their
// type; values are sometimes Null. What a sheet cannot show of such a site
// it must leave as it was when saved unchanged.  PopulateAtRandom makes a
// whole site of it, with ports that the sheets of ports list.
#pragma once

#include "sheet/sheetsite.h"

#include "platform/db/database.h"
#include "sheet/portrows.h"

#include <QRandomGenerator>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <algorithm>

namespace dravin::test {

class RandomSite {
public:
    explicit RandomSite(quint32 seed) : random_(seed) {}

    // A value of field `f`; `key`: part of the table's key (never Null).
    QVariant value(const db::FieldDef &f, bool key)
    {
        if (!key && chance(12))
            return QVariant();
        switch (f.type) {
        case db::FieldType::Boolean: return chance(50) ? -1 : 0;
        case db::FieldType::Byte: return pick(0, 255, key ? 40 : 16);
        case db::FieldType::Integer: return pick(-32768, 32767, key ? 64 : 300);
        case db::FieldType::Long: return pick(-2147483647 - 1, 2147483647, key ? 64 : 300);
        case db::FieldType::Single:
        case db::FieldType::Double:
        case db::FieldType::Currency: return double(pick(-1000, 1000, 100));
        case db::FieldType::DateTime: return QVariant();
        case db::FieldType::Text: return text(f.size > 0 ? f.size : 20);
        case db::FieldType::Memo: return text(40);
        }
        return QVariant();
    }

    // Replaces the rows of the program tables `tables` (every one when
    // empty) with `rows` random rows; table 724 gets a row for each of
    // `ports` ports, with random devices and stations.
    void populate(db::Database &db, const QStringList &tables = {}, int rows = 40, int ports = 200)
    {
        db::Transaction trans(db);
        for (const QString &table : db.tableNames()) {
            if (table == QLatin1String("file_info") || (!tables.isEmpty() && !tables.contains(table)))
                continue;
            const db::TableDef def = *db.tableDef(table);
            db.execute(QStringLiteral("DELETE FROM %1").arg(db::Database::quoteName(table)));
            QStringList marks;
            for (int i = 0; i < def.fields.size(); ++i)
                marks << QStringLiteral("?");
            const QString sql =
                QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(db::Database::quoteName(table), marks.join(u','));
            const bool portMap = table == QLatin1String("724");
            for (int r = 0; r < (portMap ? ports : rows); ++r) {
                QVariantList values;
                for (const db::FieldDef &f : def.fields) {
                    const bool key = def.primaryKey.contains(f.name) || (def.primaryKey.isEmpty() && values.isEmpty());
                    QVariant v = value(f, key);
                    if (portMap && f.name == QLatin1String("port_no"))
                        v = r;
                    else if (portMap && (f.name == QLatin1String("tenant1_no") || f.name == QLatin1String("tenant2_no")))
                        v = chance(25) ? QVariant() : QVariant(QString::number(pick(1000, 9999, 0)));
                    try {
                        values << db::coerceForField(f, v);
                    } catch (const db::DbError &) {
                        values << QVariant();
                    }
                }
                try {
                    db.execute(sql, values);
                } catch (const db::DbError &) {
                    // A key drawn twice: the row is left out.
                }
            }
        }
        trans.commit();
    }

private:
    bool chance(int percent) { return int(random_.bounded(100)) < percent; }

    // A whole number in [lo, hi]: one of the ends, 0, 255 or -1 now and then,
    // a small number mostly (below `small`), else any of the range.
    qint64 pick(qint64 lo, qint64 hi, int small)
    {
        const int roll = int(random_.bounded(100));
        if (roll < 15) {
            const qint64 edges[] = {lo, hi, 0, 255, -1, 1};
            for (int tries = 0; tries < 8; ++tries) {
                const qint64 e = edges[random_.bounded(6)];
                if (e >= lo && e <= hi)
                    return e;
            }
            return lo;
        }
        if (roll < 80 && small > 0)
            return qMax<qint64>(lo, qint64(random_.bounded(small)));
        return lo + qint64(random_.bounded(quint64(hi - lo) + 1));
    }

    QString text(int size)
    {
        static const QString chars = QStringLiteral("0123456789ABCXYZabcz #*-.");
        const int n = int(random_.bounded(size + 1));
        QString s;
        for (int i = 0; i < n; ++i)
            s += chars.at(int(random_.bounded(int(chars.size()))));
        return s;
    }

    QRandomGenerator random_;
};

// The device kinds the sheets list (LineType), most listed first.
inline QList<int> ListedDeviceKinds(db::Database &layout)
{
    QMap<int, int> count;
    auto rs = layout.openRecordset(QStringLiteral("SELECT * FROM LineType"));
    for (; !rs->eof(); rs->moveNext()) {
        const int n = rs->value(1).toInt();
        for (int i = 2; i < 2 + n && i < rs->fieldCount(); ++i)
            if (!rs->value(i).isNull())
                ++count[rs->value(i).toInt()];
    }
    QList<int> kinds = count.keys();
    std::stable_sort(kinds.begin(), kinds.end(), [&](int a, int b) { return count[a] > count[b]; });
    return kinds;
}

inline constexpr int kPorts = 40;
inline constexpr int kGroupPilot = 102;   // the device of a station group's pilot

// A random site: every table holds random rows (RandomSite), and the port
// map ports 0-39 with device kinds the sheets list, drawn at random, now
// and then a group pilot's device on an ordinary port (below the group
// base), station numbers drawn at random (now and then none), and the
// pseudo-ports of groups 0-3, most with the pilot's device.  So every sheet
// of ports has rows, whose values lie within their fields and seldom agree.
inline void PopulateAtRandom(SheetSite &site, quint32 seed)
{
    db::Database &db = site.program();
    RandomSite(seed).populate(db);
    QRandomGenerator random(seed * 7919u + 1u);
    const QList<int> kinds = ListedDeviceKinds(site.layout());
    const auto station = [&random](int lo) -> QVariant {
        return random.bounded(8) == 0 ? QVariant() : QVariant(QString::number(lo + random.bounded(1000)));
    };
    db.execute(QStringLiteral("DELETE FROM [724]"));
    const QString insert = QStringLiteral("INSERT OR IGNORE INTO [724] (port_no, device, tenant1_no, tenant2_no) VALUES (?, ?, ?, ?)");
    for (int port = 0; port < kPorts && !kinds.isEmpty(); ++port) {
        const int device = random.bounded(10) == 0 ? kGroupPilot : kinds[random.bounded(int(kinds.size()))];
        db.execute(insert, {port, device, station(2000), station(3000)});
    }
    if (const int base = sheet::GroupPortBase(site.st->SystemKind); base >= kPorts)
        for (int group = 0; group < 4; ++group)
            db.execute(insert, {base + group, random.bounded(4) == 0 ? kinds.value(0) : kGroupPilot, station(5000),
                                station(6000)});
}

} // namespace dravin::test
