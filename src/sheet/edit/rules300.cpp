// Second-stage after-edit rules of the 300 range: the paired port of 301 and
// 310 takes the same value, 303 keeps its stations unique, and 306 and 316
// refuse a partner equal to the row's own station.
#include "sheet/edit/rules.h"

#include "core/language.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"

namespace dravin::sheet {

namespace {

// Language text of the refusal of a station entered twice, and its title.
constexpr int16_t kTwiceText = 2036;
constexpr int16_t kTwiceTitle = 2024;

void refuseTwice(RuleCall &call)
{
    dialogs::MsgBox(app::GetLangText(kTwiceText), dialogs::Icon::Critical, dialogs::Buttons::Ok,
                    app::GetLangText(kTwiceTitle), {}, call.ctx.window);
    call.refuse();
}

int portOfRow(const RuleCall &call, int row) { return edit::CellIntegerClamped(call.cell(row, 0), -32768, 32767); }

} // namespace

// 301, 310: the port paired with the row's port in table 217 gets the same
// text in the same column (the first row showing that port), when the edit
// stands.
void SecondStage301(RuleCall &call)
{
    db::Database *program = app::state().ProgramDb.get();
    if (!program || !EditStands(call))
        return;
    QVariant partner;
    try {
        auto rs = program->openRecordset(QStringLiteral("SELECT * FROM [217] WHERE port_no = ?"), {portOfRow(call, call.row)});
        if (rs->eof())
            return;
        partner = rs->value(1);
    } catch (const db::DbError &) {
        return;   // no table of pairs: nothing is paired
    }
    if (partner.isNull())
        return;
    grid::SheetGrid &g = call.grid();
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        if (portOfRow(call, r) == partner.toInt()) {
            call.setCell(r, call.col, call.rawCell(call.row, call.col));
            return;
        }
}

// 303: a station stands once as an entry's first station and at most four
// times among the further stations, never twice in one entry.
void SecondStage303(RuleCall &call)
{
    const grid::SheetGrid &g = call.grid();
    const QString text = call.cell(call.row, call.col);
    if (call.col == 0) {
        for (int j = 0; j <= 4; ++j) {
            const int r = g.findRow(text, -1, j);
            if (r >= 0 && r != call.row)
                return refuseTwice(call);
        }
        return;
    }
    if (g.findRow(text, -1, 0) >= 0)
        return refuseTwice(call);
    for (int j = 1; j <= 4; ++j)
        if (j != call.col && g.findRow(text, call.row, j) >= 0)
            return refuseTwice(call);
    if (text.isEmpty())
        return;
    int count = 0;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        if (r == call.row)
            continue;
        for (int j = 1; j <= 4; ++j)
            if (call.cell(r, j) == text && ++count >= 4)
                return refuseTwice(call);
    }
}

// 306 (partner column only) and 316 (any cell): the partner is not the row's
// own station.
void SecondStage306(RuleCall &call)
{
    if (call.mmc == 306 && call.col != 2)
        return;
    if (call.cell(call.row, 1) == call.cell(call.row, 2))
        refuseTwice(call);
}

} // namespace dravin::sheet

namespace dravin::sheet {

// 315: its station cells go on to the extended rules (the pick list of the
// second station by the first one's device type).
void SecondStage315(RuleCall &call)
{
    ApplyAfterEditRulesEx(call.ctx, call.mmc, call.row, call.col, call.text);
}

} // namespace dravin::sheet
