// Programs 830, 8301, 831, 8311, 834 and 8341: a populated site loaded and
// saved unchanged keeps every table, each opens laid out on a new file and
// saves without adding records, the restart question of 830 and 8301 and
// the other save choices by cases, and the cell rules by cases.
#include "rangetest.h"

#include "sheet/edit/checks.h"
#include "sheetwindow/sheetlogic.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

bool Built831(int mmc)
{
    return mmc == 830 || mmc == 8301 || mmc == 831 || mmc == 8311 || mmc == 834 || mmc == 8341;
}

const QString kFixture = QStringLiteral("/tests/programs/roundtrip_831.dbt");

TEST(ProgramRange831, LoadedAndSavedUnchangedLeavesEveryTable)
{
    SheetSite site{38};
    LoadSiteRows(site.program(), sourceDir() + kFixture);
    const auto list = TreePrograms(site.layout(), Built831);
    EXPECT_EQ(list, (std::vector<int16_t>{830, 8301, 831, 8311, 834, 8341}));
    ExpectSavedUnchanged(site, list);
}

// Below version 300 8301 shows five rows, below 200 8311 shows its column 7.
TEST(ProgramRange831, OlderVersionsSaveUnchangedToo)
{
    SheetSite site{38, 210};
    LoadSiteRows(site.program(), sourceDir() + kFixture);
    ExpectSavedUnchanged(site, {8301, 8311, 8341});
}

TEST(ProgramRange831, OpensLaidOutAndSavesOnANewSiteFile)
{
    SheetSite site{38};
    ExpectOpensOnNewFile(site, Built831);
    // None of the saves added a record made of the sheets' shown defaults.
    for (const char *t : {"830", "8301", "831", "8311", "834", "8341"})
        EXPECT_TRUE(site.rowsOf(site.program(), QString::fromUtf8(t)).isEmpty()) << t;
}

// On a kind with a card map the card sheets list the cards of their types;
// a card whose version column is not shown (8311, type 53) keeps its byte.
TEST(ProgramRange831, CardSheetsOfACardMapSaveUnchanged)
{
    SheetSite site{3};
    LoadSiteRows(site.program(), sourceDir() + kFixture);
    LoadSiteText(site, "append 999\nrows\n0|4|31\n1|2|46\n0|3|53\n1|1|56\n2|0|41\nend\n");
    OpenProgram(site, 831);
    EXPECT_EQ(SheetSite::column(site.grdForm, 0), (QStringList{"1", "2"}));
    EXPECT_EQ(SheetSite::column(site.grdForm, 1), (QStringList{"5", "3"}));
    OpenProgram(site, 8311);
    EXPECT_EQ(SheetSite::column(site.grdForm, 6), (QStringList{"", ""}));   // types 53 and 56 (255)
    ExpectSavedUnchanged(site, {830, 831, 8311});
}

// 830's card test: an empty table shows no data row unless the site has
// what the settings are for (kind 3: a card of type 41; kind 31: any card).
TEST(ProgramRange831, CardTestOf830)
{
    struct Case {
        int16_t kind;
        const char *cards;
        int dataRows;
    };
    const Case cases[] = {{3, "", 0}, {3, "0|1|20", 0}, {3, "0|1|41", 4}, {31, "0|1|20", 4}, {38, "0|1|41", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.cards);
        SheetSite site{c.kind};
        if (*c.cards)
            LoadSiteText(site, (std::string("append 999\nrows\n") + c.cards + "\nend\n").c_str());
        OpenProgram(site, 830);
        EXPECT_EQ(site.grdForm.rows() - site.grdForm.fixedRows(), c.dataRows);
        if (c.dataRows > 0) {
            EXPECT_EQ(site.grdForm.textMatrix(2, 2), "0");
        }
    }
}

