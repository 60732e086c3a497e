// The read-only station overviews: programs 108 and 1081 show one row per
// port that has a station number (device, place, name, settings, paging
// zones; 108 also its station groups), 1082 the station groups of table
// 1081.  Nothing of them is stored.
#include "programs/mmc100.h"
#include "programs/mmc100_rules.h"

#include "sheet/kit/cellrules.h"
#include "sheet/kit/codecs.h"

#include "core/language.h"
#include "core/storednumber.h"

namespace dravin::programs {

using namespace sheet::kit;

namespace {

// A port's station number for the overviews: tenant 1's, else tenant 2's;
// empty when it has neither (or no row in table 724).
QString stationNumber(RangeContext &ctx, const QVariant &port)
{
    if (port.isNull())
        return {};
    const auto p = static_cast<int16_t>(port.toInt());
    const QString first = ctx.stations().stationOf(p, 0);
    return first.isEmpty() ? ctx.stations().stationOf(p, 1) : first;
}

bool unsetByte(const QVariant &v) { return v.isNull() || v.toInt() == 255; }
bool unsetWord(const QVariant &v) { return v.isNull() || v.toInt() == -32768; }

QString deviceName(RangeContext &ctx, db::Recordset *devices, const QVariant &code, bool view1081)
{
    if (unsetByte(code))
        return view1081 ? QStringLiteral("Disconnect") : app::GetLangText(394);
    if (!devices)
        return {};
    int id = code.toInt();
    if (id == 39 && ctx.state.SystemKind == 21)
        id = 53;
    if (!devices->findFirst(QStringLiteral("device_id = ?"), {id}))
        return {};
    return devices->value(1).toString().trimmed();
}

// Writes `count` membership cells from column `col` for the byte v: bit 7
// first; 0 or Null none, 255 all.
void groupCells(RangeContext &ctx, int row, int col, int count, const QVariant &v)
{
    const QString no = ItemCodeText(ctx, 10), yes = ItemCodeText(ctx, 11);
    const int bits = v.isNull() ? 0 : v.toInt();
    for (int i = 0; i < count; ++i) {
        const bool member = bits == 255 || (bits != 0 && (bits >> (7 - i)) & 1);
        Try([&] { ctx.grid.setTextMatrix(row, col + i, member ? yes : no); });
    }
}

void layout108(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    const int16_t k = ctx.state.SystemKind;
    auto hideFrom = [&](int first) {
        for (int c = first; c < g.cols(); ++c)
            Try([&] { g.setColWidth(c, 0); });
    };
    Try([&] { g.setColWidthMin(0); });
    if ((k >= 1 && k <= 4) || (k >= 30 && k <= 33)) {
        hideFrom(57);
    } else if (k >= 9 && k <= 16) {
        hideFrom(47);
    } else if (k >= 17 && k <= 29) {
        for (int c : {2, 3, 5, 20, 21, 9, 10, 11, 12})
            Try([&] { g.setColWidth(c, 0); });
        hideFrom(37);
        Try([&] { g.setTextMatrix(1, 7, app::GetLangText(9222)); });
        Try([&] { g.setTextMatrix(1, 8, app::GetLangText(8342)); });
        for (int c : {19, 20, 21})
            Try([&] { g.setTextMatrix(0, c, app::GetLangText(9223)); });
    }
}

const bool rules108 = RegisterProgramRules(108, rules100::Rules108());
const bool rules1081 = RegisterProgramRules(1081, rules100::Rules1081());
// Print exports the overviews; nothing of 108 is saved.
const bool window108 =
    RegisterWindowFacts(108, {.noSave = true, .noCut = true, .noCopy = true, .noPaste = true, .printsExport = true});
// The group selector lays out the station groups' sub-sheet (1082) for its
// second entry.
const bool window1081 = RegisterWindowFacts(1081, {.noCut = true, .noCopy = true, .noPaste = true, .printsExport = true,
                                                   .groupChange = WindowFacts::GroupChange::Relayout, .groupProgram = 1082});
// The overviews sort by the station number; laying 1081 or its sub-sheet
// 1082 out again keeps the selector that switches between them.
const bool fill108 = RegisterFillFacts(108, {.sortColumn = 0});
const bool fill1081 = RegisterFillFacts(1081, {.sortColumn = 0, .keepsSelectorsOnRelayout = true});
const bool fill1082 = RegisterFillFacts(1082, {.keepsSelectorsOnRelayout = true});

} // namespace

void LoadStationOverview(RangeContext &ctx)
{
    const bool view1081 = ctx.mmc() == 1081;
    grid::SheetGrid &g = ctx.grid;
    std::unique_ptr<db::Recordset> rs, devices;
    Try([&] { rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [%1]").arg(ctx.mmc())); });
    Try([&] { devices = ctx.layout.openRecordset(QStringLiteral("SELECT * FROM device_define")); });
    int next = g.fixedRows();
    Try([&] { g.setRows(g.fixedRows() + (rs ? rs->recordCount() : 0)); });
    for (; rs && !rs->eof(); rs->moveNext()) {
        auto v = [&](int pos) {
            QVariant out;
            Try([&] { out = rs->value(pos); });
            return out;
        };
        const QString station = stationNumber(ctx, v(0));
        if (station.isEmpty())
            continue;
        auto put = [&](int col, const QString &text) { Try([&] { g.setTextMatrix(next, col, text); }); };
        auto plusOne = [&](int pos) { return unsetByte(v(pos)) ? QString() : dravin::NumberText(v(pos), 1); };
        auto source = [&](int pos) {
            const QVariant s = v(pos);
            if (unsetWord(s))
                return view1081 ? QStringLiteral("None") : app::GetLangText(10000);
            if (s.toInt() == 2000)
                return view1081 ? QStringLiteral("Tone") : app::GetLangText(10001);
            return stationNumber(ctx, s);
        };
        put(0, station);
        QString device;
        Try([&] { device = deviceName(ctx, devices.get(), v(1), view1081); });
        put(1, device);
        for (int p = 2; p <= 5; ++p)
            put(p, plusOne(p));
        put(6, v(6).isNull() ? QString() : v(6).toString().trimmed());
        for (int p = 7; p <= 12; ++p)
            put(p, plusOne(p));
        put(13, unsetWord(v(13)) ? QString() : dravin::NumberText(v(13), 1));
        put(14, unsetWord(v(14)) ? QString() : stationNumber(ctx, v(14)));
        put(15, source(15));
        put(16, source(16));
        put(17, plusOne(17));
        put(18, unsetByte(v(18)) ? QString() : ItemCodeText(ctx, v(18)));
        put(19, unsetByte(v(19)) ? QStringLiteral("0") : (StoredNumber(v(19)) * 10).text());
        for (int p = 20; p <= 21; ++p)
            put(p, unsetByte(v(p)) ? QString() : dravin::NumberText(v(p)));
        for (int p = 22; p <= 26; ++p)
            put(p, ItemCodeText(ctx, unsetByte(v(p)) ? QVariant(0) : v(p), 10));
        if (!view1081) {
            for (int p = 27; p <= 32; ++p)
                groupCells(ctx, next, 27 + 8 * (p - 27), 8, v(p));
            groupCells(ctx, next, 75, 2, v(33));
        }
        ++next;
    }
    Try([&] { g.setRows(next); });
    if (!view1081)
        layout108(ctx);
}

void LoadStationGroups(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    for (int c = g.fixedCols(); c < g.cols(); ++c)
        Try([&] { g.setTextMatrix(0, c, QString::number(c)); });
    std::unique_ptr<db::Recordset> rs;
    Try([&] { rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [1081]")); });
    int next = g.fixedRows();
    Try([&] { g.setRows(g.fixedRows() + (rs ? rs->recordCount() : 0)); });
    for (; rs && !rs->eof(); rs->moveNext()) {
        QVariant port;
        Try([&] { port = rs->value(0); });
        const QString station = stationNumber(ctx, port);
        if (station.isEmpty())
            continue;
        Try([&] { g.setTextMatrix(next, 0, station); });
        for (int p = 27; p <= 36; ++p) {
            QVariant v;
            Try([&] { v = rs->value(p); });
            const int first = 1 + 8 * (p - 27);
            groupCells(ctx, next, first, std::max(0, std::min(8, g.cols() - first)), v);
        }
        ++next;
    }
    Try([&] { g.setRows(next); });
    if (ctx.state.DbVersion >= 300) {
        Try([&] { g.setColWidthMin(0); });
        for (int c = 11; c < g.cols(); ++c)
            Try([&] { g.setColWidth(c, 0); });
    }
}

} // namespace dravin::programs
