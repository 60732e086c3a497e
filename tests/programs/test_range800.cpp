// The sheets of programs 800-829 as a range: a populated site loaded and
// saved unchanged keeps every table, every built program of the range the
// tree offers opens on a new file, the cell rules refuse what the exchange
// cannot take, and the saves keep what the sheets cannot read.
#include "rangetest.h"

#include "sheet/edit/checks.h"
#include "sheet/edit/edithooks.h"

#include "core/programlist.h"
#include "platform/settings/settings.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

// The programs of the range that have their sheets so far.
bool Built800(int mmc) { return mmc == 801 || mmc == 802 || mmc == 804 || mmc == 816 || mmc == 825 || mmc == 826 || mmc == 805 || mmc == 8051 || mmc == 811 || mmc == 812 || mmc == 803 || mmc == 807 || mmc == 8071 || mmc == 808 || mmc == 809 || mmc == 810
    || mmc == 820 || mmc == 8201 || mmc == 8202 || mmc == 821 || mmc == 822 || mmc == 823 || mmc == 824 || mmc == 829; }

const QString kFixture = QStringLiteral("/tests/programs/roundtrip_800.dbt");
const QString kFixture803 = QStringLiteral("/tests/programs/roundtrip_803.dbt");
const QString kFixture820 = QStringLiteral("/tests/programs/roundtrip_820.dbt");

TEST(ProgramRange800, LoadedAndSavedUnchangedLeavesEveryTable)
{
    for (int16_t version : {374, 375}) {
        SCOPED_TRACE(version);
        SheetSite site{38, version};
        LoadSiteRows(site.program(), sourceDir() + kFixture);
        LoadSiteRows(site.program(), sourceDir() + kFixture803);
        LoadSiteRows(site.program(), sourceDir() + kFixture820);
        const auto list = TreePrograms(site.layout(), Built800);
        std::vector<int16_t> sorted = list;
        std::sort(sorted.begin(), sorted.end());
        // 805 belongs to the older versions, 8051 to the newer.
        std::vector<int16_t> expected{801, 802, 804, version < 375 ? int16_t(805) : int16_t(8051), 811, 812, 816, 825, 826};
        expected.insert(expected.end(), {803, 807, 8071, 808, 809, 810});
        expected.insert(expected.end(), {820, 8201, 8202, 821, 822, 823, 824, 829});
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sorted, expected);
        ExpectSavedUnchanged(site, list);
    }
}

TEST(ProgramRange800, OpensLaidOutAndSavesOnANewSiteFile)
{
    SheetSite site{38};
    ExpectOpensOnNewFile(site, Built800);
}

// --- Cell rules: what is typed, whether it stands, the message, the text after.
struct RuleCase {
    const char *name;
    int16_t mmc;
    int16_t version;
    int row;
    int col;
    const char *typed;
    bool accepted;
    QString (*message)();    // the message shown (null: none)
    const char *after;       // the cell's text after the edit
    std::optional<dialogs::Answer> answer = std::nullopt;
};

QString shortCode() { return app::GetLangText(2033) + QStringLiteral(" (4) ") + app::GetLangText(2034); }
QString longCode() { return sheet::OverLengthQuestion(QStringLiteral(" (4) ")); }
QString upTo9() { return sheet::RangeMessage(0, 9); }
QString upTo20() { return sheet::RangeMessage(0, 20); }
QString upTo7() { return sheet::RangeMessage(0, 7); }

class Rules800 : public ::testing::TestWithParam<RuleCase> {};

