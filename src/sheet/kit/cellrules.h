// A program's cell rules next to its load and save: a range file registers
// the rule facts and functions of its programs where it declares them, and
// the cell editing rules look them up by program number before their central
// tables.  So adding a program touches its range file only.
//
// Each function decides its concern for the program's cell and returns
// true; false leaves the cell to the central tables (so a function can take
// a few columns and let the rest go on as before).
#pragma once

#include "sheet/kit/program.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace dravin::grid {
class SheetGrid;
} // namespace dravin::grid

namespace dravin::sheet {
struct EditContext;
struct RuleCall;
class SheetEnv;
struct SheetSelection;
enum class HeaderScheme;
} // namespace dravin::sheet

namespace dravin::sheet::kit {

// What the sheet window does otherwise for a program.
struct WindowFacts {
    // Toolbar functions turned off: the save and the clipboard's cut, copy
    // and paste.
    bool noSave = false;
    bool noCut = false;
    bool noCopy = false;
    bool noPaste = false;
    // The hint line under the grid; empty: the sheet's usual one.
    QString hintLine{};
    // Prints key labels, not the sheet, when the grid has 9 or 45 rows.
    bool keyLabelPrint = false;
    // The column Find looks in and the one it moves to; -1: the usual ones.
    int findColumn = -1;
    int findTarget = -1;
    // The programs that share the window, by group selector entry, each
    // with the link message that fetches it on line: the selector switches
    // between them.  Empty: the selector chooses a group of the sheet.
    std::vector<std::pair<int16_t, int16_t>> subSheets{};
    // Enter in the group selector chooses the entry whose text was typed.
    bool typedGroupChoice = false;
    // Print is turned off; or Print exports the grid to a spreadsheet
    // instead of showing the preview.
    bool noPrint = false;
    bool printsExport = false;
    // The hint line stays as the fill set it.
    bool hintFromFill = false;
    // Find looks in the last fixed column but one.
    bool findBeforeLastFixed = false;
    // Sets the window's selection up once the layout is built (e.g. the
    // group index taken from the selector's text).
    void (*afterBuild)(SheetEnv &env) = nullptr;
    // The group index the sheet's address takes from the group selector;
    // null: the entry's position.
    int16_t (*groupIndex)(const SheetEnv &env) = nullptr;
    // What a change of the group selector does: fill the sheet again for
    // the group chosen (after the save question), mark the sheet modified
    // (the selector is one of its values), build the sheet again for the
    // group (after the save question), or lay out `groupProgram` for any
    // entry but the first (the sub-sheets store nothing).
    enum class GroupChange : uint8_t { Refill, MarksModified, Rebuild, Relayout };
    GroupChange groupChange = GroupChange::Refill;
    int16_t groupProgram = 0;
    // The group selector's change is handled even while the window sets
    // the selectors up itself.
    bool groupChangeWhileSetting = false;
    // The largest entry the group selector may take, from the counts on
    // the sheet and in the file; a change past it is refused with the
    // range message and the selector goes back.  Null: no such limit.
    int64_t (*groupCapacity)(const grid::SheetGrid &grid) = nullptr;
    // A change of the tenant selector sets the group selector up again for
    // the tenant chosen (`sel` holds the new tenant and the group shown) and
    // returns the group the sheet is filled with.
    int16_t (*tenantChanged)(SheetEnv &env, const SheetSelection &sel) = nullptr;
    // Repeat (the next number into the cells below) is offered.
    bool repeat = false;
    // Save on line: the programs uploaded in turn (empty: the program
    // itself), the message fetched after each upload (0: none), and when
    // the upload drops the link (the exchange restarts with the change).
    std::vector<int16_t> uploadList{};
    int16_t fetchAfterUpload = 0;
    enum class DropsLink : uint8_t { Never, Always, WhenResetPending };
    DropsLink dropsLink = DropsLink::Never;
    // Save first closes the other open sheets that hold the port and
    // device map (the save rewrites it); the sheet holds that map.
    bool closesMapSheets = false;
    bool holdsMap = false;
    // A cell of the form grid written by Cut or Repeat (not through the
    // cell rules): the program updates what it keeps beside the grid.
    void (*cellWritten)(SheetEnv &env, int row, int col) = nullptr;
    // After a paste into `grid` (the second grid when `toll`), with the
    // group the window shows: the program rebuilds what it keeps beside the
    // grid.
    void (*pasted)(SheetEnv &env, grid::SheetGrid &grid, bool toll, int16_t group) = nullptr;
    // Checks the grid before Save stores it: a refusal text stops the save
    // (the sheet keeps its edits); std::nullopt lets it go on.
    std::optional<QString> (*saveRefusal)(grid::SheetGrid &grid) = nullptr;
};

// What the fill dispatcher does for a program besides running its range
// loader.  A declared sheet gives its sort column and empty rule in its
// declaration instead.
struct FillFacts {
    // The column whose data rows the fill sorts; -1: none.
    int sortColumn = -1;
    // When the filled sheet counts as empty (the empty-sheet message, Save
    // and Print turned off): it has no data rows; no data columns; no data
    // rows or no group selector entries; never (nothing is checked).
    enum class Empty : uint8_t { NoDataRows, NoDataColumns, NoDataRowsOrGroups, NotChecked };
    Empty empty = Empty::NoDataRows;
    // Runs right after the range loader (e.g. the second grid's texts of a
    // system kind).
    void (*afterLoad)(SheetEnv &env, const SheetSelection &sel) = nullptr;
    // Whether the form grid shows, the second grid showing when it does
    // not; null: the form grid shows and the second grid is left alone.
    bool (*showsForm)(const SheetEnv &env, const SheetSelection &sel) = nullptr;
    // Runs after the empty check, with its outcome (false when not
    // checked): the hint line or the toolbar of the sheet.
    void (*finished)(SheetEnv &env, bool empty) = nullptr;
    // Building the sheet does not fill it: the group selector's set-up
    // chooses its first entry, which fills it.
    bool filledBySelector = false;
    // Laying the sheet out again keeps its selectors as they are.
    bool keepsSelectorsOnRelayout = false;
    // The sheet keeps the card map's cleared ports (env.cardMapClearedPorts):
    // they are forgotten when the sheet is laid out and once it is saved.
    bool keepsClearedPorts = false;
};

// A data row of a sheet built one row per port (sheet::MakePortRows): the
// port, its station number in the tenant, its device code (null for a row
// that is no port of table 724) and the texts of columns 2 onwards.
struct PortRow {
    int port = 0;
    QString station;
    QVariant device;
    QStringList further;
};

// The rules of the sheet's second grid (grdToll), whose cells a program
// edits beside those of its sheet.
struct SecondGridRules {
    // A click into a cell of the grid: sets the cell's editable setting.
    void (*click)(const EditContext &ctx, grid::SheetGrid &toll) = nullptr;
    // A key going down keeps the current cell's text as the text an edit
    // refused puts back.
    bool keepsTextOnKeyDown = false;
    // The pick list of the cell about to be edited.
    QString (*pickList)(const EditContext &ctx, grid::SheetGrid &toll, int row, int col) = nullptr;
    // A key typed into the cell's editor (`toll` may be null); sets `key`
    // to 0 to refuse it.  Null: the grid's editor takes no key.
    void (*keyPress)(const EditContext &ctx, grid::SheetGrid *toll, int row, int col, int &key) = nullptr;
    // The check of an edit that changed the cell's text (`text`, trimmed):
    // a refusal puts CellOldValue back and sets EditAccepted false.
    void (*afterEdit)(EditContext &ctx, grid::SheetGrid &toll, int row, int col, const QString &text) = nullptr;
};

struct ProgramRules {
    // Own keys, the lead of station lists, fixed pick lists.
    EditFacts facts{};
    // Sets the grid's editable setting for the cell.
    std::function<bool(const EditContext &ctx, int row, int col)> editable{};
    // Refines the editable setting the layout table KeyPressEdit gave the
    // cell (runs after it, where `editable` runs instead of it).
    std::function<void(const EditContext &ctx, int row, int col)> refineEditable{};
    // A cell the user cleared: puts values back or empties others (RuleCall).
    std::function<bool(RuleCall &call)> cleared{};
    // The cells that may not be cleared: clearing one, or choosing the none
    // text, puts its old text back (the cleared-cell rule runs for the other
    // cells only), and their pick lists leave the none text and blank entries out.
    std::function<bool(const EditContext &ctx, int row, int col)> keepsValue{};
    // A key typed into the cell's editor; sets `key` to 0 to refuse it.
    std::function<bool(const EditContext &ctx, int row, int col, int &key)> keyFilter{};
    // A key typed into the cell's editor, whose text is `length` bytes long,
    // before the layout table's key classes; sets `key` to 0 to refuse it;
    // false leaves the key to the key classes.
    std::function<bool(const EditContext &ctx, int row, int col, int &key, int length)> editorKey{};
    // Whether a cell of the layout table's digit class (2) also takes the
    // non-digit `key`, with `length` bytes typed before it.
    std::function<bool(const EditContext &ctx, int row, int col, int key, int length)> digitClassTakes{};
    // The editable setting of a cell the user clicks (`clicked`) or moves
    // into, instead of the layout's and the program's usual rules; false
    // leaves the cell to them.
    std::function<bool(const EditContext &ctx, int row, int col, bool clicked)> enteredEditable{};
    // The cell's pick list ("|"-separated entries; an empty text the plain
    // editor); std::nullopt leaves it to the central tables.
    std::function<std::optional<QString>(EditContext &ctx, int row, int col)> pickList{};
    // The list of a cell whose BeforeEdit table rule has a digit (the rule's
    // digit and parameter given); std::nullopt leaves it to the table.
    std::function<std::optional<QString>(const EditContext &ctx, int digit, const QString &parameter, int row, int col)>
        tableList{};
    // Runs after the BeforeEdit table has made the cell's list (the editor's
    // combo list) and may replace it.
    std::function<void(const EditContext &ctx, int row, int col)> refinePickList{};
    // Whether the cell's rules refuse `entry` where the row and the sheet
    // stand (the row's own station, a station other rows already hold): such
    // an entry is left out of the cell's pick list and of the station list
    // offered for a typed text, so that a list offers only what the cell
    // takes.
    std::function<bool(const EditContext &ctx, int row, int col, const QString &entry)> refusesEntry{};
    // The checks after an edit; refusing goes through edit::Refuse.
    std::function<bool(EditContext &ctx, int row, int col)> afterEdit{};
    // The rows of the record an edit of `row` belongs to when that record
    // does not exist yet and the save will add it (first and last row);
    // std::nullopt when it exists.  Once such an edit stands, every data
    // cell of those rows shows what the save stores for it (a blank cell
    // the text of its blank value), as it shows once saved and reopened.
    std::function<std::optional<std::pair<int, int>>(const EditContext &ctx, int row)> addedRecordRows{};
    // The other data rows that show the record of `row` (a port the sheet
    // lists twice).  Once an edit of `row` stands, each of them shows the
    // row's data cells, as the save stores one record for all of them.
    std::function<std::vector<int>(const EditContext &ctx, int row)> sameRecordRows{};
    // The group selector's entries (env.cboGroup, after those of excep_info);
    // a program that registers it has its selector set up after the layout.
    std::function<bool(SheetEnv &env, const SheetSelection &sel)> selectors{};
    // The sheet shows the group selector though it registers no entries of
    // its own (excep_info gives them).
    bool groupSelector = false;
    // The tenant selector's entries, for a sheet whose selector lists
    // something other than the tenants; such a selector stays shown on
    // every system kind.
    std::function<void(SheetEnv &env)> tenantSelector{};
    // The after-edit stage for a value (not a cleared cell), in the three
    // places the rule tables give a program one: the rule that takes every
    // value typed into the sheet instead of the AfterEdit table, the
    // consequences drawn after the cell's AfterEdit table rule, and the rule
    // of the extended procedure.  Null leaves the place to the tables.
    void (*valueRule)(RuleCall &call) = nullptr;
    void (*secondStage)(RuleCall &call) = nullptr;
    void (*extendedRule)(RuleCall &call) = nullptr;
    // Layout facts of the sheet: the scheme of its header captions by
    // database version (null: the general scheme) and the least height of
    // its fixed rows (-1: the usual one).
    HeaderScheme (*headerScheme)(int16_t dbVersion) = nullptr;
    int fixedRowHeightMin = -1;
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
        selectionEntries{};
    // The cells of the sheet's station-number lists store a port and nothing
    // else: a number that no port has is refused when typed, since it would
    // be saved as no station at all.
    bool stationsArePorts = false;
    // The station-number list of a cell whose BeforeEdit table rule has
    // digit 1: may change the line key whose device kinds it lists
    // (`lineKey`, the rule's parameter) and add entries leading it (`lead`,
    // after the language texts of the facts' station lead).
    std::function<void(const EditContext &ctx, int row, int col, int16_t &lineKey, QStringList &lead)> stationList{};
    // The rows of a sheet built one row per port, in the tenant, before they
    // are written: may drop, change or add rows.  Reads what it needs
    // guarded, like the row builder, and never throws.  `stations` is table
    // 724 as the builder read it (null where it read none).
    std::function<void(int16_t tenant, const StationIndex *stations, std::vector<PortRow> &rows)> portRows{};
    // A sheet that shows one of its sub-sheets: the program whose cell rules
    // its cells follow (the sub-sheet on screen); null: its own.
    int16_t (*cellRulesOf)(const EditContext &ctx) = nullptr;
    // A program whose sheet is one of its sub-sheets: the sub-sheet a
    // selection of it shows; null: the program's own sheet.
    int16_t (*shownSheet)(const SheetSelection &sel) = nullptr;
    // The digits key class 4 takes in the program's cells (null: all ten).
    const char *classFourDigits = nullptr;
    // Captions the program writes itself into the fixed cells after those
    // of the header scheme `scheme`.
    void (*headerTexts)(grid::SheetGrid &grid, HeaderScheme scheme) = nullptr;
    // A sheet of port rows: rows of its own before the ports' rows, written
    // from `row`, which it moves past them; and the column of the station
    // number in the ports' rows (-1: column 1).
    void (*leadPortRows)(grid::SheetGrid &grid, int &row) = nullptr;
    int portRowStationCol = -1;
    // How many tenants the tenant selector offers on a system kind (null:
    // two).
    int (*tenantCount)(int16_t systemKind) = nullptr;
    // The group selector's set-up first completes the card map (with the
    // builder SetGroupCombo is given).
    bool buildsCardMap = false;
    // The group selector's set-up ends by choosing its first entry by index,
    // which raises the selector's Click (the window then fills the sheet),
    // instead of showing the entry's text.
    bool choosesFirstGroup = false;
    // A click into a data cell of the sheet, after its editable setting is
    // set (the slot of a card map row, labels of the second grid).
    void (*afterClick)(EditContext &ctx, int row, int col) = nullptr;
    // The row whose cell a key going down in the grid prepares for editing
    // (the row an arrow key leads to); null: the current row.
    int (*keyDownRow)(const EditContext &ctx, int row, int keyCode) = nullptr;
    // The rules of the sheet's second grid.
    SecondGridRules secondGrid{};
    // The stations a group selector of stations offers, from those of the
    // program's line kinds in their order (null: all of them).
    QStringList (*groupStations)(const QStringList &stations, int16_t tenant) = nullptr;
    // What the sheet window does otherwise for the program.
    WindowFacts window{};
    // What the fill dispatcher does besides the range loader.
    FillFacts fill{};
};

// `own` with every concern it leaves undecided taken from `base` (a
// range's shared rules under one program's own).  Where both decide the
// cleared-cell rule or the after-edit check, `own`'s runs first and
// `base`'s when it leaves the cell.  The window and fill facts are `own`'s:
// they are registered apart.
ProgramRules FillGaps(ProgramRules own, ProgramRules base);

// Registers the rules of `mmc` (call it from a static initialiser of the
// range file); a second registration of a program replaces the first.
// Returns true, so it can initialise a constant.
bool RegisterProgramRules(int16_t mmc, ProgramRules rules);

// Registers what the sheet window does otherwise for `mmc`, into the
// program's rules (whichever of the two registrations runs first); a
// program may register both from its range file.  Returns true.
bool RegisterWindowFacts(int16_t mmc, WindowFacts facts);

// Registers what the fill dispatcher does for `mmc` besides its loader, in
// the same way as the window facts.  Returns true.
bool RegisterFillFacts(int16_t mmc, FillFacts facts);

// Rules of a sheet none of whose cells may be cleared.
inline ProgramRules NeverCleared()
{
    return {.keepsValue = [](const EditContext &, int, int) { return true; }};
}

// `rules` with station-list cells that store a port and nothing else.
inline ProgramRules StationsArePorts(ProgramRules rules)
{
    rules.stationsArePorts = true;
    return rules;
}

// The rules registered for a program; null when none are.
const ProgramRules *ProgramRulesOf(int16_t mmc);
// Removes from `entries` what the rules of program `mmc` refuse in (row,
// col) where the row stands (ProgramRules::refusesEntry), and the none text
// and blank entries where the cell may not be cleared
// (ProgramRules::keepsValue); elsewhere a blank entry stays.  True when any
// entry went.
bool LeaveOutRefusedEntries(const EditContext &ctx, int16_t mmc, int row, int col, QStringList &entries);

// The programs with registered rules, window facts or fill facts.
std::vector<int16_t> RegisteredPrograms();

// What the sheet window does otherwise for a program: its registered window
// facts, or the usual ones (all defaults) when it registers none.
const WindowFacts &WindowFactsOf(int16_t mmc);

// What the fill dispatcher does for a program: its registered fill facts,
// or the usual ones when it registers none.
const FillFacts &FillFactsOf(int16_t mmc);

// The edit facts of a program: its registered rules' when they give any,
// else its declared sheet's; null when it has neither.
const EditFacts *EditFactsOf(int16_t mmc);

} // namespace dravin::sheet::kit
