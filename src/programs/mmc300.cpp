#include "programs/mmc300.h"

#include "programs/mmc300_rules.h"
#include "programs/mmc304.h"
#include "programs/mmc400_frame.h"
#include "programs/mmc700_rules.h"

#include "sheet/kit/cells.h"
#include "sheet/kit/cellstore.h"
#include "sheet/kit/fieldcodecs.h"
#include "sheet/kit/keyed.h"
#include "sheet/portrows.h"

#include "core/language.h"
#include "core/portmap_lookup.h"

#include <QSet>

#include <algorithm>
#include <optional>

namespace dravin::programs {

using namespace sheet::kit;

namespace {

// Program 300 never shows columns 21 and 22, and column 24 only in country 0;
// the hidden cells are filled and saved like the others.
void hide300Columns(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    Try([&] { g.setColWidthMin(0); });
    for (int c : {21, 22})
        Try([&] { g.setColWidth(c, 0); });
    if (ctx.state.CountryCode != 0)
        Try([&] { g.setColWidth(24, 0); });
}

bool smallSystem1718(const RangeContext &ctx) { return ctx.state.SystemKind == 17 || ctx.state.SystemKind == 18; }

// 312's third setting is kept on kinds 17 and 18 only: elsewhere its column
// is hidden, so that nothing is typed into a cell no save keeps.
void after312(RangeContext &ctx)
{
    if (!smallSystem1718(ctx) && ctx.grid.cols() > 4)
        Try([&] { ctx.grid.setColHidden(4, true); });
}

std::vector<ProgramSheet> declare()
{
    const CodecRef itemCode0 = ItemCode({.unsetShows = 0, .blank = 0});
    return {
        {.mmc = 300,
         .fields = FieldRun(QStringLiteral("f"), 1, 25, 2, ItemCode({.unsetShows = std::nullopt, .blank = 255})),
         .afterFill = hide300Columns,
         .edit = {.lists = {{.col = 25, .items = {0, 1}}}}},
        {.mmc = 301,
         .fields = FieldRun(QStringLiteral("rp"), 1, 6, 2, OneHigher({.unset = {255}, .unsetText = QStringLiteral("1"), .blank = 0})),
         .afterFill = frame400::FoldHeader},
        {.mmc = 302,
         .fields = {{.name = QStringLiteral("pickup_grp"), .col = 2,
                     .codec = OneHigher({.unset = {-32768}, .max = 98, .unsetText = QString(), .blank = -32768})}}},
        {.mmc = 305, .fields = {{.name = QStringLiteral("code"), .col = 2, .codec = itemCode0}}},
        {.mmc = 306,
         .fields = {{.name = QStringLiteral("port2"), .col = 2, .codec = Station(false)},
                    {.name = QStringLiteral("name"), .col = 3, .codec = FreeText(18)}},
         .edit = {.ownKeys = "#*PFCpfc[]"}},
        // The station list of 308 offers none, that of 309 also the special destination.
        {.mmc = 308,
         .fields = {{.name = QStringLiteral("dest"), .col = 2, .codec = PortDestination()}},
         .edit = {.stationLead = {10000}}},
        {.mmc = 309,
         .fields = {{.name = QStringLiteral("dest"), .col = 2, .codec = PortDestination()}},
         .edit = {.stationLead = {10000, 10001}}},
        {.mmc = 310,
         .fields = {{.name = QStringLiteral("value"), .col = 2,
                     .codec = OneHigher({.unset = {255}, .unsetText = QStringLiteral("1"), .blank = 0})}}},
        {.mmc = 312,
         .fields = {{.name = QStringLiteral("code1"), .col = 2, .codec = ItemCode({.unsetShows = 1, .blank = 1})},
                    {.name = QStringLiteral("code2"), .col = 3, .codec = ItemCode({.unsetShows = 1, .blank = 1})},
                    {.name = QStringLiteral("code3"), .col = 4,
                     .codec = ItemCode({.offset = 10, .unsetShows = 0, .blank = 0}), .onlyWhere = smallSystem1718}},
         .afterFill = after312},
        {.mmc = 316,
         .fields = {{.name = QStringLiteral("port2"), .col = 2, .codec = Station(false)},
                    {.name = QStringLiteral("code"), .col = 3, .codec = ItemCode({.unsetShows = 2, .blank = 2})}}},
        {.mmc = 317, .fields = {{.name = QStringLiteral("code"), .col = 2, .codec = itemCode0}}},
        {.mmc = 318, .fields = {{.name = QStringLiteral("code"), .col = 2, .codec = itemCode0}}},
        {.mmc = 319, .fields = {{.name = QStringLiteral("code"), .col = 2, .codec = itemCode0}}},
        {.mmc = 320,
         .fields = {{.name = QStringLiteral("value"), .col = 2,
                     .codec = OneHigher({.unset = {255}, .unsetText = QString(), .blank = 255})}}},
        {.mmc = 321,
         .shape = Shape::PerPortByColumn,
         .columnKey = QStringLiteral("table_no"),
         .fields = {{.name = QStringLiteral("name"), .codec = FreeText(16)}}},
    };
}

// --- Program 303.

constexpr int kStations303 = 5;

// The station number of a port for this sheet: tenant 1's number, else
// tenant 2's; empty for none.
QString station303(RangeContext &ctx, const QVariant &port)
{
    if (port.isNull() || port.toInt() == app::NoPort)
        return {};
    const auto p = static_cast<int16_t>(port.toInt());
    const QString first = ctx.stations().stationOf(p, 0);
    return first.isEmpty() ? ctx.stations().stationOf(p, 1) : first;
}

int port303(RangeContext &ctx, const QString &text)
{
    if (text.isEmpty())
        return app::NoPort;
    if (const auto p = ctx.stations().portOf(text, 0))
        return *p;
    return ctx.stations().portOf(text, 1).value_or(app::NoPort);
}

} // namespace

const std::vector<ProgramSheet> &Sheets300()
{
    static const std::vector<ProgramSheet> sheets = declare();
    return sheets;
}

void LoadMmc303(RangeContext &ctx)
{
    Try([&] { sheet::MakePortRows(ctx, 303, ctx.tenant()); });
    grid::SheetGrid &g = ctx.grid;
    // The port rows give the sheet its number of entries only: the entries
    // show the table's stations, not the ports'.
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        for (int c : {0, 1})
            Try([&] { g.setTextMatrix(r, c, QString()); });
    std::unique_ptr<db::Recordset> rs;
    Try([&] { rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [303] ORDER BY rowid")); });
    if (!rs)
        return;
    for (int r = g.fixedRows(); !rs->eof() && r < g.rows(); rs->moveNext(), ++r)
        for (int k = 0; k < kStations303; ++k) {
            QString text;
            Try([&] { text = station303(ctx, rs->value(k)); });
            Try([&] { g.setTextMatrix(r, k, text); });
        }
}

// The table is rebuilt from the rows whose first number is filled, in row
// order, and from the rows whose first cell nobody changed since the fill:
// a record whose leading port has no station number shows an empty first
// cell, and the user did not clear it.  Such a record is kept as it is kept
// when no row shows it, so that a save finds the same records whether the
// sheet was filled anew since the last save or not.  A row that shows
// nothing keeps the record it stands for when that record shows nothing
// either (its ports have no station numbers: the sheet never showed it, the
// user did not clear it).  Records no row stands for
// (more entries than rows) were never shown: they are kept, after the rows.
// A cell nobody changed since the fill keeps its record's port as stored,
// even one that shows no station (a port the map does not hold); a filled
// cell that still shows its record's station keeps the record's port.  The
// rows are told where their records went, so that the next save of the open
// sheet finds them.
void SaveMmc303(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    QList<QVariantList> stored;
    {
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [303] ORDER BY rowid"));
        for (; !rs->eof(); rs->moveNext()) {
            QVariantList rec;
            for (int k = 0; k < kStations303; ++k)
                rec << rs->value(k);
            stored << rec;
        }
    }
    const auto showsNothing = [&ctx](const QVariantList &rec) {
        return std::all_of(rec.begin(), rec.end(), [&ctx](const QVariant &v) { return station303(ctx, v).isEmpty(); });
    };
    ctx.program.execute(QStringLiteral("DELETE FROM [303]"));
    const QString insert = QStringLiteral("INSERT INTO [303] VALUES (?, ?, ?, ?, ?)");
    sheet::kit::StoredRows placed(g);
    QSet<int> bound;
    int added = 0;
    const auto write = [&](int r, const QVariantList &rec) {
        ctx.program.execute(insert, rec);
        placed.at(r, g.fixedRows() + added);
        ++added;
    };
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int record = sheet::kit::RecordRow(g, r);
        const int index = record >= 0 ? record - g.fixedRows() : -1;
        const QVariantList *from = index >= 0 && index < stored.size() ? &stored[index] : nullptr;
        if (from)
            bound.insert(index);
        QVariantList rec;
        bool any = false;
        bool leadHeld = false;
        for (int k = 0; k < kStations303; ++k) {
            const QString text = g.textMatrix(r, k).trimmed();
            any = any || !text.isEmpty();
            const std::optional<QVariant> held = sheet::kit::HeldValue(g, r, k, [&](int) {
                return from ? std::optional<QVariant>(from->value(k)) : std::nullopt;
            });
            // A cell that still shows its record's station keeps that port:
            // two ports may share a number, and the look-up by number finds
            // only the first of them.
            leadHeld = leadHeld || (k == 0 && held);
            if (held)
                rec << *held;
            else if (!text.isEmpty() && from && station303(ctx, from->value(k)).trimmed() == text)
                rec << from->value(k);
            else
                rec << port303(ctx, text);
        }
        if (!any && from && showsNothing(*from) &&
            !std::all_of(from->begin(), from->end(), [](const QVariant &v) { return v.isNull(); })) {
            write(r, *from);
            continue;
        }
        if (g.textMatrix(r, 0).trimmed().isEmpty() && !leadHeld) {
            placed.at(r, -1);
            continue;
        }
        write(r, rec);
    }
    for (int i = 0; i < stored.size(); ++i)
        if (!bound.contains(i)) {
            ctx.program.execute(insert, stored[i]);
            ++added;
        }
    if (added == 0)
        ctx.program.execute(insert, {app::NoPort, app::NoPort, app::NoPort, app::NoPort, app::NoPort});
    placed.commit(ctx);
}

namespace {

// A typed station of 303: a number of a port in either tenant.  The save
// stores the port, and the port shows as its tenant 1 number when it has
// one: a tenant 2 number of such a port shows that number at once.
std::optional<sheet::kit::StoreVerdict> store303(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || col < 0 || col >= kStations303)
        return std::nullopt;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return sheet::kit::StoreVerdict::kept(text);
    if (const int port = port303(ctx, t); port != app::NoPort) {
        const QString shown = station303(ctx, port);
        return sheet::kit::StoreVerdict::kept(shown.isEmpty() || shown == t ? text : shown);
    }
    return sheet::kit::StoreVerdict::refuse({sheet::kit::StoreFault::UnknownStation});
}

const bool stores303 = sheet::kit::RegisterCellStore(303, store303);

const bool rules300 = RegisterProgramRules(300, rules300::Rules300());
const bool rules301 = RegisterProgramRules(301, rules300::Rules301());
const bool rules303 = RegisterProgramRules(303, rules300::Rules303());
const bool rules304 = RegisterProgramRules(304, rules300::RulesGroupMembers());
const bool rules3041 = RegisterProgramRules(3041, rules300::Rules3041());
const bool rules305 = RegisterProgramRules(305, rules300::Rules305());
const bool rules306 = RegisterProgramRules(306, rules300::Rules306());
const bool rules310 = RegisterProgramRules(310, rules300::Rules310());
const bool rules312 = RegisterProgramRules(312, rules700::NeverCleared());
const bool rules314 = RegisterProgramRules(314, rules300::RulesGroupMembers());
const bool rules3141 = RegisterProgramRules(3141, rules300::Rules3141());
const bool rules315 = RegisterProgramRules(315, rules300::Rules315());
const bool rules316 = RegisterProgramRules(316, rules300::Rules316());
const bool rules317 = RegisterProgramRules(317, rules700::NeverCleared());
const bool rules318 = RegisterProgramRules(318, rules700::NeverCleared());
const bool rules319 = RegisterProgramRules(319, rules300::Rules305());
// 433 is a group membership sheet like 304 and 314, loaded with them.
const bool rules433 = RegisterProgramRules(433, rules300::RulesGroupMembers());

} // namespace

// A number above 314 is 433 or 3041, or has no sheet of this set; 314 goes
// with the group sheets of 304.
void SetDataOfMmc_300(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 303: LoadMmc303(ctx); return;
    case 304: case 314: case 433: LoadGroupFlags(ctx); return;
    case 3041: LoadEntryFlags3041(ctx); return;
    default:
        if (const ProgramSheet *s = FindSheet(Sheets300(), ctx.mmc()))
            LoadProgramSheet(ctx, *s);
    }
}

void SaveDataOfMmc_300(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 303: SaveMmc303(ctx); return;
    case 304: case 314: case 433: SaveGroupFlags(ctx); return;
    case 3041: SaveEntryFlags3041(ctx); return;
    default:
        if (const ProgramSheet *s = FindSheet(Sheets300(), ctx.mmc()))
            SaveProgramSheet(ctx, *s);
    }
}

void SetDataOfMmc_310(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 3141: LoadEntryFlags3141(ctx); return;
    case 315: LoadMmc315(ctx); return;
    default:
        if (const ProgramSheet *s = FindSheet(Sheets300(), ctx.mmc()))
            LoadProgramSheet(ctx, *s);
    }
}

void SaveDataOfMmc_310(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 3141: SaveEntryFlags3141(ctx); return;
    case 315: SaveMmc315(ctx); return;
    default:
        if (const ProgramSheet *s = FindSheet(Sheets300(), ctx.mmc()))
            SaveProgramSheet(ctx, *s);
    }
}

} // namespace dravin::programs
