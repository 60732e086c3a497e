// Programs 100-199: the range properties (a populated site loaded and saved
// unchanged keeps every table; every program of the tree opens on a new
// site file), the sound forms of the savers as a table of cases, and the
// hand-written sheets that the golden folders cannot set up (the station
// lists of 117 and 118 need the assignment tables of 611 and 612).
#include "rangetest.h"

#include "programs/mmc100.h"

#include "platform/settings/settings.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

bool InRange100(int mmc)
{
    return (mmc >= 100 && mmc <= 199) || mmc == 1021 || mmc == 1022 || mmc == 1031 || mmc == 1081 || mmc == 1082 ||
           mmc == 1101 || mmc == 1151;
}

// The tables of other ranges that these sheets read, declared when the
// template does not have them yet.
void DeclareNeighbours(SheetSite &site)
{
    const std::pair<const char *, const char *> tables[] = {
        {"606", "table 606\ncol port_no integer\ncol blocks byte\nkey port_no\n"},
        {"611", "table 611\ncol port_no integer\ncol assigned byte\nkey port_no\n"},
        {"612", "table 612\ncol port_no integer\ncol assigned byte\nkey port_no\n"},
        {"715", "table 715\ncol tenant_no byte\ncol msg_no byte\ncol text text(16)\n"},
    };
    for (const auto &[name, dbt] : tables)
        if (!site.program().tableDef(QString::fromLatin1(name)))
            site.declare(QString::fromLatin1(dbt));
}

// A populated site: the round-trip rows, and the first station of each
// tenant (ports 0 and 2) assigned a message list and conference groups.
void Populate(SheetSite &site)
{
    DeclareNeighbours(site);
    LoadSiteRows(site.program(), sourceDir() + QStringLiteral("/tests/programs/roundtrip_100.dbt"));
    AddRows(site.program(), QStringLiteral("611"), QStringLiteral("0|1\n2|1"));
    AddRows(site.program(), QStringLiteral("612"), QStringLiteral("0|1\n2|1"));
}

TEST(ProgramRange100, LoadedAndSavedUnchangedLeavesEveryTable)
{
    SheetSite site{38};
    Populate(site);
    const auto list = TreePrograms(site.layout(), InRange100);
    ExpectSavedUnchanged(site, list);
}

TEST(ProgramRange100, OpensLaidOutAndSavesOnANewSiteFile)
{
    SheetSite site{38};
    ExpectOpensOnNewFile(site, InRange100);
}

// --- The sound forms of the savers: one edit typed into the row of station
// 201 (port 1), then saved; the record of port 1 before and after.
struct MendCase {
    const char *name;
    int16_t mmc;
    const char *stored;   // the record before
    const char *key;      // the beginning of the record's line that finds it after the save
    int row;              // the grid row; -1: the row showing port 1
    int col;
    const char *typed;
    const char *saved;    // the record after
};

const MendCase kMends[] = {
    {"PassCodeClearedStoresTheDefault", 101, "1|1234", "1|", -1, 2, "", "1|6817"},
    {"PassCodeTypedIsStored", 101, "1|1234", "1|", -1, 2, "4321", "1|4321"},
    {"PassCodeMaskKeepsTheCode", 101, "1|1234", "1|", -1, 2, "****", "1|1234"},
    {"PassCodeNullStoresTheDefault", 101, "1|\\N", "1|", -1, 2, "", "1|6817"},
    {"PassCodeOfBlanksStoresTheDefault", 101, "1|   ", "1|", -1, 2, "", "1|6817"},
    {"ItemOffsetBlankStoresUnset", 100, "1|1|1", "1|", -1, 3, "", "1|1|255"},
    {"ItemOffsetUnknownKeeps", 100, "1|1|1", "1|", -1, 3, "Bogus", "1|1|1"},
    {"ItemFromFiveBlankStoresUnset", 110, "1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1", "1|", -1, 4, "",
     "1|1|1|255|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1"},
    {"ItemCode20UnknownKeeps", 120, "1|0|0|2|0|0|5", "1|", -1, 4, "Bogus", "1|0|0|2|0|0|5"},
    {"NumberWordKeeps", 120, "1|0|0|2|0|0|5", "1|", -1, 7, "many", "1|0|0|2|0|0|5"},
    {"OneHigherWordKeeps", 111, "1|3", "1|", -1, 2, "abc", "1|3"},
    {"OneHigherZeroKeeps", 114, "1|1|1|1|1|1|1", "1|", -1, 5, "0", "1|1|1|1|1|1|1"},
    {"PlainNumberWordKeeps", 122, "1|7", "1|", -1, 2, "x", "1|7"},
    {"MessageNumberWordKeeps", 115, "1|3|\\N|\\N|\\N|\\N|\\N", "1|", -1, 2, "x", "1|3|\\N|\\N|\\N|\\N|\\N"},
    {"AlarmHourWordKeeps", 112, "1|0|1|7|5|Wake", "1|0|", -1, 3, "x", "1|0|1|7|5|Wake"},
    {"EntrySignalUnknownKeeps", 125, "1|1|1|A|B", "1|", -1, 3, "Bogus", "1|1|1|A|B"},
    {"MessageListKeepsTheFieldItHasNoCellFor", 117, "1|0|7|Old", "1|0|", 1, 1, "New", "1|0|7|New"},
    {"GroupListKeepsTheFieldItHasNoCellFor", 118, "1|0|7|Old|-32768||-32768||-32768||-32768|", "1|0|", 2, 1, "New",
     "1|0|7|New|-32768||-32768||-32768||-32768|"},
    {"SpeedDialKeepsEntriesBeyondTheList", 105, "1|10|12|Far|\\N|999", "1|10|12|", 1, 1, "Home", "1|10|12|Far|\\N|999"},
};

