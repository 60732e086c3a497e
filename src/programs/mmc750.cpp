#include "programs/mmc750.h"

#include "programs/mmc420_frame.h"

#include "sheet/core/kit/cells.h"
#include "sheet/core/kit/fieldcodecs.h"
#include "sheet/core/kit/keyed.h"
#include "sheet/core/kit/onerecord.h"

#include "core/numformat.h"

#include <QHash>
#include <QSet>
#include <memory>

namespace dravin::programs {

using sheet::kit::CellRef;
using sheet::kit::KeyedTable;
using sheet::kit::RangeContext;
using sheet::kit::Try;

namespace {

QString trimmedText(const QVariant &v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// A text field shown trimmed; a blank cell stores no value (Null), other
// text is stored trimmed and cut to the column's bytes.
class TrimmedTextCodec final : public sheet::kit::FieldCodec {
public:
    explicit TrimmedTextCodec(int maxBytes) : maxBytes_(maxBytes) {}

    QString show(const CellRef &, const QVariant &stored) const override { return trimmedText(stored); }

    std::optional<QVariant> store(const CellRef &, const QString &text) const override
    {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return QVariant();
        return QVariant(app::CutByByteLength(t, static_cast<uint8_t>(maxBytes_)));
    }

    bool fits(db::FieldType type) const override { return type == db::FieldType::Text; }

private:
    int maxBytes_;
};

// --- 750: one record, its two texts in rows 1 and 2 of column 1.

constexpr int kText750Bytes = 16;

const sheet::kit::OneRecordSheet &sheet750()
{
    static const sheet::kit::OneRecordSheet s{
        .table = QStringLiteral("750"),
        .by = sheet::kit::RecordBy::First,
        .clearFirst = true,
        .cells = {{.row = 1, .col = 1, .pos = 0, .codec = std::make_shared<TrimmedTextCodec>(kText750Bytes)},
                  {.row = 2, .col = 1, .pos = 1, .codec = std::make_shared<TrimmedTextCodec>(kText750Bytes)}}};
    return s;
}

// The values the settings the sheet does not show (positions 2-22) take
// when they hold none: 255 for 2-17, then 16, 1, 224, 0, 0.
int extraDefault750(int pos)
{
    if (pos <= 17)
        return 255;
    static const int tail[] = {16, 1, 224, 0, 0};
    return tail[pos - 18];
}

void Load750(RangeContext &ctx) { sheet::kit::LoadOneRecord(ctx, sheet750()); }

// The first record is edited in place at every database version (a new one
// is added when the table has none); of the settings the sheet does not
// show only those without a value are given theirs, so nothing stored is
// lost.
void Save750(RangeContext &ctx)
{
    sheet::kit::SaveOneRecord(ctx, sheet750());
    auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM 750"));
    if (rs->eof())
        return;
    bool changed = false;
    for (int pos = 2; pos <= 22 && pos < rs->fieldCount(); ++pos) {
        if (!rs->value(pos).isNull())
            continue;
        if (!changed)
            rs->edit();
        changed = true;
        rs->setValue(pos, extraDefault750(pos));
    }
    if (changed)
        rs->update();
}

// --- 764 and 765: one list of texts for the exchange, entry n in data row n
// + 1 (764 counts from the first data row, 765 from row 1; with one fixed
// row both are the same).

constexpr int kEntryTextBytes = 32;

QHash<int, QVariant> storedEntries(RangeContext &ctx, int16_t mmc)
{
    QHash<int, QVariant> entries;
    auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM %1").arg(mmc));
    for (; !rs->eof(); rs->moveNext())
        if (!entries.contains(rs->value(0).toInt()))
            entries.insert(rs->value(0).toInt(), rs->value(1));
    return entries;
}

void LoadEntryTexts(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    QHash<int, QVariant> entries;
    Try([&] { entries = storedEntries(ctx, ctx.mmc()); });
    if (ctx.mmc() == 765)
        Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        Try([&] { g.setTextMatrix(r, 0, QString::number(r)); });
        Try([&] { g.setTextMatrix(r, 1, trimmedText(entries.value(r - g.fixedRows()))); });
    }
    if (ctx.mmc() == 765) {
        // Kinds 9 to 16 keep fifty texts: the rows after them are hidden.
        Try([&] { g.setRowHeightMin(0); });
        const int16_t kind = ctx.state.SystemKind;
        if (kind >= 9 && kind <= 16)
            for (int r = 51; r < g.rows(); ++r)
                Try([&] { g.setRowHeight(r, 0); });
    }
}

// The value a text cell stores: the stored value while the cell still shows
// it (blanks around it included), else the trimmed text cut to the column,
// or Null for a blank cell.
QVariant cellValue(const QString &cell, const QVariant *stored)
{
    const QString t = cell.trimmed();
    if (stored && trimmedText(*stored) == t)
        return *stored;
    return t.isEmpty() ? QVariant() : QVariant(app::CutByByteLength(t, kEntryTextBytes));
}

// 764: entry r - FixedRows for every data row.  A row is written where its
// entry has a record or its cell holds a text: a blank row without a record
// adds none, so a sheet saved unchanged leaves the table as it was, and the
// entries beyond the sheet's rows stay.
void Save764(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    const QHash<int, QVariant> stored = storedEntries(ctx, 764);
    KeyedTable rows(ctx.program, QStringLiteral("764"), {QStringLiteral("entry_no")});
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int entry = r - g.fixedRows();
        const QString cell = g.textMatrix(r, 1);
        const auto it = stored.constFind(entry);
        const bool had = it != stored.constEnd();
        if (!had && cell.trimmed().isEmpty())
            continue;
        const QVariant v = cellValue(cell, had ? &*it : nullptr);
        if (had && v == *it && v.isNull() == it->isNull())
            continue;
        rows.editOrAdd({entry});
        rows.rs().setValue(1, v);
        rows.update();
    }
}

// 765: the rows that hold a text become entries 0, 1, 2 ... in sheet order.
// Hidden rows (the rows after the fiftieth on kinds 9 to 16, or rows the
// layout hides) are not stored, and the records of their entries stay; the
// other entries after the written ones go.  A sheet without a text keeps
// entry 0 without a text.
void Save765(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    const QHash<int, QVariant> stored = storedEntries(ctx, 765);
    KeyedTable rows(ctx.program, QStringLiteral("765"), {QStringLiteral("entry_no")});
    auto write = [&](int entry, const QVariant &v) {
        const auto it = stored.constFind(entry);
        if (it != stored.constEnd() && v == *it && v.isNull() == it->isNull())
            return;
        rows.editOrAdd({entry});
        rows.rs().setValue(1, v);
        rows.update();
    };
    QSet<int> hiddenEntries;
    int n = 0;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        if (g.rowHeight(r) == 0) {
            hiddenEntries.insert(r - g.fixedRows());
            continue;
        }
        const QString cell = g.textMatrix(r, 1);
        if (cell.trimmed().isEmpty())
            continue;
        const auto it = stored.constFind(n);
        write(n, cellValue(cell, it != stored.constEnd() ? &*it : nullptr));
        ++n;
    }
    if (n == 0) {
        const auto it = stored.constFind(0);
        if (it == stored.constEnd() || !trimmedText(*it).isEmpty())
            write(0, QVariant());
        n = 1;
    }
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
        if (it.key() >= n && !hiddenEntries.contains(it.key()))
            ctx.program.execute(QStringLiteral("DELETE FROM \"765\" WHERE entry_no = ?"), {it.key()});
}