TEST_P(Rules800, TypedCellStandsOrIsRefused)
{
    const RuleCase &c = GetParam();
    SheetSite site{38, c.version};
    sheet::ScopedEditHooks hooks;
    hooks->pickList = [](const QStringList &, QWidget *) { return QString(); };
    LoadSiteRows(site.program(), sourceDir() + kFixture);
    OpenProgram(site, c.mmc);
    const QString before = site.grdForm.textMatrix(c.row, c.col);
    if (c.answer)
        site.dialogs->answers.push_back(*c.answer);
    const auto result = TypeIntoCell(site, c.mmc, c.row, c.col, QString::fromUtf8(c.typed));
    EXPECT_EQ(result, c.accepted ? sheet::CellTextResult::Accepted : sheet::CellTextResult::Refused);
    EXPECT_EQ(site.messages(), c.message ? QStringList{c.message()} : QStringList{});
    EXPECT_EQ(site.grdForm.textMatrix(c.row, c.col), c.after ? QString::fromUtf8(c.after) : before);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, Rules800,
    ::testing::Values(
        // 801: a pass code of exactly four characters.
        RuleCase{"Code801Four", 801, 375, 1, 0, "1234", true, nullptr, "1234"},
        RuleCase{"Code801Short", 801, 375, 1, 0, "123", false, shortCode, nullptr},
        RuleCase{"Code801LongCut", 801, 375, 1, 0, "12345", true, longCode,
                 "1234", dialogs::Answer::Yes},
        RuleCase{"Code801LongKept", 801, 375, 1, 0, "12345", false,
                 longCode, nullptr, dialogs::Answer::No},
        // 805, 8051: number rows 0-9; the last row 0-7 (row 76) or 0-20 (row 79).
        RuleCase{"Number8051InRange", 8051, 375, 65, 2, "9", true, nullptr, "9"},
        RuleCase{"Number8051Above", 8051, 375, 65, 2, "10", false, upTo9, nullptr},
        RuleCase{"Row76Of8051NotLast", 8051, 375, 76, 2, "10", false, upTo9, nullptr},
        RuleCase{"LastRow79Of8051", 8051, 375, 79, 2, "20", true, nullptr, "20"},
        RuleCase{"LastRow79Of8051Above", 8051, 375, 79, 2, "21", false, upTo20, nullptr},
        RuleCase{"LastRow76Of805", 805, 374, 76, 2, "7", true, nullptr, "7"},
        RuleCase{"LastRow76Of805Above", 805, 374, 76, 2, "8", false, upTo7, nullptr},
        RuleCase{"ItemRow8051NoRule", 8051, 375, 1, 2, "On", true, nullptr, "On"},
        // 826: "SELF" (exactly) makes the pair SELF; the partner of a typed
        // number is checked in PairOf826 below.
        RuleCase{"Self826", 826, 375, 1, 2, "SELF", true, nullptr, "SELF"},
        // the cell's list takes "SELF" as it is written only.
        RuleCase{"Self826LowerCaseNotInTheList", 826, 375, 1, 2, "self", false, nullptr, nullptr}),
    [](const ::testing::TestParamInfo<RuleCase> &info) { return std::string(info.param.name); });

// --- What a save keeps: a small site, cells typed, one table read back.
struct KeepCase {
    const char *name;
    int16_t mmc;
    int16_t kind;
    const char *site;
    std::vector<std::tuple<int, int, const char *>> typed;
    const char *table;
    QStringList rows;
};

QString options(std::initializer_list<std::pair<int, const char *>> set, int count = 80)
{
    QStringList v;
    for (int i = 0; i < count; ++i)
        v << QStringLiteral("0");
    for (const auto &[i, x] : set)
        v[i] = QString::fromUtf8(x);
    return v.join(u'|');
}

const std::string kOptions = "append 8051\nrows\n" + options({{76, "1"}, {77, "3"}}).toStdString() + "\nend\n";

class Keeps800 : public ::testing::TestWithParam<KeepCase> {};

