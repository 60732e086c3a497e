#include "programs/mmc420.h"

#include "programs/mmc400_frame.h"
#include "programs/mmc420_frame.h"

#include "sheet/kit/cellrules.h"
#include "sheet/kit/cellstore.h"
#include "sheet/kit/codecs.h"
#include "sheet/kit/fieldcodecs.h"
#include "sheet/kit/keyed.h"
#include "sheet/portrows.h"

#include "core/language.h"
#include "core/portinfo.h"
#include "core/portmap_lookup.h"
#include "platform/settings/numeric.h"

#include <QHash>

#include <map>
#include <set>

namespace dravin::programs {

using namespace sheet::kit;
using namespace r420;
using frame400::Card;
using frame400::CardsOf;
using frame400::FoldHeader;
using frame400::ShowCell;
using frame400::StoreCell;

namespace {

int rowNumber(const grid::SheetGrid &g, int row, int col = 0)
{
    return static_cast<int>(NumericValueRounded(g.textMatrix(row, col), -32768, 32767));
}

// --- 420: the tenant's record in row 1.

struct Field420 {
    int pos;
    int col;
    CodecRef codec;
};

const std::vector<Field420> &fields420()
{
    // Texts are stored as typed: one longer than its field fails the save,
    // which then changes nothing.  The record holds no unset mark: a blank
    // type stores code 0 (shown "ANI", as an unset type is), a blank count 0.
    static const CodecRef text = PlainText(-1, true);
    static const CodecRef choice = ItemCode({.offset = 0, .unset = {255}, .unsetShows = 0, .blank = 0});
    static const CodecRef number = Number({.unset = {255}, .blank = 0, .lo = 0, .hi = 254});
    static const std::vector<Field420> f = {
        {2, 1, text}, {3, 2, choice}, {4, 3, number}, {5, 4, text},
        {6, 5, choice}, {7, 6, number}, {8, 7, text},
    };
    return f;
}

std::unique_ptr<db::Recordset> open420(RangeContext &ctx)
{
    return ctx.program.openRecordset(QStringLiteral("SELECT * FROM [420] WHERE tenant_no = ?"), {ctx.tenant()});
}

void load420(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    std::unique_ptr<db::Recordset> rs;
    Try([&] { rs = open420(ctx); });
    Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    if (!rs || rs->recordCount() == 0 || g.rows() < 2)
        return;
    rs->moveFirst();
    const QVariant port = rs->value(0);
    // A record whose port is not in the map shows a blank row.
    if (port.isNull() || !ctx.stations().find(static_cast<int16_t>(port.toInt())))
        return;
    Try([&] { g.setTextMatrix(1, 0, StationOf(ctx, port.toInt())); });
    for (const Field420 &f : fields420())
        ShowCell(ctx, 1, f.col, *f.codec, rs->value(f.pos));
}

// The tenant keeps one record.  A station number no port of the tenant
// carries keeps the stored port; an emptied station cell stores no port and
// the blank values (empty texts, 0), which the sheet then shows as a blank
// row.  A record
// the sheet could not place (its port has no row in the port map) shows a
// blank row: left blank, it is kept as it is.
void save420(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    auto rs = open420(ctx);
    bool existing = rs->recordCount() > 0;
    if (existing) {
        rs->moveFirst();
        const QVariant port = rs->value(0);
        const bool placed = !port.isNull() && ctx.stations().find(static_cast<int16_t>(port.toInt()));
        bool blank = true;
        for (int c = 0; c < g.cols() && blank && g.rows() > 1; ++c)
            blank = CellText(g, 1, c).isEmpty();
        if (!placed && blank)
            return;
        // A record whose port has no station in the tenant shows its values
        // beside a blank station, and no edit of them stands: it is kept,
        // unless the row was emptied (a station typed and cleared again
        // empties every cell), which stores the record as having none, as
        // the sheet then shows.
        if (placed && (g.rows() < 2 || CellText(g, 1, 0).isEmpty()) && StationOf(ctx, port.toInt()).isEmpty()) {
            bool showsLoaded = true;
            for (const Field420 &f : fields420())
                if (g.rows() < 2 || f.codec->show({ctx, f.col}, rs->value(f.pos)).trimmed() != CellText(g, 1, f.col))
                    showsLoaded = false;
            if (!blank || showsLoaded)
                return;
        }
        rs->edit();
    } else {
        rs->addNew();
        rs->setValue(0, app::NoPort);
        rs->setValue(1, ctx.tenant());
    }
    const QString station = g.rows() > 1 ? CellText(g, 1, 0) : QString();
    const QVariant port = rs->value(0);
    const bool shownRow = existing && !port.isNull() && ctx.stations().find(static_cast<int16_t>(port.toInt()));
    auto blank = [&](const Field420 &f) {
        if (const auto v = f.codec->store({ctx, f.col}, QString()))
            rs->setValue(f.pos, *v);
    };
    if (station.isEmpty() && shownRow) {
        rs->setValue(0, app::NoPort);
        for (const Field420 &f : fields420())
            blank(f);
        rs->update();
        return;
    }
    if (station.isEmpty()) {
        // The row was blank and still has no station: only the cells the
        // user filled are written; the port and every other field stay (a
        // new record starts with the blank values).
        for (const Field420 &f : fields420()) {
            if (!existing)
                blank(f);
            if (g.rows() > 1 && !CellText(g, 1, f.col).isEmpty())
                StoreCell(ctx, *rs, false, f.pos, 1, f.col, *f.codec);
        }
        rs->update();
        return;
    }
    if (const auto p = ctx.stations().portOf(station, ctx.tenant()))
        rs->setValue(0, *p);
    // Values of a row the sheet showed blank were not on the sheet: they are
    // compared with nothing and written as typed.
    for (const Field420 &f : fields420())
        StoreCell(ctx, *rs, shownRow, f.pos, 1, f.col, *f.codec);
    rs->update();
}

// The station cell takes a number of a port of the tenant (another keeps
// the stored port); the value cells their fields' codecs.
std::optional<StoreVerdict> store420(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row != 1)
        return std::nullopt;
    if (col == 0) {
        if (ctx.stations().portOf(text.trimmed(), ctx.tenant()))
            return StoreVerdict::kept(text);
        return StoreVerdict::refuse({StoreFault::UnknownStation});
    }
    for (const Field420 &f : fields420())
        if (f.col == col)
            return CheckTextAt(ctx, col, QStringLiteral("420"), f.pos, f.codec.get(), nullptr, text);
    return std::nullopt;
}

const bool stores420 = RegisterCellStore(420, store420);

// --- 421, 422: declarations.

void after421(RangeContext &ctx) { FoldHeader(ctx); }

// --- 424: the cards the exchange takes (marked: a record in table 424).

QString cardFilter424(int16_t k)
{
    if ((k >= 1 && k <= 8) || (k >= 30 && k <= 37))
        return QStringLiteral("WHERE card_id IN (13, 18, 21, 47, 49, 51)");
    if (k >= 9 && k <= 16)
        return QStringLiteral("WHERE card_id IN (16, 17, 20, 22) OR (card_id >= 34 AND card_id <= 38)");
    if (k >= 17 && k <= 21)
        return QStringLiteral("WHERE card_id = 0");
    if (k == 38)
        return {};
    return QStringLiteral("WHERE 0");
}

void hideRows38(RangeContext &ctx, int first, int last)
{
    if (ctx.state.SystemKind != 38)
        return;
    Try([&] { ctx.grid.setRowHeightMin(0); });
    // Row heights stay with the grid from one fill to the next, and the sort
    // moves them with their rows: a row an earlier fill hid shows again, so
    // that the rows hidden are those of this fill alone, as when the sheet
    // is opened.
    for (int r = ctx.grid.fixedRows(); r < ctx.grid.rows(); ++r)
        Try([&] {
            if (ctx.grid.rowHeight(r) == 0)
                ctx.grid.setRowHeight(r, grid::kDefaultRowHeight);
        });
    for (int r = first; r <= last; ++r)
        Try([&] {
            if (r < ctx.grid.rows())
                ctx.grid.setRowHeight(r, 0);
        });
}

void load424(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    std::vector<Card> cards;
    Try([&] { cards = CardsOf(ctx, cardFilter424(ctx.state.SystemKind)); });
    ListCards(ctx, cards, true);
    std::unique_ptr<KeyedTable> marks;
    Try([&] {
        marks = std::make_unique<KeyedTable>(ctx.program, QStringLiteral("424"),
                                             QStringList{QStringLiteral("cabinet_no"), QStringLiteral("slot_no")});
    });
    int r = g.fixedRows();
    for (const Card &c : cards) {
        bool marked = false;
        Try([&] { marked = marks && marks->seek({c.cabinet, c.slot}); });
        Try([&] { g.setTextMatrix(r, 3, ItemText(ctx, marked ? 1 : 0)); });
        ++r;
    }
    hideRows38(ctx, 2, 8);
}

// A card set to the second choice gets its record, one set to the first
// loses it; any other text, and every card the sheet does not list, keeps
// what the table holds.
void save424(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    const QString off = ItemText(ctx, 0);
    const QString on = ItemText(ctx, 1);
    KeyedTable marks(ctx.program, QStringLiteral("424"), {QStringLiteral("cabinet_no"), QStringLiteral("slot_no")});
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const auto cabinet = ReadNumber(CellText(g, r, 0), 1, 256);
        const auto slot = ReadNumber(CellText(g, r, 1), 1, 256);
        if (!cabinet || !slot)
            continue;
        const QString t = CellText(g, r, 3);
        const QVariantList key{*cabinet - 1, *slot - 1};
        if (t == on && !on.isEmpty()) {
            if (!marks.seek(key)) {
                marks.editOrAdd(key);
                marks.update();
            }
        } else if (t == off && t != on) {
            ctx.program.execute(QStringLiteral("DELETE FROM [424] WHERE cabinet_no = ? AND slot_no = ?"), key);
        }
    }
}

