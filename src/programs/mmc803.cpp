#include "programs/mmc803.h"
#include "programs/mmc800_rules.h"

#include "sheet/edit/checks.h"
#include "sheet/edit/editcontext.h"
#include "sheet/kit/cellrules.h"
#include "sheet/kit/cells.h"
#include "sheet/kit/codecs.h"
#include "sheet/kit/fieldcodecs.h"
#include "sheet/kit/fncodec.h"
#include "sheet/kit/cellstore.h"
#include "sheet/kit/keyed.h"
#include "sheet/kit/onerecord.h"
#include "sheet/sheetenv.h"

#include "core/language.h"
#include "core/portinfo.h"
#include "core/storednumber.h"
#include "platform/settings/numeric.h"

#include <memory>
#include <set>
#include <utility>
#include <stdexcept>

namespace dravin::programs {

using namespace sheet::kit;

namespace {

bool unsetByte(const QVariant &v) { return v.isNull() || v.toInt() == 255; }

// The card types of the site's card family, from the layout database.
std::unique_ptr<db::Recordset> cardTypes(RangeContext &ctx)
{
    return ctx.layout.openRecordset(QStringLiteral("SELECT * FROM card_define WHERE syskind = ?"),
                                    {app::CardFamily(ctx.state.SystemKind)});
}

// The card id the card map holds in a slot; nullopt for an empty slot (no
// record, Null or 255).
std::optional<int> cardIn(RangeContext &ctx, int cabinet, int slot)
{
    auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"999\" WHERE cabinet_no = ? AND slot_no = ?"),
                                        {cabinet, slot});
    if (rs->recordCount() == 0 || unsetByte(rs->value(2)))
        return std::nullopt;
    return rs->value(2).toInt();
}

// --- 803: the tenant of each port of the card in one slot.  The tenant
// selector chooses the cabinet, the group selector the slot (the window
// passes the slot number as the group index); row r stands for port r - 1
// of the card, one row per port of its card type.  Records are found by
// cabinet, slot and port and edited in place: ports the sheet does not show
// keep their records.

const CodecRef &tenantCodec()
{
    // Shown one higher; unset shows tenant 1; a blank stores the unset value.
    static const CodecRef c = OneHigher({.unset = {255}, .max = 254, .unsetText = QStringLiteral("1"), .blank = 255});
    return c;
}

struct SlotCard {
    QString name;
    int ports = 0;
};

// The card in the selected slot and its number of ports; none for an empty
// slot or a card the family does not list.
std::optional<SlotCard> card803(RangeContext &ctx)
{
    const auto id = cardIn(ctx, ctx.tenant(), ctx.group());
    if (!id)
        return std::nullopt;
    auto types = cardTypes(ctx);
    if (!types->findFirst(QStringLiteral("card_id = ?"), {*id}))
        return std::nullopt;
    return SlotCard{types->value(1).toString(), std::max(0, types->value(2).toInt())};
}

KeyedTable table803(RangeContext &ctx)
{
    return KeyedTable(ctx.program, QStringLiteral("803"), {QStringLiteral("port_no")},
                      QStringLiteral("cabinet_no = ? AND slot_no = ?"), {ctx.tenant(), ctx.group()});
}

void load803(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    std::optional<SlotCard> card;
    Try([&] { card = card803(ctx); });
    Try([&] { g.setRows(g.fixedRows() + (card ? card->ports : 0)); });
    if (!card)
        return;
    std::unique_ptr<KeyedTable> table;
    Try([&] { table = std::make_unique<KeyedTable>(table803(ctx)); });
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        Try([&] { g.setTextMatrix(r, 0, QString::number(r)); });
        Try([&] { g.setTextMatrix(r, 1, card->name); });
        QVariant v;
        if (table && table->seek({r - 1}))
            Try([&] { v = table->rs().value(3); });
        ShowCell(ctx, r, 2, *tenantCodec(), v);
    }
}

void save803(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    KeyedTable table = table803(ctx);
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const bool existing = table.seek({r - 1});
        const QVariant loaded = existing ? table.rs().value(3) : QVariant();
        const auto value = CellValue(ctx, r, 2, *tenantCodec(), existing ? &loaded : nullptr);
        if (existing && !value)
            continue;   // unchanged or unreadable: the record stays as it is
        if (existing) {
            table.rs().edit();
        } else {
            table.rs().addNew();
            table.rs().setValue(0, ctx.tenant());
            table.rs().setValue(1, ctx.group());
            table.rs().setValue(2, r - 1);
        }
        table.rs().setValue(3, value.value_or(QVariant(255)));
        table.update();
    }
}

