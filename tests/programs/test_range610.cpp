// Programs 610-616: the load-and-save property on a fully populated site,
// every program on a new site file, what a save stores for blank, unknown
// and unshown values, the group member sheet's blocks, and the cell rules of
// the range.
#include "rangetest.h"

#include "programs/dispatch.h"
#include "sheet/edit/celledit.h"
#include "sheet/edit/editcontext.h"
#include "sheet/edit/edithooks.h"

#include "core/language.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace dravin;
using namespace dravin::test;

namespace {

bool InRange610(int mmc) { return mmc >= 610 && mmc <= 699; }

TEST(ProgramRange610, LoadedAndSavedUnchangedLeavesEveryTable)
{
    SheetSite site{38};
    LoadSiteRows(site.program(), sourceDir() + QStringLiteral("/tests/programs/roundtrip_610.dbt"));
    const auto list = TreePrograms(site.layout(), InRange610);
    EXPECT_EQ(list, (std::vector<int16_t>{610, 611, 612, 614, 615, 616}));
    ExpectSavedUnchanged(site, list);
}

// 614 under its second row set as well: the numbers up to 500 show, and a
// save leaves every row as it was.
TEST(ProgramRange610, Program614SecondRowSetSavedUnchanged)
{
    SheetSite site{38};
    LoadSiteRows(site.program(), sourceDir() + QStringLiteral("/tests/programs/roundtrip_610.dbt"));
    const QStringList before = site.rowsOf(site.program(), QStringLiteral("614"));
    programs::SheetSelection sel{614, 0, 0};
    programs::BuildSheet(site.env, sel);
    site.env.cboGroup.setListIndex(1);
    sel.group = 1;
    programs::SetDataForEachMMC(site.env, sel);
    EXPECT_EQ(GridLines(site.grdForm).mid(1), (QStringList{"148|500|20", "149|501|500"}));
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("614")), before);
}

TEST(ProgramRange610, OpensLaidOutAndSavesOnANewSiteFile)
{
    SheetSite site{38};
    ExpectOpensOnNewFile(site, InRange610);
}

} // namespace