// What the sheets show of the fixture's records.
TEST(ProgramRange831, ShowsTheStoredValues)
{
    SheetSite site{38};
    LoadSiteRows(site.program(), sourceDir() + kFixture);
    OpenProgram(site, 830);
    EXPECT_EQ(SheetSite::column(site.grdForm, 3), (QStringList{"0", "255", "0", "3"}));
    OpenProgram(site, 8301);
    EXPECT_EQ(SheetSite::column(site.grdForm, 1),
              (QStringList{"192.168.1.10", "", "", "", "10.0.0.254", "172.16.0.1", "", "0.0.0.0", "255.255.255.255",
                           "00163E0AFF01"}));
    EXPECT_EQ(site.grdForm.rowHeight(7), 0);   // hidden on kind 38
    OpenProgram(site, 831);
    ASSERT_EQ(site.grdForm.rows(), 3);
    EXPECT_EQ(site.grdForm.textMatrix(1, 0), "1");
    EXPECT_EQ(site.grdForm.textMatrix(1, 1), "5");
    EXPECT_EQ(site.grdForm.textMatrix(1, 5), "");      // Null
    EXPECT_EQ(site.grdForm.textMatrix(1, 14), "0");    // 255
    EXPECT_EQ(site.grdForm.textMatrix(1, 18), "V1.2");  // field 17
    OpenProgram(site, 8311);
    EXPECT_EQ(site.grdForm.textMatrix(1, 2), "192.168.0.1");
    EXPECT_EQ(site.grdForm.textMatrix(1, 3), "");
    EXPECT_EQ(site.grdForm.textMatrix(1, 6), "V2.3");
    EXPECT_EQ(site.grdForm.colWidth(7), 0);
    OpenProgram(site, 834);
    EXPECT_EQ(site.grdForm.textMatrix(11, 1), "10.0.0.1");   // a Null part shows 0
    EXPECT_EQ(site.grdForm.textMatrix(18, 1), "60");
    EXPECT_EQ(site.grdForm.textMatrix(16, 1), "Low");         // 255: item text 21
    EXPECT_EQ(site.grdForm.rowHeight(1), 0);
    OpenProgram(site, 8341);
    EXPECT_EQ(site.grdForm.textMatrix(15, 1), "1024");
    EXPECT_EQ(site.grdForm.textMatrix(18, 1), "5");           // stored 4
    EXPECT_EQ(site.grdForm.textMatrix(3, 1), "No");           // 255: the row's default
}

// --- The mends and choices of the six programs, as cases: what a typed
// cell (or none) leaves in the table, the restart flag and the questions.

struct SaveCase {
    const char *name;
    int16_t mmc;
    int16_t kind;
    bool onLine;
    dialogs::Answer answer;   // to the restart question
    bool failWrite;           // the table refuses the write
    int row;                  // 0: nothing typed
    int col;
    const char *typed;
    const char *table;        // the table whose first row is checked
    const char *expected;     // its first row after the save ("": no row)
    bool saved;
    bool pending;             // SystemResetPending after the save
    const char *question;     // the question's text id ("": none asked)
};

using dialogs::Answer;

