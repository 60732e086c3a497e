// A program's cell rules next to its load and save: a range file registers
// the rule facts and functions of its programs where it declares them, and
// the cell editing rules look them up by program number before their central
// tables.  So adding a program touches its range file only.
//
// Each function decides its concern for the program's cell and returns
// true; false leaves the cell to the central tables (so a function can take
// a few columns and let the rest go on as before).
#pragma once

#include "sheet/core/kit/program.h"

#include <QString>
#include <functional>
#include <optional>

namespace dravin::sheet {
struct EditContext;
struct RuleCall;
class SheetEnv;
struct SheetSelection;
} // namespace dravin::sheet

namespace dravin::sheet::kit {

struct ProgramRules {
    // Own keys, the lead of station lists, fixed pick lists.
    EditFacts facts;
    // Sets the grid's editable setting for the cell.
    std::function<bool(const EditContext &ctx, int row, int col)> editable;
    // Refines the editable setting the layout table KeyPressEdit gave the
    // cell (runs after it, where `editable` runs instead of it).
    std::function<void(const EditContext &ctx, int row, int col)> refineEditable;
    // A cell the user cleared: puts values back or empties others (RuleCall).
    std::function<bool(RuleCall &call)> cleared;
    // A key typed into the cell's editor; sets `key` to 0 to refuse it.
    std::function<bool(const EditContext &ctx, int row, int col, int &key)> keyFilter;
    // A key typed into the cell's editor whose text is `length` bytes long,
    // before the rules of the cell's field; sets `key` to 0 to refuse it.
    std::function<bool(const EditContext &ctx, int row, int col, int &key, int length)> editorKey;
    // The editable setting of a cell the user clicks (`clicked`) or moves
    // into, instead of the layout's and the program's usual rules; false
    // leaves the cell to them.
    std::function<bool(const EditContext &ctx, int row, int col, bool clicked)> enteredEditable;
    // The cell's pick list ("|"-separated entries; an empty text the plain
    // editor); std::nullopt leaves it to the central tables.
    std::function<std::optional<QString>(EditContext &ctx, int row, int col)> pickList;
    // The checks after an edit; refusing goes through edit::Refuse.
    std::function<bool(EditContext &ctx, int row, int col)> afterEdit;
    // The group selector's entries (env.cboGroup, after those of excep_info);
    // a program that registers it has its selector set up after the layout.
    std::function<bool(SheetEnv &env, const SheetSelection &sel)> selectors;
    // The after-edit stage for a value (not a cleared cell), in the three
    // places the rule tables give a program one: the rule that takes every
    // value typed into the sheet instead of the AfterEdit table, the
    // consequences drawn after the cell's AfterEdit table rule, and the rule
    // of the extended procedure.  Null leaves the place to the tables.
    void (*valueRule)(RuleCall &call) = nullptr;
    void (*secondStage)(RuleCall &call) = nullptr;
    void (*extendedRule)(RuleCall &call) = nullptr;
};

// Registers the rules of `mmc` (call it from a static initialiser of the
// range file); a second registration of a program replaces the first.
// Returns true, so it can initialise a constant.
bool RegisterProgramRules(int16_t mmc, ProgramRules rules);

// The rules registered for a program; null when none are.
const ProgramRules *ProgramRulesOf(int16_t mmc);

// The edit facts of a program: its registered rules', else its declared
// sheet's; null when it has neither.
const EditFacts *EditFactsOf(int16_t mmc);

} // namespace dravin::sheet::kit
