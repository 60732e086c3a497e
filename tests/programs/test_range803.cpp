// The sheets of programs 803, 807, 8071, 808, 809 and 810: every slot of
// 803 saved unchanged keeps every table, the single-type view of 807 and
// 8071, the pages of the halts, the cell rules, and what the saves keep.
#include "rangetest.h"

#include "sheet/edit/checks.h"
#include "sheet/edit/edithooks.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

const QString kFixture = QStringLiteral("/tests/programs/roundtrip_803.dbt");

// Cabinet 1: XUQ (five ports) in slot 1, LT3 (three ports) in slot 2, slot 3
// empty; cabinet 2: LT4 (four ports) in slot 1.
const char *kCardMap = "append 999\nrows\n0|0|23\n0|1|31\n0|2|255\n1|0|32\nend\n";

// 803 is filled when a slot is chosen, not by the build: each occupied slot
// is opened and saved unchanged, and every table stays as it was.
TEST(ProgramRange803, EverySlotOf803SavedUnchangedKeepsEveryTable)
{
    SheetSite site{38};
    LoadSiteRows(site.program(), sourceDir() + kFixture);
    LoadSiteText(site, kCardMap);
    const auto before = AllTables(site);
    programs::SheetSelection open{803, 0, 0};
    programs::BuildSheet(site.env, open);
    for (const auto &[cabinet, slot, rows] : {std::tuple{0, 0, 5}, std::tuple{0, 1, 3}, std::tuple{1, 0, 4}, std::tuple{0, 2, 0}}) {
        SCOPED_TRACE(QStringLiteral("cabinet %1 slot %2").arg(cabinet).arg(slot).toStdString());
        programs::SheetSelection sel{803, static_cast<int16_t>(cabinet), static_cast<int16_t>(slot)};
        programs::SetDataForEachMMC(site.env, sel);
        EXPECT_EQ(site.grdForm.rows(), 1 + rows);
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
        const auto after = AllTables(site);
        for (auto it = before.begin(); it != before.end(); ++it)
            EXPECT_EQ(after.value(it.key()), it.value()) << "table " << it.key().toStdString();
    }
}

