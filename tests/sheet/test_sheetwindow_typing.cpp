// Typing in an open sheet, through its window.  Over a cell that is filled
// to its length limit the editor opens with the old text selected and the
// first key replaces it, so the limit counts what the text becomes, not the
// old text; what was typed is what Save stores and what the sheet shows
// again.  A refused text leaves the cursor on its cell and the cell showing
// what it showed before; a selector takes only its own entries; Ctrl+F
// asks once; a block pasted from another sheet goes cell by cell.
#include "sheetwindow_site.h"

#include "platform/dialogs/scripted.h"
#include "platform/grid/sheetgrid.h"
#include "sheet/edit/checks.h"
#include "widgets/gridview.h"
#include "widgets/selectorcombo.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

void sendKey(QWidget *target, int key, const QString &text, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(target, &release);
}

QWidget *editorOf(grid::GridView *view)
{
    QWidget *w = view->editor();
    if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->lineEdit())
        return combo->lineEdit();
    return w;
}

TEST(SheetTyping, ACellFilledToItsLimitIsTypedOver)
{
    struct Case {
        int16_t mmc;
        const char *table;
        const char *stored;   // the port 0 record (505: the date record)
        int col;
        const char *full;     // what the cell shows: its limit reached
        const char *typed;
    };
    const Case cases[] = {
        {104, "104", "0|ABCDEFGHIJK", 2, "ABCDEFGHIJK", "XYZ"},   // an 11-character name
        {111, "111", "0|11", 2, "12", "7"},   // two digits in an editable list (stored less one)
        {505, "505", "26|12|13|0|14|5", 0, "2026", "2031"},   // a four-digit year
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mmc);
        SheetWindowSite site;
        AddRows(site.program(), QStringLiteral("724"), QStringLiteral("0|59|200|\\N"));
        AddRows(site.program(), QString::fromUtf8(c.table), QString::fromUtf8(c.stored));
        site.open(c.mmc);
        sheet::frmChild *w = site.windowOf(c.mmc);
        ASSERT_NE(w, nullptr);
        grid::GridView *view = w->grdForm;
        grid::SheetGrid &g = *view->grid();
        const int row = g.fixedRows();
        ASSERT_EQ(g.textMatrix(row, c.col), QString::fromUtf8(c.full));
        g.select(row, c.col);
        const QString typed = QString::fromUtf8(c.typed);
        sendKey(view, typed.at(0).toUpper().unicode(), typed.left(1));
        ASSERT_NE(view->editor(), nullptr);
        for (int i = 1; i < typed.size(); ++i)
            sendKey(editorOf(view), typed.at(i).toUpper().unicode(), typed.mid(i, 1));
        sendKey(editorOf(view), Qt::Key_Return, QString());
        EXPECT_EQ(g.textMatrix(row, c.col), typed);
        ASSERT_TRUE(w->doc().Save());
        w->closeWithoutQuestion();
        SheetWindowSite::settle();
        site.open(c.mmc);
        sheet::frmChild *again = site.windowOf(c.mmc);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->grdForm->grid()->textMatrix(row, c.col), typed);
    }
}

// Types `text` into the current cell of the view as the user does: the
// first key opens the editor, the others go into it.
void typeIntoCell(grid::GridView *view, const QString &text)
{
    sendKey(view, text.at(0).toUpper().unicode(), text.left(1));
    ASSERT_NE(view->editor(), nullptr);
    for (int i = 1; i < text.size(); ++i)
        sendKey(editorOf(view), text.at(i).toUpper().unicode(), text.mid(i, 1));
}

void clickCell(grid::GridView *view, int row, int col)
{
    const QRect rect = view->cellRect(row, col);
    ASSERT_FALSE(rect.isEmpty()) << row << "," << col;
    const QPointF pos = rect.center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, pos, view->viewport()->mapToGlobal(pos), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
    }
}

