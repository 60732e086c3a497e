// The programs of the 200 range that fit no shape: the item list of 210, the
// fixed ports of 218, the time settings of 219 and the port list of 222.
#include "programs/mmc200.h"
#include "programs/mmc200_rules.h"
#include "programs/mmc700_rules.h"

#include "sheet/kit/cellrules.h"
#include "sheet/kit/cellstore.h"
#include "sheet/kit/codecs.h"
#include "sheet/kit/keyed.h"

#include "core/language.h"
#include "core/portmap_lookup.h"
#include "core/state.h"
#include "sheet/edit/celledit.h"
#include "sheet/edit/rules.h"
#include "platform/dialogs/dialogs.h"

namespace dravin::programs {

using namespace sheet::kit;

namespace {

bool unsetCode(const QVariant &v) { return v.isNull() || v.toInt() == 255; }

// The code of an item text of the program (the first applicable row that
// carries it); nullopt for a text no item has.
std::optional<int> itemCodeOf(RangeContext &ctx, const QString &text)
{
    if (!ctx.items || !FindApplicable(*ctx.items, QStringLiteral("text = ?"), {text}))
        return std::nullopt;
    return ctx.items->value(1).toInt();
}

// --- 210.

// The country default of item n: the digit at the site's country code in
// the info text of the first applicable item_info row of the item; 0 when
// there is none, the text is short or Null, or the character is no digit.
int default210(db::Recordset &info, int item, int country)
{
    if (!FindApplicable(info, QStringLiteral("id = ?"), {item}))
        return 0;
    const QString digits = info.value(5).toString();
    if (country < 0 || country >= digits.size() || !digits[country].isDigit())
        return 0;
    return digits[country].digitValue();
}

struct Sheet210 {
    std::unique_ptr<db::Recordset> info;
    std::unique_ptr<KeyedTable> table;
};

QString text210(RangeContext &ctx, Sheet210 &s, int item, const QVariant &stored)
{
    const int code = unsetCode(stored) ? default210(*s.info, item, ctx.state.CountryCode) : stored.toInt();
    return ItemCodeText(ctx.items, code);
}

// --- 218.

struct FixedPorts {
    std::vector<int16_t> ports;
    std::vector<QString> stations;   // default station numbers
    bool oneRow = true;
};

FixedPorts fixedPortsOf(int16_t kind)
{
    if (kind == 17 || kind == 18)
        return {{13}, {QStringLiteral("361")}, true};
    if ((kind >= 19 && kind <= 29) || kind == 38)
        return {{kind == 38 ? int16_t(58) : int16_t(20)}, {QStringLiteral("362")}, true};
    return {{28, 29, 30}, {QStringLiteral("363"), QStringLiteral("364"), QStringLiteral("365")}, false};
}

// Device kind written for a choice code.
int deviceOfChoice(int code) { return code >= 0 && code <= 2 ? code + 12 : 255; }

QString station218(RangeContext &ctx, int16_t port, const QString &fallback)
{
    const StationIndex::Port *p = ctx.stations().find(port);
    return p && !p->tenant1().isEmpty() ? p->tenant1() : fallback;
}

// What the choice cell shows: no record shows item 0 on the one-row form and
// item 3 on the three-row form; an unset code always item 3.
QString choice218(RangeContext &ctx, bool found, const QVariant &stored, bool oneRow)
{
    if (!found)
        return ItemCodeText(ctx.items, oneRow ? 0 : 3);
    return ItemCodeText(ctx.items, unsetCode(stored) ? 3 : stored.toInt());
}

// --- 219.

QString hoursOf(const QVariant &v)
{
    const QString t = v.toString().trimmed();
    if (v.isNull() || t.size() < 3)
        return {};
    return t.size() == 4 ? t.left(2) : t.left(1);
}

QString minutesOf(const QVariant &v)
{
    const QString t = v.toString().trimmed();
    if (v.isNull() || t.size() < 3)
        return {};
    return t.size() == 4 ? t.mid(2, 2) : t.mid(1, 2);
}

// Two cells back into one time: one-digit hours and minutes get a leading 0;
// a time with only one half filled is no time (Null).
QVariant joinTime(const QString &h, const QString &m)
{
    if (h.isEmpty() || m.isEmpty())
        return {};
    return QString(h.size() == 1 ? QStringLiteral("0") + h : h) + (m.size() == 1 ? QStringLiteral("0") + m : m);
}

QString valueText219(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

QVariant textValue219(const QString &t)
{
    if (t.isEmpty())
        return {};
    return t.size() == 1 ? QStringLiteral("0") + t : t;
}

// The time fields of 219 and the first of their two columns.
struct TimeField {
    const char *name;
    int col;
};
constexpr TimeField kTimes219[] = {{"time", 1},   {"start1", 4}, {"end1", 6},  {"start2", 8},
                                   {"end2", 10},  {"start3", 12}, {"end3", 14}};

bool systems9to12(const RangeContext &ctx) { return ctx.state.SystemKind >= 9 && ctx.state.SystemKind <= 12; }

QString choice219(RangeContext &ctx, const QVariant &stored)
{
    return ItemCodeText(ctx.items, unsetCode(stored) ? 0 : stored.toInt());
}

// --- What the cells of 210, 218 and 219 store, asked when an edit is
// committed: the savers' own parses below.

// An item text of the program stores its code; any other text names no item
// and would store nothing.
StoreVerdict itemVerdict(RangeContext &ctx, const QString &text)
{
    const auto code = itemCodeOf(ctx, text.trimmed());
    if (!code)
        return StoreVerdict::refuse({StoreFault::NotInList});
    return StoreVerdict::kept(ItemCodeText(ctx.items, *code));
}

// A text stored as it stands in a text field of the program database: one
// the field cannot hold is refused.
class StoredAsTyped final : public FieldCodec {
public:
    explicit StoredAsTyped(QString (*stored)(const QString &)) : stored_(stored) {}
    QString show(const CellRef &, const QVariant &v) const override { return v.isNull() ? QString() : v.toString().trimmed(); }
    std::optional<QVariant> store(const CellRef &, const QString &text) const override { return QVariant(stored_(text)); }
    bool fits(db::FieldType type) const override { return type == db::FieldType::Text; }

private:
    QString (*stored_)(const QString &);
};

QString asTyped(const QString &text) { return text; }

std::optional<StoreVerdict> store210(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || col != 2 || text.trimmed().isEmpty())
        return std::nullopt;
    return itemVerdict(ctx, text);
}

// 218: the choice is an item text; the station number goes into the port's
// tenant-1 station field of table 724 as typed.
std::optional<StoreVerdict> store218(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || text.trimmed().isEmpty())
        return std::nullopt;
    if (col == 2)
        return itemVerdict(ctx, text);
    if (col == 1)
        return CheckFieldText(ctx, col, StoredAsTyped(asTyped), text, QStringLiteral("724"), QStringLiteral("tenant1_no"));
    return std::nullopt;
}

QString value219(const QString &text) { return textValue219(text).toString(); }

// 219: a time's two cells are joined into four digits, so each takes one or
// two characters; a one-digit half shows its leading 0 at once.  A half whose
// other half is still blank stores no time yet and stands as typed.
std::optional<StoreVerdict> store219(RangeContext &ctx, int row, int col, const QString &text)
{
    const grid::SheetGrid &g = ctx.grid;
    const QString t = text.trimmed();
    if (row != g.fixedRows() || t.isEmpty())
        return std::nullopt;
    if (col == 0)
        return itemVerdict(ctx, text);
    if (col == 3)
        return CheckFieldText(ctx, col, StoredAsTyped(value219), text, QStringLiteral("219"), QStringLiteral("value"));
    for (const TimeField &f : kTimes219) {
        if (col != f.col && col != f.col + 1)
            continue;
        if (t.size() > 2)
            return StoreVerdict::refuse({});
        const bool hours = col == f.col;
        const QString other = g.textMatrix(row, hours ? f.col + 1 : f.col).trimmed();
        const QVariant time = hours ? joinTime(t, other) : joinTime(other, t);
        if (time.isNull())
            return StoreVerdict::kept(text);
        if (time.toString().size() != 4)
            return StoreVerdict::refuse({});
        return StoreVerdict::kept(hours ? hoursOf(time) : minutesOf(time));
    }
    return std::nullopt;
}

const bool stores210 = RegisterCellStore(210, store210);
const bool stores218 = RegisterCellStore(218, store218);
const bool stores219 = RegisterCellStore(219, store219);
const bool rules210 = RegisterProgramRules(210, [] {
    ProgramRules r = rules700::NeverCleared();
    r.groupSelector = true;
    return r;
}());
const bool fill210 = sheet::kit::RegisterFillFacts(210, {.sortColumn = 1});
// The station number is kept in the port's row of the port map (724): a
// port the map has no row for stores no number, so its cell is read only.
bool portInMap(int16_t port)
{
    const app::State &s = app::state();
    if (!s.ProgramDb)
        return true;
    try {
        return !s.ProgramDb->openRecordset(QStringLiteral("SELECT port_no FROM [724] WHERE port_no = ?"), {port})->eof();
    } catch (const db::DbError &) {
        return true;
    }
}
const bool rules218 = RegisterProgramRules(218, [] {
    ProgramRules r = rules700::NeverCleared();
    r.refineEditable = [](const sheet::EditContext &ctx, int row, int col) {
        if (col == 1 && row >= ctx.grid().fixedRows() && !portInMap(static_cast<int16_t>(sheet::edit::CellNumber(sheet::edit::Cell(ctx, row, 0)))))
            sheet::SetEnteredCellEditable(ctx, false);
    };
    return r;
}());
const bool fill218 = sheet::kit::RegisterFillFacts(218, {.sortColumn = 1});
// The fixed ports write the devices and station numbers of the port map.
const bool window218 = RegisterWindowFacts(218, {.closesMapSheets = true});
const bool rules219 = RegisterProgramRules(219, rules200::Rules219());

} // namespace

