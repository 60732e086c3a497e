// The port-number check of the cells whose AfterEdit code is 7: the
// program's own part where it registers one (see kit::ProgramRules), the
// ranges of 301 and 310; then an accepted text is
// copied to the row of the port that table 217 links to the edited row's
// port.  Also the refusal of a station number that no port has, in the
// cells that store only ports.
#include "sheet/edit/cellselection.h"
#include "sheet/edit/keyfilter_p.h"
#include "sheet/edit/checks.h"
#include "sheet/edit/rules.h"
#include "sheet/edit/valuetests.h"
#include "sheet/kit/cellrules.h"

#include "core/language.h"
#include "core/numformat.h"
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
// Text of the refusal of a destination of 406 that is neither a station nor
// a dial code.
constexpr int16_t kNoDestination = 32004;
// A link field that holds this value links to no port.
constexpr int kNoPort = -32768;

bool accepted() { return app::state().EditAccepted; }

void refuseWith(RuleCall &call, const QString &text, dialogs::Icon icon, const QString &title)
{
    dialogs::MsgBox(text, icon, dialogs::Buttons::Ok, title, {}, call.ctx.window);
    call.refuse();
}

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
    switch (call.mmc) {
    case 301: ex::Range(call, 1, 30); break;
    case 310: ex::Range(call, 1, 8); break;
    default: break;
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

// 406 stores a port by its tenant-1 station number, or a dial code of up to
// four digits, "*" and "#" that does not read as a port.
void SecondStage406(RuleCall &call)
{
    if (!accepted() || call.col < 2)
        return;
    const QString t = call.text;
    if (edit::StationOfSomePort(t, 0))
        return;
    const bool dialChars =
        t.size() <= 4 && std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit() || c == u'*' || c == u'#'; });
    if (dialChars) {
        const std::optional<int16_t> code = app::TextToDialCode(t);
        if (code && (*code < 0 || *code > 4096))
            return;
    }
    refuseWith(call, GetLangText(kNoDestination), dialogs::Icon::Critical, GetLangText(kTitle));
}

} // namespace dravin::sheet
