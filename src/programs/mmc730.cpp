#include "programs/mmc730.h"
#include "programs/mmc730_rules.h"

#include "programs/mmc420_frame.h"
#include "programs/mmc700_list.h"

#include "sheet/edit/celledit.h"
#include "sheet/edit/editcontext.h"
#include "sheet/edit/rules.h"
#include "sheet/kit/cellrules.h"
#include "sheet/kit/cellstore.h"
#include "sheet/kit/codecs.h"
#include "sheet/kit/fieldcodecs.h"
#include "sheet/kit/fncodec.h"
#include "sheet/kit/keyed.h"
#include "sheet/kit/onerecord.h"
#include "sheet/kit/targetkind.h"
#include "sheet/portrows.h"

#include "core/language.h"
#include "core/portmap_lookup.h"
#include "core/state.h"
#include "core/storednumber.h"
#include "platform/dialogs/dialogs.h"
#include "platform/settings/numeric.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace dravin::programs {

using namespace sheet::kit;

namespace {

constexpr int kNone = 255;

// The leading whole number of a cell, or nullopt when the text does not
// start with one (a word is not read as 0).
std::optional<long long> leadingNumber(const QString &text)
{
    const QString t = text.trimmed();
    const int i = !t.isEmpty() && (t[0] == u'-' || t[0] == u'+') ? 1 : 0;
    if (i >= t.size() || !t[i].isDigit())
        return std::nullopt;
    return static_cast<long long>(NumericValueRounded(t, INT32_MIN, INT32_MAX));
}

// 748's number: shown as stored on files before version 304, from 304 on
// shown 5000 higher.  255 (or Null) is none, shown empty; a blank cell stores
// none.  A number that would store below 0 or as 255 and beyond (which would
// read back as none or not at all) keeps the stored number.
class Number748 final : public FieldCodec {
public:
    static int shift(const RangeContext &ctx) { return ctx.state.DbVersion >= 304 ? 5000 : 0; }

    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        if (stored.isNull() || stored.toLongLong() == kNone)
            return {};
        return dravin::NumberText(stored, shift(cell.ctx));
    }
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariant(kNone);
        const auto n = leadingNumber(text);
        if (!n)
            return std::nullopt;
        const long long v = *n - shift(cell.ctx);
        if (v < 0 || v >= kNone)
            return std::nullopt;
        return QVariant(static_cast<int>(v));
    }
    bool fits(db::FieldType t) const override
    {
        return t == db::FieldType::Byte || t == db::FieldType::Integer || t == db::FieldType::Long;
    }
};

// --- 731: the marked card slots.  A stored slot (cabinet and slot both
// set) shows as a row marked with code 1's text; the numbers show 1-based.
// The save adds the record of a marked row that lacks one and removes the
// record of a row showing code 0's text; any other text, and records the
// sheet does not show, stay as they are.

void load731(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    Try([&] { g.clear(grid::ClearWhere::Scrollable); });
    int next = g.fixedRows();
    Try([&] {
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [731] ORDER BY cabinet_no, slot_no"));
        const QString marked = ItemCodeText(ctx.items, 1);
        for (; !rs->eof(); rs->moveNext()) {
            const QVariant cab = rs->value(0), slot = rs->value(1);
            if (cab.isNull() || slot.isNull() || StoredNumber(cab) == kNone || StoredNumber(slot) == kNone)
                continue;
            if (g.rows() <= next)
                g.setRows(next + 1);
            g.setTextMatrix(next, 0, dravin::NumberText(cab, 1));
            g.setTextMatrix(next, 1, dravin::NumberText(slot, 1));
            g.setTextMatrix(next, 2, QStringLiteral("AA"));
            g.setTextMatrix(next, 3, marked);
            ++next;
        }
    });
    Try([&] { g.setRows(next); });
}

void save731(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    const QString marked = ItemCodeText(ctx.items, 1).trimmed();
    const QString unmarked = ItemCodeText(ctx.items, 0).trimmed();
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const auto cab = leadingNumber(g.textMatrix(r, 0));
        const auto slot = leadingNumber(g.textMatrix(r, 1));
        if (!cab || !slot || *cab < 1 || *cab > kNone || *slot < 1 || *slot > kNone)
            continue;
        const QVariantList key{static_cast<int>(*cab - 1), static_cast<int>(*slot - 1)};
        const QString state = g.textMatrix(r, 3).trimmed();
        if (!marked.isEmpty() && state == marked) {
            auto rs = ctx.program.openRecordset(
                QStringLiteral("SELECT * FROM [731] WHERE cabinet_no = ? AND slot_no = ?"), key);
            if (rs->eof())
                ctx.program.execute(QStringLiteral("INSERT INTO [731] (cabinet_no, slot_no) VALUES (?, ?)"), key);
        } else if (!unmarked.isEmpty() && state == unmarked) {
            ctx.program.execute(QStringLiteral("DELETE FROM [731] WHERE cabinet_no = ? AND slot_no = ?"), key);
        }
    }
}

