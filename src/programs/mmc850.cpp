#include "programs/mmc850.h"
#include "programs/mmc800_rules.h"
#include "programs/mmc863.h"

#include "programs/mmc200_codecs.h"
#include "programs/mmc400_frame.h"
#include "programs/mmc420_frame.h"

#include "sheet/edit/editcontext.h"
#include "sheet/edit/rules.h"
#include "sheet/kit/cellrules.h"
#include "sheet/kit/cellstore.h"
#include "sheet/kit/cells.h"
#include "sheet/kit/codecs.h"
#include "sheet/kit/fieldcodecs.h"
#include "sheet/kit/keyed.h"
#include "sheet/sheetenv.h"

#include "core/language.h"
#include "core/portinfo.h"
#include "core/portmap_lookup.h"
#include "core/state.h"
#include "core/storednumber.h"

#include <algorithm>
#include <vector>

namespace dravin::programs {

using sheet::kit::CodecRef;
using sheet::kit::KeyedTable;
using sheet::kit::RangeContext;
using sheet::kit::Try;

int HighestPortOf(int systemKind)
{
    const int k = systemKind;
    if (k >= 1 && k <= 4) return 479;
    if (k >= 5 && k <= 8) return 1263;
    if (k >= 9 && k <= 16) return 380;
    if (k >= 30 && k <= 33) return 999;
    if (k >= 34 && k <= 37) return 1879;
    if (k == 38) return 425;
    return 1;
}

namespace {

// --- Shared by the views of what the exchange reports.

// A byte the exchange reports as "not set": Null or 255.
bool unsetByte(const QVariant &v) { return v.isNull() || v.toInt() == 255; }

// A port field that names no port: Null or -32768.
bool noPort(const QVariant &v) { return v.isNull() || v.toInt() == app::NoPort; }

// Field `pos` of the current record; Null when the record has no such field
// or it cannot be read.
QVariant fieldOf(db::Recordset &rs, int pos)
{
    QVariant out;
    Try([&] {
        if (pos < rs.fieldCount())
            out = rs.value(pos);
    });
    return out;
}

// The records of a reported list in the order of its `order` field.
std::unique_ptr<db::Recordset> orderedRecords(RangeContext &ctx, const QString &table, const QString &order)
{
    std::unique_ptr<db::Recordset> rs;
    Try([&] {
        rs = ctx.program.openRecordset(
            QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(db::Database::quoteName(table), order));
    });
    return rs;
}

// A card id shown as the name of its card type in the site's card family;
// text 10000 when no card is set, the id itself when the family has no such
// card (so that nothing the exchange reported is hidden).
QString cardText(RangeContext &ctx, const QVariant &id)
{
    if (unsetByte(id))
        return app::GetLangText(10000);
    const QString name =
        frame400::CardName(ctx, app::CardFamily(ctx.state.SystemKind), id.toInt(), false).trimmed();
    return name.isEmpty() ? QString::number(id.toInt()) : name;
}

// The eight bits of a mask, bit 0 first; empty when no mask is stored.
QString bitsText(const QVariant &v)
{
    if (v.isNull())
        return {};
    const int n = v.toInt() & 0xFF;
    QString text;
    for (int b = 0; b < 8; ++b)
        text += (n >> b) & 1 ? u'1' : u'0';
    return text;
}

// --- 850: one record, row r shows field r - 1.

enum class Kind850 { Number, Card, Mask, Switch };

Kind850 kindOf850(int field)
{
    if (field <= 7)
        return Kind850::Number;
    if (field == 11)
        return Kind850::Mask;
    if (field == 12 || field == 16 || field == 20 || field == 21 || field == 25)
        return Kind850::Switch;
    return Kind850::Card;
}

constexpr int kFields850 = 26;

// A switch shows "On" when set, "Off" when Null or 255.
constexpr int16_t kOn = 32202;
constexpr int16_t kOff = 32203;

void load850(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    std::unique_ptr<db::Recordset> rs;
    Try([&] { rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"850\"")); });
    const bool any = rs && !rs->eof();
    for (int f = 0; f < kFields850 && g.fixedRows() + f < g.rows(); ++f) {
        const int r = g.fixedRows() + f;
        Try([&] {
            const QVariant v = any ? fieldOf(*rs, f) : QVariant();
            QString text;
            switch (kindOf850(f)) {
            case Kind850::Number: text = unsetByte(v) ? QString() : QString::number(v.toInt()); break;
            case Kind850::Card: text = any ? cardText(ctx, v) : QString(); break;
            case Kind850::Mask: text = bitsText(v); break;
            case Kind850::Switch: text = any ? app::GetLangText(unsetByte(v) ? kOff : kOn) : QString(); break;
            }
            g.setTextMatrix(r, 2, text);
        });
    }
}

