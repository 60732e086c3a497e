#include "programs/mmc400.h"

#include "programs/mmc400_frame.h"
#include "programs/mmc400_rules.h"
#include "programs/mmc700_rules.h"

#include "sheet/kit/cellrules.h"
#include "sheet/kit/cellstore.h"
#include "sheet/kit/codecs.h"
#include "sheet/kit/fieldcodecs.h"
#include "sheet/kit/keyed.h"
#include "sheet/portrows.h"

#include "core/language.h"
#include "core/numformat.h"
#include "core/portmap_lookup.h"
#include "core/storednumber.h"
#include "platform/settings/numeric.h"

#include <QHash>

namespace dravin::programs {

using namespace sheet::kit;
using frame400::FoldHeader;
using frame400::HideColumn;
using frame400::SmallSystem;

namespace {

bool isUnset(const QVariant &v, int none) { return v.isNull() || v.toInt() == none; }

bool wholeType(db::FieldType t)
{
    return t == db::FieldType::Byte || t == db::FieldType::Integer || t == db::FieldType::Long;
}

// The leading number of a text, or nullopt when it does not start with one.
std::optional<int> leadingNumber(const QString &text)
{
    const QString t = text.trimmed();
    const int i = !t.isEmpty() && (t[0] == u'-' || t[0] == u'+') ? 1 : 0;
    if (i >= t.size() || !t[i].isDigit())
        return std::nullopt;
    return static_cast<int>(NumericValueRounded(t, INT32_MIN, INT32_MAX));
}

// Empty for a code no item id can be.
QString itemText(const RangeContext &ctx, StoredNumber code)
{
    const auto id = code.to<int16_t>();
    return ctx.items && id ? app::GetItemText(*ctx.items, *id) : QString();
}

// The id of the first applicable item row with this text; nullopt for a
// text no item carries.
std::optional<int> itemCode(RangeContext &ctx, const QString &text)
{
    if (!ctx.items || text.isEmpty() || !FindApplicable(*ctx.items, QStringLiteral("text = ?"), {text}))
        return std::nullopt;
    return ctx.items->value(1).toInt();
}

// --- Codecs of the range.

// 406: a port shown as its station number in tenant 1 (whatever tenant the
// sheet shows), or a packed dial code.  A dial code that packs into the port
// range would read back as a port, and a text that is neither a station nor
// a dial code has no value: both keep what the field holds.
class Dest406 final : public FieldCodec {
public:
    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        if (isUnset(stored, app::DestinationNone))
            return {};
        const int v = stored.toInt();
        if (v < 0 || v > 4096)
            return app::DialCodeToText(static_cast<int16_t>(v));
        return cell.ctx.stations().stationOf(static_cast<int16_t>(v), 0, true);
    }
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariant(static_cast<int>(app::DestinationNone));
        if (const auto port = cell.ctx.stations().portOf(text, 0))
            return QVariant(static_cast<int>(*port));
        if (text.size() > 4)
            return std::nullopt;
        for (const QChar ch : text)
            if (!ch.isDigit() && ch != u'*' && ch != u'#')
                return std::nullopt;
        const auto code = app::TextToDialCode(text);
        if (!code || (*code >= 0 && *code <= 4096))
            return std::nullopt;
        return QVariant(static_cast<int>(*code));
    }
    bool fits(db::FieldType t) const override { return t == db::FieldType::Integer; }
};

// 408: none, the special destination (language text 10001) or a port shown
// as its station number in the selected tenant.  A number no port of the
// tenant carries keeps what the field holds.
class Dest408 final : public FieldCodec {
public:
    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        if (isUnset(stored, app::DestinationNone))
            return {};
        const int v = stored.toInt();
        if (v == app::DestinationSpecial)
            return app::GetLangText(10001);
        return cell.ctx.stations().stationOf(static_cast<int16_t>(v), cell.ctx.tenant());
    }
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        if (text.isEmpty() || text == app::GetLangText(10000))
            return QVariant(static_cast<int>(app::DestinationNone));
        if (text == app::GetLangText(10001))
            return QVariant(static_cast<int>(app::DestinationSpecial));
        if (const auto port = cell.ctx.stations().portOf(text, cell.ctx.tenant()))
            return QVariant(static_cast<int>(*port));
        return std::nullopt;
    }
    bool fits(db::FieldType t) const override { return t == db::FieldType::Integer; }
};

