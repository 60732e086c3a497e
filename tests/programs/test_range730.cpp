// Programs 730-749: the load-and-save property on a fully populated site,
// every built program on a new site file, and what a save stores for blank,
// unknown and unshown values.
#include "rangetest.h"

#include "programs/dispatch.h"
#include "sheet/edit/celledit.h"
#include "sheet/edit/editcontext.h"
#include "sheet/edit/edithooks.h"

#include "core/language.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

// The programs of the range written so far.
bool Built730(int mmc) { return (mmc >= 730 && mmc <= 737) || mmc == 735 || (mmc >= 740 && mmc <= 749 && mmc != 742); }

TEST(ProgramRange730, LoadedAndSavedUnchangedLeavesEveryTable)
{
    SheetSite site{38};
    LoadSiteRows(site.program(), sourceDir() + QStringLiteral("/tests/programs/roundtrip_730.dbt"));
    const auto list = TreePrograms(site.layout(), Built730);
    EXPECT_EQ(list, (std::vector<int16_t>{730, 731, 732, 733, 734, 735, 736, 737, 740, 741, 743, 744, 745, 746, 747, 748, 749}));
    ExpectSavedUnchanged(site, list);
}

TEST(ProgramRange730, OpensLaidOutAndSavesOnANewSiteFile)
{
    SheetSite site{38};
    ExpectOpensOnNewFile(site, Built730);
}

// --- What a save stores: a blank cell what the program stores for blank, a
// text the field cannot take the stored value, rows the sheet does not show
// what the table held.

// Ports 1 and 2 carry station numbers 201 and 202 in tenant 1, port 3 only
// 303 in tenant 2; port 9 has no number at all.
const char *const kPorts = "1|59|201|301\n2|59|202|\\N\n3|65|\\N|303\n9|59|\\N|\\N";

struct MendCase {
    const char *name;
    int16_t mmc;
    int16_t tenant;         // 0 or 1
    int16_t version;        // the site's file version; 0: the new file's
    const char *stored;     // the table's rows before ("\n" between rows)
    const char *typed;      // "row|col|text" edits, "\n" between them; empty: none
    const char *saved;      // the table's rows after
};