std::optional<StoreVerdict> store803(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || col != 2)
        return std::nullopt;
    return CheckTextAt(ctx, col, QStringLiteral("803"), 3, tenantCodec().get(), nullptr, text);
}

const bool stores803 = RegisterCellStore(803, store803);

// --- 807, 8071: ten values per type, each kept one below the value shown.
// The "ALL" view shows on grdForm one column per type (type c - 1 in column
// c, its number in the hidden row 0), data row r showing field r - 1; the
// other view ("FX") shows the special type alone on grdToll, data row r
// showing field r (r + 1 for 807 on kinds 17 and 18).  An unset value shows
// the row's default text.

bool smallKind(RangeContext &ctx) { return ctx.state.SystemKind == 17 || ctx.state.SystemKind == 18; }

int specialType(RangeContext &ctx)
{
    if (ctx.mmc() == 8071)
        return 14;
    return smallKind(ctx) ? 3 : 11;
}

bool allView(RangeContext &ctx)
{
    QString text = QStringLiteral("ALL");
    Try([&] { text = ctx.env.cboGroup.list(ctx.group()).trimmed(); });
    return text == QLatin1String("ALL");
}

class TypeValueCodec final : public FieldCodec {
public:
    TypeValueCodec(int fieldIndex, int option) : field_(fieldIndex), option_(option) {}

    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        if (unsetByte(stored))
            return cell.ctx.defaults ? app::GetDefaultText(*cell.ctx.defaults, static_cast<int16_t>(field_), 1,
                                                           static_cast<int16_t>(option_), true)
                                     : QString();
        return dravin::NumberText(stored, 1);
    }
    std::optional<QVariant> store(const CellRef &, const QString &text) const override
    {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return QVariant(255);
        bool ok = false;
        const int v = t.toInt(&ok);
        return ok && v >= 1 && v <= 255 ? std::optional<QVariant>(v - 1) : std::nullopt;
    }
    bool fits(db::FieldType type) const override { return type != db::FieldType::Text; }

private:
    int field_;
    int option_;
};

int optionOfColumn(RangeContext &ctx, int col) { return ctx.mmc() == 8071 && col == 14 ? 3 : 1; }

// The field a data row of grdToll shows.
int tollField(RangeContext &ctx, int row) { return ctx.mmc() == 807 && smallKind(ctx) ? row + 1 : row; }

KeyedTable table807(RangeContext &ctx)
{
    return KeyedTable(ctx.program, QString::number(ctx.mmc()), {QStringLiteral("type")});
}

void alignLabels(grid::SheetGrid &g)
{
    if (g.rows() <= g.fixedRows())
        return;
    g.select(g.fixedRows(), 0, g.rows() - 1, 0);
    g.setFillStyle(grid::FillStyle::Repeat);
    g.setCellAlignment(grid::Align::LeftCenter);
    g.setFillStyle(grid::FillStyle::Single);
}

void load807(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    const int n = specialType(ctx);
    if (ctx.mmc() == 807 && smallKind(ctx)) {
        Try([&] { g.setRowHeightMin(0); });
        Try([&] { g.setRowHeight(2, 0); });
    }
    std::unique_ptr<KeyedTable> table;
    Try([&] { table = std::make_unique<KeyedTable>(table807(ctx)); });
    Try([&] { alignLabels(g); });
    Try([&] { g.setRowHeightMin(0); });
    Try([&] { g.setRowHeight(0, 0); });
    for (int c = g.fixedCols(); c < g.cols(); ++c) {
        Try([&] { g.setTextMatrix(0, c, QString::number(c - 1)); });
        const bool found = c - 1 != n && table && table->seek({c - 1});
        for (int r = g.fixedRows(); r < g.rows(); ++r) {
            QVariant v;
            if (found)
                Try([&] { v = table->rs().value(r - 1); });
            ShowCell(ctx, r, c, TypeValueCodec(r - 1, optionOfColumn(ctx, c)), v);
        }
    }
    if (ctx.mmc() == 807 && ctx.state.SystemKind == 21)
        Try([&] { g.setTextMatrix(1, 1, QStringLiteral("QORB")); });

    if (!ctx.env.grdToll)
        return;
    grid::SheetGrid &toll = *ctx.env.grdToll;
    Try([&] { alignLabels(toll); });
    const bool found = table && table->seek({n});
    for (int r = toll.fixedRows(); r < toll.rows(); ++r) {
        QVariant v;
        if (found)
            Try([&] { v = table->rs().value(tollField(ctx, r)); });
        const QString text = ShownText(CellRef{ctx, 1}, TypeValueCodec(r, 2), v);
        Try([&] { toll.setTextMatrix(r, 1, text); });
    }
}

