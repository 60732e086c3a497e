// One open program sheet without its widgets: the sheet's data (SheetEnv
// with its two grid models and selectors), the hidden values the window
// keeps (program number, sub-sheet, tenant and group index of the data on
// screen), its own modified and uploaded flags, and every handler of the
// sheet window: creation, the selectors, the toolbar functions (save and
// upload, print, clipboard, find, previous and next, help, close, reload,
// repeat), the control keys, the mouse wheel, and the grid events it hands
// to the cell editing rules.
//
// The window (frmChild) binds its widgets to a SheetDoc and forwards its
// events; tests drive a SheetDoc directly, without a display.
//
// Modified and uploaded state.  The shared SheetDirty and SheetUploaded of
// the state describe the current sheet (the active one); the cell rules and
// the range code write them there.  Each SheetDoc keeps its own pair while
// another sheet is current, so switching between sheets never hands one
// sheet's unsaved edits to another.
#pragma once

#include "sheetwindow/cellhooks.h"
#include "sheet/edit/editcontext.h"
#include "sheet/sheetenv.h"
#include "sheetwindow/sheetlogic.h"

#include "platform/grid/sheetgrid.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace dravin::sheet {

// The answer to the question asked before a sheet's unsaved edits would be
// dropped: saved, dropped (No), kept by the user (Cancel), or kept because
// the save failed.
enum class DropAnswer { Saved, Dropped, Kept, SaveFailed };

// Whether the sheet stays open with its edits after that answer.
inline bool KeptOpen(DropAnswer a) { return a == DropAnswer::Kept || a == DropAnswer::SaveFailed; }

class SheetDoc : public QObject {
    Q_OBJECT
public:
    explicit SheetDoc(QObject *parent = nullptr);
    ~SheetDoc() override;

    // --- Data of the sheet.
    SheetEnv env;
    grid::SheetGrid grdForm;
    grid::SheetGrid grdToll;
    EditContext editContext;

    // Hidden values of the window.
    QString txtMmc;            // program number of the sheet, decimal
    QString caption;           // window caption
    bool SettingSelectors = false;
    // The slot of the card map last clicked (kept with the cell rules).
    uint8_t &SelectedSlot = editContext.selectedSlot;
    int16_t CopiedRowSpan = 0;
    int16_t CopiedColSpan = 0;

    // The program: the numeric value of txtMmc.
    int16_t program() const;

    // --- The window's side, supplied by the window (tests set their own).
    // Which grid has the focus: 1 grdForm, 2 grdToll, 0 neither.
    std::function<int()> focusedGrid;
    // Closes the window (the Close function and the opener).
    std::function<void()> closeWindow;
    // Gives the group selector the keyboard focus.
    std::function<void()> focusGroupSelector;
    // Gives the keyboard back to the sheet's grid once an action of the
    // user (a function, a selector change) has ended (see UserAction).
    std::function<void()> returnKeyboard;
    // Parent of the dialogs (may be null).
    QWidget *dialogParent = nullptr;

    // --- Toolbar state: whether the button at a position is enabled.
    bool buttonEnabled(int index) const;
    void setButtonEnabled(int index, bool enabled);

    // --- Modified and uploaded state (see the file comment).
    bool modified() const;
    void setModified(bool modified);
    bool uploaded() const;
    void setUploaded(bool uploaded);
    // Makes this the current sheet: the shared flags now describe it.
    void makeCurrent();
    bool isCurrent() const;
    static SheetDoc *current();
    // No sheet is current (another kind of child window is active).
    static void clearCurrent();

    // Whether the sheet was built: a layout was found and a grid shows.
    bool built() const { return built_; }
    // Whether the program database the sheet was read from is still the
    // current one (a sheet whose file was replaced must not be stored into
    // the new one).
    bool databaseOpen() const;
    // Save As copied the file at `previous`, which the sheet may have been
    // read from, to `copy`, and the tool goes on in the copy: the sheet's
    // edits are stored there from now on.
    void followCopy(const QString &previous, const QString &copy);

    // --- Creation (the opener has put the program's index in MmcList into
    // SelectedMmc).  Lays the sheet out, fills it and sets the toolbar.
    void Form_Initialize();

