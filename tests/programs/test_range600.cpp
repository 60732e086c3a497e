// Programs 600-609, 6000, 6011 and 6031: the load-and-save property on a
// fully populated site, every program on a new site file, and what a save
// stores for edited, blank and unreadable cells.
#include "rangetest.h"

#include "programs/dispatch.h"
#include "programs/mmc600.h"
#include "sheet/edit/celledit.h"
#include "sheet/edit/checks.h"
#include "sheet/edit/editcontext.h"

#include "core/language.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

bool InRange600(int mmc) { return (mmc >= 600 && mmc <= 609) || mmc == 6000 || mmc == 6011 || mmc == 6031; }

TEST(ProgramRange600, LoadedAndSavedUnchangedLeavesEveryTable)
{
    SheetSite site{38};
    LoadSiteRows(site.program(), sourceDir() + QStringLiteral("/tests/programs/roundtrip_600.dbt"));
    const auto list = TreePrograms(site.layout(), InRange600);
    EXPECT_EQ(list.size(), 9u);   // 600-609 but 602; 6000, 6011 and 6031 belong to the small systems
    ExpectSavedUnchanged(site, list);
}

TEST(ProgramRange600, OpensLaidOutAndSavesOnANewSiteFile)
{
    SheetSite site{38};
    ExpectOpensOnNewFile(site, InRange600);
}

// --- What a save stores.  The site: stations 200 (port 0), 201 (port 1),
// 216 (port 16) in tenant 1 and 300, 301 in tenant 2; station group pilots
// of groups 0 and 1; trunk group pilots of groups 0 and 2.

const char *const kPorts =
    "0|59|200|300\n1|59|201|301\n16|19|216|\\N\n"
    "148|102|500|600\n149|102|501|\\N\n158|103|700|800\n160|103|702|\\N\n"
    // Pilots of group 3 on system kind 5 and group 1 on kind 10.
    "931|102|503|\\N\n183|102|504|\\N";

QString row601(int tenant, int group, const QString &head, const QString &members, const QString &tail)
{
    QStringList m = members.isEmpty() ? QStringList{} : members.split(u'|');
    while (m.size() < 48)
        m << QStringLiteral("-32768");
    return QStringLiteral("%1|%2|%3|-32768|%4|%5").arg(tenant).arg(group).arg(head, m.join(u'|'), tail);
}

QString row603(int tenant, int group, const QString &members, int code)
{
    QStringList m = members.isEmpty() ? QStringList{} : members.split(u'|');
    while (m.size() < 99)
        m << QStringLiteral("-32768");
    return QStringLiteral("%1|%2|%3|%4|0").arg(tenant).arg(group).arg(m.join(u'|')).arg(code);
}

struct SaveCase {
    const char *name;
    int16_t kind;
    int16_t version;
    int16_t mmc;
    int16_t tenant;           // 0 or 1
    QString table;            // the table checked
    QString stored;           // its rows before ("\n" between rows)
    QStringList typed;        // "row|col|text"
    QString saved;            // its rows after
};

