// Programs 500-515: the load-and-save property on a fully populated site,
// every program on a new site file, the rules that keep a blank or unreadable
// cell from storing a made-up value, and the cell rules of the range.
#include "rangetest.h"

#include "programs/dispatch.h"
#include "programs/mmc500.h"
#include "sheet/edit/celledit.h"
#include "sheet/edit/editcontext.h"

#include "core/language.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

bool InRange500(int mmc) { return mmc >= 500 && mmc <= 599; }

TEST(ProgramRange500, LoadedAndSavedUnchangedLeavesEveryTable)
{
    SheetSite site{38};
    LoadSiteRows(site.program(), sourceDir() + QStringLiteral("/tests/programs/roundtrip_500.dbt"));
    ExpectSavedUnchanged(site, TreePrograms(site.layout(), InRange500));
}

TEST(ProgramRange500, OpensLaidOutAndSavesOnANewSiteFile)
{
    SheetSite site{38};
    ExpectOpensOnNewFile(site, InRange500);
}

} // namespace

namespace {

// --- What a save stores for a cell: a blank cell the field's unset value, a
// text the field cannot hold the stored value, and a cell left as loaded
// (shown or not) what the table held.

struct MendCase {
    const char *name;
    int16_t mmc;
    const char *stored;     // the table's rows before ("\n" between rows)
    int row;                // the edited cell; row 0: nothing typed
    int col;
    const char *typed;
    const char *saved;      // the table's rows after
};

const MendCase kMendCases[] = {
    // 500: rows stand for fields whatever is unset between them.
    {"List500UnsetFieldsKeepTheirRows", 500, "0|5|255|7|\\N|9|255|255|255", 3, 1, "8", "0|5|255|8|\\N|9|255|255|255"},
    {"List500BlankStoresZero", 500, "0|5|255|7|\\N|9|255|255|255", 1, 1, "", "0|0|255|7|\\N|9|255|255|255"},
    {"List500WordKeeps", 500, "0|5|6|7|8|9|10|11|12", 2, 1, "many", "0|5|6|7|8|9|10|11|12"},
    // 501: blank stores 1, a word keeps the value.
    {"Timer501BlankStoresOne", 501, "0|51|9|255", 8, 2, "", "0|51|1|255"},
    {"Timer501WordKeeps", 501, "0|51|9|255", 8, 2, "abc", "0|51|9|255"},
    {"Timer501TooLargeKeeps", 501, "0|51|9|255", 8, 2, "4000", "0|51|9|255"},
    // 504: no code 0 - offset, no made-up code.
    {"Speed504UnknownKeeps", 504, "40|1", 1, 1, "99 pps", "40|1"},
    // 504: blank stores 33 and code 0.
    {"Speed504BlankStoresZero", 504, "40|1", 1, 1, "", "40|0"},
    {"Number504BlankStores33", 504, "40|1", 1, 0, "", "33|1"},
    {"Number504UnsetLeftAloneStaysUnset", 504, "255|255", 0, 0, "", "255|255"},
    // 505: a weekday no item carries keeps the stored one.
    {"Clock505UnknownDayKeeps", 505, "26|3|1|2|9|7", 1, 3, "XYZ", "26|3|1|2|9|7"},
    {"Clock505YearOutOfRangeKeeps", 505, "26|3|1|2|9|7", 1, 0, "1999", "26|3|1|2|9|7"},
    // 505: the one clock of the site; the records after the first go.
    {"Clock505SaveLeavesOneRecord", 505, "26|3|1|2|9|7\n20|1|1|1|1|1\n21|2|2|2|2|2", 1, 4, "10", "26|3|1|2|10|7"},
    // 506: an unknown kind keeps the code; an emptied period stores the
    // tone's pattern.
    {"Tone506UnknownKindKeeps", 506, "2|1|5|5|5|5", 1, 2, "Nothing", "2|1|5|5|5|5"},
    {"Tone506BlankPeriodStoresThePatterns", 506, "2|1|5|5|5|5", 1, 3, "", "2|1|10|5|5|5"},
    // 507: a pair with a word keeps both values.
    {"Week507WordInPairKeeps", 507, "0|0|8|0|255|255|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1", 3, 2, "x",
     "0|0|8|0|255|255|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1"},
    // 508: a blank cell stores 100.
    {"Value508BlankStores100", 508, "0|50|120", 1, 0, "", "0|50|100"},
    {"Value508UnsetShownAsDefaultStaysUnset", 508, "0|255|-32768", 0, 0, "", "0|255|-32768"},
    // 510: rings the sheet has no row for are kept; blank stores 0.
    {"Ring510RowsNotShownAreKept", 510, "0|10|20|10|20\n9|1|2|3|4", 0, 0, "", "0|10|20|10|20\n9|1|2|3|4"},
    {"Ring510BlankStoresZero", 510, "0|10|20|10|20", 3, 2, "", "0|0|20|10|20"},
    // 511: an unknown choice keeps the code.
    {"Mode511UnknownKeeps", 511, "2|15|20", 2, 0, "Sometimes", "2|15|20"},
    // 512: entries the sheet does not show are kept.
    {"Holiday512EntriesNotShownAreKept", 512, "0|0|5|1|\n0|30|7|7|\n0|200|0|", 0, 0, "", "0|0|5|1\n0|30|7|7\n0|200|0|\\N"},
    // 513: a time out of range keeps the time.
    {"Time513OutOfRangeKeeps", 513, "0|8|0|12|30|255|255", 1, 1, "300", "0|8|0|12|30|255|255"},
    // 514: an unknown station keeps the port; the special text is none.
    {"Dest514UnknownKeeps", 514, "0|0|1", 1, 1, "999", "0|0|1"},
    {"Dest514SpecialTextIsNone", 514, "0|0|1", 1, 1, "Special", "0|0|2000"},
    // 515: entries beyond the sheet are kept.
    {"Period515EntriesNotShownAreKept", 515, "0|26|1|1|1|5\n40|27|2|2|2|2", 0, 0, "", "0|26|1|1|1|5\n40|27|2|2|2|2"},
};

class Mends500 : public ::testing::TestWithParam<MendCase> {};

QStringList onlyRowsOf(SheetSite &site, int16_t mmc, const QStringList &before)
{
    QStringList rows = site.rowsOf(site.program(), QString::number(mmc));
    // Rows the save added for the other entries of the sheet are not the case's concern.
    return rows.mid(0, before.size());
}

TEST_P(Mends500, SaveStoresWhatTheSheetShows)
{
    const MendCase &c = GetParam();
    SheetSite site{38};
    AddRows(site.program(), QStringLiteral("724"), QStringLiteral("1|59|200|\\N\n2|59|202|\\N"));
    AddRows(site.program(), QString::number(c.mmc), QString::fromUtf8(c.stored));
    const QStringList before = site.rowsOf(site.program(), QString::number(c.mmc));
    programs::SheetSelection sel{c.mmc, 0, 0};
    programs::BuildSheet(site.env, sel);
    int row = c.row;
    if (c.mmc == 501)
        row = site.grdForm.findRow(QStringLiteral("51"), -1, 0);
    if (c.row > 0)
        site.grdForm.setTextMatrix(row, c.col, QString::fromUtf8(c.typed));
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_EQ(onlyRowsOf(site, c.mmc, before), QString::fromUtf8(c.saved).split(u'\n'));
}

INSTANTIATE_TEST_SUITE_P(Cells, Mends500, ::testing::ValuesIn(kMendCases),
                         [](const ::testing::TestParamInfo<MendCase> &info) { return std::string(info.param.name); });

// --- The idle lock-out of the link follows timer 51 only on line, and only
// with a value the timer may hold.

struct LockOutCase {
    const char *name;
    bool onLine;
    const char *typed;
    int lockOutAfter;       // LockOutMinutes starts at 5
};

const LockOutCase kLockOutCases[] = {
    {"OnLineTakesTheValue", true, "12", 12},
    {"OffLineKeepsTheLink", false, "12", 5},
    // A blank timer stores 1, which the link then follows.
    {"BlankStoresOneWhichTheLinkFollows", true, "", 1},
    {"OutOfRangeKeepsTheLink", true, "75", 5},
    {"ZeroKeepsTheLink", true, "0", 5},
};

class LockOut501 : public ::testing::TestWithParam<LockOutCase> {};

TEST_P(LockOut501, TimerFiftyOne)
{
    const LockOutCase &c = GetParam();
    SheetSite site{38};
    site.st->OnLine = c.onLine;
    site.st->LockOutMinutes = 5;
    programs::SheetSelection sel{501, 0, 0};
    programs::BuildSheet(site.env, sel);
    const int row = site.grdForm.findRow(QStringLiteral("51"), -1, 0);
    ASSERT_GT(row, 0);
    site.grdForm.setTextMatrix(row, 2, QString::fromUtf8(c.typed));
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_EQ(site.st->LockOutMinutes, c.lockOutAfter);
    site.st->OnLine = false;
}

INSTANTIATE_TEST_SUITE_P(Save, LockOut501, ::testing::ValuesIn(kLockOutCases),
                         [](const ::testing::TestParamInfo<LockOutCase> &info) { return std::string(info.param.name); });

// --- The date and time sheet reads the clock once per fill: a clock that
// turns over to the next year between two readings never shows a mixed date.

int g_readings = 0;
QDateTime turningClock()
{
    return ++g_readings == 1 ? QDateTime(QDate(2026, 12, 31), QTime(23, 59)) : QDateTime(QDate(2027, 1, 1), QTime(0, 0));
}

TEST(Clock505, OneReadingPerFillAndPerSave)
{
    SheetSite site{38};
    g_readings = 0;
    programs::SetWallClock(&turningClock);
    programs::SheetSelection sel{505, 0, 0};
    programs::BuildSheet(site.env, sel);
    QStringList cells;
    for (int c = 0; c < 6; ++c)
        cells << site.grdForm.textMatrix(1, c);
    EXPECT_EQ(cells.join(u'|'), QStringLiteral("2026|12|31|THU|23|59"));
    EXPECT_EQ(g_readings, 1);

    // Every cell emptied: all of them take the one reading of the save.
    for (int c = 0; c < 6; ++c)
        site.grdForm.setTextMatrix(1, c, QString());
    g_readings = 0;
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("505")), QStringList{"26|12|31|4|23|59"});
    programs::SetWallClock(nullptr);
}