const MendCase kMendCases[] = {
    // 731: a stored slot shows marked, so an unchanged save keeps the table;
    // unmarking removes that slot; marking again keeps it once.
    {"Slot731UnchangedKeeps", 731, 0, 0, "0|0\n1|2", "", "0|0\n1|2"},
    {"Slot731UnmarkRemoves", 731, 0, 0, "0|0\n1|2", "1|3|Unmarked", "1|2"},
    {"Slot731UnknownStateKeeps", 731, 0, 0, "0|0\n1|2", "1|3|Maybe", "0|0\n1|2"},
    // 730: emptying every name leaves the tenant's placeholder entry; the
    // other tenant's entries stay; a number beyond a byte keeps the stored one.
    {"Entry730EmptiedLeavesPlaceholder", 730, 0, 0, "0|0|Alpha|4\n0|1|Other|2", "1|1|", "0|1|Other|2\n0|0|\\N|255"},
    {"Entry730BlankNumberStoresNone", 730, 0, 0, "0|0|Alpha|4", "1|2|", "0|0|Alpha|255"},
    // 734: a blank value is none; each table without a record is added with
    // its own number as its first value (the number its row showed).
    {"Table734BlankStoresNone", 734, 0, 0, "0|0|1|1|1|1|1", "2|3|",
     "0|0|1|1|255|1|1\n0|1|1|255|255|255|255\n0|2|2|255|255|255|255\n0|3|3|255|255|255|255\n0|4|4|255|255|255|255\n0|5|5|255|255|255|255\n0|6|6|255|255|255|255\n0|7|7|255|255|255|255\n0|8|8|255|255|255|255\n0|9|9|255|255|255|255"},
    // 735: keyed by port and tenant; the other tenant's records and ports
    // the sheet does not list stay (a listed port without a record gets one
    // with none); blank is none; a number beyond 255 or a word keeps the
    // stored value.
    {"Value735KeyedByPortAndTenant", 735, 1, 0, "1|0|4\n1|1|4\n9|1|2", "1|2|3", "1|0|4\n1|1|2\n9|1|2\n3|1|255"},
    {"Value735BlankStoresNone", 735, 0, 0, "1|0|4\n2|0|0", "1|2|", "1|0|255\n2|0|0"},
    {"Value735BeyondAByteKeeps", 735, 0, 0, "1|0|4\n2|0|0", "1|2|300", "1|0|4\n2|0|0"},
    {"Value735WordKeeps", 735, 0, 0, "1|0|4\n2|0|0", "1|2|many", "1|0|4\n2|0|0"},
    {"Value735UnsetLeftAloneStaysUnset", 735, 0, 0, "1|0|\\N\n2|0|255", "", "1|0|\\N\n2|0|255"},
    // 743: a station of the tenant stores its port; the second tenant reads
    // its own numbers; an unknown station keeps the port; blank is none; a
    // code text no item has keeps the code; an unshown port value stays.
    {"Link743StationStoresItsPort", 743, 0, 0, "1|-32768|-32768|0\n2|1|1|0", "1|2|202", "1|2|-32768|0\n2|1|1|0"},
    {"Link743SecondTenantNumbers", 743, 1, 0, "1|-32768|-32768|0\n3|1|1|0", "1|2|303", "1|3|-32768|0\n3|1|1|0"},
    {"Link743UnknownStationKeeps", 743, 0, 0, "1|2|2|0\n2|1|1|0", "1|2|999", "1|2|2|0\n2|1|1|0"},
    {"Link743BlankStoresNone", 743, 0, 0, "1|2|2|0\n2|1|1|0", "1|3|", "1|2|-32768|0\n2|1|1|0"},
    {"Link743UnknownCodeKeeps", 743, 0, 0, "1|2|2|7\n2|1|1|0", "1|4|Maybe", "1|2|2|7\n2|1|1|0"},
    {"Link743PortWithoutNumberKept", 743, 0, 0, "1|9|9|0\n2|1|1|0", "", "1|9|9|0\n2|1|1|0"},
    // 743 has no tenant column: a record of a port no sheet lists stays.
    {"Link743UnlistedPortKept", 743, 0, 0, "9|1|2|1\n1|2|2|0\n2|1|1|0", "1|4|On", "9|1|2|1\n1|2|2|1\n2|1|1|0"},
    // 748: 5000 higher from version 304; below 5000, 255 and beyond, or a
    // word keep the stored number; blank is none at any version.
    {"Number748From304", 748, 0, 304, "1|12\n2|0", "1|2|5020", "1|20\n2|0"},
    {"Number748Before304", 748, 0, 303, "1|12\n2|0", "1|2|20", "1|20\n2|0"},
    {"Number748Below5000Keeps", 748, 0, 304, "1|12\n2|0", "1|2|4999", "1|12\n2|0"},
    {"Number748NoneBeyondKeeps", 748, 0, 304, "1|12\n2|0", "1|2|5255", "1|12\n2|0"},
    {"Number748BlankStoresNone", 748, 0, 303, "1|12\n2|0", "1|2|", "1|255\n2|0"},
    // 749: blank stores 0; an unknown text keeps the code; an unset code
    // shown as code 0's text and left alone stays unset.
    {"Code749BlankStoresZero", 749, 0, 0, "1|1\n2|1", "1|2|", "1|0\n2|1"},
    {"Code749UnknownKeeps", 749, 0, 0, "1|1\n2|1", "1|2|Maybe", "1|1\n2|1"},
    {"Code749UnsetLeftAloneStaysUnset", 749, 0, 0, "1|255\n2|\\N", "", "1|255\n2|\\N"},
    // 740: the loaded state saved unchanged keeps the record; code 1's text
    // leaves one record with flag 1.
    {"State740UnchangedKeeps", 740, 0, 0, "1", "", "1"},
    {"State740RewriteLeavesOne", 740, 0, 0, "7\n1", "1|0|Rewrite", "1"},
    {"State740UnknownTextKeeps", 740, 0, 0, "7", "1|0|Maybe", "7"},
    // 744: only the tenant's record; a blank stores 0, an unknown text keeps.
    {"Codes744BlankAndUnknown", 744, 1, 0, "0|1|1|1|1|1|1\n1|1|1|1|1|1|1", "1|0|\n1|1|Maybe",
     "0|1|1|1|1|1|1\n1|0|1|1|1|1|1"},
    // 745: the first tenant's numbers on either tenant's sheet; a blank is
    // no port, a number of the second tenant only keeps the port.
    {"Port745FirstTenantOnSecondSheet", 745, 1, 0, "2", "1|0|201", "1"},
    {"Port745BlankStoresNone", 745, 0, 0, "2", "1|0|", "-32768"},
    {"Port745SecondTenantNumberKeeps", 745, 0, 0, "2", "1|0|303", "2"},
    // 746: a stored 2 or 255 stays on an unchanged save; blank stores 0.
    {"Switch746UnchangedKeepsTwoAnd255", 746, 0, 0, "0|2\n1|255", "", "0|2\n1|255"},
    {"Switch746BlankStoresZero", 746, 0, 0, "0|2\n1|255", "1|0|", "0|0\n1|255"},
    {"Switch746OnStoresOne", 746, 1, 0, "0|2\n1|255", "1|0|On", "0|2\n1|1"},
    // 747: a blank stores 99; a word or a number beyond a byte keeps it.
    {"Number747BlankStores99", 747, 0, 0, "0|12", "1|0|", "0|99"},
    {"Number747WordKeeps", 747, 0, 0, "0|12", "1|0|many", "0|12"},
    {"Number747BeyondAByteKeeps", 747, 0, 0, "0|12", "1|0|255", "0|12"},
    {"Number747UnsetLeftAloneStaysUnset", 747, 0, 0, "0|\\N\n1|255", "", "0|\\N\n1|255"},
};

