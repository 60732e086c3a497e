// The port and device map sheet (program 724): a station number typed into
// column 5 (tenant 1) or 6 (tenant 2) is kept to four characters, may not
// collide with another port's number of the same tenant (one a prefix of the
// other), and goes into the in-memory port map, from which the sheet's save
// writes table 724.
#include "sheet/core/edit/checks.h"
#include "sheet/core/edit/duplicates.h"
#include "sheet/core/edit/edithooks.h"
#include "sheet/core/edit/rules.h"

#include "core/state.h"
#include "platform/dialogs/dialogs.h"

#include <climits>

namespace dravin::sheet {

namespace {

QString &tenantNo(PortMapEntry &e, int tenant) { return tenant == 1 ? e.tenant1No : e.tenant2No; }

int portOfRow(const RuleCall &call, int row) { return edit::CellIntegerClamped(call.cell(row, 0), -1, INT32_MAX); }

} // namespace

void AfterEditRule724(RuleCall &call)
{
    if (call.col != 5 && call.col != 6)
        return;
    app::State &s = app::state();
    s.EditAccepted = true;
    PortMap &map = call.ctx.env->portMap;
    const int tenant = call.col == 5 ? 1 : 2;
    const int port = portOfRow(call, call.row);
    if (port < 0 || port >= static_cast<int>(map.size())) {
        // A row whose port the map does not hold: the number could not be
        // saved, so it is not taken.
        call.refuse();
        return;
    }

    if (!AskOverLength(call, 4))
        return;
    const QString number = call.text;

    const QString groupText = call.ctx.env->cboGroup.text().trimmed();
    if (groupText == QLatin1String("N-LCR") && number.startsWith(u'0')) {
        dialogs::MsgBox(QStringLiteral("Can't you use [0] as first digit"), dialogs::Icon::Critical,
                        dialogs::Buttons::Ok, {}, {}, call.ctx.window);
        call.refuse();
        return;
    }

    DuplicateList list;
    list.header = DuplicateHeader(tenant);
    for (int i = 0; i < static_cast<int>(map.size()); ++i) {
        if (i == port)
            continue;
        const QString other = tenantNo(map[i], tenant).trimmed();
        if (StationNumbersConflict(number, other))
            list.rows.append({i, QString(), other});
    }

    if (!list.rows.isEmpty()) {
        if (OfferDuplicates(list, map, call.ctx.window) != DuplicateChoice::OverWrite) {
            call.refuse();
            return;
        }
        DuplicateOverWrite(map, list);
        tenantNo(map[port], tenant) = number;
        // The numbers taken away disappear from the rows shown.
        const grid::SheetGrid &g = call.grid();
        for (int r = g.fixedRows(); r < g.rows(); ++r) {
            const int p = portOfRow(call, r);
            if (p >= 0 && p < static_cast<int>(map.size()))
                call.setCell(r, call.col, tenantNo(map[p], tenant));
        }
    } else {
        tenantNo(map[port], tenant) = number;
    }

    // System kind 38, first group: the rows of a pair share one tenant-1 number.
    if (s.SystemKind == 38 && call.group == 0 && call.col == 5) {
        struct Pair { int row, otherRow, entry; };
        static const Pair pairs[] = {{3, 5, 16}, {4, 6, 17}, {5, 3, 2}, {6, 4, 4}};
        for (const Pair &pr : pairs) {
            if (pr.row != call.row)
                continue;
            call.setCell(pr.otherRow, 5, QString());
            if (pr.entry < static_cast<int>(map.size()))
                map[pr.entry].tenant1No.clear();
        }
    }

    // The cabinet groups give a port one number only.
    if (groupText == QLatin1String("CABINET-1") || groupText == QLatin1String("CABINET-2") ||
        groupText == QLatin1String("CABINET-3")) {
        const int otherCol = call.col == 5 ? 6 : 5;
        call.setCell(call.row, otherCol, QString());
        tenantNo(map[port], tenant == 1 ? 2 : 1).clear();
    }
}

} // namespace dravin::sheet
