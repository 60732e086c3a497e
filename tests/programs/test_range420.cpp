// Programs 420-437: the load-and-save property on a fully populated site,
// every program on a new site file, the mends of the range's savers, and
// the cell rules of 420, 426 and 430.
#include "rangetest.h"

#include "programs/dispatch.h"
#include "sheet/edit/celledit.h"
#include "sheet/edit/editcontext.h"

#include "core/language.h"
#include "platform/dialogs/scripted.h"

#include <gtest/gtest.h>

#include <vector>

using namespace dravin;
using namespace dravin::test;

namespace {

bool InRange420(int mmc) { return (mmc >= 420 && mmc <= 499 && mmc != 433) || mmc == 4251 || mmc == 4261 || mmc == 4331; }

TEST(ProgramRange420, LoadedAndSavedUnchangedLeavesEveryTable)
{
    SheetSite site{38};
    LoadSiteRows(site.program(), sourceDir() + QStringLiteral("/tests/programs/roundtrip_420.dbt"));
    ExpectSavedUnchanged(site, TreePrograms(site.layout(), InRange420));
}

// The same with tenant 2's record of 420 on a port the port map has no row
// for: the sheet cannot place it (a blank row), and an unchanged save keeps it.
TEST(ProgramRange420, LoadedAndSavedUnchangedKeepsARecordOffThePortMap)
{
    SheetSite site{38};
    LoadSiteRows(site.program(), sourceDir() + QStringLiteral("/tests/programs/roundtrip_420.dbt"));
    site.program().execute(QStringLiteral("UPDATE [420] SET port_no = 999 WHERE tenant_no = 1"));
    ASSERT_TRUE(site.program().openRecordset(QStringLiteral("SELECT * FROM [724] WHERE port_no = 999"))->eof());
    ExpectSavedUnchanged(site, {420});
}

TEST(ProgramRange420, OpensLaidOutAndSavesOnANewSiteFile)
{
    SheetSite site{38};
    ExpectOpensOnNewFile(site, InRange420);
}

} // namespace

