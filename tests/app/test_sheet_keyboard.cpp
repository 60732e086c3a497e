// The keyboard of the sheet windows as the user meets it: sheets opened from
// the program tree of the main window, keys pressed on the main window as
// the desktop delivers them (to whatever control has the focus), buttons
// clicked, and the real boxes and windows answered in their own loops.
// After each button of a sheet, and after the boxes it shows, the keys go
// to the grid's current cell again; a sheet that comes to the front takes
// them at the cell the user left there.
#include "windowdriver.h"
#include "closebox.h"

#include "app/frmTrace.h"
#include "app/mdiDravin.h"
#include "core/hooks.h"
#include "core/language.h"
#include "core/mainmode.h"
#include "core/programlist.h"
#include "core/startup.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"
#include "platform/settings/settings.h"
#include "print/windows/frmPrint.h"
#include "sheet/sheetsite.h"
#include "sheetwindow/frmChild.h"
#include "sheetwindow/opener.h"
#include "sheetwindow/sheethooks.h"
#include "sheetwindow/sheetlogic.h"
#include "support/testsupport.h"
#include "widgets/gridview.h"
#include "widgets/previewwindow.h"
#include "widgets/selectorcombo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QStyleOption>
#include <QPointer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

using namespace dravin;
using namespace dravin::app;
using dravin::test::WindowDriver;
using Step = WindowDriver::Step;
using Ends = WindowDriver::Ends;

namespace {

// What the desktop does when a window of the tool goes (the progress window,
// a box, the print window) and leaves no window active: it activates the
// main window again.
class Desktop : public QObject {
public:
    explicit Desktop(QWidget *main) : main_(main) { qApp->installEventFilter(this); }
    ~Desktop() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && watched->isWidgetType() && watched != main_
            && static_cast<QWidget *>(watched)->isWindow()) {
            QTimer::singleShot(0, this, [this] {
                if (main_ && main_->isVisible() && !QApplication::activeWindow() && !QApplication::activeModalWidget())
                    main_->activateWindow();
            });
        }
        return false;
    }

private:
    QPointer<QWidget> main_;
};

class SheetKeyboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The boxes are the real ones, answered by a driver in their loops.
        previousDialogs = dialogs::install(nullptr);
        settings::set(QStringLiteral("FORMDEF"), QStringLiteral("APPRUN"), QStringLiteral("1"));
        ReadStartupSettings();
        RunOkStep(SUPER);
        w = std::make_unique<mdiDravin>(QString());
        w->EndProgram = [] {};
        hooks->OpenMmcSheet = [] { sheet::OpenMmcSheet(); };
        sheet::setSheetArea(w->mdiArea());
        print::InstallPrintWindows();

        // A site file of kind 38 with four stations and one speed-dial entry
        // of the first.
        st->DbFilePath = QDir(files.path()).filePath(QStringLiteral("site.qzd"));
        ASSERT_TRUE(QFile::copy(QDir(folder.dbDir()).filePath(QStringLiteral("morvikplus.mdb")), st->DbFilePath));
        QFile(st->DbFilePath).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        st->SourceVersion = 375;
        st->SystemVersion = 375;
        st->SystemKind = 38;
        st->CountryCode = 1;
        st->TreeByGroup = false;
        st->ProgramDb = db::Database::open(st->DbFilePath);
        test::AddRows(*st->ProgramDb, QStringLiteral("724"),
                      QStringLiteral("0|59|200|\\N\n1|59|201|\\N\n2|59|202|\\N\n3|59|203|\\N"));
        test::AddRows(*st->ProgramDb, QStringLiteral("105"), QStringLiteral("0|10|0|Home|1|5551234"));
        w->SetMainMode(ModeFileOpen);
        MakeMmcList(ListSheets, st->MmcList);
        w->SetTreeDisplay();
        desktop = std::make_unique<Desktop>(w.get());
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }

    void TearDown() override
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible() && top != w.get())
                top->close();
        if (w) {
            for (sheet::frmChild *sheet : sheet::SheetWindows())
                sheet->doc().setModified(false);
            w->CloseAllChild();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        sheet::setSheetArea(nullptr);
        desktop.reset();
        w.reset();
        dialogs::install(std::move(previousDialogs));
    }

    // A key pressed on the main window: the desktop hands it to the control
    // that has the focus, whichever that is (none: the window itself).
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        settle();
        QTest::keyClick(w->windowHandle(), key, modifiers);
    }
    // Lets the desktop give the main window back.
    void settle()
    {
        QCoreApplication::processEvents();
        test::WaitFor([this] { return QApplication::activeWindow() == w.get(); }, 2000);
    }
    void type(const QString &text)
    {
        settle();
        for (const QChar c : text)
            QTest::keyClick(w->windowHandle(), c.toLatin1());
    }

    // Opens a program as the user does: a click on its node in the tree,
    // then Enter.
    sheet::frmChild *open(int16_t program)
    {
        QTreeWidget *tree = w->tvTreeView();
        QTreeWidgetItem *node = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it && !node; ++it)
            if ((*it)->parent() && (*it)->text(0).startsWith(QString::number(program) + QLatin1Char(' ')))
                node = *it;
        if (!node) {
            ADD_FAILURE() << "program " << program << " is not in the tree";
            return nullptr;
        }
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
        press(Qt::Key_Return);
        return sheet::ActiveSheetWindow();
    }

    // Clicks a button of a sheet's toolbar.
    static void click(sheet::frmChild *sheet, int function)
    {
        QWidget *button = sheet->tbrChild->widgetForAction(sheet->button(function));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled()) << function;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Does what `act` does while the driver answers the windows of `steps`.
    void withWindows(std::vector<Step> steps, const std::function<void()> &act)
    {
        WindowDriver driver(std::move(steps), 5000);
        act();
        if (!test::WaitFor([&] { return driver.finished() || !driver.failures.isEmpty(); }, 5000))
            driver.abandon(QStringLiteral("the windows did not come"));
        EXPECT_TRUE(driver.failures.isEmpty()) << driver.failures.join(u'\n').toStdString() << "\nmet "
                                               << driver.met.join(u',').toStdString();
        QCoreApplication::processEvents();
    }

    // The keys go to the active sheet's grid, on a data cell: Down moves
    // its current cell a row down, Up back.  A fatal failure when the keys
    // go elsewhere (the keys the test presses next would land anywhere).
    void expectKeysOnTheGrid(sheet::frmChild *sheet)
    {
        ASSERT_NE(sheet, nullptr);
        settle();
        EXPECT_EQ(sheet::ActiveSheetWindow(), sheet);
        ASSERT_EQ(QApplication::focusWidget(), sheet->grdForm)
            << (QApplication::focusWidget() ? WindowDriver::nameOf(QApplication::focusWidget()).toStdString()
                                            : std::string("nothing"));
        const grid::SheetGrid &g = *sheet->grdForm->grid();
        EXPECT_TRUE(g.isDataCell(g.row(), g.col())) << g.row() << "," << g.col();
        const int row = g.row();
        press(Qt::Key_Down);
        EXPECT_EQ(g.row(), row + 1);
        press(Qt::Key_Up);
        EXPECT_EQ(g.row(), row);
    }

    static QString nameCell(sheet::frmChild *sheet, int row) { return sheet->grdForm->grid()->textMatrix(row, 1); }

    std::unique_ptr<dialogs::DialogService> previousDialogs;
    test::ScopedSettingsFile settingsFile;
    test::ScopedProgramFolder folder;
    QTemporaryDir files;
    ScopedState st;
    ScopedMainHooks hooks;
    sheet::ScopedSheetHooks sheetHooks;
    std::unique_ptr<mdiDravin> w;
    std::unique_ptr<Desktop> desktop;
};

// A box's OK, once its text is read.
Step pressOk(QString *text, const char *what)
{
    return {QStringLiteral("QMessageBox"), QString::fromLatin1(what),
            [text](QWidget *box) {
                *text = static_cast<QMessageBox *>(box)->text();
                static_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
            },
            Ends::ClosesIt};
}