class Mends730 : public ::testing::TestWithParam<MendCase> {};

TEST_P(Mends730, SaveStoresWhatTheSheetShows)
{
    const MendCase &c = GetParam();
    SheetSite site{38, c.version ? c.version : int16_t(375)};
    AddRows(site.program(), QStringLiteral("724"), QString::fromUtf8(kPorts));
    AddRows(site.program(), QString::number(c.mmc), QString::fromUtf8(c.stored));
    programs::SheetSelection sel{c.mmc, c.tenant, 0};
    programs::BuildSheet(site.env, sel);
    for (const QString &edit : QString::fromUtf8(c.typed).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList p = edit.split(u'|');
        site.grdForm.setTextMatrix(p[0].toInt(), p[1].toInt(), p.mid(2).join(u'|'));
    }
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_EQ(site.rowsOf(site.program(), QString::number(c.mmc)), QString::fromUtf8(c.saved).split(u'\n'));
}

// 740 on an empty table: no row, and the save writes nothing.
TEST(ProgramRange730, State740EmptyTableHasNoRowAndSavesNothing)
{
    SheetSite site{38};
    programs::SheetSelection sel{740, 0, 0};
    programs::BuildSheet(site.env, sel);
    EXPECT_EQ(site.grdForm.rows(), site.grdForm.fixedRows());
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_TRUE(site.rowsOf(site.program(), QStringLiteral("740")).isEmpty());
}