// A typed cell of 731: a cabinet or slot number 1-255, or the mark (code
// 1's or code 0's text, the two the save reads).
std::optional<StoreVerdict> store731(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows())
        return std::nullopt;
    if (col == 0 || col == 1) {
        const FnCodec number([](const CellRef &, const QVariant &v) { return dravin::NumberText(v, 1); },
                             [](const CellRef &, const QString &t) -> std::optional<QVariant> {
                                 const auto n = leadingNumber(t);
                                 if (!n || *n < 1 || *n > kNone)
                                     return std::nullopt;
                                 return static_cast<int>(*n - 1);
                             },
                             {StoreFault::Range, 1, kNone});
        return CheckCodecText(CellRef{ctx, col}, number, text);
    }
    if (col == 3)
        return CheckCodecText(CellRef{ctx, col}, *CodeZeroOrOne(), text);
    return std::nullopt;
}

const bool stores731 = RegisterCellStore(731, store731);

// --- 736, 737: one record per card of the site's card type, keyed by
// cabinet and slot (0-based, shown 1-based).

int cardIdOf(int16_t kind)
{
    if ((kind >= 1 && kind <= 8) || (kind >= 30 && kind <= 37))
        return 5;
    if (kind >= 9 && kind <= 16)
        return 3;
    return 38;
}

// The port layout rows of the site's kind and the circuit of a card that
// 736 tests; nullopt on kinds without a circuit offset (17-20, 38 and
// others), which list no card.
struct CardCircuit {
    int syskind;
    int offset;
};
std::optional<CardCircuit> circuitOf(int16_t kind)
{
    if (kind >= 1 && kind <= 4) return CardCircuit{1, 7};
    if (kind >= 5 && kind <= 8) return CardCircuit{2, 7};
    if (kind >= 9 && kind <= 16) return CardCircuit{3, 3};
    if (kind == 21) return CardCircuit{6, 3};
    if (kind >= 30 && kind <= 33) return CardCircuit{7, 7};
    if (kind >= 34 && kind <= 37) return CardCircuit{8, 7};
    return std::nullopt;
}

struct Card {
    int cabinet;
    int slot;
};

// The cards of the site's card type, in the card map's order.
std::vector<Card> cardsOf(RangeContext &ctx)
{
    std::vector<Card> cards;
    auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [999] WHERE card_id = ? ORDER BY rowid"),
                                        {cardIdOf(ctx.state.SystemKind)});
    for (; !rs->eof(); rs->moveNext())
        if (!rs->value(0).isNull() && !rs->value(1).isNull())
            if (const auto place = CardPlace(rs->value(0), rs->value(1)))
                cards.push_back({place->first, place->second});
    return cards;
}

// Whether the card's circuit carries device 15; a card whose cabinet and
// slot have no port layout row is left out.
bool carriesDevice15(RangeContext &ctx, const CardCircuit &circuit, const Card &card)
{
    auto layout = ctx.layout.openRecordset(
        QStringLiteral("SELECT * FROM port_info WHERE syskind = ? AND cabinet = ? AND slot = ? ORDER BY rowid"),
        {circuit.syskind, card.cabinet, card.slot});
    if (layout->eof() || layout->value(4).isNull())
        return false;
    const int port = layout->value(4).toInt() + circuit.offset;
    auto ports = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [9991] WHERE port_no = ? AND device_id = 15"),
                                           {port});
    return !ports->eof();
}

// The card of a data row (columns 0 and 1, 1-based); nullopt when a cell
// holds no number of 1-256.  The card map's numbers are bytes: a card in
// cabinet or slot 255 shows 256 and keeps its record like any other.
std::optional<QVariantList> cardKey(const grid::SheetGrid &g, int r)
{
    const auto cab = leadingNumber(g.textMatrix(r, 0));
    const auto slot = leadingNumber(g.textMatrix(r, 1));
    if (!cab || !slot || *cab < 1 || *cab > kNone + 1 || *slot < 1 || *slot > kNone + 1)
        return std::nullopt;
    return QVariantList{static_cast<int>(*cab - 1), static_cast<int>(*slot - 1)};
}

const QStringList kCardKey{QStringLiteral("cabinet_no"), QStringLiteral("slot_no")};

// One row per card (cabinet and slot 1-based in columns 0 and 1) and, from
// column 2, the texts `show` gives for the card's record (null: none).
void fillCardRows(RangeContext &ctx, const QString &tableName, const std::vector<Card> &cards, int lastCol,
                  const std::function<QString(db::Recordset *rec, int col)> &show)
{
    grid::SheetGrid &g = ctx.grid;
    std::unique_ptr<KeyedTable> table;
    Try([&] { table = std::make_unique<KeyedTable>(ctx.program, tableName, kCardKey); });
    Try([&] { g.setRows(g.fixedRows() + static_cast<int>(cards.size())); });
    int r = g.fixedRows();
    for (const Card &card : cards) {
        Try([&] { g.setTextMatrix(r, 0, QString::number(card.cabinet + 1)); });
        Try([&] { g.setTextMatrix(r, 1, QString::number(card.slot + 1)); });
        bool found = false;
        Try([&] { found = table && table->seek({card.cabinet, card.slot}); });
        for (int c = 2; c <= lastCol; ++c)
            Try([&] { g.setTextMatrix(r, c, show(found ? &table->rs() : nullptr, c)); });
        ++r;
    }
}

