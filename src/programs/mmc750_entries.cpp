// Programs 759-765: the exchange's named entries (759), the numbered entries
// of a tenant (760, 761), one value per entry (762), the route table (763)
// and the lists of texts (764, 765).
#include "programs/mmc750_entries.h"
#include "programs/mmc750_rules.h"

#include "programs/mmc420_frame.h"

#include "sheet/kit/cells.h"
#include "sheet/kit/fieldcodecs.h"
#include "sheet/kit/keyed.h"
#include "sheet/kit/codecs.h"
#include "sheet/kit/cellrules.h"
#include "sheet/edit/checks.h"
#include "sheet/edit/editcontext.h"
#include "sheet/kit/cellstore.h"
#include "sheet/kit/fncodec.h"

#include "core/language.h"
#include "core/portmap_lookup.h"

#include "core/numformat.h"
#include "core/storednumber.h"

#include <QHash>
#include <array>
#include <QSet>
#include <memory>

namespace dravin::programs::f750 {

using sheet::kit::CellRef;
using sheet::kit::KeyedTable;
using sheet::kit::Try;

namespace {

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

} // namespace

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

namespace {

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

} // namespace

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
    // The text of the entry a row was filled from, while nobody changed it:
    // packing moves it to its new entry as stored.
    auto heldBy = [&](int filled) -> std::optional<QVariant> {
        const auto it = sheet::kit::RecordAt(stored, filled, g.fixedRows());
        return it == stored.constEnd() ? std::nullopt : std::optional<QVariant>(*it);
    };
    auto write = [&](int entry, const QVariant &v, bool held, int r) {
        const auto it = stored.constFind(entry);
        if (it != stored.constEnd() && v == *it && v.isNull() == it->isNull())
            return;
        rows.editOrAdd({entry});
        sheet::kit::WriteField(rows.rs(), 1, v, held, g, r);
        rows.update();
    };
    QSet<int> hiddenEntries;
    sheet::kit::StoredRows placed(g);
    int n = 0;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        if (g.rowHeight(r) == 0) {
            hiddenEntries.insert(r - g.fixedRows());
            continue;
        }
        const QString cell = g.textMatrix(r, 1);
        if (cell.trimmed().isEmpty()) {
            placed.at(r, -1);
            continue;
        }
        const auto it = stored.constFind(n);
        std::optional<QVariant> held = sheet::kit::HeldValue(g, r, 1, heldBy);
        // A text that moves to another entry is stored trimmed, as a list
        // packed anew stores its texts, but never cut.
        if (held && g.filledRow(r) - g.fixedRows() != n)
            held = trimmedText(*held);
        write(n, held ? *held : cellValue(cell, it != stored.constEnd() ? &*it : nullptr), held.has_value(), r);
        placed.at(r, n + g.fixedRows());
        ++n;
    }
    placed.commit(ctx);
    if (n == 0) {
        const auto it = stored.constFind(0);
        if (it == stored.constEnd() || !trimmedText(*it).isEmpty())
            write(0, QVariant(), false, g.fixedRows());
        n = 1;
    }
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
        if (it.key() >= n && !hiddenEntries.contains(it.key()))
            ctx.program.execute(QStringLiteral("DELETE FROM \"765\" WHERE entry_no = ?"), {it.key()});
}

namespace {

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

} // namespace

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

namespace {

// --- 760 and 761: numbered entries of the sheet's tenant, entry e in data
// row e + 1 (one fixed row).

// Entries of the tenant by number: the first record of each.
QHash<int, QVariantList> tenantEntries(RangeContext &ctx, const QString &table)
{
    QHash<int, QVariantList> out;
    auto rs = ctx.program.openRecordset(
        QStringLiteral("SELECT * FROM %1 WHERE tenant_no = ?").arg(db::Database::quoteName(table)), {ctx.tenant()});
    for (; !rs->eof(); rs->moveNext()) {
        const int entry = rs->value(2).toInt();
        if (out.contains(entry))
            continue;
        QVariantList f;
        for (int i = 0; i < rs->fieldCount(); ++i)
            f << rs->value(i);
        out.insert(entry, f);
    }
    return out;
}

constexpr int kNameBytes = 10;

// 760: column 0 the entry, 1 its name, 2-9 eight item codes (positions 4-11;
// unset shows the item text of code 0, a blank code cell stores 0).  An
// entry exists while it has a name: a row without one shows no codes.
const sheet::kit::CodecRef &code760()
{
    static const sheet::kit::CodecRef c = sheet::kit::ItemCode({.unsetShows = 0, .blank = 0});
    return c;
}

} // namespace

