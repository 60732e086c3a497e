#include "programs/mmc500.h"
#include "programs/mmc500_512.h"
#include "programs/mmc500_fields.h"
#include "programs/mmc500_rules.h"

#include "programs/mmc400_frame.h"
#include "programs/mmc420_frame.h"
#include "sheet/edit/editcontext.h"
#include "sheet/edit/rules.h"
#include "sheet/kit/cellrules.h"
#include "sheet/kit/cells.h"
#include "sheet/kit/cellstore.h"
#include "sheet/kit/codecs.h"
#include "sheet/kit/keyed.h"
#include "sheet/kit/onerecord.h"
#include "sheet/portrows.h"

#include "core/language.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"
#include "platform/settings/numeric.h"

#include <QHash>

#include <array>
#include <functional>

namespace dravin::programs {

using namespace sheet::kit;

using namespace f500;

// --- Cells and fields shared by the sheets of the range.

namespace f500 {

QString cellAt(const grid::SheetGrid &g, int row, int col) { return g.textMatrix(row, col).trimmed(); }

CodecRef Number(NumberFieldRules r)
{
    return r420::Number({.unset = std::move(r.unset),
                         .unsetText = std::move(r.unsetText),
                         .unsetShowsDefault = r.unsetShowsColumnDefault,
                         .blank = std::move(r.blank),
                         .blankStoresDefault = r.blankStoresDefault,
                         .lo = r.lo,
                         .hi = r.hi,
                         .shift = r.shift});
}

// The first record of a query, for the sheets of one record (for the site or
// for a tenant).
std::unique_ptr<db::Recordset> openRecords(RangeContext &ctx, int16_t table, bool byTenant)
{
    const QString name = db::Database::quoteName(QString::number(table));
    if (byTenant)
        return ctx.program.openRecordset(QStringLiteral("SELECT * FROM %1 WHERE tenant_no = ?").arg(name), {ctx.tenant()});
    return ctx.program.openRecordset(QStringLiteral("SELECT * FROM %1").arg(name));
}

// Starts editing the first record, or adds one (with the tenant when the
// table is kept per tenant).  True when a record existed.  Records after the
// first were never shown and are left as they are.
bool editFirst(RangeContext &ctx, db::Recordset &rs, bool byTenant)
{
    if (rs.recordCount() > 0) {
        rs.moveFirst();
        rs.edit();
        return true;
    }
    rs.addNew();
    if (byTenant)
        rs.setValue(rs.fieldIndex(QStringLiteral("tenant_no")), ctx.tenant());
    return false;
}

bool small1718(const RangeContext &ctx) { return ctx.state.SystemKind == 17 || ctx.state.SystemKind == 18; }

std::optional<StoreVerdict> checkAt(RangeContext &ctx, int16_t table, int pos, int col, const FieldCodec &codec,
                                    const QString &text)
{
    return CheckTextAt(ctx, col, QString::number(table), pos, &codec, nullptr, text);
}

} // namespace f500

namespace {

// An item code without offset: an unset code shows `unsetText`, or the
// item text of `unsetCode` when given; a blank cell stores `blank`; a text no
// applicable item carries keeps the stored code.
class CodeCodec final : public FieldCodec {
public:
    CodeCodec(QString unsetText, QVariant blank, int hi, std::optional<int> unsetCode = std::nullopt)
        : unsetText_(std::move(unsetText)), blank_(std::move(blank)), hi_(hi), unsetCode_(unsetCode)
    {
    }

    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        if (IsUnset(stored, {255}))
            return unsetCode_ ? ItemCodeText(cell.ctx.items, *unsetCode_) : unsetText_;
        return ItemCodeText(cell.ctx.items, stored);
    }
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        if (text.trimmed().isEmpty())
            return blank_;
        if (!cell.ctx.items || !FindApplicable(*cell.ctx.items, QStringLiteral("text = ?"), {text.trimmed()}))
            return std::nullopt;
        const int code = cell.ctx.items->value(1).toInt();
        if (code < 0 || code > hi_)
            return std::nullopt;
        return QVariant(code);
    }
    bool fits(db::FieldType t) const override { return t == db::FieldType::Byte || t == db::FieldType::Integer; }
    StoreRefusal refusal(const CellRef &, const QString &) const override { return {StoreFault::NotInList}; }

private:
    QString unsetText_;
    QVariant blank_;
    int hi_;
    std::optional<int> unsetCode_;
};

