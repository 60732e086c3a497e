// Programs 400-419: the load-and-save property on a fully populated site,
// every program on a new site file, what a save stores for blank, unreadable
// and unchanged cells, the port list of 407, the trunk summary of 409, the
// flags of 410 on the small systems, the line kinds of 411 with their cell
// rule, the rows of 416 and the none texts of 419.
#include "rangetest.h"

#include "programs/dispatch.h"
#include "sheet/edit/celledit.h"
#include "sheet/edit/checks.h"
#include "sheet/edit/editcontext.h"
#include "sheet/edit/keyfilter_p.h"

#include "core/language.h"

#include <gtest/gtest.h>

#include <vector>

using namespace dravin;
using namespace dravin::test;

namespace {

bool InRange400(int mmc) { return mmc >= 400 && mmc <= 419; }

QString fixture() { return sourceDir() + QStringLiteral("/tests/programs/roundtrip_400.dbt"); }

TEST(ProgramRange400, LoadedAndSavedUnchangedLeavesEveryTable)
{
    SheetSite site{38};
    LoadSiteRows(site.program(), fixture());
    ExpectSavedUnchanged(site, TreePrograms(site.layout(), InRange400));
}

TEST(ProgramRange400, OpensLaidOutAndSavesOnANewSiteFile)
{
    SheetSite site{38};
    ExpectOpensOnNewFile(site, InRange400);
}

// The row of a port on a filled sheet; -1 when it is not shown.
int rowOfPort(const grid::SheetGrid &g, int port)
{
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        if (g.textMatrix(r, 0) == QString::number(port))
            return r;
    return -1;
}

// --- What a save stores: a blank cell the field's unset value, a text the
// field cannot read the stored value, a cell left as loaded what the table
// held.  Each case types one cell of port 64 (tenant 1) and compares the
// port's row of the table after the save.

struct MendCase {
    const char *name;
    int16_t mmc;
    int16_t kind;
    int col;                // the typed cell of port 64's row; -1: nothing typed
    const char *typed;
    const char *saved;      // the port's rows of the table after the save
    int port = 64;          // the port whose row is typed and compared
};

const MendCase kMendCases[] = {
    {"Options400BlankStoresUnset", 400, 38, 3, "", "0|1|255|1|0|1|0|1|0|1|0|1", 0},
    {"Options400UnknownKeeps", 400, 38, 3, "Maybe", "0|1|0|1|0|1|0|1|0|1|0|1", 0},
    {"Options400UnsetShowsDefaultAndStays", 400, 38, -1, "", "1|255|1|255|1|0|0|0|0|0|0|0", 1},
    {"Code401UnknownKeeps", 401, 38, 2, "Sometimes", "64|1"},
    {"Code403BlankStoresUnset", 403, 38, 2, "", "64|255|0"},
    {"Text404CutToElevenBytes", 404, 38, 2, "  abcdefghijklm  ", "64|abcdefghijk"},
    {"Dest406PortRangeDialCodeKeeps", 406, 38, 3, "01", "64|0|-8484|22136|-32768"},
    {"Dest406LongTextKeeps", 406, 38, 3, "123456", "64|0|-8484|22136|-32768"},
    {"Dest406WordKeeps", 406, 38, 3, "ab", "64|0|-8484|22136|-32768"},
    {"Dest406DialCode", 406, 38, 5, "*9", "64|0|-8484|22136|-10752"},
    {"Dest406StationOfTenant1", 406, 38, 5, "201", "64|0|-8484|22136|1"},
    {"Dest408UnknownKeeps", 408, 38, 2, "999", "64|0|2000"},
    {"Dest408ApostropheKeeps", 408, 38, 2, "20'1", "64|0|2000"},
    {"Dest408NoneText", 408, 38, 2, "None", "64|-32768|2000"},
    {"Dest408SpecialText", 408, 38, 2, "Special", "64|2000|2000"},
    {"Settings410BlankStoresUnset", 410, 38, 2, "", "64|255|0|1|0"},
    {"Flags410UnknownKeepsTheFlag", 410, 17, 2, "Perhaps", "64|1|0|1|0"},
    {"Flags410SecondFlagAdds", 410, 17, 3, "On", "64|3|0|1|0"},
    {"Line411BlankValueStoresUnset", 411, 38, 3, "", "64|2|255"},
    {"Line411UnknownValueKeeps", 411, 38, 3, "Slow", "64|2|1"},
    {"Line411KindWithoutValue", 411, 38, 2, "Tie", "64|1|255"},
    {"Line411UnknownKindKeepsBoth", 411, 38, 2, "Trunk", "64|2|1"},
    {"Settings413BlankStoresUnset", 413, 38, 3, "", "64|0|255|2"},
    {"Setting415BlankStoresUnset", 415, 38, 2, "", "64|255"},
    {"Number416WordKeeps", 416, 38, 3, "many", "64|1|5"},
    {"Number416OutOfRangeKeeps", 416, 38, 3, "300", "64|1|5"},
    {"Values419WordKeeps", 419, 38, 2, "x", "64|0|1|5"},
    {"Values419NoneTextStoresUnset", 419, 38, 3, "No", "64|0|255|5"},
    {"Values419OldNoneTextIsNoNumber", 419, 38, 3, "F-STN", "64|0|1|5"},
};

class Mends400 : public ::testing::TestWithParam<MendCase> {};

TEST_P(Mends400, SaveStoresWhatTheSheetShows)
{
    const MendCase &c = GetParam();
    SheetSite site{c.kind};
    LoadSiteRows(site.program(), fixture());
    programs::SheetSelection sel{c.mmc, 0, 0};
    programs::BuildSheet(site.env, sel);
    const int row = rowOfPort(site.grdForm, c.port);
    ASSERT_GT(row, 0);
    if (c.col >= 0)
        site.grdForm.setTextMatrix(row, c.col, QString::fromUtf8(c.typed));
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    QStringList rows;
    for (const QString &r : site.rowsOf(site.program(), QString::number(c.mmc)))
        if (r.startsWith(QString::number(c.port) + u'|'))
            rows << r;
    EXPECT_EQ(rows, QString::fromUtf8(c.saved).split(u'\n'));
}

INSTANTIATE_TEST_SUITE_P(Cells, Mends400, ::testing::ValuesIn(kMendCases),
                         [](const ::testing::TestParamInfo<MendCase> &info) { return std::string(info.param.name); });

// A save that fails part-way stores nothing: the rows are written in one
// transaction, and a refused write leaves every row as it was.
TEST(Save400, AFailedSaveLeavesTheTable)
{
    SheetSite site{38};
    LoadSiteRows(site.program(), fixture());
    const QStringList before = site.rowsOf(site.program(), QStringLiteral("401"));
    site.program().execute(QStringLiteral(
        "CREATE TRIGGER refuse_67 BEFORE UPDATE ON [401] WHEN NEW.port_no = 67 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    programs::SheetSelection sel{401, 0, 0};
    programs::BuildSheet(site.env, sel);
    for (int r = site.grdForm.fixedRows(); r < site.grdForm.rows(); ++r)
        site.grdForm.setTextMatrix(r, 2, QStringLiteral("Blocked"));
    site.dialogs->messages.clear();
    EXPECT_FALSE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_FALSE(site.messages().isEmpty());
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("401")), before);
}

// --- 407: every listed port with a station number shows once per record,
// marked as listed; a save removes only the records whose rows the user
// marked with the text of code 0.

struct ListCase {
    const char *name;
    std::vector<std::pair<int, const char *>> marks;   // port, mark typed (first row of the port first)
    const char *saved;                                  // the table's rows after the save
};

const ListCase kListCases[] = {
    {"UnchangedKeepsEveryRecord", {}, "64\n65\n0\n99\n64"},
    {"OneOfTwoRowsRemoved", {{64, "No"}}, "65\n0\n99\n64"},
    {"BothRowsRemoved", {{64, "No"}, {64, "No"}}, "65\n0\n99"},
    {"BlanksAroundTheMarkStillRemove", {{65, " No "}}, "64\n0\n99\n64"},
    {"UnknownMarkKeeps", {{0, "Later"}}, "64\n65\n0\n99\n64"},
};

class List407 : public ::testing::TestWithParam<ListCase> {};

TEST_P(List407, SaveRemovesOnlyTheUnmarked)
{
    const ListCase &c = GetParam();
    SheetSite site{38};
    LoadSiteRows(site.program(), fixture());
    programs::SheetSelection sel{407, 0, 0};
    programs::BuildSheet(site.env, sel);
    grid::SheetGrid &g = site.grdForm;
    // Port 99 has no station number: it is not shown.
    EXPECT_EQ(SheetSite::column(g, 0), (QStringList{"0", "64", "64", "65"}));
    EXPECT_EQ(SheetSite::column(g, 1), (QStringList{"200", "701", "701", "702"}));
    EXPECT_EQ(SheetSite::column(g, 2), (QStringList{"Yes", "Yes", "Yes", "Yes"}));
    QList<int> used;
    for (const auto &[port, mark] : c.marks) {
        int row = -1;
        for (int r = g.fixedRows(); r < g.rows(); ++r)
            if (g.textMatrix(r, 0) == QString::number(port) && !used.contains(r)) {
                row = r;
                break;
            }
        ASSERT_GT(row, 0);
        used << row;
        g.setTextMatrix(row, 2, QString::fromUtf8(mark));
    }
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("407")), QString::fromUtf8(c.saved).split(u'\n'));
}

