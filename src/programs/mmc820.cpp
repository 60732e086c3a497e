#include "programs/mmc820.h"
#include "programs/mmc820_settings.h"
#include "programs/mmc800_rules.h"

#include "programs/mmc700_list.h"

#include "sheet/edit/checks.h"
#include "sheet/edit/editcontext.h"
#include "sheet/edit/rules.h"
#include "sheet/kit/cellrules.h"
#include "sheet/kit/cells.h"
#include "sheet/kit/cellstore.h"
#include "sheet/kit/fncodec.h"
#include "sheet/kit/keyed.h"
#include "sheet/kit/runcodecs.h"

#include "core/language.h"
#include "core/numformat.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"

#include <QHash>
#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>

namespace dravin::programs {

using namespace sheet::kit;
using list700::Blank;
using list700::Cell;
using list700::ItemIdOf;
using list700::ItemText;
using list700::Row;
using namespace f820;

namespace f820 {

bool unsetByte(const QVariant &v) { return v.isNull() || v.toInt() == 255; }

QString quoted(const QString &table) { return db::Database::quoteName(table); }

} // namespace f820

namespace {

// Every record of a table by the whole number of its key field (the first
// record of a key counts); the number of records of each key besides.
struct TableRows {
    std::optional<db::TableDef> def;
    QHash<int, Row> byKey;
    QHash<int, int> counts;
};

TableRows readTable(db::Database &program, const QString &table, const QString &keyField)
{
    TableRows out;
    out.def = program.tableDef(table);
    auto rs = program.openRecordset(QStringLiteral("SELECT * FROM ") + quoted(table));
    const int keyPos = rs->fieldIndex(keyField);
    for (; !rs->eof(); rs->moveNext()) {
        const QVariant k = keyPos >= 0 ? rs->value(keyPos) : QVariant();
        if (k.isNull())
            continue;
        Row row;
        for (int i = 0; i < rs->fieldCount(); ++i)
            row << rs->value(i);
        out.counts[k.toInt()] += 1;
        if (!out.byKey.contains(k.toInt()))
            out.byKey.insert(k.toInt(), row);
    }
    return out;
}

// Whether `value` is the stored value itself: nothing changed it.
bool unchanged(const QVariant &stored, const QVariant &value)
{
    return value.isNull() == stored.isNull() && value == stored;
}

// Whether a record would be written as it is stored (each field compared as
// the table keeps it).
bool sameValue(const db::FieldDef &field, const QVariant &stored, const QVariant &value)
{
    if (unchanged(stored, value))
        return true;
    const QVariant y = db::coerceForField(field, value);
    return stored.isNull() == y.isNull() && (stored.isNull() || stored.toString() == y.toString());
}

// Replaces the records of `key` by `row`, unless its one record already
// holds it.  `source` is the stored record the row was made from (null for
// a new one): a value it holds unchanged is written as stored, even one its
// field's declaration would not take (a text longer than its width that
// another program wrote, which the sheet shows and the user did not edit);
// any other in the form its field stores, or the save fails naming the
// sheet's row `sheetRow` and the field.  Values are bound; a failed write
// throws.
void writeRow(RangeContext &ctx, const QString &table, const TableRows &old, const QString &keyField, int key,
              const Row &row, const Row *source, int sheetRow)
{
    const db::TableDef &def = *old.def;
    QStringList names, marks;
    QVariantList values;
    for (int i = 0; i < def.fields.size(); ++i) {
        names << quoted(def.fields[i].name);
        marks << QStringLiteral("?");
        const bool held = source && unchanged(source->value(i), row.value(i));
        values << sheet::kit::FieldValue(def.fields[i], row.value(i), held, table, ctx.grid, sheetRow);
    }
    const auto it = old.byKey.constFind(key);
    if (it != old.byKey.constEnd() && old.counts.value(key) == 1) {
        bool same = true;
        for (int i = 0; i < def.fields.size() && same; ++i) {
            const QVariant x = it->value(i), &y = values[i];
            same = x.isNull() == y.isNull() && (x.isNull() || x.toString() == y.toString());
        }
        if (same)
            return;
    }
    if (it != old.byKey.constEnd())
        ctx.program.execute(QStringLiteral("DELETE FROM ") + quoted(table) + QStringLiteral(" WHERE ") + quoted(keyField)
                                + QStringLiteral(" = ?"),
                            {key});
    ctx.program.execute(QStringLiteral("INSERT INTO ") + quoted(table) + QStringLiteral(" (") + names.join(u',')
                            + QStringLiteral(") VALUES (") + marks.join(u',') + u')',
                        values);
}

} // namespace

namespace f820 {

// Edits the record of `key` in place (or adds it when `found` is false),
// setting only the fields whose value differs from the stored one; the key
// fields are set by the table.  A failed write throws.
void updateChanged(KeyedTable &table, const QVariantList &key, bool found, const Row &stored, const Row &row)
{
    std::vector<int> changed;
    for (int i = static_cast<int>(key.size()); i < table.rs().fieldCount(); ++i) {
        const auto def = table.rs().fieldDef(i);
        if (!found || !(def ? sameValue(*def, stored.value(i), row.value(i)) : stored.value(i) == row.value(i)))
            changed.push_back(i);
    }
    if (found && changed.empty())
        return;
    table.editOrAdd(key);
    for (int i : changed)
        table.rs().setValue(i, row.value(i));
    table.update();
}

} // namespace f820

namespace {

// --- 820, 8201, 8202: numbered entry lists, sheet row r holding entry
// r - 1 (row 1 the default entry).  On save the entries are compacted: the
// first row is entry 0, each further row with a name takes the next
// number, and the entries below are written empty, so that the named
// entries stand one after the other under the default entry.  A row whose
// name was blank when the sheet was filled keeps its record with what its
// cells show, while it holds anything (a record with values but no name is
// not lost by a save, and a value emptied there is the only change); a row
// whose name the user emptied is dropped.  Fields no cell shows keep their
// values and move with the entry.

constexpr int kEntryPos = 1;

struct EntrySheet {
    QString table;
    std::vector<Cell> cells;
    // The cell texts of a row without a record (by column; default empty).
    std::function<QString(RangeContext &, int col)> missing;
    // The fields of an empty entry, besides its number (every other field
    // Null).
    std::function<void(RangeContext &, Row &)> empty;
};

QString entryLabel(int row)
{
    return row == 1 ? app::GetLangText(9229) : app::GetLangText(9230) + QString::number(row - 1);
}

// A text field shown as stored (empty when blank), stored trimmed, cut to
// `bytes`; blank stores Null.
Cell textCell(int col, int pos, int bytes) { return list700::TextCell(col, pos, bytes, false); }

// Four byte fields from `pos` shown as a dotted address (empty when any is
// Null); blank stores four Nulls; a text that is no address keeps them.
Cell addressCell(int col, int pos)
{
    static const RunCodecRef codec = DottedAddress(QVariant());
    return {col,
            [col, pos](RangeContext &ctx, const Row &r) {
                QVariantList v;
                for (int i = 0; i < 4; ++i)
                    v << r.value(pos + i);
                return ShownRun({ctx, col}, *codec, v);
            },
            [col, pos](RangeContext &ctx, const QString &text, Row &r) {
                const auto v = codec->store({ctx, col}, text);
                if (!v)
                    return false;
                for (int i = 0; i < 4; ++i)
                    r[pos + i] = v->value(i);
                return true;
            },
            {StoreFault::WrongForm}};
}

EntrySheet entrySheet(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 820:
        return {QStringLiteral("820"), {textCell(1, 0, 16)}, {}, {}};
    case 8201: {
        EntrySheet s{QStringLiteral("8201"), {textCell(1, 0, 12)}, {}, {}};
        for (int k = 1; k <= 6; ++k)
            s.cells.push_back(addressCell(k + 1, 4 * k - 1));
        return s;
    }
    default: {
        EntrySheet s{QStringLiteral("8202"),
                     {textCell(1, 0, 12), addressCell(2, 3), list700::ItemCell(3, 7, 0, 0, 0)},
                     [](RangeContext &c, int col) { return col == 3 ? ItemText(c, 0) : QString(); },
                     [](RangeContext &, Row &r) { r[7] = 0; }};
        if (ctx.state.DbVersion > 305)
            s.cells.push_back(textCell(4, 9, 11));
        return s;
    }
    }
}

void loadEntries(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    const EntrySheet s = entrySheet(ctx);
    TableRows rows;
    Try([&] { rows = readTable(ctx.program, s.table, QStringLiteral("entry_no")); });
    Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    for (int r = 1; r < g.rows(); ++r) {
        Try([&] { g.setTextMatrix(r, 0, entryLabel(r)); });
        const auto it = rows.byKey.constFind(r - 1);
        for (const Cell &cell : s.cells) {
            if (cell.col >= g.cols())
                continue;
            Try([&] {
                if (it != rows.byKey.constEnd())
                    g.setTextMatrix(r, cell.col, cell.show(ctx, *it));
                else
                    g.setTextMatrix(r, cell.col, s.missing ? s.missing(ctx, cell.col) : QString());
            });
        }
    }
}

void saveEntries(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    const EntrySheet s = entrySheet(ctx);
    const QString key = QStringLiteral("entry_no");
    const TableRows old = readTable(ctx.program, s.table, key);
    if (!old.def)
        throw std::runtime_error("table " + s.table.toStdString() + " does not exist");
    const int width = static_cast<int>(old.def->fields.size());
    Row emptyRow(width);
    if (s.empty)
        s.empty(ctx, emptyRow);

    // A record that holds more than an empty entry (its name aside).
    auto holdsSomething = [&](const Row &stored) {
        for (int i = 1; i < width; ++i)
            if (i != kEntryPos && !sameValue(old.def->fields[i], stored.value(i), emptyRow.value(i)))
                return true;
        return false;
    };

    // The rows kept, each with the stored record it was made from.
    std::vector<Row> kept;
    std::vector<std::optional<Row>> sources;
    std::vector<int> sheetRows;
    sheet::kit::StoredRows placed(g);
    const int first = g.fixedRows();
    for (int r = first; r < g.rows(); ++r) {
        // The record of the row the sheet filled it in, wherever a sort
        // has moved it since.
        const int filled = sheet::kit::RecordRow(g, r);
        const auto it = sheet::kit::RecordAt(old.byKey, filled, first);
        const bool stored = it != old.byKey.constEnd();
        // A row without a name is dropped, unless its record had no name
        // when the sheet was filled: that record keeps its place with what
        // its cells show, while it holds anything.
        const bool unnamed = r != first && g.textMatrix(r, 1).trimmed().isEmpty();
        if (unnamed && !(stored && Blank(it->value(0)))) {
            placed.at(r, -1);
            continue;
        }
        Row row = stored ? *it : emptyRow;
        row.resize(width);
        for (const Cell &cell : s.cells) {
            if (cell.col >= g.cols())
                continue;
            const QString text = g.textMatrix(r, cell.col).trimmed();
            if (stored && cell.show(ctx, *it).trimmed() == text)
                continue;   // unchanged: the stored value stays
            if (!stored && text == (s.missing ? s.missing(ctx, cell.col) : QString()).trimmed())
                continue;   // as an entry without a record shows: the empty entry's value
            cell.write(ctx, text, row);
        }
        if (unnamed && !holdsSomething(row)) {
            placed.at(r, -1);
            continue;
        }
        placed.at(r, static_cast<int>(kept.size()) + first);
        row[kEntryPos] = static_cast<int>(kept.size());
        kept.push_back(row);
        sources.push_back(stored ? std::optional<Row>(*it) : std::nullopt);
        sheetRows.push_back(r);
    }
    // The entries below the compacted ones are empty.  An entry that had no
    // record and gets nothing is not added.
    const int entries = g.rows() - first;
    for (int e = 0; e < entries; ++e) {
        const bool given = e < static_cast<int>(kept.size());
        Row row = given ? kept[e] : emptyRow;
        row[kEntryPos] = e;
        if (!old.byKey.contains(e) && !holdsSomething(row) && Blank(row.value(0)))
            continue;
        writeRow(ctx, s.table, old, key, e, row, given && sources[e] ? &*sources[e] : nullptr,
                 given ? sheetRows[e] : first + e);
    }
    placed.commit(ctx);
}

// A typed cell of 820, 8201 or 8202: what its write stores into the row's
// record (a new empty entry for a row without one).
std::optional<StoreVerdict> storeEntries(RangeContext &ctx, int row, int col, const QString &text)
{
    const EntrySheet s = entrySheet(ctx);
    const TableRows old = readTable(ctx.program, s.table, QStringLiteral("entry_no"));
    if (!old.def)
        return std::nullopt;
    Row base(static_cast<int>(old.def->fields.size()));
    if (const auto it = old.byKey.constFind(row - ctx.grid.fixedRows()); it != old.byKey.constEnd())
        base = *it;
    else if (s.empty)
        s.empty(ctx, base);
    return list700::CheckRowCell(ctx, s.cells, *old.def, base, row, col, text);
}

// --- Cell rules of 8201 and 8202.

// A text longer than `most` characters is offered to be cut.
void checkLength(sheet::EditContext &ctx, int row, int col, int most)
{
    sheet::AskCutToMaxLen(ctx, sheet::edit::RawCell(ctx, row, col), most, row, col, sheet::BracketedLimit(most));
}

// A row without a name is not kept (8201, 8202: below the first row) or
// shows nothing of its record (824).
bool refusedWithoutName(sheet::EditContext &ctx, int row, int col, int nameCol = 1, bool firstRowNamed = false)
{
    return sheet::RefuseWithoutName(ctx, row, col, nameCol, ctx.grid().fixedRows() + (firstRowNamed ? 0 : 1));
}

// A name emptied in a row below the first empties the rest of the row, as
// the save drops it: the row shows what is kept of it.
bool cleared8201(sheet::RuleCall &call)
{
    const grid::SheetGrid &g = call.grid();
    if (call.col != 1 || call.row <= g.fixedRows())
        return false;
    for (int c = 2; c < g.cols(); ++c)
        call.setCell(call.row, c, call.mmc == 8202 && c == 3 ? call.item(0) : QString());
    return true;
}

bool afterEdit8201(sheet::EditContext &ctx, int row, int col)
{
    if (sheet::edit::Cell(ctx, row, col).isEmpty())
        return false;   // the cleared-cell rules
    if (refusedWithoutName(ctx, row, col))
        return true;
    if (col == 1)
        checkLength(ctx, row, col, 12);
    else if (col >= 2 && col <= 7)
        sheet::CheckTwelveDigitAddress(ctx, row, col);
    return true;
}

bool afterEdit8202(sheet::EditContext &ctx, int row, int col)
{
    if (sheet::edit::Cell(ctx, row, col).isEmpty())
        return false;   // the cleared-cell rules
    if (refusedWithoutName(ctx, row, col))
        return true;
    if (col == 1)
        checkLength(ctx, row, col, 12);
    else if (col == 2)
        sheet::CheckTwelveDigitAddress(ctx, row, col);
    else if (col == 4)
        checkLength(ctx, row, col, 11);
    return true;
}

// --- 824: dial-code entries, sheet row r holding entry r - 1 (column 0 the
// entry from 1), keyed by entry_no; entry e belongs to port 330 + e, whose
// station number in the sheet's tenant column 1 shows (not saved).  The
// code at position 2 is `stn_disp`: entries with 1 there (and 1-4 digits)
// are the dial codes the station lists offer.  An entry whose text is
// blank is free and shows an empty row; its other fields are kept while it
// stays free.

Cell numberCell824(int col, int pos)
{
    return {col,
            [pos](RangeContext &, const Row &r) {
                const QVariant v = r.value(pos);
                return unsetByte(v) ? QStringLiteral("0") : QString::number(v.toInt());
            },
            [pos](RangeContext &, const QString &text, Row &r) {
                if (text.isEmpty()) {
                    r[pos] = 0;
                    return true;
                }
                bool ok = false;
                const int v = text.toInt(&ok);
                if (!ok || v < 0 || v > 254)
                    return false;
                r[pos] = v;
                return true;
            },
            {StoreFault::Range, 0, 254}};
}

const std::vector<Cell> &cells824()
{
    static const std::vector<Cell> cells{textCell(2, 1, 8), list700::ItemCell(3, 2, 0, 0), numberCell824(4, 3),
                                         numberCell824(5, 4), list700::ItemCell(6, 5, 0, 0)};
    return cells;
}

void load824(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    TableRows rows;
    Try([&] { rows = readTable(ctx.program, QStringLiteral("824"), QStringLiteral("entry_no")); });
    Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    for (int r = 1; r < g.rows(); ++r) {
        Try([&] { g.setTextMatrix(r, 0, QString::number(r)); });
        Try([&] {
            const QString station = ctx.stations().stationOf(static_cast<int16_t>(329 + r), ctx.tenant());
            g.setTextMatrix(r, 1, station.isEmpty() ? app::GetLangText(10000) : station);
        });
        const auto it = rows.byKey.constFind(r - 1);
        const bool shown = it != rows.byKey.constEnd() && !Blank(it->value(1));
        for (const Cell &cell : cells824()) {
            if (cell.col < g.fixedCols() || cell.col >= g.cols())
                continue;
            Try([&] { g.setTextMatrix(r, cell.col, shown ? cell.show(ctx, *it) : QString()); });
        }
    }
}

// Each entry is edited in place or added; a cell that still shows what was
// loaded keeps its field, and an empty cell of an entry still free keeps it
// too.  An entry without a record is added only when a cell of it was
// filled.
void save824(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    KeyedTable table(ctx.program, QStringLiteral("824"), {QStringLiteral("entry_no")});
    const int width = table.rs().fieldCount();
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        bool ok = false;
        const int entry = g.textMatrix(r, 0).trimmed().toInt(&ok) - 1;
        if (!ok || entry < 0)
            continue;
        const bool found = table.seek({entry});
        Row stored(width);
        if (found)
            for (int i = 0; i < width; ++i)
                stored[i] = table.rs().value(i);
        const bool shown = found && !Blank(stored.value(1));
        Row row = stored;
        bool typed = false;
        for (const Cell &cell : cells824()) {
            if (cell.col >= g.cols())
                continue;
            const QString text = g.textMatrix(r, cell.col).trimmed();
            typed = typed || !text.isEmpty();
            if (shown && cell.show(ctx, stored).trimmed() == text)
                continue;
            // A free entry's empty cells keep its record's values while it
            // stays free; once named, its cells store what they show.
            if (!shown && found && text.isEmpty() && g.textMatrix(r, 2).trimmed().isEmpty())
                continue;
            cell.write(ctx, text, row);
        }
        if (!found && !typed)
            continue;
        updateChanged(table, {entry}, found, stored, row);
    }
}

