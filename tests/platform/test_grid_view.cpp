// The grid's view on the offscreen platform: the grid events and their
// order, the cell editor and its key filter, drawing geometry of fixed,
// hidden and merged cells, and the selector combo box.
#include "widgets/gridview.h"
#include "widgets/selectorcombo.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QHelpEvent>
#include <QToolTip>

#include <functional>

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

#include <memory>

using namespace dravin::grid;

namespace {

// A shown view of 8 rows x 4 columns, one fixed row and one fixed column,
// data cells reading "r<row>c<col>", and a log of the events raised.
class GridViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = std::make_unique<GridView>();
        g = view->grid();
        g->setRows(8);
        g->setCols(4);
        for (int r = 0; r < g->rows(); ++r)
            for (int c = 0; c < g->cols(); ++c)
                g->setTextMatrix(r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
        view->resize(420, 320);
        view->show();
        GridView *v = view.get();
        QObject::connect(v, &GridView::GridClick, [this] { log << "Click"; });
        QObject::connect(v, &GridView::GridDblClick, [this] { log << "DblClick"; });
        QObject::connect(v, &GridView::GridMouseUp, [this](int button, int, int, int) {
            log << QStringLiteral("MouseUp %1").arg(button);
        });
        QObject::connect(v, &GridView::GridKeyDown, [this](int &key, int &shift) {
            log << QStringLiteral("KeyDown %1/%2").arg(key).arg(shift);
            if (dropKeys)
                key = 0;
        });
        QObject::connect(v, &GridView::GridKeyUp, [this](int &key, int &shift) {
            log << QStringLiteral("KeyUp %1/%2").arg(key).arg(shift);
        });
        QObject::connect(v, &GridView::CellEnter, [this] {
            log << QStringLiteral("CellEnter %1,%2").arg(g->row()).arg(g->col());
        });
        QObject::connect(v, &GridView::BeforeCellEdit, [this](int row, int col, bool &cancel) {
            log << QStringLiteral("BeforeCellEdit %1,%2").arg(row).arg(col);
            if (cancelEdits)
                cancel = true;
        });
        QObject::connect(v, &GridView::AfterEdit, [this](int row, int col) {
            log << QStringLiteral("AfterEdit %1,%2 at %3 = %4")
                       .arg(row)
                       .arg(col)
                       .arg(g->row())
                       .arg(g->textMatrix(row, col));
        });
        log.clear();
    }

    void sendKey(QWidget *target, int key, const QString &text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(target, &release);
    }
    void key(int k, const QString &text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        sendKey(view.get(), k, text, mods);
    }
    // Types into the open editor (the text box inside an editable list).
    void type(const QString &text)
    {
        QWidget *target = view->editor();
        ASSERT_NE(target, nullptr);
        if (auto *combo = qobject_cast<QComboBox *>(target); combo && combo->lineEdit())
            target = combo->lineEdit();
        for (const QChar ch : text)
            sendKey(target, ch.toUpper().unicode(), QString(ch));
    }
    void editorKey(int k)
    {
        ASSERT_NE(view->editor(), nullptr);
        sendKey(view->editor(), k);
    }

    void mouse(QEvent::Type type, int row, int col)
    {
        const QRect rect = view->cellRect(row, col);
        ASSERT_FALSE(rect.isEmpty()) << row << "," << col;
        const QPointF pos = rect.center();
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, pos, view->viewport()->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
    }
    void click(int row, int col)
    {
        mouse(QEvent::MouseButtonPress, row, col);
        mouse(QEvent::MouseButtonRelease, row, col);
    }
    void doubleClick(int row, int col)
    {
        click(row, col);
        mouse(QEvent::MouseButtonDblClick, row, col);
        mouse(QEvent::MouseButtonRelease, row, col);
    }

    std::unique_ptr<GridView> view;
    SheetGrid *g = nullptr;
    QStringList log;
    bool dropKeys = false;
    bool cancelEdits = false;
};