// --- 851: one row per reported entry, in entry order.

void load851(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    auto rs = orderedRecords(ctx, QStringLiteral("851"), QStringLiteral("entry_no"));
    int next = g.fixedRows();
    Try([&] { g.setRows(g.fixedRows() + (rs ? rs->recordCount() : 0)); });
    for (; rs && !rs->eof(); rs->moveNext()) {
        const QVariant index = fieldOf(*rs, 0);
        if (unsetByte(index))
            continue;
        Try([&] { g.setTextMatrix(next, 0, dravin::NumberText(index, 1)); });
        for (int c = 1; c <= 5; ++c)
            Try([&] {
                const QVariant v = fieldOf(*rs, c);
                g.setTextMatrix(next, c, v.isNull() ? QString() : v.toString().trimmed());
            });
        ++next;
    }
    Try([&] { g.setRows(next); });
}

// --- 856: one row per reported entry, in entry order: the station of its
// port and two dates and times.

constexpr int kUnknown856 = 111;

QString datePart856(const QVariant &v)
{
    if (unsetByte(v))
        return app::GetLangText(9231);
    if (v.toInt() == kUnknown856)
        return app::GetLangText(9183);
    return QString::number(v.toInt());
}

void load856(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    const int highest = HighestPortOf(ctx.state.SystemKind);
    auto rs = orderedRecords(ctx, QStringLiteral("856"), QStringLiteral("entry_no"));
    int next = g.fixedRows();
    Try([&] { g.setRows(g.fixedRows() + (rs ? rs->recordCount() : 0)); });
    for (; rs && !rs->eof(); rs->moveNext()) {
        const QVariant port = fieldOf(*rs, 0);
        if (noPort(port))
            continue;
        Try([&] {
            const QVariant index = fieldOf(*rs, 1);
            g.setTextMatrix(next, 0, unsetByte(index) ? QString() : dravin::NumberText(index, 1));
        });
        Try([&] {
            g.setTextMatrix(next, 1, port.toInt() > highest ? QStringLiteral("Dravin")
                                                            : sheet::kit::PortStationText(ctx, port));
        });
        for (int c = 2; c <= 9; ++c)
            Try([&] { g.setTextMatrix(next, c, datePart856(fieldOf(*rs, c))); });
        ++next;
    }
    Try([&] { g.setRows(next); });
}

// --- 859: one record; row r shows entry r - 1, its card (f p) and version
// (f 20 + p).  Entries 0, 1, 5, 6, 10, 11, 15 and 16 have no card; on the
// models from kind 8 on, entry 0's version is field 25.

bool noCard859(int p) { return p == 0 || p == 1 || p == 5 || p == 6 || p == 10 || p == 11 || p == 15 || p == 16; }

constexpr int kEntries859 = 20;

void load859(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    std::unique_ptr<db::Recordset> rs;
    Try([&] { rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"859\"")); });
    const bool any = rs && !rs->eof();
    for (int p = 0; p < kEntries859 && g.fixedRows() + p < g.rows(); ++p) {
        const int r = g.fixedRows() + p;
        if (!any)
            continue;
        if (!noCard859(p))
            Try([&] { g.setTextMatrix(r, 2, cardText(ctx, fieldOf(*rs, p))); });
        Try([&] {
            const QVariant v = fieldOf(*rs, p == 0 && ctx.state.SystemKind >= 8 ? 25 : 20 + p);
            g.setTextMatrix(r, 3, unsetByte(v) ? app::GetLangText(9183)
                                               : (v.toInt() < 10 ? QStringLiteral("V0") : QStringLiteral("V"))
                                                     + QString::number(v.toInt()));
        });
    }
}

