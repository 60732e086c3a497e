#include "programs/mmc830.h"
#include "programs/mmc800_rules.h"
#include "programs/mmc831.h"
#include "programs/mmc835.h"

#include "programs/mmc200_codecs.h"
#include "programs/mmc420_frame.h"

#include "sheet/edit/checks.h"
#include "sheet/edit/editcontext.h"
#include "sheet/kit/cellrules.h"
#include "sheet/kit/cellstore.h"
#include "sheet/kit/cells.h"
#include "sheet/kit/codecs.h"
#include "sheet/kit/fieldcodecs.h"
#include "sheet/kit/keyed.h"
#include "sheet/kit/runcodecs.h"

#include "core/language.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"

#include <QHash>

#include <functional>
#include <vector>

namespace dravin::programs {

using sheet::kit::CodecRef;
using sheet::kit::KeyedTable;
using sheet::kit::RangeContext;
using sheet::kit::Try;

namespace {

// The records of a numbered list by their entry number (the first record of
// a number that repeats), every field.
QHash<int, QVariantList> readEntries(RangeContext &ctx, const QString &table)
{
    QHash<int, QVariantList> entries;
    Try([&] {
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
        entries = sheet::kit::RowsByKey(*rs);
    });
    return entries;
}

QVariantList fieldsOf(const QVariantList &record, int first, int n)
{
    QVariantList out;
    for (int i = first; i < first + n; ++i)
        out << (i < record.size() ? record[i] : QVariant());
    return out;
}

// --- 838: a numbered list of addresses, entry = row - 1.

// An address stays without value when its cell is emptied.
const sheet::kit::RunCodecRef &address838()
{
    static const sheet::kit::RunCodecRef codec = sheet::kit::DottedAddress(QVariant());
    return codec;
}

void load838(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    const auto entries = readEntries(ctx, QStringLiteral("838"));
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        Try([&] { g.setTextMatrix(r, 0, QString::number(r)); });
        const auto it = entries.constFind(r - 1);
        Try([&] {
            g.setTextMatrix(r, 1, it == entries.constEnd()
                                      ? QString()
                                      : sheet::kit::ShownRun({ctx, 1}, *address838(), fieldsOf(*it, 2, 4)));
        });
    }
}

// Each row edits its entry in place (field 1 and the other entries stay).  A
// row that has no record and whose cell is empty adds none (it would store
// nothing but its number), and a text that is no address changes nothing.
void save838(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    KeyedTable table(ctx.program, QStringLiteral("838"), {QStringLiteral("entry")});
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const bool existed = table.seek({r - 1});
        if (!existed && g.textMatrix(r, 1).trimmed().isEmpty())
            continue;
        QVariantList loaded;
        if (existed)
            loaded = {table.rs().value(2), table.rs().value(3), table.rs().value(4), table.rs().value(5)};
        const auto values = sheet::kit::RunValues(ctx, r, 1, *address838(), existed ? &loaded : nullptr);
        if (!values)
            continue;   // unchanged, or a text that is no address: the entry stays
        table.editOrAdd({r - 1});
        for (int i = 0; i < 4; ++i)
                table.rs().setValue(2 + i, values->at(i));
        table.update();
    }
}

// Column 1 takes an address as twelve digits, three per value, and shows it
// dotted; a shorter text, a dotted one or a value above 255 is refused.
bool afterEdit838(sheet::EditContext &ctx, int row, int col)
{
    if (col != 1)
        return true;   // the other columns have no check
    if (!sheet::edit::Cell(ctx, row, col).isEmpty())
        sheet::CheckTwelveDigitAddress(ctx, row, col);
    return true;
}

const bool rules838 = sheet::kit::RegisterProgramRules(838, {.afterEdit = afterEdit838});
const bool rules839 = sheet::kit::RegisterProgramRules(839, rules800::Rules839());
const bool stores838 = sheet::kit::RegisterCellStore(838, [](RangeContext &ctx, int row, int col, const QString &text) {
    return col == 1 && row >= ctx.grid.fixedRows()
               ? std::optional(sheet::kit::CheckTextAt(ctx, col, QStringLiteral("838"), 2, nullptr, address838().get(), text))
               : std::nullopt;
});

