// Typing over a cell that is filled to its length limit in an open sheet:
// the editor opens with the old text selected and the first key replaces
// it, so the limit counts what the text becomes, not the old text.  What
// was typed is what Save stores and what the sheet shows again.
#include "sheetwindow_site.h"

#include "platform/grid/sheetgrid.h"
#include "widgets/gridview.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

void sendKey(QWidget *target, int key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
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

} // namespace
