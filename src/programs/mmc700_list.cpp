#include "programs/mmc700_list.h"

#include "core/language.h"
#include "core/numformat.h"
#include "platform/settings/numeric.h"
#include "core/storednumber.h"
#include "sheet/kit/cells.h"
#include "sheet/kit/codecs.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <variant>

namespace dravin::programs::list700 {

using sheet::kit::StoreFault;
using sheet::kit::StoreVerdict;
using sheet::kit::Try;

namespace {

QString scopeWhere(const EntryList &list)
{
    QStringList parts;
    for (const QString &f : list.scopeFields)
        parts << db::Database::quoteName(f) + QStringLiteral(" = ?");
    return parts.join(QStringLiteral(" AND "));
}

std::unique_ptr<db::Recordset> openScope(RangeContext &ctx, const EntryList &list)
{
    QString sql = QStringLiteral("SELECT * FROM ") + db::Database::quoteName(list.table);
    const QString where = scopeWhere(list);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return ctx.program.openRecordset(sql, list.scopeValues);
}

Row currentRow(const db::Recordset &rs)
{
    Row row;
    row.reserve(rs.fieldCount());
    for (int i = 0; i < rs.fieldCount(); ++i)
        row << rs.value(i);
    return row;
}

// The records of the scope by entry number; the first record (table order)
// of an entry counts, as a search from the first record finds it.
struct ScopeRows {
    QStringList names;
    int entryPos = -1;
    QHash<int, Row> byEntry;
    QSet<int> allEntries;
    QHash<int, int> counts;   // records per entry
};

ScopeRows readScope(RangeContext &ctx, const EntryList &list)
{
    ScopeRows out;
    auto rs = openScope(ctx, list);
    out.names = rs->fieldNames();
    out.entryPos = rs->fieldIndex(list.entryField);
    for (; !rs->eof(); rs->moveNext()) {
        const QVariant e = out.entryPos >= 0 ? rs->value(out.entryPos) : QVariant();
        if (e.isNull())
            continue;
        const int entry = e.toInt();
        out.allEntries.insert(entry);
        out.counts[entry] += 1;
        if (!out.byEntry.contains(entry))
            out.byEntry.insert(entry, currentRow(*rs));
    }
    return out;
}

int entryOfRow(const grid::SheetGrid &g, const EntryList &list, int r)
{
    if (list.packed)
        return r - g.fixedRows();
    return static_cast<int>(NumericValueRounded(g.textMatrix(r, 0), -32768, 32767)) - 1;
}

[[noreturn]] void noSuchField(qsizetype pos)
{
    throw db::DbError(3265, QStringLiteral("Item not found in this collection (field %1).").arg(pos));
}

} // namespace

QVariant &Row::operator[](qsizetype pos)
{
    if (pos < 0 || pos >= size())
        noSuchField(pos);
    return QVariantList::operator[](pos);
}

const QVariant &Row::operator[](qsizetype pos) const
{
    if (pos < 0 || pos >= size())
        noSuchField(pos);
    return QVariantList::operator[](pos);
}

bool Blank(const QVariant &v) { return v.isNull() || v.toString().trimmed().isEmpty(); }

QString ItemText(RangeContext &ctx, int id)
{
    if (!ctx.items || id < -32768 || id > 32767)
        return {};
    // A list shows the same few codes row after row: each is looked up once
    // per fill or save.
    return ctx.itemText(static_cast<int16_t>(id));
}

std::optional<int> ItemIdOf(RangeContext &ctx, const QString &text)
{
    if (!ctx.items)
        return std::nullopt;
    const QString t = text.trimmed();
    const int16_t id = app::GetItemId(*ctx.items, t);
    // The look-up gives 0 for a text no row has: it counts only when item 0
    // really reads so.
    if (app::GetItemText(*ctx.items, id).trimmed() != t)
        return std::nullopt;
    return id;
}

Cell TextCell(int col, int pos, int maxBytes, bool showTrimmed, bool emptyText)
{
    return {col,
            [pos, showTrimmed](RangeContext &, const Row &r) {
                const QVariant v = r.value(pos);
                if (Blank(v))
                    return QString();
                return showTrimmed ? v.toString().trimmed() : v.toString();
            },
            [pos, maxBytes, emptyText](RangeContext &, const QString &text, Row &r) {
                if (text.isEmpty())
                    r[pos] = emptyText ? QVariant(QString()) : QVariant();
                else
                    r[pos] = maxBytes > 0 ? app::CutByByteLength(text, static_cast<uint8_t>(maxBytes)) : text;
                return true;
            },
            {}};
}

Cell NumberCell(int col, int pos, int shift, const QString &unsetText, const QVariant &blank)
{
    return {col,
            [pos, shift, unsetText](RangeContext &, const Row &r) {
                const QVariant v = r.value(pos);
                if (v.isNull() || v.toInt() == 255)
                    return unsetText;
                return dravin::NumberText(v, shift);
            },
            [pos, shift, blank](RangeContext &, const QString &text, Row &r) {
                if (text.isEmpty()) {
                    r[pos] = blank;
                    return true;
                }
                const qint64 v = NumericValueRounded(text, -100000, 100000) - shift;
                if (!text.front().isDigit() || v < 0)
                    return false;
                // The fields are 16-bit: a number the rules let through is
                // stored, except the unset mark 255, which would read back as
                // the unset text; that save fails with its message.
                if (v > 32767 || v == 255)
                    throw db::DbError(0, app::GetLangText(32026).arg(text));
                r[pos] = static_cast<int>(v);
                return true;
            },
            // 255 is the unset mark: the values a byte keeps below it.
            {StoreFault::Range, shift, 254 + shift}};
}

Cell ItemCell(int col, int pos, int offset, int unsetId, const QVariant &blank)
{
    return {col,
            [pos, offset, unsetId](RangeContext &ctx, const Row &r) {
                const QVariant v = r.value(pos);
                if (v.isNull() || v.toInt() == 255)
                    return unsetId < 0 ? QString() : ItemText(ctx, unsetId);
                return sheet::kit::ItemCodeText(ctx, v, offset);
            },
            [pos, offset, blank](RangeContext &ctx, const QString &text, Row &r) {
                if (text.isEmpty()) {
                    r[pos] = blank;
                    return true;
                }
                const auto id = ItemIdOf(ctx, text);
                if (!id || *id - offset < 0 || *id - offset > 254)
                    return false;
                r[pos] = *id - offset;
                return true;
            },
            {StoreFault::NotInList}};
}

Cell StationCell(int col, int pos, int tenant)
{
    return {col,
            [pos, tenant](RangeContext &ctx, const Row &r) {
                const QVariant v = r.value(pos);
                if (v.isNull() || v.toInt() == -32768)
                    return QString();
                return ctx.stations().stationOf(static_cast<int16_t>(v.toInt()),
                                                tenant < 0 ? ctx.tenant() : static_cast<int16_t>(tenant));
            },
            [pos, tenant](RangeContext &ctx, const QString &text, Row &r) {
                if (text.isEmpty()) {
                    r[pos] = -32768;
                    return true;
                }
                const auto port = ctx.stations().portOf(text, tenant < 0 ? ctx.tenant() : static_cast<int16_t>(tenant));
                if (!port)
                    return false;
                r[pos] = *port;
                return true;
            },
            {StoreFault::UnknownStation}};
}

Cell ValueCell(int col, int pos, std::function<QString(RangeContext &, const QVariant &)> show,
               std::function<std::optional<QVariant>(RangeContext &, const QString &)> store,
               sheet::kit::StoreRefusal refusal)
{
    return {col,
            [pos, show = std::move(show)](RangeContext &ctx, const Row &r) { return show(ctx, r.value(pos)); },
            [pos, store = std::move(store)](RangeContext &ctx, const QString &text, Row &r) {
                const auto v = store(ctx, text);
                if (!v)
                    return false;
                while (r.size() <= pos)
                    r << QVariant();
                r[pos] = *v;
                return true;
            },
            refusal};
}

namespace {

// The verdict on `text` written by `cell` into `record` of a table declared
// as `def` (nullopt: not declared); `after` (may be empty) writes what the
// save writes into the record after the cell.
StoreVerdict checkWrite(RangeContext &ctx, const std::optional<db::TableDef> &def, const Cell &cell, Row record,
                        const QString &text, const std::function<void(Row &)> &after = {})
{
    const QString t = text.trimmed();
    if (def)
        while (record.size() < def->fields.size())
            record << QVariant();
    // The record as the save writes it for a text; nullopt when the cell
    // keeps the stored value or the save would fail.
    const auto written = [&](const QString &typed) -> std::optional<Row> {
        Row row = record;
        try {
            if (!cell.write(ctx, typed, row))
                return std::nullopt;
            if (after)
                after(row);
            if (def)
                for (int i = 0; i < def->fields.size() && i < row.size(); ++i)
                    if (row[i] != record[i])
                        db::coerceForField(def->fields[i], row[i]);
        } catch (...) {
            return std::nullopt;
        }
        return row;
    };
    // A cleared cell shows at once what its blank stores, where that text
    // stores it again (a count's 0, a number's default), as it shows once
    // saved and reopened.
    if (t.isEmpty())
        return sheet::kit::CheckBlankText(text, written, [&](const Row &row) { return cell.show(ctx, row); });
    const auto stored = written(t);
    if (!stored)
        return StoreVerdict::refuse(cell.refusal);
    QString shown;
    try {
        shown = cell.show(ctx, *stored).trimmed();
    } catch (...) {
        return StoreVerdict::refuse(cell.refusal);
    }
    if (shown == t)
        return StoreVerdict::kept(text);
    // Shown otherwise (cut to fit, a number without its leading zeros, the
    // none entry of a list shown blank): kept when the shown text stores the
    // same again, or when the text is cut to fit just after blanks the cell
    // does not show, and shown at once.
    if (written(shown) == stored ||
        sheet::kit::KeepsBeginningShownAs(t, shown, [&](const QString &b) { return written(b) == stored; }))
        return StoreVerdict::kept(shown);
    return StoreVerdict::refuse(cell.refusal);
}

} // namespace

StoreVerdict CheckCell(RangeContext &ctx, const QString &table, const Cell &cell, Row record, const QString &text)
{
    std::optional<db::TableDef> def;
    try {
        def = ctx.program.tableDef(table);
    } catch (const std::exception &) {
    }
    return checkWrite(ctx, def, cell, std::move(record), text);
}

std::optional<StoreVerdict> CheckRowCell(RangeContext &ctx, const std::vector<Cell> &cells, const db::TableDef &def,
                                         Row base, int row, int col, const QString &text, bool wholeRow)
{
    const grid::SheetGrid &g = ctx.grid;
    const auto at = std::find_if(cells.begin(), cells.end(), [col](const Cell &c) { return c.col == col; });
    if (row < g.fixedRows() || row >= g.rows() || at == cells.end())
        return std::nullopt;
    while (base.size() < def.fields.size())
        base << QVariant();
    // The row's cells write in the save's order: the earlier ones first, and
    // where the save writes the whole row, the later ones after the cell.
    const auto writeCells = [&ctx, &g, row](auto first, auto last, Row &record) {
        for (auto c = first; c != last; ++c) {
            if (c->col < g.cols()) {
                try {
                    c->write(ctx, g.textMatrix(row, c->col).trimmed(), record);
                } catch (...) {
                }
            }
        }
    };
    writeCells(cells.begin(), at, base);
    std::function<void(Row &)> after;
    if (wholeRow)
        after = [&](Row &record) { writeCells(std::next(at), cells.end(), record); };
    return checkWrite(ctx, def, *at, std::move(base), text, after);
}

std::optional<StoreVerdict> CheckListCell(RangeContext &ctx, const EntryList &list, int row, int col, const QString &text)
{
    const grid::SheetGrid &g = ctx.grid;
    if (row < g.fixedRows() || row >= g.rows())
        return std::nullopt;
    std::optional<db::TableDef> def;
    Row base;
    bool wholeRow = true;
    try {
        def = ctx.program.tableDef(list.table);
        if (!def)
            return std::nullopt;
        // The record the save starts from: the stored one of the row's
        // entry, else a new one with the list's fresh values.  The save
        // writes every cell of a new entry, and of a record the sheet showed
        // as an empty row once the row is named.
        // A packed list's row stands for the entry its record is found at,
        // as the save reads it (none for a row that stands for no record).
        const ScopeRows old = readScope(ctx, list);
        const int record = list.packed ? sheet::kit::RecordRow(g, row) : row;
        const int entry = list.packed ? record - g.fixedRows() : entryOfRow(g, list, row);
        const auto it = record < 0 ? old.byEntry.constEnd() : old.byEntry.constFind(entry);
        if (it != old.byEntry.constEnd()) {
            base = *it;
            const bool had = list.emptyPos < 0 || !Blank(it->value(list.emptyPos));
            wholeRow = !had && list.keyCol < g.cols() && !g.textMatrix(row, list.keyCol).trimmed().isEmpty();
        } else {
            for (const db::FieldDef &f : def->fields)
                base << f.defaultValue;
            if (list.fresh)
                list.fresh(ctx, base);
        }
    } catch (const std::exception &) {
        return std::nullopt;
    }
    return CheckRowCell(ctx, list.cells, *def, std::move(base), row, col, text, wholeRow);
}

bool RegisterListStore(int16_t mmc, std::function<EntryList(RangeContext &)> listOf)
{
    return sheet::kit::RegisterCellStore(
        mmc, [listOf = std::move(listOf)](RangeContext &ctx, int row, int col, const QString &text) {
            return CheckListCell(ctx, listOf(ctx), row, col, text);
        });
}

void LoadList(RangeContext &ctx, const EntryList &list)
{
    grid::SheetGrid &g = ctx.grid;
    ScopeRows rows;
    Try([&] { rows = readScope(ctx, list); });
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int entry = r - g.fixedRows();
        Try([&] { g.setTextMatrix(r, 0, QString::number(entry + 1)); });
        const auto it = rows.byEntry.constFind(entry);
        const bool shown = it != rows.byEntry.constEnd() && (list.emptyPos < 0 || !Blank(it->value(list.emptyPos)));
        if (!shown) {
            for (int c = g.fixedCols(); c < g.cols(); ++c)
                Try([&] {
                    g.setTextMatrix(r, c, list.missing && it == rows.byEntry.constEnd() ? list.missing(ctx, r, c)
                                                                                       : QString());
                });
            continue;
        }
        for (const Cell &cell : list.cells)
            if (cell.col < g.cols())
                Try([&] { g.setTextMatrix(r, cell.col, cell.show(ctx, *it)); });
    }
}

