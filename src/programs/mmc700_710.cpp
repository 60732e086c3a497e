// Programs 710-719, 7131 and 7141 (the procedures of 710).
#include "programs/mmc700.h"
#include "programs/mmc700_rules.h"
#include "programs/mmc700_list.h"

#include "sheet/kit/keyed.h"
#include "sheet/kit/program.h"
#include "sheet/portrows.h"

#include "core/language.h"
#include "core/numformat.h"
#include "platform/settings/numeric.h"
#include "core/storednumber.h"
#include "sheet/kit/codecs.h"

#include <memory>
#include <optional>

namespace dravin::programs {

using namespace list700;
using sheet::kit::KeyedTable;
using sheet::kit::Try;

namespace {

bool smallKind(const RangeContext &ctx) { return ctx.state.SystemKind == 17 || ctx.state.SystemKind == 18; }

EntryList tenantList(RangeContext &ctx, const QString &table)
{
    EntryList l;
    l.table = table;
    l.scopeFields = {QStringLiteral("tenant_no")};
    l.scopeValues = {ctx.tenant()};
    return l;
}

// --- 710: digit entries, packed.

EntryList list710(RangeContext &ctx)
{
    EntryList l = tenantList(ctx, QStringLiteral("710"));
    l.packed = true;
    l.emptyPos = -1;
    l.cells = {TextCell(1, 2, 10, false), NumberCell(2, 3), NumberCell(3, 4, smallKind(ctx) ? 0 : 1)};
    l.placeholder = [](RangeContext &, Row &row) {
        row[3] = 255;
        row[4] = 255;
    };
    return l;
}

// --- 711: the week plan, edited in place band by band.

QString bandText711(const QVariant &v, int k)
{
    if (v.isNull() || v.toInt() == 255)
        return {};
    return dravin::NumberText(v, k == 3 ? 1 : 0);
}

void Load711(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    std::unique_ptr<KeyedTable> table;
    Try([&] {
        table = std::make_unique<KeyedTable>(ctx.program, QStringLiteral("711"),
                                             QStringList{QStringLiteral("week_no"), QStringLiteral("time_no")},
                                             QStringLiteral("tenant_no = ?"), QVariantList{ctx.tenant()});
    });
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        for (int b = 0; b < 4; ++b) {
            const bool found = table && table->seek({r - g.fixedRows(), b});
            for (int k = 1; k <= 3; ++k)
                Try([&] { g.setTextMatrix(r, 3 * b + k, found ? bandText711(table->rs().value(k + 2), k) : QString()); });
        }
}

// The stored value of a band's typed number: 0-254 after the class's shift
// (the class is kept 0-based); nullopt for a text that is none.
std::optional<QVariant> band711(const QString &text, int k)
{
    const qint64 v = NumericValueRounded(text, -100000, 100000) - (k == 3 ? 1 : 0);
    if (text.isEmpty() || !text.front().isDigit() || v < 0 || v > 254)
        return std::nullopt;
    return static_cast<int>(v);
}

std::optional<sheet::kit::StoreVerdict> store711(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || col < 1 || col > 12)
        return std::nullopt;
    const int k = (col - 1) % 3 + 1;
    const Cell band = ValueCell(
        col, k + 2, [k](RangeContext &, const QVariant &v) { return bandText711(v, k); },
        [k](RangeContext &, const QString &t) { return band711(t, k); },
        {sheet::kit::StoreFault::Range, k == 3 ? 1 : 0, k == 3 ? 255 : 254});
    return CheckCell(ctx, QStringLiteral("711"), band, {}, text);
}

void Save711(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    KeyedTable table(ctx.program, QStringLiteral("711"), {QStringLiteral("week_no"), QStringLiteral("time_no")},
                     QStringLiteral("tenant_no = ?"), {ctx.tenant()});
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        for (int b = 0; b < 4; ++b) {
            const int w = r - g.fixedRows();
            const bool existed = table.seek({w, b});
            QVariant old[4];
            if (existed)
                for (int k = 1; k <= 3; ++k)
                    old[k] = table.rs().value(k + 2);
            if (!table.editOrAdd({w, b}))
                table.rs().setValue(0, ctx.tenant());
            for (int k = 1; k <= 3; ++k) {
                const QString text = g.textMatrix(r, 3 * b + k).trimmed();
                if (existed && bandText711(old[k], k) == text)
                    continue;
                if (text.isEmpty()) {
                    table.rs().setValue(k + 2, 255);
                    continue;
                }
                if (const auto v = band711(text, k))
                    table.rs().setValue(k + 2, *v);
                else if (!existed)
                    table.rs().setValue(k + 2, 255);
            }
            table.update();
        }
}

// --- 712: one route of a tenant: a port and an option per zone and class.

void Load712(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    std::unique_ptr<KeyedTable> table;
    Try([&] {
        table = std::make_unique<KeyedTable>(ctx.program, QStringLiteral("712"),
                                             QStringList{QStringLiteral("zone_no"), QStringLiteral("lcr_class")},
                                             QStringLiteral("tenant_no = ? AND route_no = ?"),
                                             QVariantList{ctx.tenant(), ctx.group()});
    });
    Try([&] { g.clear(grid::ClearWhere::Scrollable); });
    const Cell port = StationCell(0, 4), option = NumberCell(0, 5, 1);
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        Try([&] { g.setTextMatrix(r, 0, QString::number(r - g.fixedRows() + 1)); });
        for (int c = 0; c < 8 && 2 * c + 2 < g.cols(); ++c) {
            Row row;
            if (table && table->seek({r - g.fixedRows(), c}))
                for (int i = 0; i < table->rs().fieldCount(); ++i)
                    row << table->rs().value(i);
            Try([&] { g.setTextMatrix(r, 2 * c + 1, row.isEmpty() ? QString() : port.show(ctx, row)); });
            Try([&] { g.setTextMatrix(r, 2 * c + 2, row.isEmpty() ? QString() : option.show(ctx, row)); });
        }
    }
}