TEST_F(GridViewTest, ClickMovesTheCurrentCellBeforeMouseUpAndClick)
{
    click(3, 2);
    EXPECT_EQ(log, (QStringList{"CellEnter 3,2", "MouseUp 1", "Click"}));
    EXPECT_EQ(g->row(), 3);
    EXPECT_EQ(g->col(), 2);

    // A header cell is clicked but does not become current.
    log.clear();
    click(0, 1);
    EXPECT_EQ(log, (QStringList{"MouseUp 1", "Click"}));
    EXPECT_EQ(g->row(), 3);
}

TEST_F(GridViewTest, AMouseClickLeavesAVisibleMarkOnTheCurrentCell)
{
    view->activateWindow();
    view->setFocus();
    click(3, 2);
    ASSERT_EQ(g->row(), 3);
    ASSERT_EQ(g->col(), 2);
    const QImage shot = view->viewport()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    shot.save(QDir(QStringLiteral(DRAVIN_BINARY_DIR)).filePath(QStringLiteral("grid_current_cell.png")));
    const QRect current = view->cellRect(3, 2);
    const QRect other = view->cellRect(2, 2);
    const QPalette &pal = view->palette();
    const QList<QRgb> marks{pal.color(QPalette::Highlight).rgb(), pal.color(QPalette::Dark).rgb()};
    // The left edge of the current cell, halfway down, is the mark; the same
    // spot of the cell above is its background.
    const QRgb onCurrent = shot.pixel(current.left(), current.center().y());
    const QRgb onOther = shot.pixel(other.left(), other.center().y());
    EXPECT_TRUE(marks.contains(onCurrent)) << std::hex << onCurrent;
    EXPECT_FALSE(marks.contains(onOther)) << std::hex << onOther;
}

TEST_F(GridViewTest, TheEditorStaysInsideItsCell)
{
    g->setColWidth(2, 12 * 15);   // a narrow column, in twips
    g->setEditable(Editable::KeyboardMouse);
    g->select(2, 2);
    key(Qt::Key_7, QStringLiteral("7"));
    ASSERT_NE(view->editor(), nullptr);
    const QRect cell = view->cellRect(2, 2);
    EXPECT_TRUE(cell.contains(view->editor()->geometry())) << view->editor()->geometry().width() << " in "
                                                            << cell.width();
    editorKey(Qt::Key_Escape);
}

TEST_F(GridViewTest, KeysRaiseKeyDownBeforeTheGridActsAndKeyUpAfter)
{
    struct Case {
        int key;
        QString text;
        Qt::KeyboardModifiers mods;
        QStringList expected;
        int row, col, rowSel;
    };
    const Case cases[] = {
        {Qt::Key_Down, {}, Qt::NoModifier, {"KeyDown 40/0", "CellEnter 3,2", "KeyUp 40/0"}, 3, 2, 3},
        {Qt::Key_Right, {}, Qt::NoModifier, {"KeyDown 39/0", "CellEnter 2,3", "KeyUp 39/0"}, 2, 3, 2},
        {Qt::Key_Up, {}, Qt::ShiftModifier, {"KeyDown 38/1", "KeyUp 38/1"}, 2, 2, 1},  // extends the selection
        {Qt::Key_F2, {}, Qt::NoModifier, {"KeyDown 113/0", "KeyUp 113/0"}, 2, 2, 2},
        {Qt::Key_C, QStringLiteral("\x03"), Qt::ControlModifier, {"KeyDown 67/2", "KeyUp 67/2"}, 2, 2, 2},
        {Qt::Key_End, {}, Qt::ControlModifier, {"KeyDown 35/2", "CellEnter 7,3", "KeyUp 35/2"}, 7, 3, 7},
    };
    for (const auto &c : cases) {
        g->select(2, 2);
        log.clear();
        key(c.key, c.text, c.mods);
        EXPECT_EQ(log, c.expected) << c.key;
        EXPECT_EQ(g->row(), c.row) << c.key;
        EXPECT_EQ(g->col(), c.col) << c.key;
        EXPECT_EQ(g->rowSel(), c.rowSel) << c.key;
    }

    // A handler that sets the key code to 0 keeps the grid from acting.
    g->select(2, 2);
    dropKeys = true;
    log.clear();
    key(Qt::Key_Down);
    EXPECT_EQ(g->row(), 2);
    EXPECT_EQ(log, (QStringList{"KeyDown 40/0", "KeyUp 40/0"}));
}