void SaveList(RangeContext &ctx, const EntryList &list)
{
    const grid::SheetGrid &g = ctx.grid;
    const ScopeRows old = readScope(ctx, list);
    const auto def = ctx.program.tableDef(list.table);
    if (!def)
        return;

    // The entries the sheet shows: their records are written anew; the
    // others stay as they are.
    QSet<int> shown;
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        shown.insert(list.packed ? r - g.fixedRows() : entryOfRow(g, list, r));

    const QString table = db::Database::quoteName(list.table);
    QStringList names, marks;
    for (const db::FieldDef &f : def->fields) {
        names << db::Database::quoteName(f.name);
        marks << QStringLiteral("?");
    }
    const QString insert = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(u',') +
                           QStringLiteral(") VALUES (") + marks.join(u',') + u')';
    auto fieldPos = [&def](const QString &name) {
        for (int i = 0; i < def->fields.size(); ++i)
            if (def->fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    Row blankRow;
    for (const db::FieldDef &f : def->fields)
        blankRow << f.defaultValue;
    auto keyed = [&](Row &row, int entry) {
        for (int i = 0; i < list.scopeFields.size(); ++i)
            if (const int p = fieldPos(list.scopeFields[i]); p >= 0)
                row[p] = list.scopeValues.value(i);
        if (const int p = fieldPos(list.entryField); p >= 0)
            row[p] = entry;
    };
    // A field's value as the save writes it: a value the record the row
    // came from holds as it is (nothing changed it) is written back as
    // stored, even one its field's declaration would not take (a text
    // longer than its width that another program wrote, which the sheet
    // shows and the user did not edit); any other in the form its field
    // stores, or the save fails.
    // A value that cannot be stored stops the save naming the sheet's row.
    auto valueOf = [&](int i, const Row &row, const Row *stored, int sheetRow) {
        const QVariant v = row.value(i);
        const bool held = stored && i < stored->size() && v == stored->value(i) && v.isNull() == stored->value(i).isNull();
        return sheet::kit::FieldValue(def->fields[i], v, held, list.table, g, sheetRow);
    };
    auto write = [&](const Row &row, const Row *stored, int sheetRow) {
        QVariantList values;
        for (int i = 0; i < def->fields.size(); ++i)
            values << valueOf(i, row, stored, sheetRow);
        ctx.program.execute(insert, values);
    };

    // A stored record that holds more than a new or placeholder record
    // would (a field other than its key set).
    Row plain = blankRow;
    if (list.placeholder)
        list.placeholder(ctx, plain);
    auto holdsSomething = [&](const Row &stored) {
        for (int i = 0; i < def->fields.size(); ++i) {
            const QString name = def->fields[i].name;
            if (name.compare(list.entryField, Qt::CaseInsensitive) == 0 || list.scopeFields.contains(name, Qt::CaseInsensitive))
                continue;
            const QVariant v = stored.value(i);
            const QVariant p = db::coerceForField(def->fields[i], plain.value(i));
            if (Blank(v) || (!p.isNull() && p.toString() == v.toString()))
                continue;
            return true;
        }
        return false;
    };
    const Cell *keyCell = nullptr;
    for (const Cell &cell : list.cells)
        if (cell.col == list.keyCol)
            keyCell = &cell;

    // The rows the sheet gives, by entry, in sheet order, with the record
    // each came from.
    struct Given {
        int entry;
        Row row;
        std::optional<Row> stored;
        int sheetRow;
    };
    std::vector<Given> rows;
    sheet::kit::StoredRows placed(g);
    int counter = 0;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        // A packed list's row stands for the entry a fill would show in the
        // row its record is found at, wherever a sort or an earlier save of
        // the open sheet has moved it since; a row that stands for no record
        // (-1) finds none.
        // (A stored entry numbered -1 is not that: such a row finds none.)
        const int filled = sheet::kit::RecordRow(g, r);
        const bool standsForNone = list.packed && filled < 0;
        const int loadedEntry = list.packed ? filled - g.fixedRows() : entryOfRow(g, list, r);
        const auto it = standsForNone ? old.byEntry.constEnd() : old.byEntry.constFind(loadedEntry);
        const bool stored = it != old.byEntry.constEnd();
        const bool had = stored && (list.emptyPos < 0 || !Blank(it->value(list.emptyPos)));
        if (list.packed && g.textMatrix(r, list.keyCol).trimmed().isEmpty()) {
            // Packing drops the entries the user emptied.  A record whose
            // key was blank when the sheet was filled, and that holds other
            // values, was not emptied by the user: it keeps its place.
            const bool keyWasBlank = stored && (!had || !keyCell || keyCell->show(ctx, *it).trimmed().isEmpty());
            if (!keyWasBlank || !holdsSomething(*it)) {
                placed.at(r, -1);
                continue;
            }
        }
        Row row = blankRow;
        if (it != old.byEntry.constEnd())
            row = *it;
        else if (list.fresh)
            list.fresh(ctx, row);
        while (row.size() < def->fields.size())
            row << QVariant();
        for (const Cell &cell : list.cells) {
            if (cell.col >= g.cols())
                continue;
            const QString text = g.textMatrix(r, cell.col).trimmed();
            // Shown against the record as the row's earlier cells left it: a
            // target whose kind changed is read again under its new kind.
            if (had && cell.show(ctx, row).trimmed() == text)
                continue;
            // A record the sheet showed as an empty row: while the row's key
            // cell stays blank a cell still empty keeps the stored value;
            // once the row is named, its cells store what they show.
            if (stored && !had && text.isEmpty() && g.textMatrix(r, list.keyCol).trimmed().isEmpty())
                continue;
            cell.write(ctx, text, row);
        }
        const int entry = list.packed ? counter : loadedEntry;
        if (list.packed)
            placed.at(r, entry + g.fixedRows());
        keyed(row, entry);
        rows.push_back({entry, row, stored ? std::optional<Row>(*it) : std::nullopt, r});
        ++counter;
    }
    if (list.packed && counter == 0 && list.placeholder) {
        Row row = blankRow;
        list.placeholder(ctx, row);
        keyed(row, 0);
        rows.push_back({0, row, std::nullopt, g.fixedRows()});
    }

    // An entry whose one record is written as it stands is left in place;
    // the records of every other entry the sheet shows are replaced.
    auto same = [&](const Row &a, const Row &b, const Row *stored, int sheetRow) {
        for (int i = 0; i < def->fields.size(); ++i) {
            const QVariant x = a.value(i), y = valueOf(i, b, stored, sheetRow);
            if (x.isNull() != y.isNull() || (!x.isNull() && x.toString() != y.toString()))
                return false;
        }
        return true;
    };
    QSet<int> kept;
    for (const Given &given : rows) {
        const auto it = old.byEntry.constFind(given.entry);
        if (it != old.byEntry.constEnd() && old.counts.value(given.entry) == 1
            && same(*it, given.row, given.stored ? &*given.stored : nullptr, given.sheetRow))
            kept.insert(given.entry);
    }
    QStringList tests;
    for (const QString &f : list.scopeFields)
        tests << db::Database::quoteName(f) + QStringLiteral(" = ?");
    tests << db::Database::quoteName(list.entryField) + QStringLiteral(" = ?");
    const QString remove = QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + tests.join(QStringLiteral(" AND "));
    QSet<int> written;
    for (const Given &given : rows)
        written.insert(given.entry);
    for (int e : old.allEntries) {
        if (kept.contains(e) || !(shown.contains(e) || written.contains(e)))
            continue;
        QVariantList params = list.scopeValues;
        params << e;
        ctx.program.execute(remove, params);
    }
    for (const Given &given : rows)
        if (!kept.contains(given.entry))
            write(given.row, given.stored ? &*given.stored : nullptr, given.sheetRow);
    if (list.packed)
        placed.commit(ctx);
}

} // namespace dravin::programs::list700