TEST_P(Keeps800, SaveStoresOrKeeps)
{
    const KeepCase &c = GetParam();
    SheetSite site{c.kind};
    LoadSiteText(site, c.site);
    programs::SheetSelection sel{c.mmc, 0, 0};
    programs::BuildSheet(site.env, sel);
    for (const auto &[r, col, text] : c.typed)
        site.grdForm.setTextMatrix(r, col, QString::fromUtf8(text));
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    EXPECT_EQ(site.rowsOf(site.program(), QString::fromLatin1(c.table)), c.rows);
    // The pass code never reaches a message.
    for (const QString &m : site.messages())
        EXPECT_FALSE(m.contains(QStringLiteral("4321"))) << m.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Programs, Keeps800,
    ::testing::Values(
        // 801: the mask keeps the stored code; an emptied cell, and the
        // empty cell of a table without a record, store the default code.
        KeepCase{"Code801MaskKeeps", 801, 38, "append 801\nrows\n4321\nend\n", {{1, 0, "****"}}, "801", {"4321"}},
        KeepCase{"Code801EmptiedStoresTheDefault", 801, 38, "append 801\nrows\n4321\nend\n", {{1, 0, ""}}, "801",
                 {"6283"}},
        KeepCase{"Code801EmptyTableStoresTheDefault", 801, 38, "", {{1, 0, ""}}, "801", {"6283"}},
        KeepCase{"Code801OnlyFirstRecordEdited", 801, 38, "append 801\nrows\n4321\n1111\nend\n", {{1, 0, "5678"}},
                 "801", {"5678", "1111"}},
        // 8051: an item of another row's offset would be a negative code:
        // the field keeps its value; a number beyond a byte keeps it too.
        KeepCase{"Row78ItemBelowOffsetKeeps", 8051, 38, kOptions.c_str(), {{78, 2, "DTMF"}}, "8051",
                 {options({{76, "1"}, {77, "3"}})}},
        KeepCase{"Row77ItemOfRow78Keeps", 8051, 38, kOptions.c_str(), {{77, 2, "+6 dB"}}, "8051",
                 {options({{76, "1"}, {77, "3"}})}},
        KeepCase{"NumberBeyondByteKeeps", 8051, 38, kOptions.c_str(), {{79, 2, "300"}}, "8051",
                 {options({{76, "1"}, {77, "3"}})}},
        // One mapping on every kind: row 18 is field 17 on kind 17 as well.
        KeepCase{"Kind17RowIsItsField", 8051, 17, kOptions.c_str(), {{18, 2, "On"}}, "8051",
                 {options({{17, "1"}, {76, "1"}, {77, "3"}})}},
        // 804: an emptied timeout stores -32768 (300 only on an SMDR row),
        // an emptied code 255, never a default text.
        KeepCase{"IoTimeoutBlankOtherRow", 804, 38, "append 804\nrows\n0|0|2|1|0|0|66|0|45\nend\n",
                 {{1, 8, ""}, {1, 2, ""}}, "804", {"0|0|255|1|0|0|66|0|-32768", "1|0|2|1|0|0|60|0|0"}},
        // 812: a name that is no country keeps the stored code.
        KeepCase{"Country812UnknownKeeps", 812, 38, "append 812\nrows\n3|9\nend\n", {{1, 0, "Atlantis"}}, "812",
                 {"3|9"}}),
    [](const ::testing::TestParamInfo<KeepCase> &info) { return std::string(info.param.name); });

// 801's default code is a setting: a site that set another one stores it
// for an emptied cell.
TEST(ProgramRange800, DefaultCodeOf801IsASetting)
{
    ScopedSettingsFile settingsFile;
    settings::set(QStringLiteral("OPTION"), QStringLiteral("SYSTEM_PASS_CODE_DEFAULT"), QStringLiteral("9051"));
    SheetSite site{38};
    AddRows(site.program(), QStringLiteral("801"), QStringLiteral("4321"));
    OpenProgram(site, 801);
    EXPECT_EQ(site.grdForm.textMatrix(1, 0), QStringLiteral("****"));
    site.grdForm.setTextMatrix(1, 0, QString());
    programs::SheetSelection sel{801, 0, 0};
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("801")), QStringList{QStringLiteral("9051")});
}

// "****" typed into the empty cell of 801 with no code stored stores
// nothing: the table gets no record, and once saved the cell shows what the
// sheet reopened shows (empty), not the mask that says a code is stored.
TEST(ProgramRange800, AMaskTypedWithoutAStoredCodeShowsEmptyOnceSaved)
{
    SheetSite site{38};
    OpenProgram(site, 801);
    ASSERT_EQ(site.grdForm.textMatrix(1, 0), QString());
    site.grdForm.setTextMatrix(1, 0, QStringLiteral("****"));
    programs::SheetSelection sel{801, 0, 0};
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("801")), QStringList());
    EXPECT_EQ(site.grdForm.textMatrix(1, 0), QString());
    OpenProgram(site, 801);
    EXPECT_EQ(site.grdForm.textMatrix(1, 0), QString());
}