INSTANTIATE_TEST_SUITE_P(Marks, List407, ::testing::ValuesIn(kListCases),
                         [](const ::testing::TestParamInfo<ListCase> &info) { return std::string(info.param.name); });

// --- 409: one row per trunk with a station number, read only; a save
// writes nothing.

TEST(Summary409, RowsAndCells)
{
    SheetSite site{38};
    LoadSiteRows(site.program(), fixture());
    programs::SheetSelection sel{409, 0, 0};
    programs::BuildSheet(site.env, sel);
    const grid::SheetGrid &g = site.grdForm;
    ASSERT_GE(g.cols(), 82);
    // Port 99 has no station number: no row.  Port 66 shows its tenant-2 number.
    EXPECT_EQ(SheetSite::column(g, 0), (QStringList{"701", "702", "803"}));
    const int r = g.fixedRows();
    QStringList cells;
    for (int c = 0; c <= 29; ++c)
        cells << g.textMatrix(r, c);
    EXPECT_EQ(cells.join(u'|'), QStringLiteral("701|Trunk|1|3|4|1|Ground|DTMF|Allowed|Restricted|Allowed|Restricted|"
                                               "Allowed|Allowed|Trunk 64|5551234|FSK|200|201||202|701||Special|"
                                               "Off|On|Off|On|Off|Off"));
    // Field 30 = 5: groups 5 and 7; 32 = 255: 16 to 23; 33 = 128: 24; 35 = 1: 47; 36 = 192: 48 and 49.
    QStringList on;
    for (int c = 30; c <= 79; ++c)
        if (g.textMatrix(r, c) == QStringLiteral("On"))
            on << QString::number(c - 30);
    EXPECT_EQ(on, (QStringList{"5", "7", "16", "17", "18", "19", "20", "21", "22", "23", "24", "47", "48", "49"}));
    EXPECT_EQ(g.textMatrix(r, 80), QStringLiteral("On"));
    EXPECT_EQ(g.textMatrix(r, 81), QStringLiteral("Off"));

    const QStringList before = site.rowsOf(site.program(), QStringLiteral("409"));
    site.grdForm.setTextMatrix(r, 14, QStringLiteral("Changed"));
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("409")), before);
}