const SaveCase kSaveCases[] = {
    {"830OffLineAsksNothingStoresNoRestart", 830, 38, false, Answer::Yes, false, 1, 1, "172", "830",
     "172|0|0|1|255|255|255|0|\\N|\\N|0|1|1|2|3|4|0", true, false, ""},
    {"830OnLineYesStoresRestart", 830, 38, true, Answer::Yes, false, 1, 1, "172", "830",
     "172|0|0|1|255|255|255|0|\\N|\\N|0|1|1|2|3|4|1", true, true, "2396"},
    {"830OnLineNoStoresNone", 830, 38, true, Answer::No, false, 0, 0, "", "830",
     "10|0|0|1|255|255|255|0|\\N|\\N|0|1|1|2|3|4|0", true, false, "2396"},
    {"830OtherKindsAskWithTheirText", 830, 31, true, Answer::Yes, false, 0, 0, "", "830",
     "10|0|0|1|255|255|255|0|\\N|\\N|0|1|1|2|3|4|1", true, true, "2330"},
    // A row with an empty part keeps its four stored parts.
    {"830RowWithAnEmptyPartKeepsItsAddress", 830, 38, false, Answer::Yes, false, 1, 4, "", "830",
     "10|0|0|1|255|255|255|0|\\N|\\N|0|1|1|2|3|4|0", true, false, ""},
    // A failed write asks nothing and leaves no restart (the flag was set).
    {"830FailedSaveAsksNothing", 830, 38, true, Answer::Yes, true, 1, 1, "172", "830",
     "10|0|0|1|255|255|255|0|\\N|\\N|0|1|1|2|3|4|0", false, false, ""},
    {"8301OnLineYesOnKind38AsksTheCommonText", 8301, 38, true, Answer::Yes, false, 1, 1, "10.1.1.1", "8301",
     "10|1|1|1|255|255|255|\\N|\\N|\\N|\\N|\\N|1|2|3|4|1|7|10|0|0|254|1000|9|9|9|9|9|9|9|9|172|16|0|1|\\N|\\N|\\N|\\N|5|6|0|0|0|0|255|255|255|255|0|22|62|10|255|1|1|1|1|1|1|1|1|1|1|1|1|1",
     true, true, "2330"},
    {"8301FailedSaveAsksNothing", 8301, 38, true, Answer::Yes, true, 1, 1, "10.1.1.1", "8301",
     "192|168|1|10|255|255|255|\\N|\\N|\\N|\\N|\\N|1|2|3|4|0|7|10|0|0|254|1000|9|9|9|9|9|9|9|9|172|16|0|1|\\N|\\N|\\N|\\N|5|6|0|0|0|0|255|255|255|255|0|22|62|10|255|1|1|1|1|1|1|1|1|1|1|1|1|1",
     false, false, ""},
    // The hardware address (49-54) survives, whatever row 10 shows.
    {"8301HardwareAddressSurvives", 8301, 38, false, Answer::Yes, false, 10, 1, "FFFFFFFFFFFF", "8301",
     "192|168|1|10|255|255|255|\\N|\\N|\\N|\\N|\\N|1|2|3|4|0|7|10|0|0|254|1000|9|9|9|9|9|9|9|9|172|16|0|1|\\N|\\N|\\N|\\N|5|6|0|0|0|0|255|255|255|255|0|22|62|10|255|1|1|1|1|1|1|1|1|1|1|1|1|1",
     true, false, ""},
    {"8301ModeByItsText", 8301, 38, false, Answer::Yes, false, 4, 1, "On", "8301",
     "192|168|1|10|255|255|255|\\N|\\N|\\N|\\N|\\N|1|2|3|4|0|1|10|0|0|254|1000|9|9|9|9|9|9|9|9|172|16|0|1|\\N|\\N|\\N|\\N|5|6|0|0|0|0|255|255|255|255|0|22|62|10|255|1|1|1|1|1|1|1|1|1|1|1|1|1",
     true, false, ""},
    // 831's version column goes back into field 17 by the version rule.
    {"831VersionIntoField17", 831, 38, false, Answer::Yes, false, 1, 18, "V2.5", "831",
     "0|4|1|2|3|\\N|255|6|7|8|9|10|11|12|255|\\N|7|37|18|19|20|21|22|23|24|25|26|27|28|29|30|255|9", true, false, ""},
    {"831VersionEmptiedIsNull", 831, 38, false, Answer::Yes, false, 1, 18, "", "831",
     "0|4|1|2|3|\\N|255|6|7|8|9|10|11|12|255|\\N|7|\\N|18|19|20|21|22|23|24|25|26|27|28|29|30|255|9", true, false, ""},
    {"831VersionUnreadableKeepsTheByte", 831, 38, false, Answer::Yes, false, 1, 18, "V1.10", "831",
     "0|4|1|2|3|\\N|255|6|7|8|9|10|11|12|255|\\N|7|18|18|19|20|21|22|23|24|25|26|27|28|29|30|255|9", true, false, ""},
    {"831ColumnSixteenIntoField31", 831, 38, false, Answer::Yes, false, 1, 16, "40", "831",
     "0|4|1|2|3|\\N|255|6|7|8|9|10|11|12|255|\\N|7|18|18|19|20|21|22|23|24|25|26|27|28|29|30|40|9", true, false, ""},
    {"8311VersionText", 8311, 38, false, Answer::Yes, false, 1, 6, "V12.3", "8311",
     "0|3|192|168|0|1|\\N|\\N|\\N|\\N|10|0|0|1|61|195|255|12|1|2|3|4", true, false, ""},
    {"8311AddressEmptied", 8311, 38, false, Answer::Yes, false, 1, 2, "", "8311",
     "0|3|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|10|0|0|1|61|35|255|12|1|2|3|4", true, false, ""},
    {"8311SecondItemWithItsOffset", 8311, 38, false, Answer::Yes, false, 1, 8, "Type 2", "8311",
     "0|3|192|168|0|1|\\N|\\N|\\N|\\N|10|0|0|1|61|35|255|1|1|2|3|4", true, false, ""},
    // Texts are cut by bytes to their fields.
    {"8341TextCutTo16Bytes", 8341, 38, false, Answer::Yes, false, 1, 1, "0123456789abcdefXYZ", "8341",
     "0123456789abcdef|0|255|\\N|1|9|1|  padded |\\N|255|1|0|255|1|4|0|255|255|\\N|4|2|1|0|255", true, false, ""},
    {"8341SixteenBitValue", 8341, 38, false, Answer::Yes, false, 15, 1, "1000", "8341",
     "name|0|255|\\N|1|9|1|  padded |\\N|255|1|0|255|1|3|232|255|255|\\N|4|2|1|0|255", true, false, ""},
    {"8341OneLowerThanShown", 8341, 38, false, Answer::Yes, false, 18, 1, "9", "8341",
     "name|0|255|\\N|1|9|1|  padded |\\N|255|1|0|255|1|4|0|255|255|\\N|8|2|1|0|255", true, false, ""},
    {"8341EmptiedItemTakesTheRowDefault", 8341, 38, false, Answer::Yes, false, 21, 1, "", "8341",
     "name|0|255|\\N|1|9|1|  padded |\\N|255|1|0|255|1|4|0|255|255|\\N|4|2|1|0|255", true, false, ""},
    {"834TextCutTo4Bytes", 834, 38, false, Answer::Yes, false, 3, 1, "abcdef", "834",
     "1|7|abcd|255|2|\\N|3|0|1|text sixteen|10|\\N|0|1|-32768|0|32766|\\N|255|1|60|\\N|1|0|5|255|6|7|3|3|3|3|3|3|3|3|3|3|3|3|3|3|3|3|3|3|3|3|3",
     true, false, ""},
    // The station of row 22 is looked up with the text as a value: a quote
    // is no station, a station of the other tenant neither.
    {"834StationWithAQuote", 834, 38, false, Answer::Yes, false, 22, 1, "2'01", "834",
     "1|7|ab|255|2|\\N|3|0|1|text sixteen|10|\\N|0|1|-32768|0|32766|\\N|255|1|60|\\N|1|0|-32768|255|6|7|3|3|3|3|3|3|3|3|3|3|3|3|3|3|3|3|3|3|3|3|3",
     true, false, ""},
    {"834StationOfTheTenant", 834, 38, false, Answer::Yes, false, 22, 1, "201", "834",
     "1|7|ab|255|2|\\N|3|0|1|text sixteen|10|\\N|0|1|-32768|0|32766|\\N|255|1|60|\\N|1|0|12|255|6|7|3|3|3|3|3|3|3|3|3|3|3|3|3|3|3|3|3|3|3|3|3",
     true, false, ""},
    {"834StationOfTheOtherTenant", 834, 38, false, Answer::Yes, false, 22, 1, "301", "834",
     "1|7|ab|255|2|\\N|3|0|1|text sixteen|10|\\N|0|1|-32768|0|32766|\\N|255|1|60|\\N|1|0|-32768|255|6|7|3|3|3|3|3|3|3|3|3|3|3|3|3|3|3|3|3|3|3|3|3",
     true, false, ""},
    {"834EmptiedNumberIsUnset", 834, 38, false, Answer::Yes, false, 13, 1, "", "834",
     "1|7|ab|255|2|\\N|3|0|1|text sixteen|10|\\N|0|1|-32768|-32768|32766|\\N|255|1|60|\\N|1|0|5|255|6|7|3|3|3|3|3|3|3|3|3|3|3|3|3|3|3|3|3|3|3|3|3",
     true, false, ""},
};

