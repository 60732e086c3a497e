// Programs 835-837 of the 830 range: a populated site loaded and saved
// unchanged keeps every table, each opens laid out on a new file and saves,
// the save choices (what a typed cell leaves in its field) and the cell
// rules as tables of cases.
#include "rangetest.h"

#include "sheet/edit/checks.h"

#include <gtest/gtest.h>

#include <utility>

using namespace dravin;
using namespace dravin::test;

namespace {

const QString kFixture = QStringLiteral("/tests/programs/roundtrip_835.dbt");

// Opens part `group` of a program with a group selector, as the window does.
void OpenPart(SheetSite &site, int16_t mmc, int16_t group)
{
    programs::SheetSelection sel{mmc, 0, 0};
    programs::BuildSheet(site.env, sel);
    site.env.cboGroup.setListIndex(group);
    sel.group = group;
    programs::SetDataForEachMMC(site.env, sel);
}

// The programs of 835-837 whose sheets are written so far.
bool Built835(int mmc)
{
    return mmc == 835 || mmc == 8351 || mmc == 836 || mmc == 8361 || mmc == 8362 || mmc == 837;
}

TEST(ProgramRange835, LoadedAndSavedUnchangedLeavesEveryTable)
{
    SheetSite site{38};
    LoadSiteRows(site.program(), sourceDir() + kFixture);
    const auto list = TreePrograms(site.layout(), Built835);
    EXPECT_EQ(list, (std::vector<int16_t>{835, 8351, 836, 8361, 8362, 837}));
    ExpectSavedUnchanged(site, list);
}

// On a kind with three cards each part of 8351 is saved on its own: saved
// unchanged, every part leaves every table as it was.
TEST(ProgramRange835, EveryPartOf8351SavedUnchangedLeavesEveryTable)
{
    SheetSite site{1};
    LoadSiteRows(site.program(), sourceDir() + kFixture);
    const auto before = AllTables(site);
    for (int16_t group : {0, 1, 2}) {
        SCOPED_TRACE(group);
        OpenPart(site, 8351, group);
        programs::SheetSelection sel{8351, 0, group};
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
        EXPECT_EQ(AllTables(site), before);
    }
}

TEST(ProgramRange835, OpensLaidOutAndSavesOnANewSiteFile)
{
    SheetSite site{38};
    ExpectOpensOnNewFile(site, Built835);
}

// A new file has no record of 835: the sheet shows every row's default
// text, and a save adds the one record holding those defaults.
TEST(ProgramRange835, ANewFileShowsAndStoresTheDefaults)
{
    SheetSite site{38};
    OpenProgram(site, 835);
    EXPECT_EQ(site.grdForm.textMatrix(1, 1), QStringLiteral("G.729"));
    EXPECT_EQ(site.grdForm.textMatrix(19, 1), QStringLiteral("00000000"));
    programs::SheetSelection sel{835, 0, 0};
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("835")),
              QStringList{QStringLiteral("2|0|1|0|1|20|60|20|20|0|5000|64|184|104|0|0|0|0|0|0|0|0|0|0")});
    // Saved again, the one record stays the only one.
    programs::BuildSheet(site.env, sel);
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("835")).size(), 1);
}

// Row 10 is hidden from version 121 on; below version 108 the item rows
// read their texts from offset 4.
TEST(ProgramRange835, RowTenAndTheItemOffsetFollowTheVersion)
{
    for (int version : {107, 120, 121}) {
        SCOPED_TRACE(version);
        SheetSite site{38};
        site.st->DbVersion = static_cast<int16_t>(version);
        LoadSiteText(site, "append 835\nrows\n1|1|0|1|0|40|60|20|20|1|5000|64|184|104|0|0|0|0|5|0|0|0|0|0\nend\n");
        OpenProgram(site, 835);
        EXPECT_EQ(site.grdForm.rowHeight(10) == 0, version > 120);
        EXPECT_EQ(site.grdForm.textMatrix(2, 1), QStringLiteral("On"));
        EXPECT_EQ(site.grdForm.textMatrix(3, 1), QStringLiteral("Off"));
        EXPECT_EQ(site.grdForm.textMatrix(19, 1), QStringLiteral("00000101"));
        // The hidden row is saved from what it holds.
        site.grdForm.setTextMatrix(10, 1, QStringLiteral("Off"));
        programs::SheetSelection sel{835, 0, 0};
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
        EXPECT_TRUE(site.rowsOf(site.program(), QStringLiteral("835")).value(0).startsWith(
            QStringLiteral("1|1|0|1|0|40|60|20|20|0|")));
    }
}