// Each card row's record is edited in place or added; `write` sets the
// fields of columns 2 on from the trimmed texts (`existing`: the record was
// there).  Records of cards the sheet does not list stay.
void saveCardRows(RangeContext &ctx, const QString &tableName, int lastCol,
                  const std::function<void(db::Recordset &rs, bool existing, int col, const QString &text)> &write)
{
    const grid::SheetGrid &g = ctx.grid;
    KeyedTable table(ctx.program, tableName, kCardKey);
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const auto key = cardKey(g, r);
        if (!key)
            continue;
        const bool existing = table.editOrAdd(*key);
        for (int c = 2; c <= lastCol; ++c)
            write(table.rs(), existing, c, g.textMatrix(r, c).trimmed());
        table.update();
    }
}

// 736: the number of each listed card, shown one higher; none shows empty.
QString shown736(const QVariant &v)
{
    return v.isNull() || v.toInt() == kNone ? QString() : dravin::NumberText(v, 1);
}

void load736(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    Try([&] { g.clear(grid::ClearWhere::Scrollable); });
    std::vector<Card> listed;
    if (const auto circuit = circuitOf(ctx.state.SystemKind)) {
        std::vector<Card> cards;
        Try([&] { cards = cardsOf(ctx); });
        for (const Card &card : cards) {
            bool in = false;
            Try([&] { in = carriesDevice15(ctx, *circuit, card); });
            if (in)
                listed.push_back(card);
        }
    }
    fillCardRows(ctx, QStringLiteral("736"), listed, 2,
                 [](db::Recordset *rec, int) { return rec ? shown736(rec->value(2)) : QString(); });
}

// Each row's record is edited in place or added; records of cards the
// sheet does not list stay.  A blank number stores none; a text that is no
// number of 1-255 keeps the stored one.
void save736(RangeContext &ctx)
{
    saveCardRows(ctx, QStringLiteral("736"), 2, [](db::Recordset &rs, bool existing, int, const QString &text) {
        if (existing && shown736(rs.value(2)) == text)
            return;
        if (text.isEmpty())
            rs.setValue(2, kNone);
        else if (const auto n = leadingNumber(text); n && *n >= 1 && *n <= kNone)
            rs.setValue(2, static_cast<int>(*n - 1));
        else if (!existing)
            rs.setValue(2, kNone);
    });
}

// A typed number of 736: 1-256 (stored one lower in a byte).
std::optional<StoreVerdict> store736(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || col != 2)
        return std::nullopt;
    const FnCodec codec([](const CellRef &, const QVariant &v) { return shown736(v); },
                        [](const CellRef &, const QString &t) -> std::optional<QVariant> {
                            const auto n = leadingNumber(t);
                            if (!n || *n < 1 || *n > kNone)
                                return std::nullopt;
                            return static_cast<int>(*n - 1);
                        },
                        {StoreFault::Range, 1, kNone});
    return CheckTextAt(ctx, col, QStringLiteral("736"), 2, &codec, nullptr, text);
}

const bool stores736 = RegisterCellStore(736, store736);

// 737: two levels per card, every card of the type listed.  Numbers (one
// higher) for country 1 on kinds up to 16 and 30-37, item texts elsewhere;
// a card without a record shows level 0.
bool levelsAsNumbers(const app::State &state)
{
    const int16_t kind = state.SystemKind;
    return state.CountryCode == 1 && (kind <= 16 || (kind >= 30 && kind <= 37));
}
bool levelsAsNumbers(const RangeContext &ctx) { return levelsAsNumbers(ctx.state); }

QString shownLevel(RangeContext &ctx, const QVariant &v)
{
    if (v.isNull())
        return {};
    if (levelsAsNumbers(ctx))
        return dravin::NumberText(v, 1);
    return ItemCodeText(ctx.items, v.toInt());
}

// The level a cell text stores; nullopt keeps the stored level (a blank
// cell, a number outside 1-32768, a text no item has).
std::optional<int> storedLevel(RangeContext &ctx, const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    if (levelsAsNumbers(ctx)) {
        const auto n = leadingNumber(text);
        if (!n || *n < 1 || *n > 32768)
            return std::nullopt;
        return static_cast<int>(*n - 1);
    }
    if (!ctx.items || !FindApplicable(*ctx.items, QStringLiteral("text = ?"), {text}))
        return std::nullopt;
    return ctx.items->value(1).toInt();
}

// The levels of 737 as a codec, for the edit-time check.
class Level737Codec final : public FieldCodec {
public:
    QString show(const CellRef &cell, const QVariant &stored) const override { return shownLevel(cell.ctx, stored); }
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        const auto level = storedLevel(cell.ctx, text);
        return level ? std::optional<QVariant>(*level) : std::nullopt;
    }
    bool fits(db::FieldType type) const override { return type == db::FieldType::Integer; }
};

const CodecRef &Level737()
{
    static const CodecRef codec = std::make_shared<Level737Codec>();
    return codec;
}

void load737(RangeContext &ctx)
{
    Try([&] { ctx.grid.clear(grid::ClearWhere::Scrollable); });
    std::vector<Card> cards;
    Try([&] { cards = cardsOf(ctx); });
    fillCardRows(ctx, QStringLiteral("737"), cards, 3,
                 [&ctx](db::Recordset *rec, int c) { return shownLevel(ctx, rec ? rec->value(c) : QVariant(0)); });
}

// Each row's record is edited in place or added (a new record takes level
// 0 for a cell it cannot read); records of other cards stay.
void save737(RangeContext &ctx)
{
    saveCardRows(ctx, QStringLiteral("737"), 3, [&ctx](db::Recordset &rs, bool existing, int c, const QString &text) {
        if (existing && shownLevel(ctx, rs.value(c)) == text)
            return;
        if (const auto level = storedLevel(ctx, text))
            rs.setValue(c, *level);
        else if (!existing)
            rs.setValue(c, 0);
    });
}

