#include "programs/mmc820.h"
#include "programs/mmc800_rules.h"

#include "programs/mmc700_list.h"

#include "sheet/edit/checks.h"
#include "sheet/edit/editcontext.h"
#include "sheet/edit/rules.h"
#include "sheet/kit/cellrules.h"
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

namespace {

bool unsetByte(const QVariant &v) { return v.isNull() || v.toInt() == 255; }

QString quoted(const QString &table) { return db::Database::quoteName(table); }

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

// Whether a record would be written as it is stored (each field compared as
// the table keeps it).
bool sameValue(const db::FieldDef &field, const QVariant &stored, const QVariant &value)
{
    const QVariant y = db::coerceForField(field, value);
    return stored.isNull() == y.isNull() && (stored.isNull() || stored.toString() == y.toString());
}

bool sameRow(const db::TableDef &def, const Row &stored, const Row &row)
{
    for (int i = 0; i < def.fields.size(); ++i)
        if (!sameValue(def.fields[i], stored.value(i), row.value(i)))
            return false;
    return true;
}

// Replaces the records of `key` by `row`, unless its one record already
// holds it.  Values are bound; a failed write throws.
void writeRow(RangeContext &ctx, const QString &table, const TableRows &old, const QString &keyField, int key,
              const Row &row)
{
    const db::TableDef &def = *old.def;
    const auto it = old.byKey.constFind(key);
    if (it != old.byKey.constEnd() && old.counts.value(key) == 1 && sameRow(def, *it, row))
        return;
    if (it != old.byKey.constEnd())
        ctx.program.execute(QStringLiteral("DELETE FROM ") + quoted(table) + QStringLiteral(" WHERE ") + quoted(keyField)
                                + QStringLiteral(" = ?"),
                            {key});
    QStringList names, marks;
    QVariantList values;
    for (int i = 0; i < def.fields.size(); ++i) {
        names << quoted(def.fields[i].name);
        marks << QStringLiteral("?");
        values << db::coerceForField(def.fields[i], row.value(i));
    }
    ctx.program.execute(QStringLiteral("INSERT INTO ") + quoted(table) + QStringLiteral(" (") + names.join(u',')
                            + QStringLiteral(") VALUES (") + marks.join(u',') + u')',
                        values);
}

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

// --- 820, 8201, 8202: numbered entry lists, sheet row r holding entry
// r - 1 (row 1 the default entry).  On save the entries are compacted: the
// first row is entry 0, each further row with a name takes the next
// number, and the entries below are written empty, so that the named
// entries stand one after the other under the default entry.  A row whose
// name was blank when the sheet was filled and that still shows what its
// record holds keeps its record (a record with values but no name is not
// lost by a save that did not touch it); a row whose name the user emptied
// is dropped.  Fields no cell shows keep their values and move with the
// entry.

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

    auto shows = [&](int r, const Row &stored) {
        for (const Cell &cell : s.cells)
            if (cell.col < g.cols() && cell.show(ctx, stored).trimmed() != g.textMatrix(r, cell.col).trimmed())
                return false;
        return true;
    };
    // A record that holds more than an empty entry (its name aside).
    auto holdsSomething = [&](const Row &stored) {
        for (int i = 1; i < width; ++i)
            if (i != kEntryPos && !sameValue(old.def->fields[i], stored.value(i), emptyRow.value(i)))
                return true;
        return false;
    };