    // --- Toolbar functions, keys and the wheel.
    void ExcutetbrChildFunction(uint8_t &index);
    void runFunction(uint8_t index) { ExcutetbrChildFunction(index); }
    // Save: true when the sheet was stored (and, on line, uploaded).
    bool Save();
    // A character typed anywhere in the window (control keys run functions).
    void Form_KeyPress(int charCode);
    void MouseWheel(int keys, int delta, int x, int y);

    // Before the sheet's edits would be dropped (closing, reloading,
    // replacing it): when it is modified, asks whether to save.  With
    // `canKeep` the question offers Cancel, and a failed save keeps the
    // sheet too (SaveFailed); without, the edits are saved or dropped (a
    // failed save then advises no Save As).  An unmodified
    // sheet gives Dropped without a question.
    DropAnswer confirmDrop(bool canKeep);

    // --- Selectors.
    void cboGroup_Click();
    void cboTenant_Click();
    void cboGroup_KeyDown(int &keyCode, int shift);

    // --- Grid events of grdForm and grdToll.
    void grdForm_GridClick();
    void grdForm_GridDblClick();
    void grdForm_CellEnter();
    void grdForm_GridKeyDown(int &keyCode, int &shift);
    void grdForm_BeforeCellEdit(int row, int col, bool &cancel);
    void grdForm_CellEditKeyPress(int row, int col, int &keyAscii);
    void grdForm_AfterEdit(int row, int col);
    void grdToll_GridClick();
    void grdToll_GridDblClick();
    void grdToll_GridKeyDown(int &keyCode, int &shift);
    void grdToll_BeforeCellEdit(int row, int col, bool &cancel);
    void grdToll_CellEditKeyPress(int row, int col, int &keyAscii);
    void grdToll_AfterEdit(int row, int col);

signals:
    // Caption, hidden values, toolbar or hint changed: the window shows them.
    void chromeChanged();

private:
    // An action of the user on the sheet: a toolbar function (by button or
    // key) or a selector change.  Its boxes, and the progress window that
    // disables the main window meanwhile, take the keyboard from the grid;
    // when the outermost action (of any sheet) ends, the acting sheet's
    // returnKeyboard gives it back.  The window setting its own selectors
    // (SettingSelectors) is no action of the user.
    class UserAction {
    public:
        explicit UserAction(SheetDoc &doc);
        ~UserAction();
        UserAction(const UserAction &) = delete;
        UserAction &operator=(const UserAction &) = delete;

    private:
        QPointer<SheetDoc> doc_;
        bool counted_ = false;
    };

    // Toolbar functions.
    void Print();
    void Find();
    void Help();
    void Close();
    void Reload();
    void Cut(grid::SheetGrid &grid, bool isToll);
    void Copy(grid::SheetGrid &grid);
    void Paste(grid::SheetGrid &grid, bool isToll);
    void Repeat();
    CellTextResult pasteCell(bool isToll, int row, int col, const QString &text);
    void cellWrittenOutsideRules(int row, int col);

    // Selector helpers.
    bool askSaveBeforeChange(bool fullSave, int16_t tenant, int16_t group);
    void restoreGroupSelector(int listIndex);
    void restoreTenantSelector(int listIndex);
    void groupCapacity(int64_t (*capacity)(const grid::SheetGrid &grid));
    void switchSubSheet(const std::vector<std::pair<int16_t, int16_t>> &subSheets);
    int16_t groupIndexFromSelector() const;
    int16_t tenantIndexOnScreen() const;
    int16_t groupIndexOnScreen() const;

    // The edit context as the cell rules take it, up to date.
    EditContext &ctx();

    void storeFlags();
    void loadFlags();

    std::array<bool, kToolbarPositions + 1> buttons_{};
    bool modified_ = false;
    bool uploaded_ = true;
    bool built_ = false;
    bool restoring_ = false;
    int capacityDepth_ = 0;
    int lastGroupIndex_ = -1;
    int lastTenantIndex_ = -1;
    bool closing_ = false;
    QString dbPath_;   // the program database the sheet was read from
    QString copiedText_;   // the text the last Cut or Copy put on the clipboard
};

} // namespace dravin::sheet