// A typed level: a number one higher or an item text, as the site shows
// levels; a text that stores no level is refused.
std::optional<StoreVerdict> store737(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || col < 2 || col > 3)
        return std::nullopt;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return StoreVerdict::kept(text);
    const auto level = storedLevel(ctx, t);
    if (!level)
        return StoreVerdict::refuse(levelsAsNumbers(ctx) ? StoreRefusal{StoreFault::Range, 1, 32768}
                                                         : StoreRefusal{StoreFault::NotInList});
    const auto field = ProgramFieldDef(ctx, QStringLiteral("737"), col == 2 ? QStringLiteral("level_1") : QStringLiteral("level_2"));
    return CheckCodecText(CellRef{ctx, col}, *Level737(), text, field ? &*field : nullptr);
}

const bool stores737 = RegisterCellStore(737, store737);

// Where levels are numbers the cells take numbers alone: the program's item
// texts would be read as the numbers they start with, not as their levels.
const bool rules737 = RegisterProgramRules(737, rules730::Rules737({
    .pickList = [](sheet::EditContext &, int, int col) -> std::optional<QString> {
        if (col < 2 || col > 3 || !levelsAsNumbers(app::state()))
            return std::nullopt;
        return QString();
    }}));

// --- 730: named numbered entries per tenant, packed on save; 734: numbered
// tables of five values per tenant, one per row.

list700::EntryList list730(RangeContext &ctx)
{
    using namespace list700;
    EntryList l;
    l.table = QStringLiteral("730");
    l.scopeFields = {QStringLiteral("tenant_no")};
    l.scopeValues = {ctx.tenant()};
    l.packed = true;
    l.emptyPos = 2;
    l.cells = {TextCell(1, 2, 10, false), NumberCell(2, 3, 1)};
    l.placeholder = [](RangeContext &, Row &row) { row[3] = kNone; };
    return l;
}

// Data row r (two fixed rows) is table r - 2 and shows r - 1 in column 0;
// a table without a record shows its own number in the first value.
list700::EntryList list734(RangeContext &ctx)
{
    using namespace list700;
    EntryList l;
    l.table = QStringLiteral("734");
    l.scopeFields = {QStringLiteral("tenant_no")};
    l.scopeValues = {ctx.tenant()};
    l.entryField = QStringLiteral("table_no");
    for (int c = 1; c <= 5; ++c)
        l.cells.push_back(NumberCell(c, c + 1, 1));
    l.missing = [](RangeContext &, int row, int col) { return col == 1 ? QString::number(row - 1) : QString(); };
    return l;
}

// --- 732: per tenant, twelve tables (the group selector) of named entries
// with a kind and a target that the kind gives its meaning: a station, a
// station group (kept as its number, shown as the station of its
// pseudo-port), a plan "P01".., or a letter kind without a value.  Packed on
// save, with a placeholder entry when every name is emptied.

constexpr int kGroupKind = 2;
constexpr int kPlanKind = 6;
constexpr int kNoValue = -32768;

const TargetByKind &target732()
{
    static const TargetByKind t({.groups = {kGroupKind},
                                 .plans = {kPlanKind},
                                 .letters = {{4, QStringLiteral("B")}, {7, QStringLiteral("C")}, {8, QStringLiteral("D")}}});
    return t;
}

list700::EntryList list732(RangeContext &ctx)
{
    using namespace list700;
    EntryList l;
    l.table = QStringLiteral("732");
    l.scopeFields = {QStringLiteral("tenant_no"), QStringLiteral("table_no")};
    l.scopeValues = {ctx.tenant(), ctx.group()};
    l.packed = true;
    // The kind: none (255, Null) shows empty; a blank cell stores kind 0; a
    // text no item has keeps the kind.
    Cell kind{.col = 2,
              .show = [](RangeContext &c, const Row &row) {
                  const QVariant v = row.value(4);
                  return v.isNull() || v.toInt() == kNone ? QString() : ItemText(c, v.toInt());
              },
              .write = [](RangeContext &c, const QString &text, Row &row) {
                  if (text.isEmpty()) {
                      row[4] = 0;
                      return true;
                  }
                  const auto id = ItemIdOf(c, text);
                  if (!id)
                      return false;
                  row[4] = *id;
                  return true;
              },
              .refusal = {StoreFault::NotInList}};
    // The target, read for the row's kind as the kind cell left it.
    Cell value{.col = 3,
               .show = [](RangeContext &c, const Row &row) { return target732().show(c, row.value(4), row.value(5)); },
               .write = [](RangeContext &c, const QString &text, Row &row) {
                   const auto v = target732().store(c, row.value(4), text);
                   if (!v)
                       return false;
                   row[5] = *v;
                   return true;
               },
               .refusal = {StoreFault::UnknownStation}};
    l.cells = {TextCell(1, 3, 4), kind, value};
    l.placeholder = [](RangeContext &, Row &row) {
        row[4] = 0;
        row[5] = kNoValue;
    };
    return l;
}

const bool stores730 = list700::RegisterListStore(730, list730);
const bool stores732 = list700::RegisterListStore(732, list732);
const bool stores734 = list700::RegisterListStore(734, list734);