// --- Columns and rows hidden by system kind, country and database version;
// hidden cells are filled and saved like the others.

struct HiddenCase {
    const char *name;
    int16_t mmc;
    int16_t kind;
    int16_t version;
    int16_t country;
    std::vector<int> hiddenCols;   // of the first 82 columns
    std::vector<int> hiddenRows;
};

std::vector<int> range(int a, int b)
{
    std::vector<int> v;
    for (int i = a; i <= b; ++i)
        v.push_back(i);
    return v;
}

std::vector<int> join(std::vector<int> a, const std::vector<int> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const HiddenCase kHiddenCases[] = {
    {"Options400Kind38", 400, 38, 375, 0, {}, {}},
    {"Options400Kind17Version206", 400, 17, 206, 0, {6, 9}, {}},
    {"Options400Kind2Version300", 400, 2, 300, 0, {}, {}},
    {"Options400Kind3Version300", 400, 3, 300, 0, {9}, {}},
    {"Settings403Kind38", 403, 38, 375, 0, {}, {}},
    {"Settings403Kind19", 403, 19, 375, 0, {}, {0}},
    {"Settings410Kind19", 410, 19, 375, 0, {}, {0}},
    {"Summary409Kind38", 409, 38, 375, 0, range(30, 79), {}},
    {"Summary409Kind38Country5", 409, 38, 375, 5, join({16}, range(30, 79)), {}},
    {"Summary409Kind9", 409, 9, 375, 0, range(41, 81), {}},
    {"Summary409Kind31", 409, 31, 375, 1, range(60, 81), {}},
    {"Summary409Kind20", 409, 20, 375, 0, join({2, 3, 5, 10, 11, 12, 13, 19, 20, 21, 22, 26, 27, 28, 29}, range(34, 81)), {}},
    {"Summary409Kind6", 409, 6, 375, 0, {}, {}},
};

class Hidden400 : public ::testing::TestWithParam<HiddenCase> {};

TEST_P(Hidden400, ColumnsAndRows)
{
    const HiddenCase &c = GetParam();
    SheetSite site{c.kind, c.version};
    site.st->CountryCode = c.country;
    LoadSiteRows(site.program(), fixture());
    programs::SheetSelection sel{c.mmc, 0, 0};
    programs::BuildSheet(site.env, sel);
    const grid::SheetGrid &g = site.grdForm;
    std::vector<int> cols, rows;
    for (int col = 0; col < std::min(g.cols(), 82); ++col)
        if (g.colWidth(col) == 0)
            cols.push_back(col);
    for (int row = 0; row < g.rows(); ++row)
        if (g.rowHeight(row) == 0)
            rows.push_back(row);
    EXPECT_EQ(cols, c.hiddenCols);
    EXPECT_EQ(rows, c.hiddenRows);
    if (!c.hiddenRows.empty()) {
        EXPECT_EQ(g.textMatrix(1, 2), app::GetLangText(9222));
        EXPECT_EQ(g.textMatrix(1, 3), app::GetLangText(8342));
    }
    if (c.mmc == 409 && c.kind == 38) {
        EXPECT_EQ(g.colWidth(80), 1500);
        EXPECT_EQ(g.colWidth(81), 2500);
    }
}

INSTANTIATE_TEST_SUITE_P(Sheets, Hidden400, ::testing::ValuesIn(kHiddenCases),
                         [](const ::testing::TestParamInfo<HiddenCase> &info) { return std::string(info.param.name); });

// --- Sheets whose two-line captions keep them out of the golden files: 413
// shows the column's default text for an unset code, 415 the text of code 1.
TEST(Sheet413And415, UnsetCodes)
{
    SheetSite site{38};
    LoadSiteRows(site.program(), fixture());
    programs::SheetSelection sel{413, 0, 0};
    programs::BuildSheet(site.env, sel);
    EXPECT_EQ(GridLines(site.grdForm).mid(1),
              (QStringList{"64|701|Off|On|Auto", "65|702|Auto|Auto|On", "67|704|On|Off|Auto"}));
    programs::SheetSelection sel415{415, 1, 0};
    programs::BuildSheet(site.env, sel415);
    EXPECT_EQ(GridLines(site.grdForm).mid(1), (QStringList{"65|802|Enabled", "66|803|Enabled", "67|804|Disabled"}));
}

// --- 410 on system kinds 17 and 18: two flags in field 1.
TEST(Flags410, ShownAndSaved)
{
    SheetSite site{18};
    LoadSiteRows(site.program(), fixture());
    site.program().execute(QStringLiteral("UPDATE [410] SET f1 = 2 WHERE port_no = 65"));
    site.program().execute(QStringLiteral("UPDATE [410] SET f1 = 7 WHERE port_no = 67"));
    programs::SheetSelection sel{410, 0, 0};
    programs::BuildSheet(site.env, sel);
    grid::SheetGrid &g = site.grdForm;
    EXPECT_EQ(GridLines(g).mid(2), (QStringList{"64|701|On|Off||", "65|702|Off|On||", "67|704|Off|Off||"}));
    const QStringList before = site.rowsOf(site.program(), QStringLiteral("410"));
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("410")), before);
    g.setTextMatrix(rowOfPort(g, 65), 2, QStringLiteral("On"));
    g.setTextMatrix(rowOfPort(g, 67), 3, QStringLiteral("On"));
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("410"), QStringLiteral("port_no")),
              (QStringList{"64|1|0|1|0", "65|3|1|255|1", "66|255|255|255|255", "67|2|1|1|1"}));
}