    std::vector<Row> kept;
    const int first = g.fixedRows();
    for (int r = first; r < g.rows(); ++r) {
        const auto it = old.byKey.constFind(r - first);
        const bool stored = it != old.byKey.constEnd();
        if (r != first && g.textMatrix(r, 1).trimmed().isEmpty()) {
            const bool untouched = stored && Blank(it->value(0)) && shows(r, *it) && holdsSomething(*it);
            if (!untouched)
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
        row[kEntryPos] = static_cast<int>(kept.size());
        kept.push_back(row);
    }
    // The entries below the compacted ones are empty.  An entry that had no
    // record and gets nothing is not added.
    const int entries = g.rows() - first;
    for (int e = 0; e < entries; ++e) {
        Row row = e < static_cast<int>(kept.size()) ? kept[e] : emptyRow;
        row[kEntryPos] = e;
        if (!old.byKey.contains(e) && !holdsSomething(row) && Blank(row.value(0)))
            continue;
        writeRow(ctx, s.table, old, key, e, row);
    }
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

// --- 821: one setting per card of two card families, keyed by cabinet and
// slot (both shown from 1).  The cards are those of the card map of the
// system kind; on the kinds without a family of their own the table's own
// records are the list.  Opening the sheet never writes: a site without
// any of the cards shows no rows and keeps its records.

std::optional<QString> cardQuery821(int kind)
{
    if (kind >= 9 && kind <= 16)
        return QStringLiteral("SELECT * FROM \"999\" WHERE (card_id = 20 OR (card_id >= 34 AND card_id <= 38))");
    if ((kind >= 1 && kind <= 8) || (kind >= 30 && kind <= 37))
        return QStringLiteral("SELECT * FROM \"999\" WHERE (card_id = 18 OR (card_id >= 47 AND card_id <= 51))");
    return std::nullopt;
}

QString setting821(RangeContext &ctx, const QVariant &v) { return ItemText(ctx, unsetByte(v) ? 0 : v.toInt()); }

void load821(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    std::unique_ptr<KeyedTable> table;
    Try([&] { table = std::make_unique<KeyedTable>(ctx.program, QStringLiteral("821"), QStringList{"cabinet_no", "slot_no"}); });
    if (!table || (table->rowCount() == 0 && ctx.state.OnLine)) {
        Try([&] { g.setRows(g.fixedRows()); });
        return;
    }
    std::vector<std::pair<QVariant, QVariant>> cards;
    Try([&] {
        const auto query = cardQuery821(ctx.state.SystemKind);
        auto rs = query ? ctx.program.openRecordset(*query) : ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"821\""));
        for (; !rs->eof(); rs->moveNext())
            cards.emplace_back(rs->value(0), rs->value(1));
    });
    std::erase_if(cards, [](const auto &c) { return c.first.isNull() || c.second.isNull(); });
    Try([&] { g.setRows(g.fixedRows() + static_cast<int>(cards.size())); });
    int r = g.fixedRows();
    for (const auto &card : cards) {
        const QVariant &cabinet = card.first;
        const QVariant &slot = card.second;
        QVariant v;
        if (table->seek({cabinet, slot}))
            Try([&] { v = table->rs().value(2); });
        Try([&] { g.setTextMatrix(r, 0, QString::number(cabinet.toInt() + 1)); });
        Try([&] { g.setTextMatrix(r, 1, QString::number(slot.toInt() + 1)); });
        Try([&] { g.setTextMatrix(r, 2, setting821(ctx, v)); });
        ++r;
    }
}

// The card's record is edited in place or added; a row without a readable
// cabinet and slot is skipped; a cell still showing what was loaded keeps
// the stored setting (a card without a record gets none); a blank stores 0;
// a text no item carries keeps the field.
void save821(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    KeyedTable table(ctx.program, QStringLiteral("821"), {QStringLiteral("cabinet_no"), QStringLiteral("slot_no")});
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        bool okCab = false, okSlot = false;
        const int cabinet = g.textMatrix(r, 0).trimmed().toInt(&okCab) - 1;
        const int slot = g.textMatrix(r, 1).trimmed().toInt(&okSlot) - 1;
        if (!okCab || !okSlot || cabinet < 0 || cabinet > 254 || slot < 0 || slot > 254)
            continue;
        const bool existing = table.seek({cabinet, slot});
        const QVariant loaded = existing ? table.rs().value(2) : QVariant();
        const QString text = g.textMatrix(r, 2).trimmed();
        if (text == setting821(ctx, loaded).trimmed())
            continue;
        std::optional<int> value = 0;
        if (!text.isEmpty())
            value = ItemIdOf(ctx, text);
        if (!value || *value < 0 || *value > 254)
            continue;
        table.editOrAdd({cabinet, slot});
        table.rs().setValue(2, *value);
        table.update();
    }
}

