#include "sheet/kit/cellrules.h"

#include "core/language.h"

#include <QHash>
#include <QSet>

#include <cstddef>
#include <tuple>
#include <utility>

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
// The programs whose fill facts came through RegisterFillFacts.
QSet<int16_t> &fillRegistered()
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

// Every member of the rules, in declaration order.  The structured binding
// names them all, so a member added to ProgramRules (or to its parts merged
// member by member) and not named here does not compile: FillGaps cannot
// leave one out.
auto members(ProgramRules &r)
{
    auto &[facts, editable, refineEditable, cleared, keepsValue, keyFilter, editorKey, digitClassTakes, enteredEditable, pickList,
           tableList, refinePickList, refusesEntry, afterEdit, addedRecordRows, sameRecordRows, selectors, groupSelector, tenantSelector, valueRule, secondStage,
           extendedRule, headerScheme, fixedRowHeightMin, portCheck, selectionEntries, stationsArePorts, stationList,
           portRows, cellRulesOf, shownSheet, classFourDigits, headerTexts, leadPortRows, portRowStationCol,
           tenantCount, buildsCardMap, choosesFirstGroup, afterClick, keyDownRow, secondGrid, groupStations, window,
           fill] = r;
    return std::tie(facts, editable, refineEditable, cleared, keepsValue, keyFilter, editorKey, digitClassTakes, enteredEditable,
                    pickList, tableList, refinePickList, refusesEntry, afterEdit, addedRecordRows, sameRecordRows, selectors, groupSelector, tenantSelector, valueRule,
                    secondStage, extendedRule, headerScheme, fixedRowHeightMin, portCheck, selectionEntries,
                    stationsArePorts, stationList, portRows, cellRulesOf, shownSheet, classFourDigits, headerTexts,
                    leadPortRows, portRowStationCol, tenantCount, buildsCardMap, choosesFirstGroup, afterClick,
                    keyDownRow, secondGrid, groupStations, window, fill);
}

auto members(EditFacts &f)
{
    auto &[ownKeys, stationLead, portOnlyCols, lists] = f;
    return std::tie(ownKeys, stationLead, portOnlyCols, lists);
}

auto members(SecondGridRules &g)
{
    auto &[click, keepsTextOnKeyDown, pickList, keyPress, afterEdit] = g;
    return std::tie(click, keepsTextOnKeyDown, pickList, keyPress, afterEdit);
}

// Merging one member: a concern `mine` leaves undecided is taken from
// `theirs`.  A function or list is undecided while empty, a flag while
// false, a column or height while negative.
template <class F>
void merge(std::function<F> &mine, std::function<F> &theirs)
{
    if (!mine)
        mine = std::move(theirs);
}
template <class R, class... A>
void merge(R (*&mine)(A...), R (*theirs)(A...))
{
    if (!mine)
        mine = theirs;
}
void merge(const char *&mine, const char *theirs)
{
    if (!mine)
        mine = theirs;
}
void merge(bool &mine, bool theirs) { mine = mine || theirs; }
void merge(int &mine, int theirs)
{
    if (mine < 0)
        mine = theirs;
}
template <class T>
void merge(std::vector<T> &mine, std::vector<T> &theirs)
{
    if (mine.empty())
        mine = std::move(theirs);
}
// The cleared-cell rule and the after-edit check: where both decide, mine
// runs first and theirs when it leaves the cell.
void merge(std::function<bool(RuleCall &)> &mine, std::function<bool(RuleCall &)> &theirs)
{
    if (mine && theirs)
        mine = [first = std::move(mine), then = std::move(theirs)](RuleCall &call) { return first(call) || then(call); };
    else if (!mine)
        mine = std::move(theirs);
}
void merge(std::function<bool(EditContext &, int, int)> &mine, std::function<bool(EditContext &, int, int)> &theirs)
{
    if (mine && theirs)
        mine = [first = std::move(mine), then = std::move(theirs)](EditContext &ctx, int row, int col) {
            return first(ctx, row, col) || then(ctx, row, col);
        };
    else if (!mine)
        mine = std::move(theirs);
}
// The window and fill facts are registered apart: mine stay.
void merge(WindowFacts &, WindowFacts &) {}
void merge(FillFacts &, FillFacts &) {}

template <class T>
void mergeMembers(T &mine, T &theirs);
void merge(EditFacts &mine, EditFacts &theirs) { mergeMembers(mine, theirs); }
void merge(SecondGridRules &mine, SecondGridRules &theirs) { mergeMembers(mine, theirs); }

template <class T>
void mergeMembers(T &mine, T &theirs)
{
    auto m = members(mine);
    auto t = members(theirs);
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (merge(std::get<I>(m), std::get<I>(t)), ...);
    }(std::make_index_sequence<std::tuple_size_v<decltype(m)>>{});
}

} // namespace

ProgramRules FillGaps(ProgramRules own, ProgramRules base)
{
    mergeMembers(own, base);
    return own;
}

bool RegisterProgramRules(int16_t mmc, ProgramRules rules)
{
    if (windowRegistered().contains(mmc))
        rules.window = registry().value(mmc).window;
    if (fillRegistered().contains(mmc))
        rules.fill = registry().value(mmc).fill;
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

bool RegisterFillFacts(int16_t mmc, FillFacts facts)
{
    registry()[mmc].fill = facts;
    fillRegistered().insert(mmc);
    return true;
}

const ProgramRules *ProgramRulesOf(int16_t mmc)
{
    const auto it = registry().constFind(mmc);
    return it == registry().constEnd() ? nullptr : &*it;
}

bool LeaveOutRefusedEntries(const EditContext &ctx, int16_t mmc, int row, int col, QStringList &entries)
{
    const ProgramRules *own = ProgramRulesOf(mmc);
    if (!own || (!own->refusesEntry && !own->keepsValue))
        return false;
    // Choosing a blank entry or the none text clears the cell, which a cell
    // that keeps its value refuses by putting its old text back.
    const bool keeps = own->keepsValue && own->keepsValue(ctx, row, col);
    const QString none = keeps ? app::GetLangText(10000) : QString();
    return entries.removeIf([&](const QString &e) {
        const QString t = e.trimmed();
        // A blank entry (an item without a text) would only put the old
        // text back where the cell may not be cleared.
        if (t.isEmpty())
            return keeps;
        return (keeps && t == none) || (own->refusesEntry && own->refusesEntry(ctx, row, col, e));
    }) > 0;
}

std::vector<int16_t> RegisteredPrograms() { return {registry().keyBegin(), registry().keyEnd()}; }

const WindowFacts &WindowFactsOf(int16_t mmc)
{
    static const WindowFacts usual;
    const ProgramRules *r = ProgramRulesOf(mmc);
    return r ? r->window : usual;
}

const FillFacts &FillFactsOf(int16_t mmc)
{
    static const FillFacts usual;
    const ProgramRules *r = ProgramRulesOf(mmc);
    return r ? r->fill : usual;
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