class Mends100 : public ::testing::TestWithParam<MendCase> {};

TEST_P(Mends100, SavedRecord)
{
    const MendCase &c = GetParam();
    SheetSite site{38};
    DeclareNeighbours(site);
    AddRows(site.program(), QStringLiteral("724"), QStringLiteral("0|59|200|\\N\n1|59|201|\\N"));
    AddRows(site.program(), QStringLiteral("611"), QStringLiteral("1|1"));
    AddRows(site.program(), QStringLiteral("612"), QStringLiteral("1|1"));
    AddRows(site.program(), QStringLiteral("303"), QStringLiteral("1|-32768|-32768|-32768|-32768"));
    AddRows(site.program(), QString::number(c.mmc), QString::fromLatin1(c.stored));

    programs::SheetSelection sel{c.mmc, 0, 0};
    programs::BuildSheet(site.env, sel);
    if (const int index = static_cast<int>(site.env.cboGroup.entries().indexOf(QStringLiteral("201"))); index > 0) {
        site.env.cboGroup.setListIndex(index);
        sel.group = static_cast<int16_t>(index);
        programs::SetDataForEachMMC(site.env, sel);
    }
    int row = c.row;
    for (int r = site.grdForm.fixedRows(); row < 0 && r < site.grdForm.rows(); ++r)
        if (site.grdForm.textMatrix(r, 0) == QLatin1String("1"))
            row = r;
    ASSERT_GE(row, site.grdForm.fixedRows());
    site.grdForm.setTextMatrix(row, c.col, QString::fromLatin1(c.typed));
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();

    QString found;
    for (const QString &line : site.rowsOf(site.program(), QString::number(c.mmc)))
        if (found.isEmpty() && line.startsWith(QString::fromLatin1(c.key)))
            found = line;
    EXPECT_EQ(found, QString::fromLatin1(c.saved));
}

INSTANTIATE_TEST_SUITE_P(Cases, Mends100, ::testing::ValuesIn(kMends),
                         [](const ::testing::TestParamInfo<MendCase> &info) { return std::string(info.param.name); });

