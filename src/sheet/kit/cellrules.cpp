#include "sheet/kit/cellrules.h"

#include <QHash>
#include <QSet>

namespace dravin::sheet::kit {

namespace {
// Filled by static initialisers of the range files, read afterwards: a
// function-local table so the order of initialisation does not matter.
QHash<int16_t, ProgramRules> &registry()
{
    static QHash<int16_t, ProgramRules> rules;
    return rules;
}
// The programs whose window facts came through RegisterWindowFacts: their
// rules, registered before or after, keep them.
QSet<int16_t> &windowRegistered()
{
    static QSet<int16_t> programs;
    return programs;
}
// The programs that registered cell rules (not window facts alone).
QSet<int16_t> &rulesRegistered()
{
    static QSet<int16_t> programs;
    return programs;
}
} // namespace

ProgramRules FillGaps(ProgramRules own, ProgramRules base)
{
    const auto take = [](auto &mine, auto &theirs) {
        if (!mine)
            mine = std::move(theirs);
    };
    if (!own.facts.ownKeys)
        own.facts.ownKeys = base.facts.ownKeys;
    take(own.editable, base.editable);
    take(own.refineEditable, base.refineEditable);
    take(own.keyFilter, base.keyFilter);
    take(own.editorKey, base.editorKey);
    take(own.digitClassTakes, base.digitClassTakes);
    take(own.enteredEditable, base.enteredEditable);
    take(own.pickList, base.pickList);
    take(own.tableList, base.tableList);
    take(own.refinePickList, base.refinePickList);
    take(own.selectors, base.selectors);
    own.groupSelector = own.groupSelector || base.groupSelector;
    take(own.tenantSelector, base.tenantSelector);
    take(own.valueRule, base.valueRule);
    take(own.secondStage, base.secondStage);
    take(own.extendedRule, base.extendedRule);
    take(own.headerScheme, base.headerScheme);
    if (own.fixedRowHeightMin < 0)
        own.fixedRowHeightMin = base.fixedRowHeightMin;
    take(own.portCheck, base.portCheck);
    take(own.selectionEntries, base.selectionEntries);
    take(own.cellRulesOf, base.cellRulesOf);
    take(own.shownSheet, base.shownSheet);
    take(own.classFourDigits, base.classFourDigits);
    take(own.headerTexts, base.headerTexts);
    take(own.leadPortRows, base.leadPortRows);
    if (own.portRowStationCol < 0)
        own.portRowStationCol = base.portRowStationCol;
    take(own.tenantCount, base.tenantCount);
    own.buildsCardMap = own.buildsCardMap || base.buildsCardMap;
    own.choosesFirstGroup = own.choosesFirstGroup || base.choosesFirstGroup;
    take(own.afterClick, base.afterClick);
    take(own.keyDownRow, base.keyDownRow);
    take(own.secondGrid.click, base.secondGrid.click);
    own.secondGrid.keepsTextOnKeyDown = own.secondGrid.keepsTextOnKeyDown || base.secondGrid.keepsTextOnKeyDown;
    take(own.secondGrid.pickList, base.secondGrid.pickList);
    take(own.secondGrid.keyPress, base.secondGrid.keyPress);
    take(own.secondGrid.afterEdit, base.secondGrid.afterEdit);
    // Where both decide, own's rule runs first; when it leaves the cell,
    // base's.
    if (own.cleared && base.cleared)
        own.cleared = [first = std::move(own.cleared), then = std::move(base.cleared)](RuleCall &call) {
            return first(call) || then(call);
        };
    else
        take(own.cleared, base.cleared);
    if (own.afterEdit && base.afterEdit)
        own.afterEdit = [first = std::move(own.afterEdit), then = std::move(base.afterEdit)](EditContext &ctx, int row,
                                                                                             int col) {
            return first(ctx, row, col) || then(ctx, row, col);
        };
    else
        take(own.afterEdit, base.afterEdit);
    take(own.addedRecordRows, base.addedRecordRows);
    take(own.stationList, base.stationList);
    own.stationsArePorts = own.stationsArePorts || base.stationsArePorts;
    take(own.portRows, base.portRows);
    take(own.groupStations, base.groupStations);
    return own;
}

bool RegisterProgramRules(int16_t mmc, ProgramRules rules)
{
    if (windowRegistered().contains(mmc))
        rules.window = registry().value(mmc).window;
    registry().insert(mmc, std::move(rules));
    rulesRegistered().insert(mmc);
    return true;
}

bool RegisterWindowFacts(int16_t mmc, WindowFacts facts)
{
    registry()[mmc].window = std::move(facts);
    windowRegistered().insert(mmc);
    return true;
}

const ProgramRules *ProgramRulesOf(int16_t mmc)
{
    const auto it = registry().constFind(mmc);
    return it == registry().constEnd() ? nullptr : &*it;
}

const WindowFacts &WindowFactsOf(int16_t mmc)
{
    static const WindowFacts usual;
    const ProgramRules *r = ProgramRulesOf(mmc);
    return r ? r->window : usual;
}

const EditFacts *EditFactsOf(int16_t mmc)
{
    // A program that registers rules for its cells but declares its facts
    // with its sheet keeps the declared ones.
    if (const ProgramRules *r = ProgramRulesOf(mmc);
        r && (r->facts.ownKeys || !r->facts.stationLead.empty() || !r->facts.lists.empty() ||
              !r->facts.portOnlyCols.empty()))
        return &r->facts;
    if (const ProgramSheet *declared = DeclaredProgramSheet(mmc))
        return &declared->edit;
    if (const ProgramRules *r = ProgramRulesOf(mmc); r && rulesRegistered().contains(mmc))
        return &r->facts;
    return nullptr;
}

} // namespace dravin::sheet::kit