// --- Numbered entries, row r shows entry r - 1 (the key field): 852 and
// 8511.

struct EntryColumn {
    int col;
    int pos;
    CodecRef codec;
    // What the column shows on a row without a record.
    QString (*notStored)(RangeContext &ctx);
};

struct EntryList {
    QString table;
    QString keyField;
    std::vector<EntryColumn> columns;
};

QString nothingStored(RangeContext &) { return {}; }
QString firstItem(RangeContext &ctx) { return sheet::kit::ItemCodeText(ctx.items, 0, 0); }

// 852: alarm rings (`alarm_ring`): two codes of one item list and two texts.
const EntryList &list852()
{
    static const EntryList list{
        .table = QStringLiteral("852"),
        .keyField = QStringLiteral("alarm_ring"),
        .columns = [] {
            const CodecRef code = sheet::kit::ItemCode({.offset = 0, .unsetShows = 0, .blank = 255});
            const CodecRef text = ShownTrimmed(TextOrNull(16));
            return std::vector<EntryColumn>{
                {1, 1, code, firstItem}, {2, 2, code, firstItem}, {3, 3, text, nothingStored}, {4, 4, text, nothingStored}};
        }()};
    return list;
}

// 8511: the entries of texts (`entry_no`), five texts of 16 bytes.
const EntryList &list8511()
{
    static const EntryList list{
        .table = QStringLiteral("8511"),
        .keyField = QStringLiteral("entry_no"),
        .columns = [] {
            const CodecRef text = ShownTrimmed(TextOrNull(16));
            std::vector<EntryColumn> cols;
            for (int c = 1; c <= 5; ++c)
                cols.push_back({c, c, text, nothingStored});
            return cols;
        }()};
    return list;
}

void loadEntries(RangeContext &ctx, const EntryList &list)
{
    grid::SheetGrid &g = ctx.grid;
    QHash<int, QVariantList> entries;
    Try([&] {
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM %1").arg(db::Database::quoteName(list.table)));
        entries = sheet::kit::RowsByKey(*rs);
    });
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        Try([&] { g.setTextMatrix(r, 0, QString::number(r)); });
        const auto it = entries.constFind(r - 1);
        for (const EntryColumn &c : list.columns) {
            if (it == entries.constEnd())
                Try([&] { g.setTextMatrix(r, c.col, c.notStored(ctx)); });
            else
                sheet::kit::ShowCell(ctx, r, c.col, *c.codec, c.pos < it->size() ? it->at(c.pos) : QVariant());
        }
    }
}

// Each row edits its entry in place (the entries beyond the rows and the
// values of unchanged cells stay); a row without a record is added only when
// one of its cells no longer shows what such a row shows.
void saveEntries(RangeContext &ctx, const EntryList &list)
{
    const grid::SheetGrid &g = ctx.grid;
    KeyedTable table(ctx.program, list.table, {list.keyField});
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        if (!table.seek({r - 1})) {
            bool changed = false;
            for (const EntryColumn &c : list.columns)
                changed = changed || g.textMatrix(r, c.col).trimmed() != c.notStored(ctx);
            if (!changed)
                continue;
        }
        const bool existed = table.editOrAdd({r - 1});
        for (const EntryColumn &c : list.columns)
            sheet::kit::StoreCell(ctx, table.rs(), existed, c.pos, r, c.col, *c.codec);
        table.update();
    }
}

// --- 854: time entries, row r shows the r-th record (table order): hour
// and minute, both empty when either is unset (Null or 255).

void load854(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    std::unique_ptr<db::Recordset> rs;
    Try([&] { rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"854\" ORDER BY rowid")); });
    int r = g.fixedRows();
    for (; rs && !rs->eof() && r < g.rows(); rs->moveNext(), ++r) {
        const QVariant h = fieldOf(*rs, 0), m = fieldOf(*rs, 1);
        if (unsetByte(h) || unsetByte(m))
            continue;
        Try([&] { g.setTextMatrix(r, 1, QString::number(h.toInt())); });
        Try([&] { g.setTextMatrix(r, 2, QString::number(m.toInt())); });
    }
}