// A port by its station number, an option from 1.
std::optional<sheet::kit::StoreVerdict> store712(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || col < 1 || col > 16)
        return std::nullopt;
    const Cell cell = col % 2 == 1 ? StationCell(col, 4) : NumberCell(col, 5, 1);
    return CheckCell(ctx, QStringLiteral("712"), cell, {}, text);
}

// Each zone row gets its eight class records (a class the sheet has no
// columns for keeps its record, or gets an empty one); a cell that shows
// what is stored keeps it, a station number no port has keeps the port.
void Save712(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    KeyedTable table(ctx.program, QStringLiteral("712"), {QStringLiteral("zone_no"), QStringLiteral("lcr_class")},
                     QStringLiteral("tenant_no = ? AND route_no = ?"), {ctx.tenant(), ctx.group()});
    const Cell port = StationCell(0, 4), option = NumberCell(0, 5, 1);
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int zone = r - g.fixedRows();
        for (int c = 0; c < 8; ++c) {
            const bool existed = table.seek({zone, c});
            Row old;
            if (existed)
                for (int i = 0; i < table.rs().fieldCount(); ++i)
                    old << table.rs().value(i);
            Row row = existed ? old : Row{ctx.tenant(), ctx.group(), zone, c, -32768, 255};
            if (2 * c + 2 < g.cols()) {
                for (const auto &[cell, col] : {std::pair{&port, 2 * c + 1}, std::pair{&option, 2 * c + 2}}) {
                    const QString text = g.textMatrix(r, col).trimmed();
                    if (existed && cell->show(ctx, old).trimmed() == text)
                        continue;
                    cell->write(ctx, text, row);
                }
            }
            if (existed && row == old)
                continue;
            if (!table.editOrAdd({zone, c})) {
                table.rs().setValue(0, ctx.tenant());
                table.rs().setValue(1, ctx.group());
            }
            table.rs().setValue(4, row[4]);
            table.rs().setValue(5, row[5]);
            table.update();
        }
    }
}

// --- 713 and 7131: one record per row; the key columns by name, as files
// of kinds 17 and 18 hold them in the other order.