// The mark column takes the two choices' texts only.
std::optional<StoreVerdict> store424(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || col != 3)
        return std::nullopt;
    const QString t = text.trimmed();
    for (int code : {0, 1})
        if (const QString mark = ItemText(ctx, code); !mark.isEmpty() && t == mark.trimmed())
            return StoreVerdict::kept(text);
    return StoreVerdict::refuse({StoreFault::NotInList});
}

const bool stores424 = RegisterCellStore(424, store424);

// --- 425, 4251: one row per even port of the device kind, both ports of
// the pair saved alike.

struct PairSheet {
    int16_t mmc;
    int device;
    std::vector<SettingColumn> columns;
    Nibbles nibbles;
};

// Field 28 of 425: item text 40 + code, but value 2 shows item text 44;
// a text stores its id's last digit, anything above 1 as 2.
class Field28Codec final : public FieldCodec {
public:
    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        if (IsUnset(stored, {255}))
            return cell.ctx.defaults
                       ? app::GetDefaultText(*cell.ctx.defaults, static_cast<int16_t>(cell.col), 1, 0, false)
                       : QString();
        const int v = stored.toInt();
        return ItemText(cell.ctx, v == 2 ? 44 : 40 + v);
    }
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariant(255);
        const auto id = ItemId(cell.ctx, text);
        if (!id || *id < 40 || *id > 49)
            return std::nullopt;
        const int code = *id % 10;
        return QVariant(code > 1 ? 2 : code);
    }
    bool fits(db::FieldType t) const override { return t == db::FieldType::Byte || t == db::FieldType::Integer; }
};