// A typed cell of 824: what its write stores into the entry's record.  A
// cleared cell of a named entry shows what the save stores for it (the item
// text of code 0, the number 0); a free entry's cells stay empty.
std::optional<StoreVerdict> store824(RangeContext &ctx, int row, int col, const QString &text)
{
    const TableRows old = readTable(ctx.program, QStringLiteral("824"), QStringLiteral("entry_no"));
    if (!old.def)
        return std::nullopt;
    bool ok = false;
    const int entry = ctx.grid.textMatrix(row, 0).trimmed().toInt(&ok) - 1;
    Row base(static_cast<int>(old.def->fields.size()));
    if (const auto it = old.byKey.constFind(entry); ok && it != old.byKey.constEnd())
        base = *it;
    return list700::CheckRowCell(ctx, cells824(), *old.def, base, row, col, text);
}

// A free entry (its text blank) shows empty cells whatever its record
// holds; named, its empty cells show, and store, what an entry with blank
// cells holds: the item text of code 0 and the numbers 0.
void showFreeEntryNamed(sheet::EditContext &ctx, int row)
{
    const std::unique_ptr<db::Recordset> items = sheet::edit::OpenItemRows(824);
    for (int c : {3, 4, 5, 6})
        if (sheet::edit::Cell(ctx, row, c).isEmpty())
            sheet::edit::SetCell(ctx, row, c, c == 3 || c == 6 ? sheet::edit::ItemText(items.get(), 0) : QStringLiteral("0"));
}