EntryList list713(RangeContext &ctx)
{
    EntryList l = tenantList(ctx, QString::number(ctx.mmc()));
    const int bytes = ctx.state.CountryCode == 13 ? 30 : 14;
    l.cells = {NumberCell(1, 2), TextCell(2, 3, bytes, false, true), TextCell(3, 4, bytes, false, true)};
    return l;
}

// --- 714: DID translation, packed, six kind-coded destinations.

constexpr int kNone = -32768;

struct Kind714 {
    int kind;
    int base;
};

Kind714 kindOfDevice(int device)
{
    switch (device) {
    case 102: return {2, 148};
    case 103: return {3, 158};
    case 104: case 105: return {5, 0};
    case 101: return {9, 0};
    case 100: return {10, 0};
    default: return {1, 0};
    }
}

Cell destination714(int k)
{
    const int vpos = k + 4, kpos = k + 10;
    return {2 * k + 1,
            [vpos, kpos](RangeContext &ctx, const Row &r) {
                const QVariant v = r.value(vpos), kind = r.value(kpos);
                const int kd = kind.isNull() ? 0 : kind.toInt();
                if (v.isNull() || v.toInt() == kNone)
                    return kd == 4 ? QStringLiteral("B") : QString();
                if (kd == 0)
                    return QString();
                const int port = v.toInt() + (kd == 2 ? 148 : kd == 3 ? 158 : 0);
                return ctx.stations().stationOf(static_cast<int16_t>(port), ctx.tenant());
            },
            [vpos, kpos](RangeContext &ctx, const QString &text, Row &r) {
                if (text.isEmpty()) {
                    r[vpos] = kNone;
                    r[kpos] = 0;
                    return true;
                }
                if (text == QLatin1String("B")) {
                    r[vpos] = kNone;
                    r[kpos] = 4;
                    return true;
                }
                const auto port = ctx.stations().portOf(text, ctx.tenant());
                if (!port)
                    return false;
                const auto *p = ctx.stations().find(*port);
                if (!p || p->device == 255) {
                    r[vpos] = kNone;
                    r[kpos] = 0;
                    return true;
                }
                const Kind714 kd = kindOfDevice(p->device);
                r[vpos] = *port - kd.base;
                r[kpos] = kd.kind;
                return true;
            },
            {sheet::kit::StoreFault::UnknownStation}};
}

// The hidden kind column left of a destination: the item text of its kind.
Cell kind714(int k)
{
    const int kpos = k + 10;
    return {2 * k,
            [kpos](RangeContext &ctx, const Row &r) {
                const QVariant v = r.value(kpos);
                if (v.isNull() || v.toInt() == 255 || v.toInt() == 0)
                    return QString();
                return ItemText(ctx, v.toInt());
            },
            [](RangeContext &, const QString &, Row &) { return true; }};   // written with its destination
}