namespace {

// The port map of the cases: stations of both tenants, a pair of device
// kind 24, a pair of kind 32, two ports of kind 30; and the card map.
const char *const kMap724 = "0|59|200|300\n1|59|201|301\n16|19|216|316\n94|65|294|394\n"
                            "40|24|240|340\n41|24|241|341\n42|32|242|\\N\n43|32|243|343\n50|30|250|350";
const char *const kMap999 = "0|0|38\n0|1|255\n0|2|12";
const char *const kMap9991 = "40|24|0|2|0\n41|24|0|2|1\n42|32|0|2|2\n43|32|0|2|3";

void addMaps(SheetSite &site)
{
    AddRows(site.program(), QStringLiteral("724"), QString::fromUtf8(kMap724));
    AddRows(site.program(), QStringLiteral("999"), QString::fromUtf8(kMap999));
    AddRows(site.program(), QStringLiteral("9991"), QString::fromUtf8(kMap9991));
}

// The row of the grid whose column 0 reads `key`.
int rowOf(SheetSite &site, const char *key)
{
    return site.grdForm.findRow(QString::fromUtf8(key), -1, 0);
}

// --- What a save stores for a cell: a blank cell the field's unset value,
// a text the field cannot hold the stored value, a cell left as loaded what
// the table held, and rows the sheet does not show stay.

struct MendCase {
    const char *name;
    int16_t mmc;
    int16_t group;
    const char *stored;     // the table's rows before ("\n" between rows)
    const char *rowKey;     // column 0 of the edited row; null: nothing typed
    int col;
    const char *typed;
    const char *saved;      // the table's rows after
};

const MendCase kMendCases[] = {
    // 420: an unset choice and count left alone stay unset; a blank type
    // or count stores 0 (never the unset mark), an unknown type keeps the
    // code.  An emptied station, and a tenant without a record saved with
    // none, store no port with empty texts and 0 in the other fields.
    {"Tenant420UnsetStaysUnset", 420, 0, "0|0|AB|255|255|CD|1|3|EF", nullptr, 0, "", "0|0|AB|255|255|CD|1|3|EF"},
    {"Tenant420BlankDigitsStoreZero", 420, 0, "0|0|AB|0|5|CD|1|3|EF", "200", 3, "", "0|0|AB|0|0|CD|1|3|EF"},
    {"Tenant420BlankTypeStoresZero", 420, 0, "0|0|AB|1|5|CD|1|3|EF", "200", 5, "", "0|0|AB|1|5|CD|0|3|EF"},
    {"Tenant420EmptiedStationStoresZeros", 420, 0, "0|0|AB|1|5|CD|1|3|EF", "200", 0, "", "-32768|0||0|0||0|0|"},
    {"Tenant420NoRecordSavedWithZeros", 420, 0, "94|1|XY|1|7|\\N|\\N|3|\\N", nullptr, 0, "",
     "94|1|XY|1|7|\\N|\\N|3|\\N\n-32768|0||0|0||0|0|"},
    {"Tenant420UnknownTypeKeeps", 420, 0, "0|0|AB|0|5|CD|1|3|EF", "200", 2, "ISDN", "0|0|AB|0|5|CD|1|3|EF"},
    {"Tenant420UnknownStationKeepsPort", 420, 0, "0|0|AB|0|5|CD|1|3|EF", "200", 0, "999", "0|0|AB|0|5|CD|1|3|EF"},
    // 421, 422: blank stores 0 (shown "1"), a word keeps the value.
    {"Value421BlankStoresZero", 421, 0, "16|3|1|2|3|4|5", "16", 2, "", "16|0|1|2|3|4|5"},
    {"Value421WordKeeps", 421, 0, "16|0|1|2|3|4|5", "16", 3, "x", "16|0|1|2|3|4|5"},
    {"Class422UnknownKeeps", 422, 0, "16|0|1|2|0|1|2|255|\\N", "16", 2, "Maybe", "16|0|1|2|0|1|2|255|\\N"},
    // 424: the marks the table holds show and stay; a card set back loses
    // its mark; cards the sheet does not list keep theirs.
    {"Cards424SavedUnchangedKeepMarks", 424, 0, "0|0\n5|5", nullptr, 0, "", "0|0\n5|5"},
    {"Cards424UnmarkedCardLosesMark", 424, 0, "0|0\n5|5", "1", 3, "No", "5|5"},
    // 425: a pair's number left blank stores unset in both ports; a word
    // keeps each port's value.
    {"Pair425BlankStoresUnset", 425, 0,
     "40|0|2|9|19|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|255|1|54|0|0|1|1|0|2\n"
     "41|0|2|9|19|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|255|1|54|0|0|1|1|0|2",
     "40", 7, "",
     "40|0|2|9|19|255|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|255|1|54|0|0|1|1|0|2\n"
     "41|0|2|9|19|255|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|255|1|54|0|0|1|1|0|2"},
    {"Pair425UnknownHalfKeeps", 425, 0,
     "40|0|2|9|19|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|255|1|54|0|0|1|1|0|2\n"
     "41|0|2|9|19|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|255|1|54|0|0|1|1|0|2",
     "40", 24, "Nowhere",
     "40|0|2|9|19|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|255|1|54|0|0|1|1|0|2\n"
     "41|0|2|9|19|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|255|1|54|0|0|1|1|0|2"},
    // 426: another entry's records and those of ports not listed stay; an
    // unknown member keeps the stored one.
    {"Entry426OtherRecordsStay", 426, 0,
     "40|0|A|B|1|0|16|-32768|-32768|-32768|-32768|3|1|0|0|0|0|1\n"
     "41|0|A|B|1|0|16|-32768|-32768|-32768|-32768|3|1|0|0|0|0|1\n"
     "40|1|C|D|0|1|-32768|-32768|-32768|-32768|-32768|1|0|0|0|0|0|0\n"
     "98|0|E|F|0|1|-32768|-32768|-32768|-32768|-32768|1|0|0|0|0|0|0",
     "40", 9, "999",
     "40|0|A|B|1|0|16|-32768|-32768|-32768|-32768|3|1|0|0|0|0|1\n"
     "41|0|A|B|1|0|16|-32768|-32768|-32768|-32768|3|1|0|0|0|0|1\n"
     "40|1|C|D|0|1|-32768|-32768|-32768|-32768|-32768|1|0|0|0|0|0|0\n"
     "98|0|E|F|0|1|-32768|-32768|-32768|-32768|-32768|1|0|0|0|0|0|0"},
    // 426: the row shows the pair's first port; the second port's own
    // record is kept where the cell was left as shown.
    {"Entry426SecondPortKeepsItsOwn", 426, 0,
     "40|0|A|B|1|0|16|-32768|-32768|-32768|-32768|3|1|0|0|0|0|1\n"
     "41|0|X|Y|0|1|-32768|-32768|-32768|-32768|-32768|1|0|0|0|0|0|0",
     nullptr, 0, "",
     "40|0|A|B|1|0|16|-32768|-32768|-32768|-32768|3|1|0|0|0|0|1\n"
     "41|0|X|Y|0|1|-32768|-32768|-32768|-32768|-32768|1|0|0|0|0|0|0"},
    // 428: the other tenant's records and ports not listed stay.
    {"Dest428RecordsNotShownStay", 428, 0, "16|0|0\n16|94|1\n77|16|0", nullptr, 0, "", "16|0|0\n16|94|1\n77|16|0"},
    {"Dest428UnknownStationKeeps", 428, 0, "16|0|0\n16|94|1\n77|16|0", "16", 2, "999", "16|0|0\n16|94|1\n77|16|0"},
    // 429, 431: records of cards the sheet does not list stay.
    {"Card429RecordsNotShownStay", 429, 0, "0|2|1", nullptr, 0, "", "0|2|1"},
    {"Card431RecordsNotShownStay", 431, 0, "0|2|1", nullptr, 0, "", "0|2|1"},
    // 430: the two halves of field 24 from their names; blank stores unset.
    {"Port430ExtenAndUnknown", 430, 0, "50|0|1|1|1|5|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|255|0|1|99", "50", 25, "EXTEN",
     "50|0|1|1|1|5|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|255|0|1|102"},
    {"Port430BlankStoresUnset", 430, 0, "50|0|1|1|1|5|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|255|0|1|99", "50", 8, "",
     "50|0|1|1|1|5|1|255|3|4|5|6|7|8|9|10|11|12|13|14|15|255|0|1|99"},
    {"Port430UnknownCodeKeeps", 430, 0, "50|0|1|1|1|5|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|255|0|1|99", "50", 3, "Maybe",
     "50|0|1|1|1|5|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|255|0|1|99"},
    // 434, 435: blank is unset; the unset text of 435 stores unset.
    {"Value434BlankStoresUnset", 434, 0, "16|12", "16", 2, "", "16|255"},
    {"Mode435UnsetTextStoresUnset", 435, 0, "16|1", "16", 2, "Not used", "16|255"},
    // 4331: one group's save keeps the other groups and the flags of groups
    // the sheet has no row for.
    {"Flags4331OneGroupKeepsTheRest", 4331, 0,
     "20|255|170|15|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|7\n21|\\N|0|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|18|19|20|21|22|23",
     "21", 1, "No",
     "20|254|170|15|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|7\n21|\\N|0|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|18|19|20|21|22|23"},
};

class Mends420 : public ::testing::TestWithParam<MendCase> {};

TEST_P(Mends420, SaveStoresWhatTheSheetShows)
{
    const MendCase &c = GetParam();
    SheetSite site{38};
    addMaps(site);
    AddRows(site.program(), QString::number(c.mmc), QString::fromUtf8(c.stored));
    programs::SheetSelection sel{c.mmc, 0, c.group};
    programs::BuildSheet(site.env, sel);
    if (c.rowKey) {
        const int row = rowOf(site, c.rowKey);
        ASSERT_GE(row, site.grdForm.fixedRows());
        site.grdForm.setTextMatrix(row, c.col, QString::fromUtf8(c.typed));
    }
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    // Records the save added for listed ports that had none are not the
    // case's concern: the rows that were there come first.
    const QStringList expected = QString::fromUtf8(c.saved).split(u'\n');
    EXPECT_EQ(site.rowsOf(site.program(), QString::number(c.mmc)).mid(0, expected.size()), expected);
}

INSTANTIATE_TEST_SUITE_P(Cells, Mends420, ::testing::ValuesIn(kMendCases),
                         [](const ::testing::TestParamInfo<MendCase> &info) { return std::string(info.param.name); });

// --- 420: a value the table cannot hold fails the whole save, which then
// changes nothing.
TEST(Save420, AFailedWriteRollsBackTheWholeSave)
{
    SheetSite site{38};
    addMaps(site);
    AddRows(site.program(), QStringLiteral("420"), QStringLiteral("0|0|AB|0|5|CD|1|3|EF"));
    programs::SheetSelection sel{420, 0, 0};
    programs::BuildSheet(site.env, sel);
    site.grdForm.setTextMatrix(1, 3, QStringLiteral("4"));
    site.grdForm.setTextMatrix(1, 7, QStringLiteral("TOO LONG"));
    EXPECT_FALSE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("420")), QStringList{"0|0|AB|0|5|CD|1|3|EF"});
}