QString itemText(RangeContext &ctx, int code)
{
    return ctx.items ? app::GetItemText(*ctx.items, static_cast<int16_t>(code)) : QString();
}

// The item_info rows of a program by id: the info text (field 5) of the first
// row of each id (`lastApplicable` false), or of the last row that applies to
// the site.
QHash<int, QString> itemInfo(RangeContext &ctx, int16_t mmc, bool lastApplicable)
{
    QHash<int, QString> out;
    auto rs = ctx.layout.openRecordset(QStringLiteral("SELECT * FROM item_info WHERE mmc_no = ?"), {mmc});
    for (; !rs->eof(); rs->moveNext()) {
        const int id = rs->value(1).toInt();
        if (lastApplicable) {
            if (RowApplies(*rs))
                out.insert(id, rs->value(5).toString());
        } else if (!out.contains(id)) {
            out.insert(id, rs->value(5).toString());
        }
    }
    return out;
}

// --- 500: the tenant's list of values, one row per field.

const CodecRef &codec500()
{
    // A blank value stores 0, so an emptied row stays on the sheet.
    static const CodecRef c = Number({.unset = {255}, .blank = 0});
    return c;
}

// Rows stand for fields 1, 2, ... in order.  A field the tenant holds unset
// (or, without a record, a field without a default) shows no value: its row
// is hidden, and the rows after the last shown one are cut.  So row k always
// stands for field k and a save writes each value back where it came from.
void load500(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    std::unique_ptr<db::Recordset> rs;
    Try([&] { rs = openRecords(ctx, 500, true); });
    const bool found = rs && rs->recordCount() > 0;
    Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    Try([&] {
        g.select(g.fixedRows(), 0, g.rows() - 1, 0);
        g.setFillStyle(grid::FillStyle::Repeat);
        g.setCellAlignment(grid::Align::LeftCenter);
        g.setFillStyle(grid::FillStyle::Single);
    });
    int last = 0;
    const int n = g.rows();
    for (int k = 1; k < n; ++k) {
        QString text;
        if (found) {
            Try([&] {
                if (k < rs->fieldCount())
                    text = codec500()->show({ctx, 1}, rs->value(k));
            });
        } else if (ctx.defaults) {
            Try([&] { text = app::GetDefaultText(*ctx.defaults, static_cast<int16_t>(k), 1, 0, false); });
        }
        Try([&] { g.setTextMatrix(k, 1, text); });
        Try([&] { g.setRowHidden(k, text.isEmpty()); });
        if (!text.isEmpty())
            last = k;
    }
    Try([&] { g.setRows(last + 1); });
}

void save500(RangeContext &ctx)
{
    auto rs = openRecords(ctx, 500, true);
    const bool existing = editFirst(ctx, *rs, true);
    for (int k = 1; k < ctx.grid.rows(); ++k)
        StoreCell(ctx, *rs, existing, k, k, 1, *codec500());
    rs->update();
}

// --- 501: the timers of a tenant.

// A timer's value: 0 to 255; unset shows the timer's default, a blank cell
// stores 1.
CodecRef timerCodec(const QHash<int, QString> &defaults, int timer)
{
    return Number({.unsetText = defaults.value(timer).trimmed(), .blank = 1, .lo = 0, .hi = 255});
}

