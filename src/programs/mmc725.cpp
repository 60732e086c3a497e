#include "programs/mmc725.h"
#include "programs/mmc700_rules.h"
#include "programs/mmc700_list.h"

#include "sheet/kit/cells.h"
#include "sheet/kit/keyed.h"

#include "core/language.h"
#include "core/numformat.h"
#include "core/storednumber.h"
#include "platform/settings/numeric.h"
#include "sheet/kit/codecs.h"

#include <QHash>
#include <cmath>
#include <optional>

namespace dravin::programs {

using sheet::kit::KeyedTable;
using sheet::kit::RangeContext;
using sheet::kit::StoreFault;
using sheet::kit::StoreVerdict;
using sheet::kit::Try;

namespace {

// A stored option that holds nothing: Null, 255, or a blank text.
bool unset(const QVariant &v)
{
    if (v.isNull())
        return true;
    const QString t = v.toString().trimmed();
    return t.isEmpty() || t == QLatin1String("255");
}

QString itemText(RangeContext &ctx, int id)
{
    if (!ctx.items || id < -32768 || id > 32767)
        return {};
    return app::GetItemText(*ctx.items, static_cast<int16_t>(id));
}

// The id of the first applicable item carrying the text; none when no item
// carries it (the field then keeps what it holds, so that no made-up code
// is stored).
std::optional<int> itemId(RangeContext &ctx, const QString &text)
{
    if (!ctx.items || !sheet::kit::FindApplicable(*ctx.items, QStringLiteral("text = ?"), {text}))
        return std::nullopt;
    return ctx.items->value(1).toInt();
}

QString defaultText(RangeContext &ctx, int row)
{
    return ctx.defaults ? app::GetDefaultText(*ctx.defaults, static_cast<int16_t>(row), 1, 1, false) : QString();
}

// The leading number of a text, 0 when it has none; halves go to the even
// neighbour.
qlonglong numberOf(const QString &text) { return static_cast<qlonglong>(std::nearbyint(NumericValue(text))); }

// The number a typed text stores: only a text that is a number (a text
// without one would store 0).
std::optional<QVariant> typedNumber(const QString &text)
{
    bool ok = false;
    text.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return numberOf(text);
}

// The tenant's record, or none.
struct TenantRecord {
    bool found = false;
    QVariantList fields;
};

TenantRecord tenantRecord(RangeContext &ctx, const QString &table)
{
    TenantRecord rec;
    auto rs = ctx.program.openRecordset(
        QStringLiteral("SELECT * FROM %1 WHERE tenant_no = ?").arg(db::Database::quoteName(table)), {ctx.tenant()});
    if (rs->eof())
        return rec;
    rec.found = true;
    for (int i = 0; i < rs->fieldCount(); ++i)
        rec.fields << rs->value(i);
    return rec;
}

bool isNumberRow725(int r) { return r == 2 || r == 14 || r == 21 || r == 22; }

QString shown725(RangeContext &ctx, int r, const QVariant &v)
{
    if (unset(v))
        return defaultText(ctx, r);
    if (isNumberRow725(r) || r == 12)
        return v.toString();
    if (r == 20)
        return sheet::kit::ItemCodeText(ctx, v, 10);
    return itemText(ctx, v.toInt());
}

// The value a non-blank option text of row r stores; nullopt for an item
// text no item carries (the field keeps its value).
std::optional<QVariant> value725(RangeContext &ctx, int r, const QString &c)
{
    if (r == 2 || r == 14 || r == 21 || r == 22)
        return numberOf(c);
    if (r == 12)
        return app::CutByByteLength(c, 16);
    if (const auto id = itemId(ctx, c))
        return *id - (r == 20 ? 10 : 0);
    return std::nullopt;
}

// What a blank option of row r stores: the number of the row's default text
// (rows 2 and 14), the default text itself (row 12), else code 0.
QVariant blank725(RangeContext &ctx, int r)
{
    if (r == 2 || r == 14)
        return numberOf(defaultText(ctx, r));
    if (r == 12)
        return defaultText(ctx, r);
    return 0;
}

// Rows a site does not use: they keep their texts and are saved as shown.
void hideRows725(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    const int16_t kind = ctx.state.SystemKind;
    const int16_t country = ctx.state.CountryCode;
    auto hide = [&g](int r) {
        if (r < g.rows())
            Try([&] { g.setRowHeight(r, 0); });
    };
    Try([&] { g.setRowHeightMin(0); });
    if (country != 0) {
        hide(13);
        hide(22);
    }
    const bool extended = kind == 3 || kind == 4 || kind == 7 || kind == 8 || kind == 11 || kind == 12 || kind == 15 ||
                          kind == 16 || kind == 32 || kind == 33 || kind == 36 || kind == 37;
    if (!extended) {
        for (int r : {18, 19, 20, 21})
            hide(r);
    } else {
        if (country != 13)
            hide(18);
        if (country != 13 && country != 1)
            hide(19);
    }
    if ((kind >= 1 && kind <= 4) || (kind >= 9 && kind <= 29))
        hide(17);
    if (kind >= 17 && kind <= 29) {
        hide(15);
        hide(16);
    }
    if (country == 1)
        hide(23);
}

// The first text row of 726 and 7261.
int firstTextRow(int16_t kind) { return kind == 17 || kind == 18 ? 5 : 6; }

QString shown726(RangeContext &ctx, int r, const QVariant &v, int T)
{
    if (unset(v))
        return r < T ? defaultText(ctx, r) : QString();
    if (r < T)
        return itemText(ctx, v.toInt());
    return v.toString().trimmed();
}

// The value a non-blank text of row r of 726 or 7261 stores: an item's id
// above the text rows, the text itself below; nullopt for an item text no
// item carries.
std::optional<QVariant> value726(RangeContext &ctx, int r, int T, const QString &c)
{
    if (r >= T)
        return c;
    if (const auto id = itemId(ctx, c))
        return *id;
    return std::nullopt;
}

// What a blank row of 726 or 7261 stores: code 0 above the text rows, no
// text below.
QVariant blank726(int r, int T) { return r < T ? QVariant(0) : QVariant(); }

QString rateText(int col, const QVariant &v)
{
    if (v.isNull() || v.toInt() == -32768)
        return col == 5 ? QStringLiteral("100") : QString();
    return v.toString();
}

bool given(const QVariant &v) { return !v.isNull() && v.toInt() != 255; }

// The value of 729 that a blank rate cell stores: no value.
constexpr int kNoRate729 = -32768;

} // namespace

// --- 725: one record per tenant, one option per row.

void LoadTenantOptions725(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    TenantRecord rec;
    Try([&] { rec = tenantRecord(ctx, QStringLiteral("725")); });
    Try([&] { g.clear(grid::ClearWhere::Scrollable); });
    Try([&] {
        g.select(1, 0, g.rows() - 1, 0);
        g.setFillStyle(grid::FillStyle::Repeat);
        g.setCellAlignment(grid::Align::LeftCenter);
        g.setFillStyle(grid::FillStyle::Single);
    });
    if (!rec.found) {
        for (int r = g.fixedRows(); r < g.rows(); ++r)
            Try([&] { g.setTextMatrix(r, 1, defaultText(ctx, r)); });
    } else {
        for (int r = 1; r < g.rows(); ++r)
            Try([&] { g.setTextMatrix(r, 1, shown725(ctx, r, rec.fields.value(r))); });
    }
    hideRows725(ctx);
}

// The tenant's record is edited in place: a row whose cell still shows what
// its stored value shows keeps that value; fields beyond the sheet's rows
// keep theirs.  A tenant without a record gets one from the sheet.
void SaveTenantOptions725(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    const TenantRecord old = tenantRecord(ctx, QStringLiteral("725"));
    KeyedTable rec(ctx.program, QStringLiteral("725"), {QStringLiteral("tenant_no")}, QStringLiteral("tenant_no = ?"),
                   {ctx.tenant()});
    rec.editOrAdd({ctx.tenant()});
    for (int r = g.fixedRows(); r < g.rows() && r < rec.rs().fieldCount(); ++r) {
        const QString cell = g.textMatrix(r, 1);
        if (old.found && cell == shown725(ctx, r, old.fields.value(r)))
            continue;
        const QString c = cell.trimmed();
        QVariant v;
        if (c.isEmpty())
            v = blank725(ctx, r);
        else if (const auto typed = value725(ctx, r, c))
            v = *typed;
        else
            continue;
        rec.rs().setValue(r, v);
    }
    rec.update();
}

// --- 726 and 7261: item rows, then text rows, one record per tenant.

void LoadOptionLists726(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    const int16_t kind = ctx.state.SystemKind;
    const int T = firstTextRow(kind);
    TenantRecord rec;
    Try([&] { rec = tenantRecord(ctx, QString::number(ctx.mmc())); });
    Try([&] { g.clear(grid::ClearWhere::Scrollable); });
    Try([&] {
        g.select(g.fixedRows(), 0, g.rows() - 1, 1);
        g.setFillStyle(grid::FillStyle::Repeat);
        g.setCellAlignment(grid::Align::LeftCenter);
        g.setFillStyle(grid::FillStyle::Single);
    });
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        Try([&] { g.setTextMatrix(r, 2, rec.found ? shown726(ctx, r, rec.fields.value(r), T) : defaultText(ctx, r)); });
    if (kind >= 17 && kind <= 29) {
        Try([&] { g.setRowHeightMin(0); });
        if (kind != 17 && kind != 18)
            for (int r : {5, 15})
                if (r < g.rows())
                    Try([&] { g.setRowHeight(r, 0); });
    }
}

void SaveOptionLists726(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    const QString table = QString::number(ctx.mmc());
    const int T = firstTextRow(ctx.state.SystemKind);
    const TenantRecord old = tenantRecord(ctx, table);
    KeyedTable rec(ctx.program, table, {QStringLiteral("tenant_no")}, QStringLiteral("tenant_no = ?"), {ctx.tenant()});
    rec.editOrAdd({ctx.tenant()});
    for (int r = g.fixedRows(); r < g.rows() && r < rec.rs().fieldCount(); ++r) {
        const QString cell = g.textMatrix(r, 2);
        if (old.found && cell == shown726(ctx, r, old.fields.value(r), T))
            continue;
        const QString c = cell.trimmed();
        if (c.isEmpty())
            rec.rs().setValue(r, blank726(r, T));
        else if (const auto v = value726(ctx, r, T, c))
            rec.rs().setValue(r, *v);
    }
    rec.update();
}

// --- 727: read only.

QString CardDateText(const QVariant &year, const QVariant &month, const QVariant &day)
{
    QString t;
    if (!given(year))
        t = QStringLiteral("- ");
    else
        t = (StoredNumber(year) + (StoredNumber(year) > 80 ? 1900 : 2000)).text() + QStringLiteral(" - ");
    t += given(month) ? QString::number(month.toInt()) + QStringLiteral(" - ") : QStringLiteral("?? - ");
    if (given(day))
        t += QString::number(day.toInt());
    return t;
}

QString CardVersionText(const QVariant &prefix, const QVariant &major, const QVariant &minor)
{
    QString t = prefix.isNull() ? QString() : prefix.toString().trimmed();
    if (given(major))
        t += u' ' + QString::number(major.toInt());
    if (given(minor)) {
        const int n = minor.toInt();
        t += (n < 10 ? QStringLiteral(".0") : QStringLiteral(".")) + QString::number(n);
    }
    return t;
}

void LoadCardVersions727(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    std::unique_ptr<db::Recordset> rs;
    Try([&] { rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM 727 ORDER BY [index]")); });
    Try([&] { g.clear(grid::ClearWhere::Scrollable); });
    int r = g.fixedRows();
    if (rs && rs->recordCount() > 0) {
        Try([&] { g.setRows(g.fixedRows() + rs->recordCount()); });
        for (; !rs->eof(); rs->moveNext()) {
            const QVariant index = rs->value(0);
            if (!given(index))
                continue;
            const int i = index.toInt();
            Try([&] { g.setTextMatrix(r, 0, QString::number(i)); });
            Try([&] {
                const char *label = i == 0 ? "SYSTEM" : i == 6 ? "BRI" : i == 18 ? "Quillo400-AP" : i == 19 ? "Quillo400-SP" : "";
                g.setTextMatrix(r, 1, QString::fromLatin1(label));
            });
            Try([&] { g.setTextMatrix(r, 2, CardDateText(rs->value(2), rs->value(3), rs->value(4))); });
            Try([&] { g.setTextMatrix(r, 3, CardVersionText(rs->value(7), rs->value(5), rs->value(6))); });
            ++r;
        }
    }
    Try([&] { g.setRows(r); });
    Try([&] {
        for (int c = g.fixedCols(); c < g.cols(); ++c)
            g.setColAlignment(c, grid::Align::LeftCenter);
        g.select(0, g.fixedCols(), 0, g.cols() - 1);
        g.setFillStyle(grid::FillStyle::Repeat);
        g.setCellAlignment(grid::Align::CenterCenter);
        g.setFillStyle(grid::FillStyle::Single);
        g.select(0, 0);
    });
}

// --- 728: one list for the exchange, renumbered on save.

void LoadTranslations728(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    QHash<int, std::pair<QVariant, QVariant>> entries;
    Try([&] {
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM 728"));
        for (; !rs->eof(); rs->moveNext())
            if (!entries.contains(rs->value(0).toInt()))
                entries.insert(rs->value(0).toInt(), {rs->value(1), rs->value(2)});
    });
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        Try([&] { g.setTextMatrix(r, 0, QString::number(r)); });
        const auto it = entries.constFind(r - 1);
        for (int c : {1, 2})
            Try([&] {
                const QVariant v = it == entries.constEnd() ? QVariant() : (c == 1 ? it->first : it->second);
                g.setTextMatrix(r, c, v.isNull() ? QString() : v.toString().trimmed());
            });
    }
}

// The filled rows become entries 0, 1, 2 ... in sheet order; the entries
// after them go.  A sheet without entries leaves entry 0 with neither
// number nor name.  A cell nobody changed since the fill keeps the value of
// the entry its row was filled from, wherever the row's entry is now: a
// text longer than its field's width that another program wrote moves with
// its record as stored.  A changed cell stores what it shows, cut to its
// width; a value already held by the entry is not written again.
void SaveTranslations728(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    QHash<int, QVariantList> stored;
    {
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM 728"));
        for (; !rs->eof(); rs->moveNext())
            if (!stored.contains(rs->value(0).toInt()))
                stored.insert(rs->value(0).toInt(), {rs->value(0), rs->value(1), rs->value(2)});
    }
    auto shown = [](const QVariant &v) { return v.isNull() ? QString() : v.toString().trimmed(); };
    KeyedTable rows(ctx.program, QStringLiteral("728"), {QStringLiteral("entry_no")});
    sheet::kit::StoredRows placed(g);
    int n = 0;
    struct Field {
        QVariant value;
        bool held = false;
    };
    auto write = [&](const Field &number, const Field &name, int r) {
        const bool existing = rows.editOrAdd({n});
        const std::pair<int, const Field *> fields[] = {{1, &number}, {2, &name}};
        for (const auto &[pos, field] : fields) {
            const QVariant had = existing ? rows.rs().value(pos) : QVariant();
            if (!existing || had.isNull() != field->value.isNull() || had != field->value)
                sheet::kit::WriteField(rows.rs(), pos, field->value, field->held, g, r);
        }
        rows.update();
        ++n;
    };
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const QString a = g.textMatrix(r, 1).trimmed();
        const QString b = g.textMatrix(r, 2).trimmed();
        if (a.isEmpty() && b.isEmpty()) {
            placed.at(r, -1);
            continue;
        }
        placed.at(r, n + g.fixedRows());
        // The entry the row was filled from, wherever an earlier save of the
        // open sheet has moved its record since.
        const int record = sheet::kit::RecordRow(g, r);
        const auto it = sheet::kit::RecordAt(stored, record, g.fixedRows());
        const bool had = it != stored.constEnd();
        auto field = [&](int col, const QString &text, int bytes) {
            const std::optional<QVariant> held = sheet::kit::HeldValue(g, r, col, [&](int filled) {
                const auto from = sheet::kit::RecordAt(stored, filled, g.fixedRows());
                return from == stored.constEnd() ? std::nullopt : std::optional<QVariant>(from->value(col));
            });
            if (held)
                return Field{*held, true};
            if (had && shown(it->value(col)) == text)
                return Field{it->value(col), false};
            return Field{text.isEmpty() ? QVariant() : QVariant(app::CutByByteLength(text, bytes)), false};
        };
        write(field(1, a, 14), field(2, b, 16), r);
    }
    placed.commit(ctx);
    if (n == 0)
        write({}, {}, g.fixedRows());
    ctx.program.execute(QStringLiteral("DELETE FROM 728 WHERE entry_no < 0 OR entry_no >= ?"), {n});
}

// --- 729: the rates of a tenant, one record per rate row.

void LoadRates729(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    QHash<int, QVariantList> rates;
    Try([&] {
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM 729 WHERE tenant_no = ?"), {ctx.tenant()});
        for (; !rs->eof(); rs->moveNext()) {
            const int rate = rs->value(1).toInt();
            if (rates.contains(rate))
                continue;
            QVariantList f;
            for (int i = 0; i < rs->fieldCount(); ++i)
                f << rs->value(i);
            rates.insert(rate, f);
        }
    });
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        Try([&] { g.setTextMatrix(r, 0, QString::number(r - 1)); });
        const auto it = rates.constFind(r - 2);
        for (int c = g.fixedCols(); c < g.cols(); ++c)
            Try([&] { g.setTextMatrix(r, c, rateText(c, it == rates.constEnd() ? QVariant() : it->value(c + 1))); });
    }
}