// A time is stored whole or unset (255 twice).  A row still showing what was
// loaded keeps its record as it is; a text that is no hour 0-23 or minute
// 0-59 keeps it too.  A changed row beyond the stored records adds records up
// to its own, the ones before it unset.
void save854(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"854\" ORDER BY rowid"));
    const int stored = rs->recordCount();
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int k = r - g.fixedRows();
        const QString h = g.textMatrix(r, 1).trimmed();
        const QString m = g.textMatrix(r, 2).trimmed();
        QString shownH, shownM;
        if (k < stored) {
            rs->moveTo(k);
            const QVariant sh = rs->value(0), sm = rs->value(1);
            if (!unsetByte(sh) && !unsetByte(sm)) {
                shownH = QString::number(sh.toInt());
                shownM = QString::number(sm.toInt());
            }
        }
        if (h == shownH && m == shownM)
            continue;
        QVariant vh = 255, vm = 255;
        if (!h.isEmpty() && !m.isEmpty()) {
            const auto ph = r420::ReadNumber(h, 0, 23), pm = r420::ReadNumber(m, 0, 59);
            if (!ph || !pm)
                continue;
            vh = *ph;
            vm = *pm;
        }
        for (int add = rs->recordCount(); add < k; ++add) {
            rs->addNew();
            rs->setValue(0, 255);
            rs->setValue(1, 255);
            rs->update();
        }
        if (k < rs->recordCount()) {
            rs->moveTo(k);
            rs->edit();
        } else {
            rs->addNew();
        }
        rs->setValue(0, vh);
        rs->setValue(1, vm);
        rs->update();
    }
}

// --- 853: the ports of one type (the group index, the item code of the
// selector's text) as the exchange lists them, one row per record: column 1
// the station number (types 0-3 and 8) or the port counted from 1, column 2
// the code (item offset 10), hidden column 3 the port the row stands for.
// The sheet adds and removes no port; the fill sorts the rows by column 1.

constexpr int kPortCol853 = 3;

const CodecRef &code853()
{
    static const CodecRef codec = sheet::kit::ItemCode({.offset = 10, .unsetShows = 0, .blank = 255});
    return codec;
}

bool byStation853(int type) { return type <= 3 || type == 8; }

void load853(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    const int type = ctx.group();
    std::unique_ptr<db::Recordset> rs;
    Try([&] {
        rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"853\" WHERE type = ? ORDER BY port_no"), {type});
    });
    int next = g.fixedRows();
    Try([&] { g.setRows(g.fixedRows() + (rs ? rs->recordCount() : 0)); });
    for (; rs && !rs->eof(); rs->moveNext()) {
        const QVariant port = fieldOf(*rs, 0);
        if (noPort(port))
            continue;
        const QString shown = byStation853(type) ? sheet::kit::PortStationText(ctx, port) : dravin::NumberText(port, 1);
        if (shown.isEmpty())
            continue;   // a port without a station number in the tenant
        Try([&] { g.setTextMatrix(next, 0, QString::number(next - g.fixedRows() + 1)); });
        Try([&] { g.setTextMatrix(next, 1, shown); });
        sheet::kit::ShowCell(ctx, next, 2, *code853(), fieldOf(*rs, 2));
        Try([&] { g.setTextMatrix(next, kPortCol853, QString::number(port.toInt())); });
        ++next;
    }
    Try([&] { g.setRows(next); });
    Try([&] { g.setColWidth(kPortCol853, 0); });
}

// Each row edits the record of its port and the type in place (the code of
// an unchanged cell stays); a row whose record has gone adds none.
void save853(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    const int type = ctx.group();
    KeyedTable table(ctx.program, QStringLiteral("853"), {QStringLiteral("port_no"), QStringLiteral("type")},
                     QStringLiteral("type = ?"), {type});
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const auto port = r420::ReadNumber(g.textMatrix(r, kPortCol853).trimmed(), -32767, 32767);
        if (!port || !table.seek({*port, type}))
            continue;
        table.editOrAdd({*port, type});
        sheet::kit::StoreCell(ctx, table.rs(), true, 2, r, 2, *code853());
        table.update();
    }
}