const std::vector<SaveCase> &saveCases()
{
    static const std::vector<SaveCase> cases = {
        // 600 on the small systems: the loader and the saver agree on the
        // tenant's record, so what was saved is shown and saved back.
        {"List600Kind18KeepsTheTenantsRecord", 18, 375, 600, 1, "600",
         "0|1|-32768|-32768|-32768|-32768|0\n1|0|16|16|16|16|1", {"1|1|201"},
         "0|1|-32768|-32768|-32768|-32768|0\n1|0|16|16|16|16|1"},
        {"List600Kind18StoresTheEntry", 18, 375, 600, 0, "600", "0|1|-32768|-32768|-32768|-32768|0", {"2|1|216"},
         "0|16|-32768|-32768|-32768|-32768|0"},
        // 600: a blank entry is none, an unknown number keeps the port.
        {"List600BlankIsNone", 38, 375, 600, 0, "600", "0|1|16|0|0|0|0", {"1|1|"},
         "-32768|1|16|0|0|0|0"},
        {"List600UnknownKeeps", 38, 375, 600, 0, "600", "0|1|16|0|0|0|0", {"2|1|999"}, "0|1|16|0|0|0|0"},
        // 601: the group of a column is its pilot less the base of the
        // system kind, in the loader and in the saver alike.
        {"Group601Kind5ColumnIsGroup3", 5, 375, 601, 0, "601", "", {"2|1|Night"},
         row601(0, 3, "0|0|0|35", "", "Night|0|0|\\N|0|\\N|0|\\N|\\N")},
        // 601: a blank number stores 0, an unknown item text keeps the code.
        {"Group601BlankNumberStoresZero", 38, 375, 601, 0, "601",
         row601(0, 1, "1|10|3|35", "", "|0|0|0|0|0|0|0|0"), {"5|2|"},
         row601(0, 1, "1|10|0|35", "", "|0|0|0|0|0|0|0|0")},
        {"Group601UnknownTypeKeeps", 38, 375, 601, 0, "601",
         row601(0, 1, "1|10|3|35", "", "|0|0|0|0|0|0|0|0"), {"3|2|Nothing"},
         row601(0, 1, "1|10|3|35", "", "|0|0|0|0|0|0|0|0")},
        // 601: field 58 follows row 10 on the versions the loader shows it
        // there (122 to 374), not only up to 174.
        {"Group601Field58FromRow10AtVersion300", 10, 300, 601, 0, "601",
         row601(0, 1, "1|10|3|35", "", "|0|0|0|0|0|0|0|0"), {"10|1|On"},
         row601(0, 1, "1|10|3|35", "", "|0|0|1|0|0|0|0|0")},
        // 601: members are compacted when edited; kept as stored otherwise.
        {"Group601MembersCompactedWhenEdited", 38, 375, 601, 0, "601",
         row601(0, 0, "1|10|3|35", "0|-32768|1", "|0|0|0|0|0|0|0|0"), {"36|1|216"},
         row601(0, 0, "1|10|3|35", "0|1|16", "|0|0|0|0|0|0|0|0")},
        {"Group601MembersWithAGapKept", 38, 375, 601, 0, "601",
         row601(0, 0, "1|10|3|35", "0|-32768|1", "|0|0|0|0|0|0|0|0"), {"2|1|Sales"},
         row601(0, 0, "1|10|3|35", "0|-32768|1", "Sales|0|0|0|0|0|0|0|0")},
        // 603: groups no column shows survive a save.
        {"Trunk603GroupsNotShownKept", 38, 375, 603, 1, "603",
         row603(0, 0, "0|1", 1) + u'\n' + row603(1, 0, "0", 1) + u'\n' + row603(1, 2, "1", 2), {"4|1|301"},
         row603(0, 0, "0|1", 1) + u'\n' + row603(1, 0, "0|1", 1) + u'\n' + row603(1, 2, "1", 2)},
        {"Trunk603UnknownCodeKeeps", 38, 375, 603, 0, "603", row603(0, 0, "", 2), {"2|1|Nowhere"},
         row603(0, 0, "", 2)},
        // 605: the zone of a column is its header.
        {"Zone605StoresUnderItsHeader", 38, 375, 605, 0, "605", "",
         {"2|2|200", "4|2|216"},
         "0|5|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768\n"
         "0|6|0|16|-32768|-32768|-32768|-32768|-32768|-32768\n"
         "0|7|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768\n"
         "0|8|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768"},
        // 607: a blank first value stores 61, a record of a group that is not
        // listed is kept.
        {"Options607BlankStores61", 38, 375, 607, 0, "607",
         "0|1|4|5|6|7|-32768|0|1|1|1|0|0|-32768|0|1|1|0|1|1|0|0|-32768|-32768\n"
         "0|7|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1",
         {"2|2|", "2|5|#"},
         "0|1|61|5|6|11|-32768|0|1|1|1|0|0|-32768|0|1|1|0|1|1|0|0|-32768|-32768\n"
         "0|7|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1"},
        {"Options607PCodeAndSpecial", 38, 375, 607, 0, "607",
         "0|1|4|5|6|7|-32768|0|1|1|1|0|0|-32768|0|1|1|0|1|1|0|0|-32768|-32768",
         {"2|6|P-Code", "2|7|P12", "2|13|Special", "2|22|5"},
         "0|1|4|5|6|7|11|6|1|1|1|0|0|2000|0|1|1|0|1|1|0|0|4|-32768"},
        // 609: a word keeps the value; a blank stores 0.
        {"Value609WordKeeps", 38, 375, 609, 0, "609", "0|7\n1|8", {"1|2|many", "2|2|"}, "0|7\n1|0"},
    };
    return cases;
}

class Saves600 : public ::testing::TestWithParam<SaveCase> {};

