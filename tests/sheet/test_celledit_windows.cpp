// The pick list window and the duplicate-number window, shown for real on
// the offscreen platform and answered by key presses and clicks.
#include "sheet/celledit_site.h"

#include "sheetwindow/frmCellSelection.h"
#include "sheetwindow/frmDuplicate.h"

#include "core/language.h"
#include "platform/grid/sheetgrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::sheet;
using app::GetLangText;
using dravin::test::CellEditSite;

namespace {

// Runs `act` on the modal window once it shows.
void WhenModal(std::function<void(QWidget *)> act)
{
    QTimer::singleShot(0, [act] {
        if (QWidget *w = QApplication::activeModalWidget())
            act(w);
    });
}

void Type(QWidget *w, int key, const QString &text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
}

TEST(CellPickListWindow, KeyActions)
{
    struct Case { int code; PickKey action; };
    const Case cases[] = {
        {'!', PickKey::ToList}, {'"', PickKey::ToList}, {'#', PickKey::ToList}, {'$', PickKey::ToList},
        {'&', PickKey::ToList}, {'(', PickKey::ToList}, {'0', PickKey::ToList}, {'9', PickKey::ToList},
        {13, PickKey::Pick},    {' ', PickKey::Pick},   {'a', PickKey::Close},  {27, PickKey::Close},
        {'%', PickKey::Close},  {'*', PickKey::Close},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PickListKeyAction(c.code), c.action) << c.code;
}

TEST(CellPickListWindow, SpacePicksTheSelectedEntryAndADigitKeepsItOpen)
{
    app::ScopedState st;
    WhenModal([](QWidget *w) {
        auto *list = static_cast<frmCellSelection *>(w)->lstCellItem();
        Type(list, Qt::Key_5, QStringLiteral("5"));
        EXPECT_TRUE(w->isVisible());
        list->setCurrentRow(1);
        Type(list, Qt::Key_Space, QStringLiteral(" "));
    });
    EXPECT_EQ(ShowPickListWindow({QStringLiteral("201"), QStringLiteral("502")}, nullptr), QStringLiteral("502"));

    WhenModal([](QWidget *w) {
        auto *list = static_cast<frmCellSelection *>(w)->lstCellItem();
        emit list->itemDoubleClicked(list->item(0));
    });
    EXPECT_EQ(ShowPickListWindow({QStringLiteral("201"), QStringLiteral("502")}, nullptr), QStringLiteral("201"));
}

// Escape in the real window: no choice, the cell gets its old text back.
TEST(CellPickListWindow, EscapeRestoresTheOldText)
{
    CellEditSite site{9020};
    site.hooks->pickList = nullptr;
    site.lineType(9300, {59});
    site.port(0, 59, QStringLiteral("201"));
    site.rule(QStringLiteral("AfterEdit"), 9020, 0, QStringLiteral("01"), {{2, QStringLiteral("9300")}});
    bool shown = false;
    WhenModal([&shown](QWidget *w) {
        shown = true;
        EXPECT_EQ(w->windowTitle(), GetLangText(160));
        Type(static_cast<frmCellSelection *>(w)->lstCellItem(), Qt::Key_Escape);
    });
    EXPECT_FALSE(site.edit(1, 1, QStringLiteral("201"), QStringLiteral("999")));
    EXPECT_TRUE(shown);
    EXPECT_EQ(site.grdForm.textMatrix(1, 1), QStringLiteral("201"));
    EXPECT_FALSE(site.st->EditAccepted);
    EXPECT_TRUE(site.st->PickedValue.isEmpty());
}

class CellDuplicateWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        map.resize(200);
        map[170].device = 104;   // feature port: item_info of 724, id 170 - 168
        map[3].device = 59;
        map[4].device = 77;      // no device_define row
        for (int p : {3, 4, 170}) {
            map[p].tenant1No = QStringLiteral("20%1").arg(p % 10);
            map[p].tenant2No = QStringLiteral("30%1").arg(p % 10);
            list.rows.append({p, QString(), map[p].tenant1No});
        }
        list.header = DuplicateHeader(1);
    }
    CellEditSite site{724, 6, 7, 38};
    PortMap map;
    DuplicateList list;
};

TEST_F(CellDuplicateWindow, ListsThePortsWithTheirDeviceOrFeatureNames)
{
    frmDuplicate w(list, map);
    w.show();
    grid::SheetGrid &g = w.grdData();
    EXPECT_EQ(g.textMatrix(0, 0), GetLangText(8382));
    EXPECT_EQ(g.textMatrix(0, 1), GetLangText(9001));
    EXPECT_EQ(g.textMatrix(0, 2), GetLangText(8000) + u'1');
    ASSERT_EQ(g.rows(), 4);
    EXPECT_EQ(g.textMatrix(1, 0), QStringLiteral("3"));
    EXPECT_EQ(g.textMatrix(1, 1), QStringLiteral("Digital Station"));
    EXPECT_EQ(g.textMatrix(2, 1), QString());
    EXPECT_EQ(g.textMatrix(3, 1), QStringLiteral("Page All"));
    EXPECT_EQ(g.textMatrix(3, 2), QStringLiteral("200"));
    w.cmdCancel()->click();
    EXPECT_EQ(w.choice(), DuplicateChoice::Cancel);
}

TEST_F(CellDuplicateWindow, OverWriteEmptiesTheNumbersOfTheTenantItsHeaderNames)
{
    PortMap expected = map;
    DuplicateOverWrite(map, list);
    for (int p : {3, 4, 170})
        expected[p].tenant1No.clear();
    EXPECT_EQ(map, expected);

    list.header = DuplicateHeader(2);
    DuplicateOverWrite(map, list);
    for (int p : {3, 4, 170})
        expected[p].tenant2No.clear();
    EXPECT_EQ(map, expected);

    map[3].tenant1No = QStringLiteral("201");
    list.header = QStringLiteral("Something else");
    DuplicateOverWrite(map, list);
    EXPECT_EQ(map[3].tenant1No, QStringLiteral("201"));
}

// The port and device map rule with the real window, answered by a click.
TEST_F(CellDuplicateWindow, TheRuleAppliesTheChoiceMadeInTheWindow)
{
    site.hooks->duplicates = nullptr;
    site.env.portMap.resize(8);
    for (int r = 1; r < 6; ++r)
        site.grdForm.setTextMatrix(r, 0, QString::number(r));
    site.env.portMap[2].tenant1No = QStringLiteral("201");
    site.grdForm.setTextMatrix(2, 5, QStringLiteral("201"));

    WhenModal([](QWidget *w) { static_cast<frmDuplicate *>(w)->cmdCancel()->click(); });
    EXPECT_FALSE(site.edit(1, 5, QString(), QStringLiteral("2")));
    EXPECT_EQ(site.env.portMap[2].tenant1No, QStringLiteral("201"));

    WhenModal([](QWidget *w) {
        auto *d = static_cast<frmDuplicate *>(w);
        EXPECT_EQ(d->grdData().textMatrix(1, 0), QStringLiteral("2"));
        d->cmdSave()->click();
    });
    EXPECT_TRUE(site.edit(1, 5, QString(), QStringLiteral("2")));
    EXPECT_EQ(site.env.portMap[2].tenant1No, QString());
    EXPECT_EQ(site.env.portMap[1].tenant1No, QStringLiteral("2"));
    EXPECT_EQ(site.grdForm.textMatrix(2, 5), QString());
}

} // namespace