// The default pass codes a cleared cell stores are settings: without one the
// station and tenant codes are 6817 (the system code 6283), a site that set
// another one stores it, and a setting that is no code the cell would take
// from the user (blank, not four characters without the blanks around it, a
// blank inside, letters where the cell takes only digits, the mask) leaves
// the built-in one.
TEST(PassCodeDefaults, ClearedCellStoresTheSetting)
{
    struct Case {
        int16_t mmc;
        const char *stored;    // the table's row before
        int col;               // the pass code cell in row 1
        const char *valueName; // OPTION's value
        const char *builtIn;
        bool takesLetters;     // the cell's key filter lets letters through
    };
    const Case cases[] = {{101, "1|1234", 2, "STATION_PASS_CODE_DEFAULT", "6817", false},
                          {201, "0|1234", 0, "TENANT_PASS_CODE_DEFAULT", "6817", false},
                          {801, "1234", 0, "SYSTEM_PASS_CODE_DEFAULT", "6283", true}};
    for (const Case &c : cases)
        for (const char *set : {static_cast<const char *>(nullptr), "9051", "  ", "12345", "123", " ab ", "****", "12 4",
                                "abcd"}) {
            SCOPED_TRACE(std::to_string(c.mmc) + " setting " + (set ? set : "absent"));
            ScopedSettingsFile settingsFile;
            if (set)
                settings::set(QStringLiteral("OPTION"), QString::fromLatin1(c.valueName), QString::fromLatin1(set));
            SheetSite site{38};
            AddRows(site.program(), QStringLiteral("724"), QStringLiteral("1|59|201|\\N"));
            const QString table = QString::number(c.mmc);
            AddRows(site.program(), table, QString::fromLatin1(c.stored));
            OpenProgram(site, c.mmc);
            ASSERT_EQ(site.grdForm.textMatrix(1, c.col), QStringLiteral("****"));
            site.grdForm.setTextMatrix(1, c.col, QString());
            programs::SheetSelection sel{c.mmc, 0, 0};
            ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
            const QString setting = QString::fromLatin1(set ? set : "");
            const bool taken = setting == QLatin1String("9051") || (c.takesLetters && setting == QLatin1String("abcd"));
            const QString code = taken ? setting : QString::fromLatin1(c.builtIn);
            const QString key = QString::fromLatin1(c.stored).section(u'|', 0, -2);
            EXPECT_EQ(site.rowsOf(site.program(), table), QStringList{key.isEmpty() ? code : key + u'|' + code});
        }
}

// A layout with two header rows: the saver starts at the first data row, so
// no header row is written into a port's record.
TEST(Mends100Rows, TheSaverWritesTheRowsTheLoaderShowed)
{
    SheetSite site{38};
    site.layout().execute(QStringLiteral("UPDATE sheet_draw SET fixed_rows = 2 WHERE mmc_no = 104"));
    AddRows(site.program(), QStringLiteral("724"), QStringLiteral("0|59|200|\\N\n1|59|201|\\N"));
    AddRows(site.program(), QStringLiteral("104"), QStringLiteral("0|Zero\n1|One"));
    programs::SheetSelection sel{104, 0, 0};
    programs::BuildSheet(site.env, sel);
    ASSERT_EQ(site.grdForm.fixedRows(), 2);
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("104")), (QStringList{"0|Zero", "1|One"}));
}

// The station lists of 117 and 118: the list of the station chosen in the
// selector, a save that writes every row of it and leaves other stations.
TEST(StationLists, MessagesAndGroupsOfTheChosenStation)
{
    SheetSite site{38};
    DeclareNeighbours(site);
    AddRows(site.program(), QStringLiteral("724"), QStringLiteral("0|59|200|\\N\n1|59|201|\\N\n16|19|216|316"));
    AddRows(site.program(), QStringLiteral("611"), QStringLiteral("1|1\n16|1\n0|0"));
    AddRows(site.program(), QStringLiteral("612"), QStringLiteral("16|1"));
    AddRows(site.program(), QStringLiteral("117"), QStringLiteral("1|0|\\N|  Hello  \n1|40|\\N|Far\n16|1|\\N|Other"));
    AddRows(site.program(), QStringLiteral("118"), QStringLiteral("16|1|\\N|Team|1|Boss|94|\\N|\\N|Text|-32768|"));

    programs::SheetSelection sel{117, 0, 0};
    programs::BuildSheet(site.env, sel);
    EXPECT_EQ(site.env.cboGroup.entries(), (QStringList{"201", "216"}));   // 200 is not assigned
    ASSERT_EQ(site.grdForm.rows(), 11);
    EXPECT_EQ(site.grdForm.textMatrix(1, 0), QStringLiteral("1"));
    EXPECT_EQ(site.grdForm.textMatrix(1, 1), QStringLiteral("Hello"));
    EXPECT_EQ(site.grdForm.textMatrix(10, 0), QStringLiteral("10"));
    site.grdForm.setTextMatrix(2, 1, QStringLiteral("A text of twenty one"));
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    const QStringList rows117 = site.rowsOf(site.program(), QStringLiteral("117"));
    EXPECT_TRUE(rows117.contains(QStringLiteral("1|0|\\N|  Hello  ")));   // unchanged: as it was
    EXPECT_TRUE(rows117.contains(QStringLiteral("1|1|\\N|A text of twenty")));   // cut to 16 bytes
    EXPECT_TRUE(rows117.contains(QStringLiteral("1|9|\\N|")));
    EXPECT_TRUE(rows117.contains(QStringLiteral("1|40|\\N|Far")));   // beyond the rows: kept
    EXPECT_TRUE(rows117.contains(QStringLiteral("16|1|\\N|Other")));

    // 118 under tenant 2: station 316 (port 16); its members by tenant 2's numbers.
    sel = {118, 1, 0};
    programs::BuildSheet(site.env, sel);
    EXPECT_EQ(site.env.cboGroup.entries(), (QStringList{"316"}));
    ASSERT_EQ(site.grdForm.rows(), 7);
    EXPECT_EQ(site.grdForm.textMatrix(3, 0), QStringLiteral("2"));
    EXPECT_EQ(site.grdForm.textMatrix(3, 1), QStringLiteral("Team"));
    EXPECT_EQ(site.grdForm.textMatrix(3, 2), QString());   // port 1 has no number in tenant 2
    EXPECT_EQ(site.grdForm.textMatrix(3, 3), QStringLiteral("Boss"));
    EXPECT_EQ(site.grdForm.textMatrix(3, 4), QString());   // port 94 is not in the map
    site.grdForm.setTextMatrix(3, 8, QStringLiteral("316"));
    site.grdForm.setTextMatrix(3, 6, QStringLiteral("999"));   // unknown: the member port stays
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    const QStringList rows118 = site.rowsOf(site.program(), QStringLiteral("118"));
    EXPECT_TRUE(rows118.contains(QStringLiteral("16|1|\\N|Team|1|Boss|94|\\N|\\N|Text|16|"))) << rows118.join(u'\n').toStdString();
    EXPECT_TRUE(rows118.contains(QStringLiteral("16|0|\\N||-32768||-32768||-32768||-32768|")));

    // An empty selector: no rows, and a save writes nothing.
    site.program().execute(QStringLiteral("DELETE FROM [612]"));
    programs::BuildSheet(site.env, sel);
    EXPECT_EQ(site.grdForm.rows(), site.grdForm.fixedRows());
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("118")), rows118);
}