void LoadMmc210(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    Sheet210 s;
    Try([&] { s.info = ctx.layout.openRecordset(QStringLiteral("SELECT * FROM item_info WHERE mmc_no = 210")); });
    Try([&] {
        s.table = std::make_unique<KeyedTable>(ctx.program, QStringLiteral("210"),
                                               QStringList{QStringLiteral("tenant_no"), QStringLiteral("item_no")},
                                               QStringLiteral("tenant_no = ?"), QVariantList{ctx.tenant()});
    });
    if (!s.info || !s.table)
        return;
    const int value = s.table->rs().fieldIndex(QStringLiteral("f2"));
    // Every row is filled on its own: a row whose item cannot be read shows
    // an empty cell and the next row is filled.
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        Try([&] {
            const int item = RowPort(g, r);
            QVariant stored;
            if (s.table->seek({ctx.tenant(), item}) && value >= 0)
                stored = s.table->rs().value(value);
            g.setTextMatrix(r, 2, text210(ctx, s, item, stored));
        });
    }
}

// Each row of the sheet is its item's row for the tenant (added when
// missing); a cell that still shows what was loaded keeps the stored code,
// and rows of items the sheet did not show, and column extra, stay.
void SaveMmc210(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    Sheet210 s;
    s.info = ctx.layout.openRecordset(QStringLiteral("SELECT * FROM item_info WHERE mmc_no = 210"));
    s.table = std::make_unique<KeyedTable>(ctx.program, QStringLiteral("210"),
                                           QStringList{QStringLiteral("tenant_no"), QStringLiteral("item_no")},
                                           QStringLiteral("tenant_no = ?"), QVariantList{ctx.tenant()});
    db::Recordset &rs = s.table->rs();
    const int value = rs.fieldIndex(QStringLiteral("f2"));
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int item = RowPort(g, r);
        const QString text = g.textMatrix(r, 2).trimmed();
        const bool existing = s.table->seek({ctx.tenant(), item});
        if (existing && text210(ctx, s, item, rs.value(value)).trimmed() == text)
            continue;
        std::optional<int> code;
        if (text.isEmpty())
            code = 255;
        else
            code = itemCodeOf(ctx, text);
        if (!code) {
            if (existing)
                continue;   // an unknown text keeps the stored code
            code = 255;
        }
        s.table->editOrAdd({ctx.tenant(), item});
        rs.setValue(value, *code);
        s.table->update();
    }
}