// The default of each timer: the info of the last item_info row of the
// timer that applies to the site.
void load501(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    QHash<int, QString> defaults;
    Try([&] { defaults = itemInfo(ctx, 501, true); });
    std::unique_ptr<KeyedTable> table;
    Try([&] {
        table = std::make_unique<KeyedTable>(ctx.program, QStringLiteral("501"),
                                             QStringList{QStringLiteral("tenant_no"), QStringLiteral("timer_no")},
                                             QStringLiteral("tenant_no = ?"), QVariantList{ctx.tenant()});
    });
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int timer = RowPort(g, r);
        const auto codec = timerCodec(defaults, timer);
        QVariant stored;
        Try([&] {
            if (table && table->seek({ctx.tenant(), timer}))
                stored = table->rs().value(2);
        });
        ShowCell(ctx, r, 2, *codec, stored);
    }
}

bool lockOutValid(const QVariant &v) { return !v.isNull() && v.toInt() >= 1 && v.toInt() <= 60; }

// Each timer's row is edited or added by its number; timers without a row on
// the sheet keep theirs.  A blank value stores 1.
// The link's idle lock-out follows timer 51 only while on line, and only a
// value the timer may hold (1 to 60) is taken.
void save501(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    const QHash<int, QString> defaults = itemInfo(ctx, 501, true);
    KeyedTable table(ctx.program, QStringLiteral("501"), {QStringLiteral("tenant_no"), QStringLiteral("timer_no")},
                     QStringLiteral("tenant_no = ?"), {ctx.tenant()});
    QVariant timer51;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int timer = RowPort(g, r);
        const auto codec = timerCodec(defaults, timer);
        const bool existing = table.editOrAdd({ctx.tenant(), timer});
        StoreCell(ctx, table.rs(), existing, 2, r, 2, *codec);
        if (timer == 51)
            timer51 = table.rs().value(2);
        table.update();
    }
    if (ctx.state.OnLine && lockOutValid(timer51))
        ctx.state.LockOutMinutes = static_cast<uint8_t>(timer51.toInt());
}

// --- 502, 503: per-port values with the column's default text.

// A blank value stores the column's default, which an unset one shows.
const CodecRef &portValue()
{
    static const CodecRef c =
        Number({.unset = {255}, .unsetShowsColumnDefault = true, .blank = 255, .blankStoresDefault = true});
    return c;
}

bool notSmall1718(const RangeContext &ctx) { return !small1718(ctx); }

// Program 503 on system kinds 17 and 18: column 12 is hidden, and column 10
// too in country 1.
void hide503Columns(RangeContext &ctx)
{
    if (!small1718(ctx))
        return;
    Try([&] { ctx.grid.setColWidthMin(0); });
    if (ctx.state.CountryCode == 1)
        Try([&] { ctx.grid.setColWidth(10, 0); });
    Try([&] { ctx.grid.setColWidth(12, 0); });
}

std::vector<FieldDecl> fields503()
{
    std::vector<FieldDecl> f = FieldRun(QStringLiteral("f"), 1, 11, 2, portValue());
    // Columns 13 and 14 show fields 12 and 13, or on kinds 17 and 18 fields
    // 11 and 12 (column 12, hidden there, shows field 11 as well).
    f.push_back({.name = QStringLiteral("f12"), .col = 13, .codec = portValue(), .onlyWhere = notSmall1718});
    f.push_back({.name = QStringLiteral("f13"), .col = 14, .codec = portValue(), .onlyWhere = notSmall1718});
    f.push_back({.name = QStringLiteral("f11"), .col = 13, .codec = portValue(), .onlyWhere = small1718});
    f.push_back({.name = QStringLiteral("f12"), .col = 14, .codec = portValue(), .onlyWhere = small1718});
    return f;
}

std::vector<ProgramSheet> declare()
{
    return {
        {.mmc = 502, .fields = FieldRun(QStringLiteral("f"), 1, 4, 2, portValue())},
        {.mmc = 503, .fields = fields503(), .afterFill = hide503Columns},
    };
}

// --- 504, 508, 511: one record of a few cells (the kit's one-record shape).
// A blank cell stores the value the sheet shows for an unset one (504: 33
// and code 0; 508: 100 and 100; 511: code 0, 10 and 10).