// Columns a site does not have: hidden (width 0) after the fill, by system
// kind, database version and country.
struct HiddenCase {
    int16_t mmc;
    int16_t kind;
    int16_t version;
    int16_t country;
    std::vector<int> hidden;
    std::vector<int> shown;
};

TEST(SiteColumns100, HiddenBySystemVersionAndCountry)
{
    const HiddenCase cases[] = {
        {102, 38, 375, 0, {6, 10, 11, 12, 13, 14, 15}, {2, 3, 7, 9}},
        {102, 2, 375, 3, {6}, {7, 10, 15}},
        {1022, 38, 375, 0, {6}, {5, 7}},
        {1022, 38, 375, 1, {}, {6}},
        {110, 38, 299, 0, {10, 11, 17, 18, 19}, {9, 12, 16}},
        {110, 38, 301, 0, {10, 11}, {17, 18, 19}},
        {110, 38, 302, 0, {}, {10, 11, 17}},
        {1101, 38, 375, 1, {12}, {11}},
        {1101, 38, 375, 0, {}, {12}},
        {1082, 38, 375, 0, {11, 80}, {1, 10}},
        {1082, 38, 299, 0, {}, {11, 80}},
        {108, 12, 299, 0, {47, 76}, {46}},
        {108, 18, 299, 0, {2, 3, 5, 9, 12, 20, 21, 37, 76}, {4, 6, 7, 8, 36}},
        {108, 35, 299, 0, {}, {76}},
    };
    for (const HiddenCase &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 kind %2 version %3 country %4").arg(c.mmc).arg(c.kind).arg(c.version).arg(c.country).toStdString());
        SheetSite site{c.kind, c.version};
        site.st->CountryCode = c.country;
        programs::SheetSelection sel{c.mmc, 0, 0};
        programs::BuildSheet(site.env, sel);
        for (int col : c.hidden)
            EXPECT_EQ(site.grdForm.colWidth(col), 0) << "column " << col;
        for (int col : c.shown)
            EXPECT_GT(site.grdForm.colWidth(col), 0) << "column " << col;
    }
}

