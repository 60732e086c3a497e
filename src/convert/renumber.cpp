// Renumbering of the port fields of a converted program table.
#include "convert/convrun.h"

#include "core/language.h"

#include <algorithm>
#include <map>
#include <optional>

namespace dravin::convert {

void WriteProgramBlock(ConvRun &run, const ConvMmcEntry &entry, const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    QString block = app::GetLangText(entry.TitleTextId);
    if (block.isEmpty())
        block = QString::number(entry.MmcNo);
    block += QStringLiteral("\r\n");
    for (const QString &line : lines)
        block += (line.startsWith(u' ') ? line : QStringLiteral("      ") + line) + QStringLiteral("\r\n");
    run.writeLog(block);
}

namespace {

struct FieldRange {
    int first = 0;
    int last = -1;
    QString flags;
    bool all = false;  // every field of the range holds a port
};

std::optional<FieldRange> portFieldsOf(ConvRun &run, int mmcNo)
{
    if (!run.SheetInfoDb)
        return std::nullopt;
    db::RowReader row(*run.SheetInfoDb, QStringLiteral("SELECT * FROM conv_db WHERE mmc_no = ?"), {mmcNo});
    if (!row.next())
        return std::nullopt;
    if (mmcNo == 601)
        return FieldRange{6, 54, {}, true};
    if (mmcNo == 603 || mmcNo == 604)
        return FieldRange{2, 100, {}, true};
    if (row.fieldCount() < 4 || row.value(1).isNull() || row.value(2).isNull() || row.value(3).isNull())
        throw db::DbError(0, QStringLiteral("conv_db row of program %1 is incomplete.").arg(mmcNo));
    return FieldRange{row.value(1).toInt(), row.value(2).toInt(), row.value(3).toString(), false};
}

} // namespace

void RenumberPortFields(ConvRun &run, const ConvMmcEntry &entry, int16_t movedBase, bool moveFlag)
{
    const int n = entry.MmcNo;
    const auto range = portFieldsOf(run, n);
    if (!range)
        return;
    db::Database &target = *run.ConvTargetDb;
    const QString table = QString::number(n);
    const auto def = target.tableDef(table);
    if (!def)
        return;
    const QString quoted = db::Database::quoteName(table);
    const int last = std::min(range->last, int(def->fields.size()) - 1);
    QStringList notes;

    for (int i = std::max(range->first, 0); i <= last; ++i) {
        if (!range->all && !(range->flags.size() > i && range->flags[i] == u'1'))
            continue;
        const QString field = def->fields[i].name;
        const QString qf = db::Database::quoteName(field);
        const bool isKey = def->primaryKey.contains(field, Qt::CaseInsensitive);
        // A table without a key (303, 407, 745) is a list of entries: an
        // entry that names a port of the slot-8 card, which has no place in
        // the target, goes with that port, where a keyed row only loses the
        // value of a field that is not its key.
        const bool keyless = def->primaryKey.isEmpty();

        // Where each value of the field goes, worked out from the value the
        // row holds now, so that a value written is never renumbered again.
        struct Change {
            qint64 rowid;
            int from;
            int to;
            bool deleteRow;
        };
        std::vector<Change> changes;
        std::map<int, int> noPlace;   // port -> rows
        {
            db::RowReader rows(target, QStringLiteral("SELECT rowid, %1 FROM %2").arg(qf, quoted));
            while (rows.next()) {
                const QVariant v = rows.value(1);
                if (v.isNull())
                    continue;
                const int from = v.toInt();
                // A field that names no port keeps its "none".
                if (from == kNoPort)
                    continue;
                int to = from;
                for (const ConvPortMapEntry &m : run.ConvPortMap) {
                    if (m.SourceLast <= 0 || from < m.SourceFirst || from > m.SourceFirst + m.SourceLast)
                        continue;
                    const int k = from - m.SourceFirst;
                    to = (m.TargetLast >= 0 && k > m.TargetLast) ? kNoPort : m.TargetFirst + k;
                    break;
                }
                bool movedAway = false;
                if (moveFlag && to >= 176 && to <= 191) {
                    movedAway = movedBase == kNoPort;
                    to = movedAway ? kNoPort : movedBase + (to - 176);
                }
                if (to == kNoPort)
                    ++noPlace[from];
                if (to != from)
                    changes.push_back(
                        {rows.value(0).toLongLong(), from, to, to == kNoPort && (isKey || (keyless && movedAway))});
            }
        }
        for (const auto &entry : noPlace) {
            const int port = entry.first;
            const bool deleted = std::any_of(changes.begin(), changes.end(),
                                             [&](const Change &c) { return c.from == port && c.deleteRow; });
            notes << (deleted ? QStringLiteral("- Port %1 has no place on the target system. So its row is deleted.")
                                  .arg(port)
                            : QStringLiteral("- Port %1 in field [%2] has no place on the target system. "
                                             "So the field is cleared.")
                                  .arg(port)
                                  .arg(field));
        }
        // Rows leave before others move onto their keys; moves up go from
        // the highest value down and moves down from the lowest up, so that
        // no row passes through a key another row still holds.
        std::stable_sort(changes.begin(), changes.end(), [](const Change &a, const Change &b) {
            const int ga = a.to == kNoPort ? 0 : (a.to > a.from ? 1 : 2);
            const int gb = b.to == kNoPort ? 0 : (b.to > b.from ? 1 : 2);
            if (ga != gb)
                return ga < gb;
            return ga == 1 ? a.from > b.from : a.from < b.from;
        });
        const QString remove = QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted);
        const QString renumber = QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(quoted, qf);
        for (const Change &c : changes) {
            if (c.deleteRow)
                target.execute(remove, {c.rowid});
            else
                target.execute(renumber, {c.to, c.rowid});
        }
    }
    WriteProgramBlock(run, entry, notes);
}

} // namespace dravin::convert
