// The sheet window: a child of the main window's multiple-document area in
// which one program is shown as a grid.  It holds the toolbar of the sheet
// functions, the selector row (tenant and group selectors and the hidden
// fields), the sheet grid grdForm, the second grid grdToll and the hint
// line, binds them to its SheetDoc and forwards every event to it.
//
// The window sees typed characters before its controls (control keys run
// sheet functions) and, unless the command line holds "MOUSE_NO", turns the
// mouse wheel over the sheet into moves of ten rows.
#pragma once

#include "sheetwindow/sheetdoc.h"

#include <QWidget>
#include <array>

class QAction;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QToolBar;

namespace dravin::grid {
class GridView;
class SelectorCombo;
} // namespace dravin::grid

namespace dravin::sheet {

class frmChild;
void HookMouseWheel(frmChild *window);

// The desktop's keys of multiple-document windows: Ctrl+F4 closes the
// window, Ctrl+Tab and Ctrl+Shift+Tab go to the next and the previous one.
enum class MdiKey { None, Close, Next, Previous };
MdiKey mdiKeyOf(const QKeyEvent &event);
void UnhookMouseWheel(frmChild *window);

class frmChild : public QWidget {
    Q_OBJECT
public:
    // Creates the window for the MmcList entry in SelectedMmc (Form_Initialize).
    explicit frmChild(QWidget *parent = nullptr);
    ~frmChild() override;

    SheetDoc &doc() { return doc_; }
    const SheetDoc &doc() const { return doc_; }

    // Controls, by their names.
    QToolBar *tbrChild = nullptr;
    QWidget *Picture1 = nullptr;
    QLabel *lblTenant = nullptr;
    grid::SelectorCombo *cboTenant = nullptr;
    QLabel *lblIndex1 = nullptr;
    QLabel *lblGroup = nullptr;
    grid::SelectorCombo *cboGroup = nullptr;
    QLabel *lblMmc = nullptr;
    QLineEdit *txtMmcGo = nullptr;
    QLabel *lblIndex2 = nullptr;
    QLineEdit *txtMmc = nullptr;
    QComboBox *cboSort = nullptr;
    QLineEdit *txtTemp = nullptr;
    QWidget *picBottom = nullptr;
    grid::GridView *grdForm = nullptr;
    grid::GridView *grdToll = nullptr;
    QLabel *lblInfo = nullptr;
    // The toolbar button at a position 1 to 20 (spacers included).
    QAction *button(int index) const;

    // Handlers.
    void tbrChild_ButtonClick(int index);
    void ExcutetbrChildFunction(uint8_t &index) { doc_.ExcutetbrChildFunction(index); }
    void Form_KeyPress(int charCode) { doc_.Form_KeyPress(charCode); }
    void MouseWheel(int keys, int delta, int x, int y) { doc_.MouseWheel(keys, delta, x, y); }
    // One of the desktop's keys of multiple-document windows: Close runs the
    // sheet's Close (its save question included).
    void mdiKey(MdiKey key);
    // Installs the wheel hook unless the command line holds "MOUSE_NO".
    void Form_Load();
    void Form_Resize();
    // Counts ChildCount down and removes the wheel hook; runs once.
    void Form_Unload();

    // Closes the window without the save question (the caller has dealt
    // with the edits).
    void closeWithoutQuestion();
    // How the last close of the window through its frame (close box,
    // Ctrl+W, Close All, the end of the tool) went: Kept (Cancel) or
    // SaveFailed when the window stayed open with its edits.
    DropAnswer lastClose() const { return lastClose_; }
    // While one lives, a window that closes through its frame closes
    // whatever its save does: the question offers Yes and No only.  For
    // the closes that cannot stop, such as the link lost on line.
    class ClosingRegardless {
    public:
        ClosingRegardless() { ++regardless_; }
        ~ClosingRegardless() { --regardless_; }
        ClosingRegardless(const ClosingRegardless &) = delete;
        ClosingRegardless &operator=(const ClosingRegardless &) = delete;
    };
    // Whether the wheel hook is installed on this window.
    bool wheelHooked() const { return wheelHooked_; }

    // Gives the keyboard to the grid that had it last (the sheet grid until
    // the second grid takes it) on its current cell.  When that is no shown
    // data cell (a function ended the editing on the corner cell), the data
    // cell the user was on there becomes current again, or else the first
    // shown data cell.  A grid that has the keyboard on a data cell (its
    // cell editor included) is left as it is.
    void focusCurrentCell();
    // After an action of the user on this sheet (a function, a selector
    // change, with the boxes and the progress window they showed): the
    // keyboard goes back to the grid of the sheet the user sees, the active
    // one: this sheet while it is, else the sheet that came up in its place
    // (Next, Previous, Close), never a sheet hidden behind another.
    void returnKeyboard();
    // The area made this sheet the active one: its grid takes the keys at
    // the cell the user left, unless a click put them on another of its
    // controls.
    void activated();

    // The size that shows the toolbar, the selectors and the grid's header
    // with a few rows (what cascading and tiling give where they can), and
    // the least that still shows the grid's header and a row.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend void HookMouseWheel(frmChild *window);
    friend void UnhookMouseWheel(frmChild *window);
    void buildControls();
    void bindSelector(grid::SelectorCombo *combo, SelectorModel &model, QLabel *label);
    void showChrome();
    QWidget *frameWindow();
    int leastWidth() const;

    SheetDoc doc_;
    DropAnswer lastClose_ = DropAnswer::Dropped;
    static inline int regardless_ = 0;
    std::array<QAction *, kToolbarPositions + 1> buttons_{};
    // Whether the second grid had the keyboard last, and the shown data cell
    // each grid (sheet grid, second grid) had current last (-1 for none).
    struct Cell {
        int row = -1;
        int col = -1;
    };
    bool keyboardOnToll_ = false;
    // Whether the grid or selector that took the keyboard last took it by a
    // click (a click on a sheet behind leaves the keys where it put them).
    bool focusByClick_ = false;
    std::array<Cell, 2> lastDataCell_{};
    bool loaded_ = false;
    bool unloaded_ = false;
    bool wheelHooked_ = false;
};

// The wheel hook: wheel turns over a hooked sheet window move the current
// row of its grdForm (MouseWheel) instead of scrolling.  Each window hooks
// itself when it loads and unhooks when it closes.
void HookMouseWheel(frmChild *window);
void UnhookMouseWheel(frmChild *window);

// The command line the window reads "MOUSE_NO" from: the process's, unless
// a test set another.
QString SheetCommandLine();
void setSheetCommandLine(const QString &commandLine);   // empty: the process's

} // namespace dravin::sheet