// --- 756 and 757: one record of item codes.  756 shows its code in the one
// cell at row 1, column 0 (unset: the item text of code 0); 757 shows code
// r - 1 in row r, column 1 (unset: the item text of code 1) beside the
// row's number.  A blank cell stores 0, as a text that is no item does in
// the exchange's own reading; a text the item list does not hold keeps the
// stored code.

const sheet::kit::OneRecordSheet &sheet756()
{
    static const sheet::kit::OneRecordSheet s{
        .table = QStringLiteral("756"),
        .clearFirst = true,
        .cells = {{.row = 1, .col = 0, .pos = 0, .codec = sheet::kit::ItemCode({.unsetShows = 0, .blank = 0})}}};
    return s;
}

const sheet::kit::OneRecordSheet &sheet757()
{
    static const sheet::kit::OneRecordSheet s = [] {
        sheet::kit::OneRecordSheet out{.table = QStringLiteral("757"), .clearFirst = true};
        const auto code = sheet::kit::ItemCode({.unsetShows = 1, .blank = 0});
        for (int k = 0; k < 10; ++k)
            out.cells.push_back({.row = k + 1, .col = 1, .pos = k, .codec = code});
        return out;
    }();
    return s;
}

void Load757(RangeContext &ctx)
{
    sheet::kit::LoadOneRecord(ctx, sheet757());
    for (int r = ctx.grid.fixedRows(); r < ctx.grid.rows(); ++r)
        Try([&] { ctx.grid.setTextMatrix(r, 0, QString::number(r)); });
}