// Save choices: a text typed into a cell of a loaded sheet and the field
// it leaves behind.
struct SaveCase {
    const char *name;
    int16_t mmc;
    const char *site;
    int row;
    int col;
    const char *typed;
    int pos;              // the field checked
    const char *stored;   // its value after the save ("\N" for Null)
};

const char k835[] = "append 835\nrows\n"
                    "1|1|255|0|7|40|-32768|30|\\N|1|6000|32|184|104|0|3|0|1|129|5|255|1|2|3\nend\n";

// Fields 1, 16 and 20 unset (255), 15 at -32768; fields 24-43 set.
const char k8361[] = "append 8361\nrows\n"
                     "1|255|1|0|192|168|0|5|proxy|10|0|0|1|reg|user|-32768|255|1|0|1|255|1|0|0|"
                     "24|25|26|27|28|29|30|31|32|33|34|35|36|37|38|39|40|41|42|43\nend\n";

// The settings record of 8362 alone: field 3 unset, row 9 "70 81".
const char k8362[] = "append 8362\nrows\n"
                     "0|7|1|255|1|0|192|168|0|5|97|98|99|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|10|0|\\N|1|114|101|103|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|"
                     "32|32|32|32|32|32|32|32|32|32|32|32|32|32|55|48|32|56|49|32|32|32|32|32|32|32|32|32|32|32|32|32|19|196|255|1|0|1|255|9|1|0|110|111|112|113|114|115|116|117|118|119|120|121|122|123|124|125|126|127|128|129\nend\n";

const SaveCase kSaveCases[] = {
    // The option flags: exactly eight "0"/"1" characters, bit 7 first.
    {"FlagsEight", 835, k835, 19, 1, "00000110", 18, "6"},
    {"FlagsSeven", 835, k835, 19, 1, "1000001", 18, "129"},
    {"FlagsNine", 835, k835, 19, 1, "100000011", 18, "129"},
    {"FlagsWithADigitTwo", 835, k835, 19, 1, "10000002", 18, "129"},
    {"FlagsWithALetter", 835, k835, 19, 1, "1000000x", 18, "129"},
    {"FlagsEmptiedStoreTheDefault", 835, k835, 19, 1, "", 18, "0"},
    // Each row stores only its own field.
    {"FlagsLeaveTheNextRow", 835, k835, 19, 1, "11111111", 19, "5"},
    {"EmptiedRowLeavesTheFlags", 835, k835, 20, 1, "", 18, "129"},
    // Item rows: the row's own items only; a text of another row's list or
    // none keeps the code.
    {"ItemByItsText", 835, k835, 3, 1, "Off", 2, "0"},
    {"ItemOfAnotherRow", 835, k835, 3, 1, "G.729", 2, "255"},
    {"ItemUnknown", 835, k835, 3, 1, "Maybe", 2, "255"},
    {"FirstRowEmptiedStores2", 835, k835, 1, 1, "", 0, "2"},
    {"ItemEmptiedStoresTheDefault", 835, k835, 2, 1, "", 1, "0"},
    // Numbers: digits within the field's range; anything else keeps it.
    {"NumberTyped", 835, k835, 6, 1, "1200", 5, "1200"},
    {"NumberWithALetter", 835, k835, 6, 1, "12x", 5, "40"},
    {"NumberNegative", 835, k835, 6, 1, "-5", 5, "40"},
    {"WordAboveItsRange", 835, k835, 11, 1, "40000", 10, "6000"},
    {"ByteAboveItsRange", 835, k835, 20, 1, "255", 19, "5"},
    {"NumberEmptiedStoresTheDefault", 835, k835, 7, 1, "", 6, "60"},
    // Unchanged unset values stay unset.
    {"UnsetWordShownAsDefaultStays", 835, k835, 7, 1, "60", 6, "-32768"},
    {"UnsetItemShownAsDefaultStays", 835, k835, 3, 1, "On", 2, "255"},
    {"UnsetNullStays", 835, k835, 9, 1, "20", 8, "\\N"},
    {"UnknownCodeStays", 835, k835, 5, 1, "", 4, "7"},
    // 8361: unchanged unset values stay unset; emptied cells store what a
    // blank stores; texts that cannot be read keep the fields.
    {"UnsetItemStays", 8361, k8361, 2, 1, "UDP", 1, "255"},
    {"UnsetNumberShown999Stays", 8361, k8361, 10, 1, "999", 15, "-32768"},
    {"UnsetNumberShown30Stays", 8361, k8361, 15, 1, "30", 20, "255"},
    {"Number999Typed", 8361, k8361, 15, 1, "31", 20, "31"},
    {"ExpiryEmptied", 8361, k8361, 10, 1, "", 15, "-32768"},
    {"RetryEmptied", 8361, k8361, 15, 1, "", 20, "255"},
    {"ItemEmptiedStoresTheDefaultsCode", 8361, k8361, 11, 1, "", 16, "0"},
    {"ItemOfAnotherRowKeeps", 8361, k8361, 11, 1, "TCP", 16, "255"},
    {"AddressWithTwoParts", 8361, k8361, 5, 1, "10.20", 4, "192"},
    {"AddressWithTwoPartsLeavesTheNext", 8361, k8361, 5, 1, "10.20", 7, "5"},
    {"AddressEmptied", 8361, k8361, 5, 1, "", 4, "\\N"},
    {"TextCutTo18", 8361, k8361, 9, 1, "abcdefghijklmnopqrstuvwxyz", 14, "abcdefghijklmnopqr"},
    {"TextEmptied", 8361, k8361, 6, 1, "", 8, "\\N"},
    {"FieldsNotShownStay", 8361, k8361, 6, 1, "", 43, "43"},
    // 8362: row 9 shows its text without spaces; unchanged, the stored
    // space stays; typed, the text is stored as typed.
    {"SpacedTextUnchanged", 8362, k8362, 9, 1, "7081", 84, "32"},
    {"SpacedTextTyped", 8362, k8362, 9, 1, "70 82", 86, "50"},
    {"TwoBytesTyped", 8362, k8362, 10, 1, "5061", 101, "197"},
    {"TwoBytesEmptied", 8362, k8362, 10, 1, "", 100, "255"},
    {"TwoBytesTooLarge", 8362, k8362, 10, 1, "70000", 100, "19"},
    {"UnsetItemOf8362Stays", 8362, k8362, 2, 1, "UDP", 3, "255"},
    {"TextOf34Cut", 8362, k8362, 6, 1, "0123456789012345678901234567890123456789", 43, "51"},
    {"Field1Stays", 8362, k8362, 6, 1, "x", 1, "7"},
    {"FieldsAfter109Stay", 8362, k8362, 6, 1, "x", 110, "110"},
};