// The cell rules of 732.  Column 1: a name used by another row is refused,
// a longer one is offered cut to 4 characters.  Column 3: "B", "C" or "D"
// set the kind and value to the letter; a "P" text is a plan; a station
// number sets the kind from its port's device.  A station that is no group
// pseudo-port (its port below the group base) is refused under the group
// kind, whichever of the two cells was edited last.
QString type732(sheet::RuleCall &call, int device)
{
    switch (device) {
    case 100: return call.item(10);
    case 101: return call.item(9);
    case 102: return call.item(kGroupKind);
    case 111: return call.item(11);
    case 112: case 113: case 114: return call.item(12);
    default: return call.item(1);
    }
}

QString prefix732(sheet::RuleCall &call, const QString &station)
{
    const QString first = station.left(1).toUpper();
    if (first == u'B' || first == u'C' || first == u'D')
        return first;
    return first == u'P' ? call.item(kPlanKind) : QString();
}

// The first port of the tenant's station number `station` and its device
// (255 for none); nullopt when no port carries the number.
struct StationPort {
    int port;
    int device;
};

std::optional<StationPort> portOfStation(int16_t tenant, const QString &station)
{
    const app::State &s = app::state();
    if (station.isEmpty() || !s.ProgramDb)
        return std::nullopt;
    // Asked once for each entry of a station list: one prepared statement
    // that reads the first row only.
    const QString column = tenant == 1 ? QStringLiteral("tenant2_no") : QStringLiteral("tenant1_no");
    db::RowReader rows(*s.ProgramDb,
                       QStringLiteral("SELECT port_no, device FROM [724] WHERE %1 = ? ORDER BY rowid LIMIT 1").arg(column),
                       {station});
    if (!rows.next())
        return std::nullopt;
    return StationPort{rows.toInt(0), rows.isNull(1) ? 255 : rows.toInt(1)};
}

// Whether a port lies below the station groups' pseudo-ports, so that it
// cannot be stored as a group.
bool belowGroupBase(const StationPort &p) { return p.port < sheet::GroupPortBase(app::state().SystemKind); }

// 732 and 733: a station whose port has a group pilot's device sets the
// kind to the group kind, and one below the group base is no group: the
// target refuses it, so its list does not offer it.
constexpr int kGroupPilotDevice = 102;

bool groupStationBelowBase(int16_t tenant, const QString &station)
{
    const auto p = portOfStation(tenant, station);
    return p && p->device == kGroupPilotDevice && belowGroupBase(*p);
}

// Refuses the edit when the row's kind is the group kind and its station
// is not a group's pseudo-port.
void refuseGroupBelowBase(sheet::RuleCall &call)
{
    if (call.cell(call.row, 2) != call.item(kGroupKind))
        return;
    const auto p = portOfStation(call.tenant, call.cell(call.row, 3));
    if (!p || !belowGroupBase(*p))
        return;
    dialogs::MsgBox(app::GetLangText(32300), dialogs::Icon::Critical, dialogs::Buttons::Ok, app::GetLangText(2024), {},
                    call.ctx.window);
    call.refuse();
}

// 732, column 3: whether a text is a letter kind's ("B", "C", "D"), or that
// or a plan ("P.."), which the rules take without a station.
bool letter732(const QString &text)
{
    const QString upper = text.toUpper();
    return upper == QLatin1String("B") || upper == QLatin1String("C") || upper == QLatin1String("D");
}

bool letterOrPlan732(const QString &text) { return letter732(text) || text.startsWith(u'P', Qt::CaseInsensitive); }

// 732: the entries its rules refuse where the row stands: a station of a
// group pilot below the group base in column 3, the group kind in column 2
// while column 3 holds a station below the group base.
bool refusesEntry732(const sheet::EditContext &ctx, int row, int col, const QString &entry)
{
    const int16_t tenant = sheet::edit::TenantIndex(ctx);
    if (col == 3)
        return !letterOrPlan732(entry) && groupStationBelowBase(tenant, entry);
    if (col != 2)
        return false;
    const std::unique_ptr<db::Recordset> items = sheet::edit::OpenItemRows(732);
    if (entry != sheet::edit::ItemText(items.get(), kGroupKind))
        return false;
    const auto p = portOfStation(tenant, sheet::edit::Cell(ctx, row, 3));
    return p && belowGroupBase(*p);
}

// A cell left empty or showing the none text: the cleared-cell rules take it.
bool clearedCell(const sheet::EditContext &ctx, int row, int col)
{
    const QString text = sheet::edit::Cell(ctx, row, col);
    return text.isEmpty() || text == sheet::edit::NoneText();
}

