#include "programs/mmc200_tenant.h"
#include "programs/mmc100_rules.h"
#include "programs/mmc200_rules.h"
#include "programs/mmc700_rules.h"

#include "programs/mmc200_codecs.h"

#include "sheet/kit/cellrules.h"
#include "sheet/kit/cells.h"
#include "sheet/kit/cellstore.h"
#include "sheet/kit/fieldcodecs.h"
#include "sheet/kit/keyed.h"

#include "core/language.h"

#include <algorithm>

namespace dravin::programs {

using namespace sheet::kit;

std::vector<TenantCell> RowRun(const QString &prefix, int first, int count, int firstRow, int col, const CodecRef &codec)
{
    std::vector<TenantCell> out;
    for (int i = 0; i < count; ++i)
        out.push_back({.field = prefix + QString::number(first + i), .row = firstRow + i, .col = col, .codec = codec});
    return out;
}

namespace {

QString keyOf(const RangeContext &ctx, const TenantSheet &sheet)
{
    return sheet.keyField ? sheet.keyField(ctx) : QStringLiteral("tenant_no");
}

std::unique_ptr<KeyedTable> openTenant(RangeContext &ctx, const TenantSheet &sheet)
{
    const QString key = keyOf(ctx, sheet);
    return std::make_unique<KeyedTable>(ctx.program, QString::number(sheet.mmc), QStringList{key},
                                        db::Database::quoteName(key) + QStringLiteral(" = ?"),
                                        QVariantList{ctx.tenant()});
}

bool applies(const RangeContext &ctx, const TenantCell &c) { return !c.onlyWhere || c.onlyWhere(ctx); }

bool onGrid(const grid::SheetGrid &g, const TenantCell &c) { return c.row < g.rows() && c.col < g.cols(); }

// --- The sheets.

bool kinds17and18(const RangeContext &ctx) { return ctx.state.SystemKind == 17 || ctx.state.SystemKind == 18; }
bool notKinds17and18(const RangeContext &ctx) { return !kinds17and18(ctx); }

QString emptyText(RangeContext &, const TenantCell &) { return {}; }

// A tenant without a record shows the program's default text of the row.
QString defaultOfRow(RangeContext &ctx, const TenantCell &cell)
{
    if (!ctx.defaults)
        return {};
    return app::GetDefaultText(*ctx.defaults, static_cast<int16_t>(cell.row), 1, 1, false);
}

void hideRows(RangeContext &ctx, std::initializer_list<int> rows)
{
    Try([&] { ctx.grid.setRowHeightMin(0); });
    for (int r : rows)
        Try([&] { ctx.grid.setRowHeight(r, 0); });
}

void leftAlignRowTexts(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    if (g.rows() <= 1)
        return;
    Try([&] {
        g.select(1, 0, g.rows() - 1, 0);
        g.setFillStyle(grid::FillStyle::Repeat);
        g.setCellAlignment(grid::Align::LeftCenter);
        g.setFillStyle(grid::FillStyle::Single);
    });
}

void after202(RangeContext &ctx)
{
    leftAlignRowTexts(ctx);
    const int16_t kind = ctx.state.SystemKind;
    if (kind == 17 || kind == 18) {
        Try([&] { ctx.grid.setTextMatrix(1, 0, app::GetLangText(8169)); });
        return;
    }
    if (ctx.state.CountryCode == 0 || ctx.state.CountryCode == 1)
        hideRows(ctx, {5});
    if (kind >= 19 && kind <= 29) {
        Try([&] { ctx.grid.setTextMatrix(1, 0, app::GetLangText(8169)); });
        hideRows(ctx, {3});
    }
}

void after2021(RangeContext &ctx)
{
    leftAlignRowTexts(ctx);
    const int16_t kind = ctx.state.SystemKind;
    if (ctx.state.CountryCode == 0 || ctx.state.CountryCode == 1)
        hideRows(ctx, {5});
    if (kind >= 17 && kind <= 29) {
        Try([&] { ctx.grid.setTextMatrix(1, 0, QStringLiteral("Day/Night")); });
        hideRows(ctx, {3});
    }
    if (kind == 38)
        hideRows(ctx, {3, 4, 5, 6});
}

void after2101(RangeContext &ctx)
{
    leftAlignRowTexts(ctx);
    hideRows(ctx, {3, 4, 9, 10, 11, 12, 15, 16, 18, 19, 20});
}

void after214(RangeContext &ctx) { SmallSystemHeaders(ctx, 0); }

QString key214(const RangeContext &ctx)
{
    return kinds17and18(ctx) ? QStringLiteral("ring3") : QStringLiteral("tenant_no");
}

std::vector<TenantCell> cells2101()
{
    const CodecRef one = ItemCode({.unsetShows = 1, .blank = 255});
    const CodecRef zero = ItemCode({.unsetShows = 0, .blank = 255});
    std::vector<TenantCell> out;
    for (int r = 1; r <= 20; ++r)
        out.push_back({.field = QStringLiteral("s%1").arg(r), .row = r, .col = 1,
                       .codec = (r == 1 || r == 5 || r == 14) ? one : zero});
    return out;
}

std::vector<TenantCell> cells214()
{
    std::vector<TenantCell> out;
    const CodecRef station = Station(false);
    for (int i = 0; i < 6; ++i)
        out.push_back({.field = QStringLiteral("ring%1").arg(i + 1), .row = 2, .col = i, .codec = station,
                       .onlyWhere = i < 2 ? nullptr : notKinds17and18});
    return out;
}

std::vector<TenantSheet> declare()
{
    const CodecRef text = TextOrNull(16);
    return {
        {.mmc = 201,
         .cells = {{.field = QStringLiteral("passcode"), .row = 1, .col = 0, .codec = PassCode()}},
         .noRecord = emptyText},
        {.mmc = 202, .cells = RowRun(QStringLiteral("s"), 1, 8, 1, 1, text), .noRecord = defaultOfRow,
         .afterFill = after202},
        {.mmc = 2021, .cells = RowRun(QStringLiteral("s"), 1, 7, 1, 1, text), .noRecord = defaultOfRow,
         .afterFill = after2021},
        {.mmc = 203, .cells = {{.field = QStringLiteral("port"), .row = 1, .col = 0, .codec = Station(false)}}},
        {.mmc = 206,
         .cells = {{.field = QStringLiteral("code"), .row = 1, .col = 0, .codec = ItemCode({.unsetShows = 0, .blank = 0})}}},
        {.mmc = 214, .cells = cells214(), .keyField = key214, .afterFill = after214},
        {.mmc = 224,
         .cells = {{.field = QStringLiteral("num"), .row = 1, .col = 0,
                    .codec = OneHigher({.unset = {255}, .unsetText = QString(), .blank = 255})},
                   {.field = QStringLiteral("port"), .row = 1, .col = 1, .codec = Station(false)},
                   {.field = QStringLiteral("dest"), .row = 1, .col = 2, .codec = NamedDestination()}},
         .noRecord = emptyText},
        {.mmc = 2101, .cells = cells2101(), .afterFill = after2101},
    };
}

} // namespace

const std::vector<TenantSheet> &TenantSheets200()
{
    static const std::vector<TenantSheet> sheets = declare();
    return sheets;
}

const TenantSheet *FindTenantSheet(int16_t mmc)
{
    const auto &all = TenantSheets200();
    const auto it = std::find_if(all.begin(), all.end(), [mmc](const TenantSheet &s) { return s.mmc == mmc; });
    return it == all.end() ? nullptr : &*it;
}

namespace {

// What a cell shows for a tenant without a record.
QString noRecordText(RangeContext &ctx, const TenantSheet &sheet, const TenantCell &cell)
{
    const CellRef ref{ctx, cell.col};
    try {
        return sheet.noRecord ? sheet.noRecord(ctx, cell) : cell.codec->show(ref, QVariant());
    } catch (...) {
    }
    try {
        return cell.codec->fallback(ref);
    } catch (...) {
        return {};
    }
}

// What a text typed into a cell of a per-tenant sheet stores: the cell's
// codec over its field, as SaveTenantSheet writes it.
std::optional<StoreVerdict> storeTenantCell(RangeContext &ctx, int row, int col, const QString &text)
{
    const TenantSheet *sheet = FindTenantSheet(ctx.mmc());
    if (!sheet)
        return std::nullopt;
    for (const TenantCell &cell : sheet->cells)
        if (cell.row == row && cell.col == col && applies(ctx, cell))
            return CheckFieldText(ctx, col, *cell.codec, text, QString::number(sheet->mmc), cell.field);
    return std::nullopt;
}

const bool stores201 = RegisterCellStore(201, storeTenantCell);
const bool stores202 = RegisterCellStore(202, storeTenantCell);
const bool stores2021 = RegisterCellStore(2021, storeTenantCell);
const bool stores203 = RegisterCellStore(203, storeTenantCell);
const bool stores206 = RegisterCellStore(206, storeTenantCell);
const bool stores214 = RegisterCellStore(214, storeTenantCell);
const bool stores224 = RegisterCellStore(224, storeTenantCell);
const bool stores2101 = RegisterCellStore(2101, storeTenantCell);

// The station cells of 203 and 214 store a port and nothing else.
const bool rules203 = sheet::kit::RegisterProgramRules(203, sheet::kit::StationsArePorts({}));
const bool rules214 = sheet::kit::RegisterProgramRules(214, sheet::kit::StationsArePorts({}));
const bool rules206 = sheet::kit::RegisterProgramRules(206, rules700::NeverCleared());
const bool rules2101 = sheet::kit::RegisterProgramRules(2101, rules100::KeepsColumn(1));
const bool rules224 = sheet::kit::RegisterProgramRules(224, rules200::Rules224());
const bool window201 = sheet::kit::RegisterWindowFacts(201, {.noPrint = true});

} // namespace

void LoadTenantSheet(RangeContext &ctx, const TenantSheet &sheet)
{
    grid::SheetGrid &g = ctx.grid;
    Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    std::unique_ptr<KeyedTable> table;
    Try([&] { table = openTenant(ctx, sheet); });
    const bool found = table && table->rowCount() > 0;
    if (found)
        Try([&] { table->rs().moveFirst(); });
    for (const TenantCell &cell : sheet.cells) {
        if (!applies(ctx, cell) || !onGrid(g, cell))
            continue;
        const CellRef ref{ctx, cell.col};
        QString text;
        if (!found) {
            text = noRecordText(ctx, sheet, cell);
        } else {
            try {
                const int pos = table->rs().fieldIndex(cell.field);
                text = cell.codec->show(ref, pos < 0 ? QVariant() : table->rs().value(pos));
            } catch (...) {
                Try([&] { text = cell.codec->fallback(ref); });
            }
        }
        Try([&] { g.setTextMatrix(cell.row, cell.col, text); });
    }
    if (sheet.afterFill)
        Try([&] { sheet.afterFill(ctx); });
}

void SaveTenantSheet(RangeContext &ctx, const TenantSheet &sheet)
{
    grid::SheetGrid &g = ctx.grid;
    const auto table = openTenant(ctx, sheet);
    db::Recordset &rs = table->rs();
    const bool existing = rs.recordCount() > 0;
    if (existing)
        rs.moveFirst();
    struct Write {
        int pos;
        QVariant value;
        const TenantCell *cell;
    };
    std::vector<Write> writes;
    // A blank cell whose codec resets its field (a pass code) is written
    // even where it shows what the field shows.
    const auto resets = [&](const TenantCell &cell, const QString &text) {
        return text.isEmpty() && cell.codec->blankResets(CellRef{ctx, cell.col});
    };
    // A tenant without a record whose cells all still show what such a
    // tenant shows gets none: an untouched sheet adds nothing.
    bool asLoaded = !existing;
    for (const TenantCell &cell : sheet.cells)
        if (asLoaded && applies(ctx, cell) && onGrid(g, cell) && rs.fieldIndex(cell.field) >= 0) {
            const QString text = g.textMatrix(cell.row, cell.col).trimmed();
            asLoaded = text == noRecordText(ctx, sheet, cell).trimmed() && !resets(cell, text);
        }
    if (asLoaded)
        return;
    for (const TenantCell &cell : sheet.cells) {
        if (!applies(ctx, cell) || !onGrid(g, cell))
            continue;
        const int pos = rs.fieldIndex(cell.field);
        if (pos < 0)
            continue;
        const CellRef ref{ctx, cell.col};
        const QString text = g.textMatrix(cell.row, cell.col).trimmed();
        if (existing) {
            // A cell that still shows what its stored value shows keeps it.
            std::optional<QString> shown;
            try {
                shown = cell.codec->show(ref, rs.value(pos));
            } catch (...) {
            }
            if (shown && shown->trimmed() == text && !resets(cell, text))
                continue;
        }
        if (const auto v = cell.codec->store(ref, text))
            writes.push_back({pos, *v, &cell});
    }
    // Nothing to write: an existing record stays as it is, and a tenant
    // without one gets none.
    if (writes.empty())
        return;
    table->editOrAdd({ctx.tenant()});
    for (const Write &w : writes)
        rs.setValue(w.pos, w.value);
    table->update();
    // A code written shows as the mask its codec keeps (a pass code), as
    // the sheet reopened shows it.
    for (const Write &w : writes) {
        const CellRef ref{ctx, w.cell->col};
        const QString shown = ShownText(ref, *w.cell->codec, w.value);
        if (!shown.isEmpty() && w.cell->codec->keeps(ref, shown.trimmed()))
            ctx.onCommitted([&g, row = w.cell->row, col = w.cell->col, shown] {
                Try([&] { g.setTextMatrix(row, col, shown); });
            });
    }
}

} // namespace dravin::programs