// A typed setting of 821: an item text the saver finds (blank stores 0).
std::optional<StoreVerdict> store821(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || col != 2)
        return std::nullopt;
    const FnCodec codec([](const CellRef &c, const QVariant &v) { return setting821(c.ctx, v); },
                        [](const CellRef &c, const QString &t) -> std::optional<QVariant> {
                            const auto v = ItemIdOf(c.ctx, t);
                            if (!v || *v < 0 || *v > 254)
                                return std::nullopt;
                            return *v;
                        },
                        {StoreFault::NotInList});
    return CheckTextAt(ctx, col, QStringLiteral("821"), 2, &codec, nullptr, text);
}

// --- 822: the type of each port of 66-95 that has a station number in the
// sheet's tenant, and the device number the type stands for (the display
// table has an entry for each code 0-13).  A stored code outside 0-13
// shows code 0; it is kept unless another type is chosen, and a type whose
// item id is outside 0-13 is not stored.  The saver writes the device of a
// port whose type it stores or keeps as a code 0-13 into the port map and
// the card map as well.

std::optional<int> typeCode822(const QVariant &v)
{
    if (v.isNull() || v.toInt() < 0 || v.toInt() > 13)
        return std::nullopt;
    return v.toInt();
}

int device822(RangeContext &ctx, std::optional<int> code) { return ctx.state.CodeDisplayTable[code.value_or(0)]; }

void load822(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    std::unique_ptr<KeyedTable> table;
    Try([&] { table = std::make_unique<KeyedTable>(ctx.program, QStringLiteral("822"), QStringList{"port_no"}); });
    Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    std::vector<std::pair<int, QString>> ports;
    for (int p = 66; p <= 95; ++p) {
        QString station;
        Try([&] { station = ctx.stations().stationOf(static_cast<int16_t>(p), ctx.tenant()); });
        if (!station.isEmpty())
            ports.emplace_back(p, station);
    }
    Try([&] { g.setRows(g.fixedRows() + static_cast<int>(ports.size())); });
    int r = g.fixedRows();
    for (const auto &entry : ports) {
        const auto port = entry.first;
        const QString &station = entry.second;
        QVariant v;
        if (table && table->seek({port}))
            Try([&] { v = table->rs().value(1); });
        const auto code = typeCode822(v);
        Try([&] { g.setTextMatrix(r, 0, QString::number(port)); });
        Try([&] { g.setTextMatrix(r, 1, QString::number(device822(ctx, code))); });
        Try([&] { g.setTextMatrix(r, 2, station); });
        Try([&] { g.setTextMatrix(r, 3, ItemText(ctx, code.value_or(0))); });
        ++r;
    }
}

// A typed type of 822: an item whose id the display table has (0-13).
std::optional<StoreVerdict> store822(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || col != 3)
        return std::nullopt;
    const FnCodec codec([](const CellRef &c, const QVariant &v) { return ItemText(c.ctx, typeCode822(v).value_or(0)); },
                        [](const CellRef &c, const QString &t) -> std::optional<QVariant> {
                            const auto id = ItemIdOf(c.ctx, t);
                            if (!id || *id < 0 || *id > 13)
                                return std::nullopt;
                            return *id;
                        },
                        {StoreFault::NotInList});
    return CheckTextAt(ctx, col, QStringLiteral("822"), 1, &codec, nullptr, text);
}

void setDevice(RangeContext &ctx, const QString &table, const QString &field, int port, int device)
{
    ctx.program.execute(QStringLiteral("UPDATE ") + quoted(table) + QStringLiteral(" SET ") + quoted(field)
                            + QStringLiteral(" = ? WHERE port_no = ? AND (") + quoted(field)
                            + QStringLiteral(" IS NULL OR ") + quoted(field) + QStringLiteral(" <> ?)"),
                        {device, port, device});
}