CodecRef itemPlain(int offset) { return ItemCode({.offset = offset, .unset = {}, .blank = 255}); }
CodecRef itemDefault(int offset) { return ItemCode({.offset = offset, .unset = {255}, .blank = 255}); }
const CodecRef &number255()
{
    static const CodecRef c = Number({.unset = {255}, .blank = 255, .lo = 0, .hi = 254});
    return c;
}

const PairSheet &sheet425()
{
    static const PairSheet s = [] {
        PairSheet p{425, 24, {}, {22, 24, 25, 30, 40, true, false}};
        p.columns = {{1, 3, itemPlain(0)}, {2, 4, itemPlain(2)}, {3, 5, itemPlain(9)}, {4, 6, itemPlain(19)}};
        for (int f = 5; f <= 20; ++f)
            p.columns.push_back({f, f + 2, number255()});
        p.columns.push_back({21, 23, Number({.unset = {255}, .blank = 255, .lo = 0, .hi = 254, .shift = 1})});
        p.columns.push_back({23, 26, itemDefault(50)});
        p.columns.push_back({24, 27, itemDefault(60)});
        p.columns.push_back({25, 28, itemDefault(50)});
        p.columns.push_back({26, 29, itemDefault(50)});
        p.columns.push_back({27, 30, itemDefault(50), 305});
        p.columns.push_back({28, 31, std::make_shared<Field28Codec>(), 306});
        p.columns.push_back({29, 32, itemDefault(30), 306});
        return p;
    }();
    return s;
}

const PairSheet &sheet4251()
{
    static const PairSheet s = [] {
        PairSheet p{4251, 32, {}, {20, 22, 23, 40, 30, false, true}};
        p.columns = {{1, 3, itemPlain(0)}, {2, 4, itemPlain(0)}, {3, 5, itemPlain(10)}};
        for (int f = 4; f <= 19; ++f)
            p.columns.push_back({f, f + 2, number255()});
        return p;
    }();
    return s;
}


void hidePairColumns(RangeContext &ctx, const PairSheet &s)
{
    grid::SheetGrid &g = ctx.grid;
    const int16_t k = ctx.state.SystemKind;
    const int16_t cc = ctx.state.CountryCode;
    const int16_t v = ctx.state.DbVersion;
    auto hide = [&](int col) { HideColumn(g, col); };
    const int last = g.cols() - 1;
    if (s.mmc == 425) {
        hide(21);
        hide(22);
        if (cc == 0 || cc == 1)
            hide(27);
        const bool wide = (cc >= 3 && cc <= 20) || cc == 22 || cc == 23 || cc == 24;
        if (!wide) {
            hide(28);
            hide(29);
            hide(30);
        }
        return;
    }
    if (cc == 1) {
        hide(last);
    } else {
        hide(last - 2);
        if ((k <= 16 && !(v >= 206 && (cc == 13 || cc == 21 || cc == 23))) || (k >= 17 && k <= 30) ||
            (k >= 31 && (v < 206 || cc == 0)))
            hide(last);
    }
    if (k == 17 || k == 18)
        for (int c = 4; c <= last; ++c)
            hide(c);
    if (k == 38) {
        hide(4);
        hide(23);
    }
    if (v < 304 || cc == 0 || cc == 1)
        hide(22);
}