TEST_F(GridViewTest, CodeMovesRaiseCellEnterAndScrollTheCellIntoView)
{
    g->setRows(60);
    g->setRow(50);
    EXPECT_EQ(log, (QStringList{"CellEnter 50,1"}));
    EXPECT_FALSE(view->cellRect(50, 1).isEmpty());
    EXPECT_TRUE(view->cellRect(2, 1).isEmpty()) << "scrolled out";
    EXPECT_EQ(view->cellRect(0, 1).top(), 0) << "the fixed row stays";
    EXPECT_EQ(view->cellRect(50, 0).left(), 0) << "the fixed column stays";
    EXPECT_EQ(g->topRow(), view->cellAt(QPoint(5, view->cellRect(0, 0).bottom() + 2)).row);

    g->setTopRow(1);
    EXPECT_FALSE(view->cellRect(2, 1).isEmpty());
}

TEST_F(GridViewTest, HiddenAndMergedCellsTakeTheirSpace)
{
    g->setRowHeightMin(0);
    g->setRowHeight(3, 0);
    g->setColWidth(2, 0);
    EXPECT_TRUE(view->cellRect(3, 1).isEmpty());
    EXPECT_TRUE(view->cellRect(1, 2).isEmpty());
    EXPECT_EQ(view->cellRect(4, 1).top(), view->cellRect(2, 1).bottom() + 1);
    EXPECT_EQ(view->cellRect(1, 3).left(), view->cellRect(1, 1).right() + 1);

    g->setColWidth(2, 960);
    g->setTextMatrix(0, 1, QStringLiteral("Station"));
    g->setTextMatrix(0, 2, QStringLiteral("Station"));
    g->setMergeCells(MergeFree);
    g->setMergeRow(0, true);
    const QRect merged = view->cellRect(0, 2);
    EXPECT_EQ(merged, view->cellRect(0, 1));
    EXPECT_EQ(merged.left(), view->cellRect(1, 1).left());
    EXPECT_EQ(merged.right(), view->cellRect(1, 2).right());

    // Down from row 2 skips the hidden row.
    g->select(2, 1);
    key(Qt::Key_Down);
    EXPECT_EQ(g->row(), 4);
}

TEST_F(GridViewTest, TheEditorOpensOnlyWhenEditableAndNotCancelled)
{
    struct Case {
        Editable editable;
        bool cancel;
        bool beforeRaised;
        bool opens;
    };
    const Case cases[] = {
        {Editable::None, false, false, false},
        {Editable::Keyboard, true, true, false},
        {Editable::KeyboardMouse, true, true, false},
        {Editable::Keyboard, false, true, true},
        {Editable::KeyboardMouse, false, true, true},
    };
    for (const auto &c : cases) {
        g->select(2, 2);
        g->setEditable(c.editable);
        cancelEdits = c.cancel;
        log.clear();
        key(Qt::Key_7, QStringLiteral("7"));
        EXPECT_EQ(log.contains(QStringLiteral("BeforeCellEdit 2,2")), c.beforeRaised) << static_cast<int>(c.editable);
        EXPECT_EQ(view->editor() != nullptr, c.opens) << static_cast<int>(c.editable);
        if (view->editor()) {
            EXPECT_EQ(g->editText(), QStringLiteral("7")) << "the typed key starts the text";
            editorKey(Qt::Key_Escape);
        }
        EXPECT_EQ(g->textMatrix(2, 2), QStringLiteral("r2c2"));
    }

    // Code asking for the editor on a grid that is not editable gets none.
    cancelEdits = false;
    g->setEditable(Editable::None);
    log.clear();
    g->editCell();
    EXPECT_EQ(view->editor(), nullptr);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(GridViewTest, KeyPressFilterDropsOrReplacesTypedCharacters)
{
    // A rule like the sheets': at most three characters, digits pass,
    // small letters become capitals, anything else is refused; Backspace
    // always passes.
    QStringList seen;
    QObject::connect(view.get(), &GridView::CellEditKeyPress, [&](int row, int col, int &k) {
        seen << QStringLiteral("%1 at %2,%3 on '%4'").arg(k).arg(row).arg(col).arg(g->editText());
        if (k == 8 || k == 13)
            return;
        if (g->editText().size() >= 3)
            k = 0;
        else if (k >= 'a' && k <= 'z')
            k = k - 'a' + 'A';
        else if (k < '0' || k > '9')
            k = 0;
    });
    g->setEditable(Editable::KeyboardMouse);
    g->setTextMatrix(2, 1, QString());
    g->select(2, 1);
    log.clear();

    key(Qt::Key_1, QStringLiteral("1"));
    ASSERT_NE(view->editor(), nullptr);
    type(QStringLiteral("a-b9"));
    EXPECT_EQ(g->editText(), QStringLiteral("1AB"));
    EXPECT_EQ(seen.at(0), QStringLiteral("49 at 2,1 on ''")) << "the text before the key";
    EXPECT_EQ(seen.at(4), QStringLiteral("57 at 2,1 on '1AB'"));
    editorKey(Qt::Key_Backspace);
    EXPECT_EQ(g->editText(), QStringLiteral("1A"));
    editorKey(Qt::Key_Return);
    EXPECT_EQ(view->editor(), nullptr);
    EXPECT_EQ(g->textMatrix(2, 1), QStringLiteral("1A"));
    EXPECT_EQ(log, (QStringList{"KeyDown 49/0", "BeforeCellEdit 2,1", "AfterEdit 2,1 at 2 = 1A"}));
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last(), QStringLiteral("13 at 2,1 on '1A'"));
}