// The block size of the selector's type: on kind 38 the types of item texts
// 3 (4 rows) and 4 (8 rows), on the other kinds 6 and 4 (4 rows) and 5 (8
// rows); 0 for the other types.
int blockSize853(const sheet::EditContext &ctx)
{
    std::unique_ptr<db::Recordset> items = sheet::edit::OpenItemRows(853);
    if (!items)
        return 0;
    const QString chosen = ctx.env->cboGroup.text().trimmed();
    auto is = [&](int id) { return chosen == app::GetItemText(*items, static_cast<int16_t>(id)); };
    if (app::state().SystemKind == 38)
        return is(3) ? 4 : is(4) ? 8 : 0;
    return is(6) || is(4) ? 4 : is(5) ? 8 : 0;
}

// An edit reaches the other rows of its block: the rows whose column 1
// number lies in the same run of 4 or 8 (1-4, 5-8, ...); with no block, the
// rows whose column 1 reads 0.
bool afterEdit853(sheet::EditContext &ctx, int row, int col)
{
    const QString text = sheet::edit::Cell(ctx, row, col);
    if (text.isEmpty())
        return false;
    const grid::SheetGrid &g = ctx.grid();
    const int n = blockSize853(ctx);
    int start = 0, end = 0;
    if (n > 0) {
        const int v = sheet::edit::CellInteger(sheet::edit::Cell(ctx, row, 1)).value_or(0);
        start = v - (((v - 1) % n) + n) % n;
        end = start + n - 1;
    }
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        if (r == row)
            continue;
        const double v = sheet::edit::CellNumber(sheet::edit::Cell(ctx, r, 1));
        if (v >= start && v <= end)
            sheet::edit::SetCell(ctx, r, col, sheet::edit::RawCell(ctx, row, col));
    }
    return true;
}

// Only the code takes an edit: the block rule of the central table would
// open the other columns of a block's first row too.
bool editable853(const sheet::EditContext &ctx, int, int col)
{
    if (col == 2)
        return false;   // the layout's rule and the block rule decide
    ctx.grid().setEditable(grid::Editable::None);
    return true;
}

const bool rules853 = sheet::kit::RegisterProgramRules(853, sheet::kit::FillGaps({.editable = editable853, .afterEdit = afterEdit853}, rules800::Rules853()));
const bool fill853 = sheet::kit::RegisterFillFacts(853, {.sortColumn = 1});

// 854: an hour typed into a time without its minute sets the minute to 0,
// so that a time never stands half set on the sheet (the save stores a
// half-set time as unset); a minute already there stays.
const bool rules854 = sheet::kit::RegisterProgramRules(854, sheet::kit::FillGaps({.afterEdit = sheet::FirstSetsSecond}, rules800::Rules854()));
const bool rules850 = sheet::kit::RegisterProgramRules(850, rules800::ReadOnlySheet());
const bool rules851 = sheet::kit::RegisterProgramRules(851, rules800::ReadOnlySheet());
const bool rules852 = sheet::kit::RegisterProgramRules(852, rules800::NeverCleared());
const bool rules856 = sheet::kit::RegisterProgramRules(856, rules800::ReadOnlySheet());
const bool rules859 = sheet::kit::RegisterProgramRules(859, rules800::ReadOnlySheet());
const bool rules8511 = sheet::kit::RegisterProgramRules(8511, rules800::NeverCleared());

// What a cell can store: the codec or the reading its saver uses.

std::optional<sheet::kit::StoreVerdict> storeEntry(RangeContext &ctx, const EntryList &list, int row, int col,
                                                   const QString &text)
{
    if (row < ctx.grid.fixedRows())
        return std::nullopt;
    for (const EntryColumn &c : list.columns)
        if (c.col == col)
            return sheet::kit::CheckTextAt(ctx, col, list.table, c.pos, c.codec.get(), nullptr, text);
    return std::nullopt;
}