bool afterEdit732(sheet::EditContext &ctx, int row, int col)
{
    // A cleared name or kind goes to the cleared-cell rules (which empty
    // the row's kind and target).
    if (clearedCell(ctx, row, col))
        return false;
    sheet::RuleCall call{ctx};
    call.mmc = 732;
    call.row = row;
    call.col = col;
    call.text = sheet::edit::Cell(ctx, row, col);
    call.tenant = sheet::edit::TenantIndex(ctx);
    call.group = sheet::edit::GroupIndex(ctx);
    const std::unique_ptr<db::Recordset> items = sheet::edit::OpenItemRows(732);
    call.items = items.get();
    if (col == 1) {
        if (sheet::ex::CheckNameUnique(call))
            sheet::DispatchAfterEditCode(call, 5, QStringLiteral("4"));
    } else if (col == 2) {
        refuseGroupBelowBase(call);
        // A letter kind carries no value and its target shows the letter, as
        // the row reads back; a target that showed a letter shows another
        // kind's none (blank).  Any other target is read under the kind
        // chosen: one the kind cannot hold (a plan under a station kind) is
        // emptied, as the save would keep the old value under the new kind.
        const QString target = call.cell(row, 3);
        const QString none = target732().letterOf(call.itemId(call.cell(row, 2)));
        if (app::state().EditAccepted && (target.isEmpty() || letter732(target))) {
            call.setCell(row, 3, none);
        } else if (app::state().EditAccepted) {
            const auto verdict = sheet::StoreVerdictOfCell(ctx, row, 3, call.rawCell(row, 3));
            if (verdict && verdict->refused)
                call.setCell(row, 3, none);
            else if (verdict && verdict->shown != call.rawCell(row, 3))
                call.setCell(row, 3, verdict->shown);
        }
    } else if (col == 3 && !call.text.isEmpty()) {
        const QString upper = call.text.toUpper();
        if (letter732(upper)) {
            call.setCell(row, 2, upper);
            call.setCell(row, 3, upper);
        } else if (upper.startsWith(u'P')) {
            sheet::ex::EnterPCode(call, 2);
        } else {
            // A station refused as no group leaves the kind as it was.
            const QString kind = call.rawCell(row, 2);
            sheet::ex::SetStationTypeText(call, 732, 2, type732, prefix732);
            refuseGroupBelowBase(call);
            if (!app::state().EditAccepted)
                call.setCell(row, 2, kind);
        }
    }
    return true;
}

[[maybe_unused]] const bool kRules732 = RegisterProgramRules(
    732, rules730::Rules732({.facts = {.ownKeys = "bBcCdDpP"}, .refusesEntry = refusesEntry732, .afterEdit = afterEdit732}));

// --- 733: per tenant, one plan per row (two fixed rows; row r is plan
// r - 2) of twenty-five values in columns 1-25, field c + 1 in column c.
// Four targets (columns 11, 14, 17, 20) take their meaning from the hidden
// kind cell to their left: a plan "P01".., a station group or a station.

enum class Col733 { OneHigher, Kind, Target, Plain, Code22 };

Col733 kindOf733(int c)
{
    switch (c) {
    case 10: case 13: case 16: case 19: return Col733::Kind;
    case 11: case 14: case 17: case 20: return Col733::Target;
    case 21: case 24: return Col733::Plain;
    case 22: return Col733::Code22;
    default: return Col733::OneHigher;
    }
}

constexpr int kCode22Offset = 20;

const TargetByKind &target733()
{
    static const TargetByKind t({.groups = {kGroupKind}, .plans = {kPlanKind}});
    return t;
}

bool none733(const QVariant &v)
{
    return v.isNull() || v.toInt() == kNone || v.toInt() == kNoValue;
}

QString default733(RangeContext &ctx, int c)
{
    return ctx.defaults ? app::GetDefaultText(*ctx.defaults, static_cast<int16_t>(c), 1, 0, false) : QString();
}

// The text of column c of a stored plan (`rec` every field by position).
QString shown733(RangeContext &ctx, const QVariantList &rec, int c)
{
    const QVariant v = rec.value(c + 1);
    if (none733(v))
        return c == 22 ? default733(ctx, c) : QString();
    switch (kindOf733(c)) {
    case Col733::OneHigher: return dravin::NumberText(v, 1);
    case Col733::Plain: return QString::number(v.toInt());
    case Col733::Kind: return ItemCodeText(ctx.items, v.toInt());
    case Col733::Code22: return ItemCodeText(ctx.items, v, kCode22Offset);
    case Col733::Target: return target733().show(ctx, rec.value(c), v);
    }
    return {};
}

// The value column c stores for a text (trimmed), with the record as it
// stands (a target reads its kind field, already written); nullopt keeps
// the stored value: a number out of the field's range, a text no item
// has, an unknown station, or an unreadable plan.
std::optional<QVariant> stored733(RangeContext &ctx, const QVariantList &rec, int c, const QString &text)
{
    const Col733 k = kindOf733(c);
    if (text.isEmpty()) {
        switch (k) {
        case Col733::Kind: return QVariant(0);
        case Col733::Target: return QVariant(kNoValue);
        default: return QVariant(kNone);
        }
    }
    switch (k) {
    case Col733::OneHigher:
    case Col733::Plain: {
        const int shift = k == Col733::OneHigher ? 1 : 0;
        const auto n = leadingNumber(text);
        if (!n || *n - shift < 0 || *n - shift >= kNone)
            return std::nullopt;
        return QVariant(static_cast<int>(*n - shift));
    }
    case Col733::Kind:
    case Col733::Code22: {
        const int offset = k == Col733::Code22 ? kCode22Offset : 0;
        if (!ctx.items || !FindApplicable(*ctx.items, QStringLiteral("text = ?"), {text}))
            return std::nullopt;
        const int code = ctx.items->value(1).toInt() - offset;
        if (code < 0)
            return std::nullopt;
        return QVariant(code);
    }
    case Col733::Target: return target733().store(ctx, rec.value(c), text);
    }
    return std::nullopt;
}