const OneRecordSheet &oneRecord(int16_t mmc)
{
    static const OneRecordSheet s504{
        .table = QStringLiteral("504"),
        .cells = {{.row = 1, .col = 0, .pos = 0,
                   .codec = Number({.unset = {255}, .unsetText = QStringLiteral("33"), .blank = 33})},
                  {.row = 1, .col = 1, .pos = 1,
                   .codec = std::make_shared<CodeCodec>(QStringLiteral("10 pps"), QVariant(0), 254)}}};
    static const OneRecordSheet s508{
        .table = QStringLiteral("508"),
        .by = RecordBy::Tenant,
        .keyField = QStringLiteral("tenant_no"),
        .clearFirst = true,
        .cells = {{.row = 1, .col = 0, .pos = 2,
                   .codec = Number({.unset = {-32768}, .unsetText = QStringLiteral("100"), .blank = 100,
                                    .lo = -32767, .hi = 32767})},
                  {.row = 1, .col = 1, .pos = 1,
                   .codec = Number({.unset = {255}, .unsetText = QStringLiteral("100"), .blank = 100})}}};
    static const OneRecordSheet s511{
        .table = QStringLiteral("511"),
        .clearFirst = true,
        .cells = {{.row = 2, .col = 0, .pos = 0, .codec = std::make_shared<CodeCodec>(QString(), QVariant(0), 254, 0)},
                  {.row = 2, .col = 1, .pos = 1,
                   .codec = Number({.unset = {255}, .unsetText = QStringLiteral("10"), .blank = 10})},
                  {.row = 2, .col = 2, .pos = 2,
                   .codec = Number({.unset = {255}, .unsetText = QStringLiteral("10"), .blank = 10})}}};
    return mmc == 504 ? s504 : mmc == 508 ? s508 : s511;
}

// --- 505: the date and time.

WallClock &wallClock()
{
    static WallClock clock = nullptr;
    return clock;
}

QDateTime now() { return wallClock() ? wallClock()() : QDateTime::currentDateTime(); }

// The value of each column from one reading of the clock: year offset,
// month, day, weekday (0 Sunday), hour, minute.
std::array<int, 6> clockFields(const QDateTime &t)
{
    const QDate d = t.date();
    return {d.year() - 2000, d.month(), d.day(), d.dayOfWeek() % 7, t.time().hour(), t.time().minute()};
}

CodecRef codec505(int col)
{
    if (col == 3)
        return std::make_shared<CodeCodec>(QString(), QVariant(255), 6);
    if (col == 0)
        return Number({.unset = {255}, .blank = 255, .lo = 0, .hi = 254, .shift = 2000});
    return Number({.unset = {255}, .blank = 255});
}

// The table is read as it is; an empty table shows the clock, read once for
// the whole sheet.
void load505(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    std::unique_ptr<db::Recordset> rs;
    Try([&] { rs = openRecords(ctx, 505, false); });
    Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    if (!rs || rs->recordCount() == 0) {
        const QDateTime t = now();
        const auto f = clockFields(t);
        Try([&] { g.setTextMatrix(1, 0, t.toString(QStringLiteral("yyyy"))); });
        Try([&] { g.setTextMatrix(1, 1, t.toString(QStringLiteral("MM"))); });
        Try([&] { g.setTextMatrix(1, 2, t.toString(QStringLiteral("dd"))); });
        Try([&] { g.setTextMatrix(1, 3, f[3] == 0 ? QStringLiteral("SUN") : itemText(ctx, f[3])); });
        Try([&] { g.setTextMatrix(1, 4, t.toString(QStringLiteral("hh"))); });
        Try([&] { g.setTextMatrix(1, 5, t.toString(QStringLiteral("mm"))); });
        return;
    }
    for (int c = 0; c < g.cols() && c < 6; ++c) {
        QVariant stored;
        Try([&] { stored = rs->value(c); });
        ShowCell(ctx, 1, c, *codec505(c), stored);
    }
}