// --- Numbered lists of records, one grid row per number: 832, 8321, 839.

struct ListColumn {
    int col;
    int pos;
    CodecRef codec;
};

struct NumberedList {
    QString table{};
    QString numberField{};    // the entry number's field (field 0)
    QString directionField{}; // a second key field fixed to the group index, or empty
    // Column 0 shows the row's number plus this (0: the row, -1: the entry).
    int shownShift = -1;
    // The columns of row `row` (entry `row` - 1).
    std::function<std::vector<ListColumn>(RangeContext &ctx, int row)> columns{};
    // What a row without a record shows in a column.
    std::function<QString(RangeContext &ctx, int row, int col)> notStored{};
};

QVariantList keyOf(RangeContext &ctx, const NumberedList &list, int row)
{
    QVariantList key{row - 1};
    if (!list.directionField.isEmpty())
        key << ctx.group();
    return key;
}

void loadList(RangeContext &ctx, const NumberedList &list)
{
    grid::SheetGrid &g = ctx.grid;
    QHash<int, QVariantList> entries;
    Try([&] {
        const QString sql = QStringLiteral("SELECT * FROM %1").arg(db::Database::quoteName(list.table));
        auto rs = list.directionField.isEmpty()
                      ? ctx.program.openRecordset(sql)
                      : ctx.program.openRecordset(
                            sql + QStringLiteral(" WHERE %1 = ?").arg(db::Database::quoteName(list.directionField)),
                            {ctx.group()});
        entries = sheet::kit::RowsByKey(*rs);
    });
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        Try([&] { g.setTextMatrix(r, 0, QString::number(r + list.shownShift)); });
        const auto it = entries.constFind(r - 1);
        for (const ListColumn &c : list.columns(ctx, r)) {
            if (it == entries.constEnd())
                Try([&] { g.setTextMatrix(r, c.col, list.notStored(ctx, r, c.col)); });
            else
                sheet::kit::ShowCell(ctx, r, c.col, *c.codec, c.pos < it->size() ? it->at(c.pos) : QVariant());
        }
    }
}

// Each row edits its record in place: the fields the sheet does not show,
// the records beyond its rows (and of the other direction) and the values of
// unchanged cells stay.  A row without a record is added only when one of its
// cells no longer shows what such a row shows.
void saveList(RangeContext &ctx, const NumberedList &list)
{
    const grid::SheetGrid &g = ctx.grid;
    QStringList keys{list.numberField};
    QString where;
    QVariantList params;
    if (!list.directionField.isEmpty()) {
        keys << list.directionField;
        where = QStringLiteral("%1 = ?").arg(db::Database::quoteName(list.directionField));
        params << ctx.group();
    }
    KeyedTable table(ctx.program, list.table, keys, where, params);
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const QVariantList key = keyOf(ctx, list, r);
        const auto columns = list.columns(ctx, r);
        if (!table.seek(key)) {
            bool changed = false;
            for (const ListColumn &c : columns)
                changed = changed || g.textMatrix(r, c.col).trimmed() != list.notStored(ctx, r, c.col).trimmed();
            if (!changed)
                continue;
        }
        const bool existed = table.editOrAdd(key);
        for (const ListColumn &c : columns)
            sheet::kit::StoreCell(ctx, table.rs(), existed, c.pos, r, c.col, *c.codec);
        table.update();
    }
}