// 419: numbers kept 0-based and shown from 1, except column 4 from database
// version 300 on, which is kept as shown.  255 and Null are none: "F-STN"
// before version 300, "No" from 300 on.
class Number419 final : public FieldCodec {
public:
    static QString noneText(const RangeContext &ctx)
    {
        return ctx.state.DbVersion < 300 ? QStringLiteral("F-STN") : QStringLiteral("No");
    }
    static int shift(const CellRef &cell) { return cell.ctx.state.DbVersion >= 300 && cell.col == 4 ? 0 : 1; }

    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        if (isUnset(stored, 255))
            return noneText(cell.ctx);
        return dravin::NumberText(stored, shift(cell));
    }
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        if (text.isEmpty() || text == noneText(cell.ctx))
            return QVariant(255);
        const auto n = leadingNumber(text);
        if (!n)
            return std::nullopt;
        const int v = *n - shift(cell);
        if (v < 0 || v > 254)
            return std::nullopt;
        return QVariant(v);
    }
    bool fits(db::FieldType t) const override { return wholeType(t); }
    StoreRefusal refusal(const CellRef &cell, const QString &text) const override
    {
        if (!leadingNumber(text))
            return {};
        return {StoreFault::Range, shift(cell), 254 + shift(cell)};
    }
};

// 416's number: Null and 255 show "0"; a blank cell stores 0; a text that is
// no number of 0 to 254 keeps what the field holds.
class Number416 final : public FieldCodec {
public:
    QString show(const CellRef &, const QVariant &stored) const override
    {
        return isUnset(stored, 255) ? QStringLiteral("0") : QString::number(stored.toInt());
    }
    std::optional<QVariant> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariant(0);
        const auto n = leadingNumber(text);
        if (!n || *n < 0 || *n > 254)
            return std::nullopt;
        return QVariant(*n);
    }
    bool fits(db::FieldType t) const override { return wholeType(t); }
    StoreRefusal refusal(const CellRef &, const QString &text) const override
    {
        if (!leadingNumber(text))
            return {};
        return {StoreFault::Range, 0, 254};
    }
};

// --- Hooks after a fill.

// 400 hides column 6 on the small systems, and column 9 on the older
// databases of the kinds below 30 that are not the even kinds up to 16.
void hide400(RangeContext &ctx)
{
    const int16_t kind = ctx.state.SystemKind;
    if (SmallSystem(ctx))
        HideColumn(ctx, 6);
    const bool evenSmall = kind <= 16 && kind % 2 == 0;
    if (ctx.state.DbVersion > 205 && kind < 30 && !evenSmall)
        HideColumn(ctx, 9);
}

// 406 numbers its destination columns in header row 1.
void number406(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    if (g.fixedRows() < 2)
        return;
    for (int c = g.fixedCols(); c < g.cols(); ++c)
        Try([&] { g.setTextMatrix(1, c, QString::number(c - 1)); });
}

bool notKind1718(const RangeContext &ctx) { return ctx.state.SystemKind != 17 && ctx.state.SystemKind != 18; }

