// The pick list the cell editor offers, built afresh each time the editor is
// about to open: fixed lists of single programs' cells, then the kind the
// layout table BeforeEdit gives the cell (station numbers of the ports of
// some device kinds, item texts, a number range, card types).
//
// A list that starts with "|" is editable (any text may be typed besides the
// entries); one that starts with an entry is fixed; an empty one gives the
// plain editor.
#include "sheet/edit/celledit.h"
#include "sheet/kit/cellrules.h"

#include "sheet/edit/layoutrules.h"
#include "sheet/edit/rules.h"
#include "sheet/kit/program.h"
#include "sheet/selectors.h"

#include "core/language.h"
#include "core/state.h"
#include "sheet/edit/valuetests.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace dravin::sheet {

using app::GetLangText;

namespace {

struct Items {
    db::Recordset *rs;
    QString t(int16_t id) const { return edit::ItemText(rs, id); }
    // Items a-b joined by "|" (a fixed list).
    QString range(int16_t a, int16_t b) const
    {
        QStringList l;
        for (int16_t i = a; i <= b; ++i)
            l << t(i);
        return l.join(u'|');
    }
    QString list(std::initializer_list<int16_t> ids) const
    {
        QStringList l;
        for (int16_t i : ids)
            l << t(i);
        return l.join(u'|');
    }
};

// Fixed lists of single programs' cells; std::nullopt when the program does
// not decide the cell and the BeforeEdit table does (an empty list: the
// plain editor).
std::optional<QString> perProgramList(EditContext &ctx, int16_t P, const Items &it, int row, int col)
{
    if (const kit::ProgramRules *own = kit::ProgramRulesOf(P); own && own->pickList)
        if (std::optional<QString> list = own->pickList(ctx, row, col))
            return list;
    if (const kit::EditFacts *facts = kit::EditFactsOf(P)) {
        for (const kit::FixedList &l : facts->lists) {
            if (l.col != col)
                continue;
            QStringList texts;
            for (int16_t id : l.items)
                texts << it.t(id);
            return texts.join(u'|');
        }
    }
    return std::nullopt;
}

// Card types offered in a slot of the card map (program 999): the condition
// on card_define of the cell; std::nullopt for the plain editor.
std::optional<QString> cardCondition(int16_t k, int row, int group)
{
    if (k == 17 || k == 18)
        return std::nullopt;
    if (between(k, 9, 16)) {
        if (row == 1) return std::nullopt;
        if (row == 2) return QStringLiteral("kind1 = 1");
        if (row == 3) return QStringLiteral("kind1 = 2");
        if (row == 9) return QStringLiteral("kind1 = 3 or kind1 = 5");
        if (row == 10) return QStringLiteral("kind1 = 4 or kind1 = 5");
        if (row >= 4) return QStringLiteral("kind1 = 3");
        return std::nullopt;
    }
    if (k == 21)
        return (row == 5 || row == 6) ? std::optional<QString>(QStringLiteral("kind1 = %1").arg(row)) : std::nullopt;
    if (k == 38)
        return between(row, 5, 7) ? std::optional<QString>(QStringLiteral("kind1 = %1").arg(row)) : std::nullopt;
    const bool small = between(k, 1, 4) || between(k, 30, 33);
    const bool large = between(k, 5, 8) || between(k, 34, 37);
    if (!small && !large)
        return std::nullopt;   // no card plan for the other kinds
    const bool mainCabinet = large && group == 0;
    if (between(row, 1, 3)) return QStringLiteral("kind = 1 or kind = 2");
    if (between(row, 4, 8)) return QStringLiteral("kind = 2");
    if (row == 9) return mainCabinet ? QStringLiteral("kind = 3 or kind = 6") : QStringLiteral("kind = 2");
    if (row == 10)
        return mainCabinet ? QStringLiteral("kind = 3 or kind = 5")
                           : small ? QStringLiteral("kind = 3 or kind = 4 or kind = 6") : QStringLiteral("kind = 3");
    if (row == 11)
        return mainCabinet ? QStringLiteral("kind = 3")
                           : small ? QStringLiteral("kind = 3 or kind = 4") : QStringLiteral("kind = 3 or kind = 5");
    if (row == 12)
        return mainCabinet ? QStringLiteral("kind = 4")
                           : small ? QStringLiteral("kind >= 3 and kind <= 5") : QStringLiteral("kind = 3");
    return std::nullopt;   // beyond the slots of these plans
}

QString cardList999(const EditContext &ctx, int row)
{
    const app::State &s = app::state();
    const std::optional<QString> condition = cardCondition(s.SystemKind, row, edit::GroupIndex(ctx));
    if (!condition || !s.SheetInfoDb)
        return {};
    // The condition is one of the fixed texts above; nothing typed reaches it.
    auto rs = s.SheetInfoDb->openRecordset(QStringLiteral("SELECT * FROM card_define WHERE ") + *condition);
    QString list = GetLangText(10000);
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        if (edit::RowApplies(*rs))
            list += u'|' + rs->value(1).toString();
    return list;
}

// The leading entry of a station-number list (digit 1): the entries a
// program's column offers besides the stations.  With none the list starts
// empty and is editable.
QString stationListLead(int16_t p, const QStringList &ownLead)
{
    QStringList lead;
    if (const kit::EditFacts *facts = kit::EditFactsOf(p))
        for (int16_t id : facts->stationLead)
            lead << GetLangText(id);
    lead << ownLead;
    switch (p) {
    default: break;
    }
    // A text the language database does not have adds no empty entry.
    lead.removeAll(QString());
    return lead.join(u'|');
}

QString stationList(const EditContext &ctx, int16_t p, const QString &parameter, int row, int col)
{
    const app::State &s = app::state();
    int16_t key = static_cast<int16_t>(edit::CellIntegerClamped(parameter, -32768, 32767));
    QStringList ownLead;
    if (const kit::ProgramRules *own = kit::ProgramRulesOf(p); own && own->stationList)
        own->stationList(ctx, row, col, key, ownLead);
    // A column that stores a port or none (blank) is not offered the
    // destination entries of the program's lead.
    const kit::EditFacts *facts = kit::EditFactsOf(p);
    const bool portOnly = facts && std::find(facts->portOnlyCols.begin(), facts->portOnlyCols.end(), col) !=
                                       facts->portOnlyCols.end();
    QString list = portOnly ? QString() : stationListLead(p, ownLead);
    if (!s.ProgramDb)
        return list;
    const int16_t tenant = edit::TenantIndex(ctx);
    for (int16_t kind : LineTypeKinds(key, true)) {
        auto rs = s.ProgramDb->openRecordset(QStringLiteral("SELECT * FROM 724 WHERE device = ?"), {kind});
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            const QString station = rs->value(tenant == 1 ? 3 : 2).toString().trimmed();
            if (!station.isEmpty())
                list += u'|' + station;
        }
    }
    return list;
}

} // namespace