void save822(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    KeyedTable table(ctx.program, QStringLiteral("822"), {QStringLiteral("port_no")});
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        bool ok = false;
        const int port = g.textMatrix(r, 0).trimmed().toInt(&ok);
        if (!ok || port < 66 || port > 95)
            continue;
        const bool existing = table.seek({port});
        const QVariant loaded = existing ? table.rs().value(1) : QVariant();
        const QString text = g.textMatrix(r, 3).trimmed();
        std::optional<int> code = typeCode822(loaded);
        if (text != ItemText(ctx, code.value_or(0)).trimmed()) {
            const auto chosen = text.isEmpty() ? std::optional<int>(0) : ItemIdOf(ctx, text);
            if (!chosen || *chosen < 0 || *chosen > 13)
                continue;   // a type the display table has no entry for: nothing changes
            code = chosen;
            table.editOrAdd({port});
            table.rs().setValue(1, *code);
            table.update();
        } else if (!existing) {
            continue;   // unchanged and never stored: nothing to write
        }
        if (!code)
            continue;   // a stored code outside 0-13 is kept, and no device follows from it
        const int device = device822(ctx, code);
        Try([&] { g.setTextMatrix(r, 1, QString::number(device)); });
        setDevice(ctx, QStringLiteral("724"), QStringLiteral("device"), port, device);
        setDevice(ctx, QStringLiteral("9991"), QStringLiteral("device_id"), port, device);
    }
}

// --- 823: per class of service (cos_no 0-29, the group index) 54 byte
// items, item k in field k + 1; the sheet's rows are the items the layout
// lists, the item number in column 0.  Items 0-47 are codes shown with
// offset 10, item 50 a code without offset, the others numbers.  The last
// selector entry is the common view of every class: it shows the defaults,
// and its save writes the items the user changed into all thirty classes.
// A save starts from the stored row: items the layout does not list, and
// cells that still show what was loaded, keep their values.

constexpr int kItems823 = 54;
constexpr int kClasses823 = 30;

bool commonView823(RangeContext &ctx) { return ctx.env.cboGroup.text().trimmed() == app::GetLangText(8612); }

QString item823(RangeContext &ctx, int k, const QVariant &v)
{
    if (unsetByte(v)) {
        if (k < 48)
            return ItemText(ctx, 11);
        QString t;
        if (ctx.defaults)
            Try([&] { t = app::GetDefaultText(*ctx.defaults, static_cast<int16_t>(k), 1, 1, false); });
        return t;
    }
    if (k < 48)
        return ItemText(ctx, v.toInt() + 10);
    if (k == 50)
        return ItemText(ctx, v.toInt());
    return QString::number(v.toInt());
}

// The value a typed text stands for; nullopt keeps the stored one (a text
// no item carries, a number beyond a byte).  A blank code is unset, a blank
// number 0.
std::optional<int> value823(RangeContext &ctx, int k, const QString &text)
{
    if (k < 48 || k == 50) {
        if (text.isEmpty())
            return 255;
        const auto id = ItemIdOf(ctx, text);
        const int v = id ? *id - (k < 48 ? 10 : 0) : -1;
        return v >= 0 && v <= 254 ? std::optional<int>(v) : std::nullopt;
    }
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok && v >= 0 && v <= 255 ? std::optional<int>(v) : std::nullopt;
}

int itemOfRow823(const grid::SheetGrid &g, int r)
{
    bool ok = false;
    const int k = g.textMatrix(r, 0).trimmed().toInt(&ok);
    return ok && k >= 0 && k < kItems823 ? k : -1;
}