const QStringList kPlanKey{QStringLiteral("tenant_no"), QStringLiteral("plan_no")};

QVariantList recordOf(db::Recordset &rs)
{
    QVariantList rec;
    for (int i = 0; i < rs.fieldCount(); ++i)
        rec << rs.value(i);
    return rec;
}

bool foldedKind(int16_t kind) { return kind > 16 && kind < 30; }

void load733(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    Try([&] { g.clear(grid::ClearWhere::Scrollable); });
    std::unique_ptr<KeyedTable> table;
    Try([&] {
        table = std::make_unique<KeyedTable>(ctx.program, QStringLiteral("733"), kPlanKey, QStringLiteral("tenant_no = ?"),
                                             QVariantList{ctx.tenant()});
    });
    const int last = std::min(g.cols() - 1, 25);
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        Try([&] { g.setTextMatrix(r, 0, QString::number(r - 1)); });
        bool found = false;
        Try([&] { found = table && table->seek({ctx.tenant(), r - 2}); });
        QVariantList rec;
        if (found)
            Try([&] { rec = recordOf(table->rs()); });
        for (int c = 1; c <= last; ++c)
            Try([&] { g.setTextMatrix(r, c, found ? shown733(ctx, rec, c) : default733(ctx, c)); });
    }
    if (foldedKind(ctx.state.SystemKind)) {
        for (int c = 4; c <= 7; ++c)
            Try([&] { g.setColWidth(c, 0); });
        Try([&] { g.setTextMatrix(0, 2, app::GetLangText(9227)); });
        Try([&] { g.setTextMatrix(0, 3, app::GetLangText(9227)); });
        Try([&] { g.setTextMatrix(1, 2, app::GetLangText(9222)); });
        Try([&] { g.setTextMatrix(1, 3, app::GetLangText(8342)); });
        Try([&] { g.setTextMatrix(0, 23, app::GetLangText(9228)); });
    }
    for (int c : {10, 13, 16, 19, 23})
        Try([&] { g.setColWidth(c, 0); });
}

// Every plan row is written to its record, added when missing; a cell that
// still shows what was loaded keeps the stored value, hidden columns
// included.  Records of plans the sheet has no row for and the other
// tenant's plans stay.
void save733(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    KeyedTable table(ctx.program, QStringLiteral("733"), kPlanKey, QStringLiteral("tenant_no = ?"), {ctx.tenant()});
    const int last = std::min(g.cols() - 1, 25);
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const bool existing = table.editOrAdd({ctx.tenant(), r - 2});
        db::Recordset &rs = table.rs();
        for (int c = 1; c <= last; ++c) {
            const QString text = g.textMatrix(r, c).trimmed();
            const QVariantList rec = recordOf(rs);
            const QString loaded = existing ? shown733(ctx, rec, c).trimmed() : default733(ctx, c).trimmed();
            if (loaded == text)
                continue;
            if (const auto v = stored733(ctx, rec, c, text))
                rs.setValue(c + 1, *v);
        }
        table.update();
    }
}

// A typed value of 733 through stored733 on the plan's record as the save
// has it by then: the stored one (a new one for a plan without a record),
// with a target's kind read from the kind cell to its left.
std::optional<StoreVerdict> store733(RangeContext &ctx, int row, int col, const QString &text)
{
    const grid::SheetGrid &g = ctx.grid;
    if (row < g.fixedRows() || col < 1 || col > std::min(g.cols() - 1, 25))
        return std::nullopt;
    KeyedTable table(ctx.program, QStringLiteral("733"), kPlanKey, QStringLiteral("tenant_no = ?"), {ctx.tenant()});
    QVariantList rec;
    if (table.seek({ctx.tenant(), row - 2}))
        rec = recordOf(table.rs());
    while (rec.size() < table.rs().fieldCount())
        rec << QVariant();
    const Col733 k = kindOf733(col);
    StoreRefusal why{StoreFault::NotInList};
    if (k == Col733::OneHigher)
        why = {StoreFault::Range, 1, kNone};
    else if (k == Col733::Plain)
        why = {StoreFault::Range, 0, kNone - 1};
    else if (k == Col733::Target)
        why = {StoreFault::UnknownStation};
    // A table without the cell's field cannot store it.
    if (col + 1 >= rec.size())
        return StoreVerdict::refuse(why);
    if (k == Col733::Target)
        if (const auto kind = stored733(ctx, rec, col - 1, g.textMatrix(row, col - 1).trimmed()))
            rec[col] = *kind;
    const FnCodec codec(
        [rec, col](const CellRef &c, const QVariant &v) {
            QVariantList r = rec;
            r[col + 1] = v;
            return shown733(c.ctx, r, col);
        },
        [rec, col](const CellRef &c, const QString &t) { return stored733(c.ctx, rec, col, t); }, why);
    return CheckTextAt(ctx, col, QStringLiteral("733"), col + 1, &codec, nullptr, text);
}

const bool stores733 = RegisterCellStore(733, store733);

// The cell rules of 733: the first value takes 1-12, the other values shown
// one higher 1-64, those shown as stored 0-99; a kind cell that changes
// empties its target; a target takes a P code or a station number, which
// sets the hidden kind to its left.
QString type733(sheet::RuleCall &call, int device) { return type732(call, device); }

QString prefix733(sheet::RuleCall &call, const QString &station)
{
    return station.startsWith(u'P', Qt::CaseInsensitive) ? call.item(kPlanKind) : QString();
}