// Writes the cells of one type: `cells` gives per field the text shown and
// the codec; a record is added when the type has none, and an existing
// record's field whose cell still shows the stored value keeps it.
struct TypeCell {
    int field;
    QString text;
    const TypeValueCodec *codec;
    int col;
};

void writeType(RangeContext &ctx, KeyedTable &table, int type, const std::vector<TypeCell> &cells)
{
    const bool existing = table.editOrAdd({type});
    for (const TypeCell &cell : cells) {
        if (cell.field < 0 || cell.field >= table.rs().fieldCount())
            continue;
        const CellRef ref{ctx, cell.col};
        std::optional<QVariant> value;
        if (existing) {
            const QVariant loaded = table.rs().value(cell.field);
            if (ShownText(ref, *cell.codec, loaded).trimmed() == cell.text.trimmed())
                continue;
        }
        value = cell.codec->store(ref, cell.text.trimmed());
        if (value)
            table.rs().setValue(cell.field, *value);
        else if (!existing)
            table.rs().setValue(cell.field, 255);
    }
    table.update();
}

// The "ALL" save writes the types of its columns (807: the columns shown,
// 8071: every column) and the single-type save type n; no record is
// deleted, so the types a save does not write keep their records.
void save807(RangeContext &ctx)
{
    const int n = specialType(ctx);
    KeyedTable table = table807(ctx);
    if (allView(ctx)) {
        grid::SheetGrid &g = ctx.grid;
        for (int c = g.fixedCols(); c < g.cols(); ++c) {
            if (c - 1 == n || (ctx.mmc() == 807 && g.colWidth(c) == 0))
                continue;
            std::vector<std::unique_ptr<TypeValueCodec>> codecs;
            std::vector<TypeCell> cells;
            for (int r = g.fixedRows(); r < g.rows(); ++r) {
                codecs.push_back(std::make_unique<TypeValueCodec>(r - 1, optionOfColumn(ctx, c)));
                cells.push_back({r - 1, g.textMatrix(r, c), codecs.back().get(), c});
            }
            writeType(ctx, table, c - 1, cells);
        }
        return;
    }
    if (!ctx.env.grdToll)
        return;
    grid::SheetGrid &toll = *ctx.env.grdToll;
    std::vector<std::unique_ptr<TypeValueCodec>> codecs;
    std::vector<TypeCell> cells;
    for (int r = toll.fixedRows(); r < toll.rows(); ++r) {
        codecs.push_back(std::make_unique<TypeValueCodec>(r, 2));
        cells.push_back({tollField(ctx, r), toll.textMatrix(r, 1), codecs.back().get(), 1});
    }
    writeType(ctx, table, n, cells);
}

// A typed value of the "ALL" view through the codec of its field.
std::optional<StoreVerdict> store807(RangeContext &ctx, int row, int col, const QString &text)
{
    const grid::SheetGrid &g = ctx.grid;
    if (!allView(ctx) || row < g.fixedRows() || col < g.fixedCols())
        return std::nullopt;
    const TypeValueCodec codec(row - 1, optionOfColumn(ctx, col));
    return CheckTextAt(ctx, col, QString::number(ctx.mmc()), row - 1, &codec, nullptr, text);
}

// Values 1 to 16 in row 2, 1 to 8 in the other rows (as the single-type
// view takes them).  An accepted edit of row 2 copies into the columns
// that share the value; 8071's row 11 holds one value for types 10 to 13.
bool afterEdit807(sheet::EditContext &ctx, int row, int col)
{
    const QString text = sheet::edit::Cell(ctx, row, col);
    if (text.isEmpty())
        return false;   // the cleared-cell rules
    if (row < 2)
        return true;
    sheet::CheckRangeOfText(ctx, 1, row == 2 ? 16 : 8, text, row, col);
    if (!app::state().EditAccepted)
        return true;
    auto copy = [&](std::initializer_list<int> cols) {
        for (int c : cols)
            if (c != col && c < ctx.grid().cols())
                sheet::edit::SetCell(ctx, row, c, text);
    };
    if (row == 2) {
        if (col == 1 || col == 2 || col == 3 || col == 11)
            copy({4, 5});
        else if (col == 4)
            copy({5});
        else if (col == 5)
            copy({4});
        else if (col >= 6 && col <= 10)
            copy({6, 7, 8, 9, 10});
    } else if (row == 11 && ctx.mmc == 8071) {
        copy({11, 12, 13, 14});
    }
    return true;
}

