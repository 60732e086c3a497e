// The after-edit rules: what an accepted change of a grdForm cell does next.
//
// ApplyAfterEditRules runs in two stages, chosen by the new text:
//   1. the cleared cell (empty, or the none text 10000): the program's
//      cleared-cell rule, then the call ends;
//   2. a value: the first program branch of the branch table that takes the
//      cell, else the rule the layout table AfterEdit gives the cell followed
//      by the program's second-stage rule.
// Rules refuse an edit by putting CellOldValue back and setting EditAccepted
// false; they never set SheetDirty (the caller does, while EditAccepted is
// still true) and never write a table: what they change stays in the grid
// and in the in-memory maps until the sheet is saved.
//
// The per-program rules are entries of the tables in ruletable.cpp: a
// program's rule is one function and one line there.
#pragma once

#include "sheet/edit/editcontext.h"

#include "platform/db/database.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace dravin::sheet {

// One call of the rules for one edited cell.
struct RuleCall {
    explicit RuleCall(const EditContext &context) : ctx(context) {}

    const EditContext &ctx;
    int16_t mmc = 0;        // program (of a sheet showing a sub-sheet, the sub-sheet on screen)
    int row = 0;
    int col = 0;
    QString text;           // the cell's text, trimmed (stage 2; rules may rewrite it)
    int16_t tenant = 0;     // tenant selector index (0 when it shows nothing)
    int16_t group = 0;      // group selector index (0 when it shows nothing)
    db::Recordset *items = nullptr;      // the program's item texts
    int ruleCode = 0;       // the cell's AfterEdit code (0 when the table gave none)
    QString ruleParameter;  // and its parameter text

    grid::SheetGrid &grid() const { return ctx.grid(); }
    QString cell(int r, int c) const { return edit::Cell(ctx, r, c); }
    QString rawCell(int r, int c) const { return edit::RawCell(ctx, r, c); }
    void setCell(int r, int c, const QString &t) const { edit::SetCell(ctx, r, c, t); }
    QString item(int16_t id) const { return edit::ItemText(items, id); }
    int16_t itemId(const QString &t) const { return edit::ItemId(items, t); }
    // Refuses the edit of the call's cell.
    void refuse() const { edit::Refuse(ctx, row, col); }
    // Puts CellOldValue back without touching EditAccepted.
    void putBack() const { edit::PutBack(ctx, row, col); }
};

using RuleFn = void (*)(RuleCall &call);

// Whether the edit of the call's cell stands so far: no rule refused it and
// its field can store its text (checked again once the rules are done).  A
// rule that passes the edit on to other cells asks first, so that a refused
// edit leaves the whole sheet as it was.
bool EditStands(const RuleCall &call);

// The single entry of the rules for a changed cell (row, col) of grdForm.
void ApplyAfterEditRules(const EditContext &ctx, int16_t mmc, int row, int col);

// The second rule procedure, for the programs the branch table sends to it
// (and the second-stage rules that call it): routes by program number.
void ApplyAfterEditRulesEx(const EditContext &ctx, int16_t mmc, int row, int col, QString &text);

// The table-driven stage for a call (stage 2 of the programs no branch
// takes): finds the cell's AfterEdit rule and dispatches it.
void ApplyAfterEditTable(RuleCall &call);
// The rule dispatch of the table stage for a rule already found (code and
// parameter of the cell), followed by the program's second stage.  Programs
// that search the table themselves join here.
void DispatchAfterEditCode(RuleCall &call, int code, const QString &parameter);

// Cleared-cell rules (stage 1).
void ApplyClearedCellRule(RuleCall &call);

// The over-length question of the rules, with " (n) ": Yes cuts the cell to
// its first n characters (of the text as the grid holds it), No refuses.
// Returns true when the edit stands.
bool AskOverLength(RuleCall &call, int maxLen);

// --- Rule tables (ruletable.cpp).