// The single-type view: the special type alone on the second grid, one row
// per value (807 on kinds 17 and 18: type 3 from field 2 on).
TEST(ProgramRange803, SingleTypeViewShowsAndSavesOnlyTheSpecialType)
{
    struct Case {
        int16_t mmc;
        int16_t kind;
        const char *site;
        QStringList shown;    // column 1 of the second grid, rows 1-8
        const char *typed;    // into row 1
        QStringList saved;
    };
    const Case cases[] = {
        {807, 38, "append 807\nrows\n0|1|1|1|1|1|1|1|1|1|1\n11|7|6|5|4|3|2|1|0|255|\\N\nend\n",
         {"8", "7", "6", "5", "4", "3", "2", "1"}, "5",
         {"0|1|1|1|1|1|1|1|1|1|1", "11|4|6|5|4|3|2|1|0|255|\\N"}},
        {807, 17, "append 807\nrows\n3|7|6|5|4|3|2|1|0|255|\\N\n0|1|1|1|1|1|1|1|1|1|1\nend\n",
         {"7", "6", "5", "4", "3", "2", "1", "1"}, "5",
         {"3|7|4|5|4|3|2|1|0|255|\\N", "0|1|1|1|1|1|1|1|1|1|1"}},
        {8071, 38, "append 8071\nrows\n14|\\N|200|5|4|3|2|1|0|255|9\nend\n",
         {"1", "201", "6", "5", "4", "3", "2", "1"}, "",
         {"14|255|200|5|4|3|2|1|0|255|9"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 kind %2").arg(c.mmc).arg(c.kind).toStdString());
        SheetSite site{c.kind};
        LoadSiteText(site, c.site);
        programs::SheetSelection sel{c.mmc, 0, 0};
        programs::BuildSheet(site.env, sel);
        const int fx = static_cast<int>(site.env.cboGroup.entries().indexOf(QStringLiteral("FX")));
        ASSERT_GE(fx, 0);
        site.env.cboGroup.setListIndex(fx);
        sel.group = static_cast<int16_t>(fx);
        programs::SetDataForEachMMC(site.env, sel);
        EXPECT_TRUE(site.grdToll.visible());
        EXPECT_FALSE(site.grdForm.visible());
        EXPECT_EQ(SheetSite::column(site.grdToll, 1), c.shown);
        site.grdToll.setTextMatrix(1, 1, QString::fromUtf8(c.typed));
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
        EXPECT_EQ(site.rowsOf(site.program(), QString::number(c.mmc)), c.saved);
    }
}

// 807 by kind: the first type's header on kind 21, the hidden row of field
// 1 on kinds 17 and 18 (saved all the same); 8071 hides nothing.
TEST(ProgramRange803, AllViewOf807ByKind)
{
    struct Case {
        int16_t mmc;
        int16_t kind;
        const char *header;      // cell (1, 1)
        bool row2Hidden;
    };
    for (const Case &c : {Case{807, 21, "QORB", false}, Case{807, 17, "Type 1", true}, Case{807, 38, "Type 1", false},
                          Case{8071, 17, "Type 1", false}}) {
        SCOPED_TRACE(QStringLiteral("%1 kind %2").arg(c.mmc).arg(c.kind).toStdString());
        SheetSite site{c.kind};
        OpenProgram(site, c.mmc);
        EXPECT_EQ(site.grdForm.textMatrix(1, 1), QString::fromUtf8(c.header));
        EXPECT_EQ(site.grdForm.rowHeight(0), 0);
        EXPECT_EQ(site.grdForm.rowHeight(2) == 0, c.row2Hidden);
    }
}

// --- What a save stores or keeps: a small site, cells typed (a negative
// column hides that column first), one table read back.
struct KeepCase {
    const char *name;
    int16_t mmc;
    int16_t kind;
    const char *site;
    int16_t tenant;
    int16_t group;                // the group index the save is given
    std::vector<std::tuple<int, int, const char *>> typed;
    const char *table;
    QStringList rows;
    std::vector<int> hiddenCols = {};
};

class Keeps803 : public ::testing::TestWithParam<KeepCase> {};

TEST_P(Keeps803, SaveStoresOrKeeps)
{
    const KeepCase &c = GetParam();
    SheetSite site{c.kind};
    LoadSiteText(site, c.site);
    programs::SheetSelection sel{c.mmc, c.tenant, 0};
    programs::BuildSheet(site.env, sel);
    sel.group = c.group;
    if (c.group < site.env.cboGroup.listCount())
        site.env.cboGroup.setListIndex(c.group);
    programs::SetDataForEachMMC(site.env, sel);
    for (const auto &[r, col, text] : c.typed)
        site.grdForm.setTextMatrix(r, col, QString::fromUtf8(text));
    for (int col : c.hiddenCols)
        site.grdForm.setColWidth(col, 0);
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    EXPECT_EQ(site.rowsOf(site.program(), QString::fromLatin1(c.table)), c.rows);
}

const char *k807 = "append 807\nrows\n0|1|1|1|1|1|1|1|1|1|1\n1|2|2|2|2|2|2|2|2|2|2\n11|3|3|3|3|3|3|3|3|3|3\n"
                   "20|4|4|4|4|4|4|4|4|4|4\nend\n";

QStringList all807(std::initializer_list<const char *> first)
{
    QStringList rows;
    for (const char *r : first)
        rows << QString::fromUtf8(r);
    return rows;
}

INSTANTIATE_TEST_SUITE_P(
    Programs, Keeps803,
    ::testing::Values(
        // 803: an emptied cell stores the unset value; a slot without a card
        // shows no rows and its records stay (no rewrite of the slot).
        KeepCase{"TenantBlankStoresUnset", 803, 38, "append 999\nrows\n0|0|31\nend\nappend 803\nrows\n0|0|0|1\nend\n", 0, 0,
                 {{1, 2, ""}}, "803", {"0|0|0|255", "0|0|1|0", "0|0|2|0"}},
        KeepCase{"TenantTextOutOfRangeKeeps", 803, 38, "append 999\nrows\n0|0|31\nend\nappend 803\nrows\n0|0|0|1\nend\n", 0, 0,
                 {{1, 2, "0"}, {2, 2, "two"}}, "803", {"0|0|0|1", "0|0|1|255", "0|0|2|0"}},
        KeepCase{"EmptySlotKeepsItsRecords", 803, 38, "append 999\nrows\n0|0|255\nend\nappend 803\nrows\n0|0|0|1\n0|0|1|0\nend\n",
                 0, 0, {}, "803", {"0|0|0|1", "0|0|1|0"}},
        KeepCase{"OtherCabinetKept", 803, 38, "append 999\nrows\n1|0|31\nend\nappend 803\nrows\n0|0|0|1\nend\n", 1, 0,
                 {{1, 2, "2"}}, "803", {"0|0|0|1", "1|0|0|1", "1|0|1|0", "1|0|2|0"}},
        // 807: the "ALL" save keeps the special type, the types without a
        // column, and the type of a hidden column.
        KeepCase{"AllSaveKeepsTypesItDidNotWrite", 807, 38, k807, 0, 0, {{2, 1, "8"}, {2, 2, "8"}}, "807",
                 all807({"0|7|1|1|1|1|1|1|1|1|1", "1|2|2|2|2|2|2|2|2|2|2", "11|3|3|3|3|3|3|3|3|3|3",
                         "20|4|4|4|4|4|4|4|4|4|4", "2|0|0|0|0|0|0|0|0|0|0", "3|0|0|0|0|0|0|0|0|0|0",
                         "4|0|0|0|0|0|0|0|0|0|0", "5|0|0|0|0|0|0|0|0|0|0", "6|0|0|0|0|0|0|0|0|0|0",
                         "7|0|0|0|0|0|0|0|0|0|0", "8|0|0|0|0|0|0|0|0|0|0", "9|0|0|0|0|0|0|0|0|0|0",
                         "10|0|0|0|0|0|0|0|0|0|0"}),
                 {2}},
        // 8071 writes a hidden column all the same.
        KeepCase{"AllSaveOf8071WritesHiddenColumns", 8071, 38,
                 "append 8071\nrows\n0|1|1|1|1|1|1|1|1|1|1\n14|3|3|3|3|3|3|3|3|3|3\nend\n", 0, 0, {{2, 2, "3"}}, "8071",
                 all807({"0|1|1|1|1|1|1|1|1|1|1", "14|3|3|3|3|3|3|3|3|3|3", "1|2|0|0|0|0|0|0|0|0|0",
                         "2|0|0|0|0|0|0|0|0|0|0", "3|0|0|0|0|0|0|0|0|0|0", "4|0|0|0|0|0|0|0|0|0|0",
                         "5|0|0|0|0|0|0|0|0|0|0", "6|0|0|0|0|0|0|0|0|0|0", "7|0|0|0|0|0|0|0|0|0|0",
                         "8|0|0|0|0|0|0|0|0|0|0", "9|0|0|0|0|0|0|0|0|0|0", "10|0|0|0|0|0|0|0|0|0|0",
                         "11|0|0|0|0|0|0|0|0|0|0", "12|0|0|0|0|0|0|0|0|0|0", "13|0|0|0|0|0|0|0|0|0|0"}),
                 {2}},
        // 808: kinds 9-16 list the cards of id 33; records are found by
        // cabinet and slot, and the record of a card no longer listed stays.
        KeepCase{"CardsOfKind14KeyedByCabinetAndSlot", 808, 14,
                 "append 999\nrows\n0|2|33\n1|4|33\n0|3|20\nend\nappend 808\nrows\n0|7|1|1\n1|4|0|0\nend\n", 0, 0,
                 {{1, 2, "On"}, {2, 3, "Reverse"}}, "808", {"0|7|1|1", "1|4|0|1", "0|2|1|0"}},
        KeepCase{"SettingTextNoItemKeeps", 808, 38, "append 808\nrows\n0|0|1|0\nend\n", 0, 0, {{1, 2, "Maybe"}}, "808",
                 {"0|0|1|0"}},
        // 809: a code no item carries is kept by an unchanged save.
        KeepCase{"Setting809UnknownCodeKept", 809, 38, "append 809\nrows\n7\nend\n", 0, 0, {}, "809", {"7"}},
        // 810: the system page writes its row in place and removes the
        // rows of the other pages; a status that is no item stores 0.
        KeepCase{"SystemPageRemovesSlotRows", 810, 38, "append 810\nrows\n3|0|1\n1|255|255\nend\n", 0, 0,
                 {{0, 1, "Normal"}}, "810", {"0|255|255"}},
        KeepCase{"SystemStatusNoItemStoresNotHalted", 810, 38, "append 810\nrows\n1|255|255\nend\n", 0, 0,
                 {{0, 1, "Stopped"}}, "810", {"0|255|255"}},
        KeepCase{"CabinetPageOfKind6", 810, 6, "append 810\nrows\n2|1|255\n1|255|255\nend\n", 0, 1,
                 {{3, 1, "Halted"}}, "810", {"2|1|255", "0|0|255", "2|2|255"}}),
    [](const ::testing::TestParamInfo<KeepCase> &info) { return std::string(info.param.name); });

// 810: a table that cannot be read shows no slot halted, and its Save is
// refused with nothing written.
TEST(ProgramRange803, UnreadableHaltTableShowsNothingHaltedAndRefusesSave)
{
    SheetSite site{38};
    LoadSiteText(site, kCardMap);
    site.program().dropTable(QStringLiteral("810"));
    programs::SheetSelection sel{810, 0, 0};
    programs::BuildSheet(site.env, sel);
    site.env.cboGroup.setListIndex(1);
    sel.group = 1;
    programs::SetDataForEachMMC(site.env, sel);
    QStringList statuses;
    for (int r = 1; r < site.grdForm.rows(); ++r)
        if (site.grdForm.rowHeight(r) > 0)
            statuses << site.grdForm.textMatrix(r, 3);
    EXPECT_EQ(statuses, (QStringList{"Normal", "Normal", "Normal"}));
    site.dialogs->messages.clear();
    EXPECT_FALSE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_EQ(site.messages().size(), 1);
    EXPECT_FALSE(site.program().tableExists(QStringLiteral("810")));
}

// 810: a halted system disables the group selector, on load and on save.
TEST(ProgramRange803, SystemHaltDisablesTheGroupSelector)
{
    SheetSite site{38};
    LoadSiteText(site, "append 810\nrows\n1|255|255\nend\n");
    programs::SheetSelection sel{810, 0, 0};
    programs::BuildSheet(site.env, sel);
    EXPECT_EQ(site.grdForm.textMatrix(0, 1), QStringLiteral("Halted"));
    EXPECT_FALSE(site.env.cboGroup.enabled());
    site.grdForm.setTextMatrix(0, 1, QStringLiteral("Normal"));
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    EXPECT_TRUE(site.env.cboGroup.enabled());
    site.grdForm.setTextMatrix(0, 1, QStringLiteral("Halted"));
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    EXPECT_FALSE(site.env.cboGroup.enabled());
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("810")), QStringList{"1|255|255"});
}

