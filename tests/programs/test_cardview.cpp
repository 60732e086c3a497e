// The card configuration view's model: slot buttons by system kind, the
// fixed control slots, and the port labels of a clicked slot.
#include "programs/cardmap.h"
#include "programs/cardview.h"
#include "sheet/sheetsite.h"

#include "core/language.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::programs;
using dravin::test::AddRows;
using dravin::test::Applies;
using dravin::test::SheetSite;

namespace {

using Tone = CardViewModel::Tone;

TEST(CardView, Kind38ShowsSixSlotsAndMovesPort4IntoPlace3)
{
    SheetSite site{38};
    BuildCardMap(38);
    CardViewModel m;
    m.load(site.program(), site.layout(), 38);
    EXPECT_EQ(m.cabinetsShown(), 1);
    EXPECT_EQ(m.rowLabels(), (QStringList{"XUQ", "ZYQ", "EXP", "EXP", "OPT", "MISC"}));
    EXPECT_EQ(m.button(0).caption, QStringLiteral("XUQ"));
    EXPECT_TRUE(m.button(0).enabled);
    EXPECT_EQ(m.button(0).tone, Tone::Card);
    EXPECT_EQ(m.button(1).caption, QStringLiteral("ZYQ"));   // slot 2
    EXPECT_FALSE(m.button(2).enabled);                        // slot 4 is empty
    EXPECT_EQ(m.button(2).tone, Tone::ButtonFace);
    EXPECT_EQ(m.button(5).caption, QStringLiteral("MISC"));   // slot 7
    EXPECT_FALSE(m.button(6).visible);

    // The first slot: ports 0-2 and port 4's device in place 3.
    EXPECT_EQ(m.ports().mid(0, 6), (QStringList{"Digital Station", "Digital Station", "Digital Station",
                                                "Digital Station", "", ""}));
    m.click(1);
    EXPECT_EQ(m.ports().mid(0, 8), (QStringList{"Single Line", "Single Line", "Single Line", "Single Line",
                                                "Single Line", "Single Line", "Single Line", ""}));
    // An empty slot cannot be clicked: the ports stay.
    m.click(2);
    EXPECT_EQ(m.ports()[0], QStringLiteral("Single Line"));
}

TEST(CardView, EmptyCardMapDisablesEverySlotButTheControlSlots)
{
    SheetSite site{6};
    CardViewModel m;
    m.load(site.program(), site.layout(), 6);
    EXPECT_EQ(m.cabinetsShown(), 3);
    EXPECT_EQ(m.rowsShown(), 10);
    for (int i = 0; i < CardViewModel::kButtons; ++i) {
        const bool control = i == 8 || i == 9 || i == 19 || i == 29;
        EXPECT_EQ(m.button(i).enabled, control) << i;
        EXPECT_EQ(m.button(i).tone, control ? Tone::ControlSlot : Tone::ButtonFace) << i;
    }
    EXPECT_EQ(m.button(8).caption, QStringLiteral("ZVX"));
    EXPECT_EQ(m.button(9).caption, QStringLiteral("KVX"));
    EXPECT_EQ(m.button(29).caption, QStringLiteral("JVX"));
    EXPECT_EQ(m.ports(), QStringList(32, QString()));
}

// Cards of family 1 for the control slots: a MISC card shows the eight
// ports from 192 of the selected cabinet in the right column.
class ControlSlots : public ::testing::Test {
protected:
    void SetUp() override
    {
        AddRows(site.layout(), QStringLiteral("card_define"),
                QStringLiteral("60|MISC|8|3|3|15|1|%1\n61|CPX|0|3|3|255|1|%1\n62|LTX|16|2|2|5|1|%1\n").arg(Applies()));
    }
    SheetSite site{6};
};

TEST_F(ControlSlots, KvxShowsTheCardOfSlot8AndTheFixedNames)
{
    AddRows(site.program(), QStringLiteral("999"), QStringLiteral("0|8|61\n0|9|62\n"));
    CardViewModel m;
    m.load(site.program(), site.layout(), 6);
    EXPECT_EQ(m.button(9).caption, QStringLiteral("KVX"));   // whatever 999 names there
    m.click(9);
    EXPECT_EQ(m.ports().mid(0, 4), (QStringList{"CPX", "KYF", "YIX", ""}));
}

TEST_F(ControlSlots, JvxOfCabinet3WithMiscShowsPorts592To599)
{
    AddRows(site.program(), QStringLiteral("999"), QStringLiteral("2|10|60\n"));
    AddRows(site.program(), QStringLiteral("9991"), QStringLiteral("592|15|2|10|0\n599|12|2|10|7\n"));
    CardViewModel m;
    m.load(site.program(), site.layout(), 6);
    m.click(29);
    EXPECT_EQ(m.selectedCabinet(), 2);
    EXPECT_EQ(m.ports().mid(0, 3), (QStringList{"", "MISC", ""}));
    EXPECT_EQ(m.ports()[16], QStringLiteral("Paging"));
    EXPECT_EQ(m.ports()[23], QStringLiteral("Door Phone"));
    EXPECT_EQ(m.ports()[24], QString());
}

TEST(CardView, Kind21MarksItsLastFourSlots)
{
    SheetSite site{21};
    CardViewModel m;
    m.load(site.program(), site.layout(), 21);
    for (int i = 6; i <= 9; ++i) {
        EXPECT_EQ(m.button(i).caption, app::GetLangText(9142));
        EXPECT_FALSE(m.button(i).enabled);
    }
}

} // namespace