// --- 427: a sheet saved unchanged writes nothing; a changed pair writes its
// code to both ports and switches their device kind in the port map, the
// card map's port table and the card cache.
TEST(Save427, OnlyAChangedPairIsWrittenAndTheCachesFollow)
{
    SheetSite site{38};
    addMaps(site);
    AddRows(site.program(), QStringLiteral("427"), QStringLiteral("40|1\n41|1\n42|0\n43|0\n97|1"));
    const auto before = AllTables(site);
    programs::SheetSelection sel{427, 0, 0};
    programs::BuildSheet(site.env, sel);
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_EQ(AllTables(site), before);

    programs::BuildSheet(site.env, sel);
    const int row = rowOf(site, "42");
    ASSERT_GT(row, 0);
    site.grdForm.setTextMatrix(row, 3, QStringLiteral("Type 24"));
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("427")), (QStringList{"40|1", "41|1", "42|1", "43|1", "97|1"}));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("9991")),
              (QStringList{"40|24|0|2|0", "41|24|0|2|1", "42|24|0|2|2", "43|24|0|2|3"}));
    const QStringList map = site.rowsOf(site.program(), QStringLiteral("724"));
    EXPECT_TRUE(map.contains(QStringLiteral("42|24|242|\\N")));
    EXPECT_TRUE(map.contains(QStringLiteral("43|24|243|343")));
    EXPECT_EQ(site.st->PortCardKind[42], 24);
    EXPECT_EQ(site.st->PortCardKind[43], 24);

    // A blank or unknown choice writes nothing.
    programs::BuildSheet(site.env, sel);
    site.grdForm.setTextMatrix(rowOf(site, "40"), 3, QStringLiteral("Sideways"));
    const auto beforeUnknown = AllTables(site);
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_EQ(AllTables(site), beforeUnknown);
}

} // namespace

