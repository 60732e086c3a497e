// Every sheet of the tree saved with no edit on an open site file, and what
// such saves may do to the stored rows: a save may add the rows its tables
// lack, but a stored row changes only where the exchange's rules make the
// save or the sheet's set-up write it, each such change allowed for its
// program, its table and its column alone.
#pragma once

#include "programs/rangetest.h"

#include "files/newfile.h"

#include <QHash>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace dravin::test {

// A stored row that an unedited save may change by design: on the save of
// one of `mmcs`, a row of `table` may become a row equal to it but in
// `columns`, when `allowed` holds of the two values (texts as rowsOf gives
// them) of each column that changed, on the file as the save left it.
struct ChangeByDesign {
    std::vector<int16_t> mmcs;
    const char *table;
    std::vector<int> columns;
    const char *why;
    std::function<bool(const QString &was, const QString &now, SheetSite &site, const QStringList &row)> allowed;
};

inline const ChangeByDesign kChangesByDesign[] = {
    {{830, 8301}, "830", {16}, "position 16 is the answer to the save's restart question: 0 off line",
     [](const QString &, const QString &now, SheetSite &, const QStringList &) { return now == QLatin1String("0"); }},
    {{830, 8301}, "8301", {16}, "position 16 is the answer to the save's restart question: 0 off line",
     [](const QString &, const QString &now, SheetSite &, const QStringList &) { return now == QLatin1String("0"); }},
    {{999}, "724", {1},
     "the card map's builder gives a port without a device (Null or 255) the device of the port's card map row",
     [](const QString &was, const QString &now, SheetSite &site, const QStringList &row) {
         if (was != QLatin1String("\\N") && was != QLatin1String("255"))
             return false;
         const QVariant device = site.program().scalar(
             QStringLiteral("SELECT device_id FROM [9991] WHERE port_no = ?"), {row.value(0).toInt()});
         return !device.isNull() && device.toString() == now;
     }},
    {{105}, "105", {1},
     "the speed-dial list's save writes the list's length, the number of entries the sheet shows: off line ten "
     "for each block program 606 gives the port (ten when it gives none), at most fifty",
     [](const QString &, const QString &now, SheetSite &site, const QStringList &row) {
         int length = 10;
         auto rs = site.program().openRecordset(QStringLiteral("SELECT * FROM [606] WHERE port_no = ?"),
                                                {row.value(0).toInt()});
         if (!rs->eof() && !rs->value(1).isNull() && rs->value(1).toInt() != 255 && rs->value(1).toInt() != -32768)
             length = std::clamp(rs->value(1).toInt() * 10, 0, 50);
         return now == QString::number(length);
     }},
    {{723}, "722", {2, 3},
     "the keyset's save copies its keys to the ports of its telephones, whatever changed: a key of a port whose "
     "device takes the saved keyset (the keyset's own kind for consoles and door sets, else a device with as many "
     "keys) becomes the saved keyset's key of that number",
     [](const QString &, const QString &, SheetSite &site, const QStringList &row) {
         // The unedited saves show each sheet at its first group: the
         // saved keyset is the first of the sheet's list.
         if (site.env.keysets.empty())
             return false;
         const sheet::KeyOwnerEntry &keyset = site.env.keysets.front();
         const QVariant device = site.program().scalar(QStringLiteral("SELECT device FROM [724] WHERE port_no = ?"),
                                                       {row.value(0).toInt()});
         if (device.isNull())
             return false;
         const bool own = keyset.kind == 26 || keyset.kind == 39 || keyset.kind == 49 || keyset.kind == 50;
         const bool takes = own ? device.toInt() == keyset.kind
                                : !site.layout()
                                       .scalar(QStringLiteral("SELECT 1 FROM device_define WHERE device_id = ? "
                                                              "AND port = ?"),
                                               {device.toInt(), int(keyset.extra)})
                                       .isNull();
         if (!takes)
             return false;
         auto rs = site.program().openRecordset(
             QStringLiteral("SELECT 1 FROM [723] WHERE keyset = ? AND key_no = ? AND feature IS ? "
                            "AND feature_value IS ?"),
             {int(keyset.id), row.value(1).toInt(),
              row.value(2) == QLatin1String("\\N") ? QVariant() : QVariant(row.value(2).toInt()),
              row.value(3) == QLatin1String("\\N") ? QVariant() : QVariant(row.value(3).toInt())});
         return !rs->eof();
     }},
    {{724}, "724", {2, 3}, "the map's save stores a station number that is empty or blank as Null",
     [](const QString &was, const QString &now, SheetSite &, const QStringList &) {
         return was != QLatin1String("\\N") && was.trimmed().isEmpty() && now == QLatin1String("\\N");
     }},
};