const bool rules807 = RegisterProgramRules(807, sheet::kit::FillGaps({.afterEdit = afterEdit807}, rules800::Rules807()));
const bool rules8071 = RegisterProgramRules(8071, sheet::kit::FillGaps({.afterEdit = afterEdit807}, rules800::Rules8071()));
const bool rules808 = RegisterProgramRules(808, rules800::NeverCleared());
const bool rules809 = RegisterProgramRules(809, rules800::NeverCleared());
// "ALL" shows the sheet, the other entries the second grid.
bool showsForm807(const sheet::SheetEnv &env, const sheet::SheetSelection &sel)
{
    return env.cboGroup.list(sel.group).trimmed() == QLatin1String("ALL");
}
const bool fill807 = sheet::kit::RegisterFillFacts(807, {.showsForm = showsForm807});
const bool fill8071 = sheet::kit::RegisterFillFacts(8071, {.showsForm = showsForm807});
const bool stores807 = RegisterCellStore(807, store807);
const bool stores8071 = RegisterCellStore(8071, store807);

// --- 808: two settings per card, one row per card.  Kinds 9-16 list the
// cards of id 33 in the card map, kinds 1-8 and 30-37 those of id 48, every
// other kind the records of 808 itself.  Records are found by cabinet and
// slot and edited in place; records of cards the sheet does not list stay.

const CodecRef &setting1() { static const CodecRef c = ItemCode({.offset = 0}); return c; }
const CodecRef &setting2() { static const CodecRef c = ItemCode({.offset = 2}); return c; }

std::vector<std::pair<int, int>> cards808(RangeContext &ctx)
{
    const int kind = ctx.state.SystemKind;
    std::unique_ptr<db::Recordset> rs;
    if (kind >= 9 && kind <= 16)
        rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"999\" WHERE card_id = ?"), {33});
    else if ((kind >= 1 && kind <= 8) || (kind >= 30 && kind <= 37))
        rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"999\" WHERE card_id = ?"), {48});
    else
        rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"808\""));
    std::vector<std::pair<int, int>> out;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        if (const auto place = sheet::kit::CardPlace(rs->value(0), rs->value(1)))
            out.push_back(*place);
    return out;
}

void load808(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    std::vector<std::pair<int, int>> cards;
    Try([&] { cards = cards808(ctx); });
    Try([&] { g.setRows(1 + static_cast<int>(cards.size())); });
    std::unique_ptr<KeyedTable> table;
    Try([&] {
        table = std::make_unique<KeyedTable>(ctx.program, QStringLiteral("808"),
                                             QStringList{QStringLiteral("cabinet_no"), QStringLiteral("slot_no")});
    });
    int r = 1;
    for (const auto &card : cards) {
        const int cabinet = card.first;
        const int slot = card.second;
        Try([&] { g.setTextMatrix(r, 0, QString::number(cabinet + 1)); });
        Try([&] { g.setTextMatrix(r, 1, QString::number(slot + 1)); });
        const bool found = table && table->seek({cabinet, slot});
        QVariant a, b;
        if (found)
            Try([&] { a = table->rs().value(2); b = table->rs().value(3); });
        ShowCell(ctx, r, 2, *setting1(), a);
        ShowCell(ctx, r, 3, *setting2(), b);
        ++r;
    }
}

void save808(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    KeyedTable table(ctx.program, QStringLiteral("808"), {QStringLiteral("cabinet_no"), QStringLiteral("slot_no")});
    for (int r = 1; r < g.rows(); ++r) {
        const auto place = sheet::kit::PlaceCountedFromOne(g.textMatrix(r, 0), g.textMatrix(r, 1), 255);
        if (!place)
            continue;   // a row without a card's place
        const bool existing = table.editOrAdd({place->first, place->second});
        StoreCell(ctx, table.rs(), existing, 2, r, 2, *setting1());
        StoreCell(ctx, table.rs(), existing, 3, r, 3, *setting2());
        table.update();
    }
}