namespace {

// --- The data rows of the sheets whose captions are two lines each (their
// golden folders hold the site, the edits and the saved rows).
struct DataRowsCase {
    int16_t mmc;
    int16_t tenant;
    std::vector<const char *> rows;
};

const DataRowsCase kTwoLineCaptions[] = {
    {425, 1, {"40|240|241|Off|||Lo 8|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16||Lo 2|Lo 10||None|Off|On|On|Lo 10|Lo 2"}},
    {425, 2, {"40|340|341|Off|||Lo 8|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16||Lo 2|Lo 10||None|Off|On|On|Lo 10|Lo 2"}},
    {4251, 1, {"42|242|243|On|Off||1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|Hi 12|Hi 1"}},
    {4251, 2, {}},
    {430, 1, {"50|250|Loop|Wink|Pulse|Delayed|5|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15||1|On|Lo 3|Hi 6", "51|251||||||||||||||||||||||||Lo 0|Hi 0"}},
    {430, 2, {"50|350|Loop|Wink|Pulse|Delayed|5|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15||1|On|Lo 3|Hi 6"}},
};

class TwoLineCaptions : public ::testing::TestWithParam<DataRowsCase> {};

TEST_P(TwoLineCaptions, DataRowsOfTheGoldenSite)
{
    const DataRowsCase &c = GetParam();
    SheetSite site{38};
    LoadSiteRows(site.program(), sourceDir() + QStringLiteral("/tests/programs/%1/site.dbt").arg(c.mmc));
    programs::SheetSelection sel{c.mmc, static_cast<int16_t>(c.tenant - 1), 0};
    programs::BuildSheet(site.env, sel);
    QStringList expected;
    for (const char *r : c.rows)
        expected << QString::fromUtf8(r);
    EXPECT_EQ(GridLines(site.grdForm).mid(site.grdForm.fixedRows()), expected);
}

INSTANTIATE_TEST_SUITE_P(Sheets, TwoLineCaptions, ::testing::ValuesIn(kTwoLineCaptions),
                         [](const ::testing::TestParamInfo<DataRowsCase> &info) {
                             return std::to_string(info.param.mmc) + "Tenant" + std::to_string(info.param.tenant);
                         });

} // namespace