// A cell filled to its limit is typed over: the key replaces the selected
// old text, so a limit counts the text without the selection.
TEST_F(GridViewTest, ALengthLimitCountsTheTextTheKeyLeaves)
{
    QStringList seen;
    QObject::connect(view.get(), &GridView::CellEditKeyPress, [&](int, int, int &k) {
        seen << g->editText();
        if (k != 8 && k != 13 && g->editText().size() >= 2)
            k = 0;
    });
    g->setEditable(Editable::KeyboardMouse);
    g->setTextMatrix(2, 1, QStringLiteral("12"));
    g->select(2, 1);

    key(Qt::Key_3, QStringLiteral("3"));
    ASSERT_NE(view->editor(), nullptr);
    type(QStringLiteral("45"));
    EXPECT_EQ(g->editText(), QStringLiteral("34"));
    EXPECT_EQ(seen, (QStringList{"", "3", "34"}));
    editorKey(Qt::Key_Return);
    EXPECT_EQ(g->textMatrix(2, 1), QStringLiteral("34"));
}

TEST_F(GridViewTest, EscapeDropsTheEditWithoutAfterEdit)
{
    g->setEditable(Editable::KeyboardMouse);
    g->select(3, 3);
    g->editCell();
    ASSERT_NE(view->editor(), nullptr);
    type(QStringLiteral("zz"));
    editorKey(Qt::Key_Escape);
    EXPECT_EQ(view->editor(), nullptr);
    EXPECT_EQ(g->textMatrix(3, 3), QStringLiteral("r3c3"));
    EXPECT_FALSE(g->isEditing());
    EXPECT_EQ(log, (QStringList{"CellEnter 3,3", "BeforeCellEdit 3,3"}));
}

TEST_F(GridViewTest, PickListFromBeforeCellEditGivesAListEditor)
{
    QString list;
    QObject::connect(view.get(), &GridView::BeforeCellEdit, [&](int, int, bool &) {
        g->setComboList(QString());
        g->setComboList(list);
    });
    g->setEditable(Editable::KeyboardMouse);

    // A fixed list shows the cell's entry; the choice is written back.
    list = QStringLiteral("No|Yes");
    g->setTextMatrix(2, 1, QStringLiteral("Yes"));
    g->select(2, 1);
    g->editCell();
    auto *combo = qobject_cast<QComboBox *>(view->editor());
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentIndex(), 1);
    combo->setCurrentIndex(0);
    EXPECT_EQ(g->editText(), QStringLiteral("No"));
    editorKey(Qt::Key_Return);
    EXPECT_EQ(g->textMatrix(2, 1), QStringLiteral("No"));
    EXPECT_TRUE(log.contains(QStringLiteral("AfterEdit 2,1 at 2 = No")));

    // A list text that begins with the separator lets a value be typed.
    list = QStringLiteral("|PERS|STN");
    g->select(3, 1);
    g->editCell();
    combo = qobject_cast<QComboBox *>(view->editor());
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->isEditable());
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("PERS"));
    type(QStringLiteral("SYS"));
    editorKey(Qt::Key_Return);
    EXPECT_EQ(g->textMatrix(3, 1), QStringLiteral("SYS"));

    // An empty list gives the text box again.
    list.clear();
    g->editCell();
    EXPECT_NE(qobject_cast<QLineEdit *>(view->editor()), nullptr);
    editorKey(Qt::Key_Escape);
}