TEST_P(Saves600, SaveStoresWhatTheSheetShows)
{
    const SaveCase &c = GetParam();
    SheetSite site{c.kind, c.version};
    AddRows(site.program(), QStringLiteral("724"), QString::fromUtf8(kPorts));
    if (c.mmc == 607)   // the type-2 groups the options sheet lists
        AddRows(site.program(), QStringLiteral("601"), row601(0, 1, "2|10|0|35", "", "|0|0|0|0|0|0|0|0"));
    if (!c.stored.isEmpty())
        AddRows(site.program(), c.table, c.stored);
    programs::SheetSelection sel{c.mmc, c.tenant, 0};
    programs::BuildSheet(site.env, sel);
    for (const QString &line : c.typed) {
        const QStringList p = line.split(u'|');
        site.grdForm.setTextMatrix(p[0].toInt(), p[1].toInt(), p.mid(2).join(u'|'));
    }
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    // Rows the save added for the sheet's other groups or ports are not the
    // case's concern.
    const QStringList expected = c.saved.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(site.rowsOf(site.program(), c.table).mid(0, expected.size()), expected);
}

INSTANTIATE_TEST_SUITE_P(Cells, Saves600, ::testing::ValuesIn(saveCases()),
                         [](const ::testing::TestParamInfo<SaveCase> &info) { return std::string(info.param.name); });

// --- 606 carries the new sizes into the ports' lists (105) and the system
// list (705) in the same save, and touches neither for what did not change.

struct Blocks606Case {
    const char *name;
    QString blocks705;         // table 705 before
    QStringList typed;         // "row|col|text"; "group|text" sets the selector
    QString saved606, saved105, saved705;
};

class Blocks606 : public ::testing::TestWithParam<Blocks606Case> {};

TEST_P(Blocks606, SizesTravelWithTheSave)
{
    const Blocks606Case &c = GetParam();
    SheetSite site{38};
    AddRows(site.program(), QStringLiteral("724"), QStringLiteral("0|59|200|\\N\n1|59|201|\\N"));
    AddRows(site.program(), QStringLiteral("606"), QStringLiteral("0|2\n9999|5"));
    AddRows(site.program(), QStringLiteral("105"), QStringLiteral("0|20|0|A|-32768|1\n0|20|1|B|-32768|2\n1|7|0|C|-32768|3"));
    if (!c.blocks705.isEmpty())
        AddRows(site.program(), QStringLiteral("705"), c.blocks705);
    programs::SheetSelection sel{606, 0, 0};
    programs::BuildSheet(site.env, sel);
    EXPECT_EQ(site.env.cboGroup.text(), QStringLiteral("5"));
    for (const QString &line : c.typed) {
        const QStringList p = line.split(u'|');
        if (p[0] == QLatin1String("group"))
            site.env.cboGroup.setText(p[1]);
        else
            site.grdForm.setTextMatrix(site.grdForm.findRow(p[0], -1, 0), p[1].toInt(), p[2]);
    }
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("606")), c.saved606.split(u'\n'));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("105")), c.saved105.split(u'\n'));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("705")), c.saved705.split(u'\n', Qt::SkipEmptyParts));
}

const Blocks606Case kBlocksCases[] = {
    {"UnchangedWritesNothing", "50|50|0|x|y", {}, "0|2\n9999|5", "0|20|0|A|-32768|1\n0|20|1|B|-32768|2\n1|7|0|C|-32768|3",
     "50|50|0|x|y"},
    // Port 1 has no record: it gets one, and its list follows.
    {"PortValueSizesItsList", "", {"0|3|4", "1|3|3"}, "0|4\n9999|5\n1|3",
     "0|40|0|A|-32768|1\n0|40|1|B|-32768|2\n1|30|0|C|-32768|3", ""},
    {"SystemBlocksSizeEveryEntry", "50|50|0|x|y\n50|51|-32768|\\N|\\N", {"group|30"}, "0|2\n9999|30",
     "0|20|0|A|-32768|1\n0|20|1|B|-32768|2\n1|7|0|C|-32768|3", "300|50|0|x|y\n300|51|-32768|\\N|\\N"},
    {"EmptySystemListGetsAPlaceholder", "", {"group|3"}, "0|2\n9999|3",
     "0|20|0|A|-32768|1\n0|20|1|B|-32768|2\n1|7|0|C|-32768|3", "30|500|-32768|\\N|\\N"},
    {"WordInTheSelectorKeeps", "50|50|0|x|y", {"group|many"}, "0|2\n9999|5",
     "0|20|0|A|-32768|1\n0|20|1|B|-32768|2\n1|7|0|C|-32768|3", "50|50|0|x|y"},
};