// --- 411: the value's offset depends on the kind and the country.

struct Line411Case {
    const char *name;
    int16_t country;
    const char *col2;      // ports 64, 65, 66, 67
    const char *col3;
};

const Line411Case kLine411Cases[] = {
    {"Country0", 0, "DID|Normal|Unused|DDI", "Wink|Immediate||Immediate"},
    {"Country3", 3, "DID|Normal|Unused|DDI", "Digits 2|Immediate||Digits 1"},
};

class Lines411 : public ::testing::TestWithParam<Line411Case> {};

TEST_P(Lines411, Shown)
{
    const Line411Case &c = GetParam();
    SheetSite site{38};
    site.st->CountryCode = c.country;
    LoadSiteRows(site.program(), fixture());
    programs::SheetSelection sel{411, 1, 0};
    programs::BuildSheet(site.env, sel);
    // Tenant 2: ports 65, 66, 67 (64 has no number there).
    const grid::SheetGrid &g = site.grdForm;
    const QStringList kinds = QString::fromUtf8(c.col2).split(u'|');
    const QStringList values = QString::fromUtf8(c.col3).split(u'|');
    for (int i = 1; i < 4; ++i) {
        const int r = rowOfPort(g, 64 + i);
        ASSERT_GT(r, 0);
        EXPECT_EQ(g.textMatrix(r, 2), kinds[i]) << 64 + i;
        EXPECT_EQ(g.textMatrix(r, 3), values[i]) << 64 + i;
    }
}