namespace {

// --- What a save stores: a blank cell the field's unset value, a text the
// field cannot hold the stored value, rows and members the sheet does not
// show what the table held.

// Ports 1 and 2 carry station numbers 201 and 202 in tenant 1, port 3 only
// 303 in tenant 2; port 9 has no number at all.
const char *const kPorts = "1|59|201|301\n2|59|202|\\N\n3|65|\\N|303\n9|59|\\N|\\N";

struct MendCase {
    const char *name;
    int16_t mmc;
    int16_t tenant;         // 0 or 1
    const char *stored;     // the table's rows before ("\n" between rows)
    const char *typed;      // "row|col|text" edits, "\n" between them; empty: none
    const char *saved;      // the table's rows after
};

const MendCase kMendCases[] = {
    // 610: a blank number stores 255, not 0; a word or a number beyond a byte
    // keeps the stored number; a blank text stores none.
    {"Entry610BlankNumberStoresUnset", 610, 0, "0|0|Alpha|7", "1|2|", "0|0|Alpha|255"},
    {"Entry610WordKeepsTheNumber", 610, 0, "0|0|Alpha|7", "1|2|many", "0|0|Alpha|7"},
    {"Entry610TooLargeKeepsTheNumber", 610, 0, "0|0|Alpha|7", "1|2|300", "0|0|Alpha|7"},
    {"Entry610BlankTextStoresNone", 610, 0, "0|0|Alpha|7", "1|1|   ", "0|0|\\N|7"},
    {"Entry610TextStoredTrimmed", 610, 0, "0|0|Alpha|7", "1|1|  Beta  ", "0|0|Beta|7"},
    // Entries beyond the sheet's rows and the other tenant's entries stay.
    {"Entry610RowsNotShownAreKept", 610, 0, "0|0|Alpha|7\n0|70|Far|1\n1|0|Other|2", "1|2|8",
     "0|0|Alpha|8\n0|70|Far|1\n1|0|Other|2"},
    // 611: an item text stores its code, a text no item has keeps the code,
    // a blank cell stores 0 (shown as code 0's text).
    {"Assign611ItemTextStoresItsCode", 611, 0, "1|0\n2|0", "1|2|Assigned", "1|1\n2|0"},
    {"Assign611UnknownTextKeeps", 611, 0, "1|1\n2|0", "1|2|Maybe", "1|1\n2|0"},
    {"Assign611BlankStoresZero", 611, 0, "1|1\n2|0", "1|2|", "1|0\n2|0"},
    {"Assign612UnsetLeftAloneStaysUnset", 612, 0, "1|255\n2|\\N", "", "1|255\n2|\\N"},
    // 614: shown one higher; blank is none; 0 or a number beyond the row
    // set's limit keeps the stored number; a hidden large number is kept.
    {"Number614OneLower", 614, 0, "1|4\n2|0", "1|2|1", "1|0\n2|0"},
    {"Number614BlankStoresNone", 614, 0, "1|4\n2|0", "1|2|", "1|-32768\n2|0"},
    {"Number614ZeroKeeps", 614, 0, "1|4\n2|0", "1|2|0", "1|4\n2|0"},
    {"Number614BeyondLimitKeeps", 614, 0, "1|4\n2|0", "1|2|301", "1|4\n2|0"},
    {"Number614NotShownIsKept", 614, 0, "1|300\n2|0", "", "1|300\n2|0"},
    // 616: a station of the tenant stores its port (tenant 2 reads tenant
    // 2's numbers); an unknown one keeps the port; blank is none; a port
    // without a number in the tenant is kept while its cell stays empty.
    {"Dest616StationStoresItsPort", 616, 0, "1|2\n2|1", "1|2|202", "1|2\n2|1"},
    {"Dest616SecondTenantNumbers", 616, 1, "1|2\n3|1", "1|2|303", "1|3\n3|1"},
    {"Dest616UnknownKeeps", 616, 0, "1|2\n2|1", "1|2|999", "1|2\n2|1"},
    {"Dest616BlankStoresNone", 616, 0, "1|2\n2|1", "1|2|", "1|-32768\n2|1"},
    {"Dest616PortWithoutNumberKept", 616, 1, "1|2\n3|9", "", "1|2\n3|9"},
};

class Mends610 : public ::testing::TestWithParam<MendCase> {};

TEST_P(Mends610, SaveStoresWhatTheSheetShows)
{
    const MendCase &c = GetParam();
    SheetSite site{38};
    AddRows(site.program(), QStringLiteral("724"), QString::fromUtf8(kPorts));
    AddRows(site.program(), QString::number(c.mmc), QString::fromUtf8(c.stored));
    programs::SheetSelection sel{c.mmc, c.tenant, 0};
    programs::BuildSheet(site.env, sel);
    for (const QString &edit : QString::fromUtf8(c.typed).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList p = edit.split(u'|');
        site.grdForm.setTextMatrix(p[0].toInt(), p[1].toInt(), p.mid(2).join(u'|'));
    }
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    QStringList rows = site.rowsOf(site.program(), QString::number(c.mmc));
    const QStringList expected = QString::fromUtf8(c.saved).split(u'\n');
    // 610 adds a record for every entry row the table lacks; those are not
    // the case's concern.
    if (c.mmc == 610)
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [](const QString &r) { return r.endsWith(QStringLiteral("|\\N|255")); }),
                   rows.end());
    EXPECT_EQ(rows, expected);
}

INSTANTIATE_TEST_SUITE_P(Cells, Mends610, ::testing::ValuesIn(kMendCases),
                         [](const ::testing::TestParamInfo<MendCase> &info) { return std::string(info.param.name); });

// --- 615: a group is stored in blocks of 32 places; the members the sheet
// shows are kept where they stand, also after an empty place.

QString members615(int from, int count)
{
    QStringList places;
    for (int i = 0; i < 32; ++i)
        places << (i < count ? QString::number(from + i) : QStringLiteral("-32768"));
    return places.join(u'|');
}

// Ports 100-339 carry station numbers 5100-5339 in tenant 1; port 99 only a
// number in tenant 2.
void addMemberPorts(SheetSite &site)
{
    QStringList rows;
    for (int p = 100; p < 340; ++p)
        rows << QStringLiteral("%1|59|%2|\\N").arg(p).arg(5000 + p);
    rows << QStringLiteral("99|59|\\N|6099");
    AddRows(site.program(), QStringLiteral("724"), rows.join(u'\n'));
}

struct GroupCase {
    const char *name;
    const char *stored;     // rows of 615 before, "\n" between rows
    const char *typed;      // "row|col|text" edits, "\n" between them; "full": 240 members
    const char *saved;      // rows of group 0 after
};

