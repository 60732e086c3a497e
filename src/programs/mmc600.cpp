#include "programs/mmc600.h"
#include "programs/mmc600_fields.h"
#include "programs/mmc600_members.h"
#include "programs/mmc500_rules.h"

#include "sheet/edit/editcontext.h"
#include "sheet/kit/cellrules.h"
#include "sheet/kit/cellstore.h"
#include "sheet/kit/keyed.h"
#include "sheet/portrows.h"

#include "core/language.h"
#include "core/portinfo.h"
#include "core/storednumber.h"
#include "platform/dialogs/dialogs.h"
#include "platform/settings/numeric.h"

#include <functional>

namespace dravin::programs {

using namespace sheet::kit;
using namespace f600;

namespace {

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
    sheet::MakePortRows(ctx, 606, ctx.tenant());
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

// Whether the save writes the option of column `col` on this site: option 5
// (column 20) only on the kinds that have it, the two last numbers from
// version 375.  A column it does not write shows nothing and is read only.
bool written607(const app::State &s, int col)
{
    if (col == 20)
        return column20Shown(s);
    if (col == 22 || col == 23)
        return s.DbVersion >= 375;
    return true;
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
            [](const QVariant &v) { return isUnset(v, {kNone}) ? QString() : dravin::NumberText(v, 1); },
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
                put(ctx, r, c, written607(ctx.state, c) ? defaultText(ctx, c, 1) : QString());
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
    sheet::MakePortRows(ctx, 609, ctx.tenant());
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
// What a typed cell can store.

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

const bool stores606 = RegisterCellStore(606, check606);
const bool stores607 = RegisterCellStore(607, check607);

// 607: the options the save does not write on this site (option 5 outside
// the kinds that have it, the two last numbers below version 375) are shown
// but cannot be edited, so no edit of them is lost.
const bool cellRules607 = RegisterProgramRules(607, [] {
    ProgramRules r = rules600::Rules607();
    r.editable = [](const sheet::EditContext &ctx, int, int col) {
        if (!written607(app::state(), col)) {
            ctx.grid().setEditable(grid::Editable::None);
            return true;
        }
        return false;
    };
    return r;
}());
const bool fill607 = sheet::kit::RegisterFillFacts(607, {.sortColumn = 1});
const bool stores609 = RegisterCellStore(609, check609);
// The cell rules of the other programs of the range.
const bool cellRules606 = RegisterProgramRules(606, rules600::Rules606());
const bool fill606 = sheet::kit::RegisterFillFacts(606, {.sortColumn = 1});
const bool cellRules608 = RegisterProgramRules(608, rules600::Rules608());
const bool cellRules609 = RegisterProgramRules(609, rules600::Rules608());
const bool fill609 = sheet::kit::RegisterFillFacts(609, {.sortColumn = 1});

} // namespace

int16_t TrunkGroupBase(int16_t kind) { return static_cast<int16_t>(app::TrunkGroupPortBase(kind).value_or(-1)); }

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