// Fields a site does not have are neither shown nor written: program 100's
// second setting and 120's fifth setting and number before version 300, the
// third alarm of 112 on the two-alarm systems, the values 115 hides.
TEST(SiteColumns100, FieldsOfLaterVersionsAndLargerSystemsAreKept)
{
    struct Case {
        int16_t mmc;
        int16_t kind;
        int16_t version;
        QString stored;
        int cols;
        QString saved;
    };
    const Case cases[] = {
        {100, 38, 210, "1|1|1", 3, "1|1|1\n0|0|\\N"},
        {120, 38, 299, "1|1|1|1|1|1|9", 6, "1|1|1|1|1|1|9\n0|0|0|0|1|\\N|\\N"},
        {112, 20, 375, "1|2|1|7|5|Kept", 10, "1|2|1|7|5|Kept"},
        // The values 115 does not show on a system kind keep what is stored.
        {115, 20, 375, "1|3|09:05A|12:30P|\\N|\\N|Jan/07", 19, "1|3|09:05A|12:30P|\\N|\\N|Jan/07"},
        {115, 2, 375, "1|3|09:05A|12:30P|\\N|\\N|Jan/07", 19, "1|3|09:05A|12:30P|\\N|\\N|Jan/07"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mmc);
        SheetSite site{c.kind, c.version};
        AddRows(site.program(), QStringLiteral("724"), QStringLiteral("0|59|200|\\N\n1|59|201|\\N"));
        AddRows(site.program(), QString::number(c.mmc), c.stored);
        programs::SheetSelection sel{c.mmc, 0, 0};
        programs::BuildSheet(site.env, sel);
        EXPECT_EQ(site.grdForm.cols(), c.cols);
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
        const QStringList rows = site.rowsOf(site.program(), QString::number(c.mmc));
        for (const QString &line : c.saved.split(u'\n'))
            EXPECT_TRUE(rows.contains(line)) << line.toStdString() << " in " << rows.join(u' ').toStdString();
    }
}

// The two views of table 1081: the group selector's second entry lays the
// sheet out as the station-group view and keeps its entries.
TEST(StationOverview, TheGroupViewIsALayoutOfItsOwn)
{
    SheetSite site{38};
    AddRows(site.program(), QStringLiteral("724"), QStringLiteral("1|59|200|\\N"));
    AddRows(site.program(), QStringLiteral("1081"),
            QStringLiteral("1|59|0|0|0|0|A|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|128|0|0|0|0|0|0|0|0|1"));
    programs::SheetSelection sel{1081, 0, 0};
    programs::BuildSheet(site.env, sel);
    EXPECT_EQ(site.env.cboGroup.entries(), (QStringList{"Station", "STN Group"}));
    EXPECT_EQ(site.grdForm.cols(), 27);
    sel = {1082, 0, 1};
    programs::RelayoutSheet(site.env, sel);
    EXPECT_EQ(site.env.cboGroup.entries(), (QStringList{"Station", "STN Group"}));
    ASSERT_EQ(site.grdForm.cols(), 81);
    ASSERT_EQ(site.grdForm.rows(), 2);
    EXPECT_EQ(site.grdForm.textMatrix(1, 0), QStringLiteral("200"));
    EXPECT_EQ(site.grdForm.textMatrix(1, 1), QStringLiteral("Yes"));
    EXPECT_EQ(site.grdForm.textMatrix(1, 2), QStringLiteral("No"));
    EXPECT_EQ(site.grdForm.textMatrix(1, 80), QStringLiteral("Yes"));   // bit 0 of the last byte
}

// The length of a station's speed-dial list: ten entries per block of
// program 606 off line (ten without a record), the stored length on line.
TEST(StationLists, SpeedDialListLength)
{
    struct Case {
        const char *blocks;   // the station's 606 record; empty for none
        bool onLine;
        int entries;
    };
    const Case cases[] = {{"", false, 10}, {"1|3", false, 30}, {"1|0", false, 0}, {"1|3", true, 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.blocks);
        SheetSite site{38};
        DeclareNeighbours(site);
        AddRows(site.program(), QStringLiteral("724"), QStringLiteral("1|59|200|\\N"));
        AddRows(site.program(), QStringLiteral("105"), QStringLiteral("1|4|0|A|\\N|1"));
        if (*c.blocks)
            AddRows(site.program(), QStringLiteral("606"), QString::fromLatin1(c.blocks));
        site.st->OnLine = c.onLine;
        programs::SheetSelection sel{105, 0, 0};
        programs::BuildSheet(site.env, sel);
        EXPECT_EQ(site.grdForm.rows() - site.grdForm.fixedRows(), c.entries);
        site.st->OnLine = false;
    }
}

} // namespace

