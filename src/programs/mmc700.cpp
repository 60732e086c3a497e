#include "programs/mmc700.h"
#include "programs/mmc700_rules.h"
#include "programs/mmc700_list.h"

#include "sheet/kit/cellrules.h"
#include "sheet/kit/keyed.h"

#include "core/language.h"
#include "core/numformat.h"
#include "core/storednumber.h"
#include "platform/dialogs/dialogs.h"
#include "platform/settings/numeric.h"
#include "sheet/kit/codecs.h"

#include <memory>
#include <optional>

namespace dravin::programs {

using namespace list700;
using sheet::kit::KeyedTable;
using sheet::kit::Try;

namespace {

// --- 701: feature values per class of service, a page of features at a time.

struct CosFacts {
    int classes;      // cos_no 0 to classes - 1
    int tollItem;     // the feature whose values are coded from item 10
};

CosFacts cosFacts(int16_t kind)
{
    if (kind == 17 || kind == 18)
        return {4, 240};
    if (kind >= 19 && kind <= 29)
        return {10, 240};
    if (kind >= 30)
        return {30, 248};
    return {30, 240};
}

// Whether feature `id` is on page `g` of the site's kind.
bool onPage701(int16_t kind, int g, int id)
{
    auto in = [id](int a, int b) { return id >= a && id <= b; };
    if (kind == 17 || kind == 18) {
        switch (g) {
        case 0: return id < 50 || in(80, 82) || in(94, 102) || in(111, 239);
        case 1: return in(50, 79);
        case 2: return in(83, 93);
        case 3: return in(103, 110);
        default: return id == 240;
        }
    }
    if (kind >= 30 && kind <= 37) {
        switch (g) {
        case 0: return id < 100;
        case 1: return in(100, 179);
        case 2: return in(180, 229);
        case 3: return in(230, 245);
        default: return id == 248;
        }
    }
    if (kind == 38) {
        switch (g) {
        case 0: return id < 100;
        case 1: return in(100, 109);
        case 2: return in(180, 189);
        default: return id == 248;
        }
    }
    switch (g) {
    case 0: return id < 100;
    case 1: return in(100, 149);
    case 2: return in(150, 199);
    case 3: return in(200, 215);
    default: return id == 240;
    }
}

// The text of a feature value; the toll-type item's codes start at item 10,
// and its unset value is 0, or 7 on class of service 29.
QString featureText701(RangeContext &ctx, bool toll, int cos, const QVariant &v)
{
    if (v.isNull() || v.toInt() == 255) {
        if (!toll)
            return ItemText(ctx, 1);
        return ItemText(ctx, cos == 29 ? 17 : 10);
    }
    return sheet::kit::ItemCodeText(ctx, v, toll ? 10 : 0);
}

// The value of a feature text; nullopt for a text no item has (the stored
// value stays).
std::optional<int> featureValue701(RangeContext &ctx, bool toll, int cos, const QString &text)
{
    if (text.isEmpty())
        return toll ? (cos == 29 ? 7 : 0) : 1;
    const auto id = ItemIdOf(ctx, text);
    if (!id)
        return std::nullopt;
    const int v = *id - (toll ? 10 : 0);
    if (v < 0 || v > 254)
        return std::nullopt;
    return v;
}

void Load701(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    const int16_t kind = ctx.state.SystemKind;
    const CosFacts facts = cosFacts(kind);
    std::unique_ptr<db::Recordset> page;
    Try([&] { page = ctx.layout.openRecordset(QStringLiteral("SELECT * FROM item_info WHERE mmc_no = 701")); });
    Try([&] { g.clear(grid::ClearWhere::Scrollable); });
    int r = g.fixedRows();
    if (page) {
        Try([&] { g.setRows(g.fixedRows() + page->recordCount()); });
        for (; !page->eof(); page->moveNext()) {
            if (!sheet::kit::RowApplies(*page) || !onPage701(kind, ctx.group(), page->value(1).toInt()))
                continue;
            Try([&] { g.setTextMatrix(r, 0, QString::number(page->value(1).toInt())); });
            Try([&] { g.setTextMatrix(r, 1, page->value(2).toString().trimmed()); });
            ++r;
        }
    }
    Try([&] { g.setRows(r); });
    if (r > g.fixedRows())
        Try([&] {
            g.select(1, 1, r - 1, 1);
            g.setFillStyle(grid::FillStyle::Repeat);
            g.setCellAlignment(grid::Align::LeftCenter);
            g.setFillStyle(grid::FillStyle::Single);
        });
    const int cos = ctx.tenant();
    std::unique_ptr<KeyedTable> table;
    if (cos < facts.classes)
        Try([&] {
            table = std::make_unique<KeyedTable>(ctx.program, QStringLiteral("701"),
                                                 QStringList{QStringLiteral("cos_no"), QStringLiteral("feat_no")},
                                                 QStringLiteral("cos_no = ?"), QVariantList{cos});
        });
    for (int row = g.fixedRows(); row < g.rows(); ++row) {
        Try([&] {
            const int feat = static_cast<int>(NumericValue(g.textMatrix(row, 0)));
            const bool toll = feat == facts.tollItem;
            QVariant v;
            if (table && table->seek({cos, feat}))
                v = table->rs().value(3);
            // The all-classes entry shows the plain defaults.
            g.setTextMatrix(row, 2, featureText701(ctx, toll, cos < facts.classes ? cos : -1, v));
        });
    }
}

void Save701(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    const CosFacts facts = cosFacts(ctx.state.SystemKind);
    const int t = ctx.tenant();
    const bool all = t >= facts.classes;
    KeyedTable table(ctx.program, QStringLiteral("701"), {QStringLiteral("cos_no"), QStringLiteral("feat_no")});
    for (int cos = all ? 0 : t; cos < (all ? facts.classes : t + 1); ++cos) {
        for (int row = g.fixedRows(); row < g.rows(); ++row) {
            const int feat = static_cast<int>(NumericValue(g.textMatrix(row, 0)));
            const bool toll = feat == facts.tollItem;
            const QString text = g.textMatrix(row, 2).trimmed();
            const bool existed = table.seek({cos, feat});
            // A cell that still shows what its stored value shows keeps it
            // (not when one row stands for every class).
            if (existed && !all && featureText701(ctx, toll, cos, table.rs().value(3)).trimmed() == text)
                continue;
            const std::optional<int> v = all ? featureValue701(ctx, toll, -1, text) : featureValue701(ctx, toll, cos, text);
            if (!v)
                continue;
            if (!table.editOrAdd({cos, feat}))
                table.rs().setValue(0, 0);
            table.rs().setValue(3, *v);
            table.update();
        }
    }
}

// A typed feature value is an item text the row's feature can store.
std::optional<sheet::kit::StoreVerdict> store701(RangeContext &ctx, int row, int col, const QString &text)
{
    const grid::SheetGrid &g = ctx.grid;
    if (col != 2 || row < g.fixedRows() || row >= g.rows())
        return std::nullopt;
    const CosFacts facts = cosFacts(ctx.state.SystemKind);
    const int cos = ctx.tenant() < facts.classes ? ctx.tenant() : -1;
    const bool toll = static_cast<int>(NumericValue(g.textMatrix(row, 0))) == facts.tollItem;
    const Cell value = ValueCell(
        2, 3, [toll, cos](RangeContext &c, const QVariant &v) { return featureText701(c, toll, cos, v); },
        [toll, cos](RangeContext &c, const QString &t) -> std::optional<QVariant> {
            if (const auto v = featureValue701(c, toll, cos, t))
                return *v;
            return std::nullopt;
        },
        {sheet::kit::StoreFault::NotInList});
    return CheckCell(ctx, QStringLiteral("701"), value, {}, text);
}

// --- 702 and 703: entry lists packed from entry 0, a text and item codes.

EntryList list702(RangeContext &ctx)
{
    EntryList l;
    l.table = QString::number(ctx.mmc());
    l.packed = true;
    l.keyCol = 1;
    l.cells.push_back(TextCell(1, 1, 12));
    for (int c = 2; c < ctx.grid.cols(); ++c)
        l.cells.push_back(ItemCell(c, c, 0, 0));
    l.placeholder = [](RangeContext &c, Row &row) {
        for (int p = 2; p < row.size() && p < c.grid.cols(); ++p)
            row[p] = 0;
    };
    return l;
}

// --- 704: one record per character (sheet column), one field per key (row).

void Load704(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        Try([&] {
            g.setTextMatrix(r, 0, r == 11 ? QStringLiteral("*") : r == 12 ? QStringLiteral("#") : QString::number(r - g.fixedRows()));
        });
        for (int c = g.fixedCols(); c < g.cols(); ++c)
            Try([&] { g.setTextMatrix(r, c, ItemText(ctx, 0)); });
    }
    std::unique_ptr<KeyedTable> table;
    Try([&] { table = std::make_unique<KeyedTable>(ctx.program, QStringLiteral("704"), QStringList{QStringLiteral("char_no")}); });
    if (!table)
        return;
    for (int c = g.fixedCols(); c < g.cols(); ++c) {
        if (!table->seek({c - 1}))
            continue;
        for (int r = g.fixedRows(); r < g.rows() && r < table->rs().fieldCount(); ++r) {
            const QVariant v = table->rs().value(r);
            if (!v.isNull() && v.toInt() != 255)
                Try([&] { g.setTextMatrix(r, c, ItemText(ctx, v.toInt())); });
        }
    }
}

QString keyText704(RangeContext &ctx, const QVariant &stored)
{
    return stored.isNull() || stored.toInt() == 255 ? ItemText(ctx, 0) : ItemText(ctx, stored.toInt());
}

// The code of a key's item text; nullopt for a text no item (0-254) has.
std::optional<QVariant> keyCode704(RangeContext &ctx, const QString &text)
{
    if (const auto id = ItemIdOf(ctx, text); id && *id >= 0 && *id <= 254)
        return *id;
    return std::nullopt;
}

std::optional<sheet::kit::StoreVerdict> store704(RangeContext &ctx, int row, int col, const QString &text)
{
    const grid::SheetGrid &g = ctx.grid;
    if (row < g.fixedRows() || col < g.fixedCols())
        return std::nullopt;
    return CheckCell(ctx, QStringLiteral("704"), ValueCell(col, row, keyText704, keyCode704, {sheet::kit::StoreFault::NotInList}),
                     {}, text);
}

// Every column is a record; a cell that shows what its stored code shows
// keeps the code, a text no item has keeps it too.  Records of characters
// the sheet has no column for stay.
void Save704(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    KeyedTable table(ctx.program, QStringLiteral("704"), {QStringLiteral("char_no")});
    for (int c = g.fixedCols(); c < g.cols(); ++c) {
        const bool existed = table.editOrAdd({c - 1});
        for (int r = g.fixedRows(); r < g.rows() && r < table.rs().fieldCount(); ++r) {
            const QString text = g.textMatrix(r, c).trimmed();
            const QVariant stored = table.rs().value(r);
            if (existed && keyText704(ctx, stored).trimmed() == text)
                continue;
            if (text.isEmpty()) {
                table.rs().setValue(r, 255);
                continue;
            }
            if (const auto code = keyCode704(ctx, text))
                table.rs().setValue(r, *code);
            else if (!existed)
                table.rs().setValue(r, 255);
        }
        table.update();
    }
}

// --- 705: the system speed-dial entries, as many as program 606 allocates.

int16_t firstSpeedNo705(const app::State &s) { return s.DbVersion > 205 ? 50 : 500; }

// The number of entries a stored count gives: Null and 255 are unset (200
// entries), and so is a count no 16-bit field holds (a file from outside),
// which no sheet could show.
int speedCount705(const QVariant &stored, int factor)
{
    const StoredNumber n(stored);
    const std::optional<int16_t> count = (n * factor).to<int16_t>();
    return stored.isNull() || n == 255 || !count ? 200 : *count;
}

std::optional<int> speedRows705(RangeContext &ctx, db::Recordset &table)
{
    if (table.recordCount() > 0) {
        table.moveFirst();
        return speedCount705(table.value(0), 1);
    }
    std::optional<int> blocks;
    Try([&] {
        const int16_t k = ctx.state.SystemKind;
        auto sel = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [606] WHERE port_no = ?"),
                                             {k >= 30 && k <= 38 ? 9999 : 999});
        if (sel->recordCount() > 0)
            blocks = speedCount705(sel->value(1), 10);
    });
    return blocks;
}