namespace {

// --- The cell rules of 420 (the count's range by its type), 430 (a setting
// copied along its block of ports) and 426 (names' lengths, a member's
// device kind), as edits and their outcomes.

struct RuleCase {
    const char *name;
    int16_t mmc;
    const char *rowKey;     // column 0 of the edited row; null: row 1
    std::vector<std::pair<int, const char *>> preset;   // cells set before the edit
    int col;
    const char *typed;
    bool accepted;
    int rangeLo, rangeHi;   // the range message; lo > hi: no message
    const char *after;      // the edited cell's text after the edit
    const char *otherRow;   // another row's column 0, and its cell in `col` after; null: none
    const char *otherText;
    int sideCol = -1;       // a cell of the edited row the rule sets, and its text
    const char *sideText = nullptr;
};

const RuleCase kRuleCases[] = {
    {"Type420NewTypeResetsTheCount", 420, nullptr, {}, 2, "DNIS", true, 1, 0, "DNIS", nullptr, nullptr, 3, "0"},
    {"Count420DnisAboveSeven", 420, nullptr, {{2, "DNIS"}}, 3, "8", false, 1, 7, "5", nullptr, nullptr},
    {"Count420DnisSeven", 420, nullptr, {{2, "DNIS"}}, 3, "7", true, 1, 0, "7", nullptr, nullptr},
    {"Count420AniTen", 420, nullptr, {{2, "ANI"}}, 3, "10", true, 1, 0, "10", nullptr, nullptr},
    {"Count420AniEleven", 420, nullptr, {{2, "ANI"}}, 3, "11", false, 1, 10, "5", nullptr, nullptr},
    {"Setting430CopiedInItsBlock", 430, "50", {}, 5, "Delayed", true, 1, 0, "Delayed", "51", "Delayed"},
    {"Setting430NotBeyondItsBlock", 430, "50", {}, 5, "Delayed", true, 1, 0, "Delayed", "70", "Normal"},
    {"Member426KindOfADataPort", 426, "40", {}, 9, "260", true, 1, 0, "260", nullptr, nullptr, 8, "Data"},
    {"Member426KindOfAStation", 426, "40", {}, 9, "294", true, 1, 0, "294", nullptr, nullptr, 8, "Station"},
};

class Rules420 : public ::testing::TestWithParam<RuleCase> {};

TEST_P(Rules420, EditOutcome)
{
    const RuleCase &c = GetParam();
    SheetSite site{38};
    addMaps(site);
    AddRows(site.program(), QStringLiteral("724"), QStringLiteral("51|30|251|\\N\n70|30|270|\\N\n60|104|260|\\N"));
    AddRows(site.program(), QStringLiteral("420"), QStringLiteral("0|0|AB|0|5|CD|1|3|EF"));
    AddRows(site.program(), QStringLiteral("430"),
            QStringLiteral("50|0|1|1|0|5|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|255|0|1|99\n"
                           "51|0|1|1|0|5|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|255|0|1|99\n"
                           "70|0|1|1|0|5|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|255|0|1|99"));
    sheet::EditContext edit;
    edit.env = &site.env;
    edit.mmc = c.mmc;
    programs::SheetSelection sel{c.mmc, 0, 0};
    programs::BuildSheet(site.env, sel);
    const int row = c.rowKey ? rowOf(site, c.rowKey) : 1;
    ASSERT_GT(row, 0);
    for (const auto &[col, text] : c.preset)
        site.grdForm.setTextMatrix(row, col, QString::fromUtf8(text));
    site.dialogs->messages.clear();
    const auto result = sheet::ApplyCellText(edit, row, c.col, QString::fromUtf8(c.typed));
    EXPECT_EQ(result, c.accepted ? sheet::CellTextResult::Accepted : sheet::CellTextResult::Refused);
    const QStringList expected = c.rangeLo <= c.rangeHi
                                     ? QStringList{app::GetLangText(2025) + u' ' + QString::number(c.rangeLo) + u' ' +
                                                   app::GetLangText(2026) + u' ' + QString::number(c.rangeHi) +
                                                   app::GetLangText(2027)}
                                     : QStringList{};
    EXPECT_EQ(site.messages(), expected);
    EXPECT_EQ(site.grdForm.textMatrix(row, c.col), QString::fromUtf8(c.after));
    if (c.otherRow) {
        EXPECT_EQ(site.grdForm.textMatrix(rowOf(site, c.otherRow), c.col), QString::fromUtf8(c.otherText));
    }
    if (c.sideCol >= 0) {
        EXPECT_EQ(site.grdForm.textMatrix(row, c.sideCol), QString::fromUtf8(c.sideText));
    }
}

INSTANTIATE_TEST_SUITE_P(Cells, Rules420, ::testing::ValuesIn(kRuleCases),
                         [](const ::testing::TestParamInfo<RuleCase> &info) { return std::string(info.param.name); });

// 426's second name takes 20 characters: a longer one is cut after Yes and
// refused after No.
TEST(Rules426, ALongNameIsCutOrRefused)
{
    struct Case {
        dialogs::Answer answer;
        bool accepted;
        const char *after;
    };
    const QString typed = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY");
    for (const Case &c : {Case{dialogs::Answer::Yes, true, "ABCDEFGHIJKLMNOPQRST"}, Case{dialogs::Answer::No, false, "Desk"}}) {
        SheetSite site{38};
        addMaps(site);
        AddRows(site.program(), QStringLiteral("426"),
                QStringLiteral("40|0|Front|Desk|1|0|16|-32768|-32768|-32768|-32768|3|1|0|0|0|0|1"));
        sheet::EditContext edit;
        edit.env = &site.env;
        edit.mmc = 426;
        programs::SheetSelection sel{426, 0, 0};
        programs::BuildSheet(site.env, sel);
        const int row = rowOf(site, "40");
        site.dialogs->answers.push_back(c.answer);
        const auto result = sheet::ApplyCellText(edit, row, 5, typed);
        EXPECT_EQ(result, c.accepted ? sheet::CellTextResult::Accepted : sheet::CellTextResult::Refused);
        EXPECT_EQ(site.grdForm.textMatrix(row, 5), QString::fromUtf8(c.after));
    }
}

} // namespace