std::vector<ProgramSheet> declare()
{
    const CodecRef code0Blank0 = ItemCode({.unsetShows = 0, .blank = 0});
    const CodecRef code0BlankUnset = ItemCode({.unsetShows = 0, .blank = 255});
    const CodecRef byDefault = ItemCode({.unsetShows = std::nullopt, .blank = 255});
    const CodecRef dest406 = std::make_shared<Dest406>();
    const CodecRef dest408 = std::make_shared<Dest408>();
    std::vector<FieldDecl> fields410 = FieldRun(QStringLiteral("f"), 1, 4, 2, code0BlankUnset);
    for (FieldDecl &f : fields410)
        f.onlyWhere = notKind1718;
    return {
        {.mmc = 400, .fields = FieldRun(QStringLiteral("f"), 1, 11, 2, byDefault), .afterFill = hide400},
        {.mmc = 401, .fields = {{.name = QStringLiteral("code"), .col = 2, .codec = code0Blank0}}},
        {.mmc = 402, .fields = {{.name = QStringLiteral("code"), .col = 2, .codec = code0Blank0}}},
        {.mmc = 403, .fields = FieldRun(QStringLiteral("f"), 1, 2, 2, code0BlankUnset), .afterFill = FoldHeader},
        {.mmc = 404, .fields = {{.name = QStringLiteral("name"), .col = 2, .codec = FreeText(11)}}},
        {.mmc = 405, .fields = {{.name = QStringLiteral("name"), .col = 2, .codec = FreeText(11)}}},
        {.mmc = 406, .fields = FieldRun(QStringLiteral("d"), 1, 4, 2, dest406), .afterFill = number406},
        {.mmc = 408, .fields = FieldRun(QStringLiteral("f"), 1, 2, 2, dest408), .edit = {.stationLead = {10000, 10001}}},
        {.mmc = 410, .fields = fields410, .afterFill = FoldHeader},
        {.mmc = 412, .fields = {{.name = QStringLiteral("code"), .col = 2, .codec = code0Blank0}}},
        {.mmc = 413, .fields = FieldRun(QStringLiteral("f"), 1, 3, 2, byDefault)},
        {.mmc = 414, .fields = {{.name = QStringLiteral("code"), .col = 2, .codec = code0Blank0}}},
        {.mmc = 415,
         .fields = {{.name = QStringLiteral("code"), .col = 2, .codec = ItemCode({.unsetShows = 1, .blank = 255})}}},
        // 417 and 418 show field 2 before field 1; 417 keeps the row builder's order.
        {.mmc = 417,
         .fields = {{.name = QStringLiteral("f2"), .col = 2, .codec = code0Blank0},
                    {.name = QStringLiteral("f1"), .col = 3, .codec = code0Blank0}},
         .sortColumn = -1},
        {.mmc = 418,
         .fields = {{.name = QStringLiteral("f2"), .col = 2, .codec = code0Blank0},
                    {.name = QStringLiteral("f1"), .col = 3, .codec = code0Blank0}}},
        {.mmc = 419, .fields = FieldRun(QStringLiteral("n"), 1, 3, 2, std::make_shared<Number419>())},
    };
}

// --- 407: the port list.  Each stored port with a station number is a row
// marked with the item text of code 1 (listed); a save removes the ports
// whose mark the user set to the text of code 0 and leaves every other
// record, shown or not, as it is.

// The station number of a port for the lists of this range: tenant 1's
// number, else tenant 2's; empty when it has none.
QString anyStation(RangeContext &ctx, const QVariant &port)
{
    if (port.isNull() || port.toInt() == app::NoPort)
        return {};
    const auto p = static_cast<int16_t>(port.toInt());
    const QString first = ctx.stations().stationOf(p, 0);
    return first.isEmpty() ? ctx.stations().stationOf(p, 1) : first;
}

void load407(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    Try([&] { g.setRows(g.fixedRows()); });
    std::unique_ptr<db::Recordset> rs;
    Try([&] { rs = ctx.program.openRecordset(QStringLiteral("SELECT port_no FROM [407] ORDER BY rowid")); });
    if (!rs)
        return;
    const QString listed = itemText(ctx, 1);
    int r = g.fixedRows();
    Try([&] {
        for (; !rs->eof(); rs->moveNext()) {
            const QVariant port = rs->value(0);
            const QString station = anyStation(ctx, port);
            if (station.isEmpty())
                continue;
            g.setRows(r + 1);
            g.setTextMatrix(r, 0, QString::number(port.toInt()));
            g.setTextMatrix(r, 1, station);
            g.setTextMatrix(r, 2, listed);
            ++r;
        }
    });
}