// Every rate row of the sheet has its record after a save; a cell that still
// shows its stored value keeps it, and the tenant's rates beyond the sheet go.
void SaveRates729(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    const int16_t t = ctx.tenant();
    KeyedTable rows(ctx.program, QStringLiteral("729"), {QStringLiteral("tenant_no"), QStringLiteral("rate")},
                    QStringLiteral("tenant_no = ?"), {t});
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const bool existed = rows.editOrAdd({t, r - 2});
        for (int c = g.fixedCols(); c < g.cols() && c + 1 < rows.rs().fieldCount(); ++c) {
            const QString cell = g.textMatrix(r, c);
            if (existed && cell == rateText(c, rows.rs().value(c + 1)))
                continue;
            const QString text = cell.trimmed();
            rows.rs().setValue(c + 1, text.isEmpty() ? kNoRate729 : numberOf(text));
        }
        rows.update();
    }
    ctx.program.execute(QStringLiteral("DELETE FROM 729 WHERE tenant_no = ? AND (rate < 0 OR rate >= ?)"),
                        {t, g.rows() - g.fixedRows()});
}

namespace {

// What a typed option, item text, translation or rate can store is what the
// saves above write; a cell that still shows its stored value is not asked.
// A cleared option, item row or rate shows what its blank stores (the
// default text of 725, 0's item text, 100 in 729's column 5).
std::optional<StoreVerdict> store725(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || col != 1)
        return std::nullopt;
    const bool number = isNumberRow725(row);
    const list700::Cell cell = list700::ValueCell(
        1, row, [row](RangeContext &c, const QVariant &v) { return shown725(c, row, v); },
        [row, number](RangeContext &c, const QString &t) -> std::optional<QVariant> {
            if (t.isEmpty())
                return blank725(c, row);
            return number ? typedNumber(t) : value725(c, row, t);
        },
        number ? sheet::kit::StoreRefusal{StoreFault::Range, 0, 254} : sheet::kit::StoreRefusal{StoreFault::NotInList});
    return list700::CheckCell(ctx, QStringLiteral("725"), cell, {}, text);
}