// --- Program 502's value columns (its two-line captions keep it out of the
// golden sheet file).
TEST(Sheet502, ValuesAndDefaults)
{
    SheetSite site{38};
    LoadSiteRows(site.program(), sourceDir() + QStringLiteral("/tests/programs/502/site.dbt"));
    programs::SheetSelection sel{502, 0, 0};
    programs::BuildSheet(site.env, sel);
    const grid::SheetGrid &g = site.grdForm;
    ASSERT_EQ(g.rows(), 3);
    EXPECT_EQ(GridLines(g).mid(1), (QStringList{"0|200|1|3|5|4", "1|201|1|3|5|0"}));
    EXPECT_TRUE(g.textMatrix(0, 2).startsWith(QStringLiteral("Value 1")));
}

} // namespace

namespace {

// --- The cell rules: each edit accepted or refused with its message, and
// the cell's text after it.

struct RuleCase {
    const char *name;
    int16_t mmc;
    const char *rowKey;     // the row whose column 0 shows this text; null: `row`
    int row;
    int col;
    const char *typed;
    bool accepted;
    int rangeLo, rangeHi;   // the range message shown when refused (lo > hi: none)
    const char *after;      // the cell's text after the edit
};

const RuleCase kRuleCases[] = {
    {"Timer51InRange", 501, "51", 0, 2, "60", true, 1, 0, "60"},
    {"Timer51AboveRange", 501, "51", 0, 2, "61", false, 1, 60, "5"},
    {"Timer44AboveRange", 501, "44", 0, 2, "9", false, 1, 8, "3"},
    {"Timer2TakesZero", 501, "2", 0, 2, "0", true, 1, 0, "0"},
    {"Timer10OnKind38", 501, "10", 0, 2, "100", false, 1, 99, "15"},
    {"Timer67BelowRange", 501, "67", 0, 2, "4", false, 5, 15, "8"},
    {"YearOutOfRange", 505, nullptr, 1, 0, "2100", false, 2000, 2099, "2026"},
    {"MonthInRange", 505, nullptr, 1, 1, "12", true, 1, 0, "12"},
    {"HolidayMonth13", 512, nullptr, 3, 1, "13", false, 1, 12, "5"},
    {"HolidayDay31", 512, nullptr, 3, 2, "31", true, 1, 0, "31"},
    {"TimeMinute60", 513, nullptr, 1, 2, "60", false, 0, 59, "0"},
    {"WeekHour24", 507, nullptr, 3, 1, "24", false, 0, 23, "8"},
    {"WeekMinute59", 507, nullptr, 3, 2, "59", true, 1, 0, "59"},
    {"PeriodYear1999", 515, nullptr, 1, 1, "1999", false, 2000, 2254, ""},
};

class Rules500 : public ::testing::TestWithParam<RuleCase> {};

TEST_P(Rules500, EditOutcome)
{
    const RuleCase &c = GetParam();
    SheetSite site{38};
    AddRows(site.program(), QStringLiteral("505"), QStringLiteral("26|3|1|0|9|7"));
    AddRows(site.program(), QStringLiteral("512"), QStringLiteral("0|2|5|1"));
    AddRows(site.program(), QStringLiteral("513"), QStringLiteral("0|8|0|12|30|255|255"));
    // A week time of 8:00 (a minute is taken only with its hour).
    AddRows(site.program(), QStringLiteral("507"), QStringLiteral("0|0|8|0"));
    OpenProgram(site, c.mmc);
    const int row = c.rowKey ? site.grdForm.findRow(QString::fromUtf8(c.rowKey), -1, 0) : c.row;
    ASSERT_GT(row, 0);
    const auto result = TypeIntoCell(site, c.mmc, row, c.col, QString::fromUtf8(c.typed));
    EXPECT_EQ(result, c.accepted ? sheet::CellTextResult::Accepted : sheet::CellTextResult::Refused);
    const QStringList expected = c.rangeLo <= c.rangeHi
                                     ? QStringList{app::GetLangText(2025) + u' ' + QString::number(c.rangeLo) + u' ' +
                                                   app::GetLangText(2026) + u' ' + QString::number(c.rangeHi) +
                                                   app::GetLangText(2027)}
                                     : QStringList{};
    EXPECT_EQ(site.messages(), expected);
    EXPECT_EQ(site.grdForm.textMatrix(row, c.col), QString::fromUtf8(c.after));
}

INSTANTIATE_TEST_SUITE_P(Cells, Rules500, ::testing::ValuesIn(kRuleCases),
                         [](const ::testing::TestParamInfo<RuleCase> &info) { return std::string(info.param.name); });

// A holiday stands once: the second row with the same date is refused with
// the first row's number; the same month with another day is not a duplicate.
TEST(Rules512, AHolidayStandsOnce)
{
    SheetSite site{38};
    sheet::EditContext edit;
    edit.env = &site.env;
    edit.mmc = 512;
    programs::SheetSelection sel{512, 0, 0};
    programs::BuildSheet(site.env, sel);
    ASSERT_EQ(sheet::ApplyCellText(edit, 1, 1, QStringLiteral("5")), sheet::CellTextResult::Accepted);
    ASSERT_EQ(sheet::ApplyCellText(edit, 1, 2, QStringLiteral("1")), sheet::CellTextResult::Accepted);
    ASSERT_EQ(sheet::ApplyCellText(edit, 4, 1, QStringLiteral("5")), sheet::CellTextResult::Accepted);
    EXPECT_EQ(sheet::ApplyCellText(edit, 4, 2, QStringLiteral("2")), sheet::CellTextResult::Accepted);
    site.dialogs->messages.clear();
    EXPECT_EQ(sheet::ApplyCellText(edit, 4, 2, QStringLiteral("1")), sheet::CellTextResult::Refused);
    EXPECT_EQ(site.messages(), QStringList{app::GetLangText(2038) + app::GetLangText(2395) + QStringLiteral("1")});
    EXPECT_EQ(site.grdForm.textMatrix(4, 2), QStringLiteral("2"));
}

// The date and time cells cannot be emptied.
TEST(Rules505, ClearingIsRefused)
{
    SheetSite site{38};
    AddRows(site.program(), QStringLiteral("505"), QStringLiteral("26|3|1|0|9|7"));
    sheet::EditContext edit;
    edit.env = &site.env;
    edit.mmc = 505;
    programs::SheetSelection sel{505, 0, 0};
    programs::BuildSheet(site.env, sel);
    for (int c = 0; c < 6; ++c) {
        const QString before = site.grdForm.textMatrix(1, c);
        sheet::ApplyCellText(edit, 1, c, QString());
        EXPECT_EQ(site.grdForm.textMatrix(1, c), before) << c;
    }
}

} // namespace