// The mark of code 0 removes the port; that of code 1 keeps it listed.
// Any other text would keep the record and show code 1's text again.
std::optional<StoreVerdict> store407(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || col != 2)
        return std::nullopt;
    const QString t = text.trimmed();
    for (int code : {0, 1})
        if (const QString mark = itemText(ctx, code); !mark.isEmpty() && t == mark.trimmed())
            return StoreVerdict::kept(text);
    return StoreVerdict::refuse({StoreFault::NotInList});
}

const bool stores407 = RegisterCellStore(407, store407);

void save407(RangeContext &ctx)
{
    const QString removed = itemText(ctx, 0);
    if (removed.isEmpty())
        return;
    // The records the sheet showed, by port, in their stored order.
    QHash<int, QList<qlonglong>> shown;
    {
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT rowid, port_no FROM [407] ORDER BY rowid"));
        for (; !rs->eof(); rs->moveNext())
            if (!anyStation(ctx, rs->value(1)).isEmpty())
                shown[rs->value(1).toInt()] << rs->value(0).toLongLong();
    }
    const grid::SheetGrid &g = ctx.grid;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        if (g.textMatrix(r, 2).trimmed() != removed)
            continue;
        QList<qlonglong> &ids = shown[RowPort(g, r)];
        if (ids.isEmpty())
            continue;
        ctx.program.execute(QStringLiteral("DELETE FROM [407] WHERE rowid = ?"), {ids.takeFirst()});
    }
}

// --- 409: the trunk summary, read only.

// Field positions of table 409 (the exchange's record order).
enum Field409 {
    kDevice = 1, kCabinet = 2, kTenant = 5, kPbxLine = 6, kDialType = 7, kToll = 8, kName = 14, kTel = 15, kCid = 16,
    kRing = 17, kMoh = 23, kDisa = 24, kGroups = 30, kGroups48 = 36, kCode1 = 38, kCode2 = 39,
};

