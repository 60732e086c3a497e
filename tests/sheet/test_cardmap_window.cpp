// The card map sheet in a sheet window: its save first deals with the
// other open sheets that hold the port map or the slot list, so none of
// them keeps a stale map or writes it back over the card map.
#include "sheetwindow_site.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;
using dialogs::Answer;

namespace {

TEST(CardMapWindow, SaveClosesTheOpenPortMapAfterItsQuestion)
{
    SheetWindowSite site;
    AddRows(site.program(), QStringLiteral("724"), QStringLiteral("0|59|2001|\\N\n40|5|2040|\\N\n"));
    site.open(724);
    sheet::frmChild *map = site.windowOf(724);
    ASSERT_NE(map, nullptr);
    ASSERT_NE(site.entryOf(999), -1);
    site.open(999);
    sheet::frmChild *cards = site.windowOf(999);
    ASSERT_NE(cards, nullptr);
    ASSERT_EQ(site.windows().size(), 2);
    map->doc().env.portMap[40].tenant1No = QStringLiteral("2999");
    map->doc().setModified(true);

    // The port map's edits are dropped (No), its window closes, the card
    // map is saved.
    site.dialogs->answers = {Answer::No};
    site.dialogs->messages.clear();
    EXPECT_TRUE(cards->doc().Save());
    site.settle();
    EXPECT_EQ(site.windows().size(), 1);
    EXPECT_EQ(site.windowOf(724), nullptr);
    EXPECT_EQ(site.dialogs->messages.size(), 1);   // the question about the port map
    EXPECT_EQ(site.program().scalar(QStringLiteral("SELECT tenant1_no FROM [724] WHERE port_no = 40")).toString(),
              QStringLiteral("2040"));
    EXPECT_EQ(site.program().scalar(QStringLiteral("SELECT count(*) FROM [999]")).toInt(), 12);
    EXPECT_FALSE(cards->doc().modified());
}

// A port map the user keeps open (Cancel) stays open with its edits, and
// the card map's save stops there: nothing is written, and the card map
// keeps its own edits for a later save.
TEST(CardMapWindow, SaveStopsWhileThePortMapIsKeptOpen)
{
    SheetWindowSite site;
    AddRows(site.program(), QStringLiteral("724"), QStringLiteral("0|59|2001|\\N\n40|5|2040|\\N\n"));
    site.open(724);
    sheet::frmChild *map = site.windowOf(724);
    ASSERT_NE(map, nullptr);
    site.open(999);
    sheet::frmChild *cards = site.windowOf(999);
    ASSERT_NE(cards, nullptr);
    const int slotRows = site.program().scalar(QStringLiteral("SELECT count(*) FROM [999]")).toInt();
    map->doc().env.portMap[40].tenant1No = QStringLiteral("2999");
    map->doc().setModified(true);
    cards->doc().setModified(true);

    site.dialogs->answers = {Answer::Cancel};
    site.dialogs->messages.clear();
    EXPECT_FALSE(cards->doc().Save());
    site.settle();
    ASSERT_EQ(site.dialogs->messages.size(), 1);
    EXPECT_EQ(site.dialogs->messages[0].buttons, dialogs::Buttons::YesNoCancel);
    EXPECT_EQ(site.windowOf(724), map);
    EXPECT_TRUE(map->doc().modified());
    EXPECT_EQ(map->doc().env.portMap[40].tenant1No, QStringLiteral("2999"));
    EXPECT_TRUE(cards->doc().modified());
    EXPECT_EQ(site.program().scalar(QStringLiteral("SELECT tenant1_no FROM [724] WHERE port_no = 40")).toString(),
              QStringLiteral("2040"));
    EXPECT_EQ(site.program().scalar(QStringLiteral("SELECT count(*) FROM [999]")).toInt(), slotRows);
}

} // namespace

namespace {

// The fixed ports of 218 write devices and station numbers into the port
// map too: an open port map sheet is closed first, as for the card map.
TEST(CardMapWindow, SaveOfTheFixedPortsClosesTheOpenPortMap)
{
    SheetWindowSite site;
    AddRows(site.program(), QStringLiteral("724"), QStringLiteral("0|59|2001|\\N\n58|12|362|\\N\n"));
    site.open(724);
    ASSERT_NE(site.windowOf(724), nullptr);
    site.open(218);
    sheet::frmChild *fixed = site.windowOf(218);
    ASSERT_NE(fixed, nullptr);
    fixed->doc().env.grdForm->setTextMatrix(1, 2, QStringLiteral("Music"));
    fixed->doc().setModified(true);
    EXPECT_TRUE(fixed->doc().Save());
    site.settle();
    EXPECT_EQ(site.windowOf(724), nullptr);
    EXPECT_EQ(site.program().scalar(QStringLiteral("SELECT device FROM [724] WHERE port_no = 58")).toInt(), 14);
}

} // namespace