std::optional<StoreVerdict> store726(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || col != 2)
        return std::nullopt;
    const int T = firstTextRow(ctx.state.SystemKind);
    const list700::Cell cell = list700::ValueCell(
        2, row, [row, T](RangeContext &c, const QVariant &v) { return shown726(c, row, v, T); },
        [row, T](RangeContext &c, const QString &t) -> std::optional<QVariant> {
            if (t.isEmpty())
                return blank726(row, T);
            return value726(c, row, T, t);
        },
        row < T ? sheet::kit::StoreRefusal{StoreFault::NotInList} : sheet::kit::StoreRefusal{});
    return list700::CheckCell(ctx, QString::number(ctx.mmc()), cell, {}, text);
}

std::optional<StoreVerdict> store728(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || (col != 1 && col != 2))
        return std::nullopt;
    return list700::CheckCell(ctx, QStringLiteral("728"), list700::TextCell(col, col, col == 1 ? 14 : 16), {}, text);
}

std::optional<StoreVerdict> store729(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || col < ctx.grid.fixedCols())
        return std::nullopt;
    const list700::Cell cell = list700::ValueCell(
        col, col + 1, [col](RangeContext &, const QVariant &v) { return rateText(col, v); },
        [](RangeContext &, const QString &t) -> std::optional<QVariant> {
            if (t.isEmpty())
                return kNoRate729;
            return typedNumber(t);
        },
        {StoreFault::Range, -32767, 32767});
    return list700::CheckCell(ctx, QStringLiteral("729"), cell, {}, text);
}

const bool stores725 = sheet::kit::RegisterCellStore(725, store725);
const bool stores726 = sheet::kit::RegisterCellStore(726, store726);
const bool stores7261 = sheet::kit::RegisterCellStore(7261, store726);
const bool rules725 = sheet::kit::RegisterProgramRules(725, rules700::Rules725());
const bool rules726 = sheet::kit::RegisterProgramRules(726, rules700::Rules726());
const bool rules727 = sheet::kit::RegisterProgramRules(727, rules700::Rules727());
const bool rules728 = sheet::kit::RegisterProgramRules(728, rules700::Rules728());
const bool stores728 = sheet::kit::RegisterCellStore(728, store728);
const bool stores729 = sheet::kit::RegisterCellStore(729, store729);

} // namespace

} // namespace dravin::programs