void load409(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    std::unique_ptr<db::Recordset> rs;
    std::unique_ptr<db::Recordset> devices;
    Try([&] { rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [409] ORDER BY rowid")); });
    Try([&] { devices = ctx.layout.openRecordset(QStringLiteral("SELECT * FROM device_define")); });
    QHash<int, QString> deviceNames;
    if (devices)
        Try([&] {
            for (; !devices->eof(); devices->moveNext()) {
                const int id = devices->value(0).toInt();
                if (!devices->value(0).isNull() && !deviceNames.contains(id))
                    deviceNames.insert(id, devices->value(1).toString().trimmed());
            }
        });
    QHash<int, QString> items;
    auto item = [&](int id) {
        if (const auto it = items.constFind(id); it != items.constEnd())
            return *it;
        const QString t = itemText(ctx, id);
        items.insert(id, t);
        return t;
    };
    auto code = [&](const QVariant &v, int offset) {
        if (isUnset(v, 255))
            return item(offset);
        const auto id = (StoredNumber(v) + offset).to<int16_t>();
        return id ? item(*id) : QString();
    };
    auto plusOne = [](const QVariant &v) { return isUnset(v, 255) ? QString() : dravin::NumberText(v, 1); };
    auto station = [&](const QVariant &v) { return isUnset(v, app::NoPort) ? QString() : anyStation(ctx, v); };

    int r = g.fixedRows();
    Try([&] { g.setRows(r); });
    if (rs) {
        Try([&] { g.setRows(r + rs->recordCount()); });
        const int cols = g.cols();
        Try([&] {
            for (; !rs->eof(); rs->moveNext()) {
                const QString trunk = station(rs->value(0));
                if (trunk.isEmpty())
                    continue;
                auto put = [&](int c, const QString &t) {
                    if (c < cols)
                        Try([&] { g.setTextMatrix(r, c, t); });
                };
                auto f = [&](int pos) {
                    QVariant v;
                    Try([&] { v = rs->value(pos); });
                    return v;
                };
                put(0, trunk);
                const QVariant device = f(kDevice);
                put(1, device.isNull() ? QString() : deviceNames.value(device.toInt()));
                for (int k = 0; k < 4; ++k)
                    put(2 + k, plusOne(f(kCabinet + k)));
                put(6, code(f(kPbxLine), 10));
                put(7, code(f(kDialType), 20));
                for (int k = 0; k < 6; ++k)
                    put(8 + k, code(f(kToll + k), 30));
                put(14, f(kName).toString().trimmed());
                put(15, f(kTel).toString().trimmed());
                put(16, code(f(kCid), 40));
                for (int k = 0; k < 6; ++k)
                    put(17 + k, station(f(kRing + k)));
                const QVariant moh = f(kMoh);
                if (isUnset(moh, app::NoPort))
                    put(23, app::GetLangText(10000));
                else if (moh.toInt() == app::DestinationSpecial)
                    put(23, app::GetLangText(10001));
                else
                    put(23, station(moh));
                for (int k = 0; k < 6; ++k)
                    put(24 + k, code(f(kDisa + k), 0));
                // Eight groups a field, the highest bit the first group.
                for (int k = 0; k < 6; ++k) {
                    const int bits = f(kGroups + k).toInt();
                    for (int b = 7; b >= 0; --b)
                        put(30 + 8 * k + 7 - b, item((bits >> b) & 1));
                }
                const int last = f(kGroups48).toInt();
                put(78, item((last >> 7) & 1));
                put(79, item((last >> 6) & 1));
                put(80, code(f(kCode1), 50));
                put(81, code(f(kCode2), 50));
                ++r;
            }
        });
        Try([&] { g.setRows(r); });
    }

    const int16_t kind = ctx.state.SystemKind;
    auto hideFrom = [&](int first) {
        for (int c = first; c < g.cols(); ++c)
            HideColumn(ctx, c);
    };
    if ((kind >= 1 && kind <= 4) || (kind >= 9 && kind <= 16)) {
        hideFrom(41);
    } else if (kind >= 30 && kind <= 37) {
        hideFrom(60);
    } else if (kind >= 17 && kind <= 29) {
        for (int c : {2, 3, 5, 10, 11, 12, 13, 19, 20, 21, 22, 26, 27, 28, 29})
            HideColumn(ctx, c);
        hideFrom(34);
        for (int c : {8, 17, 24})
            Try([&] { g.setTextMatrix(1, c, app::GetLangText(9222)); });
        for (int c : {9, 18, 25})
            Try([&] { g.setTextMatrix(1, c, app::GetLangText(8342)); });
    } else if (kind == 38) {
        for (int c = 30; c <= 79; ++c)
            HideColumn(ctx, c);
        Try([&] { g.setColWidth(80, 1500); });
        Try([&] { g.setColWidth(81, 2500); });
    }
    if (ctx.state.CountryCode != 0 && ctx.state.CountryCode != 1)
        HideColumn(ctx, 16);
}

// --- 410 on system kinds 17 and 18: field 1 holds two flags, 1 for column 2
// and 2 for column 3, each shown as the item text of code 1 (set) or 0.

std::pair<bool, bool> flags410(const QVariant &v)
{
    const int f = v.isNull() ? 0 : v.toInt();
    if (f < 1 || f > 3)
        return {false, false};
    return {(f & 1) != 0, (f & 2) != 0};
}

void load410Flags(RangeContext &ctx)
{
    Try([&] { sheet::MakePortRows(ctx, 410, ctx.tenant()); });
    std::unique_ptr<KeyedTable> table;
    Try([&] { table = std::make_unique<KeyedTable>(ctx.program, QStringLiteral("410"), QStringList{QStringLiteral("port_no")}); });
    grid::SheetGrid &g = ctx.grid;
    const QString on = itemText(ctx, 1);
    const QString off = itemText(ctx, 0);
    const int last = g.rows();
    for (int r = g.fixedRows(); r < last; ++r) {
        QVariant v;
        Try([&] {
            if (table && table->seek({RowPort(g, r)}))
                v = table->rs().value(QStringLiteral("f1"));
        });
        const auto flags = flags410(v);
        const bool a = flags.first;
        const bool b = flags.second;
        Try([&] { g.setTextMatrix(r, 2, a ? on : off); });
        Try([&] { g.setTextMatrix(r, 3, b ? on : off); });
    }
    FoldHeader(ctx);
}

void save410Flags(RangeContext &ctx)
{
    KeyedTable table(ctx.program, QStringLiteral("410"), {QStringLiteral("port_no")});
    const int pos = table.rs().fieldIndex(QStringLiteral("f1"));
    const grid::SheetGrid &g = ctx.grid;
    const QString on = itemText(ctx, 1);
    const QString off = itemText(ctx, 0);
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const bool existing = table.editOrAdd({RowPort(g, r)});
        const QVariant stored = existing ? table.rs().value(pos) : QVariant();
        const auto [a, b] = flags410(stored);
        const QString ta = g.textMatrix(r, 2).trimmed();
        const QString tb = g.textMatrix(r, 3).trimmed();
        if (existing && ta == (a ? on : off) && tb == (b ? on : off)) {
            table.update();
            continue;
        }
        // A text that is neither flag text keeps that flag as it was shown.
        auto flag = [&](const QString &t, bool was) { return !on.isEmpty() && t == on ? true : (t.isEmpty() || t == off) ? false : was; };
        table.rs().setValue(pos, (flag(ta, a) ? 1 : 0) + (flag(tb, b) ? 2 : 0));
        table.update();
    }
}

// --- 411: the line kind (column 2) decides how the line value (column 3)
// reads: offset 10 on countries 0 and 1 and for kind 0 elsewhere, no value
// for kind 4 (outside countries 0 and 1), offset 20 for the other kinds.

bool country01(const RangeContext &ctx) { return ctx.state.CountryCode == 0 || ctx.state.CountryCode == 1; }

// The texts the loader shows for a record (Null for a missing one).
std::pair<QString, QString> shown411(RangeContext &ctx, bool found, const QVariant &line, const QVariant &value)
{
    if (!found)
        return {itemText(ctx, 4), QString()};
    const QString kind = isUnset(line, 255) ? QString() : itemText(ctx, StoredNumber(line));
    if (isUnset(value, 255))
        return {kind, QString()};
    const StoredNumber v(value);
    if (country01(ctx) || kind.trimmed() == itemText(ctx, 0))
        return {kind, itemText(ctx, v + 10)};
    if (kind.trimmed() == itemText(ctx, 4))
        return {kind, QString()};
    return {kind, itemText(ctx, v + 20)};
}

// The offset of the value for a kind text; nullopt when the kind has no value.
std::optional<int> valueOffset411(RangeContext &ctx, const QString &kind)
{
    const bool paired = kind == itemText(ctx, 2) || kind == itemText(ctx, 3);
    if (country01(ctx))
        return paired ? std::optional<int>(10) : std::nullopt;
    if (paired)
        return 20;
    if (kind == itemText(ctx, 0))
        return 10;
    return std::nullopt;
}

// The code a kind text stores; nullopt for a text no item carries.
std::optional<int> kindCode411(RangeContext &ctx, const QString &kind)
{
    const auto c = itemCode(ctx, kind);
    if (!c || *c < 0 || *c > 254)
        return std::nullopt;
    return c;
}

// The code a value text stores under a kind of value offset `offset`;
// nullopt for a text that is no value of that kind.
std::optional<int> valueCode411(RangeContext &ctx, int offset, const QString &value)
{
    const auto c = itemCode(ctx, value);
    if (!c || *c - offset < 0 || *c - offset > 254)
        return std::nullopt;
    return *c - offset;
}

// The kind column takes the program's item texts; the value column those of
// the row's kind, and nothing for a kind without a value (its save stores no
// value).
std::optional<StoreVerdict> store411(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || (col != 2 && col != 3))
        return std::nullopt;
    const QString t = text.trimmed();
    if (col == 2)
        return kindCode411(ctx, t) ? StoreVerdict::kept(text) : StoreVerdict::refuse({StoreFault::NotInList});
    const auto offset = valueOffset411(ctx, ctx.grid.textMatrix(row, 2).trimmed());
    if (offset && valueCode411(ctx, *offset, t))
        return StoreVerdict::kept(text);
    return StoreVerdict::refuse({StoreFault::NotInList});
}