EntryList list714(RangeContext &ctx)
{
    EntryList l = tenantList(ctx, QStringLiteral("714"));
    l.packed = true;
    l.emptyPos = 3;
    const int16_t version = ctx.state.DbVersion;
    l.cells.push_back(TextCell(1, 3, 16, false));
    for (int k = 1; k <= 6; ++k) {
        l.cells.push_back(kind714(k));
        l.cells.push_back(destination714(k));
    }
    l.cells.push_back(TextCell(14, 18, 11));
    // Column 15: an item code from item 19; "B" is code 2.
    l.cells.push_back({15,
                       [](RangeContext &c, const Row &r) {
                           const QVariant v = r.value(17);
                           return v.isNull() || v.toInt() == 255 ? QString() : sheet::kit::ItemCodeText(c, v, 19);
                       },
                       [](RangeContext &c, const QString &text, Row &r) {
                           if (text.isEmpty()) {
                               r[17] = 255;
                               return true;
                           }
                           if (text == QLatin1String("B")) {
                               r[17] = 2;
                               return true;
                           }
                           const auto id = ItemIdOf(c, text);
                           if (!id || *id - 19 < 0 || *id - 19 > 254)
                               return false;
                           r[17] = *id - 19;
                           return true;
                       },
                       {sheet::kit::StoreFault::NotInList}});
    // Column 16: the separate destination.
    l.cells.push_back({16,
                       [](RangeContext &c, const Row &r) {
                           const QVariant v = r.value(4);
                           if (v.isNull() || v.toInt() == kNone)
                               return QString();
                           if (v.toInt() == 2000)
                               return app::GetLangText(10001);
                           return c.stations().stationOf(static_cast<int16_t>(v.toInt()), c.tenant());
                       },
                       [](RangeContext &c, const QString &text, Row &r) {
                           if (text.isEmpty() || text == app::GetLangText(10000)) {
                               r[4] = kNone;
                               return true;
                           }
                           if (text == app::GetLangText(10001)) {
                               r[4] = 2000;
                               return true;
                           }
                           const auto port = c.stations().portOf(text, c.tenant());
                           if (!port)
                               return false;
                           r[4] = *port;
                           return true;
                       },
                       {sheet::kit::StoreFault::UnknownStation}});
    l.cells.push_back(NumberCell(17, 2, 0, QStringLiteral("0"), 0));
    l.cells.push_back(NumberCell(18, 19, 0, QStringLiteral("10"), 10));
    if (version >= 300)
        for (int p = 20; p <= 22; ++p) {
            const Cell n = NumberCell(p - 1, p, 0, ItemText(ctx, 30));
            l.cells.push_back({p - 1, n.show, [n, p](RangeContext &c, const QString &text, Row &r) {
                                   if (text == ItemText(c, 30)) {
                                       r[p] = 255;
                                       return true;
                                   }
                                   return n.write(c, text, r);
                               }, n.refusal});
        }
    const int16_t kind = ctx.state.SystemKind;
    l.fresh = [version, kind](RangeContext &, Row &row) {
        for (int p = 4; p <= 10; ++p)
            row[p] = kNone;
        for (int p = 11; p <= 16; ++p)
            row[p] = 0;
        if (kind < 30 && version >= 206 && version < 300)
            row[20] = 1;
    };
    l.placeholder = [version](RangeContext &, Row &row) {
        row[2] = 0;
        for (int p = 4; p <= 10; ++p)
            row[p] = kNone;
        for (int p = 11; p <= 17; ++p)
            row[p] = 0;
        if (version >= 206)
            row[19] = 255;
        if (version >= 300)
            for (int p = 20; p <= 22; ++p)
                row[p] = 255;
    };
    return l;
}

void Load714(RangeContext &ctx)
{
    LoadList(ctx, list714(ctx));
    // The kind columns are never shown.  No rows are hidden: which rows the
    // sheet shows is its layout's.
    for (int c : {2, 4, 6, 8, 10, 12})
        if (c < ctx.grid.cols())
            Try([&] { ctx.grid.setColWidth(c, 0); });
}

// --- 7141: the smaller DID translation, packed; ports in tenant 1 numbers.

Cell destination7141(int col, int pos)
{
    const Cell station = StationCell(col, pos, 0);
    return {col,
            [station, pos](RangeContext &c, const Row &r) {
                const QVariant v = r.value(pos);
                if (!v.isNull() && v.toInt() == 137)
                    return QStringLiteral("B");
                return station.show(c, r);
            },
            [station, pos](RangeContext &c, const QString &text, Row &r) {
                if (text == QLatin1String("B")) {
                    r[pos] = 137;
                    return true;
                }
                return station.write(c, text, r);
            },
            station.refusal};
}

EntryList list7141(RangeContext &ctx)
{
    EntryList l = tenantList(ctx, QStringLiteral("7141"));
    l.packed = true;
    l.emptyPos = 3;
    // A blank class stores code 0, which shows as it does when unset.
    const Cell item = ItemCell(5, 6, 0, 0, 0);
    l.cells = {TextCell(1, 3, 16, false), destination7141(2, 4), destination7141(3, 5), TextCell(4, 7, 11), item,
               NumberCell(6, 2, 0, QStringLiteral("0"), 0)};
    l.placeholder = [](RangeContext &, Row &row) {
        row[2] = 0;
        row[4] = kNone;
        row[5] = kNone;
        row[6] = 0;
    };
    return l;
}

// --- 715: messages, one record per message number.