// Every empty cell takes the clock, read once for the save: a stored value
// the sheet shows as an empty cell (unset, or a day code without an item
// text) is replaced by it, and once the save is done the cell shows it.  The
// table is left with this one record: the exchange has one clock, and
// whatever else the table held (an older file, a reply of several records)
// would go to the exchange with it when the sheet is sent.
void save505(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    const auto clock = clockFields(now());
    auto rs = openRecords(ctx, 505, false);
    const bool existing = editFirst(ctx, *rs, false);
    for (int c = 0; c < g.cols() && c < 6; ++c) {
        const QString text = cellAt(g, 1, c);
        if (text.isEmpty()) {
            const int value = clock[static_cast<size_t>(c)];
            rs->setValue(c, value);
            const QString shown = ShownText(CellRef{ctx, c}, *codec505(c), value);
            ctx.onCommitted([&g, c, shown] { g.setTextMatrix(1, c, shown); });
            continue;
        }
        StoreCell(ctx, *rs, existing, c, 1, c, *codec505(c));
    }
    rs->update();
    for (int r = rs->recordCount() - 1; r >= 1; --r) {
        rs->moveTo(r);
        rs->deleteCurrent();
    }
}

// --- 506, 510: tones and rings with defaults from their item rows.

struct Pattern {
    int16_t mmc;
    QString key;              // the key field
    int firstCol;             // the first period column
    int width;                // characters per period in the pattern
    int kindOffset;           // characters before the periods (the kind digit)
};

const Pattern kTones{506, QStringLiteral("tone_no"), 3, 3, 1};
const Pattern kRings{510, QStringLiteral("ring_no"), 2, 2, 0};

// A period: 0 to 255.  A blank cell stores the period of the number's
// pattern (506) or 0 (510).
CodecRef period(const Pattern &p, const QHash<int, QString> &patterns, int key, int i)
{
    int blank = 0;
    if (p.mmc == 506 && patterns.contains(key))
        blank = static_cast<int>(NumericValue(patterns.value(key).mid(p.kindOffset + i * p.width, p.width)));
    return Number({.blank = blank, .lo = 0, .hi = 255});
}
const CodecRef &toneKind()
{
    // A blank kind stores code 0.
    static const CodecRef c = std::make_shared<CodeCodec>(QString(), QVariant(0), 255);
    return c;
}

// A row whose tone or ring the table does not hold shows the pattern of the
// first item row of its number (the periods; for tones the kind as well).
// A number without an item row shows blank cells.
void loadPatterns(RangeContext &ctx, const Pattern &p)
{
    grid::SheetGrid &g = ctx.grid;
    QHash<int, QString> patterns;
    Try([&] { patterns = itemInfo(ctx, p.mmc, false); });
    std::unique_ptr<KeyedTable> table;
    Try([&] { table = std::make_unique<KeyedTable>(ctx.program, QString::number(p.mmc), QStringList{p.key}); });
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int key = RowPort(g, r);
        bool found = false;
        Try([&] { found = table && table->seek({key}); });
        if (found) {
            if (p.mmc == 506)
                Try([&] { ShowCell(ctx, r, 2, *toneKind(), table->rs().value(1)); });
            for (int i = 0; i < 4; ++i)
                Try([&] {
                    ShowCell(ctx, r, p.firstCol + i, *period(p, patterns, key, i), table->rs().value(1 + p.kindOffset + i));
                });
            continue;
        }
        if (!patterns.contains(key)) {
            for (int c = p.mmc == 506 ? 2 : p.firstCol; c < p.firstCol + 4; ++c)
                Try([&] { g.setTextMatrix(r, c, QString()); });
            continue;
        }
        const QString pattern = patterns.value(key);
        if (p.mmc == 506)
            Try([&] { g.setTextMatrix(r, 2, itemText(ctx, static_cast<int>(NumericValue(pattern.left(1))))); });
        for (int i = 0; i < 4; ++i) {
            const QString part = pattern.mid(p.kindOffset + i * p.width, p.width);
            Try([&] { g.setTextMatrix(r, p.firstCol + i, QString::number(static_cast<int>(NumericValue(part)))); });
        }
    }
}

