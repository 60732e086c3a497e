// The sheets of programs 846, 847, 8471, 848, 8480 and 849 as a range: a
// populated site loaded and saved unchanged keeps every table, each opens
// laid out on a new site file and saves, the cell rules by cases, and the
// save choices and mends by cases.
#include "rangetest.h"

#include "sheet/edit/checks.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

// The programs of the range whose sheets are written so far.
bool Built846(int mmc) { return mmc == 846 || mmc == 847 || mmc == 8471 || mmc == 848 || mmc == 8480 || mmc == 849; }

const QString kFixture = QStringLiteral("/tests/programs/roundtrip_846.dbt");

// Loads `mmc` under a group and saves it unchanged; every table stays.
void ExpectGroupSavedUnchanged(SheetSite &site, int16_t mmc, int16_t group)
{
    SCOPED_TRACE(QStringLiteral("%1 group %2").arg(mmc).arg(group).toStdString());
    programs::SheetSelection sel{mmc, 0, 0};
    programs::BuildSheet(site.env, sel);
    site.env.cboGroup.setListIndex(group);
    sel.group = group;
    programs::SetDataForEachMMC(site.env, sel);
    const auto before = AllTables(site);
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    EXPECT_EQ(AllTables(site), before);
}

TEST(ProgramRange846, LoadedAndSavedUnchangedLeavesEveryTable)
{
    for (int16_t kind : {38, 31}) {
        SCOPED_TRACE(kind);
        SheetSite site{kind};
        LoadSiteRows(site.program(), sourceDir() + kFixture);
        const auto list = TreePrograms(site.layout(), Built846);
        EXPECT_EQ(list, (std::vector<int16_t>{846, 847, 8471, 848, 8480, 849}));
        ExpectSavedUnchanged(site, list);
        // The other view of 849.
        ExpectGroupSavedUnchanged(site, 849, 1);
    }
    // The hardware address list of 8480, offered below version 302.
    for (int16_t kind : {38, 31}) {
        SheetSite site{kind, 301};
        LoadSiteRows(site.program(), sourceDir() + kFixture);
        ExpectGroupSavedUnchanged(site, 8480, 1);
    }
}

TEST(ProgramRange846, OpensLaidOutAndSavesOnANewSiteFile)
{
    SheetSite site{38};
    ExpectOpensOnNewFile(site, Built846);
}

// Column 5 is hidden from version 304 on or with base stations, column 15
// on kinds other than 38.
TEST(ProgramRange846, HiddenColumnsBySite)
{
    struct Case {
        int16_t kind;
        int16_t version;
        uint8_t yoz;
        bool col5Shown;
        bool col15Shown;
    };
    for (const Case c : {Case{38, 303, 0, true, true}, Case{38, 304, 0, false, true}, Case{38, 303, 1, false, true},
                         Case{21, 303, 0, true, false}}) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.kind).arg(c.version).arg(c.yoz).toStdString());
        SheetSite site{c.kind, c.version};
        site.st->YozType = c.yoz;
        OpenProgram(site, 846);
        EXPECT_EQ(site.grdForm.colWidth(5) > 0, c.col5Shown);
        EXPECT_EQ(site.grdForm.colWidth(15) > 0, c.col15Shown);
    }
}

// Opens `mmc` under a group as the window does: built, then the group
// chosen and the sheet filled again.
void OpenGroup(SheetSite &site, int16_t mmc, int16_t group)
{
    programs::SheetSelection sel{mmc, 0, 0};
    programs::BuildSheet(site.env, sel);
    site.env.cboGroup.setListIndex(group);
    sel.group = group;
    programs::SetDataForEachMMC(site.env, sel);
}