// 854: an hour 0-23 in column 1, a minute 0-59 in column 2.
std::optional<sheet::kit::StoreVerdict> store854(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || (col != 1 && col != 2))
        return std::nullopt;
    const QString t = text.trimmed();
    const int hi = col == 1 ? 23 : 59;
    if (t.isEmpty())
        return sheet::kit::StoreVerdict::kept(text);
    if (const auto v = r420::ReadNumber(t, 0, hi))
        return sheet::kit::StoreVerdict::kept(QString::number(*v));
    if (r420::ReadNumber(t, INT32_MIN, INT32_MAX))
        return sheet::kit::StoreVerdict::refuse({sheet::kit::StoreFault::Range, 0, hi});
    return sheet::kit::StoreVerdict::refuse({});
}

const bool stores852 = sheet::kit::RegisterCellStore(852, [](RangeContext &ctx, int row, int col, const QString &text) {
    return storeEntry(ctx, list852(), row, col, text);
});
const bool stores8511 = sheet::kit::RegisterCellStore(
    8511, [](RangeContext &ctx, int row, int col, const QString &text) { return storeEntry(ctx, list8511(), row, col, text); });
const bool stores853 = sheet::kit::RegisterCellStore(853, [](RangeContext &ctx, int row, int col, const QString &text) {
    return col == 2 && row >= ctx.grid.fixedRows()
               ? std::optional(sheet::kit::CheckTextAt(ctx, col, QStringLiteral("853"), 2, code853().get(), nullptr, text))
               : std::nullopt;
});
const bool stores854 = sheet::kit::RegisterCellStore(854, store854);

// 853's group index is the item code of the text the selector shows.
int16_t groupIndex853(const sheet::SheetEnv &env)
{
    app::State &s = app::state();
    if (!s.SheetInfoDb)
        return 0;
    try {
        auto items = s.SheetInfoDb->openRecordset(QStringLiteral("SELECT * FROM ") + s.ItemTable
                                                  + QStringLiteral(" WHERE mmc_no = 853"));
        return app::GetItemId(*items, env.cboGroup.text().trimmed());
    } catch (const db::DbError &) {
        return 0;
    }
}

// 850, 851, 856 and 859 are shown only; Find on 850 and 856 looks in the
// last fixed column but one; 8511 has no print; 853's group index is the
// item code of the text chosen.
const bool window850 = sheet::kit::RegisterWindowFacts(850, {.noSave = true, .noCut = true, .noCopy = true, .noPaste = true,
                                  .findBeforeLastFixed = true});
const bool window851 = sheet::kit::RegisterWindowFacts(851, {.noSave = true, .noCut = true, .noCopy = true, .noPaste = true});
const bool window856 = sheet::kit::RegisterWindowFacts(856, {.noSave = true, .noCut = true, .noCopy = true, .noPaste = true,
                                  .findBeforeLastFixed = true});
const bool window859 = sheet::kit::RegisterWindowFacts(859, {.noSave = true, .noCut = true, .noCopy = true, .noPaste = true});
const bool window8511 = sheet::kit::RegisterWindowFacts(8511, {.noPrint = true});
const bool window853 = sheet::kit::RegisterWindowFacts(853, {.groupIndex = groupIndex853});

} // namespace

void SetDataOfMmc_850(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 850: load850(ctx); break;
    case 851: load851(ctx); break;
    case 856: load856(ctx); break;
    case 859: load859(ctx); break;
    case 852: loadEntries(ctx, list852()); break;
    case 8511: loadEntries(ctx, list8511()); break;
    case 853: load853(ctx); break;
    case 854: load854(ctx); break;
    case 863: case 864: case 867: case 890: LoadMmc863(ctx); break;
    default: break;
    }
}

// 850, 851, 856 and 859 are read only: their Save is off and stores nothing.
void SaveDataOfMmc_850(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 852: saveEntries(ctx, list852()); break;
    case 8511: saveEntries(ctx, list8511()); break;
    case 853: save853(ctx); break;
    case 854: save854(ctx); break;
    case 863: case 864: case 867: case 890: SaveMmc863(ctx); break;
    default: break;
    }
}

} // namespace dravin::programs