EntryList list715(RangeContext &ctx)
{
    EntryList l = tenantList(ctx, QStringLiteral("715"));
    l.entryField = QStringLiteral("msg_no");
    l.cells = {TextCell(1, 2, 16, true, true)};
    l.missing = [](RangeContext &c, int row, int col) {
        if (col != 1 || !c.defaults)
            return QString();
        return app::GetDefaultText(*c.defaults, static_cast<int16_t>(row), 1, 1, false);
    };
    return l;
}

void Load715(RangeContext &ctx)
{
    Try([&] { ctx.grid.clear(grid::ClearWhere::Scrollable); });
    LoadList(ctx, list715(ctx));
}

// --- 716: four pages per tenant, laid out by the loader.

struct Page716 {
    int rows;      // data rows (page 3: from the port rows)
    int cols;
    QVector<int> widths;
    QStringList heads;
};

QString optionText716(RangeContext &ctx, const QVariant &v)
{
    return v.isNull() || v.toInt() == 255 ? ItemText(ctx, 10) : sheet::kit::ItemCodeText(ctx, v, 10);
}

QString pinUseText716(RangeContext &ctx, const QVariant &v)
{
    return v.isNull() || v.toInt() == 255 ? ItemText(ctx, 20) : sheet::kit::ItemCodeText(ctx, v, 20);
}

QString pinText716(const QVariant &v)
{
    return v.isNull() || v.toInt() == 255 ? QString() : dravin::NumberText(v, 1);
}

QString codeText716(const QVariant &v) { return Blank(v) ? QString() : v.toString().trimmed(); }

// The stored values of the typed texts of 716; nullopt for a text the field
// keeps its value for.
std::optional<QVariant> optionValue716(RangeContext &ctx, const QString &text)
{
    if (const auto id = ItemIdOf(ctx, text); id && *id >= 10 && *id <= 264)
        return *id - 10;
    return std::nullopt;
}

std::optional<QVariant> pinUseValue716(RangeContext &ctx, const QString &text)
{
    if (text == QLatin1String("None"))
        return 0;
    if (const auto id = ItemIdOf(ctx, text); id && *id >= 20 && *id <= 274)
        return *id - 20;
    return std::nullopt;
}

std::optional<QVariant> pinValue716(RangeContext &, const QString &text)
{
    const qint64 v = NumericValueRounded(text, -100000, 100000) - 1;
    if (text.isEmpty() || !text.front().isDigit() || v < 0 || v > 254)
        return std::nullopt;
    return static_cast<int>(v);
}

struct Rows716 {
    QVector<Row> rows;
    const Row *find(int pos, int value) const
    {
        for (const Row &r : rows)
            if (!r.value(pos).isNull() && r.value(pos).toInt() == value)
                return &r;
        return nullptr;
    }
};

Rows716 readPage716(RangeContext &ctx)
{
    Rows716 out;
    auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [716] WHERE tenant_no = ? AND item_no = ?"),
                                        {ctx.tenant(), ctx.group()});
    for (; !rs->eof(); rs->moveNext()) {
        Row row;
        for (int i = 0; i < rs->fieldCount(); ++i)
            row << rs->value(i);
        out.rows << row;
    }
    return out;
}