// 736 lists the cards whose circuit carries device 15, on a kind with a
// circuit offset (21: layout rows of family 6, the card's first port + 3);
// a card without a layout row is left out.  The save is keyed: a record of a
// card not listed stays.
TEST(ProgramRange730, Card736ListsCardsWithDevice15AndSavesKeyed)
{
    SheetSite site{21};
    site.layout().execute(QStringLiteral("INSERT INTO port_info (syskind, cabinet, slot, type, start, end) "
                                         "VALUES (6, 0, 3, 1, 40, 47), (6, 0, 6, 1, 48, 55)"));
    LoadSiteText(site, "append 999\nrows\n0|3|38\n0|4|38\n0|6|38\n0|7|5\nend\n"
                       "append 9991\nrows\n43|15|0|3|3\n51|14|0|6|3\nend\n"
                       "append 736\nrows\n0|3|2\n5|5|7\nend\n");
    OpenProgram(site, 736);
    EXPECT_EQ(GridLines(site.grdForm), (QStringList{"Cabinet|Slot|Number", "1|4|3"}));
    site.grdForm.setTextMatrix(1, 2, QString());
    programs::SheetSelection sel{736, 0, 0};
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("736")), (QStringList{"0|3|255", "5|5|7"}));
}

// 737 shows levels as numbers for country 1 on kinds up to 16: a card
// without a record shows 1 and 1 and is saved with 0 and 0; a blank keeps.
TEST(ProgramRange730, Card737NumbersForCountry1)
{
    SheetSite site{5};
    site.st->CountryCode = 1;
    LoadSiteText(site, "append 999\nrows\n1|0|5\n0|2|5\n0|4|38\nend\n"
                       "append 737\nrows\n1|0|0|255\nend\n");
    OpenProgram(site, 737);
    EXPECT_EQ(GridLines(site.grdForm).mid(1), (QStringList{"2|1|1|256", "1|3|1|1"}));
    site.grdForm.setTextMatrix(1, 2, QStringLiteral("3"));
    site.grdForm.setTextMatrix(1, 3, QString());
    programs::SheetSelection sel{737, 0, 0};
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("737")), (QStringList{"1|0|2|255", "0|2|0|0"}));
}

// 733: a target typed sets its hidden kind; a kind that changes empties
// its target.
TEST(ProgramRange730, Plan733TargetSetsItsKindAndAKindChangeEmptiesTheTarget)
{
    SheetSite site{38};
    AddRows(site.program(), QStringLiteral("724"), QStringLiteral("1|59|201|301\n151|102|551|651"));
    sheet::ScopedEditHooks hooks;
    hooks->pickList = [](const QStringList &, QWidget *) { return QString(); };
    OpenProgram(site, 733);
    EXPECT_EQ(TypeIntoCell(site, 733, 2, 11, QStringLiteral("551")), sheet::CellTextResult::Accepted);
    EXPECT_EQ(site.grdForm.textMatrix(2, 10), QStringLiteral("Group"));
    EXPECT_EQ(TypeIntoCell(site, 733, 2, 14, QStringLiteral("p12")), sheet::CellTextResult::Accepted);
    EXPECT_EQ(site.grdForm.textMatrix(2, 13), QStringLiteral("Plan"));
    EXPECT_EQ(site.grdForm.textMatrix(2, 14), QStringLiteral("P12"));
    EXPECT_EQ(TypeIntoCell(site, 733, 2, 10, QStringLiteral("Station")), sheet::CellTextResult::Accepted);
    EXPECT_EQ(site.grdForm.textMatrix(2, 11), QString());
    programs::SheetSelection sel{733, 0, 0};
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    const QStringList rows = site.rowsOf(site.program(), QStringLiteral("733"));
    ASSERT_FALSE(rows.isEmpty());
    const QStringList plan1 = rows.first().split(u'|');
    EXPECT_EQ(plan1.mid(11, 7), (QStringList{"1", "-32768", "255", "6", "11", "255", "0"}));
}