const bool stores411 = RegisterCellStore(411, store411);

void load411(RangeContext &ctx)
{
    Try([&] { sheet::MakePortRows(ctx, 411, ctx.tenant()); });
    std::unique_ptr<KeyedTable> table;
    Try([&] { table = std::make_unique<KeyedTable>(ctx.program, QStringLiteral("411"), QStringList{QStringLiteral("port_no")}); });
    grid::SheetGrid &g = ctx.grid;
    const int last = g.rows();
    for (int r = g.fixedRows(); r < last; ++r) {
        bool found = false;
        QVariant line, value;
        Try([&] {
            found = table && table->seek({RowPort(g, r)});
            if (found) {
                line = table->rs().value(1);
                value = table->rs().value(2);
            }
        });
        const auto shown = shown411(ctx, found, line, value);
        Try([&] { g.setTextMatrix(r, 2, shown.first); });
        Try([&] { g.setTextMatrix(r, 3, shown.second); });
    }
}

void save411(RangeContext &ctx)
{
    KeyedTable table(ctx.program, QStringLiteral("411"), {QStringLiteral("port_no")});
    db::Recordset &rs = table.rs();
    const grid::SheetGrid &g = ctx.grid;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const bool existing = table.editOrAdd({RowPort(g, r)});
        const QVariant line = existing ? rs.value(1) : QVariant();
        const QVariant value = existing ? rs.value(2) : QVariant();
        const auto [kindShown, valueShown] = shown411(ctx, existing, line, value);
        const QString kind = g.textMatrix(r, 2).trimmed();
        const QString val = g.textMatrix(r, 3).trimmed();
        const bool kindKept = existing && kind == kindShown.trimmed();
        if (kindKept && val == valueShown.trimmed()) {
            table.update();
            continue;
        }
        // A kind text no item carries keeps the stored kind, and the value
        // reads by that kind.
        QString valueKind = kind;
        if (!kindKept) {
            const auto c = kindCode411(ctx, kind);
            if (kind.isEmpty())
                rs.setValue(1, 255);
            else if (c)
                rs.setValue(1, *c);
            else
                valueKind = kindShown.trimmed();
        }
        const auto offset = valueOffset411(ctx, valueKind);
        if (!offset) {
            rs.setValue(2, 255);
        } else if (val.isEmpty()) {
            rs.setValue(2, 255);
        } else if (const auto c = valueCode411(ctx, *offset, val)) {
            rs.setValue(2, *c);
        }
        table.update();
    }
}