void Load716(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    Rows716 page;
    Try([&] { page = readPage716(ctx); });
    Try([&] { g.clear(grid::ClearWhere::Scrollable); });
    const int p = ctx.group();
    auto shape = [&](int fixedCols, int rows, int cols, std::initializer_list<int> widths) {
        Try([&] {
            g.setFixedRows(1);
            g.setFixedCols(fixedCols);
            g.setRows(rows);
            g.setCols(cols);
        });
        int c = 0;
        for (int w : widths) {
            Try([&] { g.setColWidth(c, w); });
            Try([&] { g.setColAlignment(c, grid::Align::CenterCenter); });
            ++c;
        }
    };
    auto put = [&g](int r, int c, const QString &t) { Try([&] { g.setTextMatrix(r, c, t); }); };
    switch (p) {
    case 0:
        shape(1, 2, 2, {1500, 1500});
        put(0, 0, app::GetLangText(8289));
        put(0, 1, app::GetLangText(8534));
        put(1, 0, ctx.itemText(0));   // "CCC Option", the page's name
        put(1, 1, optionText716(ctx, page.rows.isEmpty() ? QVariant() : page.rows.first().value(3)));
        break;
    case 1:
        shape(1, 17, 3, {1100, 1100, 1100});
        put(0, 0, QStringLiteral("Entry"));
        put(0, 1, QStringLiteral("Code"));
        put(0, 2, QStringLiteral("Use PIN"));
        for (int r = 1; r <= 16; ++r) {
            put(r, 0, QString::number(r));
            const Row *rec = page.find(3, r - 1);
            put(r, 1, rec ? codeText716(rec->value(4)) : QString());
            put(r, 2, pinUseText716(ctx, rec ? rec->value(5) : QVariant()));
        }
        if (smallKind(ctx))
            Try([&] { g.setColWidth(2, 0); });
        break;
    case 2:
        shape(1, 5, 2, {1100, 1500});
        put(0, 0, QStringLiteral("Entry"));
        put(0, 1, QStringLiteral("Code"));
        for (int r = 1; r <= 4; ++r) {
            put(r, 0, QString::number(r));
            const Row *rec = page.find(3, r - 1);
            put(r, 1, rec ? codeText716(rec->value(4)) : QString());
        }
        break;
    case 3: {
        shape(2, 1, 3, {0, 1100, 1100});
        put(0, 1, QStringLiteral("Station"));
        put(0, 2, QStringLiteral("PIN No"));
        Try([&] { sheet::MakePortRows(ctx.env, 716, ctx.tenant()); });
        for (int r = g.fixedRows(); r < g.rows(); ++r) {
            const Row *rec = page.find(2, sheet::kit::RowPort(g, r));
            put(r, 2, rec ? pinText716(rec->value(3)) : QString());
        }
        if (g.rows() > g.fixedRows())
            Try([&] {
                g.setColSort(1, grid::SortOrder::GenericAscending);
                g.select(g.fixedRows(), 1, g.rows() - 1, 1);
                g.sort(grid::SortOrder::UseColSort);
            });
        break;
    }
    default:
        Try([&] { g.setRows(1); });
        break;
    }
}

// The page's rows are written anew from the sheet; a cell that shows what
// its stored value shows keeps it, a text no item has keeps the stored
// value, and rows of the page that the sheet did not show stay.
void Save716(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    const int p = ctx.group();
    if (p < 0 || p > 3)
        return;
    const Rows716 page = readPage716(ctx);
    const int t = ctx.tenant();
    QVector<Row> out;
    QSet<int> shownKeys;   // entry_data (pages 1, 2) or port_no (page 3)
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const QString c1 = g.textMatrix(r, 1).trimmed();
        const QString c2 = g.cols() > 2 ? g.textMatrix(r, 2).trimmed() : QString();
        Row row{t, p, kNone, 255, QVariant(), 255};
        const Row *old = nullptr;
        if (p == 0) {
            old = page.rows.isEmpty() ? nullptr : &page.rows.first();
            if (old)
                row = *old;
            if (!(old && optionText716(ctx, old->value(3)).trimmed() == c1)) {
                if (c1.isEmpty())
                    row[3] = 255;
                else if (const auto v = optionValue716(ctx, c1))
                    row[3] = *v;
            }
        } else if (p == 1 || p == 2) {
            const int entry = r - 1;
            shownKeys.insert(entry);
            old = page.find(3, entry);
            if (old)
                row = *old;
            row[3] = entry;
            if (!(old && codeText716(old->value(4)) == c1))
                row[4] = c1.isEmpty() ? QVariant() : QVariant(c1);
            if (p == 1 && !(old && pinUseText716(ctx, old->value(5)).trimmed() == c2)) {
                if (c2.isEmpty())
                    row[5] = 255;
                else if (const auto v = pinUseValue716(ctx, c2))
                    row[5] = *v;
            }
        } else {
            const int port = sheet::kit::RowPort(g, r);
            shownKeys.insert(port);
            old = page.find(2, port);
            if (old)
                row = *old;
            row[2] = port;
            if (!(old && pinText716(old->value(3)) == c2)) {
                if (c2.isEmpty())
                    row[3] = 255;
                else if (const auto v = pinValue716(ctx, c2))
                    row[3] = *v;
            }
        }
        out << row;
    }
    // Rows of the page that no sheet row stands for stay.
    for (const Row &row : page.rows) {
        if (p == 0 && &row == &page.rows.first())
            continue;
        if (p == 0)
            continue;
        const int key = p == 3 ? row.value(2).toInt() : row.value(3).toInt();
        if (!shownKeys.contains(key) || (p != 3 && row.value(3).isNull()))
            out << row;
    }
    if (p == 0)
        for (int i = 1; i < page.rows.size(); ++i)
            out << page.rows[i];
    auto text = [](const QVector<Row> &rows) {
        QStringList out;
        for (const Row &row : rows) {
            QStringList f;
            for (const QVariant &v : row)
                f << (v.isNull() ? QStringLiteral("\\N") : v.toString());
            out << f.join(u'|');
        }
        return out;
    };
    if (text(out) == text(page.rows))
        return;   // saved unchanged: the rows stay as they are
    ctx.program.execute(QStringLiteral("DELETE FROM [716] WHERE tenant_no = ? AND item_no = ?"), {t, p});
    for (const Row &row : out)
        ctx.program.execute(QStringLiteral("INSERT INTO [716] (tenant_no, item_no, port_no, entry_data, entry_code, use_pin) "
                                           "VALUES (?, ?, ?, ?, ?, ?)"),
                            row);
}