// "group|seq|kind|count|places": the places are a list of ports, "-" for a
// free place and "a..b" for a run, padded with free places to 32.
QString expand(const QString &row)
{
    const QStringList f = row.split(u'|');
    QStringList places;
    for (const QString &item : f[4].split(u',', Qt::SkipEmptyParts)) {
        if (item == QLatin1String("-")) {
            places << QStringLiteral("-32768");
        } else if (const int dots = static_cast<int>(item.indexOf(QStringLiteral(".."))); dots > 0) {
            for (int p = item.left(dots).toInt(); p <= item.mid(dots + 2).toInt(); ++p)
                places << QString::number(p);
        } else {
            places << item;
        }
    }
    while (places.size() < 32)
        places << QStringLiteral("-32768");
    return (f.mid(0, 4) + places).join(u'|');
}

const GroupCase kGroupCases[] = {
    // Members in rows 2-4 and another in row 10: all four are kept in their
    // places and counted.
    {"MembersAfterABlankAreKept", "", "1|1|Linear\n2|1|5100\n3|1|5101\n4|1|5102\n10|1|5108",
     "0|0|1|4|100..102,-,-,-,-,-,108"},
    // One member in row 2 and one in row 40 (block 1): both blocks are written.
    {"AMemberInALaterBlockIsKept", "", "2|1|5100\n40|1|5138", "0|0|0|2|100\n0|1|0|2|-,-,-,-,-,-,138"},
    // An emptied cell frees its place; the blocks after the last member go.
    {"EmptiedMemberFreesItsPlace", "0|0|1|33|100..131\n0|1|1|33|132", "34|1|", "0|0|1|32|100..131"},
    // A station number no port carries keeps the stored member; a member
    // whose port has no tenant-1 number (shown empty) stays.
    {"UnknownStationKeepsTheMember", "0|0|2|3|100,99,102", "2|1|7777\n4|1|5105", "0|0|2|3|100,99,105"},
    // An unknown kind keeps the stored kind.
    {"UnknownKindKeeps", "0|0|2|1|100", "1|1|Sometimes\n3|1|5101", "0|0|2|2|100,101"},
    // 240 members: eight records, the eighth with places 0-15; its places
    // 16-31, which the sheet does not show, keep their values.
    {"FullGroupEightRecords", "0|7|1|1|-,-,-,-,-,-,-,-,-,-,-,-,-,-,-,-,7..22", "full", "0|7|1|240|324..339,7..22"},
};

class Groups615 : public ::testing::TestWithParam<GroupCase> {};

TEST_P(Groups615, SavedRecords)
{
    const GroupCase &c = GetParam();
    SheetSite site{38};
    addMemberPorts(site);
    QStringList stored;
    for (const QString &row : QString::fromUtf8(c.stored).split(u'\n', Qt::SkipEmptyParts))
        stored << expand(row);
    // Another group and a group beyond the sheet's columns, which the save
    // leaves alone.
    stored << QStringLiteral("1|0|3|1|%1").arg(members615(200, 1)) << QStringLiteral("30|0|1|1|%1").arg(members615(201, 1));
    AddRows(site.program(), QStringLiteral("615"), stored.join(u'\n'));
    programs::SheetSelection sel{615, 0, 0};
    programs::BuildSheet(site.env, sel);
    grid::SheetGrid &g = site.grdForm;
    if (QString::fromUtf8(c.typed) == QLatin1String("full")) {
        g.setTextMatrix(1, 1, QStringLiteral("Linear"));
        for (int m = 0; m < 240; ++m)
            g.setTextMatrix(m + 2, 1, QString::number(5100 + m));
    } else {
        for (const QString &edit : QString::fromUtf8(c.typed).split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList p = edit.split(u'|');
            g.setTextMatrix(p[0].toInt(), p[1].toInt(), p[2]);
        }
    }
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    QStringList group0, others;
    for (const QString &row : site.rowsOf(site.program(), QStringLiteral("615"), QStringLiteral("group_no, seq_no")))
        (row.startsWith(QStringLiteral("0|")) ? group0 : others) << row;
    QStringList expected;
    for (const QString &row : QString::fromUtf8(c.saved).split(u'\n'))
        expected << expand(row);
    if (QString::fromUtf8(c.typed) == QLatin1String("full")) {
        ASSERT_EQ(group0.size(), 8);
        for (int k = 0; k < 7; ++k)
            EXPECT_EQ(group0[k], QStringLiteral("0|%1|1|240|%2").arg(k).arg(members615(100 + 32 * k, 32)));
        EXPECT_EQ(group0[7], expected.first());
    } else {
        EXPECT_EQ(group0, expected);
    }
    EXPECT_EQ(others, (QStringList{QStringLiteral("1|0|3|1|%1").arg(members615(200, 1)),
                                   QStringLiteral("30|0|1|1|%1").arg(members615(201, 1))}));
}