void loadPairs(RangeContext &ctx, const PairSheet &s)
{
    grid::SheetGrid &g = ctx.grid;
    std::unique_ptr<KeyedTable> table;
    Try([&] { table = std::make_unique<KeyedTable>(ctx.program, QString::number(s.mmc), QStringList{QStringLiteral("port_no")}); });
    Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    // Even ports of the kind that have a station number in the tenant.
    std::vector<int> ports;
    Try([&] {
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT port_no FROM [724] WHERE device = ? ORDER BY port_no"),
                                            {s.device});
        for (; !rs->eof(); rs->moveNext()) {
            const int p = rs->value(0).toInt();
            if (p % 2 == 0 && !StationOf(ctx, p).isEmpty())
                ports.push_back(p);
        }
    });
    Try([&] { g.setRows(g.fixedRows() + static_cast<int>(ports.size())); });
    int r = g.fixedRows();
    for (int p : ports) {
        Try([&] { g.setTextMatrix(r, 0, QString::number(p)); });
        Try([&] { g.setTextMatrix(r, 1, StationOf(ctx, p)); });
        Try([&] { g.setTextMatrix(r, 2, StationOf(ctx, p + 1)); });
        // The row shows the record of the pair's second port.
        bool found = false;
        Try([&] { found = table && table->seek({p + 1}); });
        if (!found) {
            ShowDefaultsOfAdded(ctx, r, s.nibbles);
            // The record the save adds holds no field the file does not
            // keep: those cells show blank, as they do once it is stored.
            for (const SettingColumn &c : s.columns)
                if (!ColumnUsed(ctx, c))
                    Try([&] { g.setTextMatrix(r, c.col, QString()); });
        } else
            ShowSettings(ctx, r, s.columns, s.nibbles, table->rs());
        ++r;
    }
    hidePairColumns(ctx, s);
}

// Both ports of a row get the row's settings.  A cell that still shows
// what the row showed (the second port's record, or the defaults) keeps
// what each port's record holds; records are never deleted.
void savePairs(RangeContext &ctx, const PairSheet &s)
{
    grid::SheetGrid &g = ctx.grid;
    KeyedTable table(ctx.program, QString::number(s.mmc), {QStringLiteral("port_no")});
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int p = RowPort(g, r);
        std::optional<QVariantList> shown;
        if (table.seek({p + 1})) {
            QVariantList v;
            for (int f = 0; f < table.rs().fieldCount(); ++f)
                v << table.rs().value(f);
            shown = v;
        }
        auto unchanged = [&](int field, int col, const FieldCodec &codec) {
            if (!shown)
                return ShownDefault(ctx, col).trimmed() == CellText(g, r, col);
            return ShowsAs(ctx, r, col, codec, shown->value(field));
        };
        for (int j = 0; j < 2; ++j) {
            const bool existing = table.editOrAdd({p + j});
            db::Recordset &rs = table.rs();
            for (const SettingColumn &c : s.columns) {
                if (!ColumnUsed(ctx, c))
                    continue;
                if (c.field >= rs.fieldCount()) {
                    // A field the table lacks: a record's row showed it
                    // empty, a row without one its default.  A cell that
                    // still shows that needs nothing of it.
                    const QString text = CellText(g, r, c.col);
                    if (!text.isEmpty() && !unchanged(c.field, c.col, *c.codec) && c.codec->store({ctx, c.col}, text))
                        sheet::kit::RefuseFieldTheTableLacks(rs.table());
                    continue;
                }
                if (existing && unchanged(c.field, c.col, *c.codec))
                    continue;
                if (const auto v = c.codec->store({ctx, c.col}, CellText(g, r, c.col)))
                    rs.setValue(c.field, *v);
            }
            const QVariant shownByte = shown ? shown->value(s.nibbles.field) : AddedNibbles(ctx, s.nibbles);
            // Both ports take the byte over the one the row shows (the
            // second port's), so a half the cells still show as it is
            // goes into the first port's record too, even one no item
            // names (it shows blank).  Once stored, the cells show what
            // the second port's record holds, never the first port's: a
            // first port given a record while the second keeps its own
            // leaves the row as it was, and the next save stores nothing.
            if (!(existing && NibblesShowAs(ctx, r, s.nibbles, shownByte))) {
                const QVariant over = shown ? shownByte : rs.value(s.nibbles.field);
                if (j == 1)
                    StoreNibbles(ctx, rs, r, s.nibbles, over);
                else
                    rs.setValue(s.nibbles.field, NibblesOfRow(ctx, r, s.nibbles, over));
            }
            table.update();
        }
    }
}

// A settings column by its field's codec (at the versions that keep it),
// the two columns of the packed byte by their halves' items.
std::optional<StoreVerdict> checkPairs(RangeContext &ctx, const PairSheet &s, int row, int col, const QString &text)
{
    return CheckSettingText(ctx, QString::number(s.mmc), s.columns, s.nibbles, row, col, text);
}

const bool stores425 = RegisterCellStore(425, [](RangeContext &ctx, int row, int col, const QString &text) {
    return checkPairs(ctx, sheet425(), row, col, text);
});
const bool fill425 = sheet::kit::RegisterFillFacts(425, {.sortColumn = 1});
const bool stores4251 = RegisterCellStore(4251, [](RangeContext &ctx, int row, int col, const QString &text) {
    return checkPairs(ctx, sheet4251(), row, col, text);
});
const bool fill4251 = sheet::kit::RegisterFillFacts(4251, {.sortColumn = 1});

// --- 426, 4261: one entry's settings for each port pair.

struct EntrySheet {
    int16_t mmc;
    std::vector<int> devices;
    bool withKinds;          // 426: six members with a kind each, device column
};

const EntrySheet kEntry426{426, {24, 32}, true};
const EntrySheet kEntry4261{4261, {24}, false};