// A name typed into the speed-dial list and Enter, then Save: the keys go
// on to the grid (typing, the arrows, Ctrl+Tab to the other sheet).
TEST_F(SheetKeyboard, AfterSaveTheKeysGoToTheGridsCurrentCell)
{
    sheet::frmChild *names = open(104);
    sheet::frmChild *list = open(105);
    ASSERT_NE(names, nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(names, list);
    settle();
    ASSERT_EQ(QApplication::focusWidget(), list->grdForm);
    const grid::SheetGrid &g = *list->grdForm->grid();
    press(Qt::Key_Down);
    const int row = g.row();
    ASSERT_EQ(g.col(), 1);
    type(QStringLiteral("Anna"));
    press(Qt::Key_Return);
    ASSERT_EQ(nameCell(list, row), QStringLiteral("Anna"));
    ASSERT_TRUE(list->doc().modified());
    const int rowBefore = g.row();
    const int colBefore = g.col();

    click(list, sheet::FnSave);
    EXPECT_FALSE(list->doc().modified());
    // Back on the cell the user was on.
    EXPECT_EQ(g.row(), rowBefore);
    EXPECT_EQ(g.col(), colBefore);
    expectKeysOnTheGrid(list);
    if (HasFatalFailure())
        return;
    // Typing writes the next name.
    const int next = g.row() + 1;
    press(Qt::Key_Down);
    type(QStringLiteral("Bo"));
    press(Qt::Key_Return);
    EXPECT_EQ(nameCell(list, next), QStringLiteral("Bo"));
    // Ctrl+Tab goes to the other sheet.
    press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(sheet::ActiveSheetWindow(), names);
}

// Every button of a sheet and its selector hands the keys back to the grid,
// after the windows and boxes it showed.
TEST_F(SheetKeyboard, AfterEachButtonSelectorAndBoxTheKeysGoToTheGrid)
{
    ASSERT_NE(open(104), nullptr);
    ASSERT_NE(open(105), nullptr);
    struct Case {
        const char *what;
        std::function<std::vector<Step>()> windows;
        std::function<void(sheet::frmChild *)> act;
    };
    QString said;
    const std::vector<Case> cases = {
        {"Save", [] { return std::vector<Step>{}; }, [](sheet::frmChild *s) { click(s, sheet::FnSave); }},
        {"Reload", [] { return std::vector<Step>{}; }, [](sheet::frmChild *s) { click(s, sheet::FnReload); }},
        {"Print, its window closed",
         [] {
             return std::vector<Step>{{"frmPrint", "Close",
                                       [](QWidget *win) {
                                           static_cast<preview::PreviewWindow *>(win)->closeButton()->click();
                                       },
                                       Ends::ClosesIt}};
         },
         [this](sheet::frmChild *s) {
             click(s, sheet::FnPrint);
             // The desktop gives the main window back once the print
             // window has gone.
             test::WaitFor([] { return !print::frmPrint::instance() || !print::frmPrint::instance()->isVisible(); },
                           5000);
             w->activateWindow();
             EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
         }},
        {"the station selector, chosen by key",
         [] { return std::vector<Step>{}; },
         [this](sheet::frmChild *s) {
             const int before = s->doc().env.cboGroup.listIndex();
             QTest::mouseClick(s->cboGroup->lineEdit(), Qt::LeftButton);
             ASSERT_TRUE(s->cboGroup->lineEdit()->hasFocus());
             press(Qt::Key_Down);
             EXPECT_EQ(s->doc().env.cboGroup.listIndex(), before + 1);
         }},
        {"a station number that no port has, typed, and its box",
         [&said] { return std::vector<Step>{pressOk(&said, "OK")}; },
         [this](sheet::frmChild *) {
             press(Qt::Key_Right);
             type(QStringLiteral("999"));
             press(Qt::Key_Return);
         }},
        {"Find, with the box that found nothing",
         [&said] {
             return std::vector<Step>{{"QInputDialog", "types a text that no row holds and OK",
                                       [](QWidget *win) {
                                           auto *text = win->findChild<QLineEdit *>();
                                           ASSERT_NE(text, nullptr);
                                           QTest::keyClicks(text, QStringLiteral("nobody"));
                                           QTest::keyClick(text, Qt::Key_Return);
                                       },
                                       Ends::ClosesIt},
                                      pressOk(&said, "OK")};
         },
         [this](sheet::frmChild *) { press(Qt::Key_F, Qt::ControlModifier); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sheet::frmChild *sheet = sheet::ActiveSheetWindow();
        ASSERT_NE(sheet, nullptr);
        ASSERT_EQ(sheet->doc().program(), 105);
        withWindows(c.windows(), [&] { c.act(sheet); });
        expectKeysOnTheGrid(sheet::ActiveSheetWindow());
        if (HasFatalFailure())
            return;
    }
    // The last box said that Find found nothing.
    EXPECT_EQ(said, GetLangText(2012));
}

// A block pasted into a selection of another size: a box says why nothing
// was pasted, the sheet stays unmodified, and the keys go on to the grid.
TEST_F(SheetKeyboard, ABlockPastedIntoASelectionOfAnotherSizeSaysWhyAndChangesNothing)
{
    sheet::frmChild *list = open(105);
    ASSERT_NE(list, nullptr);
    const grid::SheetGrid &g = *list->grdForm->grid();
    ASSERT_EQ(g.row(), g.fixedRows());
    ASSERT_EQ(nameCell(list, 1), QStringLiteral("Home"));
    // The names of entries 0 and 1, copied.
    press(Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(g.selection().bottom - g.selection().top, 1);
    press(Qt::Key_C, Qt::ControlModifier);
    // Three cells of the column below.
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Down);
    press(Qt::Key_Down, Qt::ShiftModifier);
    press(Qt::Key_Down, Qt::ShiftModifier);
    const int top = g.selection().top;
    ASSERT_EQ(g.selection().bottom - top, 2);
    ASSERT_FALSE(list->doc().modified());

    QString said;
    withWindows({pressOk(&said, "OK")}, [&] { press(Qt::Key_V, Qt::ControlModifier); });
    EXPECT_EQ(said, GetLangText(31790));
    EXPECT_FALSE(list->doc().modified());
    for (int r = top; r <= top + 2; ++r)
        EXPECT_EQ(nameCell(list, r), QString()) << r;
    expectKeysOnTheGrid(list);
    if (HasFatalFailure())
        return;

    // Into a selection of its size the block goes.
    press(Qt::Key_Down);
    press(Qt::Key_Down, Qt::ShiftModifier);
    const int at = g.selection().top;
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(nameCell(list, at), QStringLiteral("Home"));
    EXPECT_TRUE(list->doc().modified());
}

// A click on a sheet behind brings it up with the keys where the click put
// them: on the cell clicked, on the selector clicked.
TEST_F(SheetKeyboard, AClickOnASheetBehindLeavesTheKeysWhereTheClickPutThem)
{
    sheet::frmChild *names = open(104);
    sheet::frmChild *list = open(105);
    ASSERT_NE(names, nullptr);
    ASSERT_NE(list, nullptr);
    w->entry(mdiDravin::Menu::Window, 4)->trigger();   // Tile Vertically: side by side
    ASSERT_EQ(sheet::ActiveSheetWindow(), list);

    const QRect cell = names->grdForm->cellRect(3, 2);
    ASSERT_FALSE(cell.isEmpty());
    QTest::mouseClick(names->grdForm->viewport(), Qt::LeftButton, {}, cell.center());
    settle();
    EXPECT_EQ(sheet::ActiveSheetWindow(), names);
    EXPECT_EQ(QApplication::focusWidget(), names->grdForm);
    EXPECT_EQ(names->grdForm->grid()->row(), 3);
    EXPECT_EQ(names->grdForm->grid()->col(), 2);

    QTest::mouseClick(list->cboGroup->lineEdit(), Qt::LeftButton);
    settle();
    EXPECT_EQ(sheet::ActiveSheetWindow(), list);
    ASSERT_TRUE(list->cboGroup->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == list->cboGroup);
    const int station = list->doc().env.cboGroup.listIndex();
    press(Qt::Key_Down);
    EXPECT_EQ(list->doc().env.cboGroup.listIndex(), station + 1);
}

// The ways a sheet comes to the front.
enum class Activation {
    Next,               // the Next button of the only sheet opens the next program
    Previous,           // the Previous button of the only sheet opens the program before
    CtrlTab,
    CtrlShiftTab,
    WindowMenuByKeys,   // Alt and the Window menu's key, then the entry's number
    WindowMenuByMouse,  // the Window menu and its entry, clicked
    Cascade,            // the Window menu's Cascade, clicked: the top sheet stays
    Tile,               // the Window menu's Tile Vertically, clicked: the top sheet stays
    TitleClick,         // the windows cascaded, a click on the title of the one behind
    CtrlF4,             // closes the top sheet and uncovers the one below
    CloseButton,        // the same by the top sheet's Close button
};

// Closes every box or dialog that shows while it lives and names it: text
// typed into a control that checks it (a selector) may ask something, which
// must not hold the test in its loop.
class ClosesBoxes : public QObject {
public:
    ClosesBoxes() { qApp->installEventFilter(this); }
    ~ClosesBoxes() override { qApp->removeEventFilter(this); }
    QStringList shown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *dialog = qobject_cast<QDialog *>(watched); dialog && dialog->isWindow()) {
                shown << WindowDriver::nameOf(dialog);
                QTimer::singleShot(0, dialog, &QDialog::reject);
            }
        return false;
    }
};

struct ActivationCase {
    const char *name;
    Activation how;
    std::vector<int16_t> opened;   // in this order; the last is the top sheet
    int16_t comesUp;               // the program whose sheet must take the keys
};
void PrintTo(const ActivationCase &c, std::ostream *os) { *os << c.name; }

// The sheets and the Window menu as the user walks between them.
class SheetWindowWalk : public SheetKeyboard {
protected:
    struct Cell {
        int row, col;
    };

    // Opens a program from the tree and leaves its sheet a row down, on a
    // data cell (kept in `left`).
    void openAndLeave(int16_t program)
    {
        sheet::frmChild *s = open(program);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->doc().program(), program);
        press(Qt::Key_Down);
        const grid::SheetGrid &g = *s->grdForm->grid();
        ASSERT_TRUE(g.isDataCell(g.row(), g.col())) << program;
        left[program] = {g.row(), g.col()};
    }

    static QMdiSubWindow *frameOf(int16_t program)
    {
        for (sheet::frmChild *s : sheet::SheetWindows())
            if (s->doc().program() == program)
                return qobject_cast<QMdiSubWindow *>(s->parentWidget());
        return nullptr;
    }

    // The Window menu's entry that lists the sheet of `program`.
    QAction *windowListEntry(int16_t program)
    {
        for (QAction *a : w->mainMenu(4)->actions())
            if (a->isCheckable() && a->text().contains(QStringLiteral(" %1 ").arg(program)))
                return a;
        ADD_FAILURE() << "the Window menu lists no sheet of " << program;
        return nullptr;
    }

    // Opens the Window menu by a click on the menu bar and clicks the entry
    // `entry` gives once the menu shows.
    void clickInWindowMenu(const std::function<QAction *()> &entry)
    {
        QMenu *menu = w->mainMenu(4);
        QMenuBar *bar = w->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(test::WaitFor([menu] { return menu->isVisible(); }, 2000));
        // The events of its showing are seen while it shows, as a user's
        // click comes after them.
        QCoreApplication::processEvents();
        QAction *a = entry();
        ASSERT_NE(a, nullptr);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
    }

    // The cell the user left in each sheet opened, by program.
    std::map<int16_t, Cell> left;
};