EntryList list705(RangeContext &ctx)
{
    EntryList l;
    l.table = QStringLiteral("705");
    l.entryField = QStringLiteral("spd_no");
    l.cells = {TextCell(1, 4, 11), StationCell(2, 2), TextCell(3, 3, 24)};
    const int count = ctx.grid.rows() - ctx.grid.fixedRows();
    l.fresh = [count](RangeContext &, Row &row) { row[0] = count; };
    return l;
}

void Load705(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    std::unique_ptr<db::Recordset> table;
    Try([&] { table = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [705]")); });
    std::optional<int> rows;
    if (table)
        Try([&] { rows = speedRows705(ctx, *table); });
    if (!rows) {
        dialogs::MsgBox(app::GetLangText(2342) + QStringLiteral("\n\r") + app::GetLangText(2343),
                        dialogs::Icon::Information, dialogs::Buttons::Ok, app::GetLangText(2344));
        Try([&] { g.setRows(g.fixedRows()); });
        ctx.env.setButtonEnabled(sheet::ButtonSave, false);
        return;
    }
    Try([&] { g.setRows(g.fixedRows() + *rows); });
    // The speed numbers are the entries' keys: the list shows entry spd_no
    // in the row of that number.
    const int first = firstSpeedNo705(ctx.state);
    QHash<int, Row> byNo;
    if (table)
        for (table->moveFirst(); !table->eof(); table->moveNext()) {
            const QVariant no = table->value(1);
            if (!no.isNull() && !byNo.contains(no.toInt())) {
                Row row;
                for (int i = 0; i < table->fieldCount(); ++i)
                    row << table->value(i);
                byNo.insert(no.toInt(), row);
            }
        }
    const EntryList l = list705(ctx);
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int no = r - g.fixedRows() + first;
        Try([&] { g.setTextMatrix(r, 0, QString::number(no)); });
        const auto it = byNo.constFind(no);
        for (const Cell &cell : l.cells)
            Try([&] { g.setTextMatrix(r, cell.col, it == byNo.constEnd() ? QString() : cell.show(ctx, *it)); });
    }
}

// The speed number of a data row (column 0), or nullopt when spd_no cannot
// hold it: a stored count near the 16-bit limit numbers the last rows past it.
std::optional<int> speedNoOfRow705(const grid::SheetGrid &g, int r)
{
    const int64_t no = NumericValueRounded(g.textMatrix(r, 0), INT32_MIN, INT32_MAX);
    if (no < -32768 || no > 32767)
        return std::nullopt;
    return static_cast<int>(no);
}

// Every row is an entry keyed by its speed number (column 0); field 0 of
// every record is the sheet's count of entries.  Records of numbers the
// sheet has no row for stay, with the count brought in step.
void Save705(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    if (g.rows() <= g.fixedRows())
        return;
    EntryList l = list705(ctx);
    // The list keys rows by column 0 - 1; the speed numbers are column 0.
    const int count = g.rows() - g.fixedRows();
    KeyedTable table(ctx.program, QStringLiteral("705"), {QStringLiteral("spd_no")});
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        // A row whose speed number is past what spd_no holds has no record
        // (its cells stay empty, edits there are refused): clamped, it would
        // overwrite the entry of the last number.
        const std::optional<int> no = speedNoOfRow705(g, r);
        if (!no)
            continue;
        const bool existed = table.seek({*no});
        Row old;
        if (existed)
            for (int i = 0; i < table.rs().fieldCount(); ++i)
                old << table.rs().value(i);
        Row row = old;
        if (!existed) {
            row = Row{count, *no, -32768, QVariant(), QVariant()};
        }
        for (const Cell &cell : l.cells) {
            const QString text = g.textMatrix(r, cell.col).trimmed();
            if (existed && cell.show(ctx, old).trimmed() == text)
                continue;
            cell.write(ctx, text, row);
        }
        row[0] = count;
        if (existed && row == old)
            continue;
        table.editOrAdd({*no});
        for (int i = 0; i < row.size() && i < table.rs().fieldCount(); ++i)
            if (i != 1)
                table.rs().setValue(i, row[i]);
        table.update();
    }
    ctx.program.execute(QStringLiteral("UPDATE [705] SET spd_count = ? WHERE spd_count IS NULL OR spd_count <> ?"),
                        {count, count});
}