// Each row's record is edited or added by its number; records of numbers
// the sheet has no row for are kept.  A blank kind stores 0, a blank period
// its pattern's (506) or 0 (510).
void savePatterns(RangeContext &ctx, const Pattern &p)
{
    grid::SheetGrid &g = ctx.grid;
    const QHash<int, QString> patterns = itemInfo(ctx, p.mmc, false);
    KeyedTable table(ctx.program, QString::number(p.mmc), {p.key});
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int key = RowPort(g, r);
        const bool existing = table.editOrAdd({key});
        if (p.mmc == 506)
            StoreCell(ctx, table.rs(), existing, 1, r, 2, *toneKind());
        for (int i = 0; i < 4; ++i)
            StoreCell(ctx, table.rs(), existing, 1 + p.kindOffset + i, r, p.firstCol + i, *period(p, patterns, key, i));
        table.update();
    }
}

// --- 507: the week table, pairs of values per day row.

const CodecRef &weekValue()
{
    // A blank value is unset: the save stores a pair with an empty cell as
    // 255 twice, which shows empty.
    static const CodecRef c = Number({.unset = {255}, .blank = 255});
    return c;
}

KeyedTable weekTable(RangeContext &ctx)
{
    return KeyedTable(ctx.program, QStringLiteral("507"), {QStringLiteral("tenant_no"), QStringLiteral("week_no")},
                      QStringLiteral("tenant_no = ?"), {ctx.tenant()});
}

void load507(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    std::unique_ptr<KeyedTable> table;
    Try([&] { table = std::make_unique<KeyedTable>(weekTable(ctx)); });
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        bool found = false;
        Try([&] { found = table && table->seek({ctx.tenant(), r - 3}); });
        if (!found)
            continue;
        for (int c = g.fixedCols(); c < g.cols(); ++c)
            Try([&] { ShowCell(ctx, r, c, *weekValue(), table->rs().value(c + 1)); });
    }
    const int16_t kind = ctx.state.SystemKind;
    if (kind > 16 && kind < 30) {
        Try([&] { g.setColWidthMin(0); });
        for (int c = 21; c <= 24; ++c)
            Try([&] { g.setColWidth(c, 0); });
        for (int c = 1; c <= 4; ++c)
            Try([&] { g.setTextMatrix(0, c, app::GetLangText(9225)); });
    }
}

// A pair is stored whole or not at all: both cells filled store both
// values, a pair with an empty cell stores 255 twice; a pair still showing
// what was loaded, or holding a text that is no value, keeps its values.
void save507(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    KeyedTable table = weekTable(ctx);
    const FieldCodec &codec = *weekValue();
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const bool existing = table.editOrAdd({ctx.tenant(), r - 3});
        db::Recordset &rs = table.rs();
        for (int c = g.fixedCols(); c < g.cols(); c += 2) {
            const bool paired = c + 1 < g.cols();
            const QString a = cellAt(g, r, c);
            const QString b = paired ? cellAt(g, r, c + 1) : QStringLiteral("0");
            auto shows = [&](int col, const QString &text) {
                return codec.show({ctx, col}, rs.value(col + 1)).trimmed() == text;
            };
            if (existing && shows(c, a) && (!paired || shows(c + 1, b)))
                continue;
            if (a.isEmpty() || b.isEmpty()) {
                rs.setValue(c + 1, 255);
                if (paired)
                    rs.setValue(c + 2, 255);
                continue;
            }
            const auto va = codec.store({ctx, c}, a);
            const auto vb = paired ? codec.store({ctx, c + 1}, b) : std::optional<QVariant>(0);
            if (!va || !vb)
                continue;
            rs.setValue(c + 1, *va);
            if (paired)
                rs.setValue(c + 2, *vb);
        }
        table.update();
    }
}