// The rows of the 8480 lists by site and list.
TEST(ProgramRange846, RowsOf8480BySiteAndList)
{
    struct Case {
        int16_t kind;
        int16_t version;
        int16_t group;
        int rows;
        bool addressShown;
    };
    for (const Case c : {Case{38, 375, 0, 9, true}, Case{38, 303, 0, 5, true}, Case{31, 375, 0, 101, true},
                         Case{38, 301, 1, 41, false}, Case{31, 301, 1, 41, false}}) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.kind).arg(c.version).arg(c.group).toStdString());
        SheetSite site{c.kind, c.version};
        OpenGroup(site, 8480, c.group);
        EXPECT_EQ(site.grdForm.rows(), c.rows);
        EXPECT_EQ(site.grdForm.colWidth(2) > 0, c.addressShown);
        EXPECT_EQ(site.grdForm.colWidth(3) > 0, !c.addressShown);
    }
}

// The views of 849 on kind 38; 847's shaded row; 8471's base stations.
TEST(ProgramRange846, ViewsAndHiddenRows)
{
    {
        SheetSite site{38};
        OpenGroup(site, 849, 0);
        EXPECT_EQ(site.grdForm.colWidth(1), 0);
        EXPECT_EQ(site.grdForm.colWidth(3), 0);
        EXPECT_GT(site.grdForm.rowHeight(1), 0);
        OpenGroup(site, 849, 1);
        EXPECT_EQ(site.grdForm.colWidth(2), 0);
        EXPECT_EQ(site.grdForm.rowHeight(1), 0);
        EXPECT_EQ(site.grdForm.textMatrix(1, 1), QStringLiteral("WLAN"));
    }
    for (int16_t kind : {38, 31}) {
        SheetSite site{kind};
        OpenProgram(site, 847);
        EXPECT_EQ(site.grdForm.rowHeight(1) == 0, kind == 38) << kind;
    }
    {
        SheetSite site{31};
        OpenProgram(site, 849);
        EXPECT_EQ(site.grdForm.textMatrix(1, 1), QStringLiteral("JUQ"));
    }
    SheetSite site{38};
    OpenProgram(site, 8471);
    ASSERT_EQ(site.grdForm.rows(), 108);
    for (int r = 1; r < 108; ++r)
        EXPECT_EQ(site.grdForm.rowHeight(r) > 0, r >= 28 && r <= 30) << r;
    EXPECT_EQ(site.grdForm.textMatrix(107, 0), QStringLiteral("YOZ 80"));
}

// Without an item text 1 no cell of 8471 counts as set, a blank one neither.
TEST(ProgramRange846, FlagsOf8471WithoutItemText1)
{
    SheetSite site{38};
    site.layout().execute(QStringLiteral("DELETE FROM item_english WHERE mmc_no = 8471 AND text_id = 1"));
    QString flags = QStringLiteral("1|2|3|4|5|6");
    for (int p = 6; p <= 113; ++p)
        flags += QStringLiteral("|1");
    LoadSiteText(site, ("append 8471\nrows\n" + flags + "\nend\n").toUtf8().constData());
    programs::SheetSelection sel{8471, 0, 0};
    programs::BuildSheet(site.env, sel);
    site.grdForm.setTextMatrix(28, 1, QString());
    site.grdForm.setTextMatrix(29, 1, QStringLiteral("On"));
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    QString expected = QStringLiteral("1|2|3|4|5|6");
    for (int p = 6; p <= 113; ++p)
        expected += QStringLiteral("|0");
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("8471")), QStringList{expected});
}

// --- Cell rules: what is typed, whether it stands, the message, the text after.
struct RuleCase {
    const char *name;
    int16_t mmc;
    int row;
    int col;
    const char *typed;
    bool accepted;
    const char *message;   // the message shown; empty: none
    const char *after;     // the cell's text after the edit
    int16_t group = 0;     // the selector's entry (8480: 1 the hardware list)
};

const char kRuleSite[] = "append 724\nrows\n100|65|201|\\N\nend\n"
                         "append 846\nrows\n100|1|0|0|0|0|0|192|168|0|1|0|0|0|0|0|0|a|b|c|0|0|0|7|1|-32768\nend\n";

