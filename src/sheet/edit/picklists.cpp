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
    // The stations of each kind in table order, from the read of table 724
    // the sheets share.
    const std::shared_ptr<const kit::StationIndex> map = StationIndexOf(*s.ProgramDb);
    for (int16_t kind : LineTypeKinds(key, true))
        for (const kit::StationIndex::Listed &port : map->listed(kind, tenant == 1 ? 1 : 0))
            if (!port.station.isEmpty())
                list += u'|' + port.station;
    return list;
}

// Leaves out of the cell's list the entries the program's rules refuse
// where the row stands.
void leaveOutRefused(const EditContext &ctx, int16_t p, int row, int col)
{
    grid::SheetGrid &g = ctx.grid();
    auto list = grid::SheetGrid::parseComboList(g.comboList());
    if (kit::LeaveOutRefusedEntries(ctx, p, row, col, list.entries))
        g.setComboList((list.editable ? QStringLiteral("|") : QString()) + list.entries.join(u'|'));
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
}

void BeforeCellEdit(EditContext &ctx, int row, int col)
{
    grid::SheetGrid &g = ctx.grid();
    g.setComboList(QString());
    try {
        const int16_t P = edit::RulesProgram(ctx);
        if (row < g.fixedRows() || col < g.fixedCols())
            return;
        std::unique_ptr<db::Recordset> itemRows = edit::OpenItemRows(P);
        if (const std::optional<QString> list = perProgramList(ctx, P, Items{itemRows.get()}, row, col)) {
            g.setComboList(*list);
        } else {
            const edit::LayoutRule rule =
                edit::FindLayoutRule(QStringLiteral("BeforeEdit"), P, row, col, edit::RuleSearch::FirstWithDigit);
            if (rule.found)
                MakeComboListBeforeEdit(ctx, P, rule.digit, rule.parameterText(), row, col);
        }
        leaveOutRefused(ctx, P, row, col);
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
    // A sheet whose cells follow a sub-sheet's rules has no table lists of
    // its own.
    if (RulesProgram(ctx) != ctx.mmc || row < g.fixedRows() || col < g.fixedCols())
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