// 810: only the page's status cell takes an edit, and only a status text:
// column 3 of an occupied slot on the slot page (the second entry on kind
// 38, the third on kind 6), column 1 on the system page.
TEST(ProgramRange803, HaltStatusIsTheCellThatTakesAnEdit)
{
    struct Case {
        int16_t kind;
        int group;
        int row;
        int col;
        const char *typed;
        sheet::CellTextResult result;
    };
    using R = sheet::CellTextResult;
    for (const Case &c : {Case{38, 1, 2, 3, "Halted", R::Accepted}, Case{38, 1, 2, 1, "Halted", R::Skipped},
                          Case{38, 1, 3, 3, "Halted", R::Skipped}, Case{38, 1, 2, 3, "Stopped", R::Refused},
                          Case{6, 2, 2, 3, "Halted", R::Accepted}, Case{6, 1, 2, 1, "Halted", R::Accepted},
                          Case{38, 0, 0, 1, "Halted", R::Accepted}, Case{38, 0, 0, 0, "Halted", R::Skipped}}) {
        SCOPED_TRACE(QStringLiteral("kind %1 group %2 cell %3,%4").arg(c.kind).arg(c.group).arg(c.row).arg(c.col).toStdString());
        SheetSite site{c.kind};
        sheet::ScopedEditHooks hooks;
        hooks->pickList = [](const QStringList &, QWidget *) { return QString(); };
        // Slot 2 of cabinet 1 holds a card of the kind's family.
        LoadSiteText(site, c.kind == 38 ? kCardMap : "append 999\nrows\n0|1|37\nend\n");
        programs::SheetSelection sel{810, 0, 0};
        programs::BuildSheet(site.env, sel);
        site.env.cboGroup.setListIndex(c.group);
        sel.group = static_cast<int16_t>(c.group);
        programs::SetDataForEachMMC(site.env, sel);
        EXPECT_EQ(TypeIntoCell(site, 810, c.row, c.col, QString::fromUtf8(c.typed)), c.result);
    }
}

