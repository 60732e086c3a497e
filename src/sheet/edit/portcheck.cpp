// The port-number check of the cells whose AfterEdit code is 7: the
// program's own part where it registers one (see kit::ProgramRules); then an
// accepted text is copied to the row of the port that table 217 links to the edited row's port.  Also the refusal of a
// station number that no port has, in the cells that store only ports.
#include "sheet/edit/cellselection.h"
#include "sheet/edit/keyfilter_p.h"
#include "sheet/edit/checks.h"
#include "sheet/edit/rules.h"
#include "sheet/edit/valuetests.h"
#include "sheet/kit/cellrules.h"

#include "core/language.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"

#include <algorithm>
#include <optional>

namespace dravin::sheet {

namespace {

using app::GetLangText;

constexpr int16_t kTitle = 2024;
// Text of the refusal of a station number that no port has.
constexpr int16_t kNoSuchStation = 32002;
// A link field that holds this value links to no port.
constexpr int kNoPort = -32768;

bool accepted() { return app::state().EditAccepted; }

int portOfRow(const RuleCall &call, int row) { return edit::CellIntegerClamped(call.cell(row, 0), -32768, 32767); }

// The port that table 217 links to `port`; nullopt for none.
std::optional<int> linkedPort(int port)
{
    db::Database *program = app::state().ProgramDb.get();
    if (!program)
        return std::nullopt;
    try {
        auto rs = program->openRecordset(QStringLiteral("SELECT * FROM [217] WHERE port_no = ?"), {port});
        if (rs->eof())
            return std::nullopt;
        const QVariant other = rs->value(1);
        if (other.isNull() || other.toInt() == kNoPort)
            return std::nullopt;
        return other.toInt();
    } catch (const db::DbError &) {
        return std::nullopt;   // no table of links: nothing is linked
    }
}

} // namespace

void CheckPortNoAfterEdit(RuleCall &call, const QString &parameter, int16_t itemId)
{
    if (const kit::ProgramRules *own = kit::ProgramRulesOf(call.mmc); own && own->portCheck) {
        if (!own->portCheck(call, parameter, itemId))
            return;
    }
    if (!accepted())
        return;
    const std::optional<int> other = linkedPort(portOfRow(call, call.row));
    if (!other)
        return;
    const grid::SheetGrid &g = call.grid();
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        if (r != call.row && portOfRow(call, r) == *other) {
            call.setCell(r, call.col, call.rawCell(call.row, call.col));
            return;
        }
}

bool RefuseStationNoPortHas(const EditContext &ctx, int row, int col, const QString &text)
{
    const bool digits =
        !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!digits || edit::StationOfSomePort(text, edit::TenantIndex(ctx)))
        return false;
    dialogs::MsgBox(GetLangText(kNoSuchStation), dialogs::Icon::Critical, dialogs::Buttons::Ok, GetLangText(kTitle),
                    {}, ctx.window);
    edit::Refuse(ctx, row, col);
    return true;
}

void SecondStageStations(RuleCall &call)
{
    if (!accepted())
        return;
    RefuseStationNoPortHas(call.ctx, call.row, call.col, call.text);
}

} // namespace dravin::sheet