// 816: the switch shows in the selector without a refill; a save stores
// the entry only when the user chose another one.
TEST(ProgramRange800, SwitchOf816InTheSelector)
{
    struct Case {
        const char *stored;    // field 0; null: an empty table
        int shown;
        int chosen;            // -1: left as shown
        const char *saved;     // field 0 after the save
    };
    for (const Case &c : {Case{"0", 0, -1, "0"}, Case{"255", 0, -1, "255"}, Case{"\\N", 0, -1, "\\N"},
                          Case{"7", 1, -1, "7"}, Case{"7", 1, 0, "0"}, Case{"255", 0, 1, "1"}, Case{nullptr, 1, -1, "1"}}) {
        SCOPED_TRACE(c.stored ? c.stored : "empty");
        SheetSite site{38};
        if (c.stored)
            LoadSiteText(site, (std::string("append 816\nrows\n") + c.stored + "\nend\n").c_str());
        int clicks = 0;
        QObject::connect(&site.env.cboGroup, &sheet::SelectorModel::Click, [&clicks] { ++clicks; });
        programs::SheetSelection sel{816, 0, 0};
        programs::BuildSheet(site.env, sel);
        EXPECT_EQ(site.env.cboGroup.listIndex(), c.shown);
        EXPECT_EQ(clicks, 0);
        if (c.chosen >= 0)
            site.env.cboGroup.showListIndex(c.chosen);
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
        EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("816")).value(0).section(u'|', 0, 0), QString::fromUtf8(c.saved));
    }
}

// 816: an item whose id does not fit a nibble (a layout with more than 16
// choices) is not stored: the pair keeps its byte.
TEST(ProgramRange800, PairOf816KeepsItsByteForAnIdAbove15)
{
    SheetSite site{38};
    AddRows(site.layout(), QStringLiteral("item_english"),
            QStringLiteral("816|16|Choice 16|\\N|") + QString(50, u'1') + u'|' + QString(40, u'1') + QStringLiteral("|0000099999"));
    LoadSiteText(site, "append 816\nrows\n1|33|16\nend\n");
    programs::SheetSelection sel{816, 0, 0};
    programs::BuildSheet(site.env, sel);
    site.grdForm.setTextMatrix(1, 2, QStringLiteral("Choice 16"));
    site.grdForm.setTextMatrix(2, 3, QStringLiteral("Choice 3"));
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("816")).value(0).section(u'|', 0, 2), QStringLiteral("1|33|48"));
}

// 802: the programs of the chosen hundred with the tenant's level; a save
// writes only that tenant's column, in place, and adds a record only for a
// level that was changed.
TEST(ProgramRange800, LevelsOf802ByTenantAndHundred)
{
    SheetSite site{38};
    LoadSiteText(site, "append 802\nrows\n801|1|0\n804|0|255\n8051|\\N|1\nend\n");
    app::MakeMmcList(app::ListSheets, site.st->MmcList);
    auto open = [&site](int16_t tenant) {
        programs::SheetSelection sel{802, tenant, 0};
        programs::BuildSheet(site.env, sel);
        const int index = static_cast<int>(site.env.cboGroup.entries().indexOf(QStringLiteral("800")));
        EXPECT_GE(index, 0);
        site.env.cboGroup.setListIndex(index);
        sel.group = static_cast<int16_t>(index);
        programs::SetDataForEachMMC(site.env, sel);
        return sel;
    };
    auto level = [&site](const char *mmc) {
        const int r = site.grdForm.findRow(QString::fromUtf8(mmc), -1, 0);
        return r > 0 ? site.grdForm.textMatrix(r, 1) : QStringLiteral("(no row)");
    };
    auto sel = open(0);
    QStringList numbers = SheetSite::column(site.grdForm, 0);
    EXPECT_TRUE(numbers.contains(QStringLiteral("8051")));
    EXPECT_FALSE(numbers.contains(QStringLiteral("724")));
    EXPECT_EQ(numbers.removeDuplicates(), 0);
    EXPECT_EQ(level("801"), QStringLiteral("Admin Allowed"));
    EXPECT_EQ(level("804"), QStringLiteral("Supervisor Only"));
    site.grdForm.setTextMatrix(site.grdForm.findRow(QStringLiteral("804"), -1, 0), 1, QStringLiteral("Admin Allowed"));
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("802")), (QStringList{"801|1|0", "804|1|255", "8051|\\N|1"}));

    sel = open(1);
    EXPECT_EQ(level("801"), QStringLiteral("Supervisor Only"));
    EXPECT_EQ(level("8051"), QStringLiteral("Admin Allowed"));
    site.grdForm.setTextMatrix(site.grdForm.findRow(QStringLiteral("801"), -1, 0), 1, QStringLiteral("Admin Allowed"));
    site.grdForm.setTextMatrix(site.grdForm.findRow(QStringLiteral("803"), -1, 0), 1, QStringLiteral("Admin Allowed"));
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("802")),
              (QStringList{"801|1|1", "804|1|255", "8051|\\N|1", "803|\\N|1"}));
}