// A refused text: the message says why, the cell shows what it showed
// before, and the cursor stays on it, however the user left the cell
// (Enter, the arrow down, a click on another cell); the corrected text is
// then taken in the same cell.
TEST(SheetTyping, ARefusedTextKeepsTheCursorOnItsCellAndTheCellsText)
{
    enum class Leave { Enter, Down, Click };
    struct Case {
        int16_t mmc;
        int col;
        const char *before;      // what the cell shows
        const char *refused;
        const char *why;         // the start of the refusal's message
        const char *corrected;
        Leave leave;
    };
    const Case cases[] = {
        {501, 2, "60", "999", "", "120", Leave::Enter},   // Auto Release: 10 to 250
        {501, 2, "60", "999", "", "120", Leave::Down},
        {501, 2, "60", "999", "", "120", Leave::Click},
        {105, 2, "201", "999", "No port has this station number", "200", Leave::Enter},
        {105, 2, "201", "999", "No port has this station number", "200", Leave::Click},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mmc << " leave " << static_cast<int>(c.leave));
        SheetWindowSite site;
        AddRows(site.program(), QStringLiteral("724"), QStringLiteral("0|59|201|\\N\n1|59|200|\\N"));
        AddRows(site.program(), QStringLiteral("105"), QStringLiteral("1|10|0|Home|0|5551234"));
        site.open(c.mmc);
        sheet::frmChild *w = site.windowOf(c.mmc);
        ASSERT_NE(w, nullptr);
        site.activate();
        grid::GridView *view = w->grdForm;
        view->setFocus();
        grid::SheetGrid &g = *view->grid();
        const int row = g.fixedRows();
        g.select(row, c.col);
        ASSERT_EQ(g.textMatrix(row, c.col), QString::fromUtf8(c.before));

        typeIntoCell(view, QString::fromUtf8(c.refused));
        switch (c.leave) {
        case Leave::Enter: sendKey(editorOf(view), Qt::Key_Return, QStringLiteral("\r")); break;
        case Leave::Down: sendKey(editorOf(view), Qt::Key_Down, QString()); break;
        case Leave::Click: clickCell(view, row + 2, c.col); break;
        }
        QCoreApplication::processEvents();
        ASSERT_EQ(site.dialogs->messages.size(), 1);
        const QString why = QString::fromUtf8(c.why).isEmpty() ? sheet::RangeMessage(10, 250) : QString::fromUtf8(c.why);
        EXPECT_TRUE(site.dialogs->messages[0].text.startsWith(why)) << site.dialogs->messages[0].text.toStdString();
        EXPECT_EQ(g.textMatrix(row, c.col), QString::fromUtf8(c.before));
        EXPECT_EQ(g.row(), row);
        EXPECT_EQ(g.col(), c.col);
        EXPECT_EQ(view->editor(), nullptr);
        // Nothing was refused or written in the row below.
        EXPECT_EQ(g.textMatrix(row + 1, c.col), c.mmc == 501 ? QStringLiteral("15") : QString());

        // The corrected text goes into the same cell and the cursor moves on.
        typeIntoCell(view, QString::fromUtf8(c.corrected));
        sendKey(editorOf(view), Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_EQ(site.dialogs->messages.size(), 1);
        EXPECT_EQ(g.textMatrix(row, c.col), QString::fromUtf8(c.corrected));
        EXPECT_EQ(g.row(), row + 1);
    }
}