class Saves831 : public ::testing::TestWithParam<SaveCase> {};

TEST_P(Saves831, TypedCellThenSave)
{
    const SaveCase &c = GetParam();
    SheetSite site{c.kind};
    LoadSiteRows(site.program(), sourceDir() + kFixture);
    LoadSiteText(site, "append 724\nrows\n12|1|201|\\N\n13|1|\\N|301\nend\n");
    programs::SheetSelection sel{c.mmc, 0, 0};
    programs::BuildSheet(site.env, sel);
    if (c.row > 0)
        site.grdForm.setTextMatrix(c.row, c.col, QString::fromUtf8(c.typed));
    if (c.failWrite)
        site.program().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON [%1] BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                   .arg(c.mmc));
    site.st->OnLine = c.onLine;
    site.st->SystemResetPending = true;   // left from an earlier save
    site.dialogs->messages.clear();
    site.dialogs->answers.push_back(c.answer);
    EXPECT_EQ(programs::SaveDataForEachMMC(site.env, sel), c.saved);
    const QStringList rows = site.rowsOf(site.program(), QString::fromUtf8(c.table));
    EXPECT_EQ(rows.value(0), QString::fromUtf8(c.expected));
    // Only 830 and 8301 set or clear the flag; the Save function drops the
    // link after their upload exactly when it is set.
    const bool restarts = c.mmc == 830 || c.mmc == 8301;
    EXPECT_EQ(site.st->SystemResetPending, restarts ? c.pending : true);
    if (restarts) {
        EXPECT_EQ(sheet::SaveDropsLink(c.mmc, site.st->SystemResetPending), c.pending);
    }
    QStringList asked;
    for (const auto &m : site.dialogs->messages)
        if (m.buttons == dialogs::Buttons::YesNo)
            asked << m.text;
    const QString id = QString::fromUtf8(c.question);
    EXPECT_EQ(asked, id.isEmpty() ? QStringList() : QStringList{app::GetLangText(static_cast<int16_t>(id.toInt()))});
}