// Whether the stored row `was` of `table` may have become `now` on the
// save of `mmc`.
inline bool ChangedByDesign(int16_t mmc, const QString &table, const QString &was, const QString &now,
                            SheetSite &site)
{
    const QStringList a = was.split(u'|'), b = now.split(u'|');
    if (a.size() != b.size())
        return false;
    for (const ChangeByDesign &c : kChangesByDesign) {
        if (table != QLatin1String(c.table) || std::find(c.mmcs.begin(), c.mmcs.end(), mmc) == c.mmcs.end())
            continue;
        bool allowed = true;
        for (qsizetype i = 0; i < a.size() && allowed; ++i) {
            if (a[i] == b[i])
                continue;
            allowed = std::find(c.columns.begin(), c.columns.end(), int(i)) != c.columns.end()
                      && c.allowed(a[i], b[i], site, b);
        }
        if (allowed)
            return true;
    }
    return false;
}

// The rows of `before` that `after` no longer holds, each as many times as
// it went; and the rows of `after` that are new, likewise.
inline std::pair<QStringList, QStringList> RowsGoneAndNew(const QStringList &before, const QStringList &after)
{
    // The rows of `from` that `taken` does not hold as many times.
    const auto minus = [](const QStringList &from, const QStringList &taken) {
        QHash<QString, int> count;
        for (const QString &r : taken)
            ++count[r];
        QStringList out;
        for (const QString &r : from)
            if (count.value(r) > 0)
                --count[r];
            else
                out << r;
        return out;
    };
    return {minus(before, after), minus(after, before)};
}

// What the unedited saves of a file did to its stored rows.
struct UneditedSaves {
    int changedByRule = 0;   // stored rows changed as the rules of their programs make them
    int added = 0;           // rows the saves added
    int faults = 0;          // stored rows changed or gone otherwise (each a failure of the test)
};

// Saves every sheet of `sheets` with no edit under both tenants on the
// site's open file; each save must store, and each stored row a save
// changes or removes other than by design is a failure naming its table.
// The tables are read again only after a save that wrote a row: the count
// of rows the open file's connection has written, and the file's data
// version for a write of another connection, tell.
inline UneditedSaves SaveEverySheetKeepingStoredRows(SheetSite &site, const std::vector<int16_t> &sheets)
{
    const auto written = [&site] {
        return std::pair{site.program().scalar(QStringLiteral("SELECT total_changes()")).toLongLong(),
                         site.program().dataVersion()};
    };
    UneditedSaves out;
    QMap<QString, QStringList> rows = AllTables(site);
    auto writtenBefore = written();
    SaveEverySheet(site, sheets, [&](int16_t mmc, int16_t) {
        if (written() == writtenBefore)
            return;
        writtenBefore = written();
        const QMap<QString, QStringList> now = AllTables(site);
        for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
            const QStringList after = now.value(it.key());
            if (after == it.value())
                continue;
            auto [gone, added] = RowsGoneAndNew(it.value(), after);
            for (const QString &was : gone) {
                const auto match = std::find_if(added.begin(), added.end(), [&](const QString &row) {
                    return ChangedByDesign(mmc, it.key(), was, row, site);
                });
                if (match != added.end()) {
                    added.erase(match);
                    ++out.changedByRule;
                    continue;
                }
                ++out.faults;
                ADD_FAILURE() << "table " << it.key().toStdString() << ": the stored row " << was.toStdString()
                              << " is changed or gone; new rows of the table: "
                              << added.mid(0, 4).join(QStringLiteral(", ")).toStdString();
            }
            out.added += int(added.size());
        }
        rows = now;
    });
    return out;
}

// A new site file at `path` that holds what every sheet of `sheets`
// writes: the port map gives each port a station number of each tenant,
// so that the sheets list the ports, and every sheet is saved until a round
// of saves changes nothing (a sheet's save may add the rows of what a later
// sheet's save added).  `fill`, when given, adds rows to the new file
// before the first round.  The site's open file is closed after.  False
// when four rounds did not settle it.
inline bool BuildSettledSite(SheetSite &site, const QString &path, const std::vector<int16_t> &sheets,
                             const std::function<void(db::Database &)> &fill = {})
{
    if (!files::BuildNewFile(path, QStringLiteral("Korea"), QStringLiteral("1234")))
        return false;
    site.st->ProgramDb = db::Database::open(path);
    site.program().execute(QStringLiteral("UPDATE [724] SET tenant1_no = CAST(1000 + port_no AS TEXT), "
                                          "tenant2_no = CAST(5000 + port_no AS TEXT) WHERE port_no < 4000"));
    if (fill)
        fill(site.program());
    bool settled = false;
    for (int round = 0; round < 4 && !settled; ++round) {
        const auto rows = AllTables(site);
        SaveEverySheet(site, sheets);
        settled = AllTables(site) == rows;
    }
    site.st->ProgramDb.reset();
    return settled;
}

} // namespace dravin::test
