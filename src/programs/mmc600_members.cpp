// Programs 600 (the station list), 6000, 601 and 6011 (station groups), 603
// and 6031 (trunk groups), 604 and 605 (page zones): lists of member
// stations, one column per group.
#include "programs/mmc600_members.h"
#include "programs/mmc600.h"
#include "programs/mmc600_fields.h"
#include "programs/mmc500_rules.h"

#include "sheet/edit/editcontext.h"
#include "sheet/kit/cellrules.h"
#include "sheet/kit/codecs.h"
#include "sheet/portrows.h"

#include "core/language.h"
#include "core/numformat.h"

#include <algorithm>
#include <climits>

namespace dravin::programs::f600 {

using namespace sheet::kit;

namespace {

// The station number of a port as table 724 holds it, blanks included
// (the station list and the group record show it so); empty for none.
QString storedStation(RangeContext &ctx, const QVariant &port, int16_t tenant)
{
    if (port.isNull() || port.toInt() == kNone)
        return {};
    const int p = port.toInt();
    QString text;
    Try([&] {
        // The shared read of the table holds each port's row as stored where
        // each port has one row (as the table's key keeps it).
        const StationIndex &map = ctx.stations();
        if (map.onePerPort()) {
            const StationIndex::Port *row = p >= INT16_MIN && p <= INT16_MAX ? map.find(static_cast<int16_t>(p)) : nullptr;
            if (row && (tenant == 0 || tenant == 1))
                text = row->stored[static_cast<size_t>(tenant)];
            return;
        }
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [724] WHERE port_no = ?"), {p});
        if (!rs->eof())
            text = rs->value(tenant + 2).toString();
    });
    return text;
}

// The name of a station group: shown trimmed, stored cut to 11 characters.
const FieldRule &groupNameRule()
{
    static const FieldRule rule{[](const QVariant &v) { return v.toString().trimmed(); },
                                [](const QString &t) -> std::optional<QVariant> { return QVariant(CutText(t, 11)); }};
    return rule;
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
// The callers show only the ports with a number: where each port has one
// row, the shared read of the table gives those, sorted by port.
struct Pilot {
    int port;
    QString station;
};
std::vector<Pilot> pilots(RangeContext &ctx, int device)
{
    std::vector<Pilot> out;
    Try([&] {
        const StationIndex &map = ctx.stations();
        if (map.onePerPort()) {
            for (const StationIndex::Listed &l : map.listed(device, ctx.tenant()))
                out.push_back(Pilot{l.port, l.station});
            std::sort(out.begin(), out.end(), [](const Pilot &a, const Pilot &b) { return a.port < b.port; });
            return;
        }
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

// ===================================================================
// 600: six listed stations per tenant.

int entries600(RangeContext &ctx) { return kind17or18(ctx.state.SystemKind) ? 2 : 6; }

} // namespace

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
        // The number of the given port, or of the lowest port, as stored.
        const StationIndex &map = ctx.stations();
        if (map.onePerPort()) {
            const StationIndex::Port *row = nullptr;
            if (kind17or18(kind) || (kind >= 19 && kind <= 21)) {
                row = map.find(kind17or18(kind) ? 32 : 39);
            } else {
                const StationIndex::Row *lowest = nullptr;
                for (const StationIndex::Row &r : map.rows())
                    if (!lowest || r.port < lowest->port)
                        lowest = &r;
                if (lowest)
                    row = &lowest->values;
            }
            if (row)
                header = row->stored[0];
            return;
        }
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

namespace {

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

// The settings that 601 and 6011 keep alike, rows 3 to 6 of a group's
// column in fields 2 to 5 of its record.
struct GroupSettings {
    FieldRule type, setting, n4, n5;
};

struct Rules601 : GroupSettings {
    FieldRule dest, n56, choice;
};

// The save of a station-group sheet, one column per group: each column with
// a group number in row 0 (group 0 left out where `skipGroupZero`) writes the
// group's record, added for the tenant when new: the name of row 2 in
// `nameField`, the settings of rows 3 to 6, and then what `rest` writes.
template <class RulesOf, class Rest>
void saveGroupColumns(RangeContext &ctx, const QString &table, int nameField, bool skipGroupZero, RulesOf rulesOf,
                      Rest rest)
{
    auto groups = openKeyed(ctx, table, QStringLiteral("grp_no"), true);
    for (int c = ctx.grid.fixedCols(); c < ctx.grid.cols(); ++c) {
        const auto g = ReadNumber(at(ctx.grid, 0, c), 0, 254);
        if (!g || (skipGroupZero && *g == 0))
            continue;
        const auto r = rulesOf(ctx, *g);
        const GroupSettings &settings = r;
        const bool existing = editOrAddForTenant(ctx, *groups, *g);
        db::Recordset &rs = groups->rs();
        putField(rs, existing, nameField, at(ctx.grid, 2, c), groupNameRule());
        putField(rs, existing, 2, at(ctx.grid, 3, c), settings.type);
        putField(rs, existing, 3, at(ctx.grid, 4, c), settings.setting);
        putField(rs, existing, 4, at(ctx.grid, 5, c), settings.n4);
        putField(rs, existing, 5, at(ctx.grid, 6, c), settings.n5);
        rest(rs, existing, c, r);
        groups->update();
    }
}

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

} // namespace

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
            // The choices the save writes on this site show what it stores
            // for them; the others nothing.
            for (int row = 9; row <= 12; ++row)
                put(ctx, row, c, field601OfRow(ctx.state, row) >= 0 ? itemText(ctx, 20) : QString());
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
    saveGroupColumns(ctx, QStringLiteral("601"), 55, kind17to29(ctx.state.SystemKind), rules601,
                     [&ctx](db::Recordset &rs, bool existing, int c, const Rules601 &r) {
                         putField(rs, existing, 6, at(ctx.grid, 7, c), r.dest);
                         putField(rs, existing, 56, at(ctx.grid, 8, c), r.n56);
                         for (int row = 9; row <= 12; ++row)
                             if (const int f = field601OfRow(ctx.state, row); f >= 0)
                                 putField(rs, existing, f, at(ctx.grid, row, c), r.choice);
                         QStringList members;
                         for (int row = 32; row < ctx.grid.rows(); ++row)
                             members << at(ctx.grid, row, c);
                         storeCompacted(ctx, rs, existing, 7, 54, members, ctx.tenant());
                     });
}

namespace {

using Rules6011 = GroupSettings;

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

} // namespace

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
    const FieldRule member = portRule(ctx, ctx.tenant());
    saveGroupColumns(ctx, QStringLiteral("6011"), 15, false, rules6011,
                     [&](db::Recordset &rs, bool existing, int c, const Rules6011 &) {
                         for (int row = 7; row < ctx.grid.rows() && row - 1 <= 14; ++row)
                             putField(rs, existing, row - 1, at(ctx.grid, row, c), member);
                     });
}

// ===================================================================
// 603 and 6031: trunk groups, one column per group.

const TrunkShape k603{QStringLiteral("603"), 100, 101, false};
const TrunkShape k6031{QStringLiteral("6031"), 5, 6, true};

namespace {

int trunkBaseOf(RangeContext &ctx, const TrunkShape &s)
{
    return s.smallTable ? 48 : TrunkGroupBase(ctx.state.SystemKind);
}

} // namespace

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

namespace {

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

} // namespace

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
// What a typed cell of the member lists can store.

namespace {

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
// The cell rules of the other member lists.
const bool cellRules600 = RegisterProgramRules(600, rules600::Rules600());
const bool cellRules6000 = RegisterProgramRules(6000, rules600::Rules6000());
const bool cellRules6011 = RegisterProgramRules(6011, rules600::Rules6011());
const bool cellRules603 = RegisterProgramRules(603, rules600::Rules603());
const bool cellRules604 = RegisterProgramRules(604, rules600::Rules604());
const bool cellRules605 = RegisterProgramRules(605, rules600::Rules604());
// The members stand in columns: the sheet is empty without data columns.
const bool fill601 = sheet::kit::RegisterFillFacts(601, {.empty = sheet::kit::FillFacts::Empty::NoDataColumns});
const bool fill603 = sheet::kit::RegisterFillFacts(603, {.empty = sheet::kit::FillFacts::Empty::NoDataColumns});

} // namespace

} // namespace dravin::programs::f600