// --- Cell rules: what is typed, whether it stands, the message, the cell
// texts of the row after.
struct RuleCase {
    const char *name;
    int16_t mmc;
    int row;
    int col;
    const char *typed;
    bool accepted;
    QString (*message)();
    std::vector<std::pair<int, const char *>> rowAfter;   // column and its text
};

QString upTo8() { return sheet::RangeMessage(1, 8); }
QString upTo16() { return sheet::RangeMessage(1, 16); }
QString upTo2() { return sheet::RangeMessage(1, 2); }

class Rules803 : public ::testing::TestWithParam<RuleCase> {};

TEST_P(Rules803, TypedCellStandsOrIsRefused)
{
    const RuleCase &c = GetParam();
    SheetSite site{38};
    sheet::ScopedEditHooks hooks;
    hooks->pickList = [](const QStringList &, QWidget *) { return QString(); };
    LoadSiteRows(site.program(), sourceDir() + kFixture);
    LoadSiteText(site, kCardMap);
    programs::SheetSelection sel{c.mmc, 0, 0};
    programs::BuildSheet(site.env, sel);
    programs::SetDataForEachMMC(site.env, sel);
    const auto result = TypeIntoCell(site, c.mmc, c.row, c.col, QString::fromUtf8(c.typed));
    EXPECT_EQ(result, c.accepted ? sheet::CellTextResult::Accepted : sheet::CellTextResult::Refused);
    EXPECT_EQ(site.messages(), c.message ? QStringList{c.message()} : QStringList{});
    for (const auto &[col, text] : c.rowAfter)
        EXPECT_EQ(site.grdForm.textMatrix(c.row, col), QString::fromUtf8(text)) << "column " << col;
}