namespace {

// The mode chosen in the holiday sheet's selector is saved in entry 200,
// counted from 0.
TEST(Holidays512, TheChosenModeIsSaved)
{
    SheetSite site{38};
    AddRows(site.program(), QStringLiteral("512"), QStringLiteral("0|0|5|1|255\n0|200|0|255"));
    programs::SheetSelection sel{512, 0, 0};
    programs::BuildSheet(site.env, sel);
    EXPECT_EQ(site.env.cboGroup.text(), QStringLiteral("1"));
    site.env.cboGroup.setListIndex(static_cast<int>(site.env.cboGroup.entries().indexOf(QStringLiteral("3"))));
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("512"), QStringLiteral("entry_no")).last(),
              QStringLiteral("0|200|2|255"));
}

// A save that fails part-way stores nothing: the holidays are rewritten in
// one transaction, and a refused write leaves every row as it was.
TEST(Holidays512, AFailedSaveLeavesTheTable)
{
    SheetSite site{38};
    AddRows(site.program(), QStringLiteral("512"), QStringLiteral("0|1|5|1|255\n0|4|12|25|255"));
    const QStringList before = site.rowsOf(site.program(), QStringLiteral("512"));
    site.program().execute(QStringLiteral(
        "CREATE TRIGGER refuse_entry_7 BEFORE INSERT ON [512] WHEN NEW.entry_no = 7 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    programs::SheetSelection sel{512, 0, 0};
    programs::BuildSheet(site.env, sel);
    site.dialogs->messages.clear();
    EXPECT_FALSE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_FALSE(site.messages().isEmpty());
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("512")), before);
}

} // namespace