class SheetActivation : public SheetWindowWalk, public ::testing::WithParamInterface<ActivationCase> {
protected:
    // Every cell of both grids of every open sheet, by program.
    using Cells = std::map<int16_t, QStringList>;
    static Cells allCells()
    {
        Cells out;
        for (sheet::frmChild *s : sheet::SheetWindows()) {
            QStringList &texts = out[s->doc().program()];
            for (const grid::SheetGrid *g : {s->grdForm->grid(), s->grdToll->grid()})
                for (int r = 0; r < g->rows(); ++r)
                    for (int c = 0; c < g->cols(); ++c)
                        texts << QStringLiteral("%1,%2,%3").arg(r).arg(c).arg(g->textMatrix(r, c));
        }
        return out;
    }

    void activate(Activation how, int16_t program)
    {
        sheet::frmChild *top = sheet::ActiveSheetWindow();
        ASSERT_NE(top, nullptr);
        QMenu *menu = w->mainMenu(4);
        switch (how) {
        case Activation::Next: click(top, sheet::FnNext); break;
        case Activation::Previous: click(top, sheet::FnPrevious); break;
        case Activation::CtrlTab: press(Qt::Key_Tab, Qt::ControlModifier); break;
        case Activation::CtrlShiftTab: press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier); break;
        case Activation::CtrlF4: press(Qt::Key_F4, Qt::ControlModifier); break;
        case Activation::CloseButton: click(top, sheet::FnClose); break;
        case Activation::WindowMenuByKeys: {
            const QString title = menu->title();
            const qsizetype amp = title.indexOf(u'&');
            ASSERT_GE(amp, 0) << title.toStdString();
            press(Qt::Key(title.at(amp + 1).toUpper().unicode()), Qt::AltModifier);
            ASSERT_TRUE(test::WaitFor([menu] { return menu->isVisible(); }, 2000));
            QAction *entry = windowListEntry(program);
            ASSERT_NE(entry, nullptr);
            const QString text = entry->text();
            QTest::keyClick(menu, text.at(text.indexOf(u'&') + 1).toLatin1());
            break;
        }
        case Activation::WindowMenuByMouse:
            clickInWindowMenu([this, program] { return windowListEntry(program); });
            break;
        case Activation::Cascade:
            clickInWindowMenu([this] { return w->entry(mdiDravin::Menu::Window, 2); });
            break;
        case Activation::Tile:
            clickInWindowMenu([this] { return w->entry(mdiDravin::Menu::Window, 4); });
            break;
        case Activation::TitleClick: {
            clickInWindowMenu([this] { return w->entry(mdiDravin::Menu::Window, 2); });
            QMdiSubWindow *behind = frameOf(program);
            ASSERT_NE(behind, nullptr);
            ASSERT_NE(w->mdiArea()->activeSubWindow(), behind);
            const int titleHeight = behind->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, behind);
            QTest::mouseClick(behind, Qt::LeftButton, {}, QPoint(behind->width() / 2, titleHeight / 2));
            break;
        }
        }
    }
};