INSTANTIATE_TEST_SUITE_P(Save, Blocks606, ::testing::ValuesIn(kBlocksCases),
                         [](const ::testing::TestParamInfo<Blocks606Case> &info) { return std::string(info.param.name); });

// 606 writes 606, 105 and 705 in one save: when the write to 705 fails,
// nothing of the save stays and the user is told.
TEST(Save606, AFailedWriteLeavesEveryTable)
{
    SheetSite site{38};
    AddRows(site.program(), QStringLiteral("724"), QStringLiteral("0|59|200|\\N"));
    AddRows(site.program(), QStringLiteral("606"), QStringLiteral("0|2\n9999|5"));
    AddRows(site.program(), QStringLiteral("105"), QStringLiteral("0|20|0|A|-32768|1"));
    site.program().execute(QStringLiteral("DROP TABLE [705]"));
    programs::SheetSelection sel{606, 0, 0};
    programs::BuildSheet(site.env, sel);
    site.grdForm.setTextMatrix(1, 3, QStringLiteral("4"));
    site.env.cboGroup.setText(QStringLiteral("7"));
    site.dialogs->messages.clear();
    EXPECT_FALSE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_FALSE(site.messages().isEmpty());
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("606")), (QStringList{"0|2", "9999|5"}));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("105")), QStringList{"0|20|0|A|-32768|1"});
}

// 600 shows a station number as the map holds it, blanks included, and a
// save of that cell keeps the port.
TEST(List600, StationShownAsStored)
{
    SheetSite site{38};
    AddRows(site.program(), QStringLiteral("724"), QStringLiteral("0|59| 20 |\\N"));
    AddRows(site.program(), QStringLiteral("600"), QStringLiteral("0|-32768|-32768|-32768|-32768|-32768|0"));
    programs::SheetSelection sel{600, 0, 0};
    programs::BuildSheet(site.env, sel);
    EXPECT_EQ(site.grdForm.textMatrix(1, 1), QStringLiteral(" 20 "));
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("600")),
              QStringList{QStringLiteral("0|-32768|-32768|-32768|-32768|-32768|0")});
}

// The trunk group base of each system family.
TEST(TrunkGroups603, BaseOfEachKind)
{
    const std::pair<int16_t, int16_t> cases[] = {{1, 326}, {8, 978}, {9, 202}, {17, 48}, {21, 49},
                                                 {30, 712}, {37, 1592}, {38, 158}, {25, -1}};
    for (const auto &[kind, base] : cases)
        EXPECT_EQ(programs::TrunkGroupBase(kind), base) << kind;
}

// The code of a trunk group takes one of the program's item texts, and its
// cell offers them as its list (the members' value list is not its list).
TEST(TrunkGroups603, CodeRowOffersTheItemTexts)
{
    struct Case {
        int16_t mmc;
        int16_t kind;
        int pilot;   // the port of trunk group 0
    };
    for (const Case &c : {Case{603, 38, 158}, Case{6031, 17, 48}}) {
        SCOPED_TRACE(c.mmc);
        SheetSite site{c.kind};
        AddRows(site.program(), QStringLiteral("724"), QStringLiteral("%1|103|700|\\N").arg(c.pilot));
        OpenProgram(site, c.mmc);
        ASSERT_GT(site.grdForm.cols(), site.grdForm.fixedCols());
        const int col = site.grdForm.fixedCols();
        ASSERT_EQ(site.grdForm.textMatrix(2, col), QStringLiteral("Sequential"));
        sheet::EditContext edit;
        edit.env = &site.env;
        edit.mmc = c.mmc;
        sheet::BeforeCellEdit(edit, 2, col);
        EXPECT_EQ(grid::SheetGrid::parseComboList(site.grdForm.comboList()).entries,
                  (QStringList{QStringLiteral("Sequential"), QStringLiteral("Circular"), QStringLiteral("Random")}));
        EXPECT_EQ(TypeIntoCell(site, c.mmc, 2, col, QStringLiteral("Circular")), sheet::CellTextResult::Accepted);
        EXPECT_EQ(site.grdForm.textMatrix(2, col), QStringLiteral("Circular"));
    }
}