// The cells of the page on screen: the option, a code and its PIN use, a
// station's PIN number.
std::optional<sheet::kit::StoreVerdict> store716(RangeContext &ctx, int row, int col, const QString &text)
{
    using sheet::kit::StoreFault;
    if (row < ctx.grid.fixedRows())
        return std::nullopt;
    const QString table = QStringLiteral("716");
    switch (ctx.group() * 10 + col) {
    case 1:
        return CheckCell(ctx, table, ValueCell(1, 3, optionText716, optionValue716, {StoreFault::NotInList}), {}, text);
    case 11:
    case 21:
        return CheckCell(ctx, table, TextCell(1, 4, 0), {}, text);
    case 12:
        return CheckCell(ctx, table, ValueCell(2, 5, pinUseText716, pinUseValue716, {StoreFault::NotInList}), {}, text);
    case 32:
        return CheckCell(ctx, table,
                         ValueCell(2, 3, [](RangeContext &, const QVariant &v) { return pinText716(v); }, pinValue716,
                                   {StoreFault::Range, 1, 255}),
                         {}, text);
    default: return std::nullopt;
    }
}

// --- 717: one record, one value per row.

void Load717(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    std::unique_ptr<db::Recordset> rs;
    Try([&] { rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [717]")); });
    Try([&] { g.clear(grid::ClearWhere::Scrollable); });
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        Try([&] {
            const QVariant v = rs && rs->recordCount() > 0 && r - 1 < rs->fieldCount() ? rs->value(r - 1) : QVariant();
            g.setTextMatrix(r, 1, Blank(v) ? QString() : v.toString().trimmed());
        });
    if (ctx.state.DbVersion < 301 || ctx.state.CountryCode != 0)
        Try([&] {
            g.setRowHeightMin(0);
            if (g.rows() > 3)
                g.setRowHeight(3, 0);
        });
}

// The first record is edited in place (further records stay): a cell that
// shows its stored value keeps it, values of rows the sheet lacks stay.
void Save717(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [717]"));
    const bool existed = rs->recordCount() > 0;
    if (existed)
        rs->edit();
    else
        rs->addNew();
    for (int r = g.fixedRows(); r < g.rows() && r - 1 < rs->fieldCount(); ++r) {
        const QString text = g.textMatrix(r, 1).trimmed();
        const QVariant v = rs->value(r - 1);
        if (existed && (Blank(v) ? QString() : v.toString().trimmed()) == text)
            continue;
        rs->setValue(r - 1, text.isEmpty() ? QVariant() : QVariant(text));
    }
    rs->update();
}

// A value is a text of the row's field, stored as typed (trimmed).
std::optional<sheet::kit::StoreVerdict> store717(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || col != 1)
        return std::nullopt;
    return CheckCell(ctx, QStringLiteral("717"), TextCell(1, row - 1, 0), {}, text);
}

// --- 718: station texts of a tenant, one record per row.

EntryList list718(RangeContext &ctx)
{
    EntryList l = tenantList(ctx, QStringLiteral("718"));
    l.cells = {StationCell(1, 1), TextCell(2, 2, 0)};
    l.fresh = [](RangeContext &, Row &row) { row[1] = kNone; };
    return l;
}

void Load718(RangeContext &ctx)
{
    Try([&] { ctx.grid.clear(grid::ClearWhere::Scrollable); });
    LoadList(ctx, list718(ctx));
}

// --- 719: numbered texts of the system, one record per row; the field the
// sheet does not show keeps its value.

EntryList list719(RangeContext &)
{
    EntryList l;
    l.table = QStringLiteral("719");
    l.entryField = QStringLiteral("text_no");
    l.cells = {TextCell(1, 2, 0)};
    return l;
}

void Load719(RangeContext &ctx)
{
    Try([&] { ctx.grid.clear(grid::ClearWhere::Scrollable); });
    LoadList(ctx, list719(ctx));
}

const bool stores711 = sheet::kit::RegisterCellStore(711, store711);
const bool stores712 = sheet::kit::RegisterCellStore(712, store712);
const bool stores716 = sheet::kit::RegisterCellStore(716, store716);
const bool stores717 = sheet::kit::RegisterCellStore(717, store717);
// What each list cell can store is what its save writes.
const bool stores710 = RegisterListStore(710, list710);
const bool stores713 = RegisterListStore(713, list713);
const bool stores7131 = RegisterListStore(7131, list713);
const bool stores714 = RegisterListStore(714, list714);
const bool stores7141 = RegisterListStore(7141, list7141);
const bool stores715 = RegisterListStore(715, list715);
const bool stores718 = RegisterListStore(718, list718);
const bool stores719 = RegisterListStore(719, list719);
// Their cell rules.
const bool rules710 = sheet::kit::RegisterProgramRules(710, rules700::Rules710());
const bool rules711 = sheet::kit::RegisterProgramRules(711, rules700::Rules711());
const bool rules712 = sheet::kit::RegisterProgramRules(712, rules700::Rules712());
const bool rules713 = sheet::kit::RegisterProgramRules(713, rules700::Rules713());
const bool rules714 = sheet::kit::RegisterProgramRules(714, rules700::Rules714());
const bool rules7141 = sheet::kit::RegisterProgramRules(7141, rules700::Rules7141());
const bool rules715 = sheet::kit::RegisterProgramRules(715, rules700::Rules715());
const bool rules716 = sheet::kit::RegisterProgramRules(716, rules700::Rules716());
const bool rules718 = sheet::kit::RegisterProgramRules(718, rules700::Rules718());

} // namespace