INSTANTIATE_TEST_SUITE_P(Countries, Lines411, ::testing::ValuesIn(kLine411Cases),
                         [](const ::testing::TestParamInfo<Line411Case> &info) { return std::string(info.param.name); });

// A port without a record shows the kind of code 4 and no value, and is
// saved as such.
TEST(Lines411, PortWithoutRecord)
{
    SheetSite site{38};
    AddRows(site.program(), QStringLiteral("724"), QStringLiteral("70|5|710|\\N"));
    programs::SheetSelection sel{411, 0, 0};
    programs::BuildSheet(site.env, sel);
    EXPECT_EQ(GridLines(site.grdForm).mid(1), QStringList{"70|710|Unused|"});
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("411")), QStringList{"70|4|255"});
}

// The cell rule: the kind typed in column 2 sets column 3.
struct Rule411Case {
    const char *name;
    int16_t country;
    const char *typed;
    const char *after3;
};

const Rule411Case kRule411Cases[] = {
    {"Country3Kind0", 3, "Normal", "Immediate"},
    {"Country3Kind2", 3, "DID", "Digits 1"},
    {"Country3Kind1Empties", 3, "Tie", ""},
        {"Country1Kind0Empties", 1, "Normal", ""},
    {"Country1Kind2", 1, "DID", "Immediate"},
    {"Country1Kind3", 1, "DDI", "Immediate"},
};

