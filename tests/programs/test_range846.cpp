// The sheets of programs 846, 847, 8471, 848, 8480 and 849 as a range: a
// populated site loaded and saved unchanged keeps every table, each opens
// laid out on a new site file and saves, the cell rules by cases, and the
// save choices and mends by cases.
#include "rangetest.h"

#include "sheet/core/edit/checks.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

// The programs of the range whose sheets are written so far.
bool Built846(int mmc) { return mmc == 846; }

const QString kFixture = QStringLiteral("/tests/programs/roundtrip_846.dbt");

TEST(ProgramRange846, LoadedAndSavedUnchangedLeavesEveryTable)
{
    for (int16_t kind : {38, 31}) {
        SCOPED_TRACE(kind);
        SheetSite site{kind};
        LoadSiteRows(site.program(), sourceDir() + kFixture);
        const auto list = TreePrograms(site.layout(), Built846);
        EXPECT_EQ(list, (std::vector<int16_t>{846}));
        ExpectSavedUnchanged(site, list);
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
};

class CellRules846 : public ::testing::TestWithParam<RuleCase> {};

TEST_P(CellRules846, TypedCell)
{
    const RuleCase &c = GetParam();
    SheetSite site{38};
    LoadSiteText(site, kRuleSite);
    OpenProgram(site, c.mmc);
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

const SaveCase kSaveCases[] = {
    // 846: find-or-add by port, never delete; unreadable texts keep the value.
    {"846PortWithoutRecordIsAdded", 38, 846, 0, k846, 2, 3, "Enabled", "846", "101",
     "101|0|1|255|255|0|255|\\N|\\N|\\N|\\N|255|255|255|255|255|255|\\N|\\N|\\N|0|0|0|0|255|-32768"},
    {"846UnknownSettingKeeps", 38, 846, 0, k846, 1, 2, "Maybe", "846", "100",
     "100|1|0|0|0|0|0|192|168|0|1|0|0|0|0|0|0|a|b|c|0|0|0|7|1|-32768"},
    {"846AddressEmptiedIsNull", 38, 846, 0, k846, 1, 8, "", "846", "100",
     "100|1|0|0|0|0|0|\\N|\\N|\\N|\\N|0|0|0|0|0|0|a|b|c|0|0|0|7|1|-32768"},
    {"846HardwareAddressWithColons", 38, 846, 0, k846, 1, 9, "00:16:3e:0a:1b:ff", "846", "100",
     "100|1|0|0|0|0|0|192|168|0|1|0|22|62|10|27|255|a|b|c|0|0|0|7|1|-32768"},
    {"846KindNoneStores255", 38, 846, 0, k846, 1, 14, "None", "846", "100",
     "100|1|0|0|0|0|0|192|168|0|1|0|0|0|0|0|0|a|b|c|0|0|0|7|255|-32768"},
    {"846KindOnOtherSystems", 21, 846, 0, k846, 1, 14, "Standard", "846", "100",
     "100|1|0|0|0|0|0|192|168|0|1|0|0|0|0|0|0|a|b|c|0|0|0|7|0|-32768"},
    {"846DialCodeOfOnePlace", 38, 846, 0, k846, 1, 15, "9", "846", "100",
     "100|1|0|0|0|0|0|192|168|0|1|0|0|0|0|0|0|a|b|c|0|0|0|7|1|-8192"},
    {"846DialCodeNotSavedOnOtherSystems", 21, 846, 0, k846, 1, 15, "9", "846", "100",
     "100|1|0|0|0|0|0|192|168|0|1|0|0|0|0|0|0|a|b|c|0|0|0|7|1|-32768"},
    {"846NumberNotANumberKeeps", 38, 846, 0, k846, 1, 13, "12a", "846", "100",
     "100|1|0|0|0|0|0|192|168|0|1|0|0|0|0|0|0|a|b|c|0|0|0|7|1|-32768"},
};

class SaveCases846 : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveCases846, TypedCellThenSave)
{
    const SaveCase &c = GetParam();
    SheetSite site{c.kind};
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
        if (r.startsWith(key) || (record.isEmpty() && *c.key == 0))
            record = r;
    EXPECT_EQ(record, QString::fromUtf8(c.record));
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveCases846, ::testing::ValuesIn(kSaveCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