// 839: protocol entries, `table_no` = row - 1; column 0 shows the row.
const NumberedList &list839()
{
    static const NumberedList list{
        .table = QStringLiteral("839"),
        .numberField = QStringLiteral("table_no"),
        .shownShift = 0,
        .columns =
            [](RangeContext &, int) {
                static const std::vector<ListColumn> cols = {
                    {1, 2, ShownTrimmed(TextOrNull(16))},
                    {2, 3, ShownTrimmed(TextOrNull(16))},
                    {3, 4, r420::Number({.unset = {-32768}, .blank = -32768, .lo = 0, .hi = 32767})},
                    {4, 5, sheet::kit::ItemCode({.offset = 0, .unsetShows = 0, .blank = 0})},
                    {5, 6, sheet::kit::ItemCode({.offset = 10, .unsetShows = 0, .blank = 0})},
                };
                return cols;
            },
        // No texts, 3600 and the first item of each list.
        .notStored =
            [](RangeContext &ctx, int, int col) {
                switch (col) {
                case 3: return QStringLiteral("3600");
                case 4: return sheet::kit::ItemCodeText(ctx.items, 0, 0);
                case 5: return sheet::kit::ItemCodeText(ctx.items, 0, 10);
                default: return QString();
                }
            }};
    return list;
}

// 832: numbered tables, `table_no` = row - 1.  Tables 0-9 show (and a blank
// stores) 1 in columns 3 and 4, later tables 0 in column 4; the last column
// is an item from version 108 on.
bool firstTen(int row) { return row - 1 < 10; }

QString unset832(int row, int col)
{
    if (col == 3 || col == 4)
        return firstTen(row) ? QStringLiteral("1") : col == 4 ? QStringLiteral("0") : QString();
    return {};
}

const NumberedList &list832()
{
    static const NumberedList list{
        .table = QStringLiteral("832"),
        .numberField = QStringLiteral("table_no"),
        .columns =
            [](RangeContext &ctx, int row) {
                std::vector<ListColumn> cols;
                for (int c = 2; c <= 9; ++c) {
                    if (c == 2 || c == 5) {
                        cols.push_back({c, c, ShownTrimmed(TextOrNull(8))});
                    } else if (c == 9 && ctx.state.DbVersion > 107) {
                        cols.push_back({c, c, sheet::kit::ItemCode({.offset = 0, .unsetShows = 0, .blank = 0})});
                    } else {
                        const QString unset = unset832(row, c);
                        cols.push_back({c, c,
                                        r420::Number({.unset = {255},
                                                      .unsetText = unset,
                                                      .blank = unset.isEmpty() ? QVariant() : QVariant(unset.toInt())})});
                    }
                }
                return cols;
            },
        .notStored =
            [](RangeContext &ctx, int row, int col) {
                if (col == 9 && ctx.state.DbVersion > 107)
                    return sheet::kit::ItemCodeText(ctx.items, 0, 0);
                if (firstTen(row)) {
                    switch (col) {
                    case 2: return QString::number(row - 1);
                    case 6: case 8: return QStringLiteral("0");
                    default: break;
                    }
                }
                return unset832(row, col);
            }};
    return list;
}

// 8321: the tables of one direction (the group index: 0 out, 1 in).
const NumberedList &list8321()
{
    static const NumberedList list{
        .table = QStringLiteral("8321"),
        .numberField = QStringLiteral("table_no"),
        .directionField = QStringLiteral("in_out"),
        .columns =
            [](RangeContext &, int) {
                static const std::vector<ListColumn> cols = [] {
                    std::vector<ListColumn> v = {{1, 2, ShownTrimmed(TextOrNull(16))},
                                                 {2, 3, ShownTrimmed(TextOrNull(16))}};
                    for (int c = 3; c <= 7; ++c)
                        v.push_back({c, c + 1, r420::Number({.unset = {255}, .blank = 255})});
                    v.push_back({8, 9, sheet::kit::ItemCode({.offset = 0, .unsetShows = 0, .blank = 0})});
                    return v;
                }();
                return cols;
            },
        .notStored = [](RangeContext &ctx, int, int col) {
            return col == 8 ? sheet::kit::ItemCodeText(ctx.items, 0, 0) : QString();
        }};
    return list;
}