class Rules411 : public ::testing::TestWithParam<Rule411Case> {};

TEST_P(Rules411, KindSetsTheValueCell)
{
    const Rule411Case &c = GetParam();
    SheetSite site{38};
    site.st->CountryCode = c.country;
    LoadSiteRows(site.program(), fixture());
    sheet::EditContext edit;
    edit.env = &site.env;
    edit.mmc = 411;
    programs::SheetSelection sel{411, 0, 0};
    programs::BuildSheet(site.env, sel);
    const int row = rowOfPort(site.grdForm, 65);
    ASSERT_GT(row, 0);
    site.grdForm.setTextMatrix(row, 2, QStringLiteral("Unused"));
    site.grdForm.setTextMatrix(row, 3, QStringLiteral("Wink"));
    site.dialogs->messages.clear();
    EXPECT_EQ(sheet::ApplyCellText(edit, row, 2, QString::fromUtf8(c.typed)), sheet::CellTextResult::Accepted);
    EXPECT_TRUE(site.messages().isEmpty());
    EXPECT_EQ(site.grdForm.textMatrix(row, 2), QString::fromUtf8(c.typed));
    EXPECT_EQ(site.grdForm.textMatrix(row, 3), QString::fromUtf8(c.after3));
}

INSTANTIATE_TEST_SUITE_P(Cells, Rules411, ::testing::ValuesIn(kRule411Cases),
                         [](const ::testing::TestParamInfo<Rule411Case> &info) { return std::string(info.param.name); });

// --- 416: the row builder's ports, then the lines of kind 2 or 3; a port
// listed twice shows twice, and its record is written once per row.
TEST(Rows416, LinesOfKind2And3Join)
{
    SheetSite site{38};
    LoadSiteRows(site.program(), fixture());
    programs::SheetSelection sel{416, 0, 0};
    programs::BuildSheet(site.env, sel);
    QStringList lines = GridLines(site.grdForm).mid(1);
    EXPECT_EQ(lines, (QStringList{"64|701|Follow Trunk Ring|5", "64|701|Follow Trunk Ring|5", "65|702|Fixed Ring|10", "67|704|None|0",
                                  "67|704|None|0"}));
    // An edit of the first of two rows stands: the unchanged second row
    // does not write its loaded texts over it.
    grid::SheetGrid &g = site.grdForm;
    g.setTextMatrix(1, 3, QStringLiteral("9"));
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("416")).first(), QStringLiteral("64|1|9"));
}