namespace {

// What the sheets hide by system kind and country; hidden cells keep their
// texts and are saved like the others.
struct HiddenCase {
    const char *name;
    int16_t mmc;
    int16_t kind;
    int16_t country;
    std::vector<int> hiddenCols;
    std::vector<int> hiddenRows;
};

const HiddenCase kHiddenCases[] = {
    {"Options503Kind38", 503, 38, 0, {}, {}},
    {"Options503Kind17", 503, 17, 0, {12}, {}},
    {"Options503Kind17Country1", 503, 17, 1, {10, 12}, {}},
    {"Week507Kind38", 507, 38, 0, {}, {}},
    {"Week507Kind19", 507, 19, 0, {21, 22, 23, 24}, {}},
    {"Dest514Country13Kind38", 514, 38, 13, {}, {}},
    {"Dest514Country13Kind9", 514, 9, 13, {}, {4}},
};

class Hidden500 : public ::testing::TestWithParam<HiddenCase> {};

TEST_P(Hidden500, ColumnsAndRows)
{
    const HiddenCase &c = GetParam();
    SheetSite site{c.kind};
    site.st->CountryCode = c.country;
    programs::SheetSelection sel{c.mmc, 0, 0};
    programs::BuildSheet(site.env, sel);
    const grid::SheetGrid &g = site.grdForm;
    std::vector<int> cols, rows;
    for (int col = 0; col < g.cols(); ++col)
        if (g.colWidth(col) == 0)
            cols.push_back(col);
    for (int row = 0; row < g.rows(); ++row)
        if (g.rowHeight(row) == 0)
            rows.push_back(row);
    EXPECT_EQ(cols, c.hiddenCols);
    EXPECT_EQ(rows, c.hiddenRows);
    if (c.mmc == 507 && !c.hiddenCols.empty()) {
        EXPECT_EQ(g.textMatrix(0, 1), app::GetLangText(9225));
    }
}

INSTANTIATE_TEST_SUITE_P(Sheets, Hidden500, ::testing::ValuesIn(kHiddenCases),
                         [](const ::testing::TestParamInfo<HiddenCase> &info) { return std::string(info.param.name); });

} // namespace