std::optional<StoreVerdict> store808(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || (col != 2 && col != 3))
        return std::nullopt;
    return CheckTextAt(ctx, col, QStringLiteral("808"), col, col == 2 ? setting1().get() : setting2().get(), nullptr,
                       text);
}

const bool stores808 = RegisterCellStore(808, store808);

// --- 809: one item code in cell (1, 0); unset shows item 1, an emptied
// cell stores 1.

const OneRecordSheet &sheet809()
{
    static const OneRecordSheet s{.table = QStringLiteral("809"),
                                  .clearFirst = true,
                                  .cells = {{.row = 1, .col = 0, .pos = 0, .codec = ItemCode({.unsetShows = 1, .blank = 1})}}};
    return s;
}

// --- 810: the halts, on three pages chosen in the group selector: the
// system (page 0), the cabinets (page 1, kinds 5-8 and 34-37 only) and the
// occupied slots (page 2).  The table holds the rows of one page: a save
// writes the rows of its page, in place where the table has them, and
// removes the rows of the other pages.  A status shows item text 0 (not
// halted) or 1 (halted).

int page810(RangeContext &ctx)
{
    const int kind = ctx.state.SystemKind;
    if ((kind >= 5 && kind <= 8) || (kind >= 34 && kind <= 37))
        return ctx.group() >= 0 && ctx.group() <= 2 ? ctx.group() : 0;
    return ctx.group() == 1 ? 2 : 0;
}

QString statusText(RangeContext &ctx, bool halted) { return ItemCodeText(ctx.items, halted ? 1 : 0); }

// The item id of a status text; 0 for a text that is no status.
int statusOf(RangeContext &ctx, const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || !ctx.items || !FindApplicable(*ctx.items, QStringLiteral("text = ?"), {t}))
        return 0;
    return ctx.items->value(1).toInt();
}

// Slot labels: twelve slots a cabinet from grid row 1.
std::pair<int, int> slotOfRow(int row)
{
    if (row <= 12)
        return {1, row};
    if (row <= 24)
        return {2, row - 12};
    return {3, row - 24};
}

void shapeSlotPage(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    auto draw = ctx.layout.openRecordset(QStringLiteral("SELECT * FROM sheet_draw WHERE mmc_no = ?"), {ctx.mmc()});
    draw->moveFirst();
    while (!draw->eof() && !RowApplies(*draw))
        draw->moveNext();
    if (draw->eof())
        return;   // the layout's shape stays
    g.setCols(draw->value(4).toInt());
    g.setRows(draw->value(5).toInt());
    g.setFixedRows(draw->value(3).toInt());
    g.setFixedCols(draw->value(2).toInt());
    for (int c = 0; c < g.cols(); ++c) {
        const QVariant w = draw->value(10 + c);
        if (!w.isNull())
            g.setColWidth(c, w.toInt());
        g.setColAlignment(c, grid::Align::CenterCenter);
    }
}

// The rows of table 810; nullopt when the table cannot be read.
std::optional<std::vector<QVariantList>> rows810(RangeContext &ctx)
{
    try {
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"810\""));
        std::vector<QVariantList> out;
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            out.push_back({rs->value(0), rs->value(1), rs->value(2)});
        return out;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

bool halted(const std::optional<std::vector<QVariantList>> &rows, int type, int cabinet, int slot)
{
    if (!rows)
        return false;   // an unreadable table shows nothing halted
    for (const QVariantList &row : *rows) {
        if (row[1].isNull() || row[1].toInt() != cabinet)
            continue;
        if (type == 3 && (row[2].isNull() || row[2].toInt() != slot))
            continue;
        if (type == 2) {
            if (!row[0].isNull() && row[0].toInt() == 2)
                return true;
            continue;
        }
        return !row[0].isNull() && row[0].toInt() == 3;
    }
    return false;
}