// Field positions.
struct EntryFields {
    int text1, text2, choice1, choice2;
    int firstMember, members, firstKind;
    int textCol1, textCol2, choiceCol1, choiceCol2;
    int choiceOffset1, choiceOffset2;
};
const EntryFields kFields426{2, 3, 4, 17, 5, 6, 11, 4, 5, 18, 19, 20, 30};
const EntryFields kFields4261{2, 3, 4, 7, 5, 2, -1, 3, 4, 7, 8, 0, 10};

const EntryFields &fieldsOf(const EntrySheet &s) { return s.withKinds ? kFields426 : kFields4261; }

int memberCol(const EntrySheet &s, int i) { return s.withKinds ? 5 + 2 * i : 4 + i; }   // i from 1
int kindCol(int i) { return 4 + 2 * i; }

const CodecRef &entryText()
{
    static const CodecRef c = PlainText(20);
    return c;
}

CodecRef entryChoice(int offset) { return ItemCode({.offset = offset, .unset = {255}, .unsetShows = 1, .blank = 255}); }

const CodecRef &kindCodec()
{
    static const CodecRef c = ItemCode({.offset = 0, .unset = {255, 0}, .unsetShows = std::nullopt, .blank = 0});
    return c;
}

// The station number a member shows: the tenant's (426) or tenant 1's
// (4261) number of its port, a group member (kind 2) by its pseudo-port.
QString memberText(RangeContext &ctx, const EntrySheet &s, const QVariant &member, const QVariant &kind)
{
    if (member.isNull() || member.toInt() == app::NoPort)
        return {};
    int port = member.toInt();
    if (s.withKinds && !kind.isNull() && kind.toInt() == 2)
        port += sheet::GroupPortBase(ctx.state.SystemKind);
    if (port < -32768 || port > 32767)
        return {};
    return ctx.stations().stationOf(static_cast<int16_t>(port), s.withKinds ? ctx.tenant() : int16_t(0));
}

// The kind column shows blank for a kind that is unset.
QString kindText(RangeContext &ctx, const QVariant &kind)
{
    if (IsUnset(kind, {255, 0}))
        return {};
    return ItemText(ctx, kind.toInt());
}

std::unique_ptr<KeyedTable> openEntry(RangeContext &ctx, const EntrySheet &s)
{
    return std::make_unique<KeyedTable>(ctx.program, QString::number(s.mmc),
                                        QStringList{QStringLiteral("entry_no"), QStringLiteral("port_no")},
                                        QStringLiteral("entry_no = ?"), QVariantList{ctx.group()});
}

void loadEntry(RangeContext &ctx, const EntrySheet &s)
{
    grid::SheetGrid &g = ctx.grid;
    const EntryFields &f = fieldsOf(s);
    std::unique_ptr<KeyedTable> table;
    Try([&] { table = openEntry(ctx, s); });
    std::vector<PortPair> pairs;
    Try([&] { pairs = PortPairs(ctx, s.devices); });
    Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    Try([&] { g.setRows(g.fixedRows() + static_cast<int>(pairs.size())); });
    int r = g.fixedRows();
    for (const PortPair &pp : pairs) {
        Try([&] { g.setTextMatrix(r, 0, QString::number(pp.first)); });
        Try([&] { g.setTextMatrix(r, 1, StationOf(ctx, pp.first)); });
        Try([&] { g.setTextMatrix(r, 2, pp.second >= 0 ? StationOf(ctx, pp.second) : QString()); });
        if (s.withKinds)
            Try([&] { g.setTextMatrix(r, 3, QString::number(pp.secondDevice)); });
        bool found = false;
        Try([&] { found = table && table->seek({ctx.group(), pp.first}); });
        if (!found) {
            Try([&] { g.setTextMatrix(r, f.choiceCol1, ItemText(ctx, f.choiceOffset1 + 1)); });
            Try([&] { g.setTextMatrix(r, f.choiceCol2, ItemText(ctx, f.choiceOffset2 + 1)); });
            ++r;
            continue;
        }
        db::Recordset &rs = table->rs();
        const bool kind32 = s.withKinds && pp.secondDevice != 24;
        if (!kind32)
            ShowCell(ctx, r, f.textCol1, *entryText(), rs.value(f.text1));
        ShowCell(ctx, r, f.textCol2, *entryText(), rs.value(f.text2));
        for (int i = 1; i <= f.members; ++i) {
            const QVariant kind = s.withKinds ? rs.value(f.firstKind + i - 1) : QVariant();
            if (s.withKinds)
                Try([&] { g.setTextMatrix(r, kindCol(i), kindText(ctx, kind)); });
            Try([&] { g.setTextMatrix(r, memberCol(s, i), memberText(ctx, s, rs.value(f.firstMember + i - 1), kind)); });
        }
        ShowCell(ctx, r, f.choiceCol1, *entryChoice(f.choiceOffset1), rs.value(f.choice1));
        ShowCell(ctx, r, f.choiceCol2, *entryChoice(f.choiceOffset2), rs.value(f.choice2));
        ++r;
    }
    if (s.withKinds)
        for (int i = 1; i <= 6; ++i)
            Try([&] { g.setColWidth(kindCol(i), 0); });
}