// 609 without a card-map query on the site: the message, no rows.
TEST(Values609, KindWithoutCardMapShowsTheMessage)
{
    SheetSite site{17};
    programs::SheetSelection sel{609, 0, 0};
    programs::BuildSheet(site.env, sel);
    ASSERT_FALSE(site.messages().isEmpty());
    EXPECT_EQ(site.messages().first(), app::GetLangText(2247));
}

// 609 with an empty table shows its rows off line only when the card map
// holds a card, and never on line.
TEST(Values609, EmptyTableFollowsTheCardMapAndTheLink)
{
    struct Case {
        bool cards;
        bool onLine;
        int dataRows;
    };
    for (const Case &c : {Case{false, false, 0}, Case{true, false, 1}, Case{true, true, 0}}) {
        SheetSite site{38};
        AddRows(site.program(), QStringLiteral("724"), QStringLiteral("0|59|200|\\N"));
        site.program().execute(QStringLiteral("DELETE FROM [999]"));
        if (c.cards)
            AddRows(site.program(), QStringLiteral("999"), QStringLiteral("0|1|41"));
        site.st->OnLine = c.onLine;
        programs::SheetSelection sel{609, 0, 0};
        programs::BuildSheet(site.env, sel);
        EXPECT_EQ(site.grdForm.rows() - site.grdForm.fixedRows(), c.dataRows) << c.cards << c.onLine;
        site.st->OnLine = false;
    }
}

// --- The cell rules: edits and their outcomes.  The site: station group 0
// (a UCD group with members 200, 216 and, as member 21, 294; on kinds 17
// and 18 the same group in 6011), trunk group 0 with trunk 640, ports 0, 1,
// 16 and 94 with their blocks and values.

struct RuleCase {
    const char *name;
    int16_t kind;
    int16_t mmc;
    int row;                 // 0: the row of station `rowStation` in column 1
    const char *rowStation;
    int col;
    const char *typed;
    bool accepted;
    const char *message;     // "range a b", "dup", "2039" or "" (none)
    QStringList after;       // "row|col|text" cells after the edit
};

const std::vector<RuleCase> &ruleCases()
{
    static const std::vector<RuleCase> cases = {
        // 601: the type sets the option row; on kind 38 the unconditional
        // option clears the type and members 9 to 20.  (Group 0's type list
        // offers no type 4: group 1, without a record, takes it.)
        {"Group601TypeFourSetsTheOption", 38, 601, 3, nullptr, 2, "Voice Mail", true, "", {"3|2|Voice Mail", "4|2|None"}},
        {"Group601OtherTypeLeavesTheOption", 38, 601, 3, nullptr, 1, "UCD", true, "", {"4|1|Next"}},
        {"Group601UnconditionClears", 38, 601, 4, nullptr, 1, "Uncondition", true, "",
         {"3|1|Linear", "40|1|", "51|1|", "52|1|294"}},
        // 601: a member stands once per group; rows above 32 do not count.
        {"Group601MemberTwiceRefused", 38, 601, 34, nullptr, 1, "216", false, "dup", {"34|1|"}},
        {"Group601NewMemberStands", 38, 601, 34, nullptr, 1, "201", true, "", {"34|1|201"}},
        // 603: a member stands once per group.
        {"Trunk603MemberTwiceRefused", 38, 603, 4, nullptr, 1, "640", false, "dup", {"4|1|"}},
        {"Trunk603NewMemberStands", 38, 603, 4, nullptr, 1, "641", true, "", {"4|1|641"}},
        // 606: 0 to 5 a port, and the total of the system's blocks (94), the
        // other rows (2, 1 and port 94's default 1) and the unlisted port 90
        // (1) within 100 on kind 38.
        {"Blocks606AboveFive", 38, 606, 0, "216", 3, "6", false, "range 0 5", {}},
        {"Blocks606AboveTheTotal", 38, 606, 0, "216", 3, "2", false, "range 0 1", {}},
        {"Blocks606WithinTheTotal", 38, 606, 0, "216", 3, "1", true, "", {}},
        // 608: steps of ten up to 50, all ports within 2000.
        {"Value608NotAMultipleOfTen", 38, 608, 0, "216", 2, "35", false, "2039", {}},
        {"Value608AboveFifty", 38, 608, 0, "216", 2, "60", false, "range 0 50", {}},
        {"Value608Stands", 38, 608, 0, "216", 2, "40", true, "", {}},
        {"Value609NotAMultipleOfTen", 38, 609, 0, "216", 2, "15", false, "2039", {}},
        // 6011 (kinds 17 and 18): type 4 (offered to group 3) sets the
        // option, another type leaves it; two numbers of 0 to 250; a member
        // stands once per group.
        {"Group6011OtherTypeLeavesTheOption", 17, 6011, 3, nullptr, 1, "Circular", true, "", {"3|1|Circular", "4|1|Next"}},
        {"Group6011TypeFourSetsTheOption", 17, 6011, 3, nullptr, 2, "Voice Mail", true, "", {"3|2|Voice Mail", "4|2|None"}},
        {"Group6011NumberAbove250", 17, 6011, 5, nullptr, 1, "251", false, "range 0 250", {"5|1|0"}},
        {"Group6011MemberTwiceRefused", 17, 6011, 10, nullptr, 1, "216", false, "dup", {"10|1|"}},
        {"Group6011NewMemberStands", 17, 6011, 10, nullptr, 1, "201", true, "", {"10|1|201"}},
    };
    return cases;
}

