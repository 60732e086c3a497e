#include "programs/mmc200.h"
#include "programs/mmc100_rules.h"
#include "programs/mmc200_rules.h"
#include "programs/mmc700_rules.h"

#include "programs/mmc200_codecs.h"
#include "programs/mmc200_tenant.h"

#include "sheet/edit/celledit.h"
#include "sheet/edit/editcontext.h"
#include "sheet/edit/rules.h"
#include "sheet/kit/cellrules.h"
#include "sheet/kit/fieldcodecs.h"
#include "sheet/kit/keyed.h"

#include "core/state.h"

namespace dravin::programs {

using namespace sheet::kit;

namespace {

void headers211(RangeContext &ctx) { SmallSystemHeaders(ctx, 2); }

// A port of 209 without a record shows no code; a stored unset code shows
// the language text of the unset choice.
void blankUnrecorded209(RangeContext &ctx)
{
    KeyedTable table(ctx.program, QStringLiteral("209"), {QStringLiteral("port_no")});
    grid::SheetGrid &g = ctx.grid;
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        if (!table.seek({RowPort(g, r)}))
            Try([&] { g.setTextMatrix(r, 3, QString()); });
}

// A port of 209 shown blank because it has no record stays without one when
// the sheet is saved with the row still blank: a record of blank cells would
// show a code the user never saw.
void save209(RangeContext &ctx, const ProgramSheet &sheet)
{
    QVariantList unrecorded;
    {
        KeyedTable table(ctx.program, QStringLiteral("209"), {QStringLiteral("port_no")});
        const grid::SheetGrid &g = ctx.grid;
        auto blank = [&g](int r, int c) { return c >= g.cols() || g.textMatrix(r, c).trimmed().isEmpty(); };
        for (int r = g.fixedRows(); r < g.rows(); ++r)
            if (blank(r, 2) && blank(r, 3) && !table.seek({RowPort(g, r)}))
                unrecorded << RowPort(g, r);
    }
    SaveProgramSheet(ctx, sheet);
    for (const QVariant &port : unrecorded)
        ctx.program.execute(QStringLiteral("DELETE FROM [209] WHERE port_no = ?"), {port});
}

// A destination typed for a port whose choice shows blank (a port without
// a record) shows the choice its save stores for a blank: code 0.
bool afterEdit209(sheet::EditContext &ctx, int row, int col)
{
    sheet::ApplyAfterEditRules(ctx, 209, row, col);
    if (col == 2 && app::state().EditAccepted && !sheet::edit::Cell(ctx, row, col).isEmpty()
        && sheet::edit::Cell(ctx, row, 3).isEmpty()) {
        const std::unique_ptr<db::Recordset> items = sheet::edit::OpenItemRows(209);
        sheet::edit::SetCell(ctx, row, 3, sheet::edit::ItemText(items.get(), 0));
    }
    return true;
}

ProgramRules rulesOf209()
{
    // Column 3 keeps a value when cleared.
    ProgramRules rules = rules100::KeepsColumn(3);
    rules.afterEdit = afterEdit209;
    return rules;
}

const bool rules207 = RegisterProgramRules(207, rules700::NeverCleared());
const bool rules208 = RegisterProgramRules(208, rules700::NeverCleared());
const bool rules209 = RegisterProgramRules(209, StationsArePorts(rulesOf209()));
// 205's destinations are ports only.
const bool rules205 = RegisterProgramRules(205, StationsArePorts({}));
const bool rules217 = RegisterProgramRules(217, StationsArePorts(rules200::Rules217()));
// 211's destinations store a port, shown by its tenant-1 number (its
// tenant-2 number when it has none): the station list offers a number only
// where it stores a port that shows as that number again.
const bool rules211 = RegisterProgramRules(
    211, {.refusesEntry = [](const sheet::EditContext &ctx, int row, int col, const QString &entry) {
        const auto verdict = sheet::StoreVerdictOfCell(ctx, row, col, entry);
        return verdict && (verdict->refused || verdict->shown.trimmed() != entry.trimmed());
    }});
const bool rules221 = RegisterProgramRules(221, rules700::NeverCleared());
const bool rules222 = RegisterProgramRules(222, rules200::Rules222());
const bool rules223 = RegisterProgramRules(223, rules700::NeverCleared());

std::vector<FieldDecl> destinations212()
{
    std::vector<FieldDecl> out{{.name = QStringLiteral("name"), .col = 2, .codec = ShownTrimmed(FreeText(16))}};
    for (FieldDecl &f : FieldRun(QStringLiteral("d"), 1, 6, 3, Station(false)))
        out.push_back(std::move(f));
    return out;
}

std::vector<ProgramSheet> declare()
{
    const CodecRef itemCode0 = ItemCode({.unsetShows = 0, .blank = 0});
    const CodecRef station = Station(false);
    return {
        {.mmc = 204, .fields = {{.name = QStringLiteral("code"), .col = 2, .codec = itemCode0}}},
        {.mmc = 205, .fields = {{.name = QStringLiteral("dest"), .col = 2, .codec = station}}},
        {.mmc = 207, .fields = {{.name = QStringLiteral("code"), .col = 2, .codec = itemCode0}}},
        {.mmc = 208, .fields = {{.name = QStringLiteral("code"), .col = 2, .codec = itemCode0}}},
        {.mmc = 209,
         .fields = {{.name = QStringLiteral("dest"), .col = 2, .codec = station},
                    {.name = QStringLiteral("code"), .col = 3, .codec = ItemCodeUnsetText(295)}},
         .afterFill = blankUnrecorded209},
        {.mmc = 211, .fields = FieldRun(QStringLiteral("d"), 1, 6, 2, AnyTenantStation()), .afterFill = headers211},
        {.mmc = 212, .fields = destinations212()},
        {.mmc = 217, .fields = {{.name = QStringLiteral("partner"), .col = 2, .codec = station}}},
        {.mmc = 221, .fields = {{.name = QStringLiteral("type"), .col = 2, .codec = itemCode0}}},
        // The rows of 222 are made by its own loader; the save is the shape's.
        {.mmc = 222, .fields = {{.name = QStringLiteral("assigned"), .col = 2, .codec = station}}},
        {.mmc = 223, .fields = {{.name = QStringLiteral("code"), .col = 2, .codec = itemCode0}}},
    };
}

void load(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 210: LoadMmc210(ctx); return;
    case 218: LoadMmc218(ctx); return;
    case 219: LoadMmc219(ctx); return;
    case 222: LoadMmc222(ctx); return;
    default:
        if (const TenantSheet *t = FindTenantSheet(ctx.mmc()))
            LoadTenantSheet(ctx, *t);
        else if (const ProgramSheet *s = FindSheet(Sheets200(), ctx.mmc()))
            LoadProgramSheet(ctx, *s);
    }
}

void save(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 210: SaveMmc210(ctx); return;
    case 218: SaveMmc218(ctx); return;
    case 219: SaveMmc219(ctx); return;
    case 209: save209(ctx, *FindSheet(Sheets200(), 209)); return;
    default:
        if (const TenantSheet *t = FindTenantSheet(ctx.mmc()))
            SaveTenantSheet(ctx, *t);
        else if (const ProgramSheet *s = FindSheet(Sheets200(), ctx.mmc()))
            SaveProgramSheet(ctx, *s);
    }
}

} // namespace

const std::vector<ProgramSheet> &Sheets200()
{
    static const std::vector<ProgramSheet> sheets = declare();
    return sheets;
}

// The two sets share their look-up: each program number has one sheet, and
// the routing table sends it to the set it belongs to.
void SetDataOfMmc_200(RangeContext &ctx) { load(ctx); }
void SaveDataOfMmc_200(RangeContext &ctx) { save(ctx); }
void SetDataOfMmc_210(RangeContext &ctx) { load(ctx); }
void SaveDataOfMmc_210(RangeContext &ctx) { save(ctx); }

} // namespace dravin::programs