// The incoming direction has no columns 5 to 8; the outgoing one no column 6.
void widths8321(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    if (ctx.group() == 1) {
        for (int c : {5, 6, 7, 8})
            Try([&] { g.setColWidth(c, 0); });
    } else {
        Try([&] { g.setColWidth(5, 1100); });
        Try([&] { g.setColWidth(6, 0); });
        Try([&] { g.setColWidth(7, 1100); });
        Try([&] { g.setColWidth(8, 2500); });
    }
}

// --- 8391: a numbered list of two texts of 32 characters, the records of
// `item_no` 2, `table_no` = row - FixedRows.

constexpr int kItem8391 = 2;

const sheet::kit::RunCodecRef &text8391()
{
    static const sheet::kit::RunCodecRef codec = sheet::kit::CharacterRun(32);
    return codec;
}

struct Text8391 {
    int col;
    int pos;
};
constexpr Text8391 kTexts8391[] = {{1, 2}, {2, 34}};

void load8391(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    QHash<int, QVariantList> entries;
    Try([&] {
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"8391\" WHERE item_no = ?"), {kItem8391});
        entries = sheet::kit::RowsByKey(*rs);
    });
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        Try([&] { g.setTextMatrix(r, 0, QString::number(r)); });
        const auto it = entries.constFind(r - g.fixedRows());
        for (const Text8391 &t : kTexts8391)
            Try([&] {
                g.setTextMatrix(r, t.col, it == entries.constEnd()
                                              ? QString()
                                              : sheet::kit::ShownRun({ctx, t.col}, *text8391(), fieldsOf(*it, t.pos, 32))
                                                    .trimmed());
            });
    }
}

// Each row edits its record of `item_no` 2 in place: records of other
// `item_no`, those beyond the sheet's rows and the texts of unchanged cells
// stay.  A row without a record whose texts are empty adds none.
void save8391(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    KeyedTable table(ctx.program, QStringLiteral("8391"), {QStringLiteral("table_no"), QStringLiteral("item_no")},
                     QStringLiteral("item_no = ?"), {kItem8391});
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int t = r - g.fixedRows();
        const bool existed = table.seek({t, kItem8391});
        if (!existed && g.textMatrix(r, 1).trimmed().isEmpty() && g.textMatrix(r, 2).trimmed().isEmpty())
            continue;
        std::optional<QVariantList> values[2];
        bool changed = !existed;
        for (int k = 0; k < 2; ++k) {
            QVariantList loaded;
            if (existed)
                for (int i = 0; i < 32; ++i)
                    loaded << table.rs().value(kTexts8391[k].pos + i);
            values[k] = sheet::kit::RunValues(ctx, r, kTexts8391[k].col, *text8391(), existed ? &loaded : nullptr);
            changed = changed || values[k].has_value();
        }
        if (!changed)
            continue;
        table.editOrAdd({t, kItem8391});
        for (int k = 0; k < 2; ++k)
            if (values[k])
                for (int i = 0; i < 32; ++i)
                    table.rs().setValue(kTexts8391[k].pos + i, values[k]->at(i));
        table.update();
    }
}

// A typed cell of a numbered list through the codec of its column.
std::optional<sheet::kit::StoreVerdict> storeList(RangeContext &ctx, const NumberedList &list, int row, int col,
                                                  const QString &text)
{
    if (row < ctx.grid.fixedRows())
        return std::nullopt;
    for (const ListColumn &c : list.columns(ctx, row))
        if (c.col == col)
            return sheet::kit::CheckTextAt(ctx, col, list.table, c.pos, c.codec.get(), nullptr, text);
    return std::nullopt;
}

const bool stores832 = sheet::kit::RegisterCellStore(
    832, [](RangeContext &ctx, int row, int col, const QString &text) { return storeList(ctx, list832(), row, col, text); });
const bool stores8321 = sheet::kit::RegisterCellStore(
    8321, [](RangeContext &ctx, int row, int col, const QString &text) { return storeList(ctx, list8321(), row, col, text); });
const bool stores839 = sheet::kit::RegisterCellStore(
    839, [](RangeContext &ctx, int row, int col, const QString &text) { return storeList(ctx, list839(), row, col, text); });