bool afterEdit733(sheet::EditContext &ctx, int row, int col)
{
    if (col < 1 || col > 25)
        return true;
    // A cleared cell goes to the cleared-cell rules (column 22 keeps its
    // value; a kind empties its target).
    if (clearedCell(ctx, row, col))
        return false;
    const Col733 k = kindOf733(col);
    sheet::RuleCall call{ctx};
    call.mmc = 733;
    call.row = row;
    call.col = col;
    call.text = sheet::edit::Cell(ctx, row, col);
    call.tenant = sheet::edit::TenantIndex(ctx);
    const std::unique_ptr<db::Recordset> items = sheet::edit::OpenItemRows(733);
    call.items = items.get();
    if (col == 1) {
        sheet::ex::Range(call, 1, 12);
    } else if (k == Col733::OneHigher) {
        sheet::ex::Range(call, 1, 64);
    } else if (k == Col733::Plain) {
        sheet::ex::Range(call, 0, 99);
    } else if (k == Col733::Code22) {
        // a pick of the item list: no check of its own
    } else if (k == Col733::Kind) {
        if (call.text != app::state().CellOldValue.trimmed())
            call.setCell(row, col + 1, QString());
    } else if (call.text.startsWith(u'p', Qt::CaseInsensitive)) {
        sheet::ex::EnterPCode(call, col - 1);
    } else {
        sheet::ex::SetStationTypeText(call, 733, col - 1, type733, prefix733);
    }
    return true;
}

// 733: a target's list does not offer a station of a group pilot below the
// group base, which its kind would make a group.
bool refusesEntry733(const sheet::EditContext &ctx, int, int col, const QString &entry)
{
    return kindOf733(col) == Col733::Target && !entry.startsWith(u'P', Qt::CaseInsensitive) &&
           groupStationBelowBase(sheet::edit::TenantIndex(ctx), entry);
}

[[maybe_unused]] const bool kRules733 = RegisterProgramRules(
    733, rules730::Rules733({.facts = {.ownKeys = "pP"}, .refusesEntry = refusesEntry733, .afterEdit = afterEdit733}));


std::vector<ProgramSheet> declare()
{
    return {
        // 735: a value per port and tenant (station groups of type 3 too),
        // shown one higher; blank is none.
        {.mmc = 735,
         .shape = Shape::PerPortTenant,
         .fields = {{.name = QStringLiteral("value_2"), .col = 2, .codec = OneHigher({.blank = kNone})}}},
        // 741: a code per port and tenant; none and a port without a record
        // show code 1's text; a blank cell stores 0.
        {.mmc = 741,
         .shape = Shape::PerPortTenant,
         .fields = {{.name = QStringLiteral("code"), .col = 2, .codec = ItemCode({.unsetShows = 1, .blank = 0})}}},
        // 743: two further ports shown as the tenant's station numbers, then
        // a code (none shows code 0's text; a blank cell stores 0).  A
        // station number no port carries keeps the stored port.
        {.mmc = 743,
         .fields = {{.name = QStringLiteral("station_port_1"), .col = 2, .codec = Station(false)},
                    {.name = QStringLiteral("station_port_2"), .col = 3, .codec = Station(false)},
                    {.name = QStringLiteral("code"),
                     .col = 4,
                     .codec = ItemCode({.unset = {255, -32768}, .unsetShows = 0, .blank = 0})}}},
        {.mmc = 748, .fields = {{.name = QStringLiteral("number"), .col = 2, .codec = std::make_shared<Number748>()}}},
        // 749: a code per port; none shows code 0's text; blank stores 0.
        {.mmc = 749,
         .fields = {{.name = QStringLiteral("code"), .col = 2, .codec = ItemCode({.unsetShows = 0, .blank = 0})}}},
    };
}

void loadDeclared(RangeContext &ctx)
{
    if (const ProgramSheet *s = FindSheet(Sheets730(), ctx.mmc()))
        LoadProgramSheet(ctx, *s);
}

void saveDeclared(RangeContext &ctx)
{
    if (const ProgramSheet *s = FindSheet(Sheets730(), ctx.mmc()))
        SaveProgramSheet(ctx, *s);
}

const bool window731 = sheet::kit::RegisterWindowFacts(731, {.noPrint = true});

} // namespace

const std::vector<ProgramSheet> &Sheets730()
{
    static const std::vector<ProgramSheet> sheets = declare();
    return sheets;
}

void SetDataOfMmc_730(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 730: list700::LoadList(ctx, list730(ctx)); return;
    case 731: load731(ctx); return;
    case 732: list700::LoadList(ctx, list732(ctx)); return;
    case 733: load733(ctx); return;
    case 736: load736(ctx); return;
    case 737: load737(ctx); return;
    case 734: list700::LoadList(ctx, list734(ctx)); return;
    default: loadDeclared(ctx);
    }
}

void SaveDataOfMmc_730(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 730: list700::SaveList(ctx, list730(ctx)); return;
    case 731: save731(ctx); return;
    case 732: list700::SaveList(ctx, list732(ctx)); return;
    case 733: save733(ctx); return;
    case 736: save736(ctx); return;
    case 737: save737(ctx); return;
    case 734: list700::SaveList(ctx, list734(ctx)); return;
    default: saveDeclared(ctx);
    }
}

} // namespace dravin::programs