namespace {

// A timer's default is the last item row of the timer that applies to the
// site; a ring's the first item row of the ring, whatever it applies to.
TEST(Defaults500, TimersTakeTheLastApplicableRowRingsTheFirst)
{
    SheetSite site{38};
    site.layout().execute(QStringLiteral("DELETE FROM item_info WHERE mmc_no = 510 AND id = 0"));
    AddRows(site.layout(), QStringLiteral("item_info"),
            QStringLiteral("501|51|Idle Lock Out|%1|%2|9|%3\n501|51|Idle Lock Out|%1|%4|7|%3\n"
                           "510|0|Internal Ring|%1|%4|01010101|%3\n510|0|Internal Ring|%1|%2|10301030|%3")
                .arg(kAll50, kAll40, kAllVersions, QString(40, u'0')));
    programs::SheetSelection sel{501, 0, 0};
    programs::BuildSheet(site.env, sel);
    EXPECT_EQ(site.grdForm.textMatrix(site.grdForm.findRow(QStringLiteral("51"), -1, 0), 2), QStringLiteral("9"));
    sel = {510, 0, 0};
    programs::BuildSheet(site.env, sel);
    const int row = site.grdForm.findRow(QStringLiteral("0"), -1, 0);
    EXPECT_EQ(GridLines(site.grdForm).value(row), QStringLiteral("0|Internal Ring|1|1|1|1"));
}

} // namespace