INSTANTIATE_TEST_SUITE_P(Cases, Saves831, ::testing::ValuesIn(kSaveCases),
                         [](const auto &info) { return std::string(info.param.name); });

// On kinds 9-12 830 does not apply: the sheet has no data row, the fill
// says so once, and Save is not offered.
TEST(ProgramRange831, On830KindsWithoutItTheSheetIsEmpty)
{
    for (int16_t kind : {9, 12}) {
        SheetSite site{kind};
        LoadSiteRows(site.program(), sourceDir() + kFixture);
        site.dialogs->messages.clear();
        OpenProgram(site, 830);
        EXPECT_EQ(site.grdForm.rows(), site.grdForm.fixedRows());
        EXPECT_EQ(site.messages(), QStringList{app::GetLangText(2247)});
        EXPECT_FALSE(site.env.buttonEnabled.at(sheet::ButtonSave));
    }
}

// --- Cell rules: edits and outcomes.

struct RuleCase {
    const char *name;
    int16_t mmc;
    int row;
    int col;
    const char *typed;
    bool accepted;
    const char *message;   // "range lo hi", "short", or "": none
    int lo;
    int hi;
    const char *after;
};

const RuleCase kRuleCases[] = {
    {"8301AddressAsTwelveDigits", 8301, 3, 1, "192168001010", true, "", 0, 0, "192.168.1.10"},
    {"8301AddressPartAbove255", 8301, 1, 1, "192300001010", false, "any", 0, 0, "192.168.1.10"},
    {"8301ModeStandsUnchecked", 8301, 4, 1, "Off", true, "", 0, 0, "Off"},
    {"8311ValueAbove60", 8311, 1, 5, "70", false, "range", 0, 60, "61"},
    {"8311Value60", 8311, 1, 5, "60", true, "", 0, 0, "60"},
    {"8311VersionStandsUnchecked", 8311, 1, 6, "V9.9", true, "", 0, 0, "V9.9"},
    {"8311AddressDotted", 8311, 1, 9, "10.0.0.2", true, "", 0, 0, "10.0.0.2"},
    {"834NumberAbove32766", 834, 12, 1, "32767", false, "range", 0, 32766, ""},
    {"834Number32766", 834, 12, 1, "32766", true, "", 0, 0, "32766"},
    {"834RowEighteenBelowOne", 834, 18, 1, "0", false, "range", 1, 250, "60"},
    {"834AddressAsTwelveDigits", 834, 11, 1, "010000000002", true, "", 0, 0, "10.0.0.2"},
    {"8341ValueBelow1024", 8341, 15, 1, "1023", false, "range", 1024, 65535, "1024"},
    {"8341Value65535", 8341, 16, 1, "65535", true, "", 0, 0, "65535"},
    {"834StationOfTheList", 834, 22, 1, "201", true, "", 0, 0, "201"},
    {"8341OneLowerRowTakes1To255", 8341, 18, 1, "256", false, "range", 1, 255, "5"},
    {"831Column14Takes0To254", 831, 1, 14, "255", false, "range", 0, 254, "0"},
};

class Rules831 : public ::testing::TestWithParam<RuleCase> {};

TEST_P(Rules831, TypedCell)
{
    const RuleCase &c = GetParam();
    SheetSite site{38};
    LoadSiteRows(site.program(), sourceDir() + kFixture);
    LoadSiteText(site, "append 724\nrows\n12|59|201|\\N\nend\n");
    OpenProgram(site, c.mmc);
    const auto result = TypeIntoCell(site, c.mmc, c.row, c.col, QString::fromUtf8(c.typed));
    EXPECT_EQ(result == sheet::CellTextResult::Accepted, c.accepted);
    const QString kind = QString::fromUtf8(c.message);
    if (kind == QLatin1String("range"))
        EXPECT_EQ(site.messages(), QStringList{sheet::RangeMessage(c.lo, c.hi)});
    else if (kind.isEmpty())
        EXPECT_TRUE(site.messages().isEmpty()) << site.messages().join(u'\n').toStdString();
    else
        EXPECT_EQ(site.messages().size(), 1);
    EXPECT_EQ(site.grdForm.textMatrix(c.row, c.col), QString::fromUtf8(c.after));
}

INSTANTIATE_TEST_SUITE_P(Cases, Rules831, ::testing::ValuesIn(kRuleCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