// The port of a member's station number: the tenant's (426) or tenant 1's
// (4261).
std::optional<int16_t> memberPort(RangeContext &ctx, const EntrySheet &s, const QString &text)
{
    return ctx.stations().portOf(text.trimmed(), s.withKinds ? ctx.tenant() : int16_t(0));
}

// Writes one member from its cell: blank stores no port, a station number
// of the tenant its port (a group member its group number), an unknown
// number keeps the stored member.
void storeMember(RangeContext &ctx, const EntrySheet &s, db::Recordset &rs, bool existing, bool keep, int row, int i)
{
    const EntryFields &f = fieldsOf(s);
    const int pos = f.firstMember + i - 1;
    const QString text = CellText(ctx.grid, row, memberCol(s, i));
    const QVariant kind = s.withKinds ? rs.value(f.firstKind + i - 1) : QVariant();
    if (keep)
        return;
    if (text.isEmpty()) {
        rs.setValue(pos, app::NoPort);
        return;
    }
    const auto port = memberPort(ctx, s, text);
    if (!port) {
        if (!existing)
            rs.setValue(pos, app::NoPort);
        return;
    }
    int value = *port;
    if (s.withKinds && !kind.isNull() && kind.toInt() == 2)
        value -= sheet::GroupPortBase(ctx.state.SystemKind);
    rs.setValue(pos, value);
}

// Each row's two ports get the row's settings in the entry; a cell left as
// loaded keeps what each record holds, and the entry's records of ports the
// sheet does not list stay.  A kind-32 pair of 426 keeps only its second
// text: a new record of one gets the other fields unset.
void saveEntry(RangeContext &ctx, const EntrySheet &s)
{
    grid::SheetGrid &g = ctx.grid;
    const EntryFields &f = fieldsOf(s);
    auto table = openEntry(ctx, s);
    const uint8_t entry = static_cast<uint8_t>(ctx.group());
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int n = rowNumber(g, r);
        const bool kind24 = !s.withKinds || rowNumber(g, r, 3) == 24;
        // The row showed the first port's record (Null fields without one):
        // each port's record keeps a field whose cell still shows that.
        QVariantList shown;
        const bool hadFirst = table->seek({entry, n});
        for (int k = 0; k < table->rs().fieldCount(); ++k)
            shown << (hadFirst ? table->rs().value(k) : QVariant());
        for (int j = 0; j < 2; ++j) {
            const bool existing = table->editOrAdd({entry, n + j});
            db::Recordset &rs = table->rs();
            auto put = [&](int pos, int col, const FieldCodec &codec) {
                if (existing && ShowsAs(ctx, r, col, codec, shown.value(pos)))
                    return;
                if (const auto v = codec.store({ctx, col}, CellText(g, r, col)))
                    rs.setValue(pos, *v);
            };
            put(f.text2, f.textCol2, *entryText());
            if (!kind24) {
                if (!existing) {
                    rs.setValue(f.text1, QVariant());
                    rs.setValue(f.choice1, 255);
                    rs.setValue(f.choice2, 255);
                    for (int i = 0; i < f.members; ++i) {
                        rs.setValue(f.firstMember + i, app::NoPort);
                        rs.setValue(f.firstKind + i, 255);
                    }
                }
                table->update();
                continue;
            }
            put(f.text1, f.textCol1, *entryText());
            for (int i = 1; i <= f.members; ++i) {
                const QVariant shownKind = s.withKinds ? shown.value(f.firstKind + i - 1) : QVariant();
                const bool keepMember =
                    existing && memberText(ctx, s, shown.value(f.firstMember + i - 1), shownKind).trimmed() ==
                                    CellText(g, r, memberCol(s, i));
                if (s.withKinds)
                    put(f.firstKind + i - 1, kindCol(i), *kindCodec());
                storeMember(ctx, s, rs, existing, keepMember, r, i);
            }
            put(f.choice1, f.choiceCol1, *entryChoice(f.choiceOffset1));
            put(f.choice2, f.choiceCol2, *entryChoice(f.choiceOffset2));
            table->update();
        }
    }
}

// The texts and choices of an entry row by their codecs, a member by its
// station number.
std::optional<StoreVerdict> checkEntry(RangeContext &ctx, const EntrySheet &s, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows())
        return std::nullopt;
    const EntryFields &f = fieldsOf(s);
    const QString table = QString::number(s.mmc);
    if (col == f.textCol1)
        return CheckTextAt(ctx, col, table, f.text1, entryText().get(), nullptr, text);
    if (col == f.textCol2)
        return CheckTextAt(ctx, col, table, f.text2, entryText().get(), nullptr, text);
    if (col == f.choiceCol1)
        return CheckTextAt(ctx, col, table, f.choice1, entryChoice(f.choiceOffset1).get(), nullptr, text);
    if (col == f.choiceCol2)
        return CheckTextAt(ctx, col, table, f.choice2, entryChoice(f.choiceOffset2).get(), nullptr, text);
    for (int i = 1; i <= f.members; ++i) {
        if (s.withKinds && col == kindCol(i))
            return CheckTextAt(ctx, col, table, f.firstKind + i - 1, kindCodec().get(), nullptr, text);
        if (col == memberCol(s, i))
            return memberPort(ctx, s, text) ? StoreVerdict::kept(text)
                                            : StoreVerdict::refuse({StoreFault::UnknownStation});
    }
    return std::nullopt;
}