// The value rule a program registers with its cell rules (it takes the
// program's values before the AfterEdit table); nullptr when none.
RuleFn RegisteredValueRule(int16_t mmc);

// The second-stage rule of a program (after its AfterEdit table rule);
// nullptr when it has none.
RuleFn SecondStageRule(int16_t mmc);
// The rule of ApplyAfterEditRulesEx for a program; nullptr when none.
RuleFn ExtendedRule(int16_t mmc);
// The port-number check that the AfterEdit code 7 calls with the cell's
// parameter and the item id of the text; nullptr until it is given.
using PortNoCheckFn = void (*)(RuleCall &call, const QString &parameter, int16_t itemId);
PortNoCheckFn PortNumberCheck();

// Rules defined with the framework.
// The port-number check of the AfterEdit code 7.
void CheckPortNoAfterEdit(RuleCall &call, const QString &parameter, int16_t itemId);
// 600 and 712: their station cells store a port and nothing else.
void SecondStageStations(RuleCall &call);
// Refuses, with its message, a station number (digits only) that no port of
// the tenant has; true when refused.
bool RefuseStationNoPortHas(const EditContext &ctx, int row, int col, const QString &text);

// Small pieces the programs' registered rules share: a cleared-cell rule
// that puts the cell's value back (the cell may not be emptied), and the
// editable setting of the cell being entered.
inline bool PutBackCleared(RuleCall &call)
{
    call.putBack();
    return true;
}
inline void SetEnteredCellEditable(const EditContext &ctx, bool editable)
{
    ctx.grid().setEditable(editable ? grid::Editable::KeyboardMouse : grid::Editable::None);
}
// A pair kept in columns 1 and 2 (an hour and its minute): the second is
// editable only while the first holds a value the save stores (not one out
// of its range that a file held); clearing the first empties the second,
// and the second keeps its value while the first stands.
void SecondNeedsFirst(const EditContext &ctx, int row, int col);
bool ClearedPairOfFirstAndSecond(RuleCall &call);
// The after-edit check of such a pair: the program's rules, then a first
// value typed while the second is empty, or holds a value the save cannot
// store, sets the second to "0" (an hour without its minute is a time on
// the hour), so that the pair never stands half set on the sheet: a save
// stores a half-set pair as unset, and skips a pair it cannot read.
bool FirstSetsSecond(EditContext &ctx, int row, int col);

// Steps several extended rules share.
namespace ex {
// A station or P-code cell: "p"/"P" first gives the P code (two characters:
// "P0" and the digit, three: in capitals, else the list of the twelve P
// codes); then the type cell gets item text 6.  False when the edit was
// refused (no code chosen).
bool EnterPCode(RuleCall &call, int typeCol);
// A station cell: the value list, then the type cell from the device of the
// port that has the station number (by `typeOfDevice`); a prefix rule of the
// program may set the type first (`prefixType` returns the text, or "").
void SetStationTypeText(RuleCall &call, int16_t listId, int typeCol, QString (*typeOfDevice)(RuleCall &, int),
                        QString (*prefixType)(RuleCall &, const QString &) = nullptr);
// The name in column 1 must be unique among the data rows: message 2038,
// 2395 and the other row's column-0 number, then refusal.  False when refused.
bool CheckNameUnique(RuleCall &call);
// Moves the name of column 1 into the first empty row above; the row the
// name then stands in.
int MoveNameToFirstEmptyRow(RuleCall &call);
// The name of column 1 of a list whose save keeps the named rows only,
// packed from the first: moved into the first empty row above.  The row it
// leaves shows no entry (`showNoEntry`, as the save drops it); the row it
// stands in, when it had no name before, shows what its cells store.
void PlaceNameOfPackedList(RuleCall &call, void (*showNoEntry)(RuleCall &call, int row));
// Range check of the call's text.
void Range(RuleCall &call, int16_t minimum, int32_t maximum);
} // namespace ex

} // namespace dravin::sheet
