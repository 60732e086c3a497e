// The station lists: the speed-dial entries of a station (105), its text
// messages (117) and its conference groups (118).  The sheet shows the list
// of the station chosen in the group selector, one row per entry number.
// A save writes each row into the station's record of that entry (added
// when missing) and keeps what the sheet did not show: entries beyond the
// rows and the fields the sheet has no cell for.
#include "programs/mmc100.h"
#include "programs/mmc100_rules.h"

#include "sheet/kit/cellrules.h"
#include "sheet/kit/cellstore.h"
#include "sheet/kit/codecs.h"
#include "sheet/kit/keyed.h"
#include "sheet/selectors.h"

#include "core/language.h"
#include "core/portmap_lookup.h"
#include "platform/dialogs/dialogs.h"
#include "core/storednumber.h"

namespace dravin::programs {

using namespace sheet::kit;

namespace {

struct ListCell {
    int col;
    QString field;
    int bytes;            // a text of at most this many bytes; 0: a port shown as its station number
};

struct ListSheet {
    QString table;
    QString entryField;
    std::vector<ListCell> cells;
};

const ListSheet &listOf(int16_t mmc)
{
    static const ListSheet l105{QStringLiteral("105"), QStringLiteral("spd_no"),
                                {{1, QStringLiteral("name"), 11}, {2, QStringLiteral("dest"), 0}, {3, QStringLiteral("digits"), 24}}};
    static const ListSheet l117{QStringLiteral("117"), QStringLiteral("msg_no"), {{1, QStringLiteral("text"), 16}}};
    static const ListSheet l118 = [] {
        ListSheet l{QStringLiteral("118"), QStringLiteral("grp_no"), {{1, QStringLiteral("name"), 16}}};
        for (int m = 1; m <= 4; ++m) {
            l.cells.push_back({2 * m, QStringLiteral("port%1").arg(m), 0});
            l.cells.push_back({2 * m + 1, QStringLiteral("text%1").arg(m), 18});
        }
        return l;
    }();
    return mmc == 105 ? l105 : mmc == 117 ? l117 : l118;
}

QString cellText(RangeContext &ctx, const ListCell &cell, const QVariant &v)
{
    if (cell.bytes == 0)
        return PortStationText(ctx, v);
    return v.isNull() ? QString() : v.toString().trimmed();
}

// The value to store for a trimmed cell text; nullopt keeps the field (a
// station number no port of the tenant carries).
std::optional<QVariant> cellValue(RangeContext &ctx, const ListCell &cell, const QString &text)
{
    if (cell.bytes > 0)
        return QVariant(CutText(text, cell.bytes));
    if (text.isEmpty())
        return QVariant(static_cast<int>(app::NoPort));
    if (const auto port = ctx.stations().portOf(text, ctx.tenant()))
        return QVariant(static_cast<int>(*port));
    return std::nullopt;
}

// The port of the station chosen in the group selector; nullopt when the
// selector is empty or no port carries the number in the tenant.
std::optional<int16_t> stationPort(RangeContext &ctx)
{
    if (ctx.env.cboGroup.listCount() == 0)
        return std::nullopt;
    return ctx.stations().portOf(ctx.env.cboGroup.list(ctx.group()).trimmed(), ctx.tenant());
}

// The most speed-dial entries a station's list may have: five blocks of
// ten, as the exchange allows a port.
constexpr int kMostEntries105 = 50;

// Program 105's list length: on line the length the exchange gave the
// station's records, else ten entries per block of program 606 (ten when
// the port has no record there or its count is unset, as program 606 shows
// one block then).  A count of blocks beyond what the exchange allows a port
// (one the list could not even store) is cut to it, with a message.
int length105(RangeContext &ctx, int16_t port, KeyedTable *own)
{
    if (ctx.state.OnLine && own && own->rowCount() > 0) {
        int n = 0;
        Try([&] {
            own->rs().moveFirst();
            n = own->rs().value(QStringLiteral("list_len")).toInt();
        });
        return std::max(0, n);
    }
    int n = 10;
    Try([&] {
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [606] WHERE port_no = ?"), {port});
        if (!rs->eof() && !rs->value(1).isNull() && rs->value(1).toInt() != 255 && rs->value(1).toInt() != -32768)
        {
            // A count past what a list holds is cut below, with its message.
            const StoredNumber entries = StoredNumber(rs->value(1)) * 10;
            n = entries > kMostEntries105 ? kMostEntries105 + 1 : entries < 0 ? 0 : *entries.to<int>();
        }
    });
    if (n > kMostEntries105) {
        dialogs::MsgBox(app::GetLangText(32025), dialogs::Icon::Warning, dialogs::Buttons::Ok, QString());
        n = kMostEntries105;
    }
    return std::max(0, n);
}

// A cell of a list as the loader shows it and the saver stores it: a typed
// text it cannot store (a station number no port of the tenant carries) is
// refused when typed, and a text cut to its field shows its cut at once.
class ListCellCodec final : public FieldCodec {
public:
    explicit ListCellCodec(const ListCell &cell) : cell_(cell) {}
    QString show(const CellRef &ref, const QVariant &stored) const override { return cellText(ref.ctx, cell_, stored); }
    std::optional<QVariant> store(const CellRef &ref, const QString &text) const override
    {
        return cellValue(ref.ctx, cell_, text);
    }
    bool fits(db::FieldType type) const override { return cell_.bytes > 0 ? type == db::FieldType::Text : type != db::FieldType::Text; }
    StoreRefusal refusal(const CellRef &, const QString &) const override
    {
        return cell_.bytes > 0 ? StoreRefusal{} : StoreRefusal{StoreFault::UnknownStation};
    }

private:
    const ListCell &cell_;
};

std::optional<StoreVerdict> storeListCell(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows())
        return std::nullopt;
    const ListSheet &list = listOf(ctx.mmc());
    for (const ListCell &cell : list.cells)
        if (cell.col == col)
            return CheckFieldText(ctx, col, ListCellCodec(cell), text, list.table, cell.field);
    return std::nullopt;
}

const bool stores105 = RegisterCellStore(105, storeListCell);
const bool rules105 = RegisterProgramRules(105, [] {
    ProgramRules r = rules100::Rules105();
    r.groupSelector = true;
    return r;
}());
// The group selector lists the groups of the tenant chosen; Enter chooses
// the entry typed.
const bool window105 = RegisterWindowFacts(105, {.typedGroupChoice = true, .tenantChanged = sheet::GroupsOfTenant});
// The hint line of 117 and 118 is the one their fill sets.
// Their group selectors offer the stations marked in 611 (117) and 612 (118).
const bool rules117 = RegisterProgramRules(117, {.groupSelector = true,
                                                 .groupStations = [](const QStringList &stations, int16_t tenant) {
                                                     return sheet::StationsMarkedIn(stations, tenant, QStringLiteral("611"));
                                                 }});
const bool rules118 = RegisterProgramRules(118, {.groupSelector = true,
                                                 .groupStations = [](const QStringList &stations, int16_t tenant) {
                                                     return sheet::StationsMarkedIn(stations, tenant, QStringLiteral("612"));
                                                 }});
// A station number names a port only in its own tenant: choosing the other
// tenant lists that tenant's stations and shows the list of the first, so
// the sheet never shows (and takes edits for) a station of the tenant left.
int16_t firstStationOfTenant(sheet::SheetEnv &env, const sheet::SheetSelection &sel)
{
    sheet::SetGroupCombo(env, sel);
    return 0;
}
const bool window117 = RegisterWindowFacts(117, {.hintFromFill = true, .tenantChanged = firstStationOfTenant});
const bool window118 = RegisterWindowFacts(118, {.hintFromFill = true, .tenantChanged = firstStationOfTenant});
// The sheet is empty without stations to choose too; its hint line then
// names the program that marks them.
void markingHint(sheet::SheetEnv &env, bool empty, const QString &text)
{
    if (!empty)
        return;
    env.lblInfoText = text;
    env.lblInfoVisible = true;
}
const bool fill117 = RegisterFillFacts(117, {.empty = FillFacts::Empty::NoDataRowsOrGroups,
                                             .finished = [](sheet::SheetEnv &env, bool empty) {
                                                 markingHint(env, empty, QStringLiteral(" If you want to set text message, You must assigned the MMC611"));
                                             }});
const bool fill118 = RegisterFillFacts(118, {.empty = FillFacts::Empty::NoDataRowsOrGroups,
                                             .finished = [](sheet::SheetEnv &env, bool empty) {
                                                 markingHint(env, empty, QStringLiteral(" If you want to set conference group, You must assigned the MMC612"));
                                             }});
const bool stores117 = RegisterCellStore(117, storeListCell);
const bool stores118 = RegisterCellStore(118, storeListCell);

} // namespace