void load810(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    const int page = page810(ctx);
    const auto rows = rows810(ctx);
    Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    if (page == 1) {
        Try([&] {
            g.setRows(4);
            g.setCols(2);
            g.setFixedRows(1);
            g.setFixedCols(1);
            g.setColWidth(0, 1500);
            g.setColWidth(1, 1500);
        });
        Try([&] { g.setTextMatrix(0, 0, QStringLiteral("Cabinet No")); });
        Try([&] { g.setTextMatrix(0, 1, QStringLiteral("Status")); });
        for (int r = g.fixedRows(); r < g.rows(); ++r) {
            Try([&] { g.setTextMatrix(r, 0, QString::number(r)); });
            Try([&] { g.setTextMatrix(r, 1, statusText(ctx, halted(rows, 2, r - 1, 255))); });
        }
        return;
    }
    if (page == 2) {
        Try([&] { shapeSlotPage(ctx); });
        const QStringList headers{QStringLiteral("Cabinet No"), QStringLiteral("Slot No"), QStringLiteral("Card Name"),
                                  QStringLiteral("Status")};
        for (int c = 0; c < headers.size(); ++c)
            Try([&] { g.setTextMatrix(0, c, headers[c]); });
        Try([&] { g.setRowHeightMin(0); });
        std::unique_ptr<db::Recordset> types;
        Try([&] { types = cardTypes(ctx); });
        for (int r = g.fixedRows(); r < g.rows(); ++r) {
            const int cabinet = slotOfRow(r).first;
            const int slot = slotOfRow(r).second;
            Try([&] { g.setTextMatrix(r, 0, QString::number(cabinet)); });
            Try([&] { g.setTextMatrix(r, 1, QString::number(slot)); });
            Try([&] { g.setTextMatrix(r, 3, statusText(ctx, false)); });
            std::optional<int> id;
            Try([&] { id = cardIn(ctx, cabinet - 1, slot - 1); });
            QString name;
            bool known = false;
            if (id && types)
                Try([&] {
                    known = types->findFirst(QStringLiteral("card_id = ?"), {*id});
                    if (known)
                        name = types->value(1).toString();
                });
            if (!known) {
                Try([&] { g.setRowHeight(r, 0); });
                continue;
            }
            Try([&] { g.setRowHeight(r, 400); });
            Try([&] { g.setTextMatrix(r, 2, name); });
            if (halted(rows, 3, cabinet - 1, slot - 1))
                Try([&] { g.setTextMatrix(r, 3, statusText(ctx, true)); });
        }
        return;
    }
    Try([&] {
        g.setRows(1);
        g.setCols(2);
        g.setFixedRows(0);
        g.setFixedCols(1);
        g.setColWidth(0, 2000);
        g.setColWidth(1, 1500);
    });
    Try([&] { g.setTextMatrix(0, 0, QStringLiteral("System Halt")); });
    bool systemHalted = false;
    if (rows && !rows->empty()) {
        const QVariant type = rows->front()[0];
        systemHalted = !type.isNull() && type.toInt() == 1;
    }
    Try([&] { ctx.env.cboGroup.setEnabled(!systemHalted); });
    Try([&] { g.setTextMatrix(0, 1, statusText(ctx, systemHalted)); });
}

struct HaltRow {
    int type;
    int cabinet;
    int slot;
    QString shown;   // the status text the row showed when loaded
};

// The rows the page on screen stands for.
std::vector<HaltRow> pageRows(RangeContext &ctx, int page)
{
    grid::SheetGrid &g = ctx.grid;
    std::vector<HaltRow> out;
    if (page == 1) {
        for (int r = g.fixedRows(); r < g.rows(); ++r) {
            const int cabinet = static_cast<int>(NumericValueRounded(g.textMatrix(r, 0), 0, 255)) - 1;
            out.push_back({statusOf(ctx, g.textMatrix(r, 1)) == 1 ? 2 : 0, cabinet, 255, g.textMatrix(r, 1)});
        }
    } else if (page == 2) {
        for (int r = g.fixedRows(); r < g.rows(); ++r) {
            if (g.rowHeight(r) <= 0)
                continue;   // an empty slot is not written
            const int cabinet = static_cast<int>(NumericValueRounded(g.textMatrix(r, 0), 0, 255)) - 1;
            const int slot = static_cast<int>(NumericValueRounded(g.textMatrix(r, 1), 0, 255)) - 1;
            out.push_back({statusOf(ctx, g.textMatrix(r, 3)) == 1 ? 3 : 0, cabinet, slot, g.textMatrix(r, 3)});
        }
    } else {
        const int id = statusOf(ctx, g.textMatrix(0, 1));
        out.push_back({id, 255, 255, g.textMatrix(0, 1)});
    }
    return out;
}