class Rules600 : public ::testing::TestWithParam<RuleCase> {};

TEST_P(Rules600, EditOutcome)
{
    const RuleCase &c = GetParam();
    SheetSite site{c.kind};
    AddRows(site.program(), QStringLiteral("724"),
            QStringLiteral("0|59|200|\\N\n1|59|201|\\N\n16|19|216|\\N\n94|65|294|\\N\n40|5|640|\\N\n41|5|641|\\N\n"
                           "148|102|500|\\N\n149|102|501|\\N\n158|103|700|\\N\n90|59||\n32|102|503|\\N\n35|102|505|\\N"));
    QStringList members{QStringLiteral("0"), QStringLiteral("16")};
    while (members.size() < 48)
        members << QStringLiteral("-32768");
    members[20] = QStringLiteral("94");   // member 21, row 52
    AddRows(site.program(), QStringLiteral("601"),
            QStringLiteral("0|0|2|1|0|35|-32768|%1||0|0|0|0|0|0|0|0").arg(members.join(u'|')));
    QStringList trunks{QStringLiteral("40")};
    while (trunks.size() < 99)
        trunks << QStringLiteral("-32768");
    AddRows(site.program(), QStringLiteral("603"), QStringLiteral("0|0|%1|0|0").arg(trunks.join(u'|')));
    AddRows(site.program(), QStringLiteral("6011"),
            QStringLiteral("0|0|2|1|0|35|-32768|0|16|-32768|-32768|-32768|-32768|-32768|-32768|Desk\n"
                           "0|3|1|1|0|35|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|Pool"));
    AddRows(site.program(), QStringLiteral("606"), QStringLiteral("0|2\n1|1\n16|0\n90|1\n9999|94"));
    AddRows(site.program(), QStringLiteral("608"), QStringLiteral("0|1000\n1|960\n16|0"));
    AddRows(site.program(), QStringLiteral("609"), QStringLiteral("0|10\n16|0"));
    OpenProgram(site, c.mmc);
    const int row = c.rowStation ? site.grdForm.findRow(QString::fromUtf8(c.rowStation), -1, 1) : c.row;
    ASSERT_GT(row, 0);
    const auto result = TypeIntoCell(site, c.mmc, row, c.col, QString::fromUtf8(c.typed));
    EXPECT_EQ(result, c.accepted ? sheet::CellTextResult::Accepted : sheet::CellTextResult::Refused);
    const QString m = QString::fromUtf8(c.message);
    QStringList expected;
    if (m == QLatin1String("dup"))
        expected << app::GetLangText(2038);
    else if (m == QLatin1String("2039"))
        expected << app::GetLangText(2039);
    else if (m.startsWith(QLatin1String("range ")))
        expected << sheet::RangeMessage(m.split(u' ')[1].toInt(), m.split(u' ')[2].toInt());
    EXPECT_EQ(site.messages(), expected);
    for (const QString &cell : c.after) {
        const QStringList p = cell.split(u'|');
        EXPECT_EQ(site.grdForm.textMatrix(p[0].toInt(), p[1].toInt()), p[2]) << cell.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cells, Rules600, ::testing::ValuesIn(ruleCases()),
                         [](const ::testing::TestParamInfo<RuleCase> &info) { return std::string(info.param.name); });

} // namespace