const bool stores426 = RegisterCellStore(426, [](RangeContext &ctx, int row, int col, const QString &text) {
    return checkEntry(ctx, kEntry426, row, col, text);
});
const bool fill426 = sheet::kit::RegisterFillFacts(426, {.sortColumn = 1});
const bool stores4261 = RegisterCellStore(4261, [](RangeContext &ctx, int row, int col, const QString &text) {
    return checkEntry(ctx, kEntry4261, row, col, text);
});

// --- 427: the device kind of each pair (code 0: kind 32, else kind 24).

QString pairStation427(RangeContext &ctx, int port)
{
    const QString s = port >= 0 ? StationOf(ctx, port) : QString();
    return s.isEmpty() ? app::GetLangText(10000) : s;
}

void load427(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    std::unique_ptr<KeyedTable> codes;
    Try([&] { codes = std::make_unique<KeyedTable>(ctx.program, QStringLiteral("427"), QStringList{QStringLiteral("port_no")}); });
    std::vector<PortPair> pairs;
    Try([&] { pairs = PortPairs(ctx, {24, 32}); });
    Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    Try([&] { g.setRows(g.fixedRows() + static_cast<int>(pairs.size())); });
    int r = g.fixedRows();
    for (const PortPair &pp : pairs) {
        Try([&] { g.setTextMatrix(r, 0, QString::number(pp.first)); });
        Try([&] { g.setTextMatrix(r, 1, pairStation427(ctx, pp.first)); });
        Try([&] { g.setTextMatrix(r, 2, pairStation427(ctx, pp.second)); });
        Try([&] {
            if (!codes || !codes->seek({pp.first}))
                g.setTextMatrix(r, 3, ItemText(ctx, 1));
            else if (!codes->rs().value(1).isNull())
                g.setTextMatrix(r, 3, ItemText(ctx, codes->rs().value(1).toInt()));
        });
        ++r;
    }
    hideRows38(ctx, 1, 1);
}

// Only a pair whose choice changed is written: its code into both ports'
// records, and the device kind it gives into the port map and the card
// map's port table where it differs.  A blank or unknown choice writes
// nothing.  The card cache follows the ports written.  A pair is the two
// ports its row shows, as the loader pairs them: a row whose first port has
// no second one writes that port alone, so that no port off the sheet takes
// the pair's device kind (and joins the sheet unseen).
void save427(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    std::map<int, int> secondOf;
    for (const PortPair &pp : PortPairs(ctx, {24, 32}))
        secondOf[pp.first] = pp.second;
    KeyedTable codes(ctx.program, QStringLiteral("427"), {QStringLiteral("port_no")});
    KeyedTable map(ctx.program, QStringLiteral("724"), {QStringLiteral("port_no")});
    std::unique_ptr<KeyedTable> cards;
    if (ctx.program.tableExists(QStringLiteral("9991")))
        cards = std::make_unique<KeyedTable>(ctx.program, QStringLiteral("9991"), QStringList{QStringLiteral("port_no")});
    std::vector<std::pair<int, int>> devices;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int n = rowNumber(g, r);
        const QString text = CellText(g, r, 3);
        // What the row showed: the first port's code, code 1 without a
        // record, nothing for a Null code.
        QString shown = ItemText(ctx, 1);
        if (codes.seek({n}))
            shown = codes.rs().value(1).isNull() ? QString() : ItemText(ctx, codes.rs().value(1).toInt());
        if (shown.trimmed() == text)
            continue;
        const auto code = ItemId(ctx, text);
        if (!code || text.isEmpty())
            continue;
        const int device = *code == 0 ? 32 : 24;
        const auto pair = secondOf.find(n);
        std::vector<int> ports{n};
        if (pair == secondOf.end())
            ports.push_back(n + 1);
        else if (pair->second >= 0)
            ports.push_back(pair->second);
        for (int p : ports) {
            codes.editOrAdd({p});
            codes.rs().setValue(1, *code);
            codes.update();
            if (map.seek({p}) && map.rs().value(1).toInt() != device) {
                map.rs().edit();
                map.rs().setValue(1, device);
                map.update();
            }
            if (cards && cards->seek({p}) && cards->rs().value(1).toInt() != device) {
                cards->rs().edit();
                cards->rs().setValue(1, device);
                cards->update();
            }
            devices.emplace_back(p, device);
        }
    }
    app::State &s = ctx.state;
    for (const auto &[port, device] : devices)
        if (port >= 0 && port < static_cast<int>(s.PortCardKind.size()))
            s.PortCardKind[static_cast<size_t>(port)] = static_cast<uint8_t>(device);
}

// The choice column takes the program's item texts; the row then shows the
// text of the code stored.
std::optional<StoreVerdict> store427(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || col != 3)
        return std::nullopt;
    const auto code = ItemId(ctx, text);
    const QString shown = code ? ItemText(ctx, *code) : QString();
    if (shown.trimmed().isEmpty())
        return StoreVerdict::refuse({StoreFault::NotInList});
    return StoreVerdict::kept(shown.trimmed() == text.trimmed() ? text : shown);
}