// --- Cell rules of 507: its save stores a time only whole, so an edit never
// leaves one half set without a word.

// 507: the hour of a time opens the pair (the pairs run from the first
// data column: hour, minute).
bool hourColumn507(const grid::SheetGrid &g, int col) { return (col - g.fixedCols()) % 2 == 0; }

void refuseWith(sheet::EditContext &ctx, int row, int col, int16_t text)
{
    dialogs::MsgBox(app::GetLangText(text), dialogs::Icon::Critical, dialogs::Buttons::Ok, app::GetLangText(2024), {},
                    ctx.window);
    sheet::edit::Refuse(ctx, row, col);
}

// An hour typed into a time without its minute sets the minute to 0; a
// minute typed into a time without its hour is refused.
bool afterEdit507(sheet::EditContext &ctx, int row, int col)
{
    sheet::ApplyAfterEditRules(ctx, 507, row, col);
    const grid::SheetGrid &g = ctx.grid();
    if (!app::state().EditAccepted || col < g.fixedCols() || sheet::edit::Cell(ctx, row, col).isEmpty())
        return true;
    if (hourColumn507(g, col)) {
        if (col + 1 < g.cols() && sheet::edit::Cell(ctx, row, col + 1).isEmpty())
            sheet::edit::SetCell(ctx, row, col + 1, QStringLiteral("0"));
    } else if (sheet::edit::Cell(ctx, row, col - 1).isEmpty()) {
        refuseWith(ctx, row, col, 2037);
    }
    return true;
}

// An emptied hour empties its minute; a minute whose hour is set is put back.
bool cleared507(sheet::RuleCall &call)
{
    const grid::SheetGrid &g = call.grid();
    if (call.col < g.fixedCols())
        return false;
    if (hourColumn507(g, call.col)) {
        call.setCell(call.row, call.col + 1, QString());
    } else if (!call.cell(call.row, call.col - 1).isEmpty()) {
        call.putBack();
    }
    return true;
}

const bool rules507 = RegisterProgramRules(507, {.cleared = cleared507, .afterEdit = afterEdit507});
const bool rules501 = RegisterProgramRules(501, rules500::Rules501());
const bool fill501 = sheet::kit::RegisterFillFacts(501, {.sortColumn = 1});
const bool rules502 = RegisterProgramRules(502, rules500::Rules502());
const bool rules503 = RegisterProgramRules(503, rules500::Rules503());
const bool rules510 = RegisterProgramRules(510, rules500::Rules510());
const bool fill510 = sheet::kit::RegisterFillFacts(510, {.sortColumn = 1});
const bool rules504 = RegisterProgramRules(504, rules500::Rules504());
const bool rules505 = RegisterProgramRules(505, rules500::Rules505());
const bool rules506 = RegisterProgramRules(506, rules500::Rules506());
const bool fill506 = sheet::kit::RegisterFillFacts(506, {.sortColumn = 1});
const bool rules511 = RegisterProgramRules(511, rules500::Rules511());

// --- What a typed cell can store: the codec its saver stores it by, checked
// against the field it is written to.

const bool stores500 = RegisterCellStore(500, [](RangeContext &ctx, int row, int col, const QString &text)
                                                   -> std::optional<StoreVerdict> {
    if (!ctx.grid.isDataCell(row, col) || col != 1)
        return std::nullopt;
    return checkAt(ctx, 500, row, col, *codec500(), text);
});

const bool stores501 = RegisterCellStore(501, [](RangeContext &ctx, int row, int col, const QString &text)
                                                   -> std::optional<StoreVerdict> {
    if (!ctx.grid.isDataCell(row, col) || col != 2)
        return std::nullopt;
    QHash<int, QString> defaults;
    Try([&] { defaults = itemInfo(ctx, 501, true); });
    return checkAt(ctx, 501, 2, col, *timerCodec(defaults, RowPort(ctx.grid, row)), text);
});