// 733's column 22 keeps its value when cleared; a cleared kind empties its
// target with it.
TEST(ProgramRange730, Plan733ClearedCellsFollowTheirRules)
{
    SheetSite site{38};
    AddRows(site.program(), QStringLiteral("724"), QStringLiteral("1|59|201|301\n151|102|551|651"));
    sheet::ScopedEditHooks hooks;
    hooks->pickList = [](const QStringList &, QWidget *) { return QString(); };
    OpenProgram(site, 733);
    const QString kept = site.grdForm.textMatrix(2, 22);
    ASSERT_FALSE(kept.isEmpty());
    TypeIntoCell(site, 733, 2, 22, QString());
    EXPECT_EQ(site.grdForm.textMatrix(2, 22), kept);
    ASSERT_EQ(TypeIntoCell(site, 733, 2, 11, QStringLiteral("551")), sheet::CellTextResult::Accepted);
    TypeIntoCell(site, 733, 2, 10, QString());
    EXPECT_EQ(site.grdForm.textMatrix(2, 10), QString());
    EXPECT_EQ(site.grdForm.textMatrix(2, 11), QString());
}

// 733 on kinds 17-29: columns 4-7 hidden with their header texts replaced,
// and still loaded and saved.
TEST(ProgramRange730, Plan733OnKind17HidesColumnsButKeepsThem)
{
    SheetSite site{17};
    AddRows(site.program(), QStringLiteral("733"),
            QStringLiteral("0|0|0|1|2|3|4|5|6|7|8|1|-32768|255|1|-32768|255|1|-32768|255|1|-32768|5|1|255|9|10"));
    OpenProgram(site, 733);
    grid::SheetGrid &g = site.grdForm;
    for (int c : {4, 5, 6, 7, 10, 13, 16, 19, 23})
        EXPECT_EQ(g.colWidth(c), 0) << c;
    EXPECT_GT(g.colWidth(3), 0);
    EXPECT_EQ(g.textMatrix(0, 2), app::GetLangText(9227));
    EXPECT_EQ(g.textMatrix(0, 3), app::GetLangText(9227));
    EXPECT_EQ(g.textMatrix(1, 2), app::GetLangText(9222));
    EXPECT_EQ(g.textMatrix(1, 3), app::GetLangText(8342));
    EXPECT_EQ(g.textMatrix(0, 23), app::GetLangText(9228));
    EXPECT_EQ(g.textMatrix(2, 5), QStringLiteral("5"));
    g.setTextMatrix(2, 5, QStringLiteral("9"));
    programs::SheetSelection sel{733, 0, 0};
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("733")).first(),
              QStringLiteral("0|0|0|1|2|3|8|5|6|7|8|1|-32768|255|1|-32768|255|1|-32768|255|1|-32768|5|1|255|9|10"));
}

INSTANTIATE_TEST_SUITE_P(Cells, Mends730, ::testing::ValuesIn(kMendCases),
                         [](const ::testing::TestParamInfo<MendCase> &info) { return std::string(info.param.name); });

// --- The cell rules: each edit accepted or refused with its message, and
// the cell's text after it.

struct RuleCase {
    const char *name;
    int16_t mmc;
    int16_t version;        // database version of the site
    int row;
    int col;
    const char *typed;
    bool accepted;
    const char *message;    // "range a b": the range message; empty: none, or the station list offered
    const char *after;      // the cell's text after the edit
};

QString rangeMessage(int lo, int hi)
{
    return app::GetLangText(2025) + u' ' + QString::number(lo) + u' ' + app::GetLangText(2026) + u' ' +
           QString::number(hi) + app::GetLangText(2027);
}