// The two texts of a row are runs of one byte per character.
std::optional<sheet::kit::StoreVerdict> store8391(RangeContext &ctx, int row, int col, const QString &text)
{
    for (const Text8391 &t : kTexts8391)
        if (t.col == col && row >= ctx.grid.fixedRows())
            return sheet::kit::CheckTextAt(ctx, col, QStringLiteral("8391"), t.pos, nullptr, text8391().get(), text);
    return std::nullopt;
}

const bool stores8391 = sheet::kit::RegisterCellStore(8391, store8391);

// --- 833: lists of addresses, one per group index (`table_no`), one part
// per column; row r shows entry r - 1 (`entry_no`).

void load833(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    QHash<int, QVariantList> entries;
    Try([&] {
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"833\" WHERE table_no = ?"), {ctx.group()});
        entries = sheet::kit::RowsByKey(*rs, 1);
    });
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        Try([&] { g.setTextMatrix(r, 0, QString::number(r - 1)); });
        const auto it = entries.constFind(r - 1);
        for (int c = g.fixedCols(); c < g.cols(); ++c)
            Try([&] {
                const QVariant v = it == entries.constEnd() || c + 1 >= it->size() ? QVariant() : it->at(c + 1);
                g.setTextMatrix(r, c, v.isNull() ? QString() : QString::number(v.toInt()));
            });
    }
}

// A part of an address: a number 0-255.
std::optional<int> part833(const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok && v >= 0 && v <= 255 ? std::optional<int>(v) : std::nullopt;
}

// The rows that hold anything become entries 0, 1, 2 ... of the list in sheet
// order (an emptied row closes up); the list's entries after them that the
// sheet showed go, those beyond its rows and the other lists stay.  A cell
// that still shows the value of its row's entry keeps it; a part that is no
// number 0-255 keeps that value too (Null on a row that had none).
void save833(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    const int16_t list = ctx.group();
    QHash<int, QVariantList> stored;
    {
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"833\" WHERE table_no = ?"), {list});
        for (; !rs->eof(); rs->moveNext())
            if (!stored.contains(rs->value(1).toInt())) {
                QVariantList f;
                for (int i = 0; i < rs->fieldCount(); ++i)
                    f << rs->value(i);
                stored.insert(rs->value(1).toInt(), f);
            }
    }
    std::vector<QVariantList> rows;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        bool any = false;
        for (int c = g.fixedCols(); c < g.cols(); ++c)
            any = any || !g.textMatrix(r, c).trimmed().isEmpty();
        if (!any)
            continue;
        const auto it = stored.constFind(r - 1);
        QVariantList values;
        for (int c = g.fixedCols(); c < g.cols(); ++c) {
            const QVariant was = it == stored.constEnd() || c + 1 >= it->size() ? QVariant() : it->at(c + 1);
            const QString text = g.textMatrix(r, c).trimmed();
            const auto v = part833(text);
            if (text == (was.isNull() ? QString() : QString::number(was.toInt())) || (!text.isEmpty() && !v))
                values << was;
            else
                values << (text.isEmpty() ? QVariant() : QVariant(*v));
        }
        rows.push_back(values);
    }
    KeyedTable table(ctx.program, QStringLiteral("833"), {QStringLiteral("table_no"), QStringLiteral("entry_no")},
                     QStringLiteral("table_no = ?"), {list});
    for (size_t k = 0; k < rows.size(); ++k) {
        table.editOrAdd({list, static_cast<int>(k)});
        for (int i = 0; i < rows[k].size() && i + 2 < table.rs().fieldCount(); ++i)
            table.rs().setValue(i + 2, rows[k].at(i));
        table.update();
    }
    ctx.program.execute(QStringLiteral("DELETE FROM \"833\" WHERE table_no = ? AND entry_no >= ? AND entry_no < ?"),
                        {list, static_cast<int>(rows.size()), g.rows() - g.fixedRows()});
}