namespace {

// 437 lists, after the ports of its station kinds, the ports of the family's
// cards that have a number in the tenant and the ports of the lines 2 and 3
// of table 411; a port from two sources is listed twice.
TEST(Sheet437, CardPortsAndLinePortsFollowTheBuildersRows)
{
    SheetSite site{3};
    AddRows(site.program(), QStringLiteral("724"),
            QStringLiteral("16|19|216|\\N\n17|19|217|\\N\n94|65|294|\\N\n60|200|260|\\N\n61|200|\\N|\\N\n62|200|262|\\N"));
    AddRows(site.program(), QStringLiteral("999"), QStringLiteral("0|4|22\n0|5|12"));
    AddRows(site.layout(), QStringLiteral("port_info"), QStringLiteral("1|0|4|200|60|62|") + QString(50, u'1') + u'|' + QStringLiteral("test"));
    AddRows(site.program(), QStringLiteral("411"), QStringLiteral("16|2|\\N\n17|1|\\N\n94|3|\\N"));
    AddRows(site.program(), QStringLiteral("437"), QStringLiteral("60|AB"));
    programs::SheetSelection sel{437, 0, 0};
    programs::BuildSheet(site.env, sel);
    QStringList rows;
    for (int r = site.grdForm.fixedRows(); r < site.grdForm.rows(); ++r)
        rows << site.grdForm.textMatrix(r, 0) + u'|' + site.grdForm.textMatrix(r, 2);
    rows.sort();
    EXPECT_EQ(rows, (QStringList{"16|", "16|", "17|", "60|AB", "62|", "94|", "94|"}));
}

} // namespace

namespace {

// 430 under a tenant in which no port of its kind has a station number
// shows no row: the rows of the tenant shown before do not stay with their
// values emptied, and a save there leaves the records of their ports as
// they are.
TEST(Sheet430, ATenantWithoutPortsShowsNoRowAndKeepsTheOtherTenantsRecords)
{
    SheetSite site{38};
    LoadSiteText(site, "append 724\nrows\n50|30|250|\\N\nend\nappend 430\nrows\n"
                       "50|0|1|1|1|5|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|255|255|1|35\nend\n");
    const QStringList stored = site.rowsOf(site.program(), QStringLiteral("430"));
    programs::SheetSelection first{430, 0, 0};
    programs::BuildSheet(site.env, first);
    ASSERT_EQ(site.grdForm.rows(), site.grdForm.fixedRows() + 1);
    // The tenant chosen on the open sheet fills it again.
    programs::SheetSelection second{430, 1, 0};
    programs::SetDataForEachMMC(site.env, second);
    EXPECT_EQ(site.grdForm.rows(), site.grdForm.fixedRows());
    programs::SaveDataForEachMMC(site.env, second);
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("430")), stored);
}

} // namespace