// What 802 saves in SUPER mode is what the ADMIN mode is offered: exactly
// the programs set to the offering level in tenant 1.
TEST(ProgramRange800, LevelsSavedIn802AreTheProgramsOfTheAdminMode)
{
    SheetSite site{38};
    app::MakeMmcList(app::ListSheets, site.st->MmcList);
    programs::SheetSelection sel{802, 0, 0};
    programs::BuildSheet(site.env, sel);
    const int index = static_cast<int>(site.env.cboGroup.entries().indexOf(QStringLiteral("800")));
    site.env.cboGroup.setListIndex(index);
    sel.group = static_cast<int16_t>(index);
    programs::SetDataForEachMMC(site.env, sel);
    for (const char *mmc : {"801", "8051"})
        site.grdForm.setTextMatrix(site.grdForm.findRow(QString::fromUtf8(mmc), -1, 0), 1, QStringLiteral("Admin Allowed"));
    for (int r = 1; r < site.grdForm.rows(); ++r)
        if (!QStringList{"801", "8051"}.contains(site.grdForm.textMatrix(r, 0)))
            site.grdForm.setTextMatrix(r, 1, QStringLiteral("Supervisor Only"));
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();

    site.st->UserMode = app::ADMIN;
    QVector<app::MmcListEntry> offered;
    app::MakeMmcList(app::ListSheets, offered);
    QList<int> numbers;
    for (const app::MmcListEntry &e : offered)
        if (e.mmc_no >= 800 && e.mmc_no <= 8999)
            numbers << e.mmc_no;
    EXPECT_EQ(numbers, (QList<int>{801, 8051}));
}

// 826: "SELF" typed makes both cells of the pair "SELF"; a number typed
// beside a "SELF" turns the partner into "1".
TEST(ProgramRange800, PairOf826FollowsSelf)
{
    SheetSite site{38};
    OpenProgram(site, 826);
    EXPECT_EQ(TypeIntoCell(site, 826, 1, 2, QStringLiteral("SELF")), sheet::CellTextResult::Accepted);
    EXPECT_EQ(site.grdForm.textMatrix(1, 1), QStringLiteral("SELF"));
    EXPECT_EQ(TypeIntoCell(site, 826, 1, 1, QStringLiteral("3")), sheet::CellTextResult::Accepted);
    EXPECT_EQ(site.grdForm.textMatrix(1, 2), QStringLiteral("1"));
}

// 805: the rows a site does not use are hidden, by version on kind 38.
TEST(ProgramRange800, HiddenRowsOf805ByVersion)
{
    auto hidden = [](int16_t version) {
        SheetSite site{38, version};
        OpenProgram(site, 805);
        QList<int> rows;
        for (int r = 1; r < site.grdForm.rows(); ++r)
            if (site.grdForm.rowHeight(r) == 0)
                rows << r;
        return rows;
    };
    EXPECT_EQ(hidden(301), (QList<int>{6, 14, 22, 30, 38, 41, 42, 43, 44, 45, 46, 47, 48, 73, 74, 75, 76}));
    EXPECT_EQ(hidden(302), (QList<int>{73, 74, 75, 76}));
}

// 804: the number of I/O ports and their labels by system kind.
TEST(ProgramRange800, IoPortRowsAndLabelsByKind)
{
    struct Case {
        int16_t kind;
        QStringList labels;
    };
    for (const Case &c : {Case{38, {"1", "2"}}, Case{17, {"1"}}, Case{33, {"2", "3", "5"}}, Case{14, {"1", "2", "3"}},
                          Case{3, {"1", "2", "3"}}}) {
        SCOPED_TRACE(c.kind);
        SheetSite site{c.kind};
        OpenProgram(site, 804);
        EXPECT_EQ(SheetSite::column(site.grdForm, 0), c.labels);
    }
}

} // namespace