void SetDataOfMmc_710(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 710: LoadList(ctx, list710(ctx)); break;
    case 711: Load711(ctx); break;
    case 712: Load712(ctx); break;
    case 713: case 7131: LoadList(ctx, list713(ctx)); break;
    case 714: Load714(ctx); break;
    case 715: Load715(ctx); break;
    case 716: Load716(ctx); break;
    case 717: Load717(ctx); break;
    case 718: Load718(ctx); break;
    case 719: Load719(ctx); break;
    case 7141: LoadList(ctx, list7141(ctx)); break;
    default: break;
    }
}

void SaveDataOfMmc_710(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 710: SaveList(ctx, list710(ctx)); break;
    case 711: Save711(ctx); break;
    case 712: Save712(ctx); break;
    case 713: case 7131: SaveList(ctx, list713(ctx)); break;
    case 714: SaveList(ctx, list714(ctx)); break;
    case 715: SaveList(ctx, list715(ctx)); break;
    case 716: Save716(ctx); break;
    case 717: Save717(ctx); break;
    case 718: SaveList(ctx, list718(ctx)); break;
    case 719: SaveList(ctx, list719(ctx)); break;
    case 7141: SaveList(ctx, list7141(ctx)); break;
    default: break;
    }
}

} // namespace dravin::programs