// A part takes 0-255; a part typed on an empty row fills the row's other
// parts with 0, so that the row is a whole address and none of it is lost.
bool afterEdit833(sheet::EditContext &ctx, int row, int col)
{
    const grid::SheetGrid &g = ctx.grid();
    if (col < g.fixedCols())
        return false;
    const QString t = sheet::edit::Cell(ctx, row, col);
    if (t.isEmpty())
        return true;
    sheet::CheckRangeOfText(ctx, 0, 255, sheet::edit::RawCell(ctx, row, col), row, col);
    if (!app::state().EditAccepted)
        return true;
    bool others = false;
    for (int c = g.fixedCols(); c < g.cols(); ++c)
        others = others || (c != col && !g.textMatrix(row, c).trimmed().isEmpty());
    if (!others)
        for (int c = g.fixedCols(); c < g.cols(); ++c)
            if (c != col)
                sheet::edit::SetCell(ctx, row, c, QStringLiteral("0"));
    return true;
}

const bool rules833 = sheet::kit::RegisterProgramRules(833, sheet::kit::FillGaps({.afterEdit = afterEdit833}, rules800::Rules829()));

// A part is stored as the number it reads; any other text is refused.
std::optional<sheet::kit::StoreVerdict> store833(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || col < ctx.grid.fixedCols())
        return std::nullopt;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return sheet::kit::StoreVerdict::kept(text);
    if (const auto v = part833(t))
        return sheet::kit::StoreVerdict::kept(QString::number(*v));
    bool number = false;
    t.toLongLong(&number);
    return sheet::kit::StoreVerdict::refuse(number ? sheet::kit::StoreRefusal{sheet::kit::StoreFault::Range, 0, 255}
                                                   : sheet::kit::StoreRefusal{});
}

const bool stores833 = sheet::kit::RegisterCellStore(833, store833);

// 833 offers no cut, copy or paste.
const bool window833 = sheet::kit::RegisterWindowFacts(833, {.noCut = true, .noCopy = true, .noPaste = true});
// An upload of 830 drops the link when the exchange restarts with it.
const bool window830 = sheet::kit::RegisterWindowFacts(830, {.dropsLink = sheet::kit::WindowFacts::DropsLink::WhenResetPending});

} // namespace

void SetDataOfMmc_830(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 830: Load830(ctx); break;
    case 8301: Load8301(ctx); break;
    case 831: Load831(ctx); break;
    case 8311: Load8311(ctx); break;
    case 834: Load834(ctx); break;
    case 8341: Load8341(ctx); break;
    case 833: load833(ctx); break;
    case 838: load838(ctx); break;
    case 832: loadList(ctx, list832()); break;
    case 8321: loadList(ctx, list8321()); widths8321(ctx); break;
    case 839: loadList(ctx, list839()); break;
    case 8391: load8391(ctx); break;
    case 835: LoadMmc835(ctx); break;
    case 8351: LoadMmc835(ctx); break;
    case 836: LoadMmc835(ctx); break;
    case 837: LoadMmc835(ctx); break;
    case 8370: case 8371: case 8372: case 8373: case 8374: case 8375: LoadMmc835(ctx); break;
    default: break;
    }
}

void SaveDataOfMmc_830(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 830: Save830(ctx); break;
    case 8301: Save8301(ctx); break;
    case 831: Save831(ctx); break;
    case 8311: Save8311(ctx); break;
    case 834: Save834(ctx); break;
    case 8341: Save8341(ctx); break;
    case 833: save833(ctx); break;
    case 838: save838(ctx); break;
    case 832: saveList(ctx, list832()); break;
    case 8321: saveList(ctx, list8321()); break;
    case 839: saveList(ctx, list839()); break;
    case 8391: save8391(ctx); break;
    case 835: SaveMmc835(ctx); break;
    case 8351: SaveMmc835(ctx); break;
    case 836: SaveMmc835(ctx); break;
    case 837: SaveMmc835(ctx); break;
    case 8370: case 8371: case 8372: case 8373: case 8374: case 8375: SaveMmc835(ctx); break;
    default: break;
    }
}

} // namespace dravin::programs