void Load760(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    QHash<int, QVariantList> entries;
    Try([&] { entries = tenantEntries(ctx, QStringLiteral("760")); });
    Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    sheet::kit::CodecMemo memo;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int e = r - g.fixedRows();
        Try([&] { g.setTextMatrix(r, 0, QString::number(e)); });
        const auto it = entries.constFind(e);
        if (it == entries.constEnd() || trimmedText(it->value(3)).isEmpty())
            continue;
        Try([&] { g.setTextMatrix(r, 1, trimmedText(it->value(3))); });
        for (int c = g.fixedCols() + 1; c < g.cols(); ++c)
            sheet::kit::ShowCell(ctx, r, c, *code760(), it->value(c + 2), &memo);
    }
}

// A named row is the record of its entry, edited in place (the field the
// sheet does not show stays); a row whose name the user emptied drops its
// entry.  Entries the sheet showed without a name, and the entries beyond
// its rows, stay as they are.
void Save760(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    const int16_t t = ctx.tenant();
    const QHash<int, QVariantList> stored = tenantEntries(ctx, QStringLiteral("760"));
    KeyedTable rows(ctx.program, QStringLiteral("760"), {QStringLiteral("tenant_no"), QStringLiteral("entry_no")},
                    QStringLiteral("tenant_no = ?"), {t});
    const TrimmedTextCodec name(kNameBytes);
    sheet::kit::CodecMemo memo;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int e = r - g.fixedRows();
        const auto it = stored.constFind(e);
        const bool named = it != stored.constEnd() && !trimmedText(it->value(3)).isEmpty();
        if (g.textMatrix(r, 1).trimmed().isEmpty()) {
            if (named)
                ctx.program.execute(QStringLiteral("DELETE FROM \"760\" WHERE tenant_no = ? AND entry_no = ?"), {t, e});
            continue;
        }
        const bool existing = rows.editOrAdd({t, e});
        // A record shown without a name showed no codes either: its codes
        // are read from the cells as typed.
        sheet::kit::StoreCell(ctx, rows.rs(), named, 3, r, 1, name, &memo);
        for (int c = g.fixedCols() + 1; c < g.cols(); ++c) {
            if (existing) {
                sheet::kit::StoreCell(ctx, rows.rs(), named, c + 2, r, c, *code760(), &memo);
                continue;
            }
            // A record the save adds takes the blank value (code 0) of a
            // cell its codec cannot read, never Null.
            auto v = sheet::kit::CellValue(ctx, r, c, *code760(), nullptr, &memo);
            if (!v)
                v = code760()->store(sheet::kit::CellRef{ctx, c}, QString());
            if (v && c + 2 < rows.rs().fieldCount())
                rows.rs().setValue(c + 2, *v);
        }
        rows.update();
    }
}

namespace {

// 761: column 1 an item code ("%" when unset), column 2 a value kept in
// hundredths, column 3 a name; entry r - 1 in row r.
class Code761 final : public sheet::kit::FieldCodec {
public:
    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        if (stored.isNull() || stored.toInt() == 255)
            return QStringLiteral("%");
        return item_->show(cell, stored);
    }
    // Blank stores 0; "%" stores the unset code unless an item carries it.
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        const auto v = item_->store(cell, text);
        if (!v && text == QLatin1String("%"))
            return QVariant(255);
        return v;
    }
    bool fits(db::FieldType type) const override { return item_->fits(type); }

private:
    sheet::kit::CodecRef item_ = sheet::kit::ItemCode({.unsetShows = 0, .blank = 0});
};