// However a sheet comes to the front, typing edits it, at the cell the user
// left there (a sheet just opened: its first data cell), and no sheet
// hidden behind it.
TEST_P(SheetActivation, TypingEditsTheSheetThatCameUpAtTheCellTheUserLeft)
{
    const ActivationCase &c = GetParam();
    for (const int16_t program : c.opened) {
        openAndLeave(program);
        if (HasFatalFailure())
            return;
    }

    activate(c.how, c.comesUp);
    if (HasFatalFailure())
        return;
    settle();
    sheet::frmChild *up = sheet::ActiveSheetWindow();
    ASSERT_NE(up, nullptr);
    ASSERT_EQ(up->doc().program(), c.comesUp);
    const grid::SheetGrid &g = *up->grdForm->grid();
    // A sheet just opened: its first data cell (the name, in 104 and 105).
    Cell at{g.fixedRows(), g.fixedCols()};
    if (left.count(c.comesUp))
        at = left[c.comesUp];
    EXPECT_EQ(g.row(), at.row);
    EXPECT_EQ(g.col(), at.col);

    const Cells before = allCells();
    {
        ClosesBoxes boxes;
        type(QStringLiteral("Zed"));
        press(Qt::Key_Return);
        EXPECT_EQ(boxes.shown, QStringList()) << "typing asked something";
    }
    // The cell took the name, and nothing else changed in any sheet.
    EXPECT_EQ(g.textMatrix(at.row, at.col), QStringLiteral("Zed"));
    Cells expected = before;
    const QString took = QStringLiteral("%1,%2,").arg(at.row).arg(at.col);
    for (QString &cell : expected[c.comesUp]) {
        if (cell.startsWith(took)) {
            cell = took + QStringLiteral("Zed");
            break;
        }
    }
    EXPECT_EQ(allCells(), expected);
}