TEST_F(GridViewTest, MovingTheCurrentCellCommitsTheEditFirst)
{
    // As the sheet's Enter rule does: the key handler moves the row down.
    QObject::connect(view.get(), &GridView::CellEditKeyPress, [&](int, int, int &k) {
        if (k == 13 && g->row() < g->rows() - 1)
            g->setRow(g->row() + 1);
    });
    g->setEditable(Editable::KeyboardMouse);
    g->select(2, 1);
    log.clear();
    g->editCell();
    type(QStringLiteral("new"));
    editorKey(Qt::Key_Return);
    EXPECT_EQ(log, (QStringList{"BeforeCellEdit 2,1", "AfterEdit 2,1 at 2 = new", "CellEnter 3,1"}));
    EXPECT_EQ(view->editor(), nullptr);

    // Enter on the last row leaves the row where it is and still commits.
    g->select(7, 1);
    g->editCell();
    type(QStringLiteral("x"));
    log.clear();
    editorKey(Qt::Key_Return);
    EXPECT_EQ(log, (QStringList{"AfterEdit 7,1 at 7 = x"}));

    // A click elsewhere commits before the move.
    g->select(4, 2);
    g->editCell();
    type(QStringLiteral("y"));
    log.clear();
    click(5, 3);
    EXPECT_EQ(log.mid(0, 2), (QStringList{"AfterEdit 4,2 at 4 = y", "CellEnter 5,3"}));
}

TEST_F(GridViewTest, AnEditTheHandlerRefusesKeepsTheCurrentCell)
{
    // The handler refuses "bad" and puts the old text back, as the sheet's
    // checks do; the move that committed the edit does not happen.
    QObject::connect(view.get(), &GridView::CellEditKeyPress, [&](int, int, int &k) {
        if (k == 13 && g->row() < g->rows() - 1)
            g->setRow(g->row() + 1);
    });
    QObject::connect(view.get(), &GridView::AfterEdit, [&](int row, int col) {
        if (g->textMatrix(row, col) == QStringLiteral("bad")) {
            g->setTextMatrix(row, col, QStringLiteral("r%1c%2").arg(row).arg(col));
            g->refuseEdit();
        }
    });
    g->setEditable(Editable::KeyboardMouse);
    const std::function<void()> leaves[] = {
        [&] { editorKey(Qt::Key_Return); },
        [&] { editorKey(Qt::Key_Down); },
        [&] { click(5, 3); },
    };
    for (const auto &leave : leaves) {
        g->select(2, 1);
        g->editCell();
        type(QStringLiteral("bad"));
        leave();
        EXPECT_EQ(view->editor(), nullptr);
        EXPECT_EQ(g->row(), 2);
        EXPECT_EQ(g->col(), 1);
        EXPECT_EQ(g->textMatrix(2, 1), QStringLiteral("r2c1"));
    }
    // An accepted text moves on.
    g->editCell();
    type(QStringLiteral("good"));
    editorKey(Qt::Key_Return);
    EXPECT_EQ(g->row(), 3);
    EXPECT_EQ(g->textMatrix(2, 1), QStringLiteral("good"));
}