void load823(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    std::unique_ptr<KeyedTable> table;
    Try([&] { table = std::make_unique<KeyedTable>(ctx.program, QStringLiteral("823"), QStringList{"cos_no"}); });
    if (!table || (table->rowCount() == 0 && ctx.state.OnLine)) {
        Try([&] { g.setRows(g.fixedRows()); });
        return;
    }
    const bool found = !commonView823(ctx) && table->seek({ctx.group()});
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int k = itemOfRow823(g, r);
        if (k < 0)
            continue;
        QVariant v;
        if (found)
            Try([&] { v = table->rs().value(k + 1); });
        Try([&] { g.setTextMatrix(r, 2, item823(ctx, k, v)); });
    }
}

// A typed item of 823 in the row's item field: a code's item text or a
// number of a byte, as value823 reads it for the save.
std::optional<StoreVerdict> store823(RangeContext &ctx, int row, int col, const QString &text)
{
    const int k = row >= ctx.grid.fixedRows() && col == 2 ? itemOfRow823(ctx.grid, row) : -1;
    if (k < 0)
        return std::nullopt;
    const bool code = k < 48 || k == 50;
    const FnCodec codec([k](const CellRef &c, const QVariant &v) { return item823(c.ctx, k, v); },
                        [k](const CellRef &c, const QString &t) -> std::optional<QVariant> {
                            const auto v = value823(c.ctx, k, t);
                            return v ? std::optional<QVariant>(*v) : std::nullopt;
                        },
                        code ? StoreRefusal{StoreFault::NotInList} : StoreRefusal{StoreFault::Range, 0, 255});
    return CheckTextAt(ctx, col, QStringLiteral("823"), k + 1, &codec, nullptr, text);
}

void save823(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    KeyedTable table(ctx.program, QStringLiteral("823"), {QStringLiteral("cos_no")});
    const bool common = commonView823(ctx);
    if (!common && (ctx.group() < 0 || ctx.group() >= kClasses823))
        return;
    // The items whose cells were changed, with their new values.
    std::map<int, int> changed;
    const bool found = !common && table.seek({ctx.group()});
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int k = itemOfRow823(g, r);
        if (k < 0)
            continue;
        const QVariant loaded = found ? table.rs().value(k + 1) : QVariant();
        const QString text = g.textMatrix(r, 2).trimmed();
        if (text == item823(ctx, k, loaded).trimmed())
            continue;
        if (const auto v = value823(ctx, k, text))
            changed[k] = *v;
    }
    if (changed.empty())
        return;
    const int first = common ? 0 : ctx.group();
    const int last = common ? kClasses823 - 1 : ctx.group();
    for (int c = first; c <= last; ++c) {
        const bool existing = table.editOrAdd({c});
        if (!existing)
            for (int k = 0; k < kItems823 && k + 1 < table.rs().fieldCount(); ++k)
                table.rs().setValue(k + 1, 255);
        for (const auto &[k, v] : changed)
            if (k + 1 < table.rs().fieldCount())
                table.rs().setValue(k + 1, v);
        table.update();
    }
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

// A typed cell of 824: what its write stores into the entry's record.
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

// --- 829: the settings record of printer port 19 (group index 0) or 22
// (group index 1), one setting per sheet row in column 1.  Codes are shown
// as the item text of code + the row's offset and read back only from the
// ids of the row's own block (offset to offset + 9), so a text that several
// blocks share is never stored as another block's code.  A port without a
// record shows the default texts; its record is added when a cell was
// changed.

enum class Kind829 { Code, Address, Word, Number, Sixty };

struct Row829 {
    int pos;
    Kind829 kind;
    int offset = 0;
    int unsetItem = -1;   // the item an unset code shows; -1: the row's default text
    int blank = 0;        // what a blank code stores
};

const Row829 *row829(int row)
{
    static const Row829 rows[] = {
        {1, Kind829::Code, 10, 12, 2},  {2, Kind829::Code, 0, 0, 0},    {3, Kind829::Code, 0, 0, 0},
        {4, Kind829::Address},          {8, Kind829::Word},             {9, Kind829::Word},
        {10, Kind829::Code, 10, 10, 0}, {11, Kind829::Number},          {12, Kind829::Number},
        {13, Kind829::Code, 20, -1, 0}, {14, Kind829::Code, 30, -1, 0}, {15, Kind829::Code, 40, -1, 0},
        {16, Kind829::Code, 50, -1, 0}, {17, Kind829::Code, 20, -1, 0}, {18, Kind829::Code, 60, -1, 0},
        {19, Kind829::Code, 70, -1, 0}, {20, Kind829::Code, 80, -1, 0}, {21, Kind829::Sixty}};
    return row >= 1 && row <= 18 ? &rows[row - 1] : nullptr;
}