// The value in hundredths with two decimals ("23.05" for 2305); a typed
// decimal is read times 100 ("23.5" stores 2350, "23" stores 2300).  On
// country 13 the value is shown and read as it is.  Null shows as 0 does
// ("0.00"), which a blank cell and a record the save adds store.
class Hundredths761 final : public sheet::kit::FieldCodec {
public:
    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        const qlonglong v = stored.isNull() ? 0 : stored.toLongLong();
        if (cell.ctx.state.CountryCode == 13)
            return QString::number(v);
        // The magnitude in unsigned 64 bits, which holds that of the
        // smallest stored number too.
        const qulonglong a = v < 0 ? 0 - qulonglong(v) : qulonglong(v);
        return QStringLiteral("%1%2.%3").arg(v < 0 ? QStringLiteral("-") : QString()).arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0'));
    }
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return QVariant(0);
        if (cell.ctx.state.CountryCode == 13)
            return whole(t);
        const bool negative = t.startsWith(u'-');
        const QString u = negative ? t.mid(1) : t;
        const int dot = u.indexOf(u'.');
        const QString intPart = dot < 0 ? u : u.left(dot);
        QString frac = dot < 0 ? QString() : u.mid(dot + 1);
        if (frac.size() > 2 || !allDigits(intPart) || !allDigits(frac) || (intPart.isEmpty() && frac.isEmpty()))
            return std::nullopt;
        // More than six whole digits is past the field; refused before
        // the hundredths are computed, which could then pass 64 bits.
        if (intPart.size() > 6)
            return std::nullopt;
        frac = frac.leftJustified(2, u'0');
        const qlonglong v = (intPart.isEmpty() ? 0 : intPart.toLongLong()) * 100 + frac.toLongLong();
        if (v > 32767)
            return std::nullopt;
        return QVariant(negative ? -v : v);
    }
    bool fits(db::FieldType type) const override
    {
        return type == db::FieldType::Integer || type == db::FieldType::Long;
    }

private:
    static bool allDigits(const QString &s)
    {
        for (QChar ch : s)
            if (!ch.isDigit() || ch.unicode() > 127)
                return false;
        return true;
    }
    static std::optional<QVariant> whole(const QString &t)
    {
        bool ok = false;
        const int v = t.toInt(&ok);
        if (!ok || v < -32768 || v > 32767)
            return std::nullopt;
        return QVariant(v);
    }
};

struct Cols761 {
    sheet::kit::CodecRef code = std::make_shared<Code761>();
    sheet::kit::CodecRef value = std::make_shared<Hundredths761>();
    sheet::kit::CodecRef name = std::make_shared<TrimmedTextCodec>(kNameBytes);
    // Column c of the sheet: its field position and codec.
    std::pair<int, const sheet::kit::FieldCodec *> at(int c) const
    {
        switch (c) {
        case 1: return {1, code.get()};
        case 2: return {3, value.get()};
        default: return {4, name.get()};
        }
    }
};

const Cols761 &cols761()
{
    static const Cols761 c;
    return c;
}

} // namespace

void Load761(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    QHash<int, QVariantList> entries;
    Try([&] { entries = tenantEntries(ctx, QStringLiteral("761")); });
    Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    sheet::kit::CodecMemo memo;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        Try([&] { g.setTextMatrix(r, 0, QString::number(r)); });
        const auto it = entries.constFind(r - 1);
        for (int c = 1; c <= 3 && c < g.cols(); ++c) {
            const auto [pos, codec] = cols761().at(c);
            sheet::kit::ShowCell(ctx, r, c, *codec, it == entries.constEnd() ? QVariant() : it->value(pos), &memo);
        }
    }
}

// Each row is the record of its entry, edited in place; a row without a
// record gets one once a cell says something else than it showed, so an
// unchanged sheet leaves the table and the other tenant's entries stay.  A
// record the save adds holds code 0 and value 0 where its cells still show
// "%" and "0", and the empty name, never Null.
void Save761(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    const int16_t t = ctx.tenant();
    KeyedTable rows(ctx.program, QStringLiteral("761"), {QStringLiteral("tenant_no"), QStringLiteral("entry_no")},
                    QStringLiteral("tenant_no = ?"), {t});
    sheet::kit::CodecMemo memo;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int e = r - 1;
        const bool existing = rows.seek({t, e});
        QVariantList values;
        std::array<bool, 4> held{};
        bool changed = false;
        for (int c = 1; c <= 3 && c < g.cols(); ++c) {
            const auto [pos, codec] = cols761().at(c);
            const QVariant loaded = existing ? rows.rs().value(pos) : QVariant();
            // A cell nobody changed keeps what its record holds.
            const std::optional<QVariant> kept = sheet::kit::HeldValue(g, r, c, [&](int filled) {
                return existing && filled == r ? std::optional<QVariant>(loaded) : std::nullopt;
            });
            held[static_cast<size_t>(c)] = kept.has_value();
            const auto v = kept ? kept : sheet::kit::CellValue(ctx, r, c, *codec, &loaded, &memo);
            const QVariant next = v ? *v : loaded;
            changed = changed || next != loaded || next.isNull() != loaded.isNull();
            values << next;
        }
        if (!changed)
            continue;
        if (!existing) {
            const QVariant added[] = {0, 0, QString()};
            for (int i = 0; i < values.size(); ++i)
                if (values[i].isNull())
                    values[i] = added[i];
        }
        rows.editOrAdd({t, e});
        for (int c = 1; c <= values.size(); ++c)
            sheet::kit::WriteField(rows.rs(), cols761().at(c).first, values.at(c - 1), held[static_cast<size_t>(c)], g, r);
        rows.update();
    }
}