const RuleCase kRuleCases[] = {
    {"Value735Highest", 735, 375, 1, 2, "255", true, "", "255"},
    {"Value735Zero", 735, 375, 1, 2, "0", false, "range 1 255", ""},
    {"Value735TooHigh", 735, 375, 1, 2, "256", false, "range 1 255", ""},
    // 748: from version 304 a number below 5000 never reaches the table.
    {"Number748From304", 748, 304, 1, 2, "5000", true, "", "5000"},
    {"Number748From304Below5000", 748, 304, 1, 2, "4999", false, "range 5000 5254", ""},
    {"Number748From304TooHigh", 748, 375, 1, 2, "5255", false, "range 5000 5254", ""},
    {"Number748Before304", 748, 303, 1, 2, "12", true, "", "12"},
    {"Number748Before304TooHigh", 748, 303, 1, 2, "255", false, "range 0 254", ""},
    // 743: the further ports take stations of the list.
    {"Link743Station", 743, 375, 1, 2, "202", true, "", "202"},
    {"Link743NotAStation", 743, 375, 1, 3, "4444", false, "", ""},
    {"Number747Highest", 747, 375, 1, 0, "254", true, "", "254"},
    {"Number747TooHigh", 747, 375, 1, 0, "255", false, "range 0 254", ""},
    {"Port745NotAStation", 745, 375, 1, 0, "303", false, "", ""},
    // 733 (two header rows: the first plan is row 2).
    {"Plan733FirstValueUpTo12", 733, 375, 2, 1, "13", false, "range 1 12", ""},
    {"Plan733ValueUpTo64", 733, 375, 2, 2, "64", true, "", "64"},
    {"Plan733ValueAbove64", 733, 375, 2, 12, "65", false, "range 1 64", ""},
    {"Plan733PlainUpTo99", 733, 375, 2, 21, "100", false, "range 0 99", ""},
    {"Plan733ShortPlanCode", 733, 375, 2, 11, "P3", true, "", "P03"},
    {"Plan733TargetNotAStation", 733, 375, 2, 14, "4444", false, "", ""},
};

class Rules730 : public ::testing::TestWithParam<RuleCase> {};

TEST_P(Rules730, EditOutcome)
{
    const RuleCase &c = GetParam();
    SheetSite site{38, c.version};
    AddRows(site.program(), QStringLiteral("724"), QString::fromUtf8(kPorts));
    sheet::ScopedEditHooks hooks;
    QStringList offered;
    hooks->pickList = [&offered](const QStringList &entries, QWidget *) {
        offered = entries;
        return QString();
    };
    sheet::EditContext edit;
    edit.env = &site.env;
    edit.mmc = c.mmc;
    programs::SheetSelection sel{c.mmc, 0, 0};
    programs::BuildSheet(site.env, sel);
    site.grdForm.setTextMatrix(c.row, c.col, QString());
    site.dialogs->messages.clear();
    const auto result = sheet::ApplyCellText(edit, c.row, c.col, QString::fromUtf8(c.typed));
    EXPECT_EQ(result, c.accepted ? sheet::CellTextResult::Accepted : sheet::CellTextResult::Refused);
    const QString message = QString::fromUtf8(c.message);
    if (message.startsWith(QStringLiteral("range "))) {
        const QStringList p = message.split(u' ');
        EXPECT_EQ(site.messages(), QStringList{rangeMessage(p[1].toInt(), p[2].toInt())});
    } else if (c.accepted) {
        EXPECT_TRUE(site.messages().isEmpty()) << site.messages().join(u'\n').toStdString();
    } else {
        // Refused by the station list: its stations were offered, none chosen.
        EXPECT_TRUE(offered.contains(QStringLiteral("201")));
    }
    EXPECT_EQ(site.grdForm.textMatrix(c.row, c.col), QString::fromUtf8(c.after));
}

INSTANTIATE_TEST_SUITE_P(Cells, Rules730, ::testing::ValuesIn(kRuleCases),
                         [](const ::testing::TestParamInfo<RuleCase> &info) { return std::string(info.param.name); });

// --- 732's target cell sets the kind; a station that is no group's
// pseudo-port never stands under the group kind.

struct Rule732Case {
    const char *name;
    const char *before;     // "row|col|text" cells set before the edit
    int row;
    int col;
    const char *typed;
    bool accepted;
    const char *message;    // "group": text 32300; "duplicate": the name message; empty: none
    const char *cells;      // "row|col|text" cells checked after the edit
};