void MakeComboListBeforeEdit(const EditContext &ctx, int16_t p, int digit, const QString &parameter, int row, int col)
{
    grid::SheetGrid &g = ctx.grid();
    if (const kit::ProgramRules *own = kit::ProgramRulesOf(p); own && own->tableList) {
        if (std::optional<QString> list = own->tableList(ctx, digit, parameter, row, col)) {
            g.setComboList(*list);
            return;
        }
    }
    std::unique_ptr<db::Recordset> itemRows = edit::OpenItemRows(p);
    const Items it{itemRows.get()};

    if (p == 999) {
        g.setComboList(cardList999(ctx, row));
        return;
    }

    const QString param = parameter.trimmed();
    const int first = edit::CellIntegerClamped(param.left(3), 0, 255);
    const int last = edit::CellIntegerClamped(param.mid(3, 3), 0, 255);
    switch (digit) {
    case 1:
        g.setComboList(stationList(ctx, p, param, row, col));
        break;
    case 2: {
        QString list;
        for (int id = first; id <= last; ++id) {
            const QString text = it.t(static_cast<int16_t>(id));
            if (!text.isEmpty())
                list += u'|' + text;
        }
        g.setComboList(list);
        break;
    }
    case 3: {
        QString list;
        for (int n = first; n <= last; ++n)
            list += u'|' + QString::number(n);
        g.setComboList(list);
        break;
    }
    default:
        break;
    }

    if (const kit::ProgramRules *own = kit::ProgramRulesOf(p); own && own->refinePickList)
        own->refinePickList(ctx, row, col);
    if (p == 804 && row == g.rows() - 1 && col == 1) {
        g.setComboList(it.list({0, 1, 30}));
    } else if (p == 8351 && row == 6) {
        g.setComboList(it.list({1, 3}));
    }
}