namespace {

// --- 763: the route table, entry r - 1 in row r: two texts of 16 bytes and
// two ports of table 724 shown as their tenant-1 station numbers.  A port
// that is not set (-32768, Null, 255, or one without a tenant-1 number)
// shows "ALL" in column 3 (empty on the special rows) and "LCR" in column 4.
// The special rows are the last data row and, from version 304, the row
// before it, which then carry the labels "(199) Fail Route" and "(200) No
// Match RT".

constexpr int kText763Bytes = 16;

bool specialRow763(const RangeContext &ctx, int r)
{
    const int last = ctx.grid.rows() - 1;
    return r == last || (r == last - 1 && ctx.state.DbVersion >= 304);
}

QString portText763(RangeContext &ctx, const QVariant &port, const QString &none)
{
    if (port.isNull() || port.toInt() == 255 || port.toInt() == -32768)
        return none;
    const QString station = ctx.stations().stationOf(static_cast<int16_t>(port.toInt()), 0);
    return station.isEmpty() ? none : station;
}

QString noneText763(RangeContext &ctx, int r, int col)
{
    if (col == 4)
        return QStringLiteral("LCR");
    return specialRow763(ctx, r) ? QString() : QStringLiteral("ALL");
}

// A port cell's text for no port: its own none text ("ALL", "LCR") or the
// language's none text, which the cell rules let stand in a cleared cell.
bool namesNoPort763(int col, const QString &text)
{
    return text == QLatin1String(col == 3 ? "ALL" : "LCR") || text == app::GetLangText(10000);
}

} // namespace

void Load763(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    QHash<int, QVariantList> entries;
    Try([&] {
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"763\""));
        entries = sheet::kit::RowsByKey(*rs);
    });
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const auto it = entries.constFind(r - 1);
        const bool found = it != entries.constEnd();
        Try([&] { g.setTextMatrix(r, 0, QString::number(r)); });
        for (int c : {1, 2})
            Try([&] { g.setTextMatrix(r, c, found ? trimmedText(it->value(c + 2)) : QString()); });
        for (int c : {3, 4})
            Try([&] { g.setTextMatrix(r, c, portText763(ctx, found ? it->value(c + 2) : QVariant(), noneText763(ctx, r, c))); });
    }
    if (ctx.state.DbVersion >= 304) {
        if (199 < g.rows())
            Try([&] { g.setTextMatrix(199, 0, QStringLiteral("(199) Fail Route")); });
        if (200 < g.rows())
            Try([&] { g.setTextMatrix(200, 0, QStringLiteral("(200) No Match RT")); });
    }
}