namespace {

// The lists a cell offers before it is edited (a list of item texts starts
// with the separator: the cell also takes typing).
struct ListCase {
    const char *name;
    int16_t mmc;
    int row;
    int col;
    const char *list;
};

const ListCase kListCases[] = {
    {"DialSpeed504", 504, 1, 1, "|10 pps|20 pps"},
    {"Weekday505", 505, 1, 3, "|SUN|MON|TUE|WED|THU|FRI|SAT"},
    {"ToneKind506", 506, 1, 2, "|Interrupted|Continuous|Silent|Burst"},
    {"Mode511", 511, 2, 0, "|On|Off|Auto"},
    {"Destination514", 514, 1, 1, "Special|200|202"},
};

class Lists500 : public ::testing::TestWithParam<ListCase> {};

TEST_P(Lists500, BeforeEdit)
{
    const ListCase &c = GetParam();
    SheetSite site{38};
    AddRows(site.program(), QStringLiteral("724"), QStringLiteral("1|59|200|\\N\n2|59|202|\\N"));
    sheet::EditContext edit;
    edit.env = &site.env;
    edit.mmc = c.mmc;
    programs::SheetSelection sel{c.mmc, 0, 0};
    programs::BuildSheet(site.env, sel);
    sheet::BeforeCellEdit(edit, c.row, c.col);
    EXPECT_EQ(site.grdForm.comboList(), QString::fromUtf8(c.list));
}

INSTANTIATE_TEST_SUITE_P(Cells, Lists500, ::testing::ValuesIn(kListCases),
                         [](const ::testing::TestParamInfo<ListCase> &info) { return std::string(info.param.name); });

} // namespace