INSTANTIATE_TEST_SUITE_P(Members, Groups615, ::testing::ValuesIn(kGroupCases),
                         [](const ::testing::TestParamInfo<GroupCase> &info) { return std::string(info.param.name); });

// The sheet: a group without its first record shows nothing, members stand
// in their rows whatever gaps there are, record 7 shows places 0-15 only,
// and a port known only in tenant 2 shows empty also under tenant 2.
TEST(Sheet615, MembersStandWhereTheyAreStored)
{
    SheetSite site{38};
    addMemberPorts(site);
    AddRows(site.program(), QStringLiteral("615"),
            QStringLiteral("0|0|255|3|100|-32768|99|%1\n0|7|255|3|%2\n2|1|1|1|%3")
                .arg(QStringList(29, QStringLiteral("-32768")).join(u'|'))
                .arg(QStringList(32, QStringLiteral("150")).join(u'|'))
                .arg(members615(101, 1)));
    for (int16_t tenant : {0, 1}) {
        programs::SheetSelection sel{615, tenant, 0};
        programs::BuildSheet(site.env, sel);
        const grid::SheetGrid &g = site.grdForm;
        ASSERT_EQ(g.rows(), 242);
        EXPECT_EQ(g.textMatrix(1, 1), QStringLiteral("None"));
        EXPECT_EQ(g.textMatrix(2, 1), QStringLiteral("5100"));
        EXPECT_EQ(g.textMatrix(3, 1), QString());
        EXPECT_EQ(g.textMatrix(4, 1), QString());
        EXPECT_EQ(g.textMatrix(226, 1), QStringLiteral("5150"));
        EXPECT_EQ(g.textMatrix(241, 1), QStringLiteral("5150"));
        EXPECT_EQ(g.textMatrix(225, 1), QString());
        EXPECT_EQ(g.textMatrix(1, 3), QStringLiteral("None"));
        EXPECT_EQ(g.textMatrix(34, 3), QString());
        EXPECT_EQ(g.textMatrix(241, 0), QStringLiteral("Member240"));
    }
}

} // namespace