// Each row is the record of its entry, edited in place: the fields the
// sheet does not show stay, and a row without a record gets one once a cell
// says something else than it showed.  "ALL", "LCR", the none text or a
// blank port cell stores -32768; a station number no port carries in
// tenant 1 keeps the stored port.  A record the save adds takes every field from its row (the
// ports -32768 where a cell names none) and 0 in the two numbers the sheet
// does not show, so no field the exchange reads as a number is left Null.
void Save763(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    KeyedTable rows(ctx.program, QStringLiteral("763"), {QStringLiteral("entry_no")});
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int e = r - 1;
        const bool existing = rows.seek({e});
        QVariantList values;   // positions 3 to 6
        std::array<bool, 5> held{};
        bool changed = false;
        for (int c = 1; c <= 4; ++c) {
            const QVariant loaded = existing ? rows.rs().value(c + 2) : QVariant();
            const QString cell = g.textMatrix(r, c);
            QVariant next = loaded;
            // A cell nobody changed keeps what its record holds.
            held[static_cast<size_t>(c)] = sheet::kit::HeldValue(g, r, c, [&](int filled) {
                return existing && filled == r ? std::optional<QVariant>(loaded) : std::nullopt;
            }).has_value();
            if (held[static_cast<size_t>(c)]) {
                // `next` stays the loaded value.
            } else if (c <= 2) {
                if (cell.trimmed() != trimmedText(loaded))
                    next = app::CutByByteLength(cell.trimmed(), kText763Bytes);
            } else if (cell != portText763(ctx, loaded, noneText763(ctx, r, c))) {
                const QString t = cell.trimmed();
                if (t.isEmpty() || namesNoPort763(c, t))
                    next = -32768;
                else if (const auto port = ctx.stations().portOf(t, 0))
                    next = *port;
            }
            changed = changed || next != loaded || next.isNull() != loaded.isNull();
            values << next;
        }
        if (!changed)
            continue;
        if (!existing) {
            for (int c = 1; c <= 4; ++c) {
                QVariant &v = values[c - 1];
                if (v.isNull())
                    v = c <= 2 ? QVariant(app::CutByByteLength(g.textMatrix(r, c).trimmed(), kText763Bytes))
                               : QVariant(-32768);
            }
        }
        rows.editOrAdd({e});
        if (!existing) {
            rows.rs().setValue(1, 0);
            rows.rs().setValue(2, 0);
        }
        for (int i = 0; i < values.size(); ++i)
            sheet::kit::WriteField(rows.rs(), i + 3, values.at(i), held[static_cast<size_t>(i + 1)], g, r);
        rows.update();
    }
}

namespace {

// --- 759: named entries of the exchange, entry r - 1 in row r: a name, six
// members with their kinds (columns 2-13, kind before member) and four item
// codes (columns 14-17).  A member of kind 1 is a station port, of kind 2 a
// station group shown through its pseudo-port, of kind 0 (or unset) none.
// The named rows are stored as entries 0, 1, 2 ... in sheet order; a cell
// that still shows what its row loaded keeps the stored value.

constexpr int kName759Bytes = 16;

const sheet::kit::CodecRef &codec759(int col)
{
    static const sheet::kit::CodecRef kind = sheet::kit::ItemCode({.offset = 30, .unsetShows = 0, .blank = 0});
    static const sheet::kit::CodecRef code14 = sheet::kit::ItemCode({.unsetShows = 0, .blank = 0});
    static const sheet::kit::CodecRef code15 = sheet::kit::ItemCode({.offset = 10, .unsetShows = 0, .blank = 0});
    static const sheet::kit::CodecRef name = std::make_shared<TrimmedTextCodec>(kName759Bytes);
    if (col == 1)
        return name;
    if (col <= 13)
        return kind;
    return col == 14 ? code14 : code15;
}

// Field position of a sheet column: 1 the name, members 2-7, kinds 8-13,
// codes 14-17.
int pos759(int col)
{
    if (col == 1 || col >= 14)
        return col;
    return col % 2 == 0 ? 8 + (col - 2) / 2 : 2 + (col - 3) / 2;
}

bool kindHasMember(const QVariant &kind) { return !kind.isNull() && (kind.toInt() == 1 || kind.toInt() == 2); }
bool groupKind759(const QVariant &kind) { return !kind.isNull() && kind.toInt() == 2; }

// The pseudo-port of group g is g + base, where 759 has bases of its own:
// 672 on system kinds 30-33 and 1512 on every other kind, whatever base the
// other member lists use.  A group member may therefore be negative.
int groupBase759(int16_t systemKind) { return systemKind >= 30 && systemKind <= 33 ? 672 : 1512; }

QString memberText759(RangeContext &ctx, const QVariant &kind, const QVariant &member)
{
    if (!kindHasMember(kind) || member.isNull() || member.toInt() == -32768)
        return {};
    const int base = groupKind759(kind) ? groupBase759(ctx.state.SystemKind) : 0;
    const auto port = (StoredNumber(member) + base).to<int>();
    if (!port || *port < -32767 || *port > 32767)
        return {};
    QString t;
    Try([&] { t = sheet::kit::PortStationText(ctx, *port); });
    return t;
}

// The member value of a station number under the kind; nullopt for a number
// no port of the tenant carries.
std::optional<int> memberValue759(RangeContext &ctx, const QVariant &kind, const QString &station)
{
    const int16_t port = sheet::kit::StationPort(ctx, station);
    if (port == app::NoPort)
        return std::nullopt;
    const int v = port - (groupKind759(kind) ? groupBase759(ctx.state.SystemKind) : 0);
    if (v < -32767 || v > 32767)
        return std::nullopt;
    return v;
}

QHash<int, QVariantList> entries759(RangeContext &ctx)
{
    QHash<int, QVariantList> out;
    auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"759\""));
    for (; !rs->eof(); rs->moveNext()) {
        const int e = rs->value(0).toInt();
        if (out.contains(e))
            continue;
        QVariantList f;
        for (int i = 0; i < rs->fieldCount(); ++i)
            f << rs->value(i);
        out.insert(e, f);
    }
    return out;
}

} // namespace