class Saves835 : public ::testing::TestWithParam<SaveCase> {};

TEST_P(Saves835, TypedCellThenSave)
{
    const SaveCase &c = GetParam();
    SheetSite site{38};
    LoadSiteText(site, c.site);
    programs::SheetSelection sel{c.mmc, 0, 0};
    programs::BuildSheet(site.env, sel);
    site.grdForm.setTextMatrix(c.row, c.col, QString::fromUtf8(c.typed));
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    const QStringList rows = site.rowsOf(site.program(), QString::number(c.mmc));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().split(u'|').value(c.pos), QString::fromUtf8(c.stored)) << rows.first().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, Saves835, ::testing::ValuesIn(kSaveCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The loader of 8351 writes nothing: a new file's empty table stays empty
// until a save adds the one record, with the constants of the fixed rows.
TEST(ProgramRange835, ANewFileGains8351OnlyOnSave)
{
    SheetSite site{38};
    OpenPart(site, 8351, 0);
    EXPECT_TRUE(site.rowsOf(site.program(), QStringLiteral("8351")).isEmpty());
    EXPECT_EQ(site.grdForm.textMatrix(1, 1), QStringLiteral("Standard"));
    EXPECT_EQ(site.grdForm.textMatrix(20, 1), QStringLiteral("00000000"));
    programs::SheetSelection sel{8351, 0, 0};
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    const QStringList rows = site.rowsOf(site.program(), QStringLiteral("8351"));
    ASSERT_EQ(rows.size(), 1);
    const QStringList f = rows.first().split(u'|');
    EXPECT_EQ(f.value(7), QStringLiteral("50"));
    EXPECT_EQ(f.value(19), QStringLiteral("0"));
    EXPECT_EQ((QStringList{f.value(22), f.value(23), f.value(34), f.value(35)}),
              (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1")}));
    // Opened and saved again, it stays the one record, unchanged.
    OpenPart(site, 8351, 0);
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("8351")), rows);
}

// The parts' rows by version, and the rows of the main part hidden.
TEST(ProgramRange835, PartsOf8351FollowTheVersion)
{
    struct Case {
        int version;
        int rows[3];
        std::vector<int> hidden;
    };
    const Case cases[] = {
        {205, {21, 7, 6}, {8, 9, 13, 14, 16, 17, 18}},
        {206, {22, 9, 8}, {8, 9, 13, 14, 16, 17, 18, 21}},
        {302, {23, 9, 8}, {8, 9, 13, 14, 16}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        SheetSite site{1, static_cast<int16_t>(c.version)};
        for (int16_t group : {0, 1, 2}) {
            OpenPart(site, 8351, group);
            EXPECT_EQ(site.grdForm.rows(), c.rows[group]) << group;
        }
        OpenPart(site, 8351, 0);
        std::vector<int> hidden;
        for (int r = 1; r < site.grdForm.rows(); ++r)
            if (site.grdForm.rowHeight(r) == 0)
                hidden.push_back(r);
        EXPECT_EQ(hidden, c.hidden);
    }
}

// Save choices of 8351 by part: a typed text and the field it leaves.
struct PartCase {
    const char *name;
    int16_t group;
    int row;
    const char *typed;
    int pos;
    const char *stored;
};

// Field 18 Null, field 19 set; fields 22, 23, 34, 35 hold what the fixed
// rows do not show.
const char k8351[] = "append 8351\nrows\n"
                     "9|1|0|7|255|32|255|34|1|6|-32768|\\N|600|10|12|0|1|14|\\N|1|5|255|7|7|5|255|\\N|-32768|100|60|80|"
                     "2|1|255|9|9|0|3|4|5|6\nend\n";

const PartCase kPartCases[] = {
    // Main part: row 1 is field 7 (an emptied cell stores 50), field 0 stays.
    {"ProfileByItsText", 0, 1, "G.711 u-law", 7, "33"},
    {"ProfileEmptied", 0, 1, "", 7, "50"},
    {"ProfileEmptiedLeavesField0", 0, 1, "", 0, "9"},
    {"ProfileUnknown", 0, 1, "G.999", 7, "34"},
    // Rows 19-22 are fields 19, 24, 31 and 36; emptied they store their
    // defaults there, never in fields 18, 20 and 21 of the other parts.
    {"FlagsEight", 0, 20, "10000000", 24, "128"},
    {"FlagsNine", 0, 20, "100000001", 24, "5"},
    {"FlagsEmptied", 0, 20, "", 24, "0"},
    {"FlagsEmptiedLeavesField19", 0, 20, "", 19, "1"},
    {"DtmfEmptied", 0, 19, "", 19, "0"},
    {"DtmfEmptiedLeavesField18", 0, 19, "", 18, "\\N"},
    {"PayloadEmptiedLeavesField20", 0, 21, "", 20, "5"},
    {"PayloadEmptied", 0, 21, "", 31, "0"},
    {"ConcealmentByItsText", 0, 22, "On", 36, "1"},
    {"ItemOfAnotherRow", 0, 2, "RFC 2833", 1, "1"},
    {"WordAboveItsRange", 0, 11, "40000", 10, "-32768"},
    // Second part: fields 18, 20, 25, 27, 28, 32; the fixed rows store nothing.
    {"SecondCodec", 1, 1, "G.723.1", 18, "3"},
    {"SecondCodecEmptied", 1, 1, "", 18, "0"},
    {"SecondCounterEmptied", 1, 2, "", 20, "2"},
    {"SecondWordEmptied", 1, 5, "", 27, "-32768"},
    {"SecondFlagsSeven", 1, 4, "1000000", 25, "255"},
    {"SecondLeavesTheFixedField", 1, 2, "3", 22, "7"},
    {"SecondLeavesTheMainPart", 1, 2, "3", 24, "5"},
    // Third part: fields 21, 26, 29, 30, 33.
    {"ThirdCounter", 2, 1, "4", 21, "4"},
    {"ThirdFlags", 2, 3, "00000011", 26, "3"},
    {"ThirdSilenceEmptied", 2, 6, "", 33, "1"},
    {"ThirdLeavesTheSecondPart", 2, 1, "4", 20, "5"},
};

class Saves8351 : public ::testing::TestWithParam<PartCase> {};

TEST_P(Saves8351, TypedCellThenSave)
{
    const PartCase &c = GetParam();
    SheetSite site{1};
    LoadSiteText(site, k8351);
    OpenPart(site, 8351, c.group);
    site.grdForm.setTextMatrix(c.row, 1, QString::fromUtf8(c.typed));
    programs::SheetSelection sel{8351, 0, c.group};
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    const QStringList rows = site.rowsOf(site.program(), QStringLiteral("8351"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().split(u'|').value(c.pos), QString::fromUtf8(c.stored)) << rows.first().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, Saves8351, ::testing::ValuesIn(kPartCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Each row shows its own field: a Null field 18 leaves row 19 showing
// field 19, a Null field 24 shows the default of row 20.
TEST(ProgramRange835, EachRowOf8351ShowsItsOwnField)
{
    SheetSite site{38};
    LoadSiteText(site, "append 8351\nrows\n"
                       "0|1|1|1|1|1|1|255|1|1|1|1|600|1|1|1|1|1|\\N|2|\\N|\\N|0|0|\\N|0|0|0|0|0|0|1|1|1|1|1|1|0|0|0|0\n"
                       "end\n");
    OpenPart(site, 8351, 0);
    EXPECT_EQ(site.grdForm.textMatrix(1, 1), QStringLiteral("Standard"));
    EXPECT_EQ(site.grdForm.textMatrix(19, 1), QStringLiteral("SIP INFO"));
    EXPECT_EQ(site.grdForm.textMatrix(20, 1), QStringLiteral("00000000"));
    EXPECT_EQ(site.grdForm.textMatrix(21, 1), QStringLiteral("1"));
}

// 836 on a kind with a card map: a card without a record shows what such a
// card shows and, saved unchanged, gains no record; a record of a card the
// map no longer lists stays.
TEST(ProgramRange835, CardsOf836WithoutARecordGainNoneWhenUnchanged)
{
    SheetSite site{5};
    LoadSiteText(site, "append 999\nrows\n0|3|31\n0|4|46\n1|1|32\nend\n"
                       "append 836\nrows\n0|3|1|0|192|168|0|10|Main|lan|x|24|192|168|0|1|1|0|7|8|1|0\n"
                       "5|5|0|0|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N\nend\n");
    const QStringList before = site.rowsOf(site.program(), QStringLiteral("836"));
    OpenProgram(site, 836);
    EXPECT_EQ(site.grdForm.cols(), 3);
    programs::SheetSelection sel{836, 0, 0};
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("836")), before);
}

// A kind whose cards are 31 and 32 lists those; kind 38 the table's records.
TEST(ProgramRange835, CardsOf836FollowTheSystemKind)
{
    const char rows[] = "append 999\nrows\n0|1|31\n0|2|32\n0|3|46\nend\n"
                        "append 836\nrows\n4|4|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N\n"
                        "end\n";
    struct Case {
        int16_t kind;
        QStringList places;
    };
    const Case cases[] = {
        {12, {QStringLiteral("2"), QStringLiteral("3")}},
        {5, {QStringLiteral("2"), QStringLiteral("4")}},
        {33, {QStringLiteral("2"), QStringLiteral("4")}},
        {38, {QStringLiteral("5")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        SheetSite site{c.kind};
        LoadSiteText(site, rows);
        OpenProgram(site, 836);
        QStringList places;
        for (int col = 1; col < site.grdForm.cols(); ++col)
            places << site.grdForm.textMatrix(1, col);
        EXPECT_EQ(places, c.places);
    }
}

const char k836[] = "append 836\nrows\n0|3|1|0|192|168|0|10|Main|lan|x|24|192|168|0|1|1|0|7|8|1|0\nend\n";

// A new file has no record of 8361: the sheet shows every row's default
// text, and a save adds the one record of what it shows.
TEST(ProgramRange835, ANewFileShowsAndStores8361Defaults)
{
    SheetSite site{38};
    OpenProgram(site, 8361);
    EXPECT_EQ(site.grdForm.textMatrix(10, 1), QStringLiteral("999"));
    EXPECT_EQ(site.grdForm.textMatrix(15, 1), QStringLiteral("30"));
    EXPECT_EQ(site.grdForm.rowHeight(13), 0);
    programs::SheetSelection sel{8361, 0, 0};
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    const QStringList rows = site.rowsOf(site.program(), QStringLiteral("8361"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows.first().startsWith(
        QStringLiteral("0|0|0|0|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|999|0|0|0|0|30|0|0|0|")))
        << rows.first().toStdString();
}

// A new file has no records of 8362: the rows show their default texts; a
// save adds the settings record and no empty number list.
TEST(ProgramRange835, ANewFileGains8362SettingsOnly)
{
    SheetSite site{38};
    OpenProgram(site, 8362);
    EXPECT_EQ(site.grdForm.rows(), 51);
    EXPECT_EQ(site.grdForm.textMatrix(10, 1), QStringLiteral("5060"));
    programs::SheetSelection sel{8362, 0, 0};
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    const QStringList rows = site.rowsOf(site.program(), QStringLiteral("8362"));
    ASSERT_EQ(rows.size(), 1);
    const QStringList f = rows.first().split(u'|');
    EXPECT_EQ(f.value(0), QStringLiteral("0"));
    EXPECT_EQ((QStringList{f.value(100), f.value(101), f.value(106), f.value(108)}),
              (QStringList{QStringLiteral("19"), QStringLiteral("196"), QStringLiteral("30"), QStringLiteral("0")}));
}

// Row 17 reads its items from offset 40 from version 305 on, 0 before.
TEST(ProgramRange835, Row17Of8362FollowsTheVersion)
{
    for (int version : {304, 305}) {
        SCOPED_TRACE(version);
        SheetSite site{38, static_cast<int16_t>(version)};
        LoadSiteText(site, k8362);
        OpenProgram(site, 8362);
        EXPECT_EQ(site.grdForm.textMatrix(17, 1), version >= 305 ? QStringLiteral("STUN") : QStringLiteral("Enable"));
        site.grdForm.setTextMatrix(17, 1, version >= 305 ? QStringLiteral("None") : QStringLiteral("Disable"));
        programs::SheetSelection sel{8362, 0, 0};
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
        EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("8362")).value(0).split(u'|').value(108), QStringLiteral("0"));
    }
}

// The four sets of 837 (field 1 set everywhere but sets 5 and 6).
const char k837[] = "append 837\nrows\n"
                    "0|7|112|98|120|32|111|110|101|32|32|32|32|32|32|32|1|0|1|255|115|105|112|32|101|120|97|109|112|108|101|32|32|32|32|32|32|32|19|196|\\N|\\N|3|255|0|90|7|8|14|16|1|44|8|255|0|30|255|255|69|1|39|16|\\N|7|1|9\n"
                    "2|5|1|0|10|0|0|1|\\N|\\N|\\N|\\N|0|1|1|0|0|2|4|0|97|103|101|110|116|32|32|32|32|32|32|32|32|32|32|32|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|9|1|0|1|2|3|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N\n"
                    "5|\\N|114|101|97|108|109|32|111|110|101|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|117|115|101|114|32|49|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32\n"
                    "6|\\N|99|111|110|116|97|99|116|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|32|0|0|1|0|1|2|255|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N\n"
                    "end\n";

// Save choices of 837: a typed text and the field of its set it leaves.
struct SetCase {
    const char *name;
    int16_t version;
    int row;
    const char *typed;
    int item;
    int pos;
    const char *stored;
};

const SetCase kSetCases[] = {
    // Row 33 is field 52 of set 2 both ways; field 51 stays.
    {"Row33ToField52", 375, 33, "Yes", 2, 52, "1"},
    {"Row33LeavesField51", 375, 33, "Yes", 2, 51, "9"},
    {"Row33Emptied", 375, 33, "", 2, 52, "1"},
    // Rows of set 0.
    {"NameCutTo14", 375, 1, "a very long server name", 0, 15, "101"},
    {"NameEmptied", 375, 1, "", 0, 2, "32"},
    {"TwoBytesTyped", 375, 7, "1000", 0, 38, "3"},
    {"TwoBytesEmptied", 375, 7, "", 0, 39, "255"},
    {"TwoBytesTooLarge", 375, 7, "65536", 0, 38, "19"},
    {"ForwardsShownOneHigher", 375, 19, "10", 0, 58, "9"},
    {"ForwardsZeroKeeps", 375, 19, "0", 0, 58, "69"},
    {"ForwardsEmptied", 375, 19, "", 0, 58, "255"},
    {"RegisterModeAuto", 375, 4, "Auto", 0, 18, "1"},
    {"RegisterModeUnknownKeeps", 375, 4, "Sometimes", 0, 18, "1"},
    {"NumberWithDefaultEmptied", 375, 10, "", 0, 43, "8"},
    {"UnsetNumberShownAsDefaultStays", 375, 10, "8", 0, 43, "255"},
    {"UnknownCodeStays", 375, 32, "", 0, 65, "9"},
    // Rows of set 2: two-state choices, addresses, the later rows.
    {"ChoiceByItsText", 375, 21, "Not used", 2, 2, "0"},
    {"ChoiceUnknownKeeps", 375, 21, "Maybe", 2, 2, "1"},
    {"AddressWithTwoPartsKeeps", 375, 23, "10.20", 2, 7, "1"},
    {"AddressEmptied", 375, 23, "", 2, 4, "\\N"},
    {"FourBytesTyped", 375, 43, "16909060", 2, 56, "4"},
    {"FourBytesEmptied", 375, 43, "", 2, 53, "0"},
    {"Row35IntoField14", 375, 35, "Used", 2, 14, "1"},
    {"Row35LeavesTheAddressRest", 375, 35, "Used", 2, 15, "0"},
    // Below version 305 rows 34-43 are not written: field 14 is the address.
    {"Row34NotWrittenBelow305", 304, 34, "other", 2, 20, "97"},
    {"Row43NotWrittenBelow307", 306, 43, "5", 2, 56, "3"},
    // Sets 5 and 6.
    {"RealmTyped", 375, 36, "r", 5, 3, "32"},
    {"EarlyMediaOn", 375, 42, "On", 6, 40, "1"},
    {"EarlyMediaUnknownKeeps", 375, 42, "Yes", 6, 40, "255"},
};

class Saves837 : public ::testing::TestWithParam<SetCase> {};

TEST_P(Saves837, TypedCellThenSave)
{
    const SetCase &c = GetParam();
    SheetSite site{38, c.version};
    LoadSiteText(site, k837);
    OpenProgram(site, 837);
    site.grdForm.setTextMatrix(c.row, 1, QString::fromUtf8(c.typed));
    programs::SheetSelection sel{837, 0, 0};
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    QString record;
    for (const QString &r : site.rowsOf(site.program(), QStringLiteral("837")))
        if (r.startsWith(QString::number(c.item) + u'|'))
            record = r;
    EXPECT_EQ(record.split(u'|').value(c.pos), QString::fromUtf8(c.stored)) << record.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, Saves837, ::testing::ValuesIn(kSetCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Below version 305 sets 5 and 6 are neither read nor added, rows 34-43
// are hidden; from 305 on they are shown.
TEST(ProgramRange835, LaterRowsOf837FollowTheVersion)
{
    for (int version : {304, 305}) {
        SCOPED_TRACE(version);
        SheetSite site{38, static_cast<int16_t>(version)};
        LoadSiteText(site, "append 837\nrows\n0|\\N\n2|\\N\nend\n");
        OpenProgram(site, 837);
        EXPECT_EQ(site.grdForm.rowHeight(36) == 0, version < 305);
        EXPECT_EQ(site.grdForm.rowHeight(44) == 0, false);
        programs::SheetSelection sel{837, 0, 0};
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
        EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("837")).size(), version < 305 ? 2 : 4);
    }
}

// 8370-8375 are not in the tree: each of their sets, saved unchanged under
// each of the six numbers, leaves every table as it was.
TEST(ProgramRange835, EverySetOf8370To8375SavedUnchangedLeavesEveryTable)
{
    SheetSite site{38};
    LoadSiteRows(site.program(), sourceDir() + kFixture);
    const auto before = AllTables(site);
    for (int16_t mmc = 8370; mmc <= 8375; ++mmc) {
        for (int16_t group = 0; group <= 4; ++group) {
            SCOPED_TRACE(QStringLiteral("%1 set %2").arg(mmc).arg(group).toStdString());
            OpenPart(site, mmc, group);
            EXPECT_FALSE(site.messages().contains(app::GetLangText(2340)));
            programs::SheetSelection sel{mmc, 0, group};
            ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
            EXPECT_EQ(AllTables(site), before);
        }
    }
}

// A set saved on a file without its record adds it with its `item`; the
// other sets stay.
TEST(ProgramRange835, ASetOf8370WithoutARecordIsAddedBySave)
{
    SheetSite site{38};
    LoadSiteText(site, k837);
    OpenPart(site, 8371, 3);
    EXPECT_EQ(site.grdForm.textMatrix(1, 0), QStringLiteral("URI"));
    site.grdForm.setTextMatrix(1, 1, QStringLiteral("sip:backup@example.com"));
    programs::SheetSelection sel{8371, 0, 3};
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    QStringList items;
    for (const QString &r : site.rowsOf(site.program(), QStringLiteral("837")))
        items << r.section(u'|', 0, 0);
    EXPECT_EQ(items, (QStringList{QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("6"),
                                  QStringLiteral("3")}));
    OpenPart(site, 8371, 3);
    EXPECT_EQ(site.grdForm.textMatrix(1, 1), QStringLiteral("sip:backup@example.com"));
}

// 8372: the addresses of the server options are typed as twelve digits.
TEST(ProgramRange835, ServerAddressesOf8372AreTwelveDigits)
{
    SheetSite site{38};
    LoadSiteText(site, k837);
    OpenPart(site, 8372, 2);
    EXPECT_EQ(TypeIntoCell(site, 8372, 3, 1, QStringLiteral("172016000001")), sheet::CellTextResult::Accepted);
    EXPECT_EQ(site.grdForm.textMatrix(3, 1), QStringLiteral("172.16.0.1"));
    EXPECT_NE(TypeIntoCell(site, 8372, 7, 1, QStringLiteral("1000")), sheet::CellTextResult::Accepted);
    EXPECT_EQ(site.messages(), QStringList{QStringLiteral("Enter at least (12) characters.")});
    EXPECT_EQ(site.grdForm.textMatrix(7, 1), QStringLiteral("1.0.0.2"));
}

// Cell rules: an edit, whether it stands, the message and the cell after.
struct RuleCase {
    const char *name;
    int16_t mmc;
    const char *site;
    int row;
    int col;
    const char *typed;
    bool accepted;
    std::pair<int, int> range;   // the range message shown; {0, 0}: none
    const char *message;         // any other message; empty: none
    const char *after;
};

const RuleCase kRuleCases[] = {
    {"WordInRange", 835, k835, 6, 1, "9999", true, {}, "", "9999"},
    {"WordAboveRange", 835, k835, 6, 1, "10000", false, {0, 9999}, "", "40"},
    {"ByteAboveRange", 835, k835, 20, 1, "255", false, {0, 254}, "", "5"},
    {"FlagsEight", 835, k835, 19, 1, "00000001", true, {}, "", "00000001"},
    {"FlagsTooShort", 835, k835, 19, 1, "0101", false, {}, "Enter at least 8 characters.", "10000001"},
    // The number rows take digits only: a letter is refused as it is typed.
    {"LetterInANumberRow", 835, k835, 6, 1, "1x", false, {}, "", "40"},
    // 8351, the main part: its rows' ranges and the flags.
    {"JitterLevelInRange", 8351, k8351, 10, 1, "12", true, {}, "", "12"},
    {"JitterLevelAboveRange", 8351, k8351, 10, 1, "13", false, {0, 12}, "", "6"},
    {"FlagsOf8351TooShort", 8351, k8351, 20, 1, "0101", false, {}, "Enter at least (8) characters.", "00000101"},
    // 836: addresses typed as twelve digits (a dot is refused as it is typed).
    {"AddressAsTwelveDigits", 836, k836, 4, 1, "010000000005", true, {}, "", "10.0.0.5"},
    {"AddressDotted", 836, k836, 9, 1, "10.0.0.254", false, {}, "", "192.168.0.1"},
    {"AddressTooShort", 836, k836, 4, 1, "1000005", false, {}, "Enter at least (12) characters.", "192.168.0.10"},
    // 8361: the addresses as twelve digits.
    {"SipAddressAsTwelveDigits", 8361, k8361, 7, 1, "172016000001", true, {}, "", "172.16.0.1"},
    // A shorter text stands as typed (a dotted address); twelve characters
    // or more must be digits.
    {"SipAddressDotted", 8361, k8361, 5, 1, "10.0.0.9", true, {}, "", "10.0.0.9"},
    {"SipAddressDottedOf12", 8362, k8362, 5, 1, "10.100.100.1", false, {},
     "Type the digits without dots.\r\nThe sheet adds the dots itself.", "192.168.0.5"},
    {"SipAddressPartAbove255", 8362, k8362, 7, 1, "256000000001", false, {}, "The value must lie from 0 to 255 .", ""},
    // 837: a character of two bytes in a run of one byte per character is
    // refused with its message; the port and timeout rows are offered to be cut, then checked.
    {"TwoByteCharacterInTheName", 837, k837, 1, 1, "pbx\xea\xb0\x80", false, {}, "This item takes characters of one byte only.",
     "pbx one"},
    {"OneByteAccentInTheName", 837, k837, 1, 1, "caf\xc3\xa9", true, {}, "", "caf\xc3\xa9"},
    {"OutboundPortBelowItsRange", 837, k837, 31, 1, "80", false, {1024, 65535}, "", "1024"},
    {"OutboundPortInRange", 837, k837, 31, 1, "5061", true, {}, "", "5061"},
    {"TimeoutBelowItsRange", 837, k837, 43, 1, "29", false, {30, 999999}, "", "66051"},
    {"TimeoutInRange", 837, k837, 43, 1, "30", true, {}, "", "30"},
    {"SipPortBelowItsRange", 837, k837, 7, 1, "80", false, {1024, 65535}, "", "5060"},
    {"OutboundAddressAsTwelveDigits", 837, k837, 23, 1, "010000000002", true, {}, "", "10.0.0.2"},
    {"OutboundAddressTooShort", 837, k837, 23, 1, "1000", false, {}, "Enter at least (12) characters.", "10.0.0.1"},
    // 8370: the ports of the SIP options.
    {"PortOf8370BelowItsRange", 8370, k837, 7, 1, "80", false, {1024, 65535}, "", "5060"},
    {"AddressPartAbove255", 836, k836, 9, 1, "300000000001", false, {}, "The value must lie from 0 to 255 .", "192.168.0.1"},
};

class Rules835 : public ::testing::TestWithParam<RuleCase> {};

TEST_P(Rules835, TypedCell)
{
    const RuleCase &c = GetParam();
    SheetSite site{38};
    LoadSiteText(site, c.site);
    OpenProgram(site, c.mmc);
    const auto result = TypeIntoCell(site, c.mmc, c.row, c.col, QString::fromUtf8(c.typed));
    EXPECT_EQ(result == sheet::CellTextResult::Accepted, c.accepted);
    const QStringList shown = site.messages();
    if (c.range.second)
        EXPECT_EQ(shown, QStringList{sheet::RangeMessage(c.range.first, c.range.second)});
    else if (*c.message)
        EXPECT_EQ(shown, QStringList{QString::fromUtf8(c.message)});
    else
        EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();
    EXPECT_EQ(site.grdForm.textMatrix(c.row, c.col), QString::fromUtf8(c.after));
}

INSTANTIATE_TEST_SUITE_P(Cases, Rules835, ::testing::ValuesIn(kRuleCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