void LoadMmc218(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    const FixedPorts fixed = fixedPortsOf(ctx.state.SystemKind);
    if (!fixed.oneRow) {
        bool card = false;
        Try([&] {
            auto cards = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [999] WHERE card_id = 3"));
            card = !cards->eof();
        });
        if (!card) {
            Try([&] { g.setRows(g.fixedRows()); });
            return;
        }
    }
    std::unique_ptr<KeyedTable> table;
    Try([&] { table = std::make_unique<KeyedTable>(ctx.program, QStringLiteral("218"), QStringList{QStringLiteral("port_no")}); });
    for (size_t i = 0; i < fixed.ports.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        const int16_t port = fixed.ports[i];
        Try([&] { g.setTextMatrix(row, 0, QString::number(port)); });
        Try([&] { g.setTextMatrix(row, 1, station218(ctx, port, fixed.stations[i])); });
        Try([&] {
            const bool found = table && table->seek({port});
            g.setTextMatrix(row, 2, choice218(ctx, found, found ? table->rs().value(1) : QVariant(), fixed.oneRow));
        });
    }
}

// Each data row is the port's row of 218 (added when missing).  A row whose
// choice and station number still show what was loaded changes nothing, a
// port without a record included;
// otherwise the choice is stored and the port's device kind (724, 9991) and
// tenant-1 station number (724) follow it, and the card cache of the port
// with them.
void SaveMmc218(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    const FixedPorts fixed = fixedPortsOf(ctx.state.SystemKind);
    KeyedTable t218(ctx.program, QStringLiteral("218"), {QStringLiteral("port_no")});
    KeyedTable t724(ctx.program, QStringLiteral("724"), {QStringLiteral("port_no")});
    KeyedTable t9991(ctx.program, QStringLiteral("9991"), {QStringLiteral("port_no")});
    std::vector<std::pair<int, int>> devices;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int port = RowPort(g, r);
        const QString choiceText = g.textMatrix(r, 2).trimmed();
        const QString station = g.textMatrix(r, 1).trimmed();
        QString fallback;
        for (size_t i = 0; i < fixed.ports.size(); ++i)
            if (fixed.ports[i] == port)
                fallback = fixed.stations[i];
        const bool existing = t218.seek({port});
        const QVariant stored = existing ? t218.rs().value(1) : QVariant();
        const bool choiceAsLoaded = choice218(ctx, existing, stored, fixed.oneRow).trimmed() == choiceText;
        // A row showing what was loaded changes nothing, whether or not the
        // port had a record.
        if (choiceAsLoaded && station218(ctx, static_cast<int16_t>(port), fallback) == station)
            continue;
        std::optional<int> code;
        if (choiceAsLoaded)   // the code the cell showed: a port without a record shows item 0 or 3
            code = existing ? (unsetCode(stored) ? 3 : stored.toInt()) : (fixed.oneRow ? 0 : 3);
        else
            code = choiceText.isEmpty() ? std::optional<int>(0) : itemCodeOf(ctx, choiceText);
        if (!code)
            code = existing ? (unsetCode(stored) ? 3 : stored.toInt()) : 255;   // an unknown text changes nothing
        t218.editOrAdd({port});
        t218.rs().setValue(1, *code);
        t218.update();
        const int device = deviceOfChoice(*code);
        if (t724.seek({port})) {
            t724.rs().edit();
            t724.rs().setValue(1, device);
            t724.rs().setValue(2, station);
            t724.update();
        }
        if (t9991.seek({port})) {
            t9991.rs().edit();
            t9991.rs().setValue(1, device);
            t9991.update();
        }
        devices.emplace_back(port, device);
    }
    app::State &s = ctx.state;
    for (const auto &[port, device] : devices)
        if (port >= 0 && port < static_cast<int>(s.PortCardKind.size()))
            s.PortCardKind[static_cast<size_t>(port)] = static_cast<uint8_t>(device);
}