const ActivationCase kActivations[] = {
    {"Next", Activation::Next, {104}, 105},
    {"Previous", Activation::Previous, {105}, 104},
    {"CtrlTab", Activation::CtrlTab, {104, 105}, 104},
    {"CtrlShiftTab", Activation::CtrlShiftTab, {104, 105}, 104},
    {"WindowMenuByKeys", Activation::WindowMenuByKeys, {104, 105}, 104},
    {"WindowMenuByMouse", Activation::WindowMenuByMouse, {104, 105}, 104},
    {"Cascade", Activation::Cascade, {104, 105}, 105},
    {"Tile", Activation::Tile, {104, 105}, 105},
    {"TitleClick", Activation::TitleClick, {104, 105}, 104},
    {"CtrlF4", Activation::CtrlF4, {104, 105}, 104},
    {"CloseButton", Activation::CloseButton, {104, 105}, 104},
};

INSTANTIATE_TEST_SUITE_P(Each, SheetActivation, ::testing::ValuesIn(kActivations),
                         [](const ::testing::TestParamInfo<ActivationCase> &info) { return std::string(info.param.name); });


// The ways the child window on top closes.
enum class Closing {
    CtrlF4,
    CloseButton,   // the sheet's Close button
    CloseBox,      // the close box of its frame (at the menu bar's end while it is maximised)
};