const RuleCase kRuleCases[] = {
    {"AddressAsTwelveDigits", 846, 1, 8, "010000000005", true, "", "10.0.0.5"},
    {"AddressTooShort", 846, 1, 8, "01000000000", false, "Enter at least (12) characters.", "192.168.0.1"},
    {"AddressPartAbove255", 846, 1, 8, "010300000005", false, "The value must lie from 0 to 255 .", "192.168.0.1"},
    // The cell takes digits only: a dot is dropped as it is typed.
    {"AddressDotted", 846, 1, 8, "10.0.0.5", false, "", "192.168.0.1"},
    {"NumberLargest", 846, 1, 13, "4294967295", true, "", "4294967295"},
    {"NumberAboveRange", 846, 1, 13, "4294967296", false, "The value must lie from 0 to 4294967295.", "7"},
    {"NumberOneHigherAbove255", 846, 1, 4, "256", false, "The value must lie from 1 to 255.", "1"},
    {"ListAddressAsTwelveDigits", 848, 1, 2, "172016000001", true, "", "172.16.0.1"},
    {"ListAddressTooShort", 848, 1, 2, "17201600000", false, "Enter at least (12) characters.", ""},
    {"StationListAddress", 8480, 1, 2, "010001002003", true, "", "10.1.2.3"},
    // The hardware list's column is edited where the selector shows that
    // list; the address list does not save it.
    {"HardwareAddressShort", 8480, 1, 3, "0016", false, "Enter at least 12 characters.", "", 1},
    {"HardwareAddressWhole", 8480, 1, 3, "00163E0A1BFF", true, "", "00163E0A1BFF", 1},
    {"HardwareColumnNotEditedOnTheAddressList", 8480, 1, 3, "00163E0A1BFF", false, "", ""},
};

class CellRules846 : public ::testing::TestWithParam<RuleCase> {};

TEST_P(CellRules846, TypedCell)
{
    const RuleCase &c = GetParam();
    SheetSite site{38};
    // 8480 offers its hardware list below version 302 only.
    if (c.group != 0)
        site.st->DbVersion = 301;
    LoadSiteText(site, kRuleSite);
    OpenProgram(site, c.mmc);
    if (c.group != 0) {
        site.env.cboGroup.setListIndex(c.group);
        programs::SheetSelection sel{c.mmc, 0, c.group};
        programs::SetDataForEachMMC(site.env, sel);
    }
    const auto result = TypeIntoCell(site, c.mmc, c.row, c.col, QString::fromUtf8(c.typed));
    EXPECT_EQ(result == sheet::CellTextResult::Accepted, c.accepted);
    const QStringList shown = site.messages();
    if (*c.message)
        EXPECT_EQ(shown, QStringList{QString::fromUtf8(c.message)});
    else
        EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();
    EXPECT_EQ(site.grdForm.textMatrix(c.row, c.col), QString::fromUtf8(c.after));
}

INSTANTIATE_TEST_SUITE_P(Cases, CellRules846, ::testing::ValuesIn(kRuleCases),
                         [](const auto &info) { return std::string(info.param.name); });

// --- Save choices and mends: a cell typed into the loaded sheet, then Save;
// the record of the key after.
struct SaveCase {
    const char *name;
    int16_t kind;
    int16_t version;
    int16_t mmc;
    int16_t group;
    const char *site;
    int row;
    int col;
    const char *typed;
    const char *table;
    const char *key;       // the record's leading fields, "|"-joined
    const char *record;    // the record after the save; empty: none
};

const char k846[] = "append 724\nrows\n100|65|201|\\N\n101|65|202|\\N\nend\n"
                    "append 846\nrows\n100|1|0|0|0|0|0|192|168|0|1|0|0|0|0|0|0|a|b|c|0|0|0|7|1|-32768\nend\n";


