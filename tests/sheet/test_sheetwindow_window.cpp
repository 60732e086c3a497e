// The sheet window itself, offscreen: its controls after creation, the
// control keys it sees before its controls, the wheel hook and "MOUSE_NO",
// the resize rule, its selectors bound to the sheet, and closing it through
// its frame.
#include "sheetwindow_site.h"

#include "core/progress.h"
#include "core/unbuilt.h"
#include "sheetwindow/sheetlogic.h"
#include "widgets/gridview.h"
#include "widgets/mdiarrange.h"
#include "widgets/selectorcombo.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;
using dialogs::Answer;
using sheet::frmChild;

namespace {

class SheetWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        QStringList rows;
        for (int port = 0; port < 40; ++port)
            rows << QStringLiteral("%1|59|%2|\\N").arg(port).arg(2000 + port);
        AddRows(site.program(), QStringLiteral("724"), rows.join(u'\n'));
    }
    frmChild *open(int16_t program)
    {
        site.open(program);
        return site.windowOf(program);
    }
    static void wheel(QWidget *target, int delta)
    {
        QWheelEvent ev(QPointF(10, 10), target->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta),
                       Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &ev);
    }
    SheetWindowSite site;
};

TEST_F(SheetWindow, ControlsAfterCreation)
{
    QApplication::clipboard()->setText(QStringLiteral("left over"));
    frmChild *w = open(722);
    ASSERT_NE(w, nullptr);
    // A new window empties the clipboard.
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
    // Tooltips of the toolbar from their text ids; no captions.
    EXPECT_EQ(w->button(sheet::FnSave)->toolTip(), app::GetLangText(170));
    EXPECT_TRUE(w->button(sheet::FnSave)->text().isEmpty());
    EXPECT_TRUE(w->button(2)->isSeparator());
    // The hint line of the key sheets; the go-to box never shows.
    EXPECT_TRUE(w->lblInfo->isVisibleTo(w));
    EXPECT_TRUE(w->lblInfo->text().contains(QStringLiteral("type [?] and press Enter")));
    EXPECT_FALSE(w->txtMmcGo->isVisibleTo(w));
    EXPECT_FALSE(w->lblMmc->isVisibleTo(w));
    EXPECT_EQ(w->txtMmc->text(), QStringLiteral("722"));
    EXPECT_FALSE(w->button(sheet::FnRepeat)->isEnabled());
}

TEST_F(SheetWindow, ControlKeysRunTheirFunctionAndStillReachTheGrid)
{
    frmChild *w = open(724);
    int gridKeys = 0;
    QObject::connect(w->grdForm, &grid::GridView::GridKeyDown, w, [&](int &, int &) { ++gridKeys; });
    QKeyEvent ctrlF(QEvent::KeyPress, Qt::Key_F, Qt::ControlModifier, QStringLiteral("\x06"));
    QApplication::sendEvent(w->grdForm, &ctrlF);
    EXPECT_EQ(site.dialogs->inputPrompts, QStringList{app::GetLangText(2360)});
    EXPECT_EQ(gridKeys, 1);

    // A plain character runs nothing.
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_F, Qt::NoModifier, QStringLiteral("f"));
    QApplication::sendEvent(w->grdForm, &plain);
    EXPECT_EQ(site.dialogs->inputPrompts.size(), 1);
}