void BeforeCellEdit(EditContext &ctx, int row, int col)
{
    grid::SheetGrid &g = ctx.grid();
    g.setComboList(QString());
    try {
        const int16_t P = ctx.mmc == 845 ? edit::SubSheet(ctx) : ctx.mmc;
        if (row < g.fixedRows() || col < g.fixedCols())
            return;
        std::unique_ptr<db::Recordset> itemRows = edit::OpenItemRows(P);
        if (const std::optional<QString> list = perProgramList(ctx, P, Items{itemRows.get()}, row, col)) {
            g.setComboList(*list);
            return;
        }
        if (ctx.mmc == 8455) {
            if (RowSheetFn handler = RowSheetHandler()) {
                QString text = edit::Cell(ctx, row, col);
                int key = 0;
                handler(ctx, 2, text, row, col, key);
            }
            return;
        }
        const edit::LayoutRule rule =
            edit::FindLayoutRule(QStringLiteral("BeforeEdit"), P, row, col, edit::RuleSearch::FirstWithDigit);
        if (rule.found)
            MakeComboListBeforeEdit(ctx, P, rule.digit, rule.parameterText(), row, col);
    } catch (const std::exception &) {
        // Data the list needs cannot be read: the plain editor opens.
        g.setComboList(QString());
    }
}

} // namespace dravin::sheet

namespace dravin::sheet::edit {

namespace {

// The BeforeEdit rule of a cell whose list the table decides.
std::optional<LayoutRule> tableListRule(EditContext &ctx, int row, int col, const Items &it)
{
    const grid::SheetGrid &g = ctx.grid();
    if (ctx.mmc == 845 || ctx.mmc == 8455 || row < g.fixedRows() || col < g.fixedCols())
        return std::nullopt;
    if (perProgramList(ctx, ctx.mmc, it, row, col))
        return std::nullopt;
    const LayoutRule rule = FindLayoutRule(QStringLiteral("BeforeEdit"), ctx.mmc, row, col, RuleSearch::FirstWithDigit);
    if (!rule.found)
        return std::nullopt;
    return rule;
}

} // namespace

std::optional<QStringList> StationEntriesOfCell(EditContext &ctx, int row, int col)
{
    std::unique_ptr<db::Recordset> itemRows = OpenItemRows(ctx.mmc);
    const std::optional<LayoutRule> rule = tableListRule(ctx, row, col, Items{itemRows.get()});
    if (!rule || rule->digit != 1)
        return std::nullopt;
    return stationList(ctx, ctx.mmc, rule->parameterText().trimmed(), row, col).split(u'|', Qt::SkipEmptyParts);
}

bool StationOfSomePort(const QString &station, int16_t tenant)
{
    db::Database *program = app::state().ProgramDb.get();
    if (!program)
        return true;
    const QString column = tenant == 1 ? QStringLiteral("tenant2_no") : QStringLiteral("tenant1_no");
    auto rs = program->openRecordset(QStringLiteral("SELECT port_no FROM [724] WHERE TRIM(%1) = ?").arg(column),
                                     {station.trimmed()});
    return !rs->eof();
}

std::optional<QStringList> ItemEntriesOfCell(EditContext &ctx, int row, int col)
{
    std::unique_ptr<db::Recordset> itemRows = OpenItemRows(ctx.mmc);
    const Items it{itemRows.get()};
    const std::optional<LayoutRule> found = tableListRule(ctx, row, col, it);
    if (!found || found->digit != 2)
        return std::nullopt;
    const LayoutRule &rule = *found;
    const QString param = rule.parameterText().trimmed();
    const int first = CellIntegerClamped(param.left(3), 0, 255);
    const int last = CellIntegerClamped(param.mid(3, 3), 0, 255);
    QStringList entries;
    for (int id = first; id <= last; ++id) {
        const QString text = it.t(static_cast<int16_t>(id));
        if (!text.isEmpty())
            entries << text;
    }
    if (entries.isEmpty())
        return std::nullopt;
    return entries;
}

} // namespace dravin::sheet::edit
