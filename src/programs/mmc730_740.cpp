// Programs 740-749: the single settings (740, 744-747); the per-port codes
// and numbers of the range (741, 743, 748, 749) are declared with 735.
#include "programs/mmc730.h"

#include "programs/mmc420_frame.h"

#include "sheet/kit/cellrules.h"
#include "sheet/kit/cellstore.h"
#include "sheet/kit/codecs.h"
#include "sheet/kit/fieldcodecs.h"
#include "sheet/kit/fncodec.h"
#include "sheet/kit/keyed.h"
#include "sheet/kit/onerecord.h"

#include "core/portmap_lookup.h"

namespace dravin::programs {

using namespace sheet::kit;

namespace {

// 745's port: shown as its first tenant's station number whatever tenant
// the sheet shows; a blank cell stores no port, a number the first tenant
// has no port for keeps the stored port.
class FirstTenantStation final : public FieldCodec {
public:
    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        if (stored.isNull() || stored.toInt() == app::NoPort)
            return {};
        return cell.ctx.stations().stationOf(static_cast<int16_t>(stored.toInt()), 0);
    }
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariant(static_cast<int>(app::NoPort));
        if (const auto port = cell.ctx.stations().portOf(text, 0))
            return QVariant(static_cast<int>(*port));
        return std::nullopt;
    }
    bool fits(db::FieldType t) const override { return t == db::FieldType::Integer || t == db::FieldType::Long; }
};

// 746's two-state code: 1 shows code 1's text, every other value (and
// none) code 0's.  A cell left showing what was loaded keeps the stored
// value, so a stored 2 or 255 stays; a blank cell stores 0, a text no item
// has keeps the stored code.
class TwoState746 final : public FieldCodec {
public:
    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        const bool on = !stored.isNull() && stored.toLongLong() == 1;
        return ItemCodeText(cell.ctx.items, on ? 1 : 0);
    }
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        return items_->store(cell, text);
    }
    bool fits(db::FieldType t) const override { return items_->fits(t); }

private:
    CodecRef items_ = ItemCode({.blank = 0});
};

const OneRecordSheet &oneRecord(int16_t mmc)
{
    // 744: six codes of the tenant across row 1 (field c + 1 in column c);
    // none shows code 0's text; a blank cell stores 0.
    static const OneRecordSheet s744 = [] {
        OneRecordSheet s{.table = QStringLiteral("744"),
                         .by = RecordBy::Tenant,
                         .keyField = QStringLiteral("tenant_no"),
                         .clearFirst = true};
        const CodecRef code = ItemCode({.unsetShows = 0, .blank = 0});
        for (int c = 0; c < 6; ++c)
            s.cells.push_back({.row = 1, .col = c, .pos = c + 1, .codec = code});
        return s;
    }();
    static const OneRecordSheet s745{.table = QStringLiteral("745"),
                                     .clearFirst = true,
                                     .cells = {{.row = 1, .col = 0, .pos = 0,
                                                .codec = std::make_shared<FirstTenantStation>()}}};
    static const OneRecordSheet s746{.table = QStringLiteral("746"),
                                     .by = RecordBy::Tenant,
                                     .keyField = QStringLiteral("tenant_no"),
                                     .cells = {{.row = 1, .col = 0, .pos = 1, .codec = std::make_shared<TwoState746>()}}};
    // 747: a number of the tenant; none shows "80", a blank cell stores 99.
    static const OneRecordSheet s747{
        .table = QStringLiteral("747"),
        .by = RecordBy::Tenant,
        .keyField = QStringLiteral("tenant_no"),
        .clearFirst = true,
        .cells = {{.row = 1, .col = 0, .pos = 1,
                   .codec = r420::Number({.unset = {255}, .unsetText = QStringLiteral("80"), .blank = 99})}}};
    switch (mmc) {
    case 744: return s744;
    case 745: return s745;
    case 746: return s746;
    default: return s747;
    }
}

bool isOneRecord(int16_t mmc) { return mmc >= 744 && mmc <= 747; }

const bool stores744 = RegisterOneRecordStore(744, [](RangeContext &) { return oneRecord(744); });
const bool stores745 = RegisterOneRecordStore(745, [](RangeContext &) { return oneRecord(745); });
const bool stores746 = RegisterOneRecordStore(746, [](RangeContext &) { return oneRecord(746); });
const bool stores747 = RegisterOneRecordStore(747, [](RangeContext &) { return oneRecord(747); });

// --- 740: the state is whether the table holds a record.  A held record
// shows as one data row with code 0's text; an empty table shows no row.

bool holds740(RangeContext &ctx)
{
    auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [740]"));
    return !rs->eof();
}

void load740(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    Try([&] { g.clear(grid::ClearWhere::Scrollable); });
    bool held = false;
    Try([&] { held = holds740(ctx); });
    if (held) {
        Try([&] { g.setRows(g.fixedRows() + 1); });
        Try([&] { g.setTextMatrix(g.fixedRows(), 0, ItemCodeText(ctx.items, 0)); });
    } else {
        Try([&] { g.setRows(g.fixedRows()); });
    }
}

// Code 1's text writes the one record (flag 1) in place of what the table
// held.  Any other text, the loaded one included, and a sheet without its
// row leave the table as it is.
void save740(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    if (g.rows() <= g.fixedRows())
        return;
    const QString text = g.textMatrix(g.fixedRows(), 0).trimmed();
    if (text.isEmpty() || text != ItemCodeText(ctx.items, 1).trimmed())
        return;
    ctx.program.execute(QStringLiteral("DELETE FROM [740]"));
    auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [740]"));
    rs->addNew();
    rs->setValue(0, 1);
    rs->update();
}

// The one cell of 740: code 0's text (as loaded) or code 1's (the command
// the save carries out).
std::optional<StoreVerdict> store740(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row != ctx.grid.fixedRows() || col != 0)
        return std::nullopt;
    return CheckCodecText(CellRef{ctx, col}, *CodeZeroOrOne(), text);
}

const bool stores740 = RegisterCellStore(740, store740);
const bool window740 = sheet::kit::RegisterWindowFacts(740, {.noPrint = true});
const bool window746 = sheet::kit::RegisterWindowFacts(746, {.noPrint = true});

} // namespace

void SetDataOfMmc_740(RangeContext &ctx)
{
    if (ctx.mmc() == 740)
        load740(ctx);
    else if (isOneRecord(ctx.mmc()))
        LoadOneRecord(ctx, oneRecord(ctx.mmc()));
    else if (const ProgramSheet *s = FindSheet(Sheets730(), ctx.mmc()))
        LoadProgramSheet(ctx, *s);
}

void SaveDataOfMmc_740(RangeContext &ctx)
{
    if (ctx.mmc() == 740)
        save740(ctx);
    else if (isOneRecord(ctx.mmc()))
        SaveOneRecord(ctx, oneRecord(ctx.mmc()));
    else if (const ProgramSheet *s = FindSheet(Sheets730(), ctx.mmc()))
        SaveProgramSheet(ctx, *s);
}

} // namespace dravin::programs