const char k8471[] = "";
const char k848[] = "append 848\nrows\n0|2|192|168|0|1\nend\n";
const char k8480[] = "append 724\nrows\n100|65|201|\\N\n101|65|202|\\N\nend\n"
                     "append 8480\nrows\n0|0|4|\\N|10|1|2|3|\\N|\\N\n1|0|\\N|\\N|0|1|2|3|4|5\nend\n";
const char k849[] = "append 724\nrows\n100|65|201|\\N\nend\n"
                    "append 849\nrows\n0|0|1\n100|2|11\nend\n";

const SaveCase kSaveCases[] = {
    // 846: find-or-add by port, never delete; unreadable texts keep the value.
    {"846PortWithoutRecordIsAdded", 38, 375, 846, 0, k846, 2, 3, "Enabled", "846", "101",
     "101|0|1|255|255|0|255|\\N|\\N|\\N|\\N|255|255|255|255|255|255|\\N|\\N|\\N|0|0|0|0|255|-32768"},
    {"846UnknownSettingKeeps", 38, 375, 846, 0, k846, 1, 2, "Maybe", "846", "100",
     "100|1|0|0|0|0|0|192|168|0|1|0|0|0|0|0|0|a|b|c|0|0|0|7|1|-32768"},
    {"846AddressEmptiedIsNull", 38, 375, 846, 0, k846, 1, 8, "", "846", "100",
     "100|1|0|0|0|0|0|\\N|\\N|\\N|\\N|0|0|0|0|0|0|a|b|c|0|0|0|7|1|-32768"},
    {"846HardwareAddressWithColons", 38, 375, 846, 0, k846, 1, 9, "00:16:3e:0a:1b:ff", "846", "100",
     "100|1|0|0|0|0|0|192|168|0|1|0|22|62|10|27|255|a|b|c|0|0|0|7|1|-32768"},
    {"846KindNoneStores255", 38, 375, 846, 0, k846, 1, 14, "None", "846", "100",
     "100|1|0|0|0|0|0|192|168|0|1|0|0|0|0|0|0|a|b|c|0|0|0|7|255|-32768"},
    {"846KindOnOtherSystems", 21, 375, 846, 0, k846, 1, 14, "Standard", "846", "100",
     "100|1|0|0|0|0|0|192|168|0|1|0|0|0|0|0|0|a|b|c|0|0|0|7|0|-32768"},
    {"846DialCodeOfOnePlace", 38, 375, 846, 0, k846, 1, 15, "9", "846", "100",
     "100|1|0|0|0|0|0|192|168|0|1|0|0|0|0|0|0|a|b|c|0|0|0|7|1|-8192"},
    {"846DialCodeNotSavedOnOtherSystems", 21, 375, 846, 0, k846, 1, 15, "9", "846", "100",
     "100|1|0|0|0|0|0|192|168|0|1|0|0|0|0|0|0|a|b|c|0|0|0|7|1|-32768"},
    {"846DialCodeWithALetterKeeps", 38, 375, 846, 0, k846, 1, 15, "1C", "846", "100",
     "100|1|0|0|0|0|0|192|168|0|1|0|0|0|0|0|0|a|b|c|0|0|0|7|1|-32768"},
    {"846NumberNotANumberKeeps", 38, 375, 846, 0, k846, 1, 13, "12a", "846", "100",
     "100|1|0|0|0|0|0|192|168|0|1|0|0|0|0|0|0|a|b|c|0|0|0|7|1|-32768"},
    // 8471: an empty table gets its record (fields 0-5 without value).
    {"8471EmptyTableGetsItsRecord", 38, 375, 8471, 0, k8471, 28, 1, "On", "8471", "",
     "\\N|\\N|\\N|\\N|\\N|\\N|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|1|0|0|0|0|0|0|0|0|0|"
     "0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|"
     "0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0"},
    // 848: an unknown kind keeps the code; a blank new row adds nothing.
    {"848UnknownKindKeeps", 38, 375, 848, 0, k848, 1, 1, "Maybe", "848", "0", "0|2|192|168|0|1"},
    {"848KindEmptiedStores0", 38, 375, 848, 0, k848, 1, 1, "", "848", "0", "0|0|192|168|0|1"},
    {"848BlankNewRowAddsNothing", 38, 375, 848, 0, k848, 2, 2, "", "848", "1", ""},
    // 8480: stations looked up in the sheet's tenant by value; a number no
    // port carries (a quote included) keeps the port; the hardware list is
    // saved on kind 38 only and reads the colon form; an entry the save adds
    // for a text its cell cannot read holds the blank row's values, not Null.
    {"8480StationToPortOffset", 38, 375, 8480, 0, k8480, 1, 1, "202", "8480", "0|0", "0|0|5|\\N|10|1|2|3|\\N|\\N"},
    {"8480StationEmptiedStores255", 38, 375, 8480, 0, k8480, 1, 1, "", "8480", "0|0",
     "0|0|255|\\N|10|1|2|3|\\N|\\N"},
    {"8480StationWithAQuoteKeeps", 38, 375, 8480, 0, k8480, 1, 1, "20'1", "8480", "0|0",
     "0|0|4|\\N|10|1|2|3|\\N|\\N"},
    {"8480HardwareListNotWrittenOnOtherKinds", 31, 301, 8480, 1, k8480, 1, 3, "00:16:3E:0A:1B:FF", "8480", "1|0",
     "1|0|\\N|\\N|0|1|2|3|4|5"},
    {"8480HardwareListColonForm", 38, 301, 8480, 1, k8480, 1, 3, "00:16:3E:0A:1B:FF", "8480", "1|0",
     "1|0|\\N|\\N|0|22|62|10|27|255"},
    {"8480StationUnreadableNewEntry", 38, 375, 8480, 0, k8480, 2, 1, "A\xc3\xbc", "8480", "0|1",
     "0|1|255|\\N|\\N|\\N|\\N|\\N|\\N|\\N"},
    {"8480HardwareUnreadableNewEntry", 38, 301, 8480, 1, k8480, 2, 3, "A\xc3\xbc", "8480", "1|1",
     "1|1|\\N|\\N|0|0|0|0|0|0"},
    {"8480HardwareListNewEntry", 38, 301, 8480, 1, k8480, 2, 3, "00163e0a1bff", "8480", "1|1",
     "1|1|\\N|\\N|0|22|62|10|27|255"},
    {"8480HardwareNotAnAddressKeeps", 38, 301, 8480, 1, k8480, 1, 3, "00163E0A1B", "8480", "1|0",
     "1|0|\\N|\\N|0|1|2|3|4|5"},
    // 849: by port; an unknown state keeps the code; the command is written
    // as shown.
    {"849UnknownStateKeeps", 38, 375, 849, 0, k849, 2, 2, "Maybe", "849", "100", "100|0|11"},
    {"849CommandChosen", 38, 375, 849, 1, k849, 2, 3, "Clear", "849", "100", "100|1|11"},
};

class SaveCases846 : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveCases846, TypedCellThenSave)
{
    const SaveCase &c = GetParam();
    SheetSite site{c.kind, c.version};
    LoadSiteText(site, c.site);
    programs::SheetSelection sel{c.mmc, 0, c.group};
    programs::BuildSheet(site.env, sel);
    if (c.group != 0) {
        site.env.cboGroup.setListIndex(c.group);
        programs::SetDataForEachMMC(site.env, sel);
    }
    site.grdForm.setTextMatrix(c.row, c.col, QString::fromUtf8(c.typed));
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    const QString key = QString::fromUtf8(c.key) + u'|';
    QString record;
    for (const QString &r : site.rowsOf(site.program(), QString::fromUtf8(c.table)))
        if (*c.key ? r.startsWith(key) : record.isEmpty())
            record = r;
    EXPECT_EQ(record, QString::fromUtf8(c.record));
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveCases846, ::testing::ValuesIn(kSaveCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
