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
#include <QStringList>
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
    // A key typed into the open cell editor whose text is `byteLength` bytes
    // long; sets `key` to 0 to refuse it.  False leaves the key to the
    // central per-program tables.
    std::function<bool(const EditContext &ctx, int row, int col, int &key, int byteLength)> editorKey;
    // The cell's pick list ("|"-separated entries; an empty text the plain
    // editor); std::nullopt leaves it to the central tables.
    std::function<std::optional<QString>(EditContext &ctx, int row, int col)> pickList;
    // Runs after the BeforeEdit table has made the cell's list (the editor's
    // combo list) and may replace it.
    std::function<void(const EditContext &ctx, int row, int col)> refinePickList;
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
    // The program's own part of the port-number check (AfterEdit code 7),
    // run before an accepted text is copied to the row of the linked port;
    // false ends the check there.  Null: the program has no own part.
    bool (*portCheck)(RuleCall &call, const QString &parameter, int16_t itemId) = nullptr;
    // The values the invalid-input pick list offers in the cell when the
    // sheet decides them (not the list id): adds them to `entries` and
    // returns whether `typed` is one of them; std::nullopt leaves the cell
    // to the central rules.
    std::function<std::optional<bool>(const EditContext &ctx, QStringList &entries, int16_t tenant,
                                      const QString &typed, int row, int col)>
        selectionEntries;
};

// Registers the rules of `mmc` (call it from a static initialiser of the
// range file); a second registration of a program replaces the first.
// Returns true, so it can initialise a constant.
bool RegisterProgramRules(int16_t mmc, ProgramRules rules);

// The rules registered for a program; null when none are.
const ProgramRules *ProgramRulesOf(int16_t mmc);

// The edit facts of a program: its registered rules' when they give any,
// else its declared sheet's; null when it has neither.
const EditFacts *EditFactsOf(int16_t mmc);

} // namespace dravin::sheet::kit