// A save that cannot read the table is refused: what it holds cannot be
// told from what the sheet shows, and nothing is written.
void save810(RangeContext &ctx)
{
    if (!rows810(ctx))
        throw std::runtime_error("table 810 cannot be read");
    const int page = page810(ctx);
    const std::vector<HaltRow> wanted = pageRows(ctx, page);
    auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"810\""));
    std::set<std::pair<int, int>> written;
    // Rows of the page are edited in place; the rows of other pages go.  A
    // row stands for the entry the loader read it as, and keeps the numbers
    // it was stored with: the system page's row is the system's (see
    // above), whatever numbers a lone first row holds; a cabinet's row is one of its cabinet
    // stored without a slot (255) or, as the loader finds it, one halted as
    // a cabinet; a slot's row is the one of its cabinet and slot.
    // The system's row is the one stored as the system's (cabinet and slot
    // 255) where the table holds one, else the table's first row.
    bool systemStored = false;
    for (rs->moveFirst(); !rs->eof() && page == 0; rs->moveNext())
        systemStored = systemStored || (!rs->value(1).isNull() && rs->value(1).toInt() == 255 &&
                                        !rs->value(2).isNull() && rs->value(2).toInt() == 255);
    bool first = true;
    for (rs->moveFirst(); !rs->eof();) {
        const QVariant type = rs->value(0);
        const QVariant cab = rs->value(1);
        const QVariant slot = rs->value(2);
        const bool firstRow = std::exchange(first, false);
        const auto match = std::find_if(wanted.begin(), wanted.end(), [&](const HaltRow &w) {
            if (page == 0)
                return systemStored ? !cab.isNull() && cab.toInt() == 255 && !slot.isNull() && slot.toInt() == 255
                                    : firstRow;
            if (cab.isNull() || cab.toInt() != w.cabinet)
                return false;
            if (page == 1)
                return (!slot.isNull() && slot.toInt() == 255) || (!type.isNull() && type.toInt() == 2);
            return !slot.isNull() && slot.toInt() == w.slot;
        });
        if (match == wanted.end() || written.count({match->cabinet, match->slot})) {
            rs->deleteCurrent();   // MoveNext lands on the row after it
            rs->moveNext();
            continue;
        }
        written.insert({match->cabinet, match->slot});
        // A status still showing what the stored type showed keeps the type.
        const bool wasHalted = !type.isNull() && type.toInt() == (page == 0 ? 1 : page == 1 ? 2 : 3);
        if (match->shown.trimmed() != statusText(ctx, wasHalted).trimmed()) {
            rs->edit();
            rs->setValue(0, match->type);
            rs->update();
        }
        rs->moveNext();
    }
    for (const HaltRow &w : wanted) {
        if (written.count({w.cabinet, w.slot}))
            continue;
        rs->addNew();
        rs->setValue(0, w.type);
        rs->setValue(1, w.cabinet);
        rs->setValue(2, w.slot);
        rs->update();
    }
    if (page == 0)
        ctx.env.cboGroup.setEnabled(wanted.front().type != 1);
}

// The page's status cell is the one that takes an edit: column 3 of an
// occupied slot on the slot page, column 1 on the system and cabinet pages.
// The page follows the group selector as the loader reads it (the slot page
// is its second entry on most kinds), and the status cell offers the two
// status texts.
int editPage810(const sheet::EditContext &ctx)
{
    const int kind = app::state().SystemKind;
    const int group = sheet::edit::GroupIndex(ctx);
    if ((kind >= 5 && kind <= 8) || (kind >= 34 && kind <= 37))
        return group >= 0 && group <= 2 ? group : 0;
    return group == 1 ? 2 : 0;
}

bool statusCell810(const sheet::EditContext &ctx, int row, int col)
{
    if (editPage810(ctx) == 2)
        return col == 3 && row >= ctx.grid().fixedRows() && !sheet::edit::Cell(ctx, row, 2).isEmpty();
    return col == 1;
}

bool editable810(const sheet::EditContext &ctx, int row, int col)
{
    ctx.grid().setEditable(statusCell810(ctx, row, col) ? grid::Editable::KeyboardMouse : grid::Editable::None);
    return true;
}