INSTANTIATE_TEST_SUITE_P(
    Programs, Rules803,
    ::testing::Values(
        // 803: tenant 1 or 2.
        RuleCase{"Tenant803Two", 803, 1, 2, "2", true, nullptr, {{2, "2"}}},
        RuleCase{"Tenant803Three", 803, 1, 2, "3", false, upTo2, {{2, "1"}}},
        // 807: row 2 takes 1-16 and shares its value with columns 4 and 5
        // (from columns 1-3 and 11), columns 6-10 share one value.
        RuleCase{"Row2Of807CopiesTo4And5", 807, 2, 2, "12", true, nullptr, {{2, "12"}, {4, "12"}, {5, "12"}, {3, "16"}}},
        RuleCase{"Row2Of807Column4CopiesTo5", 807, 2, 4, "9", true, nullptr, {{4, "9"}, {5, "9"}, {2, "1"}}},
        RuleCase{"Row2Of807Columns6To10", 807, 2, 7, "3", true, nullptr,
                 {{6, "3"}, {7, "3"}, {8, "3"}, {9, "3"}, {10, "3"}, {5, "2"}}},
        RuleCase{"Row2Of807Above16", 807, 2, 2, "17", false, upTo16, {{2, "1"}, {4, "2"}}},
        RuleCase{"Row3Of807Above8", 807, 3, 1, "9", false, upTo8, {{1, "2"}}},
        RuleCase{"Row3Of807NoCopy", 807, 3, 2, "8", true, nullptr, {{2, "8"}, {4, "2"}, {5, "2"}}},
        // 8071: row 11 holds one value for types 10-13.
        RuleCase{"Row11Of8071Columns11To14", 8071, 11, 12, "4", true, nullptr,
                 {{11, "4"}, {12, "4"}, {13, "4"}, {14, "4"}, {10, "3"}}}),
    [](const ::testing::TestParamInfo<RuleCase> &info) { return std::string(info.param.name); });

} // namespace