void Load759(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    QHash<int, QVariantList> entries;
    Try([&] { entries = entries759(ctx); });
    Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    sheet::kit::CodecMemo memo;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        Try([&] { g.setTextMatrix(r, 0, QString::number(r)); });
        const auto it = entries.constFind(r - 1);
        if (it == entries.constEnd()) {
            for (int c = 14; c <= 17 && c < g.cols(); ++c)
                sheet::kit::ShowCell(ctx, r, c, *codec759(c), QVariant(), &memo);
            continue;
        }
        for (int c = 1; c <= 17 && c < g.cols(); ++c) {
            if (c >= 3 && c <= 13 && c % 2 == 1) {
                const QString t = memberText759(ctx, it->value(pos759(c - 1)), it->value(pos759(c)));
                Try([&] { g.setTextMatrix(r, c, t); });
            } else {
                sheet::kit::ShowCell(ctx, r, c, *codec759(c), it->value(pos759(c)), &memo);
            }
        }
    }
}

void Save759(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    const QHash<int, QVariantList> stored = entries759(ctx);
    KeyedTable rows(ctx.program, QStringLiteral("759"), {QStringLiteral("entry_no")});
    sheet::kit::CodecMemo memo;
    // With no name on the sheet the first row is kept as one blank entry,
    // from what its cells show (an entry loaded there without a name stays
    // as it is).
    bool named = false;
    for (int r = g.fixedRows(); r < g.rows() && !named; ++r)
        named = !g.textMatrix(r, 1).trimmed().isEmpty();
    sheet::kit::StoredRows placed(g);
    int n = 0;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        if (g.textMatrix(r, 1).trimmed().isEmpty() && (named || r != g.fixedRows())) {
            placed.at(r, -1);
            continue;
        }
        placed.at(r, n + g.fixedRows());
        // The entry the row was filled from, wherever an earlier save of the
        // open sheet has moved its record since.
        const int record = sheet::kit::RecordRow(g, r);
        // A row that stands for no record finds none, not an entry -1.
        const auto it = sheet::kit::RecordAt(stored, record, g.fixedRows());
        const bool had = it != stored.constEnd();
        // Positions 1-17 from the row's cells, against what the row loaded.
        QVariantList f(18);
        for (int c = 1; c <= 17; ++c) {
            if (c >= 3 && c <= 13 && c % 2 == 1)
                continue;
            const QVariant loaded = had ? it->value(pos759(c)) : QVariant();
            const auto v = sheet::kit::CellValue(ctx, r, c, *codec759(c), had ? &loaded : nullptr, &memo);
            f[pos759(c)] = v ? *v : loaded;
        }
        for (int c = 3; c <= 13; c += 2) {
            const QVariant kind = f[pos759(c - 1)];
            const QVariant loadedKind = had ? it->value(pos759(c - 1)) : QVariant();
            const QVariant loaded = had ? it->value(pos759(c)) : QVariant();
            const QString cell = g.textMatrix(r, c).trimmed();
            QVariant v = loaded;
            if (!had || cell != memberText759(ctx, loadedKind, loaded) || kind != loadedKind) {
                if (!kindHasMember(kind) || cell.isEmpty())
                    v = -32768;
                else if (const auto m = memberValue759(ctx, kind, cell))
                    v = *m;
                else if (kind != loadedKind || !had)
                    v = -32768;   // the old value meant another kind
            }
            f[pos759(c)] = v.isNull() && !had ? QVariant(-32768) : v;
        }
        // The blank entry's name is an empty text (a Null one loaded stays).
        if (!named && f[1].isNull() && !(had && it->value(1).isNull()))
            f[1] = QString();
        // A field whose cells nobody changed keeps the value of the record
        // the row was filled from, wherever the row's entry goes now; a
        // member counts as changed with its kind.
        std::array<bool, 18> held{};
        auto heldBy = [&](int pos) {
            return [&stored, &g, pos](int filled) -> std::optional<QVariant> {
                const auto from = sheet::kit::RecordAt(stored, filled, g.fixedRows());
                return from == stored.constEnd() ? std::nullopt : std::optional<QVariant>(from->value(pos));
            };
        };
        for (int c = 1; c <= 17; ++c) {
            const int pos = pos759(c);
            const bool member = c >= 3 && c <= 13 && c % 2 == 1;
            if (member && g.cellChanged(r, c - 1))
                continue;
            if (const std::optional<QVariant> v = sheet::kit::HeldValue(g, r, c, heldBy(pos))) {
                f[pos] = *v;
                held[static_cast<size_t>(pos)] = true;
            }
        }
        bool same = had && record - g.fixedRows() == n;
        for (int i = 1; same && i <= 17; ++i)
            same = f[i] == it->value(i) && f[i].isNull() == it->value(i).isNull();
        if (!same) {
            rows.editOrAdd({n});
            for (int i = 1; i <= 17; ++i)
                sheet::kit::WriteField(rows.rs(), i, f[i], held[static_cast<size_t>(i)], g, r);
            rows.update();
        }
        ++n;
    }
    placed.commit(ctx);
    // A sheet without data rows still leaves the table its blank entry.
    if (n == 0) {
        if (!stored.contains(0)) {
            rows.editOrAdd({0});
            rows.rs().setValue(1, QString());
            for (int i = 2; i <= 17; ++i)
                rows.rs().setValue(i, i <= 7 ? -32768 : 0);
            rows.update();
        }
        n = 1;
    }
    // The entries after the written ones go, but for those beyond the
    // sheet's rows, which it never showed.
    const int shown = g.rows() - g.fixedRows();
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
        if (it.key() >= n && it.key() < shown)
            ctx.program.execute(QStringLiteral("DELETE FROM \"759\" WHERE entry_no = ?"), {it.key()});
}