// --- 416: the rows are the row builder's ports, then the ports of the
// selected cards (by system kind) and those that 411 marks with line kind 2
// or 3, each port with a station number in the selected tenant.  A port
// listed by two sources stands twice.

const std::vector<FieldDecl> &fields416()
{
    static const std::vector<FieldDecl> f = {
        {.name = QStringLiteral("kind"), .col = 2, .codec = ItemCode({.unsetShows = 0, .blank = 0})},
        {.name = QStringLiteral("number"), .col = 3, .codec = std::make_shared<Number416>()},
    };
    return f;
}

void load416(RangeContext &ctx)
{
    Try([&] { sheet::MakePortRows(ctx, 416, ctx.tenant()); });
    frame400::AddCardLinePorts(ctx, {.cardsInSlotOrder = false, .skipLineWithoutPort = true});
    grid::SheetGrid &g = ctx.grid;
    if (g.rows() > g.fixedRows())
        frame400::FillRows(ctx, QStringLiteral("416"), fields416());
}

const bool stores416 = RegisterCellStore(416, [](RangeContext &ctx, int row, int col, const QString &text) {
    return frame400::CheckRowCell(ctx, QStringLiteral("416"), fields416(), row, col, text);
});

const bool rules400 = RegisterProgramRules(400, rules400::Rules400());
const bool rules401 = RegisterProgramRules(401, rules700::NeverCleared());
const bool rules402 = RegisterProgramRules(402, rules700::NeverCleared());
const bool rules403 = RegisterProgramRules(403, rules700::NeverCleared());
const bool rules406 = RegisterProgramRules(406, rules400::Rules406());
const bool rules407 = RegisterProgramRules(407, rules700::NeverCleared());
const bool fill407 = sheet::kit::RegisterFillFacts(407, {.sortColumn = 1});
const bool rules409 = RegisterProgramRules(409, rules400::ShownOnly());
const bool fill409 = sheet::kit::RegisterFillFacts(409, {.sortColumn = 0});
const bool rules410 = RegisterProgramRules(410, rules700::NeverCleared());
const bool rules411 = RegisterProgramRules(411, rules400::Rules411());
const bool fill411 = sheet::kit::RegisterFillFacts(411, {.sortColumn = 1});
const bool rules412 = RegisterProgramRules(412, rules700::NeverCleared());
const bool rules413 = RegisterProgramRules(413, rules400::Rules413());
const bool rules414 = RegisterProgramRules(414, rules700::NeverCleared());
const bool rules415 = RegisterProgramRules(415, rules400::Rules413());
const bool rules416 = RegisterProgramRules(416, rules400::Rules416());
const bool fill416 = sheet::kit::RegisterFillFacts(416, {.sortColumn = 1});
const bool rules417 = RegisterProgramRules(417, rules700::NeverCleared());
const bool rules418 = RegisterProgramRules(418, rules700::NeverCleared());
const bool rules419 = RegisterProgramRules(419, rules700::NeverCleared());
// 407 has no print; 409 is shown only and prints to a spreadsheet.
const bool window407 = sheet::kit::RegisterWindowFacts(407, {.noPrint = true});
const bool window409 = sheet::kit::RegisterWindowFacts(409, {.noSave = true, .noCut = true, .noCopy = true, .noPaste = true, .printsExport = true});

} // namespace