void LoadStationList(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    const int16_t mmc = ctx.mmc();
    const ListSheet &list = listOf(mmc);
    if (ctx.env.cboGroup.listCount() == 0) {
        Try([&] { g.setRows(g.fixedRows()); });
        return;
    }
    const std::optional<int16_t> port = stationPort(ctx);
    if (mmc == 105 && !port)
        return;
    std::unique_ptr<KeyedTable> table;
    if (port)
        Try([&] {
            table = std::make_unique<KeyedTable>(ctx.program, list.table, QStringList{QStringLiteral("port_no"), list.entryField},
                                                 QStringLiteral("port_no = ?"), QVariantList{*port});
        });
    if (mmc == 105) {
        Try([&] { g.clear(grid::ClearWhere::Scrollable); });
        const int n = length105(ctx, *port, table.get());
        Try([&] { g.setRows(g.fixedRows() + n); });
    }
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int entry = r - g.fixedRows();
        Try([&] { g.setTextMatrix(r, 0, QString::number(entry + 1 - (mmc == 105 ? 1 : 0))); });
        bool found = false;
        Try([&] { found = table && table->seek({*port, entry}); });
        for (const ListCell &cell : list.cells) {
            QString text;
            if (found)
                Try([&] { text = cellText(ctx, cell, table->rs().value(cell.field)); });
            Try([&] { g.setTextMatrix(r, cell.col, text); });
        }
    }
}

void SaveStationList(RangeContext &ctx)
{
    const std::optional<int16_t> port = stationPort(ctx);
    if (!port)
        return;
    const ListSheet &list = listOf(ctx.mmc());
    grid::SheetGrid &g = ctx.grid;
    KeyedTable table(ctx.program, list.table, {QStringLiteral("port_no"), list.entryField}, QStringLiteral("port_no = ?"),
                     {*port});
    const int entries = g.rows() - g.fixedRows();
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int entry = r - g.fixedRows();
        const bool existing = table.editOrAdd({*port, entry});
        for (const ListCell &cell : list.cells) {
            if (cell.col >= g.cols())
                continue;
            const QString text = g.textMatrix(r, cell.col).trimmed();
            // A cell that still shows the stored value keeps it.
            if (existing && cellText(ctx, cell, table.rs().value(cell.field)) == text)
                continue;
            if (const auto v = cellValue(ctx, cell, text))
                table.rs().setValue(cell.field, *v);
        }
        if (ctx.mmc() == 105)
            table.rs().setValue(QStringLiteral("list_len"), entries);
        table.update();
    }
}

} // namespace dravin::programs