std::optional<QString> pickList810(sheet::EditContext &ctx, int row, int col)
{
    if (!statusCell810(ctx, row, col))
        return QString();
    const auto &s = app::state();
    if (!s.SheetInfoDb)
        return QString();
    const ProgramTexts texts = OpenProgramTexts(*s.SheetInfoDb, 810);
    return ItemCodeText(texts.items.get(), 0) + u'|' + ItemCodeText(texts.items.get(), 1);
}

// A typed status: the text of item 0 or 1; any other text would save as
// not halted.
std::optional<StoreVerdict> store810(RangeContext &ctx, int row, int col, const QString &text)
{
    const int page = page810(ctx);
    if (page == 2 ? col != 3 || row < ctx.grid.fixedRows() : col != 1)
        return std::nullopt;
    return CheckCodecText(CellRef{ctx, col}, *CodeZeroOrOne(), text);
}

const bool rules810 = RegisterProgramRules(810, sheet::kit::FillGaps({.editable = editable810, .pickList = pickList810}, rules800::Rules810()));
const bool stores810 = RegisterCellStore(810, store810);

} // namespace

void LoadMmc803(RangeContext &ctx) { load803(ctx); }
void SaveMmc803(RangeContext &ctx) { save803(ctx); }
void LoadMmc807(RangeContext &ctx) { load807(ctx); }
void SaveMmc807(RangeContext &ctx) { save807(ctx); }
void LoadMmc808(RangeContext &ctx) { load808(ctx); }
void SaveMmc808(RangeContext &ctx) { save808(ctx); }
void LoadMmc809(RangeContext &ctx) { LoadOneRecord(ctx, sheet809()); }

namespace {
const bool stores809 = RegisterOneRecordStore(809, [](RangeContext &) { return sheet809(); });

// The slot the group selector shows, less one: the slot of the address.
int16_t groupIndex803(const sheet::SheetEnv &env)
{
    return static_cast<int16_t>(NumericValueRounded(env.cboGroup.text(), -32768, 32767) - 1);
}

// The occupied slots of the chosen cabinet, numbered from 1; the first one
// is shown (without a click).  A cabinet without one offers "1" and the
// selector is disabled.  Returns the group of the slot shown.
int16_t slotList803(sheet::SheetEnv &env, const sheet::SheetSelection &sel)
{
    const app::State &s = app::state();
    const int16_t cabinet = sel.tenant;
    env.cboGroup.clear();
    int added = 0;
    const bool shortCabinet = ((s.SystemKind >= 5 && s.SystemKind <= 8) || (s.SystemKind >= 34 && s.SystemKind <= 37))
        && cabinet == 0;
    if (s.ProgramDb) {
        try {
            auto cards = s.ProgramDb->openRecordset(QStringLiteral("SELECT * FROM [999]"));
            for (int slot = 0; slot <= 8; ++slot) {
                if (shortCabinet && slot == 8)
                    break;
                if (!cards->findFirst(QStringLiteral("cabinet_no = ? and slot_no = ?"), {cabinet, slot}))
                    continue;
                const QVariant card = cards->value(2);
                if (!card.isNull() && card.toInt() != 255) {
                    env.cboGroup.addItem(QString::number(slot + 1));
                    ++added;
                }
            }
        } catch (const db::DbError &) {
        }
    }
    if (added == 0)
        env.cboGroup.addItem(QStringLiteral("1"));
    env.cboGroup.setEnabled(added != 0);
    env.cboGroup.setText(env.cboGroup.list(0));
    const int16_t group = groupIndex803(env);
    env.lblIndex2 = QString::number(group);
    return group;
}

// 803: the tenant selector chooses the cabinet and the group selector the
// slot (numbered from 1, the address takes it less one); the slot list is
// made again for each cabinet and its first slot chosen while the window
// sets the selectors up.  The sheet holds the card map.
const bool window803 = sheet::kit::RegisterWindowFacts(803, {.findBeforeLastFixed = true,
                                   .groupIndex = groupIndex803,
                                   .groupChangeWhileSetting = true,
                                   .tenantChanged = slotList803,
                                   .holdsMap = true});
// Building the sheet does not fill it: choosing the first slot does.
const bool fill803 = sheet::kit::RegisterFillFacts(803, {.filledBySelector = true});

} // namespace
void SaveMmc809(RangeContext &ctx) { SaveOneRecord(ctx, sheet809()); }
void LoadMmc810(RangeContext &ctx) { load810(ctx); }
void SaveMmc810(RangeContext &ctx) { save810(ctx); }

} // namespace dravin::programs