void LoadMmc219(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    if (systems9to12(ctx)) {
        dialogs::MsgBox(app::GetLangText(2247), dialogs::Icon::Information, dialogs::Buttons::Ok, QString());
        return;
    }
    std::unique_ptr<db::Recordset> rec;
    Try([&] {
        rec = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [219] WHERE tenant_no = ?"), {ctx.tenant()});
    });
    Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    const int row = g.fixedRows();
    if (!rec || rec->eof()) {
        const int16_t kind = ctx.state.SystemKind;
        bool available = false;
        Try([&] {
            if (kind >= 1 && kind <= 8)
                available = !ctx.program.openRecordset(QStringLiteral("SELECT * FROM [999] WHERE card_id = 41"))->eof();
            else if ((kind >= 13 && kind <= 16) || (kind >= 30 && kind <= 37))
                available = !ctx.program.openRecordset(QStringLiteral("SELECT * FROM [999]"))->eof();
        });
        if (!available) {
            Try([&] { g.setRows(g.fixedRows()); });
            return;
        }
        Try([&] { g.setTextMatrix(row, 0, ItemCodeText(ctx.items, 0)); });
        return;
    }
    Try([&] { g.setTextMatrix(row, 0, choice219(ctx, rec->value(QStringLiteral("choice")))); });
    for (const TimeField &f : kTimes219) {
        Try([&] {
            const QVariant v = rec->value(QString::fromLatin1(f.name));
            g.setTextMatrix(row, f.col, hoursOf(v));
            g.setTextMatrix(row, f.col + 1, minutesOf(v));
        });
    }
    Try([&] { g.setTextMatrix(row, 3, valueText219(rec->value(QStringLiteral("value")))); });
}

