// After-edit rules of the 420 range: the member stations of 426 with their
// device kinds, the digit counts of 420 by their type, and the settings of
// 430 copied along a block of ports.
#include "sheet/edit/cellselection.h"
#include "sheet/edit/checks.h"
#include "sheet/edit/rules.h"

#include "core/state.h"

#include <algorithm>
#include <array>

namespace dravin::sheet {

namespace {

// The item text of a member's device kind, by the device code of its port.
int16_t deviceKindItem(int device)
{
    switch (device) {
    case 100: return 10;
    case 101: return 9;
    case 102: return 2;
    case 103: return 3;
    case 104:
    case 105: return 5;
    default: return 1;
    }
}

} // namespace

// 426: the names have their most lengths; a member must be a station of the
// list, and the hidden column to its left then names its device kind.
void AfterEditRule426(RuleCall &call)
{
    if (call.col == 4) {
        AskOverLength(call, 10);
        return;
    }
    if (call.col == 5) {
        AskOverLength(call, 20);
        return;
    }
    if (call.col < 7 || call.col > 17 || call.col % 2 == 0)
        return;
    ShowCellSelection(call.ctx, 4260, call.text, call.row, call.col);
    const QString station = call.cell(call.row, call.col);
    if (station.isEmpty() || !EditStands(call))
        return;
    const app::State &s = app::state();
    if (!s.ProgramDb)
        return;
    try {
        const QString column = call.tenant == 1 ? QStringLiteral("tenant2_no") : QStringLiteral("tenant1_no");
        auto rs = s.ProgramDb->openRecordset(
            QStringLiteral("SELECT device FROM [724] WHERE trim(%1) = ? ORDER BY port_no").arg(column), {station});
        // A station no port carries leaves the kind as it was.
        if (!rs->eof())
            call.setCell(call.row, call.col - 1, call.item(deviceKindItem(rs->value(0).toInt())));
    } catch (const db::DbError &) {
    }
}

// 420: a station given to the blank row shows the type its save stores for
// an empty type cell (the unset type, item text 0), so the row shows before
// the save what it shows when opened again.  A new type empties its digit
// count; the count is checked against the type's range.
void SecondStage420(RuleCall &call)
{
    if (call.col == 0) {
        if (!app::state().EditAccepted || !app::state().CellOldValue.trimmed().isEmpty() ||
            call.cell(call.row, 0).isEmpty())
            return;
        for (int c : {2, 5})
            if (c < call.grid().cols() && call.cell(call.row, c).isEmpty())
                call.setCell(call.row, c, call.item(0));
        return;
    }
    if (call.col == 2 || call.col == 5) {
        call.setCell(call.row, call.col + 1, QString());
        return;
    }
    if (call.col != 3 && call.col != 6)
        return;
    const QString type = call.cell(call.row, call.col - 1);
    if (type == u"DNIS")
        ex::Range(call, 1, 7);
    else if (type == u"ANI")
        ex::Range(call, 1, 10);
}

// 430: a setting from column 4 on is copied to every other port of its
// block of 32, when the edit stands.
void SecondStage430(RuleCall &call)
{
    if (call.col < 4 || !EditStands(call))
        return;
    static constexpr std::array<std::pair<int, int>, 9> kBlocks{{{0, 31}, {32, 63}, {64, 95}, {200, 231}, {232, 263},
                                                                  {264, 295}, {400, 431}, {432, 463}, {464, 495}}};
    const double n = edit::CellNumber(call.cell(call.row, 0));
    const auto *block = std::find_if(kBlocks.begin(), kBlocks.end(),
                                     [n](const auto &b) { return n >= b.first && n <= b.second; });
    if (block == kBlocks.end())
        return;
    const QString text = call.rawCell(call.row, call.col);
    const grid::SheetGrid &g = call.grid();
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        if (r == call.row)
            continue;
        const double m = edit::CellNumber(call.cell(r, 0));
        if (m >= block->first && m <= block->second)
            call.setCell(r, call.col, text);
    }
}

} // namespace dravin::sheet