// 416 and 437 list a port reached from two sources twice, and the save
// keeps one record for it: an edit typed into either row shows on both at
// once, and both reopen as they showed.
TEST(RowsOfOnePort, AnEditShowsOnEveryRowOfThePort)
{
    // Port 16 of a device kind the row builder lists, and a line of kind 2.
    struct Case {
        int16_t mmc;
        const char *site;
        int col;
        const char *typed;
    };
    const Case cases[] = {
        {416, "append 724\nrows\n16|5|216|\\N\nend\nappend 411\nrows\n16|2|\\N\nend\n", 2, "Fixed Ring"},
        {437, "append 724\nrows\n16|19|216|\\N\nend\nappend 411\nrows\n16|2|\\N\nend\n", 2, "XY"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mmc);
        SheetSite site{3};
        LoadSiteText(site, c.site);
        programs::SheetSelection sel{c.mmc, 0, 0};
        programs::BuildSheet(site.env, sel);
        const grid::SheetGrid &g = site.grdForm;
        std::vector<int> rows;
        for (int r = g.fixedRows(); r < g.rows(); ++r)
            if (g.textMatrix(r, 0) == u"16")
                rows.push_back(r);
        ASSERT_EQ(rows.size(), 2u) << GridLines(g).join(u'\n').toStdString();
        // Typed into the first of the two rows; the other shows it too.
        ASSERT_EQ(TypeIntoCell(site, c.mmc, rows.front(), c.col, QString::fromUtf8(c.typed)), sheet::CellTextResult::Accepted)
            << site.messages().join(u'\n').toStdString();
        EXPECT_EQ(g.textMatrix(rows.back(), c.col), QString::fromUtf8(c.typed));
        const QStringList shown = GridLines(g);
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
        programs::BuildSheet(site.env, sel);
        EXPECT_EQ(GridLines(site.grdForm), shown);
    }
}

// --- 419 before version 300: every number is one higher, none is "F-STN".
TEST(Values419, OlderDatabase)
{
    SheetSite site{38, 210};
    LoadSiteRows(site.program(), fixture());
    programs::SheetSelection sel{419, 0, 0};
    programs::BuildSheet(site.env, sel);
    const grid::SheetGrid &g = site.grdForm;
    EXPECT_EQ(GridLines(g).mid(1), (QStringList{"64|701|1|2|6", "65|702|F-STN|4|1", "67|704|8|1|2"}));
    AddRows(site.program(), QStringLiteral("724"), QStringLiteral("70|5|710|\\N"));
    programs::BuildSheet(site.env, sel);
    ASSERT_GT(GridLines(site.grdForm).size(), 1);
    EXPECT_EQ(GridLines(site.grdForm).mid(1).last(), QStringLiteral("70|710|F-STN|F-STN|F-STN"));
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("419")).last(), QStringLiteral("70|255|255|255"));
}

} // namespace

namespace {

// --- The cell rules the layout gives the range: the port texts of 404 and
// 405 offer to cut a text longer than 11 characters, the number of 416 lies
// from 0 to 254, and the summary of 409 takes no edit.

struct CellRuleCase {
    const char *name;
    int16_t mmc;
    int col;
    const char *typed;
    dialogs::Answer answer;     // to the over-length question, when asked
    bool accepted;
    bool asked;                 // the over-length question was shown
    int rangeLo, rangeHi;       // the range message when refused (lo > hi: none)
    const char *after;
};

const CellRuleCase kCellRuleCases[] = {
    {"Text404ElevenStands", 404, 2, "abcdefghijk", dialogs::Answer::Yes, true, false, 1, 0, "abcdefghijk"},
    {"Text404LongerCutOnYes", 404, 2, "abcdefghijklm", dialogs::Answer::Yes, true, true, 1, 0, "abcdefghijk"},
    {"Text405LongerRefusedOnNo", 405, 2, "abcdefghijklm", dialogs::Answer::No, false, true, 1, 0, "0312345678"},
    {"Number416InRange", 416, 3, "254", dialogs::Answer::Yes, true, false, 1, 0, "254"},
    {"Number416AboveRange", 416, 3, "255", dialogs::Answer::Yes, false, false, 0, 254, "5"},
};

class CellRules400 : public ::testing::TestWithParam<CellRuleCase> {};

TEST_P(CellRules400, EditOutcome)
{
    const CellRuleCase &c = GetParam();
    SheetSite site{38};
    LoadSiteRows(site.program(), fixture());
    sheet::EditContext edit;
    edit.env = &site.env;
    edit.mmc = c.mmc;
    programs::SheetSelection sel{c.mmc, 0, 0};
    programs::BuildSheet(site.env, sel);
    const int row = rowOfPort(site.grdForm, 64);
    ASSERT_GT(row, 0);
    site.dialogs->messages.clear();
    site.dialogs->answers = {c.answer};
    const auto result = sheet::ApplyCellText(edit, row, c.col, QString::fromUtf8(c.typed));
    EXPECT_EQ(result, c.accepted ? sheet::CellTextResult::Accepted : sheet::CellTextResult::Refused);
    QStringList expected;
    if (c.asked)
        expected << sheet::OverLengthQuestion(sheet::BracketedLimit(11));
    if (c.rangeLo <= c.rangeHi)
        expected << app::GetLangText(2025) + u' ' + QString::number(c.rangeLo) + u' ' + app::GetLangText(2026) + u' ' +
                        QString::number(c.rangeHi) + app::GetLangText(2027);
    EXPECT_EQ(site.messages(), expected);
    EXPECT_EQ(site.grdForm.textMatrix(row, c.col), QString::fromUtf8(c.after));
}

INSTANTIATE_TEST_SUITE_P(Cells, CellRules400, ::testing::ValuesIn(kCellRuleCases),
                         [](const ::testing::TestParamInfo<CellRuleCase> &info) { return std::string(info.param.name); });

// Every cell of the trunk summary is read only.
TEST(CellRules409, NoCellIsEditable)
{
    SheetSite site{38};
    LoadSiteRows(site.program(), fixture());
    programs::SheetSelection sel{409, 0, 0};
    programs::BuildSheet(site.env, sel);
    sheet::EditContext edit;
    edit.env = &site.env;
    edit.mmc = 409;
    for (int c = 0; c < site.grdForm.cols(); ++c) {
        site.grdForm.setEditable(grid::Editable::KeyboardMouse);
        sheet::SetCellEditable(edit, 409, site.grdForm.fixedRows(), c);
        EXPECT_EQ(site.grdForm.editable(), grid::Editable::None) << c;
    }
}

} // namespace