// The tenant's record is written from the data row: a field whose cells
// still show what was loaded keeps its stored value.  A sheet that was not
// filled (system kinds 9 to 12) or has no data row writes nothing.
void SaveMmc219(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    const int row = g.fixedRows();
    if (systems9to12(ctx) || row >= g.rows())
        return;
    KeyedTable table(ctx.program, QStringLiteral("219"), {QStringLiteral("tenant_no")}, QStringLiteral("tenant_no = ?"),
                     {ctx.tenant()});
    db::Recordset &rs = table.rs();
    const bool existing = rs.recordCount() > 0;
    if (existing)
        rs.moveFirst();
    auto cell = [&](int c) { return c < g.cols() ? g.textMatrix(row, c).trimmed() : QString(); };
    std::vector<std::pair<QString, QVariant>> writes;

    const QString choice = cell(0);
    if (!existing || choice219(ctx, rs.value(QStringLiteral("choice"))).trimmed() != choice) {
        std::optional<int> code = choice.isEmpty() ? std::optional<int>(0) : itemCodeOf(ctx, choice);
        if (code)
            writes.emplace_back(QStringLiteral("choice"), *code);
        else if (!existing)
            writes.emplace_back(QStringLiteral("choice"), 0);
    }
    for (const TimeField &f : kTimes219) {
        const QString name = QString::fromLatin1(f.name);
        const QString h = cell(f.col), m = cell(f.col + 1);
        // The cells are compared as read back, trimmed: a stored half with a
        // blank in it ("5 " of "5 30") still shows what was loaded.
        if (existing && hoursOf(rs.value(name)).trimmed() == h && minutesOf(rs.value(name)).trimmed() == m)
            continue;
        writes.emplace_back(name, joinTime(h, m));
    }
    const QString value = cell(3);
    if (!existing || valueText219(rs.value(QStringLiteral("value"))) != value)
        writes.emplace_back(QStringLiteral("value"), textValue219(value));
    if (writes.empty())
        return;
    table.editOrAdd({ctx.tenant()});
    for (const auto &[name, v] : writes)
        rs.setValue(name, v);
    table.update();
}

void LoadMmc222(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    std::unique_ptr<db::Recordset> list;
    Try([&] {
        list = ctx.state.OnLine
                   ? ctx.program.openRecordset(QStringLiteral("SELECT * FROM [222] ORDER BY port_no"))
                   : ctx.program.openRecordset(
                         QStringLiteral("SELECT * FROM [221] WHERE type = 1 OR type = 2 ORDER BY port_no"));
    });
    if (!list || list->eof()) {
        Try([&] { g.setRows(g.fixedRows()); });
        return;
    }
    std::unique_ptr<KeyedTable> table;
    Try([&] { table = std::make_unique<KeyedTable>(ctx.program, QStringLiteral("222"), QStringList{QStringLiteral("port_no")}); });
    Try([&] { g.setRows(g.fixedRows() + list->recordCount()); });
    int r = g.fixedRows();
    for (; !list->eof(); list->moveNext()) {
        Try([&] {
            const QVariant port = list->value(0);
            const QString station = PortStationText(ctx, port);
            if (station.isEmpty())
                return;
            g.setTextMatrix(r, 0, QString::number(port.toInt()));
            g.setTextMatrix(r, 1, station);
            QString assigned;
            if (table && table->seek({port.toInt()}))
                assigned = PortStationText(ctx, table->rs().value(1));
            g.setTextMatrix(r, 2, assigned);
            ++r;
        });
    }
    Try([&] { g.setRows(r); });
}

} // namespace dravin::programs