namespace {

// --- The cell rules: each edit accepted or refused with its message, and
// the cells after it.

struct RuleCase {
    const char *name;
    int16_t mmc;
    int16_t group;          // group selector index (614)
    int16_t version;        // database version of the site
    const char *before;     // "row|col|text" cells set before the edit
    int row;
    int col;
    const char *typed;
    bool accepted;
    const char *message;    // the message shown; "range a b" for the range message, "text n"
                            // for language text n
    const char *cells;      // "row|col|text" cells checked after the edit
};

QString rangeMessage(int lo, int hi)
{
    return app::GetLangText(2025) + u' ' + QString::number(lo) + u' ' + app::GetLangText(2026) + u' ' +
           QString::number(hi) + app::GetLangText(2027);
}

const RuleCase kRuleCases[] = {
    // 614: the range follows the version, the system kind and the row set.
    {"Number614FirstSet", 614, 0, 375, "", 1, 2, "20", true, "", "1|2|20"},
    {"Number614FirstSetTooHigh", 614, 0, 375, "", 1, 2, "21", false, "range 1 20", "1|2|"},
    {"Number614SecondSetTooLow", 614, 1, 375, "", 1, 2, "20", false, "range 21 40", "1|2|"},
    {"Number614SecondSet", 614, 1, 375, "", 1, 2, "21", true, "", "1|2|21"},
    {"Number614OldVersion", 614, 0, 120, "", 1, 2, "400", true, "", "1|2|400"},
    {"Number614OldVersionTooHigh", 614, 0, 120, "", 1, 2, "401", false, "range 1 400", "1|2|"},
    // 611: the 100th assignment stands, the 101st is refused whatever cell.
    {"Assign611HundredthStands", 611, 0, 375, "assign 99", 105, 2, "Assigned", true, "", "105|2|Assigned"},
    {"Assign611HundredAssigned", 611, 0, 375, "assign 100", 105, 2, "Assigned", false,
     "You can assign max 100 about the [ Assigned ]", "105|2|Not Assigned"},
    // 615: a member moves up to the first empty row; a member twice in its
    // group is refused; the kind row takes the kinds of its list only (the
    // save keeps no other text).
    {"Member615MovesUp", 615, 0, 375, "2|1|5100\n3|1|5101\n4|1|5102", 6, 1, "5105", true, "",
     "5|1|5105\n6|1|"},
    {"Member615Twice", 615, 0, 375, "2|1|5100\n3|1|5101\n4|1|5102", 6, 1, "5101", false, "duplicate", "6|1|\n5|1|"},
    {"Member615KindRowTakesKindsOnly", 615, 0, 375, "", 1, 1, "anything", false, "text 32001", "1|1|None"},
    {"Member615NotAStation", 615, 0, 375, "", 2, 1, "4444", false, "", "2|1|"},
    // 610 and 616 take their rules from the layout: a number of a byte, a
    // station of the list.
    {"Entry610NumberAboveAByte", 610, 0, 375, "", 1, 2, "255", false, "range 0 254", "1|2|"},
    {"Dest616Station", 616, 0, 375, "", 1, 2, "5101", true, "", "1|2|5101"},
    {"Dest616NotAStation", 616, 0, 375, "", 1, 2, "4444", false, "", "1|2|"},
};

class Rules610 : public ::testing::TestWithParam<RuleCase> {};

TEST_P(Rules610, EditOutcome)
{
    const RuleCase &c = GetParam();
    SheetSite site{38, c.version};
    QStringList ports;
    for (int p = 100; p < 310; ++p)
        ports << QStringLiteral("%1|59|%2|\\N").arg(p).arg(5000 + p);
    ports << QStringLiteral("400|102|500|\\N");
    AddRows(site.program(), QStringLiteral("724"), ports.join(u'\n'));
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
    if (c.group != 0) {
        site.env.cboGroup.setListIndex(c.group);
        sel.group = c.group;
        programs::SetDataForEachMMC(site.env, sel);
    }
    grid::SheetGrid &g = site.grdForm;
    const QString before = QString::fromUtf8(c.before);
    if (before.startsWith(QStringLiteral("assign "))) {
        const int n = before.mid(7).toInt();
        for (int r = 1; r <= n; ++r)
            g.setTextMatrix(r, 2, QStringLiteral("Assigned"));
    } else {
        for (const QString &cell : before.split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList p = cell.split(u'|');
            g.setTextMatrix(p[0].toInt(), p[1].toInt(), p[2]);
        }
    }
    site.dialogs->messages.clear();
    const auto result = sheet::ApplyCellText(edit, c.row, c.col, QString::fromUtf8(c.typed));
    EXPECT_EQ(result, c.accepted ? sheet::CellTextResult::Accepted : sheet::CellTextResult::Refused);
    const QString message = QString::fromUtf8(c.message);
    if (message.startsWith(QStringLiteral("range "))) {
        const QStringList p = message.split(u' ');
        EXPECT_EQ(site.messages(), QStringList{rangeMessage(p[1].toInt(), p[2].toInt())});
    } else if (message.startsWith(QStringLiteral("text "))) {
        EXPECT_EQ(site.messages(), QStringList{app::GetLangText(static_cast<int16_t>(message.mid(5).toInt()))});
    } else if (message == QLatin1String("duplicate")) {
        EXPECT_EQ(site.messages(), QStringList{app::GetLangText(2038)});
    } else if (!message.isEmpty()) {
        EXPECT_EQ(site.messages(), QStringList{message});
    } else if (c.accepted) {
        EXPECT_TRUE(site.messages().isEmpty()) << site.messages().join(u'\n').toStdString();
    } else {
        // Refused by the value list: its stations were offered, none chosen.
        EXPECT_TRUE(offered.contains(QStringLiteral("5100")));
    }
    for (const QString &cell : QString::fromUtf8(c.cells).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList p = cell.split(u'|');
        EXPECT_EQ(g.textMatrix(p[0].toInt(), p[1].toInt()), p[2]) << cell.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cells, Rules610, ::testing::ValuesIn(kRuleCases),
                         [](const ::testing::TestParamInfo<RuleCase> &info) { return std::string(info.param.name); });

} // namespace
