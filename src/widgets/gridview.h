// The widget that shows a SheetGrid: fixed rows and columns stay in place
// while the rest scrolls by whole rows and columns; hidden rows and columns,
// merged blocks, alignment, colours, alternate rows, check boxes and the
// selection are drawn from the model.  Mouse and keys become the grid
// events below, raised in the order the handlers rely on:
//
//   click on a cell:  CellEnter (when the current cell moves), GridMouseUp,
//                     GridClick
//   double click:     GridDblClick, then the editor when the handler did not
//                     start it and the grid is editable by mouse, GridMouseUp
//   key:              GridKeyDown (KeyCode 0 drops the key), then the grid
//                     moves (CellEnter) or a typed character starts the
//                     editor; GridKeyUp when the key comes up
//   editing:          BeforeCellEdit (Cancel keeps the editor closed),
//                     CellEditKeyPress for each typed character, Enter and
//                     Backspace (KeyAscii 0 drops it), AfterEdit once the
//                     text is written back
//
// The cell editor opens only on a shown data cell of a grid that is
// editable: a typed character or SheetGrid::editCell() need Editable 1 or
// 2, the double click Editable 2.  It is a drop-down list when the model's
// pick list is not empty, else a text box; a cell with a check box toggles
// instead.  Enter, a move of the current cell or leaving the editor commits
// the edit; Escape drops it without AfterEdit.
//
// Key codes are those of the desktop's virtual keys (Enter 13, Escape 27,
// Left 37, Up 38, Right 39, Down 40, F1 112 ...); Shift holds 1 for Shift,
// 2 for Ctrl and 4 for Alt, added.  Positions of GridMouseUp are in twips.
#pragma once

#include "platform/color/colors.h"
#include "platform/grid/sheetgrid.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QVector>

class QKeyEvent;

namespace dravin::grid {

class GridView : public QAbstractScrollArea, public colors::SheetColorTarget {
    Q_OBJECT
public:
    // A view with a grid of its own.
    explicit GridView(QWidget *parent = nullptr);
    // A view of a grid that someone else owns.
    explicit GridView(SheetGrid *grid, QWidget *parent = nullptr);
    ~GridView() override;

    SheetGrid *grid() const { return grid_; }

    void setSheetColors(const colors::SheetColors &colours) override;

    // Where a cell (its merged block) shows in the viewport; an empty
    // rectangle when it does not show.
    QRect cellRect(int row, int col) const;
    struct CellPos {
        int row = -1;
        int col = -1;
        bool valid() const { return row >= 0 && col >= 0; }
    };
    // The cell under a point of the viewport.
    CellPos cellAt(const QPoint &pos) const;
    // The width of a column and the height of a row as shown, in pixels
    // (0 hidden), wherever the view is scrolled.
    int shownColWidth(int col) const;
    int shownRowHeight(int row) const;
    // The height the view needs to show its fixed rows and the first
    // `dataRows` shown rows below them, frame and horizontal scroll bar
    // included.
    int heightForRows(int dataRows) const;
    // The open cell editor (a QLineEdit or a QComboBox), nullptr when none.
    QWidget *editor() const { return editor_; }
    // A cell's text as it is drawn: a line wider than the cell is cut at
    // its end (with an ellipsis), whatever the cell's alignment, and the
    // cell's tooltip then shows the whole text.
    QString shownText(int row, int col) const;

    // Key code and Shift value of a Qt key event; 0 for a key without a code.
    static int keyCodeOf(const QKeyEvent &event);
    static int shiftOf(Qt::KeyboardModifiers modifiers);

signals:
    void GridClick();
    void GridDblClick();
    void GridKeyDown(int &keyCode, int &shift);
    void GridKeyUp(int &keyCode, int &shift);
    void GridMouseUp(int button, int shift, int x, int y);
    void CellEnter();
    void BeforeCellEdit(int row, int col, bool &cancel);
    void CellEditKeyPress(int row, int col, int &keyAscii);
    void AfterEdit(int row, int col);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *event) override;

private:
    void bind();
    void touchLayout();
    void ensureLayout() const;
    void fitHeaders() const;
    int textWidthNeeded(const QString &text) const;
    int textHeightNeeded(const QString &text) const;
    void updateScrollBars() const;
    int toPixels(int twips, bool horizontal) const;
    int toTwips(int pixels, bool horizontal) const;
    int topRowShown() const;
    int leftColShown() const;
    int yOf(int row) const;
    int xOf(int col) const;
    QRect rangeRect(const CellRange &range) const;
    void paintRegion(QPainter &painter, const QRect &clip, const QVector<int> &rowList,
                     const QVector<int> &colList) const;
    void paintCell(QPainter &painter, const CellRange &range, const QRect &rect) const;
    // Where a cell's text goes within the cell's rectangle (after its check
    // box, when it has one), and the text cut to fit it.
    QRect textRectOf(int row, int col, const QRect &rect) const;
    QString fittedText(const QString &text, int width) const;
    void ensureVisible(int row, int col);
    bool navigate(int keyCode, int shift);
    void onEditCellRequested();
    bool openEditor();
    // Writes the editor's text into its cell and raises AfterEdit; false
    // when the handler refused the text (the cursor then stays on its cell).
    bool commitEdit();
    void cancelEdit();
    void closeEditor();
    QString editorValue() const;
    // The editor's text as a typed character finds it: without the selected
    // part, which the character replaces.
    QString textBeforeTypedKey() const;
    bool filterEditorKey(QObject *watched, QKeyEvent *event);
    void placeEditor();

    QPointer<SheetGrid> grid_;
    QPointer<QWidget> editor_;
    QString editOriginal_;
    bool forwardingKey_ = false;
    bool pressed_ = false;
    bool dragging_ = false;
    bool afterDoubleClick_ = false;
    // A click that took the focus from an editor whose text was refused
    // does not move the cursor from the refused cell.
    bool holdNextPress_ = false;
    int editRequests_ = 0;

    bool relayoutPending_ = false;
    mutable bool layoutDirty_ = true;
    mutable bool inLayout_ = false;
    mutable QVector<int> rowPx_;
    mutable QVector<int> colPx_;
    mutable QVector<int> rowPrefix_;
    mutable QVector<int> colPrefix_;
    mutable QVector<int> scrollRows_;  // shown scrollable rows, in order
    mutable QVector<int> scrollCols_;
    mutable int fixedHeight_ = 0;
    mutable int fixedWidth_ = 0;
};

} // namespace dravin::grid