// --- 762: one value per entry; the layout gives the rows and their entry
// numbers in fixed column 0.  Unset (Null or -32768) shows the default, 100;
// a blank cell stores 100.

const sheet::kit::CodecRef &value762()
{
    static const sheet::kit::CodecRef c =
        r420::Number({.unset = {-32768}, .unsetText = QStringLiteral("100"), .blank = 100, .lo = -32767, .hi = 32767});
    return c;
}

// The entry of a row: the leading number of its column 0 text, 0 when none.
int entryOfRow(const grid::SheetGrid &g, int r)
{
    const QString t = g.textMatrix(r, 0).trimmed();
    int i = 0;
    while (i < t.size() && t.at(i).isDigit())
        ++i;
    return i == 0 ? 0 : t.left(std::min(i, 5)).toInt();
}

void Load762(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    QHash<int, QVariant> values;
    Try([&] {
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM 762"));
        for (; !rs->eof(); rs->moveNext())
            if (!values.contains(rs->value(0).toInt()))
                values.insert(rs->value(0).toInt(), rs->value(2));
    });
    Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    sheet::kit::CodecMemo memo;
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        sheet::kit::ShowCell(ctx, r, 2, *value762(), values.value(entryOfRow(g, r)), &memo);
}

// Each row's entry is edited in place (the field the sheet does not show
// stays); a row without a record gets one once its cell says something
// else than the default it shows, so an unchanged sheet leaves the table.
void Save762(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    KeyedTable rows(ctx.program, QStringLiteral("762"), {QStringLiteral("entry_no")});
    sheet::kit::CodecMemo memo;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int entry = entryOfRow(g, r);
        const bool existing = rows.seek({entry});
        const QVariant loaded = existing ? rows.rs().value(2) : QVariant();
        const auto v = sheet::kit::CellValue(ctx, r, 2, *value762(), &loaded, &memo);
        if (!v || (existing && *v == loaded && v->isNull() == loaded.isNull()))
            continue;
        rows.editOrAdd({entry});
        rows.rs().setValue(2, *v);
        rows.update();
    }
}

} // namespace

void SetDataOfMmc_750(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 750: Load750(ctx); break;
    case 756: sheet::kit::LoadOneRecord(ctx, sheet756()); break;
    case 757: Load757(ctx); break;
    case 762: Load762(ctx); break;
    case 764: case 765: LoadEntryTexts(ctx); break;
    default:
        // 758 and 766-799 have no sheet data; the others of the range are
        // not written yet.
        break;
    }
}

void SaveDataOfMmc_750(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 750: Save750(ctx); break;
    case 756: sheet::kit::SaveOneRecord(ctx, sheet756()); break;
    case 757: sheet::kit::SaveOneRecord(ctx, sheet757()); break;
    case 762: Save762(ctx); break;
    case 764: Save764(ctx); break;
    case 765: Save765(ctx); break;
    default:
        break;
    }
}

} // namespace dravin::programs