namespace {

// --- What a typed cell of the entry sheets stores, by the codecs and readings
// of the savers above.

using sheet::kit::CheckCodecText;
using sheet::kit::CheckTextAt;
using sheet::kit::FnCodec;
using sheet::kit::StoreFault;
using sheet::kit::StoreVerdict;

// A text cut to `bytes` when stored, shown trimmed.
std::optional<StoreVerdict> checkText(RangeContext &ctx, int col, const QString &table, int pos, int bytes,
                                      const QString &text)
{
    const TrimmedTextCodec codec(bytes);
    return CheckTextAt(ctx, col, table, pos, &codec, nullptr, text);
}

// Whether the save stores row `row`: a named row, or the first row of a
// sheet without names (the table's blank entry).
bool keptBySave759(const grid::SheetGrid &g, int row)
{
    if (!g.textMatrix(row, 1).trimmed().isEmpty())
        return true;
    if (row != g.fixedRows())
        return false;
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        if (!g.textMatrix(r, 1).trimmed().isEmpty())
            return false;
    return true;
}

// 759: a member is a station number read under the kind its kind cell
// gives; the other cells through their codecs.
std::optional<StoreVerdict> store759(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || col < 1 || col > 17)
        return std::nullopt;
    // A member or kind emptied in a row the save leaves out (no name, and
    // not the one blank entry of a sheet without names) that shows nothing
    // else shows nothing, as the row reopens, not the none text of a value
    // never stored.  (A row that still shows values tells the user.)
    if (col >= 2 && col <= 13 && text.trimmed().isEmpty() && !keptBySave759(ctx.grid, row)) {
        bool showsValues = false;
        for (int c = 2; c < ctx.grid.cols() && !showsValues; ++c)
            showsValues = c != col && !ctx.grid.textMatrix(row, c).trimmed().isEmpty();
        if (!showsValues)
            return StoreVerdict::kept(QString());
    }
    if (col < 3 || col > 13 || col % 2 == 0)
        return CheckTextAt(ctx, col, QStringLiteral("759"), pos759(col), codec759(col).get(), nullptr, text);
    const auto kind = codec759(col - 1)->store(CellRef{ctx, col - 1}, ctx.grid.textMatrix(row, col - 1).trimmed());
    const QVariant k = kind.value_or(QVariant());
    const FnCodec member([k](const CellRef &c, const QVariant &v) { return memberText759(c.ctx, k, v); },
                         [k](const CellRef &c, const QString &t) -> std::optional<QVariant> {
                             const auto v = kindHasMember(k) ? memberValue759(c.ctx, k, t) : std::nullopt;
                             return v ? std::optional<QVariant>(*v) : std::nullopt;
                         },
                         {StoreFault::UnknownStation});
    return CheckTextAt(ctx, col, QStringLiteral("759"), pos759(col), &member, nullptr, text);
}