std::optional<sheet::kit::StoreVerdict> store705(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows())
        return std::nullopt;
    if (row < ctx.grid.rows() && !speedNoOfRow705(ctx.grid, row) && !text.trimmed().isEmpty())
        return sheet::kit::StoreVerdict::refuse({});
    for (const Cell &cell : list705(ctx).cells)
        if (cell.col == col)
            return CheckCell(ctx, QStringLiteral("705"), cell, {}, text);
    return std::nullopt;
}

// --- 707: authorisation codes, packed; 708: account codes, one per row.

EntryList list707(RangeContext &ctx)
{
    EntryList l;
    l.table = QStringLiteral("707");
    l.scopeFields = {QStringLiteral("tenant_no")};
    l.scopeValues = {ctx.tenant()};
    l.packed = true;
    l.emptyPos = 2;
    l.cells = {TextCell(1, 2, 10, false), NumberCell(2, 3, 1, QStringLiteral("1"))};
    l.placeholder = [](RangeContext &, Row &row) { row[3] = 0; };
    return l;
}

EntryList list708(RangeContext &ctx)
{
    EntryList l;
    l.table = QStringLiteral("708");
    l.scopeFields = {QStringLiteral("tenant_no")};
    l.scopeValues = {ctx.tenant()};
    l.cells = {TextCell(1, 2, 12)};
    return l;
}