// The group selector of 105: a text that is none of its entries does not
// stay in it once the focus leaves it, nor when Save runs with the focus in
// it; Save stores the sheet where the selector shows.  Enter on an entry's
// text chooses that entry.
TEST(SheetTyping, ASelectorTakesOnlyItsOwnEntriesAndSaveWritesWhereItShows)
{
    SheetWindowSite site;
    AddRows(site.program(), QStringLiteral("724"), QStringLiteral("0|59|201|\\N\n1|59|202|\\N"));
    site.open(105);
    sheet::frmChild *w = site.windowOf(105);
    ASSERT_NE(w, nullptr);
    site.activate();
    grid::SelectorCombo *selector = w->cboGroup;
    QLineEdit *edit = selector->lineEdit();
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(selector->currentText(), QStringLiteral("201"));
    const QString saved = QStringLiteral("SELECT port_no FROM [105] WHERE name = 'TYPED'");

    auto typeIntoSelector = [&](const QString &text) {
        site.activate();   // a choice's refill may have shown the progress window
        edit->setFocus();
        edit->selectAll();
        for (const QChar ch : text)
            sendKey(edit, ch.toUpper().unicode(), QString(ch));
        ASSERT_EQ(edit->text(), text);
    };
    // Leaving the selector (here for the grid, as Tab does) drops the typing.
    typeIntoSelector(QStringLiteral("abc202"));
    w->grdForm->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(selector->currentText(), QStringLiteral("201"));
    EXPECT_EQ(w->doc().env.cboGroup.text(), QStringLiteral("201"));

    // Save with the focus still in the selector: the typing goes, and the
    // sheet is stored for the station the selector shows.
    grid::SheetGrid &g = *w->grdForm->grid();
    g.setTextMatrix(g.fixedRows(), 1, QStringLiteral("TYPED"));
    w->doc().setModified(true);
    typeIntoSelector(QStringLiteral("abc202"));
    ASSERT_TRUE(w->doc().Save());
    EXPECT_EQ(selector->currentText(), QStringLiteral("201"));
    EXPECT_EQ(site.program().scalar(saved).toInt(), 0);   // station 201's port

    // Enter on an entry's text chooses it; on another text it says so and
    // changes nothing.
    typeIntoSelector(QStringLiteral("202"));
    sendKey(edit, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(w->doc().env.lblIndex2, QStringLiteral("1"));
    EXPECT_EQ(selector->currentText(), QStringLiteral("202"));
    typeIntoSelector(QStringLiteral("999"));
    sendKey(edit, Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_FALSE(site.dialogs->messages.isEmpty());
    EXPECT_EQ(site.dialogs->messages.last().text, app::GetLangText(2012));
    EXPECT_EQ(w->doc().env.lblIndex2, QStringLiteral("1"));
    w->grdForm->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(selector->currentText(), QStringLiteral("202"));
}

// A dialog service whose input box, like a real one, sees keys of its own
// while it is open (the user types into it): a key pressed in the grid
// runs its sheet function once, whatever the dialog's keys did meanwhile.
class TypingInputDialogs : public dialogs::ScriptedDialogs {
public:
    QWidget *keysGoTo = nullptr;
    std::optional<QString> input(const QString &prompt, const QString &title, const QString &defaultText,
                                 QWidget *parent) override
    {
        if (keysGoTo)
            sendKey(keysGoTo, Qt::Key_A, QStringLiteral("a"));
        return ScriptedDialogs::input(prompt, title, defaultText, parent);
    }
};

TEST(SheetTyping, CtrlFInTheGridOpensTheFindBoxOnce)
{
    SheetWindowSite site;
    auto *typing = new TypingInputDialogs;
    auto previous = dialogs::install(std::unique_ptr<dialogs::DialogService>(typing));
    site.open(100);
    sheet::frmChild *w = site.windowOf(100);
    ASSERT_NE(w, nullptr);
    site.activate();
    QLineEdit box;   // stands for the input box's text field
    typing->keysGoTo = &box;
    w->grdForm->setFocus();
    sendKey(w->grdForm, Qt::Key_F, QString(QChar(6)), Qt::ControlModifier);
    EXPECT_EQ(typing->inputPrompts.size(), 1);
    typing->keysGoTo = nullptr;
    dialogs::install(std::move(previous));
}

// Three names copied from 104 and pasted into three Name cells of 105: each
// cell takes its own name, and none takes a line end.  A text from outside
// the tool that ends with a line end is one value.
TEST(SheetTyping, ABlockFromAnotherSheetIsPastedCellByCell)
{
    SheetWindowSite site;
    AddRows(site.program(), QStringLiteral("724"), QStringLiteral("0|59|201|\\N\n1|59|202|\\N\n2|59|203|\\N"));
    AddRows(site.program(), QStringLiteral("104"), QStringLiteral("0|ALPHA\n1|BRAVO\n2|CHARLIE"));
    site.open(104);
    site.open(105);
    sheet::frmChild *names = site.windowOf(104);
    sheet::frmChild *list = site.windowOf(105);
    ASSERT_NE(names, nullptr);
    ASSERT_NE(list, nullptr);
    grid::SheetGrid &from = *names->grdForm->grid();
    const int first = from.fixedRows();
    ASSERT_EQ(from.textMatrix(first + 2, 2), QStringLiteral("CHARLIE"));
    names->doc().focusedGrid = [] { return 1; };
    from.select(first, 2, first + 2, 2);
    names->doc().runFunction(sheet::FnCopy);

    grid::SheetGrid &to = *list->grdForm->grid();
    list->doc().focusedGrid = [] { return 1; };
    const int top = to.fixedRows();
    to.select(top, 1, top + 2, 1);
    list->doc().runFunction(sheet::FnPaste);
    EXPECT_EQ(to.textMatrix(top, 1), QStringLiteral("ALPHA"));
    EXPECT_EQ(to.textMatrix(top + 1, 1), QStringLiteral("BRAVO"));
    EXPECT_EQ(to.textMatrix(top + 2, 1), QStringLiteral("CHARLIE"));
    EXPECT_TRUE(site.dialogs->messages.isEmpty());   // no question to cut a text
    ASSERT_TRUE(list->doc().Save());
    EXPECT_EQ(site.program().scalar(QStringLiteral("SELECT COUNT(*) FROM [105] WHERE INSTR(name, char(10)) > 0")).toInt(),
              0);
    EXPECT_EQ(site.program().scalar(QStringLiteral("SELECT name FROM [105] WHERE spd_no = 1")).toString().trimmed(),
              QStringLiteral("BRAVO"));

    // The block into a selection of another size: nothing is pasted.
    to.select(top + 3, 1);
    list->doc().runFunction(sheet::FnPaste);
    EXPECT_EQ(to.textMatrix(top + 3, 1), QString());

    // One value with its line end, from outside: the value alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("DELTA\r\n"));
    to.select(top + 3, 1, top + 4, 1);
    list->doc().runFunction(sheet::FnPaste);
    EXPECT_EQ(to.textMatrix(top + 3, 1), QStringLiteral("DELTA"));
    EXPECT_EQ(to.textMatrix(top + 4, 1), QStringLiteral("DELTA"));
}

} // namespace