const std::vector<ProgramSheet> &Sheets400()
{
    static const std::vector<ProgramSheet> sheets = declare();
    return sheets;
}

void SetDataOfMmc_400(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 407: load407(ctx); return;
    case 409: load409(ctx); return;
    default:
        if (const ProgramSheet *s = FindSheet(Sheets400(), ctx.mmc()))
            LoadProgramSheet(ctx, *s);
    }
}

// 409 is read only: its save writes nothing.
void SaveDataOfMmc_400(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 407: save407(ctx); return;
    case 409: return;
    default:
        if (const ProgramSheet *s = FindSheet(Sheets400(), ctx.mmc()))
            SaveProgramSheet(ctx, *s);
    }
}

void SetDataOfMmc_410(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 410:
        if (!notKind1718(ctx)) {
            load410Flags(ctx);
            return;
        }
        break;
    case 411: load411(ctx); return;
    case 416: load416(ctx); return;
    default: break;
    }
    if (const ProgramSheet *s = FindSheet(Sheets400(), ctx.mmc()))
        LoadProgramSheet(ctx, *s);
}

void SaveDataOfMmc_410(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 410:
        if (!notKind1718(ctx)) {
            save410Flags(ctx);
            return;
        }
        break;
    case 411: save411(ctx); return;
    case 416: frame400::SaveRows(ctx, QStringLiteral("416"), fields416()); return;
    default: break;
    }
    if (const ProgramSheet *s = FindSheet(Sheets400(), ctx.mmc()))
        SaveProgramSheet(ctx, *s);
}

} // namespace dravin::programs