// --- 709, 7091, 7092: short texts per tenant, packed.

EntryList list709(RangeContext &ctx)
{
    EntryList l;
    l.table = QString::number(ctx.mmc());
    l.scopeFields = {QStringLiteral("tenant_no")};
    l.scopeValues = {ctx.tenant()};
    l.packed = true;
    l.emptyPos = 2;
    l.cells = {TextCell(1, 2, ctx.mmc() == 7092 ? 14 : 4)};
    l.placeholder = [](RangeContext &, Row &) {};
    return l;
}

const bool stores701 = sheet::kit::RegisterCellStore(701, store701);
const bool stores704 = sheet::kit::RegisterCellStore(704, store704);
const bool stores705 = sheet::kit::RegisterCellStore(705, store705);
// What each list cell can store is what its save writes.
const bool stores702 = RegisterListStore(702, list702);
const bool stores703 = RegisterListStore(703, list702);
const bool stores707 = RegisterListStore(707, list707);
const bool stores708 = RegisterListStore(708, list708);
const bool stores709 = RegisterListStore(709, list709);
const bool stores7091 = RegisterListStore(7091, list709);
const bool stores7092 = RegisterListStore(7092, list709);
// Their cell rules.
const bool rules701 = sheet::kit::RegisterProgramRules(701, rules700::Rules701());
const bool fill701 = sheet::kit::RegisterFillFacts(701, {.sortColumn = 1});
const bool rules702 = sheet::kit::RegisterProgramRules(702, rules700::Rules702());
const bool rules703 = sheet::kit::RegisterProgramRules(703, rules700::Rules702());
const bool rules704 = sheet::kit::RegisterProgramRules(704, rules700::NeverCleared());
const bool rules705 = sheet::kit::RegisterProgramRules(705, rules700::Rules705());
// The fill of 705 leaves the toolbar as it is: the sheet is never empty.
const bool fill705 = sheet::kit::RegisterFillFacts(705, {.empty = sheet::kit::FillFacts::Empty::NotChecked});
const bool rules707 = sheet::kit::RegisterProgramRules(707, rules700::Rules707());
const bool rules708 = sheet::kit::RegisterProgramRules(708, rules700::Rules708());
const bool rules709 = sheet::kit::RegisterProgramRules(709, rules700::Rules709());
const bool rules7091 = sheet::kit::RegisterProgramRules(7091, rules700::Rules709());
const bool rules7092 = sheet::kit::RegisterProgramRules(7092, rules700::Rules7092());

} // namespace

void SetDataOfMmc_700(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 701: Load701(ctx); break;
    case 702: case 703: LoadList(ctx, list702(ctx)); break;
    case 704: Load704(ctx); break;
    case 705: Load705(ctx); break;
    case 707: LoadList(ctx, list707(ctx)); break;
    case 708: LoadList(ctx, list708(ctx)); break;
    case 709: case 7091: case 7092: LoadList(ctx, list709(ctx)); break;
    default: break;   // 700, 706: no sheet data
    }
}

void SaveDataOfMmc_700(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 701: Save701(ctx); break;
    case 702: case 703: SaveList(ctx, list702(ctx)); break;
    case 704: Save704(ctx); break;
    case 705: Save705(ctx); break;
    case 707: SaveList(ctx, list707(ctx)); break;
    case 708: SaveList(ctx, list708(ctx)); break;
    case 709: case 7091: case 7092: SaveList(ctx, list709(ctx)); break;
    default: break;
    }
}

} // namespace dravin::programs