// The desktop's keys of multiple-document windows in a sheet: Ctrl+Tab and
// Ctrl+Shift+Tab go to the next and the previous sheet, Ctrl+F4 closes the
// sheet as its Close does (a modified one asks first) and cuts nothing.
TEST_F(SheetWindow, CtrlTabGoesToTheNextSheetAndCtrlF4ClosesIt)
{
    frmChild *first = open(100);
    frmChild *second = open(101);
    frmChild *third = open(102);
    ASSERT_TRUE(first && second && third);
    site.activate();
    auto press = [](QWidget *target, int key, Qt::KeyboardModifiers mods) {
        QKeyEvent event(QEvent::KeyPress, key, mods, QString());
        QApplication::sendEvent(target, &event);
    };
    auto active = [&] {
        QMdiSubWindow *sub = site.area.activeSubWindow();
        return sub ? qobject_cast<frmChild *>(sub->widget()) : nullptr;
    };
    ASSERT_EQ(active(), third);
    third->grdForm->setFocus();
    press(third->grdForm, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_NE(active(), third);
    frmChild *next = active();
    ASSERT_NE(next, nullptr);
    press(next->grdForm, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(active(), third);

    // A modified sheet asks; Cancel keeps it, and its current cell was not cut.
    grid::SheetGrid &g = *third->grdForm->grid();
    g.select(g.fixedRows(), g.fixedCols());
    const QString text = g.textMatrix(g.fixedRows(), g.fixedCols());
    third->doc().setModified(true);
    site.dialogs->answers = {Answer::Cancel};
    press(third->grdForm, Qt::Key_F4, Qt::ControlModifier);
    ASSERT_EQ(site.dialogs->messages.size(), 1);
    EXPECT_EQ(site.dialogs->messages[0].text, app::GetLangText(2010));
    EXPECT_EQ(site.windows().size(), 3);
    EXPECT_EQ(g.textMatrix(g.fixedRows(), g.fixedCols()), text);
    site.dialogs->answers = {Answer::No};
    press(third->grdForm, Qt::Key_F4, Qt::ControlModifier);
    SheetWindowSite::settle();
    EXPECT_EQ(site.windows().size(), 2);
    EXPECT_FALSE(site.windows().contains(third));
}

TEST_F(SheetWindow, PrintSaysItIsNotAvailableUntilThePrintWindowIsInstalled)
{
    frmChild *w = open(724);
    ASSERT_NE(w, nullptr);
    const QString expected = app::NotAvailableText(app::GetLangText(sheet::ToolbarTag(sheet::FnPrint)));
    EXPECT_TRUE(expected.endsWith(app::GetLangText(32050)));
    // The button and Ctrl+P in the grid.
    w->button(sheet::FnPrint)->trigger();
    QKeyEvent ctrlP(QEvent::KeyPress, Qt::Key_P, Qt::ControlModifier, QStringLiteral("\x10"));
    QApplication::sendEvent(w->grdForm, &ctrlP);
    ASSERT_EQ(site.dialogs->messages.size(), 2);
    EXPECT_EQ(site.dialogs->messages[0].text, expected);
    EXPECT_EQ(site.dialogs->messages[1].text, expected);

    int previews = 0;
    site.sheetHooks->ShowPrintPreview = [&](sheet::SheetDoc &doc) {
        EXPECT_EQ(&doc, &w->doc());
        ++previews;
    };
    site.dialogs->messages.clear();
    w->button(sheet::FnPrint)->trigger();
    EXPECT_EQ(previews, 1);
    EXPECT_TRUE(site.dialogs->messages.isEmpty());
}

TEST_F(SheetWindow, CascadeAndTilingLeaveEverySheetShowingGridRows)
{
    const int16_t programs[] = {724, 100, 101, 102, 103, 105, 110, 112, 115, 201};
    QList<frmChild *> sheets;
    for (int16_t p : programs) {
        if (frmChild *w = open(p))
            sheets << w;
    }
    ASSERT_GE(sheets.size(), 8);
    QMdiSubWindow *active = site.area.activeSubWindow();
    ASSERT_NE(active, nullptr);

    // The third data row of a sheet shows inside its window and its area.
    auto rowsShown = [&](frmChild *w) {
        grid::GridView *view = w->grdForm;
        const grid::SheetGrid &g = *view->grid();
        if (g.rows() < g.fixedRows() + 3)
            return true;   // a sheet with fewer rows shows them all or none
        QRect cell;
        for (int c = g.fixedCols(); c < g.cols() && cell.isEmpty(); ++c)
            cell = view->cellRect(g.fixedRows() + 2, c);
        if (cell.isEmpty())
            return false;
        const QPoint bottom = view->viewport()->mapTo(w, cell.bottomLeft());
        return bottom.y() < w->height();
    };
    using widgets::Arrangement;
    for (Arrangement how : {Arrangement::Cascade, Arrangement::TileHorizontally, Arrangement::TileVertically}) {
        SCOPED_TRACE(static_cast<int>(how));
        active->showMaximized();
        widgets::ArrangeSubWindows(&site.area, how);
        QCoreApplication::processEvents();
        const QRect room = site.area.viewport()->rect();
        for (frmChild *w : sheets) {
            auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
            ASSERT_NE(sub, nullptr);
            EXPECT_FALSE(sub->isMaximized()) << w->windowTitle().toStdString();
            EXPECT_TRUE(room.contains(sub->geometry())) << w->windowTitle().toStdString();
            EXPECT_TRUE(rowsShown(w)) << w->windowTitle().toStdString() << " " << sub->height();
        }
    }

    // Two sheets fit the area: their tiles share it without overlapping.
    while (sheets.size() > 2)
        sheets.takeLast()->parentWidget()->close();
    SheetWindowSite::settle();
    for (Arrangement how : {Arrangement::TileHorizontally, Arrangement::TileVertically}) {
        widgets::ArrangeSubWindows(&site.area, how);
        const QRect a = sheets[0]->parentWidget()->geometry();
        const QRect b = sheets[1]->parentWidget()->geometry();
        EXPECT_FALSE(a.intersects(b));
        EXPECT_EQ(a.width() * a.height() + b.width() * b.height(), site.area.viewport()->width() * site.area.viewport()->height());
        EXPECT_TRUE(rowsShown(sheets[0]) && rowsShown(sheets[1]));
    }
}

// Every sheet of the tree that has a layout: each shown header cell's text
// fits its column (the columns of a spread header together) and its row,
// in the font the grid shows.
TEST_F(SheetWindow, NoShownColumnIsNarrowerThanItsHeaderText)
{
    QList<int16_t> programs;
    for (const app::MmcListEntry &e : site.st->MmcList)
        if (!programs.contains(e.mmc_no))
            programs << e.mmc_no;
    int checked = 0;
    QStringList cut;
    for (int16_t p : programs) {
        frmChild *w = open(p);
        site.dialogs->messages.clear();
        site.dialogs->inputPrompts.clear();
        if (!w)
            continue;
        for (grid::GridView *view : {w->grdForm, w->grdToll}) {
            if (!view->isVisibleTo(w))
                continue;
            const grid::SheetGrid &g = *view->grid();
            const QFontMetrics fm(view->viewport()->font());
            for (int r = 0; r < std::min(g.fixedRows(), g.rows()); ++r) {
                if (view->shownRowHeight(r) == 0)
                    continue;
                for (int c = 0; c < g.cols(); ++c) {
                    const grid::CellRange range = g.mergedRange(r, c);
                    const QString text = g.textMatrix(r, c);
                    if (text.isEmpty() || range.left != c || range.top != r)
                        continue;
                    int width = 0;
                    for (int k = range.left; k <= range.right; ++k)
                        width += view->shownColWidth(k);
                    int height = 0;
                    for (int k = range.top; k <= range.bottom; ++k)
                        height += view->shownRowHeight(k);
                    if (width == 0)
                        continue;   // a hidden column
                    int textWidth = 0;
                    const QStringList lines = text.split(u'\n');
                    for (const QString &line : lines)
                        textWidth = std::max(textWidth, fm.horizontalAdvance(line));
                    const int textHeight = static_cast<int>(lines.size()) * fm.height();
                    if (width < textWidth || height < textHeight)
                        cut << QStringLiteral("%1 [%2,%3] \"%4\" %5x%6 < %7x%8")
                                   .arg(p).arg(r).arg(c).arg(text).arg(width).arg(height).arg(textWidth).arg(textHeight);
                }
            }
        }
        ++checked;
        w->closeWithoutQuestion();
        SheetWindowSite::settle();
    }
    EXPECT_GT(checked, 100);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
}

// The toolbar's pictures come from the desktop's icon theme where it has
// them and are drawn by the tool where it has not; every button names its
// command in its tooltip.
TEST_F(SheetWindow, ToolbarButtonsHaveThemeOrDrawnPicturesAndTooltips)
{
    const QString themeName = QIcon::themeName();
    const QStringList searchPaths = QIcon::themeSearchPaths();
    QTemporaryDir themes;
    QDir dir(themes.path());
    ASSERT_TRUE(dir.mkpath(QStringLiteral("probe/24x24/actions")));
    QFile index(dir.filePath(QStringLiteral("probe/index.theme")));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=probe\nDirectories=24x24/actions\n\n[24x24/actions]\nSize=24\n");
    index.close();
    QPixmap pm(24, 24);
    pm.fill(Qt::red);
    ASSERT_TRUE(pm.save(dir.filePath(QStringLiteral("probe/24x24/actions/edit-cut.png"))));

    struct Theme {
        const char *name;
        bool cutFromTheme;
    };
    for (const Theme &t : {Theme{"probe", true}, Theme{"no-such-theme", false}}) {
        SCOPED_TRACE(t.name);
        QIcon::setThemeSearchPaths({themes.path()});
        QIcon::setThemeName(QString::fromLatin1(t.name));
        frmChild *w = open(724);
        ASSERT_NE(w, nullptr);
        for (int i = 1; i <= sheet::kToolbarPositions; ++i) {
            if (!sheet::IsSheetFunction(i))
                continue;
            QAction *a = w->button(i);
            EXPECT_FALSE(a->toolTip().isEmpty()) << i;
            EXPECT_EQ(a->toolTip(), app::GetLangText(sheet::ToolbarTag(i))) << i;
            const QImage image = a->icon().pixmap(20, 20).toImage();
            EXPECT_FALSE(image.isNull()) << i;
            // Something is drawn: not one colour all over.
            bool varied = false;
            for (int y = 0; y < image.height() && !varied; ++y)
                for (int x = 0; x < image.width() && !varied; ++x)
                    varied = image.pixel(x, y) != image.pixel(0, 0);
            EXPECT_TRUE(varied || image.pixel(0, 0) == QColor(Qt::red).rgb()) << i;
        }
        const QImage cut = w->button(sheet::FnCut)->icon().pixmap(24, 24).toImage();
        EXPECT_EQ(cut.pixel(12, 12) == QColor(Qt::red).rgb(), t.cutFromTheme);
        w->closeWithoutQuestion();
        SheetWindowSite::settle();
    }
    QIcon::setThemeSearchPaths(searchPaths);
    QIcon::setThemeName(themeName);
}

// In a new file the port map has no ports: a sheet of ports says where its
// rows would come from.
TEST(SheetWindowNewFile, AnEmptySheetOfPortsNamesThePortMap)
{
    SheetWindowSite site;
    site.open(100);
    ASSERT_EQ(site.dialogs->messages.size(), 1);
    EXPECT_EQ(site.dialogs->messages[0].text,
              app::GetLangText(2247) + QStringLiteral("\n\n") + app::GetLangText(32052));
    EXPECT_TRUE(app::GetLangText(32052).contains(QStringLiteral("724 Port & Device Map")));

    // With ports in the map the sheet has its rows and says nothing.
    AddRows(site.program(), QStringLiteral("724"), QStringLiteral("0|59|2000|\\N\n1|59|2001|\\N"));
    site.dialogs->messages.clear();
    site.windowOf(100)->closeWithoutQuestion();
    SheetWindowSite::settle();
    site.open(100);
    EXPECT_TRUE(site.dialogs->messages.isEmpty());
}

TEST_F(SheetWindow, TheWheelMovesTenRowsUnlessTheCommandLineSaysMouseNo)
{
    frmChild *w = open(724);
    ASSERT_TRUE(w->wheelHooked());
    sheet::SheetDoc &doc = w->doc();
    ASSERT_GT(doc.grdForm.rows(), 30);
    doc.grdForm.select(5, 5);
    wheel(w->grdForm->viewport(), -120);
    EXPECT_EQ(doc.grdForm.row(), 15);
    wheel(w->grdForm->viewport(), 120);
    EXPECT_EQ(doc.grdForm.row(), 5);
    w->closeWithoutQuestion();
    site.settle();

    sheet::setSheetCommandLine(QStringLiteral("dravin /mode:0 MOUSE_NO"));
    w = open(724);
    EXPECT_FALSE(w->wheelHooked());
    w->doc().grdForm.select(5, 5);
    wheel(w->grdForm->viewport(), -120);
    EXPECT_EQ(w->doc().grdForm.row(), 5);
    w->closeWithoutQuestion();
    site.settle();

    sheet::setSheetCommandLine(QStringLiteral("dravin mouse_no"));
    EXPECT_TRUE(open(724)->wheelHooked());
}

TEST_F(SheetWindow, TheGridFollowsTheWindowsSize)
{
    // A window of its own, outside the area that sizes its children.
    site.st->SelectedMmc = QString::number(site.entryOf(724));
    auto w = std::make_unique<frmChild>();
    app::HideDispMsg();
    w->resize(700, 500);   // 10500 x 7500 twips
    w->Form_Resize();
    EXPECT_EQ(w->grdForm->width(), (10500 - 1000) / 15);
    EXPECT_EQ(w->grdForm->height(), (7500 - 195 - 2000) / 15);
    const QSize before = w->grdForm->size();
    w->resize(90, 200);    // 1350 x 3000 twips: the grid keeps its size
    w->Form_Resize();
    EXPECT_EQ(w->grdForm->size(), before);
}

TEST_F(SheetWindow, TheSelectorsShowTheSheetsSelection)
{
    frmChild *w = open(724);
    sheet::SheetDoc &doc = w->doc();
    ASSERT_GT(doc.env.cboGroup.listCount(), 1);
    EXPECT_EQ(w->cboGroup->count(), doc.env.cboGroup.listCount());
    EXPECT_EQ(w->cboGroup->currentText(), doc.env.cboGroup.text());
    EXPECT_EQ(w->lblGroup->text(), doc.env.cboGroup.caption());

    // The user's choice reaches the sheet's click handler.
    w->cboGroup->QComboBox::setCurrentIndex(1);
    emit w->cboGroup->activated(1);
    EXPECT_EQ(doc.env.cboGroup.listIndex(), 1);
    EXPECT_EQ(doc.env.lblIndex2, QStringLiteral("1"));
    EXPECT_EQ(w->lblIndex2->text(), QStringLiteral("1"));
}

TEST_F(SheetWindow, ClosingThroughTheFrameAsksAboutUnsavedEdits)
{
    frmChild *w = open(724);
    w->doc().setModified(true);
    w->doc().env.portMap[3].tenant1No = QStringLiteral("2888");
    site.dialogs->answers = {Answer::Yes};
    w->parentWidget()->close();
    site.settle();
    EXPECT_TRUE(site.windows().isEmpty());
    EXPECT_EQ(site.st->ChildCount, 0);
    ASSERT_EQ(site.dialogs->messages.size(), 1);
    EXPECT_EQ(site.dialogs->messages[0].buttons, dialogs::Buttons::YesNoCancel);
    EXPECT_EQ(site.program().scalar(QStringLiteral("SELECT tenant1_no FROM [724] WHERE port_no = 3")).toString(),
              QStringLiteral("2888"));
}

} // namespace
