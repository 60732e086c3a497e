#include "programs/mmc600.h"
#include "programs/mmc500_rules.h"

#include "programs/mmc420_frame.h"
#include "sheet/edit/editcontext.h"
#include "sheet/kit/cellrules.h"
#include "sheet/kit/cellstore.h"
#include "sheet/kit/codecs.h"
#include "sheet/kit/keyed.h"
#include "sheet/portrows.h"

#include "core/language.h"
#include "core/numformat.h"
#include "core/portmap_lookup.h"
#include "platform/dialogs/dialogs.h"
#include "platform/settings/numeric.h"

#include <functional>

namespace dravin::programs {

using namespace sheet::kit;

namespace {

constexpr int kNone = app::NoPort;   // -32768: no port, no destination

// --- Cells, numbers and texts.

QString at(const grid::SheetGrid &g, int row, int col)
{
    QString t;
    Try([&] { t = g.textMatrix(row, col).trimmed(); });
    return t;
}

void put(RangeContext &ctx, int row, int col, const QString &text)
{
    Try([&] { ctx.grid.setTextMatrix(row, col, text); });
}

bool isUnset(const QVariant &v, std::initializer_list<int> unset)
{
    if (v.isNull())
        return true;
    for (int u : unset)
        if (v.toLongLong() == u)
            return true;
    return false;
}

using r420::ReadNumber;

QString itemText(RangeContext &ctx, int id)
{
    QString t;
    if (ctx.items)
        Try([&] { t = app::GetItemText(*ctx.items, static_cast<int16_t>(id)); });
    return t;
}

// The code of an item text (its id minus the offset); nullopt for a text no
// applicable item of the program carries or a code outside 0..hi.
std::optional<int> itemCode(RangeContext &ctx, const QString &text, int offset, int hi = 254)
{
    if (!ctx.items || !FindApplicable(*ctx.items, QStringLiteral("text = ?"), {text.trimmed()}))
        return std::nullopt;
    const int code = ctx.items->value(1).toInt() - offset;
    if (code < 0 || code > hi)
        return std::nullopt;
    return code;
}

QString defaultText(RangeContext &ctx, int fieldIndex, int option = 0)
{
    QString t;
    if (ctx.defaults)
        Try([&] {
            t = app::GetDefaultText(*ctx.defaults, static_cast<int16_t>(fieldIndex), 1, static_cast<int16_t>(option),
                                    false);
        });
    return t;
}

QString station(RangeContext &ctx, const QVariant &port, int16_t tenant, bool requireDevice = false)
{
    if (port.isNull() || port.toInt() == kNone || port.toInt() < -32768 || port.toInt() > 32767)
        return {};
    return ctx.stations().stationOf(static_cast<int16_t>(port.toInt()), tenant, requireDevice);
}

// The station number of a port as table 724 holds it, blanks included
// (the station list and the group record show it so); empty for none.
QString storedStation(RangeContext &ctx, const QVariant &port, int16_t tenant)
{
    if (port.isNull() || port.toInt() == kNone)
        return {};
    QString text;
    Try([&] {
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [724] WHERE port_no = ?"), {port.toInt()});
        if (!rs->eof())
            text = rs->value(tenant + 2).toString();
    });
    return text;
}

std::optional<int> portOf(RangeContext &ctx, const QString &text, int16_t tenant)
{
    const auto p = ctx.stations().portOf(text, tenant);
    if (!p)
        return std::nullopt;
    return int(*p);
}

// --- How one field reads and writes.

struct FieldRule {
    std::function<QString(const QVariant &)> show;
    // The value for a cell text (trimmed, maybe blank); nullopt keeps the
    // stored value.
    std::function<std::optional<QVariant>(const QString &)> store;
    // Why a text store() cannot keep is refused when it is typed.
    StoreRefusal refused{};
};

// Shows field `field` of the record `rs` is on (none: Null) in a cell by its
// rule; a value that cannot be read or shown leaves the cell empty.
void showField(RangeContext &ctx, int row, int col, const FieldRule &rule, db::Recordset *rs, int field)
{
    QString t;
    try {
        t = rule.show(rs ? rs->value(field) : QVariant());
    } catch (...) {
    }
    put(ctx, row, col, t);
}

// Writes field `pos` of the row being edited or added.  A cell of an
// existing row that still shows what its stored value shows keeps that
// value, so a sheet saved unchanged leaves its rows as they were.
void putField(db::Recordset &rs, bool existing, int pos, const QString &text, const FieldRule &rule)
{
    if (pos < 0 || pos >= rs.fieldCount())
        return;
    if (existing) {
        QString shown;
        bool ok = true;
        try {
            shown = rule.show(rs.value(pos));
        } catch (...) {
            ok = false;
        }
        if (ok && shown.trimmed() == text)
            return;
    }
    if (const auto v = rule.store(text))
        rs.setValue(pos, *v);
}

// The name of a station group: shown trimmed, stored cut to 11 characters.
const FieldRule &groupNameRule()
{
    static const FieldRule rule{[](const QVariant &v) { return v.toString().trimmed(); },
                                [](const QString &t) -> std::optional<QVariant> { return QVariant(CutText(t, 11)); }};
    return rule;
}

// A byte-sized number; unset (Null, 255) shows `unsetText`; blank stores
// `blank` (255, unset, unless the program gives a blank cell its own value).
FieldRule numberRule(QString unsetText, int shift = 0, int hi = 254, int blank = 255)
{
    return {[unsetText, shift](const QVariant &v) {
                return isUnset(v, {255}) ? unsetText : QString::number(v.toLongLong() + shift);
            },
            [shift, hi, blank](const QString &t) -> std::optional<QVariant> {
                if (t.isEmpty())
                    return QVariant(blank);
                const auto n = ReadNumber(t, shift, hi + shift);
                if (!n)
                    return std::nullopt;
                return QVariant(*n - shift);
            },
            {StoreFault::Range, shift, hi + shift}};
}

// A byte-sized item code shown as the item text of code + offset; unset
// shows `unsetText`; blank stores 255; an unknown text keeps the code.
FieldRule itemRule(RangeContext &ctx, int offset, QString unsetText)
{
    return {[&ctx, offset, unsetText](const QVariant &v) {
                return isUnset(v, {255}) ? unsetText : itemText(ctx, v.toInt() + offset);
            },
            [&ctx, offset](const QString &t) -> std::optional<QVariant> {
                if (t.isEmpty())
                    return QVariant(255);
                const auto c = itemCode(ctx, t, offset);
                if (!c)
                    return std::nullopt;
                return QVariant(*c);
            },
            {StoreFault::NotInList}};
}

// A port shown as its station number in `tenant`; blank stores none; a
// number no port of the tenant carries keeps the stored port.
FieldRule portRule(RangeContext &ctx, int16_t tenant)
{
    return {[&ctx, tenant](const QVariant &v) { return station(ctx, v, tenant); },
            [&ctx, tenant](const QString &t) -> std::optional<QVariant> {
                if (t.isEmpty())
                    return QVariant(kNone);
                const auto p = portOf(ctx, t, tenant);
                if (!p)
                    return std::nullopt;
                return QVariant(*p);
            },
            {StoreFault::UnknownStation}};
}

// Member fields first..last as one list in the cells `texts` (one per member
// row).  When the row existed and every cell still shows the member of its
// place, the fields stay as they are.  Otherwise the members are stored in
// order from the first field and the rest of the fields become none.  A
// cell that still shows its stored member keeps it, also one the sheet
// shows blank (a port without a station number in this tenant) and one
// beyond the sheet's rows; an emptied cell frees its place; a number no
// port of the tenant carries keeps its place as none.
void storeCompacted(RangeContext &ctx, db::Recordset &rs, bool existing, int first, int last,
                    const QStringList &texts, int16_t tenant)
{
    last = std::min(last, rs.fieldCount() - 1);
    auto stored = [&](int f) { return existing && f <= last ? rs.value(f) : QVariant(); };
    if (existing) {
        bool same = true;
        for (int i = 0; i < texts.size() && same; ++i) {
            const int f = first + i;
            const QString shown = f <= last ? station(ctx, rs.value(f), tenant) : QString();
            same = shown == texts[i];
        }
        if (same)
            return;
    }
    std::vector<QVariant> members;
    for (int f = first; f <= last; ++f) {
        const int i = f - first;
        const QVariant old = stored(f);
        const bool kept = i >= texts.size() || station(ctx, old, tenant) == texts[i];
        if (kept) {
            if (!isUnset(old, {kNone}))
                members.push_back(old);
        } else if (!texts[i].isEmpty()) {
            members.push_back(portOf(ctx, texts[i], tenant).value_or(kNone));
        }
    }
    int next = first;
    for (const QVariant &m : members)
        rs.setValue(next++, m);
    for (; next <= last; ++next)
        rs.setValue(next, kNone);
}

// Ports of a device kind in table 724 (the group pseudo-ports), in port
// order, with their station number in the tenant (trimmed; empty for none).
struct Pilot {
    int port;
    QString station;
};
std::vector<Pilot> pilots(RangeContext &ctx, int device)
{
    std::vector<Pilot> out;
    Try([&] {
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [724] WHERE device = ? ORDER BY port_no"),
                                            {device});
        for (; !rs->eof(); rs->moveNext()) {
            Pilot p{rs->value(0).toInt(), QString()};
            Try([&] { p.station = rs->value(ctx.tenant() + 2).toString().trimmed(); });
            out.push_back(p);
        }
    });
    return out;
}

std::unique_ptr<KeyedTable> openKeyed(RangeContext &ctx, const QString &table, const QString &key, bool byTenant)
{
    if (byTenant)
        return std::make_unique<KeyedTable>(ctx.program, table, QStringList{key}, QStringLiteral("tenant_no = ?"),
                                            QVariantList{ctx.tenant()});
    return std::make_unique<KeyedTable>(ctx.program, table, QStringList{key});
}

// Starts editing the key's row of the tenant, or adds it with the tenant.
bool editOrAddForTenant(RangeContext &ctx, KeyedTable &t, int key)
{
    const bool existing = t.editOrAdd({key});
    if (!existing)
        t.rs().setValue(QStringLiteral("tenant_no"), ctx.tenant());
    return existing;
}

void memberLabels(RangeContext &ctx, int fromRow, int firstNumber)
{
    const QString label = app::GetLangText(8004);
    for (int r = fromRow; r < ctx.grid.rows(); ++r)
        put(ctx, r, 0, label + QString::number(r - fromRow + firstNumber));
}

void hideRow(RangeContext &ctx, int row)
{
    Try([&] { ctx.grid.setRowHeightMin(0); });
    Try([&] { ctx.grid.setRowHeight(row, 0); });
}

void formatColumns(RangeContext &ctx, int from, int width)
{
    for (int c = from; c < ctx.grid.cols(); ++c) {
        Try([&] { ctx.grid.setColAlignment(c, grid::Align::CenterCenter); });
        Try([&] { ctx.grid.setColWidth(c, width); });
    }
}

bool kind17to29(int16_t k) { return k >= 17 && k <= 29; }
bool kind17or18(int16_t k) { return k == 17 || k == 18; }

// ===================================================================
// 600: six listed stations per tenant.

int entries600(RangeContext &ctx) { return kind17or18(ctx.state.SystemKind) ? 2 : 6; }

void load600(RangeContext &ctx)
{
    Try([&] { ctx.grid.clear(grid::ClearWhere::Scrollable); });
    const int n = entries600(ctx);
    if (n == 2)
        Try([&] { ctx.grid.setRows(3); });
    std::unique_ptr<db::Recordset> rs;
    // The tenant's record is found by its tenant number on every system kind,
    // as the saver keys it.
    Try([&] { rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [600] WHERE tenant_no = ?"), {ctx.tenant()}); });
    for (int e = 1; e <= n; ++e) {
        put(ctx, e, 0, QString::number(e));
        QString text;
        if (rs && !rs->eof())
            Try([&] { text = storedStation(ctx, rs->value(e - 1), ctx.tenant()); });
        put(ctx, e, 1, text);
    }
    if (n == 2) {
        put(ctx, 1, 0, app::GetLangText(9222));
        put(ctx, 2, 0, app::GetLangText(8342));
    }
}

void save600(RangeContext &ctx)
{
    auto t = openKeyed(ctx, QStringLiteral("600"), QStringLiteral("tenant_no"), false);
    const bool existing = t->editOrAdd({ctx.tenant()});
    const FieldRule rule = portRule(ctx, ctx.tenant());
    const int n = std::min(entries600(ctx), ctx.grid.rows() - 1);
    for (int e = 1; e <= n; ++e)
        putField(t->rs(), existing, e - 1, at(ctx.grid, e, 1), rule);
    t->update();
}

// ===================================================================
// 6000: the one group of tenant 0 on the small systems, in column 1.

void load6000(RangeContext &ctx)
{
    const int16_t kind = ctx.state.SystemKind;
    Try([&] { ctx.grid.clear(grid::ClearWhere::Scrollable); });
    const QString label = app::GetLangText(8004);
    for (int r = 5; r < ctx.grid.rows(); ++r)
        put(ctx, r, 0, label + QString::number(r - 4));

    QString header;
    Try([&] {
        std::unique_ptr<db::Recordset> rs;
        if (kind17or18(kind) || (kind >= 19 && kind <= 21))
            rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [724] WHERE port_no = ?"),
                                           {kind17or18(kind) ? 32 : 39});
        else
            rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [724] ORDER BY port_no"));
        if (!rs->eof())
            header = rs->value(2).toString();
    });
    if (header.trimmed().isEmpty()) {
        Try([&] { ctx.grid.setCols(ctx.grid.fixedCols()); });
        return;
    }
    put(ctx, 0, 1, header);

    std::unique_ptr<db::Recordset> rs;
    Try([&] { rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [6000] WHERE tenant_no = 0 AND grp_no = 0")); });
    if (!rs || rs->eof()) {
        put(ctx, 1, 1, itemText(ctx, 0));
        put(ctx, 2, 1, QStringLiteral("0"));
        put(ctx, 3, 1, QStringLiteral("35"));
        return;
    }
    put(ctx, 1, 1, itemRule(ctx, 0, itemText(ctx, 0)).show(rs->value(3)));
    for (int r = 2; r <= 3; ++r) {
        QString t;
        Try([&] { t = numberRule(defaultText(ctx, r, 1)).show(rs->value(r + 2)); });
        put(ctx, r, 1, t);
    }
    for (int f = 6; f <= 22 && f - 2 < ctx.grid.rows(); ++f) {
        QString t;
        Try([&] { t = station(ctx, rs->value(f), 0); });
        put(ctx, f - 2, 1, t);
    }
}

void save6000(RangeContext &ctx)
{
    if (ctx.grid.cols() <= ctx.grid.fixedCols())
        return;
    KeyedTable t(ctx.program, QStringLiteral("6000"), {QStringLiteral("tenant_no"), QStringLiteral("grp_no")});
    const bool existing = t.editOrAdd({0, 0});
    if (!existing)
        t.rs().setValue(2, 0);
    putField(t.rs(), existing, 3, at(ctx.grid, 1, 1), itemRule(ctx, 0, itemText(ctx, 0)));
    putField(t.rs(), existing, 4, at(ctx.grid, 2, 1), numberRule(defaultText(ctx, 2, 1), 0, 254, 0));
    putField(t.rs(), existing, 5, at(ctx.grid, 3, 1), numberRule(defaultText(ctx, 3, 1), 0, 254, 35));
    // Members are numbers of tenant 1's numbering whatever the tenant.
    const FieldRule member = portRule(ctx, 0);
    for (int r = 4; r < ctx.grid.rows() && r + 2 <= 22; ++r)
        putField(t.rs(), existing, r + 2, at(ctx.grid, r, 1), member);
    t.update();
}

// ===================================================================
// 601 and 6011: station groups, one column per group.

// Groups whose new column shows item 4 as its type.
bool itemFourGroup(int16_t kind, int g)
{
    if (kind >= 1 && kind <= 4) return g == 29;
    if (kind >= 5 && kind <= 8) return g == 49;
    if (kind >= 9 && kind <= 16) return g == 19;
    if (kind >= 17) {
        if (g == 9) return true;
        if (kind >= 30 && kind <= 33) return g == 29;
        if (kind >= 34 && kind <= 37) return g == 49;
    }
    return false;
}

// The rows 9 to 12 of program 601 and the field each shows on the site; -1
// where the row shows nothing.  The loader and the saver both ask here.
int field601OfRow(const app::State &s, int row)
{
    const int v = s.DbVersion, k = s.SystemKind;
    switch (row) {
    case 9: return v >= 106 ? 57 : -1;
    case 10: return v >= 122 && v <= 374 && k <= 16 ? 58 : -1;
    case 11:
        if (v < 206) return -1;
        if (k <= 16) return 59;
        if (k >= 30) return 58;
        return -1;
    case 12: return v >= 304 ? 61 : -1;
    default: return -1;
    }
}

struct Rules601 {
    FieldRule type, setting, n4, n5, dest, n56, choice;
};

Rules601 rules601(RangeContext &ctx, int g)
{
    const int16_t kind = ctx.state.SystemKind;
    Rules601 r;
    r.type = itemRule(ctx, 0, itemFourGroup(kind, g) ? itemText(ctx, 4) : defaultText(ctx, 3));
    r.setting = itemRule(ctx, 10, g == 0 ? itemText(ctx, 12) : defaultText(ctx, 4));
    // A blank count stores 0, a blank time 35.
    r.n4 = numberRule(defaultText(ctx, 5), 0, 254, 0);
    r.n5 = numberRule(defaultText(ctx, 6), 0, 254, 35);
    // The destination: none, a port (tenant 1's number whatever the sheet's
    // tenant) or packed dial digits.
    r.dest = {[&ctx](const QVariant &v) -> QString {
                  if (isUnset(v, {kNone}))
                      return {};
                  const int d = v.toInt();
                  if (d < 0 || d > 4096)
                      return app::DialCodeToText(static_cast<int16_t>(d));
                  return station(ctx, d, 0, true);
              },
              [&ctx](const QString &t) -> std::optional<QVariant> {
                  if (t.isEmpty())
                      return QVariant(kNone);
                  if (const auto p = portOf(ctx, t, 0))
                      return QVariant(*p);
                  const auto code = app::TextToDialCode(t);
                  if (!code || (*code >= 0 && *code <= 4096))
                      return std::nullopt;
                  return QVariant(int(*code));
              },
              {StoreFault::UnknownStation}};
    r.n56 = {[](const QVariant &v) { return v.isNull() ? QStringLiteral("0") : QString::number(v.toLongLong()); },
             [](const QString &t) -> std::optional<QVariant> {
                 if (t.isEmpty())
                     return QVariant(0);
                 const auto n = ReadNumber(t, 0, 255);
                 if (!n)
                     return std::nullopt;
                 return QVariant(*n);
             },
             {StoreFault::Range, 0, 255}};
    r.choice = itemRule(ctx, 20, itemText(ctx, 20));
    return r;
}

void load601(RangeContext &ctx)
{
    const int16_t kind = ctx.state.SystemKind;
    const int base = sheet::GroupPortBase(kind);
    Try([&] { ctx.grid.clear(grid::ClearWhere::Scrollable); });
    memberLabels(ctx, 32, 1);

    std::unique_ptr<KeyedTable> groups;
    Try([&] { groups = openKeyed(ctx, QStringLiteral("601"), QStringLiteral("grp_no"), true); });
    int c = ctx.grid.fixedCols();
    const auto list = base < 0 ? std::vector<Pilot>{} : pilots(ctx, 102);
    Try([&] { ctx.grid.setCols(ctx.grid.fixedCols() + int(list.size())); });
    for (const Pilot &p : list) {
        const int g = p.port - base;
        if (p.station.isEmpty() || g < 0 || g > 254)
            continue;
        const Rules601 r = rules601(ctx, g);
        put(ctx, 0, c, QString::number(g));
        put(ctx, 1, c, p.station);
        if (!groups || !groups->seek({g})) {
            put(ctx, 3, c, r.type.show(QVariant()));
            put(ctx, 4, c, r.setting.show(QVariant()));
            put(ctx, 5, c, r.n4.show(QVariant()));
            put(ctx, 6, c, r.n5.show(QVariant()));
            put(ctx, 8, c, QStringLiteral("0"));
            for (int row = 9; row <= 11; ++row)
                put(ctx, row, c, itemText(ctx, 20));
            ++c;
            continue;
        }
        db::Recordset &rs = groups->rs();
        auto show = [&](int row, int field, const FieldRule &rule) { showField(ctx, row, c, rule, &rs, field); };
        Try([&] { put(ctx, 2, c, rs.value(55).toString().trimmed()); });
        show(3, 2, r.type);
        show(4, 3, r.setting);
        show(5, 4, r.n4);
        show(6, 5, r.n5);
        show(7, 6, r.dest);
        show(8, 56, r.n56);
        for (int row = 9; row <= 12; ++row)
            if (const int f = field601OfRow(ctx.state, row); f >= 0)
                show(row, f, r.choice);
        for (int f = 7; f <= 54 && f + 25 < ctx.grid.rows(); ++f)
            show(f + 25, f, portRule(ctx, ctx.tenant()));
        ++c;
    }
    Try([&] { ctx.grid.setCols(c); });
    formatColumns(ctx, 1, 2000);
    hideRow(ctx, 10);
    for (int row = ctx.state.DbVersion < 304 ? 12 : 13; row <= 31 && row < ctx.grid.rows(); ++row)
        hideRow(ctx, row);
}

void save601(RangeContext &ctx)
{
    const int16_t kind = ctx.state.SystemKind;
    auto groups = openKeyed(ctx, QStringLiteral("601"), QStringLiteral("grp_no"), true);
    for (int c = ctx.grid.fixedCols(); c < ctx.grid.cols(); ++c) {
        const auto g = ReadNumber(at(ctx.grid, 0, c), 0, 254);
        if (!g || (kind17to29(kind) && *g == 0))
            continue;
        const Rules601 r = rules601(ctx, *g);
        const bool existing = editOrAddForTenant(ctx, *groups, *g);
        db::Recordset &rs = groups->rs();
        putField(rs, existing, 55, at(ctx.grid, 2, c), groupNameRule());
        putField(rs, existing, 2, at(ctx.grid, 3, c), r.type);
        putField(rs, existing, 3, at(ctx.grid, 4, c), r.setting);
        putField(rs, existing, 4, at(ctx.grid, 5, c), r.n4);
        putField(rs, existing, 5, at(ctx.grid, 6, c), r.n5);
        putField(rs, existing, 6, at(ctx.grid, 7, c), r.dest);
        putField(rs, existing, 56, at(ctx.grid, 8, c), r.n56);
        for (int row = 9; row <= 12; ++row)
            if (const int f = field601OfRow(ctx.state, row); f >= 0)
                putField(rs, existing, f, at(ctx.grid, row, c), r.choice);
        QStringList members;
        for (int row = 32; row < ctx.grid.rows(); ++row)
            members << at(ctx.grid, row, c);
        storeCompacted(ctx, rs, existing, 7, 54, members, ctx.tenant());
        groups->update();
    }
}

struct Rules6011 {
    FieldRule type, setting, n4, n5;
};

Rules6011 rules6011(RangeContext &ctx, int g)
{
    auto word = [](QString unsetText, int blank) {
        return FieldRule{[unsetText](const QVariant &v) {
                             return isUnset(v, {255}) ? unsetText : QString::number(v.toLongLong());
                         },
                         [blank](const QString &t) -> std::optional<QVariant> {
                             if (t.isEmpty())
                                 return QVariant(blank);
                             const auto n = ReadNumber(t, 0, 254);
                             if (!n)
                                 return std::nullopt;
                             return QVariant(*n);
                         },
                         {StoreFault::Range, 0, 254}};
    };
    return {itemRule(ctx, 0, itemText(ctx, g == 3 ? 4 : 0)), itemRule(ctx, 10, itemText(ctx, 10)),
            word(QStringLiteral("0"), 0), word(QStringLiteral("35"), 35)};
}

void load6011(RangeContext &ctx)
{
    Try([&] { ctx.grid.clear(grid::ClearWhere::Scrollable); });
    memberLabels(ctx, 8, 1);
    std::unique_ptr<KeyedTable> groups;
    Try([&] { groups = openKeyed(ctx, QStringLiteral("6011"), QStringLiteral("grp_no"), true); });
    const auto list = pilots(ctx, 102);
    Try([&] { ctx.grid.setCols(ctx.grid.fixedCols() + int(list.size())); });
    formatColumns(ctx, ctx.grid.fixedCols(), 1600);
    int c = ctx.grid.fixedCols();
    for (const Pilot &p : list) {
        const int g = p.port - 32;
        if (p.station.isEmpty() || g < 0 || g > 254)
            continue;
        const Rules6011 r = rules6011(ctx, g);
        put(ctx, 0, c, QString::number(g));
        put(ctx, 1, c, p.station);
        const bool found = groups && groups->seek({g});
        auto show = [&](int row, int field, const FieldRule &rule) {
            showField(ctx, row, c, rule, found ? &groups->rs() : nullptr, field);
        };
        if (found)
            Try([&] { put(ctx, 2, c, groups->rs().value(15).toString().trimmed()); });
        show(3, 2, r.type);
        show(4, 3, r.setting);
        show(5, 4, r.n4);
        show(6, 5, r.n5);
        if (found)
            for (int row = 7; row < ctx.grid.rows() && row - 1 <= 14; ++row)
                show(row, row - 1, portRule(ctx, ctx.tenant()));
        ++c;
    }
    Try([&] { ctx.grid.setCols(c); });
    hideRow(ctx, 0);
}

void save6011(RangeContext &ctx)
{
    auto groups = openKeyed(ctx, QStringLiteral("6011"), QStringLiteral("grp_no"), true);
    const FieldRule member = portRule(ctx, ctx.tenant());
    for (int c = ctx.grid.fixedCols(); c < ctx.grid.cols(); ++c) {
        const auto g = ReadNumber(at(ctx.grid, 0, c), 0, 254);
        if (!g)
            continue;
        const Rules6011 r = rules6011(ctx, *g);
        const bool existing = editOrAddForTenant(ctx, *groups, *g);
        db::Recordset &rs = groups->rs();
        putField(rs, existing, 15, at(ctx.grid, 2, c), groupNameRule());
        putField(rs, existing, 2, at(ctx.grid, 3, c), r.type);
        putField(rs, existing, 3, at(ctx.grid, 4, c), r.setting);
        putField(rs, existing, 4, at(ctx.grid, 5, c), r.n4);
        putField(rs, existing, 5, at(ctx.grid, 6, c), r.n5);
        for (int row = 7; row < ctx.grid.rows() && row - 1 <= 14; ++row)
            putField(rs, existing, row - 1, at(ctx.grid, row, c), member);
        groups->update();
    }
}

// ===================================================================
// 603 and 6031: trunk groups, one column per group.

struct TrunkShape {
    QString table;
    int lastMember;
    int codeField;
    bool smallTable;   // 6031: base 48, narrower columns, row 0 hidden
};
const TrunkShape k603{QStringLiteral("603"), 100, 101, false};
const TrunkShape k6031{QStringLiteral("6031"), 5, 6, true};

int trunkBaseOf(RangeContext &ctx, const TrunkShape &s)
{
    return s.smallTable ? 48 : TrunkGroupBase(ctx.state.SystemKind);
}

void loadTrunks(RangeContext &ctx, const TrunkShape &s)
{
    Try([&] { ctx.grid.clear(grid::ClearWhere::Scrollable); });
    memberLabels(ctx, 3, 1);
    const int base = trunkBaseOf(ctx, s);
    const auto list = base < 0 ? std::vector<Pilot>{} : pilots(ctx, 103);
    std::unique_ptr<KeyedTable> groups;
    Try([&] { groups = openKeyed(ctx, s.table, QStringLiteral("group_no"), true); });
    Try([&] { ctx.grid.setCols(ctx.grid.fixedCols() + int(list.size())); });
    if (s.smallTable)
        formatColumns(ctx, ctx.grid.fixedCols(), 1600);
    const FieldRule code = itemRule(ctx, 0, itemText(ctx, 0));
    const FieldRule member = portRule(ctx, ctx.tenant());
    int c = ctx.grid.fixedCols();
    for (const Pilot &p : list) {
        const int g = p.port - base;
        if (p.station.isEmpty() || g < 0 || g > 254)
            continue;
        put(ctx, 0, c, QString::number(g));
        put(ctx, 1, c, p.station);
        const bool found = groups && groups->seek({g});
        auto show = [&](int row, int field, const FieldRule &rule) {
            showField(ctx, row, c, rule, found ? &groups->rs() : nullptr, field);
        };
        show(2, s.codeField, code);
        if (found)
            for (int row = 3; row < ctx.grid.rows() && row - 1 <= s.lastMember; ++row)
                show(row, row - 1, member);
        ++c;
    }
    Try([&] { ctx.grid.setCols(c); });
    if (s.smallTable) {
        hideRow(ctx, 0);
    } else {
        Try([&] { ctx.grid.setColWidth(0, 2000); });
        formatColumns(ctx, ctx.grid.fixedCols(), 2000);
    }
}

// The code of a trunk group: unset shows item 0; a blank cell stores 0.
FieldRule trunkCode(RangeContext &ctx)
{
    return {[&ctx](const QVariant &v) { return itemText(ctx, isUnset(v, {255}) ? 0 : v.toInt()); },
            [&ctx](const QString &t) -> std::optional<QVariant> {
                if (t.isEmpty())
                    return QVariant(0);
                const auto c = itemCode(ctx, t, 0);
                if (!c)
                    return std::nullopt;
                return QVariant(*c);
            },
            {StoreFault::NotInList}};
}

void saveTrunks(RangeContext &ctx, const TrunkShape &s)
{
    // Each column's group is edited or added; groups the sheet does not show
    // (their pseudo-port has no number in this tenant) keep their rows.
    auto groups = openKeyed(ctx, s.table, QStringLiteral("group_no"), true);
    const FieldRule code = trunkCode(ctx);
    for (int c = ctx.grid.fixedCols(); c < ctx.grid.cols(); ++c) {
        const auto g = ReadNumber(at(ctx.grid, 0, c), 0, 254);
        if (!g)
            continue;
        const bool existing = editOrAddForTenant(ctx, *groups, *g);
        putField(groups->rs(), existing, s.codeField, at(ctx.grid, 2, c), code);
        QStringList members;
        for (int row = 3; row < ctx.grid.rows(); ++row)
            members << at(ctx.grid, row, c);
        storeCompacted(ctx, groups->rs(), existing, 2, s.lastMember, members, ctx.tenant());
        groups->update();
    }
}

// ===================================================================
// 604 and 605: page zones, one column per zone.

void load604(RangeContext &ctx)
{
    const int16_t kind = ctx.state.SystemKind;
    Try([&] { ctx.grid.clear(grid::ClearWhere::Scrollable); });
    std::unique_ptr<KeyedTable> zones;
    Try([&] { zones = openKeyed(ctx, QStringLiteral("604"), QStringLiteral("zone_no"), true); });
    const FieldRule member = portRule(ctx, ctx.tenant());
    const int cols = ctx.grid.cols();
    for (int c = ctx.grid.fixedCols(); c < cols; ++c) {
        const int z = c - 1;
        put(ctx, 1, c, kind17to29(kind) ? (c == cols - 1 ? QStringLiteral("*") : QString::number(c)) : QString::number(z));
        const bool found = zones && zones->seek({z});
        for (int r = ctx.grid.fixedRows(); r < ctx.grid.rows(); ++r) {
            put(ctx, r, 0, QString::number(r - 1));
            if (found && r <= 100)
                Try([&] { put(ctx, r, c, member.show(zones->rs().value(r))); });
        }
    }
}

void load605(RangeContext &ctx)
{
    Try([&] { ctx.grid.clear(grid::ClearWhere::Scrollable); });
    std::unique_ptr<KeyedTable> zones;
    Try([&] { zones = openKeyed(ctx, QStringLiteral("605"), QStringLiteral("zone_no"), true); });
    const FieldRule member = portRule(ctx, ctx.tenant());
    for (int c = 1; c <= 4 && c < ctx.grid.cols(); ++c) {
        const bool found = zones && zones->seek({c + 4});
        for (int r = 2; r < ctx.grid.rows(); ++r) {
            put(ctx, r, 0, QString::number(r - 1));
            if (found && r <= 9)
                Try([&] { put(ctx, r, c, member.show(zones->rs().value(r))); });
        }
    }
    if (kind17to29(ctx.state.SystemKind))
        hideRow(ctx, 0);
}

void saveZones(RangeContext &ctx, bool internal)
{
    auto zones = openKeyed(ctx, internal ? QStringLiteral("604") : QStringLiteral("605"), QStringLiteral("zone_no"), true);
    const int firstCol = internal ? ctx.grid.fixedCols() : 1;
    const int lastCol = internal ? ctx.grid.cols() - 1 : std::min(4, ctx.grid.cols() - 1);
    for (int c = firstCol; c <= lastCol; ++c) {
        const auto z = internal ? std::optional<int>(c - 1) : ReadNumber(at(ctx.grid, 1, c), 0, 254);
        if (!z || *z < 0 || *z > 254)
            continue;
        const bool existing = editOrAddForTenant(ctx, *zones, *z);
        QStringList members;
        for (int r = ctx.grid.fixedRows(); r < ctx.grid.rows(); ++r)
            members << at(ctx.grid, r, c);
        // Row r shows field r: the list starts at field fixedRows (2).
        storeCompacted(ctx, zones->rs(), existing, 2, internal ? 100 : 9, members, ctx.tenant());
        zones->update();
    }
}

// ===================================================================
// 606: speed-dial blocks per port, and the system's blocks in the group
// selector; a save carries the sizes into 105 and 705.

int selectorPort606(RangeContext &ctx) { return ctx.state.SystemKind >= 30 && ctx.state.SystemKind <= 38 ? 9999 : 999; }

QString portDefault606(const QString &deviceText) { return NumericValue(deviceText) < 100 ? QStringLiteral("1") : QStringLiteral("0"); }

QString systemBlocksText(const QVariant &v) { return isUnset(v, {kNone}) ? QStringLiteral("20") : QString::number(v.toLongLong()); }

// A port's speed-dial blocks: 0 to 254; a blank cell stores 0.
const FieldRule &blocks606()
{
    static const FieldRule rule = numberRule(QString(), 0, 254, 0);
    return rule;
}

void load606(RangeContext &ctx)
{
    std::unique_ptr<KeyedTable> t;
    Try([&] { t = openKeyed(ctx, QStringLiteral("606"), QStringLiteral("port_no"), false); });
    sheet::MakePortRows(ctx.env, 606, ctx.tenant());
    for (int r = ctx.grid.fixedRows(); r < ctx.grid.rows(); ++r) {
        QString text = portDefault606(at(ctx.grid, r, 2));
        Try([&] {
            if (t && t->seek({RowPort(ctx.grid, r)}) && !isUnset(t->rs().value(1), {255, kNone}))
                text = QString::number(t->rs().value(1).toLongLong());
        });
        put(ctx, r, 3, text);
    }
    QString blocks = QStringLiteral("20");
    Try([&] {
        if (t && t->seek({selectorPort606(ctx)}))
            blocks = systemBlocksText(t->rs().value(1));
    });
    Try([&] { ctx.env.cboGroup.setText(blocks); });
}

void save606(RangeContext &ctx)
{
    KeyedTable t(ctx.program, QStringLiteral("606"), {QStringLiteral("port_no")});
    for (int r = ctx.grid.fixedRows(); r < ctx.grid.rows(); ++r) {
        const int port = RowPort(ctx.grid, r);
        if (port == selectorPort606(ctx))
            continue;
        const QString text = at(ctx.grid, r, 3);
        const bool existing = t.seek({port});
        const QVariant stored = existing ? t.rs().value(1) : QVariant();
        const QString shown = isUnset(stored, {255, kNone}) ? portDefault606(at(ctx.grid, r, 2))
                                                              : QString::number(stored.toLongLong());
        if (shown == text)
            continue;
        const auto blocks = blocks606().store(text);
        if (!blocks)
            continue;
        // A port without a record (a new file has none) gets one, so that
        // the edit is kept.
        t.editOrAdd({port});
        t.rs().setValue(1, *blocks);
        t.update();
        // The port's own speed-dial list follows its new size.
        ctx.program.execute(QStringLiteral("UPDATE [105] SET list_len = ? WHERE port_no = ?"),
                            {10 * blocks->toInt(), port});
    }

    const QString text = ctx.env.cboGroup.text().trimmed();
    const bool hasSelector = t.seek({selectorPort606(ctx)});
    const QString shown = hasSelector ? systemBlocksText(t.rs().value(1)) : QStringLiteral("20");
    if (shown == text)
        return;
    const auto blocks = text.isEmpty() ? std::optional<int>(0) : ReadNumber(text, 0, 3276);
    if (!blocks)
        return;
    // The system's record is added when missing, so that 606 and 705 keep
    // the same count.
    t.editOrAdd({selectorPort606(ctx)});
    t.rs().setValue(1, *blocks);
    t.update();
    // The system speed-dial list follows the system's blocks.
    const int entries = 10 * *blocks;
    if (ctx.program.scalar(QStringLiteral("SELECT COUNT(*) FROM [705]")).toInt() == 0)
        ctx.program.execute(QStringLiteral("INSERT INTO [705] (spd_count, spd_no, dest_port) VALUES (?, 500, ?)"),
                            {entries, kNone});
    else
        ctx.program.execute(QStringLiteral("UPDATE [705] SET spd_count = ?"), {entries});
}

// ===================================================================
// 607: options of the type-2 station groups of a tenant, one row each.

int groupBase(RangeContext &ctx) { return sheet::GroupPortBase(ctx.state.SystemKind); }

bool column20Shown(const app::State &s)
{
    return s.DbVersion > 106 && ((s.SystemKind >= 1 && s.SystemKind <= 8) || (s.SystemKind >= 30 && s.SystemKind <= 37));
}

struct Rules607 {
    std::vector<std::pair<int, FieldRule>> byColumn;   // column -> rule of field `column` (see fieldOf)
};

// The field each column shows (columns 6 and 7 swap: the kind stands before
// the destination it qualifies).
int field607(int col)
{
    if (col == 6) return 7;
    if (col == 7) return 6;
    return col;
}

FieldRule destination607(RangeContext &ctx, const std::function<int()> &kind)
{
    return {[&ctx, kind](const QVariant &v) -> QString {
                const int k = kind();
                if (k == 0 || k == 255 || isUnset(v, {kNone}))
                    return {};
                const int d = v.toInt();
                if (k == 6)
                    return (d < 9 ? QStringLiteral("P0") : QStringLiteral("P")) + QString::number(d + 1);
                if (k == 2)
                    return groupBase(ctx) < 0 ? QString() : station(ctx, d + groupBase(ctx), ctx.tenant());
                return station(ctx, d, ctx.tenant());
            },
            [&ctx, kind](const QString &t) -> std::optional<QVariant> {
                const int k = kind();
                if (t.isEmpty() || k == 0 || k == 255)
                    return QVariant(kNone);
                if (k == 6) {
                    if (t.size() != 3 || !t[1].isDigit() || !t[2].isDigit())
                        return std::nullopt;
                    const int n = t.mid(1, 2).toInt();
                    if (n < 1)
                        return std::nullopt;
                    return QVariant(n - 1);
                }
                const auto p = portOf(ctx, t, ctx.tenant());
                if (!p)
                    return std::nullopt;
                if (k == 2) {
                    const int base = groupBase(ctx);
                    if (base < 0 || *p - base < 0 || *p - base > 254)
                        return std::nullopt;
                    return QVariant(*p - base);
                }
                return QVariant(*p);
            },
            {StoreFault::UnknownStation}};
}

std::vector<std::pair<int, FieldRule>> rules607(RangeContext &ctx, const std::function<int()> &kind)
{
    const QString none = app::GetLangText(10000), special = app::GetLangText(10001);
    std::vector<std::pair<int, FieldRule>> out;
    // Blank cells store the values the exchange takes for them.
    out.push_back({2, numberRule(QStringLiteral("61"), 1, 254, 61)});
    out.push_back({3, numberRule(QStringLiteral("62"), 1, 254, 62)});
    out.push_back({4, numberRule(QString(), 0, 254, 99)});
    out.push_back({5, {[](const QVariant &v) -> QString {
                           if (isUnset(v, {255})) return {};
                           if (v.toInt() == 10) return QStringLiteral("*");
                           if (v.toInt() == 11) return QStringLiteral("#");
                           return QString::number(v.toLongLong());
                       },
                       [](const QString &t) -> std::optional<QVariant> {
                           if (t.isEmpty()) return QVariant(255);
                           if (t == QLatin1String("*")) return QVariant(10);
                           if (t == QLatin1String("#")) return QVariant(11);
                           if (t.size() == 1 && t[0].isDigit()) return QVariant(t.toInt());
                           return std::nullopt;
                       }}});
    out.push_back({6, {[&ctx](const QVariant &v) {
                           return isUnset(v, {0, 255}) ? QString() : itemText(ctx, v.toInt());
                       },
                       [&ctx, none](const QString &t) -> std::optional<QVariant> {
                           if (t.isEmpty() || t == none) return QVariant(0);
                           const auto c = itemCode(ctx, t, 0);
                           if (!c) return std::nullopt;
                           return QVariant(*c);
                       },
                       {StoreFault::NotInList}}});
    out.push_back({7, destination607(ctx, kind)});
    for (int col : {8, 9, 10})
        out.push_back({col, numberRule(QString(), 0, 254, 10)});
    for (int col : {11, 12})
        out.push_back({col, itemRule(ctx, 20, itemText(ctx, 21))});
    out.push_back({13, {[&ctx, none, special](const QVariant &v) -> QString {
                            if (isUnset(v, {kNone})) return none;
                            if (v.toInt() == 2000) return special;
                            const QString s = station(ctx, v, ctx.tenant());
                            return s.isEmpty() ? none : s;
                        },
                        [&ctx, none, special](const QString &t) -> std::optional<QVariant> {
                            if (t.isEmpty() || t == none) return QVariant(kNone);
                            if (t == special) return QVariant(2000);
                            const auto p = portOf(ctx, t, ctx.tenant());
                            if (!p) return std::nullopt;
                            return QVariant(*p);
                        },
                        {StoreFault::UnknownStation}}});
    out.push_back({14, itemRule(ctx, 20, itemText(ctx, 21))});
    out.push_back({15, numberRule(QString())});
    out.push_back({16, numberRule(QString())});
    out.push_back({17, itemRule(ctx, 20, itemText(ctx, 21))});
    out.push_back({18, numberRule(QString())});
    out.push_back({19, numberRule(QString())});
    if (column20Shown(ctx.state))
        out.push_back({20, itemRule(ctx, 20, itemText(ctx, 20))});
    out.push_back({21, itemRule(ctx, 20, itemText(ctx, 20))});
    if (ctx.state.DbVersion >= 375) {
        const FieldRule oneHigherWord{
            [](const QVariant &v) { return isUnset(v, {kNone}) ? QString() : QString::number(v.toLongLong() + 1); },
            [](const QString &t) -> std::optional<QVariant> {
                if (t.isEmpty()) return QVariant(kNone);
                const auto n = ReadNumber(t, 1, 32767);
                if (!n) return std::nullopt;
                return QVariant(*n - 1);
            },
            {StoreFault::Range, 1, 32767}};
        out.push_back({22, oneHigherWord});
        out.push_back({23, oneHigherWord});
    }
    return out;
}

// The group numbers of the tenant's type-2 station groups, in table order.
std::vector<int> type2Groups(RangeContext &ctx)
{
    std::vector<int> out;
    Try([&] {
        const QString table = kind17or18(ctx.state.SystemKind) ? QStringLiteral("[6011]") : QStringLiteral("[601]");
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM %1 WHERE type = 2 AND tenant_no = ?").arg(table),
                                            {ctx.tenant()});
        for (; !rs->eof(); rs->moveNext())
            if (!isUnset(rs->value(1), {255}))
                out.push_back(rs->value(1).toInt());
    });
    return out;
}

void load607(RangeContext &ctx)
{
    Try([&] { ctx.grid.clear(grid::ClearWhere::Scrollable); });
    const auto groups = type2Groups(ctx);
    std::unique_ptr<KeyedTable> t;
    Try([&] { t = openKeyed(ctx, QStringLiteral("607"), QStringLiteral("grp_no"), true); });
    const int first = ctx.grid.fixedRows();
    Try([&] { ctx.grid.setRows(first + int(groups.size())); });
    int r = first;
    for (int g : groups) {
        put(ctx, r, 0, QString::number(g));
        if (groupBase(ctx) >= 0)
            put(ctx, r, 1, station(ctx, g + groupBase(ctx), ctx.tenant()));
        if (!t || !t->seek({g})) {
            for (int c = ctx.grid.fixedCols(); c < ctx.grid.cols(); ++c)
                put(ctx, r, c, defaultText(ctx, c, 1));
            ++r;
            continue;
        }
        db::Recordset &rs = t->rs();
        const auto kind = [&rs] { return isUnset(rs.value(7), {255}) ? 0 : rs.value(7).toInt(); };
        for (const auto &[col, rule] : rules607(ctx, kind))
            showField(ctx, r, col, rule, &rs, field607(col));
        ++r;
    }
    Try([&] { ctx.grid.setRows(r); });
}

void save607(RangeContext &ctx)
{
    // Each row's group is edited or added; records of groups the sheet does
    // not list are kept.
    auto t = openKeyed(ctx, QStringLiteral("607"), QStringLiteral("grp_no"), true);
    for (int r = ctx.grid.fixedRows(); r < ctx.grid.rows(); ++r) {
        const auto g = ReadNumber(at(ctx.grid, r, 0), 0, 254);
        if (!g)
            continue;
        const bool existing = editOrAddForTenant(ctx, *t, *g);
        db::Recordset &rs = t->rs();
        // The destination is read by the kind the row holds once its kind
        // cell is stored: the kind column comes first.
        const auto kind = [&rs] { return isUnset(rs.value(7), {255}) ? 0 : rs.value(7).toInt(); };
        for (const auto &[col, rule] : rules607(ctx, kind))
            putField(rs, existing, field607(col), at(ctx.grid, r, col), rule);
        t->update();
    }
}

// ===================================================================
// 608 (declared) and 609: one value per port in column 2.

// A per-port value: unset (Null, 255, and for 608 -32768) shows "0"; a blank
// cell stores 0; a text that is no number of 0..254 keeps the stored value.
class PortValueCodec final : public FieldCodec {
public:
    explicit PortValueCodec(bool wordUnset) : wordUnset_(wordUnset) {}
    QString show(const CellRef &, const QVariant &stored) const override
    {
        if (stored.isNull() || stored.toInt() == 255 || (wordUnset_ && stored.toInt() == kNone))
            return QStringLiteral("0");
        return QString::number(stored.toLongLong());
    }
    std::optional<QVariant> store(const CellRef &, const QString &text) const override
    {
        if (text.trimmed().isEmpty())
            return QVariant(0);
        const auto n = ReadNumber(text, 0, 254);
        if (!n)
            return std::nullopt;
        return QVariant(*n);
    }
    bool fits(db::FieldType t) const override { return t == db::FieldType::Byte || t == db::FieldType::Integer; }
    StoreRefusal refusal(const CellRef &, const QString &text) const override
    {
        if (!ReadNumber(text, INT32_MIN, INT32_MAX))
            return {};
        return {StoreFault::Range, 0, 254};
    }

private:
    bool wordUnset_;
};

void load609(RangeContext &ctx)
{
    const int16_t kind = ctx.state.SystemKind;
    QString cardQuery;
    if (kind >= 1 && kind <= 8)
        cardQuery = QStringLiteral("SELECT * FROM [999] WHERE card_id = 41");
    else if ((kind >= 13 && kind <= 16) || (kind >= 30 && kind <= 38))
        cardQuery = QStringLiteral("SELECT * FROM [999]");
    if (cardQuery.isEmpty()) {
        dialogs::MsgBox(app::GetLangText(2247), dialogs::Icon::Information, dialogs::Buttons::Ok, QString());
        return;
    }
    std::unique_ptr<KeyedTable> t;
    Try([&] { t = openKeyed(ctx, QStringLiteral("609"), QStringLiteral("port_no"), false); });
    bool cardsEmpty = true;
    Try([&] { cardsEmpty = ctx.program.openRecordset(cardQuery)->eof(); });
    sheet::MakePortRows(ctx.env, 609, ctx.tenant());
    const bool tableEmpty = !t || t->rowCount() == 0;
    if (tableEmpty && (ctx.state.OnLine || cardsEmpty)) {
        Try([&] { ctx.grid.setRows(ctx.grid.fixedRows()); });
        return;
    }
    const PortValueCodec codec(false);
    const CellRef cell{ctx, 2};
    for (int r = ctx.grid.fixedRows(); r < ctx.grid.rows(); ++r) {
        QString text = QStringLiteral("0");
        Try([&] {
            if (t && t->seek({RowPort(ctx.grid, r)}))
                text = codec.show(cell, t->rs().value(1));
        });
        put(ctx, r, 2, text);
    }
}

void save609(RangeContext &ctx)
{
    KeyedTable t(ctx.program, QStringLiteral("609"), {QStringLiteral("port_no")});
    const PortValueCodec codec(false);
    const CellRef cell{ctx, 2};
    for (int r = ctx.grid.fixedRows(); r < ctx.grid.rows(); ++r) {
        const bool existing = t.editOrAdd({RowPort(ctx.grid, r)});
        putField(t.rs(), existing, 1, at(ctx.grid, r, 2),
                 {[&](const QVariant &v) { return codec.show(cell, v); },
                  [&](const QString &text) { return codec.store(cell, text); }});
        t.update();
    }
}

// ===================================================================
// What a typed cell can store: the rule its saver stores it by, checked
// against the field it is written to.

class RuleCodec final : public FieldCodec {
public:
    explicit RuleCodec(const FieldRule &rule) : rule_(rule) {}
    QString show(const CellRef &, const QVariant &stored) const override { return rule_.show(stored); }
    std::optional<QVariant> store(const CellRef &, const QString &text) const override
    {
        return rule_.store(text.trimmed());
    }
    bool fits(db::FieldType) const override { return true; }
    StoreRefusal refusal(const CellRef &, const QString &text) const override
    {
        if (rule_.refused.fault == StoreFault::Range && !ReadNumber(text, INT32_MIN, INT32_MAX))
            return {};
        return rule_.refused;
    }

private:
    const FieldRule &rule_;
};

std::optional<StoreVerdict> checkRule(RangeContext &ctx, const QString &table, int pos, int col, const FieldRule &rule,
                                      const QString &text)
{
    const RuleCodec codec(rule);
    return CheckTextAt(ctx, col, table, pos, &codec, nullptr, text);
}

std::optional<StoreVerdict> check600(RangeContext &ctx, int row, int col, const QString &text)
{
    if (col != 1 || row < 1 || row > std::min(entries600(ctx), ctx.grid.rows() - 1))
        return std::nullopt;
    return checkRule(ctx, QStringLiteral("600"), row - 1, col, portRule(ctx, ctx.tenant()), text);
}

std::optional<StoreVerdict> check6000(RangeContext &ctx, int row, int col, const QString &text)
{
    const QString table = QStringLiteral("6000");
    if (col != 1 || col >= ctx.grid.cols())
        return std::nullopt;
    switch (row) {
    case 1: return checkRule(ctx, table, 3, col, itemRule(ctx, 0, itemText(ctx, 0)), text);
    case 2: return checkRule(ctx, table, 4, col, numberRule(defaultText(ctx, 2, 1), 0, 254, 0), text);
    case 3: return checkRule(ctx, table, 5, col, numberRule(defaultText(ctx, 3, 1), 0, 254, 35), text);
    default:
        if (row < 4 || row + 2 > 22)
            return std::nullopt;
        return checkRule(ctx, table, row + 2, col, portRule(ctx, 0), text);
    }
}

// The group of a column of 601, 6011, 603 and 6031 (its number in row 0).
std::optional<int> groupOfColumn(RangeContext &ctx, int col)
{
    if (col < ctx.grid.fixedCols() || col >= ctx.grid.cols())
        return std::nullopt;
    return ReadNumber(at(ctx.grid, 0, col), 0, 254);
}

std::optional<StoreVerdict> check601(RangeContext &ctx, int row, int col, const QString &text)
{
    const auto g = groupOfColumn(ctx, col);
    if (!g || (kind17to29(ctx.state.SystemKind) && *g == 0))
        return std::nullopt;
    const QString table = QStringLiteral("601");
    const Rules601 r = rules601(ctx, *g);
    switch (row) {
    case 2: return checkRule(ctx, table, 55, col, groupNameRule(), text);
    case 3: return checkRule(ctx, table, 2, col, r.type, text);
    case 4: return checkRule(ctx, table, 3, col, r.setting, text);
    case 5: return checkRule(ctx, table, 4, col, r.n4, text);
    case 6: return checkRule(ctx, table, 5, col, r.n5, text);
    case 7: return checkRule(ctx, table, 6, col, r.dest, text);
    case 8: return checkRule(ctx, table, 56, col, r.n56, text);
    default: break;
    }
    if (const int f = field601OfRow(ctx.state, row); f >= 0)
        return checkRule(ctx, table, f, col, r.choice, text);
    if (row >= 32 && row - 25 <= 54)
        return checkRule(ctx, table, row - 25, col, portRule(ctx, ctx.tenant()), text);
    return std::nullopt;
}

std::optional<StoreVerdict> check6011(RangeContext &ctx, int row, int col, const QString &text)
{
    const auto g = groupOfColumn(ctx, col);
    if (!g)
        return std::nullopt;
    const QString table = QStringLiteral("6011");
    const Rules6011 r = rules6011(ctx, *g);
    switch (row) {
    case 2: return checkRule(ctx, table, 15, col, groupNameRule(), text);
    case 3: return checkRule(ctx, table, 2, col, r.type, text);
    case 4: return checkRule(ctx, table, 3, col, r.setting, text);
    case 5: return checkRule(ctx, table, 4, col, r.n4, text);
    case 6: return checkRule(ctx, table, 5, col, r.n5, text);
    default: break;
    }
    if (row >= 7 && row - 1 <= 14)
        return checkRule(ctx, table, row - 1, col, portRule(ctx, ctx.tenant()), text);
    return std::nullopt;
}

std::optional<StoreVerdict> checkTrunks(const TrunkShape &s, RangeContext &ctx, int row, int col, const QString &text)
{
    if (!groupOfColumn(ctx, col))
        return std::nullopt;
    if (row == 2)
        return checkRule(ctx, s.table, s.codeField, col, trunkCode(ctx), text);
    if (row >= 3 && row - 1 <= s.lastMember)
        return checkRule(ctx, s.table, row - 1, col, portRule(ctx, ctx.tenant()), text);
    return std::nullopt;
}

std::optional<StoreVerdict> checkZones(bool internal, RangeContext &ctx, int row, int col, const QString &text)
{
    const int lastCol = internal ? ctx.grid.cols() - 1 : std::min(4, ctx.grid.cols() - 1);
    const int lastRow = internal ? 100 : 9;
    if (!ctx.grid.isDataCell(row, col) || col < (internal ? ctx.grid.fixedCols() : 1) || col > lastCol || row > lastRow)
        return std::nullopt;
    return checkRule(ctx, internal ? QStringLiteral("604") : QStringLiteral("605"), row, col,
                     portRule(ctx, ctx.tenant()), text);
}

std::optional<StoreVerdict> check606(RangeContext &ctx, int row, int col, const QString &text)
{
    if (!ctx.grid.isDataCell(row, col) || col != 3)
        return std::nullopt;
    return checkRule(ctx, QStringLiteral("606"), 1, col, blocks606(), text);
}

// A destination of 607 is read by the kind its row shows in column 6.
std::optional<StoreVerdict> check607(RangeContext &ctx, int row, int col, const QString &text)
{
    if (!ctx.grid.isDataCell(row, col) || !ReadNumber(at(ctx.grid, row, 0), 0, 254))
        return std::nullopt;
    std::vector<std::pair<int, FieldRule>> rules;
    const auto kind = [&] {
        for (const auto &[c, rule] : rules)
            if (c == 6)
                if (const auto v = rule.store(at(ctx.grid, row, 6)))
                    return isUnset(*v, {255}) ? 0 : v->toInt();
        return 0;
    };
    rules = rules607(ctx, kind);
    for (const auto &[c, rule] : rules) {
        if (c != col)
            continue;
        // The none text of the kind stores no kind, which shows as an empty cell.
        if (c == 6 && text.trimmed() == app::GetLangText(10000))
            return StoreVerdict::kept(QString());
        return checkRule(ctx, QStringLiteral("607"), field607(col), col, rule, text);
    }
    return std::nullopt;
}

std::optional<StoreVerdict> check609(RangeContext &ctx, int row, int col, const QString &text)
{
    if (!ctx.grid.isDataCell(row, col) || col != 2)
        return std::nullopt;
    static const PortValueCodec codec(false);
    return CheckTextAt(ctx, col, QStringLiteral("609"), 1, &codec, nullptr, text);
}

const bool stores600 = RegisterCellStore(600, check600);
const bool stores6000 = RegisterCellStore(6000, check6000);
const bool stores601 = RegisterCellStore(601, check601);

// 601: the option rows the save does not write on this site (hidden by the
// loader) cannot be edited, so no edit of them is lost.
const bool cellRules601 = RegisterProgramRules(601, [] {
    ProgramRules r = rules600::Rules601();
    r.editable = [](const sheet::EditContext &ctx, int row, int) {
        if (row < 9 || row > 31 || field601OfRow(app::state(), row) >= 0)
            return false;
        ctx.grid().setEditable(grid::Editable::None);
        return true;
    };
    return r;
}());
const bool stores6011 = RegisterCellStore(6011, check6011);
const bool stores603 = RegisterCellStore(603, [](RangeContext &ctx, int row, int col, const QString &text) {
    return checkTrunks(k603, ctx, row, col, text);
});
const bool stores6031 = RegisterCellStore(6031, [](RangeContext &ctx, int row, int col, const QString &text) {
    return checkTrunks(k6031, ctx, row, col, text);
});
const bool stores604 = RegisterCellStore(604, [](RangeContext &ctx, int row, int col, const QString &text) {
    return checkZones(true, ctx, row, col, text);
});
const bool stores605 = RegisterCellStore(605, [](RangeContext &ctx, int row, int col, const QString &text) {
    return checkZones(false, ctx, row, col, text);
});
const bool stores606 = RegisterCellStore(606, check606);
const bool stores607 = RegisterCellStore(607, check607);

// 607: the options the save does not write on this site (option 5 outside
// the kinds that have it, the two last numbers below version 375) are shown
// but cannot be edited, so no edit of them is lost.
const bool cellRules607 = RegisterProgramRules(607, [] {
    ProgramRules r = rules600::Rules607();
    r.editable = [](const sheet::EditContext &ctx, int, int col) {
        const app::State &s = app::state();
        if ((col == 20 && !column20Shown(s)) || ((col == 22 || col == 23) && s.DbVersion < 375)) {
            ctx.grid().setEditable(grid::Editable::None);
            return true;
        }
        return false;
    };
    return r;
}());
const bool stores609 = RegisterCellStore(609, check609);
// The cell rules of the other programs of the range.
const bool cellRules600 = RegisterProgramRules(600, rules600::Rules600());
const bool cellRules6000 = RegisterProgramRules(6000, rules600::Rules6000());
const bool cellRules6011 = RegisterProgramRules(6011, rules600::Rules6011());
const bool cellRules603 = RegisterProgramRules(603, rules600::Rules603());
const bool cellRules604 = RegisterProgramRules(604, rules600::Rules604());
const bool cellRules605 = RegisterProgramRules(605, rules600::Rules604());
const bool cellRules606 = RegisterProgramRules(606, rules600::Rules606());
const bool cellRules608 = RegisterProgramRules(608, rules600::Rules608());
const bool cellRules609 = RegisterProgramRules(609, rules600::Rules608());

} // namespace

int16_t TrunkGroupBase(int16_t kind)
{
    if (kind >= 1 && kind <= 4) return 326;
    if (kind >= 5 && kind <= 8) return 978;
    if (kind >= 9 && kind <= 16) return 202;
    if (kind == 17 || kind == 18) return 48;
    if (kind >= 19 && kind <= 21) return 49;
    if (kind >= 30 && kind <= 33) return 712;
    if (kind >= 34 && kind <= 37) return 1592;
    if (kind == 38) return 158;
    return -1;
}

const std::vector<ProgramSheet> &Sheets600()
{
    static const std::vector<ProgramSheet> sheets = {
        {.mmc = 608,
         .fields = {{.name = QStringLiteral("value"), .col = 2, .codec = std::make_shared<PortValueCodec>(true)}}},
    };
    return sheets;
}

void SetDataOfMmc_600(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 600: load600(ctx); return;
    case 6000: load6000(ctx); return;
    case 601: load601(ctx); return;
    case 6011: load6011(ctx); return;
    case 603: loadTrunks(ctx, k603); return;
    case 6031: loadTrunks(ctx, k6031); return;
    case 604: load604(ctx); return;
    case 605: load605(ctx); return;
    case 606: load606(ctx); return;
    case 607: load607(ctx); return;
    case 609: load609(ctx); return;
    default:
        if (const ProgramSheet *s = FindSheet(Sheets600(), ctx.mmc()))
            LoadProgramSheet(ctx, *s);
    }
}

void SaveDataOfMmc_600(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 600: save600(ctx); return;
    case 6000: save6000(ctx); return;
    case 601: save601(ctx); return;
    case 6011: save6011(ctx); return;
    case 603: saveTrunks(ctx, k603); return;
    case 6031: saveTrunks(ctx, k6031); return;
    case 604: saveZones(ctx, true); return;
    case 605: saveZones(ctx, false); return;
    case 606: save606(ctx); return;
    case 607: save607(ctx); return;
    case 609: save609(ctx); return;
    default:
        if (const ProgramSheet *s = FindSheet(Sheets600(), ctx.mmc()))
            SaveProgramSheet(ctx, *s);
    }
}

} // namespace dravin::programs