namespace {

// 416 on a system kind with a card query: the ports of the slots of the
// selected cards that have a station number in the tenant join the rows;
// a card whose slot has no port_info row adds nothing.
TEST(Rows416, CardPortsOfTheSelectedCards)
{
    SheetSite site{9};
    LoadSiteRows(site.program(), fixture());
    AddRows(site.program(), QStringLiteral("999"), QStringLiteral("0|1|26\n0|2|26\n0|3|22"));
    AddRows(site.program(), QStringLiteral("724"), QStringLiteral("70|19|770|\\N\n71|19|\\N|\\N\n72|19|772|\\N\n80|19|780|\\N"));
    AddRows(site.layout(), QStringLiteral("port_info"),
            QStringLiteral("3|0|1|26|70|72|%1|x\n3|0|3|22|80|80|%1|x").arg(kAll50));
    programs::SheetSelection sel{416, 0, 0};
    programs::BuildSheet(site.env, sel);
    EXPECT_EQ(SheetSite::column(site.grdForm, 0), (QStringList{"64", "64", "65", "67", "67", "70", "72"}));
}

// The destination list of 408 leads with the none text and the special
// destination, each once, before the stations.
TEST(Destinations408, ListLeadsWithNoneAndSpecialOnce)
{
    SheetSite site{38};
    LoadSiteRows(site.program(), fixture());
    programs::SheetSelection sel{408, 0, 0};
    programs::BuildSheet(site.env, sel);
    sheet::EditContext edit;
    edit.env = &site.env;
    edit.mmc = 408;
    ASSERT_GT(site.grdForm.rows(), site.grdForm.fixedRows());
    const auto entries = sheet::edit::StationEntriesOfCell(edit, site.grdForm.fixedRows(), 2);
    ASSERT_TRUE(entries);
    const QString none = app::GetLangText(10000);
    const QString special = app::GetLangText(10001);
    ASSERT_GT(entries->size(), 2);
    EXPECT_EQ(entries->mid(0, 2), (QStringList{none, special}));
    EXPECT_EQ(entries->count(none), 1);
    EXPECT_EQ(entries->count(special), 1);
}

} // namespace
