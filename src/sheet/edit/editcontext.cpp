#include "sheet/edit/editcontext.h"
#include "sheet/edit/oldtext.h"
#include "sheet/kit/cellrules.h"

#include "core/language.h"
#include "core/state.h"
#include "platform/settings/numeric.h"

#include <cmath>
#include <limits>

namespace dravin::sheet::edit {

double CellNumber(const QString &text) { return NumericValue(text); }

std::optional<int32_t> CellInteger(const QString &text)
{
    const double v = std::nearbyint(CellNumber(text));   // the default mode rounds halves to even
    if (!std::isfinite(v) || v < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
        v > static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::nullopt;
    return static_cast<int32_t>(v);
}

int32_t CellIntegerClamped(const QString &text, int32_t lo, int32_t hi)
{
    const double v = std::nearbyint(CellNumber(text));
    if (std::isnan(v) || v <= lo)
        return lo;
    if (v >= hi)
        return hi;
    return static_cast<int32_t>(v);
}

namespace {

int16_t selectorIndex(const SelectorModel &s)
{
    if (s.text().isEmpty() || s.listIndex() < 0)
        return 0;
    return static_cast<int16_t>(s.listIndex());
}

} // namespace

int16_t GroupIndex(const EditContext &ctx) { return selectorIndex(ctx.env->cboGroup); }
int16_t TenantIndex(const EditContext &ctx) { return selectorIndex(ctx.env->cboTenant); }

int16_t SubSheet(const EditContext &ctx)
{
    return static_cast<int16_t>(CellIntegerClamped(ctx.env->txtTemp, -32768, 32767));
}

int16_t RulesProgram(const EditContext &ctx)
{
    if (const kit::ProgramRules *own = kit::ProgramRulesOf(ctx.mmc); own && own->cellRulesOf)
        return own->cellRulesOf(ctx);
    return ctx.mmc;
}

QString RawCell(const EditContext &ctx, int row, int col)
{
    const grid::SheetGrid &g = ctx.grid();
    if (row < 0 || col < 0 || row >= g.rows() || col >= g.cols())
        return {};
    return g.textMatrix(row, col);
}

QString Cell(const EditContext &ctx, int row, int col) { return RawCell(ctx, row, col).trimmed(); }

void SetCell(const EditContext &ctx, int row, int col, const QString &text)
{
    grid::SheetGrid &g = ctx.grid();
    if (row < 0 || col < 0 || row >= g.rows() || col >= g.cols())
        return;
    g.setTextMatrix(row, col, text);
}

void Refuse(const EditContext &ctx, int row, int col)
{
    PutBack(ctx, row, col);
    app::state().EditAccepted = false;
}

void PutBack(const EditContext &ctx, int row, int col)
{
    // The text as the cell showed it, blanks around it kept, unless a rule
    // has set another old text since.
    const QString &old = app::state().CellOldValue;
    SetCell(ctx, row, col, CellOldText().trimmed() == old ? CellOldText() : old);
}

QString &CellOldText()
{
    static QString text;
    return text;
}

std::unique_ptr<db::Recordset> OpenItemRows(int16_t mmc)
{
    app::State &s = app::state();
    if (!s.SheetInfoDb)
        return nullptr;
    s.SqlText = QStringLiteral("SELECT * FROM %1 WHERE mmc_no =%2").arg(s.ItemTable).arg(mmc);
    try {
        return s.SheetInfoDb->openRecordset(
            QStringLiteral("SELECT * FROM %1 WHERE mmc_no = ?").arg(db::Database::quoteName(s.ItemTable)), {mmc});
    } catch (const db::DbError &) {
        return nullptr;   // no item table for the language: every item text is empty
    }
}

QString ItemText(db::Recordset *items, int16_t id) { return items ? app::GetItemText(*items, id) : QString(); }

int16_t ItemId(db::Recordset *items, const QString &text) { return items ? app::GetItemId(*items, text) : 0; }

QString NoneText() { return app::GetLangText(10000); }

} // namespace dravin::sheet::edit