QString default829(RangeContext &ctx, int row)
{
    QString t;
    if (ctx.defaults)
        Try([&] { t = app::GetDefaultText(*ctx.defaults, static_cast<int16_t>(row), 1, 1, false); });
    return t;
}

QString show829(RangeContext &ctx, int row, const Row &rec)
{
    const Row829 &d = *row829(row);
    const QVariant v = rec.value(d.pos);
    switch (d.kind) {
    case Kind829::Code:
        if (unsetByte(v))
            return d.unsetItem >= 0 ? ItemText(ctx, d.unsetItem) : default829(ctx, row);
        return ItemText(ctx, v.toInt() + d.offset);
    case Kind829::Address: {
        static const RunCodecRef codec = DottedAddress(QVariant());
        return ShownRun({ctx, 1}, *codec, rec.mid(d.pos, 4));
    }
    case Kind829::Word:
        return v.isNull() ? default829(ctx, row) : QString::number(app::WordToLong(static_cast<int16_t>(v.toInt())));
    case Kind829::Number:
        return unsetByte(v) ? default829(ctx, row) : v.toString();
    case Kind829::Sixty:
        return unsetByte(v) ? QStringLiteral("60") : v.toString();
    }
    return {};
}

// A whole number of 0-max; nullopt for another text.
std::optional<int> number829(const QString &text, int max)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok && v >= 0 && v <= max ? std::optional<int>(v) : std::nullopt;
}

// Writes the text of a row into the record; false keeps the stored values.
bool write829(RangeContext &ctx, int row, const QString &text, Row &rec)
{
    const Row829 &d = *row829(row);
    switch (d.kind) {
    case Kind829::Code: {
        if (text.isEmpty()) {
            rec[d.pos] = d.blank;
            return true;
        }
        for (int id = d.offset; id <= d.offset + 9; ++id) {
            if (ItemText(ctx, id).trimmed() == text) {
                rec[d.pos] = id - d.offset;
                return true;
            }
        }
        return false;
    }
    case Kind829::Address: {
        static const RunCodecRef codec = DottedAddress(QVariant());
        const auto v = codec->store({ctx, 1}, text);
        if (!v)
            return false;
        for (int i = 0; i < 4; ++i)
            rec[d.pos + i] = v->value(i);
        return true;
    }
    case Kind829::Word: {
        const auto v = number829(text.isEmpty() ? default829(ctx, row).trimmed() : text, 65535);
        if (!v)
            return false;
        rec[d.pos] = app::LongToWord(*v);
        return true;
    }
    case Kind829::Number:
    case Kind829::Sixty: {
        const QString t = text.isEmpty() ? (d.kind == Kind829::Sixty ? QStringLiteral("60") : default829(ctx, row).trimmed())
                                         : text;
        const auto v = number829(t, 254);
        if (!v)
            return false;
        rec[d.pos] = *v;
        return true;
    }
    }
    return false;
}

std::optional<int> port829(RangeContext &ctx)
{
    if (ctx.group() == 0)
        return 19;
    if (ctx.group() == 1)
        return 22;
    return std::nullopt;
}

void load829(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    Row rec;
    bool found = false;
    Try([&] {
        const auto port = port829(ctx);
        if (!port)
            return;
        KeyedTable table(ctx.program, QStringLiteral("829"), {QStringLiteral("prt_port")});
        found = table.seek({*port});
        for (int i = 0; found && i < table.rs().fieldCount(); ++i)
            rec << table.rs().value(i);
    });
    for (int r = g.fixedRows(); r < g.rows() && row829(r); ++r)
        Try([&] { g.setTextMatrix(r, 1, found ? show829(ctx, r, rec) : default829(ctx, r)); });
}