// A text wider than its cell is cut at its end, whatever its alignment (a
// centred text cut at both ends would read as another word), and the
// cell's tooltip shows it whole; a text that fits shows as it is and has no
// tooltip.
TEST_F(GridViewTest, ATextWiderThanItsCellIsCutAtItsEndAndShownWholeInItsTooltip)
{
    view->activateWindow();
    const QString name = QStringLiteral("Head office");
    g->setTextMatrix(2, 1, name);
    g->setTextMatrix(3, 1, QStringLiteral("HQ"));
    g->setColAlignment(1, Align::CenterCenter);
    g->setColWidth(1, 450);   // 30 pixels at 96 dots an inch
    QCoreApplication::processEvents();
    const QString shown = view->shownText(2, 1);
    ASSERT_NE(shown, name);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(name.startsWith(shown.left(shown.size() - 1))) << shown.toStdString();
    EXPECT_EQ(view->shownText(3, 1), QStringLiteral("HQ"));

    // The tooltip the cell shows: none when the view leaves the event unused.
    auto toolTipAt = [&](int row, int col) {
        const QPoint at = view->cellRect(row, col).center();
        QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &help);
        return help.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(toolTipAt(2, 1), name);
    EXPECT_EQ(toolTipAt(3, 1), QString());
    QToolTip::hideText();
}

TEST_F(GridViewTest, DoubleClickOpensTheEditorOnceWhetherOrNotTheHandlerDoes)
{
    bool handlerEdits = false;
    QObject::connect(view.get(), &GridView::GridDblClick, [&] {
        if (handlerEdits && g->editable() == Editable::KeyboardMouse)
            g->editCell();
    });
    struct Case {
        bool handlerEdits;
        Editable editable;
        bool opens;
    };
    const Case cases[] = {
        {true, Editable::KeyboardMouse, true},
        {false, Editable::KeyboardMouse, true},
        {false, Editable::Keyboard, false},
        {true, Editable::None, false},
    };
    for (const auto &c : cases) {
        handlerEdits = c.handlerEdits;
        g->setEditable(c.editable);
        g->select(1, 1);
        log.clear();
        doubleClick(4, 2);
        const QStringList expected = c.opens
            ? QStringList{"CellEnter 4,2", "MouseUp 1", "Click", "DblClick", "BeforeCellEdit 4,2", "MouseUp 1"}
            : QStringList{"CellEnter 4,2", "MouseUp 1", "Click", "DblClick", "MouseUp 1"};
        EXPECT_EQ(log, expected) << c.handlerEdits << static_cast<int>(c.editable);
        EXPECT_EQ(view->editor() != nullptr, c.opens);
        if (view->editor())
            editorKey(Qt::Key_Escape);
    }

    // A check box toggles once, with AfterEdit, and opens no editor.
    handlerEdits = true;
    g->setEditable(Editable::KeyboardMouse);
    g->setCellChecked(5, 3, CheckState::Checked);
    g->select(1, 1);
    log.clear();
    doubleClick(5, 3);
    EXPECT_EQ(g->cellChecked(5, 3), CheckState::Unchecked);
    EXPECT_EQ(log.count(QStringLiteral("AfterEdit 5,3 at 5 = r5c3")), 1);
    EXPECT_EQ(view->editor(), nullptr);
}

TEST_F(GridViewTest, ColoursAndVisibilityFollowTheModel)
{
    dravin::colors::SheetColors colours;
    colours.BackColorFixed = 0x00C0C0C0;
    colours.ForeColorFixed = 0x00000000;
    colours.BackColor = 0x00FFFFFF;
    colours.ForeColor = 0x00800000;
    colours.BackColorAlternate = 0x00E0FFFF;
    dravin::colors::SheetColorTarget *target = view.get();
    target->setSheetColors(colours);
    EXPECT_EQ(g->sheetColors(), colours);

    // Drawn: fixed cells, data rows and every second data row in the grid's
    // colours, a cell of its own colour over them; a block of the selection
    // in the highlight.
    g->select(3, 2);
    g->setCellBackColor(0x000000FF);
    g->select(5, 1, 6, 2);
    const QImage image = view->viewport()->grab().toImage();
    auto colourAt = [&](int row, int col) { return image.pixelColor(view->cellRect(row, col).topLeft() + QPoint(1, 1)); };
    EXPECT_EQ(colourAt(0, 2), QColor(192, 192, 192));
    EXPECT_EQ(colourAt(3, 0), QColor(192, 192, 192));
    EXPECT_EQ(colourAt(1, 2), QColor(255, 255, 255));
    EXPECT_EQ(colourAt(2, 2), QColor(255, 255, 224));
    EXPECT_EQ(colourAt(3, 2), QColor(255, 0, 0));
    EXPECT_EQ(colourAt(6, 2), view->palette().color(QPalette::Highlight));

    g->setVisible(false);
    EXPECT_FALSE(view->isVisible());
    g->setVisible(true);
    EXPECT_TRUE(view->isVisible());
}

