#include "sheet/edit/duplicates.h"

#include "sheet/edit/editcontext.h"
#include "sheet/selectors.h"

#include "core/language.h"
#include "core/state.h"

namespace dravin::sheet {

QString DuplicateHeader(int tenant) { return app::GetLangText(8000) + QString::number(tenant); }

bool StationNumbersConflict(const QString &typed, const QString &other)
{
    if (other.isEmpty() || typed.isEmpty())
        return false;
    // The other number equals the first one, two, ... characters of the typed
    // number, or the typed number equals the first characters of the other.
    return typed.startsWith(other) || other.startsWith(typed);
}

QString DuplicateDeviceName(const PortMap &map, int port)
{
    if (port < 0 || port >= static_cast<int>(map.size()))
        return {};
    app::State &s = app::state();
    if (!s.SheetInfoDb)
        return {};
    try {
        if (map[port].device == 104) {
            const int16_t base = FeaturePortBase(s.SystemKind);
            if (base < 0)
                return {};
            auto rs = s.SheetInfoDb->openRecordset(
                QStringLiteral("SELECT * FROM item_info WHERE mmc_no = 724 AND id = ?"), {port - base});
            for (rs->moveFirst(); !rs->eof(); rs->moveNext())
                if (edit::RowApplies(*rs))
                    return rs->value(2).toString().trimmed();
            return {};
        }
        auto rs = s.SheetInfoDb->openRecordset(QStringLiteral("SELECT * FROM device_define WHERE device_id = ?"),
                                               {map[port].device});
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            if (edit::RowApplies(*rs))
                return rs->value(1).toString();
    } catch (const db::DbError &) {
    }
    return {};
}

void FillDuplicateNames(DuplicateList &list, const PortMap &map)
{
    for (DuplicateRow &r : list.rows)
        r.device = DuplicateDeviceName(map, r.port);
}

void DuplicateOverWrite(PortMap &map, const DuplicateList &list)
{
    const QString header = list.header.trimmed();
    int tenant = 0;
    if (header == DuplicateHeader(1))
        tenant = 1;
    else if (header == DuplicateHeader(2))
        tenant = 2;
    if (tenant == 0)
        return;
    for (const DuplicateRow &r : list.rows) {
        if (r.port < 0 || r.port >= static_cast<int>(map.size()))
            continue;
        (tenant == 1 ? map[r.port].tenant1No : map[r.port].tenant2No).clear();
    }
}

} // namespace dravin::sheet