struct ClosingCase {
    const char *name;
    Closing how;
    bool maximised;   // the sheets as they open, maximised; else cascaded
};
void PrintTo(const ClosingCase &c, std::ostream *os) { *os << c.name; }

class SheetClosing : public SheetWindowWalk, public ::testing::WithParamInterface<ClosingCase> {
protected:
    // The sheet of `program` is the one shown on top, and the keys go to
    // its grid at the cell the user left there.
    void expectUp(int16_t program)
    {
        settle();
        sheet::frmChild *up = sheet::ActiveSheetWindow();
        ASSERT_NE(up, nullptr) << "no sheet came up instead of " << program;
        ASSERT_EQ(up->doc().program(), program);
        const QList<QMdiSubWindow *> stack = w->mdiArea()->subWindowList(QMdiArea::StackingOrder);
        ASSERT_FALSE(stack.isEmpty());
        EXPECT_EQ(stack.last(), up->parentWidget());
        const grid::SheetGrid &g = *up->grdForm->grid();
        if (left.count(program)) {
            EXPECT_EQ(g.row(), left[program].row) << program;
            EXPECT_EQ(g.col(), left[program].col) << program;
        }
        expectKeysOnTheGrid(up);
    }

    // Makes the sheet of `program` the one on top through the Window menu.
    void bringUp(int16_t program)
    {
        clickInWindowMenu([this, program] { return windowListEntry(program); });
        settle();
        ASSERT_NE(sheet::ActiveSheetWindow(), nullptr);
        ASSERT_EQ(sheet::ActiveSheetWindow()->doc().program(), program);
    }

    // Closes the child window on top as the case says.
    void closeTop(Closing how)
    {
        settle();
        QMdiSubWindow *top = w->mdiArea()->activeSubWindow();
        ASSERT_NE(top, nullptr);
        auto *sheet = qobject_cast<sheet::frmChild *>(top->widget());
        // Read before the close: the closed sheet is deleted with its frame.
        const std::optional<int16_t> program = sheet ? std::optional<int16_t>(sheet->doc().program()) : std::nullopt;
        const QPointer<QMdiSubWindow> closing = top;
        switch (how) {
        case Closing::CtrlF4: press(Qt::Key_F4, Qt::ControlModifier); break;
        case Closing::CloseButton:
            ASSERT_NE(sheet, nullptr);
            click(sheet, sheet::FnClose);
            break;
        case Closing::CloseBox: test::ClickCloseBox(w->menuBar(), top); break;
        }
        if (HasFatalFailure())
            return;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(closing.isNull() || !closing->isVisible()) << "the child window on top did not close";
        if (program)
            left.erase(*program);
    }

    // Clicks the Next or Previous button of the sheet on top, which opens
    // the sheet of `opened`; that sheet's close brings back `comesBack`.
    void openAndClose(int function, int16_t opened, int16_t comesBack, Closing how)
    {
        click(sheet::ActiveSheetWindow(), function);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
        ASSERT_NE(sheet::ActiveSheetWindow(), nullptr);
        ASSERT_EQ(sheet::ActiveSheetWindow()->doc().program(), opened);
        closeTop(how);
        expectUp(comesBack);
    }
};