std::optional<StoreVerdict> store760(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || col < 1)
        return std::nullopt;
    if (col == 1)
        return checkText(ctx, col, QStringLiteral("760"), 3, kNameBytes, text);
    return CheckTextAt(ctx, col, QStringLiteral("760"), col + 2, code760().get(), nullptr, text);
}

std::optional<StoreVerdict> store761(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || col < 1 || col > 3)
        return std::nullopt;
    const auto [pos, codec] = cols761().at(col);
    return CheckTextAt(ctx, col, QStringLiteral("761"), pos, codec, nullptr, text);
}

std::optional<StoreVerdict> store762(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || col != 2)
        return std::nullopt;
    return CheckTextAt(ctx, col, QStringLiteral("762"), 2, value762().get(), nullptr, text);
}

// 763: two texts and two ports; a port cell takes a none text, a blank, or
// a station number of tenant 1.
std::optional<StoreVerdict> store763(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || col < 1 || col > 4)
        return std::nullopt;
    if (col <= 2)
        return checkText(ctx, col, QStringLiteral("763"), col + 2, kText763Bytes, text);
    const QString none = noneText763(ctx, row, col);
    const FnCodec port([none](const CellRef &c, const QVariant &v) { return portText763(c.ctx, v, none); },
                       [col](const CellRef &c, const QString &t) -> std::optional<QVariant> {
                           if (namesNoPort763(col, t))
                               return -32768;
                           const auto p = c.ctx.stations().portOf(t, 0);
                           return p ? std::optional<QVariant>(*p) : std::nullopt;
                       },
                       {StoreFault::UnknownStation});
    return CheckTextAt(ctx, col, QStringLiteral("763"), col + 2, &port, nullptr, text);
}

std::optional<StoreVerdict> storeEntryText(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || col != 1)
        return std::nullopt;
    return checkText(ctx, col, QString::number(ctx.mmc()), 1, kEntryTextBytes, text);
}

const bool stores759 = sheet::kit::RegisterCellStore(759, store759);
// The save keeps only the named rows of 759: a value typed into a row
// without a name is refused rather than lost, and a cell emptied there
// while the row still shows values tells the user the row is not saved;
// the table's rules do the rest.
const bool rules759 = sheet::kit::RegisterProgramRules(759, rules750::Rules759({.afterEdit = [](sheet::EditContext &ctx, int row, int col) {
    if (sheet::edit::Cell(ctx, row, col).isEmpty()) {
        sheet::TellClearedWithoutName(ctx, row, col, 1, ctx.grid().fixedRows());
        return false;
    }
    return sheet::RefuseWithoutName(ctx, row, col, 1, ctx.grid().fixedRows());
}}));
const bool stores760 = sheet::kit::RegisterCellStore(760, store760);
const bool stores761 = sheet::kit::RegisterCellStore(761, store761);
const bool stores762 = sheet::kit::RegisterCellStore(762, store762);
const bool stores763 = sheet::kit::RegisterCellStore(763, store763);
const bool stores764 = sheet::kit::RegisterCellStore(764, storeEntryText);
const bool stores765 = sheet::kit::RegisterCellStore(765, storeEntryText);
const bool window761 = sheet::kit::RegisterWindowFacts(
    761, {.hintLine = QStringLiteral(" in [Tax Value] field, Avariable input value is only numeric data.")
                    + QStringLiteral("    (ex, 11.11% -> 1111, 11% -> 1100)")});

} // namespace

} // namespace dravin::programs::f750