const bool stores427 = RegisterCellStore(427, store427);
const bool fill427 = sheet::kit::RegisterFillFacts(427, {.sortColumn = 1});

// --- 428: each port's destination port in the tenant.

const CodecRef &destination428()
{
    static const CodecRef c = Station(false);
    return c;
}

std::unique_ptr<KeyedTable> open428(RangeContext &ctx)
{
    return std::make_unique<KeyedTable>(ctx.program, QStringLiteral("428"),
                                        QStringList{QStringLiteral("port_no"), QStringLiteral("tenant_no")},
                                        QStringLiteral("tenant_no = ?"), QVariantList{ctx.tenant()});
}

void load428(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    std::unique_ptr<KeyedTable> table;
    Try([&] { table = open428(ctx); });
    sheet::MakePortRows(ctx, 428, ctx.tenant());
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        QVariant dest;
        Try([&] {
            if (table && table->seek({RowPort(g, r), ctx.tenant()}))
                dest = table->rs().value(1);
        });
        ShowCell(ctx, r, 2, *destination428(), dest);
    }
}

// Ports the sheet no longer lists keep their record of the tenant.
void save428(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    auto table = open428(ctx);
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const bool existing = table->editOrAdd({RowPort(g, r), ctx.tenant()});
        if (!existing)
            table->rs().setValue(1, app::NoPort);
        StoreCell(ctx, table->rs(), existing, 1, r, 2, *destination428());
        table->update();
    }
}

const bool stores428 = RegisterCellStore(428, [](RangeContext &ctx, int row, int col, const QString &text) {
    if (row < ctx.grid.fixedRows() || col != 2)
        return std::optional<StoreVerdict>();
    return std::optional<StoreVerdict>(CheckTextAt(ctx, col, QStringLiteral("428"), 1, destination428().get(), nullptr, text));
});
const bool fill428 = sheet::kit::RegisterFillFacts(428, {.sortColumn = 1});

// --- 429: a choice per card of the listed types.

QString cardFilter429(int16_t k)
{
    if ((k >= 1 && k <= 8) || (k >= 30 && k <= 37))
        return QStringLiteral("WHERE card_id = 18 OR (card_id >= 47 AND card_id <= 51)");
    if (k >= 9 && k <= 16)
        return QStringLiteral("WHERE card_id >= 33 AND card_id <= 38");
    return {};
}

const CodecRef &choice429() { return ItemChoice(); }

void load429(RangeContext &ctx)
{
    LoadCardValues(ctx, cardFilter429(ctx.state.SystemKind), QStringLiteral("429"), *choice429());
}

// Cards the sheet does not list keep their record.
void save429(RangeContext &ctx) { SaveCardValues(ctx, QStringLiteral("429"), *choice429(), 0); }

const bool stores429 = RegisterCellStore(429, [](RangeContext &ctx, int row, int col, const QString &text) {
    return CheckCardValue(ctx, QStringLiteral("429"), *choice429(), row, col, text);
});

} // namespace

const std::vector<ProgramSheet> &Sheets420()
{
    // A blank value stores 0 (421: shown "1"; 422: the code of the item
    // text of code 0).
    static const std::vector<ProgramSheet> sheets = {
        {.mmc = 421,
         .fields = FieldRun(QStringLiteral("v"), 1, 6, 2,
                            OneHigher({.unset = {255}, .unsetText = QStringLiteral("1"), .blank = 0})),
         .afterFill = after421},
        {.mmc = 422,
         .fields = FieldRun(QStringLiteral("c"), 1, 8, 2,
                            ItemCode({.offset = 0, .unset = {255}, .unsetShows = 0, .blank = 0}))},
    };
    return sheets;
}

void SetDataOfMmc_420(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 420: load420(ctx); return;
    case 424: load424(ctx); return;
    case 425: loadPairs(ctx, sheet425()); return;
    case 4251: loadPairs(ctx, sheet4251()); return;
    case 426: loadEntry(ctx, kEntry426); return;
    case 4261: loadEntry(ctx, kEntry4261); return;
    case 427: load427(ctx); return;
    case 428: load428(ctx); return;
    case 429: load429(ctx); return;
    default:
        if (const ProgramSheet *s = FindSheet(Sheets420(), ctx.mmc()))
            LoadProgramSheet(ctx, *s);
    }
}

void SaveDataOfMmc_420(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 420: save420(ctx); return;
    case 424: save424(ctx); return;
    case 425: savePairs(ctx, sheet425()); return;
    case 4251: savePairs(ctx, sheet4251()); return;
    case 426: saveEntry(ctx, kEntry426); return;
    case 4261: saveEntry(ctx, kEntry4261); return;
    case 427: save427(ctx); return;
    case 428: save428(ctx); return;
    case 429: save429(ctx); return;
    default:
        if (const ProgramSheet *s = FindSheet(Sheets420(), ctx.mmc()))
            SaveProgramSheet(ctx, *s);
    }
}

} // namespace dravin::programs