// Closing a sheet, however it closes, brings back the one the user was on
// before it, not the first one opened; typing then goes on in that sheet.
TEST_P(SheetClosing, AClosedSheetBringsBackTheOneTheUserWasOnBeforeIt)
{
    const ClosingCase &c = GetParam();
    for (const int16_t program : {105, 104, 714, 724, 725}) {
        openAndLeave(program);
        if (HasFatalFailure())
            return;
    }
    if (!c.maximised)
        clickInWindowMenu([this] { return w->entry(mdiDravin::Menu::Window, 2); });
    settle();

    // Back to 104 and closed: 725 comes back, where the user came from.
    bringUp(104);
    closeTop(c.how);
    expectUp(725);
    if (HasFatalFailure())
        return;

    // Next opens 726; its close brings back 725.
    openAndClose(sheet::FnNext, 726, 725, c.how);
    if (HasFatalFailure())
        return;

    // Next again, to 714 and back to 725 through the menu: Next now
    // replaces the 726 open behind, and its close brings back 725 too.
    click(sheet::ActiveSheetWindow(), sheet::FnNext);
    settle();
    bringUp(714);
    bringUp(725);
    const QPointer<sheet::frmChild> old726 = frameOf(726) ? qobject_cast<sheet::frmChild *>(frameOf(726)->widget()) : nullptr;
    ASSERT_FALSE(old726.isNull());
    openAndClose(sheet::FnNext, 726, 725, c.how);
    EXPECT_TRUE(old726.isNull());
    if (HasFatalFailure())
        return;

    // Then back along the way the user came: 714, 724, 105.
    for (const int16_t program : {714, 724, 105}) {
        closeTop(c.how);
        expectUp(program);
        if (HasFatalFailure())
            return;
    }
    // Previous opens 104 before 105; its close brings back 105.
    openAndClose(sheet::FnPrevious, 104, 105, c.how);
}

// The dump window takes its place among the sheets: a sheet closed after
// the user came from the dump window brings the dump window back, and the
// dump window's close brings back the sheet the user was on before it.
TEST_P(SheetClosing, TheDumpWindowComesBackAsTheSheetsDo)
{
    const ClosingCase &c = GetParam();
    for (const int16_t program : {104, 105}) {
        openAndLeave(program);
        if (HasFatalFailure())
            return;
    }
    if (!c.maximised)
        clickInWindowMenu([this] { return w->entry(mdiDravin::Menu::Window, 2); });
    // The dump window, as its entry in the tree opens it.
    ShowTraceWindow();
    settle();
    QMdiSubWindow *dump = w->mdiArea()->activeSubWindow();
    ASSERT_NE(dump, nullptr);
    ASSERT_NE(qobject_cast<frmTrace *>(dump->widget()), nullptr);

    bringUp(104);
    closeTop(c.how);
    settle();
    EXPECT_EQ(w->mdiArea()->activeSubWindow(), dump);
    auto *trace = qobject_cast<frmTrace *>(dump->widget());
    ASSERT_NE(trace, nullptr);
    QTest::mouseClick(trace->Command1[3], Qt::LeftButton);   // its Close
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    expectUp(105);
}

// Ctrl+Tab and Ctrl+Shift+Tab go round the sheets in the order they were
// opened, whichever sheet the user came to last.
TEST_F(SheetWindowWalk, CtrlTabGoesRoundTheSheetsInTheOrderTheyWereOpened)
{
    for (const int16_t program : {104, 105, 714, 724})
        ASSERT_NE(open(program), nullptr);
    clickInWindowMenu([this] { return windowListEntry(105); });
    settle();
    ASSERT_EQ(sheet::ActiveSheetWindow()->doc().program(), 105);
    const struct {
        bool back;
        int16_t comesUp;
    } steps[] = {{false, 714}, {false, 724}, {false, 104}, {true, 724}, {true, 714}, {true, 105}};
    for (const auto &step : steps) {
        if (step.back)
            press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        else
            press(Qt::Key_Tab, Qt::ControlModifier);
        settle();
        ASSERT_NE(sheet::ActiveSheetWindow(), nullptr);
        EXPECT_EQ(sheet::ActiveSheetWindow()->doc().program(), step.comesUp);
    }
    expectKeysOnTheGrid(sheet::ActiveSheetWindow());
}

const ClosingCase kClosings[] = {
    {"CtrlF4Maximised", Closing::CtrlF4, true},
    {"CloseButtonMaximised", Closing::CloseButton, true},
    {"CloseBoxMaximised", Closing::CloseBox, true},
    {"CtrlF4Cascaded", Closing::CtrlF4, false},
    {"CloseButtonCascaded", Closing::CloseButton, false},
    {"CloseBoxCascaded", Closing::CloseBox, false},
};

INSTANTIATE_TEST_SUITE_P(Each, SheetClosing, ::testing::ValuesIn(kClosings),
                         [](const ::testing::TestParamInfo<ClosingCase> &info) { return std::string(info.param.name); });

} // namespace