// Column 2 at most 8 characters (offered to be cut), column 4 0-8 digits,
// column 5 from the length of the row's text up to 20; a free entry named
// shows what it stores.
bool afterEdit824(sheet::EditContext &ctx, int row, int col)
{
    const QString text = sheet::edit::Cell(ctx, row, col);
    if (text.isEmpty())
        return false;   // the cleared-cell rules
    if (refusedWithoutName(ctx, row, col, 2, true))
        return true;
    if (col == 2) {
        checkLength(ctx, row, col, 8);
        if (app::state().EditAccepted && app::state().CellOldValue.trimmed().isEmpty())
            showFreeEntryNamed(ctx, row);
    } else if (col == 4) {
        sheet::CheckRangeOfText(ctx, 0, 8, text, row, col);
    }
    else if (col == 5)
        sheet::CheckRangeOfText(ctx, static_cast<int16_t>(sheet::edit::Cell(ctx, row, 2).size()), 20, text, row, col);
    return true;
}

const bool stores820 = RegisterCellStore(820, storeEntries);
const bool stores8201 = RegisterCellStore(8201, storeEntries);
const bool stores8202 = RegisterCellStore(8202, storeEntries);
const bool stores824 = RegisterCellStore(824, store824);
// 824: an entry whose text is emptied is free again: the sheet shows a free
// entry's cells empty, and the save stores what they then hold.
bool cleared824(sheet::RuleCall &call)
{
    if (call.col != 2)
        return false;
    for (int c = 3; c < call.grid().cols(); ++c)
        call.setCell(call.row, c, QString());
    return true;
}