void save829(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    const auto port = port829(ctx);
    if (!port)
        return;
    KeyedTable table(ctx.program, QStringLiteral("829"), {QStringLiteral("prt_port")});
    const int width = table.rs().fieldCount();
    const bool found = table.seek({*port});
    Row stored(width);
    for (int i = 0; found && i < width; ++i)
        stored[i] = table.rs().value(i);
    Row rec = stored;
    bool changed = false;
    for (int r = g.fixedRows(); r < g.rows() && row829(r); ++r) {
        const QString text = g.textMatrix(r, 1).trimmed();
        const QString shown = (found ? show829(ctx, r, stored) : default829(ctx, r)).trimmed();
        if (text != shown)
            changed = true;
        else if (found)
            continue;   // unchanged: the stored values stay
        write829(ctx, r, text, rec);
    }
    if (changed)
        updateChanged(table, {*port}, found, stored, rec);
}

// Row 4 takes an address as twelve digits; rows 5 and 6 a number 1-65535.
bool afterEdit829(sheet::EditContext &ctx, int row, int col)
{
    const QString text = sheet::edit::Cell(ctx, row, col);
    if (text.isEmpty())
        return false;   // the cleared-cell rules
    if (row == 4)
        sheet::CheckTwelveDigitAddress(ctx, row, col);
    else if (row == 5 || row == 6)
        sheet::CheckRangeOfText(ctx, 1, 65535, text, row, col);
    else
        return false;   // the layout's rules
    return true;
}

// What a typed setting of 829 can store: the parse of its save, on a record
// of its own.  A text it cannot write is refused by the kind of its row.
std::optional<StoreVerdict> store829(RangeContext &ctx, int row, int col, const QString &text)
{
    const Row829 *d = col == 1 ? row829(row) : nullptr;
    if (!d)
        return std::nullopt;
    Row rec(d->pos + 4);
    if (write829(ctx, row, text.trimmed(), rec))
        return StoreVerdict::kept(text);
    switch (d->kind) {
    case Kind829::Code: return StoreVerdict::refuse({StoreFault::NotInList});
    case Kind829::Address: return StoreVerdict::refuse({StoreFault::WrongForm});
    case Kind829::Word:
    case Kind829::Number:
    case Kind829::Sixty: {
        const QString t = text.trimmed();
        const bool digits = !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); });
        if (!digits)
            return StoreVerdict::refuse({StoreFault::WrongForm});
        return StoreVerdict::refuse({StoreFault::Range, 0, d->kind == Kind829::Word ? 65535 : 254});
    }
    }
    return std::nullopt;
}

const bool rules829 = RegisterProgramRules(829, rules800::Rules(829, {.afterEdit = afterEdit829}));
const bool stores829 = RegisterCellStore(829, store829);
const bool stores820 = RegisterCellStore(820, storeEntries);
const bool stores8201 = RegisterCellStore(8201, storeEntries);
const bool stores8202 = RegisterCellStore(8202, storeEntries);
const bool stores824 = RegisterCellStore(824, store824);
const bool stores821 = RegisterCellStore(821, store821);
const bool stores823 = RegisterCellStore(823, store823);
const bool stores822 = RegisterCellStore(822, store822);
const bool rules824 = RegisterProgramRules(824, rules800::Rules(824, {.afterEdit = afterEdit824}));
const bool rules821 = RegisterProgramRules(821, rules800::Rules(821));
const bool rules822 = RegisterProgramRules(822, rules800::Rules(822));
const bool rules823 = RegisterProgramRules(823, rules800::Rules(823));
const bool rules8201 = RegisterProgramRules(8201, {.cleared = cleared8201, .afterEdit = afterEdit8201});
const bool rules8202 = RegisterProgramRules(8202, rules800::Rules(8202, {.cleared = cleared8201, .afterEdit = afterEdit8202}));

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