TEST(GridSelectorCombo, ClickComesFromCodeChoicesAndUserChoicesOnly)
{
    SelectorCombo combo;
    int clicks = 0;
    QObject::connect(&combo, &SelectorCombo::Click, [&] { ++clicks; });

    combo.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    EXPECT_EQ(combo.listIndex(), -1) << "filling chooses nothing";
    EXPECT_EQ(clicks, 0);

    combo.setListIndex(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(combo.text(), QStringLiteral("b"));
    combo.setListIndex(1);
    EXPECT_EQ(clicks, 2) << "choosing the same entry again clicks too";
    combo.setCurrentIndex(0);
    EXPECT_EQ(clicks, 3);

    combo.setText(QStringLiteral("c"));
    EXPECT_EQ(combo.listIndex(), 2);
    EXPECT_EQ(clicks, 3) << "writing the text does not click";

    // The user's choice by the keyboard.
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(&combo, &up);
    EXPECT_EQ(combo.listIndex(), 1);
    EXPECT_EQ(clicks, 4);

    combo.clear();
    combo.addItem(QStringLiteral("x"));
    EXPECT_EQ(combo.listIndex(), -1);
    EXPECT_EQ(clicks, 4);

    // An editable box whose text is none of the entries has no choice.
    SelectorCombo editable;
    editable.setEditable(true);
    editable.addItems({QStringLiteral("1"), QStringLiteral("2")});
    editable.setListIndex(0);
    editable.setText(QStringLiteral("250"));
    EXPECT_EQ(editable.listIndex(), -1);
    EXPECT_EQ(editable.text(), QStringLiteral("250"));
}

} // namespace

TEST_F(GridViewTest, AClickOnTheListArrowOpensTheListAndAChoiceIsStored)
{
    QObject::connect(view.get(), &GridView::BeforeCellEdit, [&](int, int, bool &) {
        g->setComboList(QStringLiteral("No|Yes|Maybe"));
    });
    g->setEditable(Editable::KeyboardMouse);
    auto send = [](QWidget *target, QEvent::Type type, QPoint at) {
        const bool press = type == QEvent::MouseButtonPress;
        QMouseEvent event(type, at, target->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          press ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    doubleClick(2, 1);
    QPointer<QComboBox> combo = qobject_cast<QComboBox *>(view->editor());
    ASSERT_NE(combo, nullptr);
    const QPoint arrow(combo->width() - 3, combo->height() / 2);
    send(combo, QEvent::MouseButtonPress, arrow);
    send(combo, QEvent::MouseButtonRelease, arrow);
    QApplication::processEvents();
    ASSERT_FALSE(combo.isNull()) << "the click closed the editor";
    EXPECT_EQ(view->editor(), combo.data());
    QAbstractItemView *list = combo->view();
    ASSERT_TRUE(list->isVisible()) << "the list did not open";
    EXPECT_FALSE(log.join(u' ').contains(QStringLiteral("AfterEdit")));

    // A click on an entry of the list stores it in the cell.
    const QPoint entry = list->visualRect(list->model()->index(2, 0)).center();
    send(list->viewport(), QEvent::MouseMove, entry);
    send(list->viewport(), QEvent::MouseButtonPress, entry);
    send(list->viewport(), QEvent::MouseButtonRelease, entry);
    QApplication::processEvents();
    EXPECT_EQ(g->textMatrix(2, 1), QStringLiteral("Maybe"));
    EXPECT_TRUE(log.contains(QStringLiteral("AfterEdit 2,1 at 2 = Maybe")));
    EXPECT_EQ(view->editor(), nullptr);
}