// The kind and target cells take edits once the row has a name.
const Rule732Case kRule732Cases[] = {
    {"LetterSetsKindAndTarget", "1|1|Xy", 1, 3, "b", true, "", "1|2|B\n1|3|B"},
    {"ShortPlanCode", "1|1|Xy", 1, 3, "P3", true, "", "1|2|Plan\n1|3|P03"},
    {"GroupStationSetsGroupKind", "1|1|Xy", 1, 3, "551", true, "", "1|2|Group\n1|3|551"},
    {"StationSetsStationKind", "1|1|Xy\n1|2|Group", 1, 3, "201", true, "", "1|2|Station\n1|3|201"},
    // Port 5 is a group device below the base (148 on kind 38).
    {"GroupDeviceBelowBaseRefused", "1|1|Xy", 1, 3, "205", false, "group", "1|3|"},
    {"GroupKindOverOrdinaryStationRefused", "1|1|Xy\n1|2|Station\n1|3|201", 1, 2, "Group", false, "group", "1|2|Station"},
    {"GroupKindOverGroupStation", "1|1|Xy\n1|2|Station\n1|3|551", 1, 2, "Group", true, "", "1|2|Group"},
    {"DuplicateNameRefused", "2|1|Ab", 1, 1, "Ab", false, "duplicate", "1|1|"},
    {"NewName", "2|1|Ab", 1, 1, "Cd", true, "", "1|1|Cd"},
    // A cleared name or kind empties the row's kind and target.
    {"ClearedNameEmptiesKindAndTarget", "1|1|Xy\n1|2|Station\n1|3|201", 1, 1, "", true, "", "1|1|\n1|2|\n1|3|"},
    {"ClearedKindEmptiesTarget", "1|1|Xy\n1|2|Station\n1|3|201", 1, 2, "", true, "", "1|1|Xy\n1|2|\n1|3|"},
};

class Rules732 : public ::testing::TestWithParam<Rule732Case> {};

TEST_P(Rules732, EditOutcome)
{
    const Rule732Case &c = GetParam();
    SheetSite site{38};
    AddRows(site.program(), QStringLiteral("724"),
            QStringLiteral("1|59|201|301\n2|59|202|\\N\n5|102|205|\\N\n151|102|551|651"));
    sheet::ScopedEditHooks hooks;
    hooks->pickList = [](const QStringList &, QWidget *) { return QString(); };
    OpenProgram(site, 732);
    for (const QString &cell : QString::fromUtf8(c.before).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList p = cell.split(u'|');
        site.grdForm.setTextMatrix(p[0].toInt(), p[1].toInt(), p[2]);
    }
    const auto result = TypeIntoCell(site, 732, c.row, c.col, QString::fromUtf8(c.typed));
    EXPECT_EQ(result, c.accepted ? sheet::CellTextResult::Accepted : sheet::CellTextResult::Refused);
    const QString message = QString::fromUtf8(c.message);
    if (message == QLatin1String("group"))
        EXPECT_EQ(site.messages(), QStringList{app::GetLangText(32300)});
    else if (message == QLatin1String("duplicate"))
        EXPECT_EQ(site.messages(), QStringList{app::GetLangText(2038) + app::GetLangText(2395) + QStringLiteral("2")});
    else
        EXPECT_TRUE(site.messages().isEmpty()) << site.messages().join(u'\n').toStdString();
    for (const QString &cell : QString::fromUtf8(c.cells).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList p = cell.split(u'|');
        EXPECT_EQ(site.grdForm.textMatrix(p[0].toInt(), p[1].toInt()), p[2]) << cell.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cells, Rules732, ::testing::ValuesIn(kRule732Cases),
                         [](const ::testing::TestParamInfo<Rule732Case> &info) { return std::string(info.param.name); });

} // namespace