const bool stores505 = RegisterCellStore(505, [](RangeContext &ctx, int row, int col, const QString &text)
                                                   -> std::optional<StoreVerdict> {
    if (row != 1 || col < 0 || col >= 6)
        return std::nullopt;
    return checkAt(ctx, 505, col, col, *codec505(col), text);
});

std::optional<StoreVerdict> checkPattern(const Pattern &p, RangeContext &ctx, int row, int col, const QString &text)
{
    if (!ctx.grid.isDataCell(row, col))
        return std::nullopt;
    if (p.mmc == 506 && col == 2)
        return checkAt(ctx, p.mmc, 1, col, *toneKind(), text);
    const int i = col - p.firstCol;
    if (i < 0 || i >= 4)
        return std::nullopt;
    QHash<int, QString> patterns;
    Try([&] { patterns = itemInfo(ctx, p.mmc, false); });
    return checkAt(ctx, p.mmc, 1 + p.kindOffset + i, col, *period(p, patterns, RowPort(ctx.grid, row), i), text);
}

const bool stores506 = RegisterCellStore(506, [](RangeContext &ctx, int row, int col, const QString &text) {
    return checkPattern(kTones, ctx, row, col, text);
});
const bool stores510 = RegisterCellStore(510, [](RangeContext &ctx, int row, int col, const QString &text) {
    return checkPattern(kRings, ctx, row, col, text);
});

const bool stores507 = RegisterCellStore(507, [](RangeContext &ctx, int row, int col, const QString &text)
                                                   -> std::optional<StoreVerdict> {
    if (!ctx.grid.isDataCell(row, col))
        return std::nullopt;
    return checkAt(ctx, 507, col + 1, col, *weekValue(), text);
});

const bool stores504 = RegisterOneRecordStore(504, [](RangeContext &) { return oneRecord(504); });
const bool stores508 = RegisterOneRecordStore(508, [](RangeContext &) { return oneRecord(508); });
const bool stores511 = RegisterOneRecordStore(511, [](RangeContext &) { return oneRecord(511); });

} // namespace

const std::vector<ProgramSheet> &Sheets500()
{
    static const std::vector<ProgramSheet> sheets = declare();
    return sheets;
}

void SetWallClock(WallClock clock) { wallClock() = clock; }

void SetDataOfMmc_500(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 500: load500(ctx); return;
    case 501: load501(ctx); return;
    case 504: case 508: LoadOneRecord(ctx, oneRecord(ctx.mmc())); return;
    case 505: load505(ctx); return;
    case 506: loadPatterns(ctx, kTones); return;
    case 507: load507(ctx); return;
    default:
        if (const ProgramSheet *s = FindSheet(Sheets500(), ctx.mmc()))
            LoadProgramSheet(ctx, *s);
    }
}

void SaveDataOfMmc_500(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 500: save500(ctx); return;
    case 501: save501(ctx); return;
    case 504: case 508: SaveOneRecord(ctx, oneRecord(ctx.mmc())); return;
    case 505: save505(ctx); return;
    case 506: savePatterns(ctx, kTones); return;
    case 507: save507(ctx); return;
    default:
        if (const ProgramSheet *s = FindSheet(Sheets500(), ctx.mmc()))
            SaveProgramSheet(ctx, *s);
    }
}

void SetDataOfMmc_510(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 510: loadPatterns(ctx, kRings); return;
    case 511: LoadOneRecord(ctx, oneRecord(511)); return;
    case 512: load512(ctx); return;
    case 513: load513(ctx); return;
    case 514: load514(ctx); return;
    case 515: loadEntries(ctx, kPeriods); return;
    default: return;
    }
}

void SaveDataOfMmc_510(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 510: savePatterns(ctx, kRings); return;
    case 511: SaveOneRecord(ctx, oneRecord(511)); return;
    case 512: saveEntries(ctx, kHolidays); return;
    case 513: save513(ctx); return;
    case 514: save514(ctx); return;
    case 515: saveEntries(ctx, kPeriods); return;
    default: return;
    }
}

} // namespace dravin::programs