const bool rules824 = RegisterProgramRules(824, sheet::kit::FillGaps({.cleared = cleared824, .afterEdit = afterEdit824}, rules800::Rules824()));
const bool rules8201 = RegisterProgramRules(8201, {.cleared = cleared8201, .afterEdit = afterEdit8201});
const bool rules8202 = RegisterProgramRules(8202, sheet::kit::FillGaps({.cleared = cleared8201, .afterEdit = afterEdit8202}, rules800::Rules8202()));

const bool window8201 = sheet::kit::RegisterWindowFacts(8201, {.hintLine = rules800::AddressHintLine()});

} // namespace

void LoadMmc820(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 820: case 8201: case 8202: loadEntries(ctx); return;
    case 821: load821(ctx); return;
    case 822: load822(ctx); return;
    case 823: load823(ctx); return;
    case 824: load824(ctx); return;
    case 829: load829(ctx); return;
    default: return;
    }
}

void SaveMmc820(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 820: case 8201: case 8202: saveEntries(ctx); return;
    case 821: save821(ctx); return;
    case 822: save822(ctx); return;
    case 823: save823(ctx); return;
    case 824: save824(ctx); return;
    case 829: save829(ctx); return;
    default: throw std::logic_error("program without a saver");
    }
}

} // namespace dravin::programs
