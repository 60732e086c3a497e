// The sheets of programs 840, 8411, 844, the kind-38 sub-sheets 8452-8454
// of 845 and 8455 as a range: a populated site loaded and saved unchanged keeps every
// table, each opens laid out on a new file and saves, the cell rules by
// cases, and the mends of the savers by cases.
#include "rangetest.h"

#include "sheet/edit/checks.h"
#include "sheet/edit/edithooks.h"

#include "platform/dialogs/dialogs.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

// The programs of the 840 range whose sheets are written so far (845 opens
// as its sub-sheets).
bool Built840(int mmc)
{
    return mmc == 840 || mmc == 841 || mmc == 8411 || mmc == 844 || mmc == 845 || mmc == 8455;
}

const QString kFixture = QStringLiteral("/tests/programs/roundtrip_840.dbt");

TEST(ProgramRange840, LoadedAndSavedUnchangedLeavesEveryTable)
{
    SheetSite site{38};
    LoadSiteRows(site.program(), sourceDir() + kFixture);
    const auto list = TreePrograms(site.layout(), Built840);
    EXPECT_EQ(list, (std::vector<int16_t>{840, 8411, 844, 845, 8455}));
    ExpectSavedUnchanged(site, list);
    // Every entry of the selectors of 845 (WLAN, YOZ 1-3, SIP) and 8455
    // (WLAN, SIP, stations 0-2).
    for (const auto &[mmc, group] : {std::pair<int16_t, int16_t>{845, 0}, {845, 1}, {845, 2}, {845, 3}, {845, 4},
                                     {8455, 0}, {8455, 1}, {8455, 2}, {8455, 3}, {8455, 4}}) {
        SCOPED_TRACE(mmc * 10 + group);
        programs::SheetSelection sel{mmc, 0, group};
        const auto before = AllTables(site);
        programs::BuildSheet(site.env, sel);
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
        EXPECT_EQ(AllTables(site), before);
    }
}

// Databases up to version 306 keep their settings in 841 (8411 from 307).
TEST(ProgramRange840, Version306SavedUnchangedKeepsEveryTable)
{
    SheetSite site{38, 306};
    LoadSiteRows(site.program(), sourceDir() + kFixture);
    const auto list = TreePrograms(site.layout(), Built840);
    EXPECT_EQ(list, (std::vector<int16_t>{840, 841, 844, 845, 8455}));
    ExpectSavedUnchanged(site, list);
}

// On the other system kinds 845 opens as 8450 (JUQ) and 8451 (YOZ 1-8).
TEST(ProgramRange840, SubSheetsOfOtherKindsSavedUnchangedKeepEveryTable)
{
    SheetSite site{31};
    LoadSiteRows(site.program(), sourceDir() + kFixture);
    const auto before = AllTables(site);
    for (int16_t group = 0; group <= 8; ++group) {
        SCOPED_TRACE(group);
        programs::SheetSelection sel{845, 0, group};
        programs::BuildSheet(site.env, sel);
        EXPECT_EQ(sel.mmc_no, group == 0 ? 8450 : 8451);
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
        EXPECT_EQ(AllTables(site), before);
    }
}

TEST(ProgramRange840, OpensLaidOutAndSavesOnANewSiteFile)
{
    SheetSite site{38};
    ExpectOpensOnNewFile(site, Built840);
}

// A new file's tables gain nothing from an unchanged save of any entry.
TEST(ProgramRange840, ANewFileSavedUnchangedGainsNoRecords)
{
    SheetSite site{38};
    const QString path = site.dir.filePath(QStringLiteral("new.qzd"));
    ScopedProgramFolder folder;
    ASSERT_TRUE(files::BuildNewFile(path, QStringLiteral("Korea"), QStringLiteral("1234")));
    site.st->ProgramDb = db::Database::open(path);
    const auto before = AllTables(site);
    for (const auto &[mmc, group] : {std::pair<int16_t, int16_t>{840, 0}, {8411, 0}, {844, 0}, {845, 0}, {845, 1},
                                     {845, 4}, {8455, 0}, {8455, 1}, {8455, 2}}) {
        SCOPED_TRACE(mmc * 10 + group);
        programs::SheetSelection sel{mmc, 0, group};
        programs::BuildSheet(site.env, sel);
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
        EXPECT_EQ(AllTables(site), before);
    }
}

// --- Cell rules: what is typed, whether it stands, the message, the text after.
struct RuleCase {
    const char *name;
    int16_t mmc;
    int16_t group;
    int row;
    int col;
    const char *typed;
    sheet::CellTextResult result;
    QString (*message)();    // the message shown (null: none)
    const char *after;       // the cell's text after the edit (null: as before)
};

QString versionForm() { return app::GetLangText(30000); }
QString thirteenLetters() { return app::GetLangText(30001); }
QString twelveDigits() { return app::GetLangText(2033) + QStringLiteral(" (12) ") + app::GetLangText(2034); }
QString dotted() { return app::GetLangText(2390) + QStringLiteral("\r\n") + app::GetLangText(2391); }
QString byteRange()
{
    return app::GetLangText(2025) + QStringLiteral(" 0 ") + app::GetLangText(2026) + QStringLiteral(" 255 ") +
           app::GetLangText(2027);
}
QString portRange() { return sheet::RangeMessage(1024, 65535); }

constexpr auto Accepted = sheet::CellTextResult::Accepted;
constexpr auto Refused = sheet::CellTextResult::Refused;
constexpr auto Skipped = sheet::CellTextResult::Skipped;

class Rules840 : public ::testing::TestWithParam<RuleCase> {};

TEST_P(Rules840, TypedCellStandsOrIsRefused)
{
    const RuleCase &c = GetParam();
    SheetSite site{38};
    sheet::ScopedEditHooks hooks;
    hooks->pickList = [](const QStringList &, QWidget *) { return QString(); };
    LoadSiteRows(site.program(), sourceDir() + kFixture);
    programs::SheetSelection sel{c.mmc, 0, c.group};
    programs::BuildSheet(site.env, sel);
    const QString before = site.grdForm.textMatrix(c.row, c.col);
    const auto result = TypeIntoCell(site, c.mmc, c.row, c.col, QString::fromUtf8(c.typed));
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(site.messages(), c.message ? QStringList{c.message()} : QStringList{});
    EXPECT_EQ(site.grdForm.textMatrix(c.row, c.col), c.after ? QString::fromUtf8(c.after) : before);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, Rules840,
    ::testing::Values(
        // 840: the flag cell takes 0 and 1 only; the port numbers and the
        // registration state the exchange reports are not offered for editing.
        RuleCase{"Flags840", 840, 0, 1, 11, "10000001", Accepted, nullptr, "10000001"},
        RuleCase{"Flags840Letters", 840, 0, 1, 11, "1a", Refused, nullptr, nullptr},
        RuleCase{"SignalPort840ReadOnly", 840, 0, 1, 12, "5060", Skipped, nullptr, nullptr},
        RuleCase{"Registration840ReadOnly", 840, 0, 1, 16, "Registered", Skipped, nullptr, nullptr},
        RuleCase{"Address840", 840, 0, 1, 2, "10.0.0.9", Accepted, nullptr, "10.0.0.9"},
        // 844: the type is one of its items.
        RuleCase{"Type844", 844, 0, 1, 3, "Voice mail", Accepted, nullptr, "Voice mail"},
        // 845: the exchange's values of a base station are shown only.
        RuleCase{"Name8453ReadOnly", 845, 1, 5, 1, "X", Skipped, nullptr, nullptr},
        RuleCase{"Address8453", 845, 1, 1, 1, "010000000003", Accepted, nullptr, "10.0.0.3"},
        RuleCase{"Number8454", 845, 4, 1, 1, "4294967295", Accepted, nullptr, "4294967295"},
        // 8455: an item row takes its own items only; a number row digits.
        RuleCase{"YozType8455", 8455, 0, 29, 2, "YOZ-2", Accepted, nullptr, "YOZ-2"},
        RuleCase{"YozType8455NotAnItem", 8455, 0, 29, 2, "On", Refused, nullptr, nullptr},
        RuleCase{"Timer8455Digits", 8455, 0, 43, 2, "12a", Refused, nullptr, nullptr},
        // 840: a version the save could not store is refused with its message.
        RuleCase{"Version840NotAVersion", 840, 0, 1, 14, "36", Refused, versionForm, nullptr},
        RuleCase{"Version840", 840, 0, 1, 14, "V1.05", Accepted, nullptr, "V1.05"},
        // 8455 and the sub-sheets of 845: an address is typed as twelve
        // digits and shown dotted; any other form is refused with its message.
        RuleCase{"Address8455TwelveDigits", 8455, 0, 5, 2, "192168001020", Accepted, nullptr, "192.168.1.20"},
        RuleCase{"Address8455Short", 8455, 0, 5, 2, "3256", Refused, twelveDigits, nullptr},
        RuleCase{"Address8455Dotted", 8455, 0, 6, 2, "10.100.10.10", Refused, dotted, nullptr},
        RuleCase{"Address8455Range", 8455, 0, 28, 2, "010000000256", Refused, byteRange, nullptr},
        RuleCase{"Address8455Station", 8455, 2, 121, 2, "010000000001", Accepted, nullptr, "10.0.0.1"},
        RuleCase{"Address8452TwelveDigits", 845, 0, 3, 1, "010000000001", Accepted, nullptr, "10.0.0.1"},
        RuleCase{"Address8452Short", 845, 0, 10, 1, "3256", Refused, twelveDigits, nullptr},
        RuleCase{"Address8453Range", 845, 1, 2, 1, "010300000001", Refused, byteRange, nullptr},
        // 8455's other rows: 13 letters or none in row 4; a plain number in
        // row 33; a port from 1024 in rows 43-50; the exchange's rows shown only.
        RuleCase{"Key8455Short", 8455, 0, 4, 2, "ABCDEFGHIJKL", Refused, thirteenLetters, nullptr},
        RuleCase{"Key8455", 8455, 0, 4, 2, "ABCDEFGHIJKLM", Accepted, nullptr, "ABCDEFGHIJKLM"},
        RuleCase{"Number8455Plain", 8455, 0, 33, 2, "07", Accepted, nullptr, "7"},
        RuleCase{"Port8455Range", 8455, 0, 44, 2, "1023", Refused, portRange, nullptr},
        RuleCase{"Name8455ReadOnly", 8455, 0, 31, 2, "X", Skipped, nullptr, nullptr},
        // 8411: the rows the exchange counts are not typed.
        RuleCase{"CallLimit8411ReadOnly", 8411, 0, 90, 2, "5", Skipped, nullptr, nullptr}),
    [](const ::testing::TestParamInfo<RuleCase> &info) { return std::string(info.param.name); });

// The WLAN page of 845 lists each number of its set once: a number another
// of rows 20-25 holds is refused, naming that row's place in the list.
TEST(Numbers8452, ANumberAnotherRowHoldsIsRefusedWithItsPlace)
{
    SheetSite site{38};
    sheet::ScopedEditHooks hooks;
    hooks->pickList = [](const QStringList &, QWidget *) { return QString(); };
    LoadSiteRows(site.program(), sourceDir() + kFixture);
    programs::SheetSelection sel{845, 0, 0};
    programs::BuildSheet(site.env, sel);
    if (site.grdForm.textMatrix(21, 1).trimmed().isEmpty()) {
        ASSERT_EQ(TypeIntoCell(site, 845, 21, 1, QStringLiteral("5")), Accepted);
    }
    const QString held = site.grdForm.textMatrix(21, 1).trimmed();
    const QString before = site.grdForm.textMatrix(20, 1);
    ASSERT_NE(before.trimmed(), held);
    const auto shownBefore = site.messages().size();
    EXPECT_EQ(TypeIntoCell(site, 845, 20, 1, held), Refused);
    EXPECT_EQ(site.messages().mid(shownBefore), QStringList{app::GetLangText(2042) + QStringLiteral(" 2")});
    EXPECT_EQ(site.grdForm.textMatrix(20, 1), before);
}

// --- The mends of the savers: a small site, cells typed, one table read back.
struct MendCase {
    const char *name;
    int16_t mmc;
    int16_t group;
    bool online;
    const char *site;
    std::vector<std::tuple<int, int, const char *>> typed;
    const char *table;
    QStringList rows;
};

class Mends840 : public ::testing::TestWithParam<MendCase> {};

TEST_P(Mends840, SaveStoresOrKeeps)
{
    const MendCase &c = GetParam();
    SheetSite site{38};
    LoadSiteText(site, c.site);
    programs::SheetSelection sel{c.mmc, 0, c.group};
    programs::BuildSheet(site.env, sel);
    for (const auto &[r, col, text] : c.typed)
        site.grdForm.setTextMatrix(r, col, QString::fromUtf8(text));
    site.st->OnLine = c.online;
    const bool saved = programs::SaveDataForEachMMC(site.env, sel);
    site.st->OnLine = false;
    ASSERT_TRUE(saved) << site.messages().join(u'\n').toStdString();
    EXPECT_EQ(site.rowsOf(site.program(), QString::fromLatin1(c.table)), c.rows);
}

const char *const kSite840 =
    "append 724\nrows\n96|65|2096|3096\n97|65|2097|3097\nend\n"
    "append 840\nrows\n96|1|2|3|4|5|6|7|8|9|10|a|b|1|1|1|1|1|1|1|1|1|1|1|1|1|9|1|1|1|1|1|1|1|1|4|5|6|7|8|9\nend\n";
const char *const kRow96 = "96|1|2|3|4|5|6|7|8|9|10|a|b|1|1|1|1|1|1|1|1|1|1|1|1|1|9|1|1|1|1|1|1|1|1|4|5|6|7|8|9";
// Port 96 after a save: the command the former save left (field 34) cleared.
const char *const kRow96Saved = "96|1|2|3|4|5|6|7|8|9|10|a|b|1|1|1|1|1|1|1|1|1|1|1|1|1|9|1|1|1|1|1|1|1|0|4|5|6|7|8|9";
const char *const kSite844 = "append 724\nrows\n96|65|2096|3096\n97|65|2097|3097\nend\nappend 844\nrows\n96|0\nend\n";
const char *const kSite845 = "append 845\nrows\n0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|1|2|3|4|5|6|7|8|9|10|11|12\n"
                             "1|0|1|2|3|4|5|6|7|8|9|10|11|12\nend\n";

INSTANTIATE_TEST_SUITE_P(
    Programs, Mends840,
    ::testing::Values(
        // 840: a row edited keeps field 26 (shown only) and 35-40 (the
        // exchange's); a blank address stores no value, a blank hardware
        // address 255s; a record is never deleted.
        MendCase{"Row840Keeps26And35To40", 840, 0, false, kSite840, {{1, 2, ""}, {1, 3, ""}, {1, 16, "Registered"}}, "840",
                 {"96|\\N|\\N|\\N|\\N|255|255|255|255|255|255|a|b|1|1|1|1|1|1|1|1|1|1|1|1|1|9|1|1|1|1|1|1|1|0|4|5|6|7|8|9"}},
        // Unchanged, the row keeps every value but the command a former
        // save left, which this save clears.
        MendCase{"Row840UnchangedClearsOnlyTheCommand", 840, 0, false, kSite840, {}, "840", {kRow96Saved}},
        // 840: an item no column lists, a version or number it cannot read keep.
        MendCase{"Row840UnreadableKeeps", 840, 0, false, kSite840, {{1, 6, "nonsense"}, {1, 14, "1.2"}, {1, 12, "70000"}},
                 "840", {kRow96Saved}},
        // 844 off line: the record and the port's device in one save.
        MendCase{"Type844OffLineSetsDevice", 844, 0, false, kSite844, {{1, 3, "Voice mail"}, {2, 3, "Voice mail channel"}},
                 "724", {"96|69|2096|3096", "97|92|2097|3097"}},
        MendCase{"Type844OnLineLeavesTheMap", 844, 0, true, kSite844, {{1, 3, "Voice mail"}}, "724",
                 {"96|65|2096|3096", "97|65|2097|3097"}},
        MendCase{"Type844Records", 844, 0, false, kSite844, {{1, 3, "Voice mail"}, {2, 3, "Voice mail channel"}}, "844",
                 {"96|1", "97|2"}},
        // 8452: a character run never writes past its own fields.
        MendCase{"Run8452StaysInItsFields", 845, 0, false, kSite845, {{2, 1, "ABCDEFGHIJ"}}, "845",
                 {"0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|1|2|3|4|5|6|65|66|67|68|69|12|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|"
                  "\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|"
                  "\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N",
                  "1|0|1|2|3|4|5|6|7|8|9|10|11|12|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|"
                  "\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|"
                  "\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N"}},
        // 8454: unsigned 32-bit numbers, 0 to 4294967295.
        MendCase{"Numbers8454Unsigned", 845, 4, false, kSite845, {{1, 1, "4294967295"}, {2, 1, "2147483648"}, {3, 1, "4294967296"}},
                 "845",
                 {"0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|1|2|3|4|5|6|7|8|9|10|11|12|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|"
                  "\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|"
                  "\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N",
                  "1|0|255|255|255|255|128|0|0|0|9|10|11|12|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|"
                  "\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|"
                  "\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N"}}),
    [](const ::testing::TestParamInfo<MendCase> &info) { return std::string(info.param.name); });

// --- 8455: the YOZ type and the reset mark change only with a committed save.
struct YozCase {
    const char *name;
    int16_t group;
    bool online;
    const char *typed;                       // row 29 (null: left as loaded)
    std::optional<dialogs::Answer> answer;   // to the reset question on line
    bool failWrite;                          // the table refuses every write
    bool saved;
    const char *type56;                      // field 56 of record (0, 0) after
    uint8_t yozType;
    bool pending;
};

class Yoz8455 : public ::testing::TestWithParam<YozCase> {};

TEST_P(Yoz8455, TypeAndResetMarkFollowTheCommittedSave)
{
    const YozCase &c = GetParam();
    SheetSite site{38};
    LoadSiteText(site, "append 8455\nrows\n0|0|65|66|67|68|69|70|71|72|73|74|75|1|32|32|32|32|32|32|32|32|32|32|32|32|32|32|"
                       "32|32|10|0|0|1|255|255|255|0|32|32|32|32|32|32|32|32|0|0|255|255|255|255|10|0|0|254|0|2|0|5|255|"
                       "255|255|255|255|255\nend\n");
    site.st->YozType = 0;
    site.st->SystemResetPending = true;
    programs::SheetSelection sel{8455, 0, c.group};
    programs::BuildSheet(site.env, sel);
    if (c.typed)
        site.grdForm.setTextMatrix(29, 2, QString::fromUtf8(c.typed));
    if (c.failWrite)
        site.program().execute(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE UPDATE ON \"8455\" BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    if (c.answer)
        site.dialogs->answers.push_back(*c.answer);
    site.dialogs->messages.clear();
    site.st->OnLine = c.online;
    const bool saved = programs::SaveDataForEachMMC(site.env, sel);
    site.st->OnLine = false;
    EXPECT_EQ(saved, c.saved);
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("8455")).value(0).section(u'|', 56, 56), QString::fromUtf8(c.type56));
    EXPECT_EQ(site.st->YozType, c.yozType);
    EXPECT_EQ(site.st->SystemResetPending, c.pending);
    // The question comes only on line for a change.
    EXPECT_EQ(site.messages().contains(QStringLiteral(
                  "If you want to change the YOZ type, You must system reset. Do you wish to continue?")),
              c.answer.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Programs, Yoz8455,
    ::testing::Values(
        YozCase{"UnchangedClearsTheMark", 0, false, nullptr, std::nullopt, false, true, "0", 0, false},
        YozCase{"OffLineChangeTakesTypeAndMark", 0, false, "YOZ-1", std::nullopt, false, true, "1", 1, true},
        YozCase{"OnLineNoKeepsTheType", 0, true, "YOZ-2", dialogs::Answer::No, false, true, "0", 0, false},
        YozCase{"OnLineYesTakesTheType", 0, true, "YOZ-2", dialogs::Answer::Yes, false, true, "2", 2, true},
        YozCase{"TheSameTypeOnLineAsksNothing", 0, true, "YOZ-0", std::nullopt, false, true, "0", 0, false},
        YozCase{"FailedSaveChangesNothing", 0, false, "YOZ-1", std::nullopt, true, false, "0", 0, true},
        YozCase{"SipSaveClearsTheMark", 1, false, nullptr, std::nullopt, false, true, "0", 0, false}),
    [](const ::testing::TestParamInfo<YozCase> &info) { return std::string(info.param.name); });

// A changed station-wide code reaches every station of the current set
// (YOZ type 1 on kind 38: stations 0-23), a missing one added with its
// defaults; the other set stays.
TEST(ProgramRange840, StationCodeOf8455IsCopiedToTheCurrentSet)
{
    SheetSite site{38};
    LoadSiteText(site, "append 8455\nrows\n0|0|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|"
                       "\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|"
                       "\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|1|2\n1|5|9|9|9|9|9|9|9|9|9|9|9|9\n2|0\nend\n");
    site.st->YozType = 1;
    programs::SheetSelection sel{8455, 0, 0};
    programs::BuildSheet(site.env, sel);
    site.grdForm.setTextMatrix(30, 2, QStringLiteral("3"));
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
    const QStringList rows = site.rowsOf(site.program(), QStringLiteral("8455"));
    int set1 = 0;
    for (const QString &r : rows) {
        if (r.section(u'|', 0, 0) != QLatin1String("1"))
            continue;
        ++set1;
        EXPECT_EQ(r.section(u'|', 41, 41), QStringLiteral("3")) << r.toStdString();
        if (r.section(u'|', 1, 1) == QLatin1String("5"))
            EXPECT_EQ(r.section(u'|', 2, 13), QStringLiteral("9|9|9|9|9|9|9|9|9|9|9|9"));
        else
            EXPECT_EQ(r.section(u'|', 2, 13), QStringLiteral("0|0|0|0|0|0|0|0|255|255|255|0"));
    }
    EXPECT_EQ(set1, 24);
    EXPECT_TRUE(rows.contains(QStringLiteral("2|0|") + QStringList(64, QStringLiteral("\\N")).join(u'|')));
    EXPECT_EQ(rows.value(0).section(u'|', 57, 57), QStringLiteral("3"));
}

// Addresses typed on 8455 and on the sub-sheets of 845, saved and opened
// again: twelve digits come back dotted; a refused text leaves the cell, the
// table and the reopened sheet as they were.
TEST(ProgramRange840, AddressesTypedSavedAndReopened)
{
    struct Case {
        const char *name;
        int16_t mmc;
        int16_t group;
        int row;
        int col;
        const char *typed;
        bool stands;
        const char *shown;   // the reopened cell (null: as first shown)
    };
    const Case cases[] = {
        {"WlanAddress8455", 8455, 0, 5, 2, "192168001020", true, "192.168.1.20"},
        {"WlanAddress8455NotTwelveDigits", 8455, 0, 5, 2, "3256", false, nullptr},
        {"WlanAddress8452", 845, 0, 4, 1, "172016000009", true, "172.16.0.9"},
        {"WlanAddress8452NotTwelveDigits", 845, 0, 4, 1, "3256", false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SheetSite site{38};
        LoadSiteRows(site.program(), sourceDir() + kFixture);
        programs::SheetSelection sel{c.mmc, 0, c.group};
        programs::BuildSheet(site.env, sel);
        const QString before = site.grdForm.textMatrix(c.row, c.col);
        const auto result = TypeIntoCell(site, c.mmc, c.row, c.col, QString::fromLatin1(c.typed));
        EXPECT_EQ(result, c.stands ? Accepted : Refused);
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
        programs::SheetSelection again{c.mmc, 0, c.group};
        programs::BuildSheet(site.env, again);
        EXPECT_EQ(site.grdForm.textMatrix(c.row, c.col), c.shown ? QString::fromLatin1(c.shown) : before);
    }
}

// The one-shot commands (840's last column, field 34; 8452's row 27, field
// 85) go with the save that chose them: the cell shows none again once the
// save is stored, and the next save, with the cell at none, clears the
// command, so a later upload does not send it again.
TEST(ProgramRange840, CommandsGoOnlyWithTheSaveThatChoseThem)
{
    struct Case {
        const char *name;
        int16_t mmc;
        int16_t group;
        const char *site;
        int row;
        int col;
        int16_t offset;   // the item id of code 0
        int field;
    };
    const Case cases[] = {
        {"Command840", 840, 0, kSite840, 1, 21, 80, 34},
        {"Command8452", 845, 0, kSite845, 27, 1, 50, 85},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SheetSite site{38};
        LoadSiteText(site, c.site);
        const QString table = QString::number(c.mmc == 845 ? 845 : c.mmc);
        auto field = [&] { return site.rowsOf(site.program(), table).value(0).section(u'|', c.field, c.field); };
        const auto items = sheet::edit::OpenItemRows(c.mmc == 845 ? 8452 : c.mmc);
        const QString none = sheet::edit::ItemText(items.get(), c.offset);
        const QString command = sheet::edit::ItemText(items.get(), static_cast<int16_t>(c.offset + 1));
        ASSERT_FALSE(command.isEmpty());
        programs::SheetSelection sel{c.mmc, 0, c.group};
        programs::BuildSheet(site.env, sel);
        EXPECT_EQ(site.grdForm.textMatrix(c.row, c.col), none);
        site.grdForm.setTextMatrix(c.row, c.col, command);
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
        EXPECT_EQ(field(), QStringLiteral("1"));
        EXPECT_EQ(site.grdForm.textMatrix(c.row, c.col), none);
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
        EXPECT_EQ(field(), QStringLiteral("0"));
        // Reopened, it shows none, and an unchanged save keeps the cleared command.
        programs::BuildSheet(site.env, sel);
        EXPECT_EQ(site.grdForm.textMatrix(c.row, c.col), none);
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
        EXPECT_EQ(field(), QStringLiteral("0"));
    }
}

// A record a sub-sheet of 845 adds holds, in every column the sub-sheet
// writes, what the sheet showed for it: a blank text run its spaces, an item
// row its code or its blank value (the region row shows "Auto", the text its
// blank's unset code shows, and stores that item's code 0), the channel list
// its empty mask; never Null where a value is due (a blank address stores no
// value).
TEST(ProgramRange840, RecordsAddedBySubSheetsOf845HoldTheirBlankValues)
{
    struct Case {
        const char *name;
        int16_t kind;
        int16_t group;
        int row;            // the one cell typed, in column 1
        const char *typed;
        std::vector<std::pair<int, QVariant>> fields;   // column of 845 -> value (Null: none)
    };
    const auto runOf = [](int first, int last, QVariant v, std::vector<std::pair<int, QVariant>> more = {}) {
        for (int c = first; c <= last; ++c)
            more.emplace_back(c, v);
        return more;
    };
    std::vector<std::pair<int, QVariant>> wlan = runOf(19, 23, 32, {{0, 0}, {18, 65}});
    wlan = runOf(24, 28, 32, wlan);
    wlan = runOf(29, 36, QVariant(), wlan);
    wlan = runOf(37, 40, 255, wlan);
    wlan = runOf(49, 60, 32, wlan);
    wlan = runOf(2, 17, 255, wlan);
    wlan.insert(wlan.end(), {{82, 0}, {83, 0}, {84, 0}, {85, 0}});
    std::vector<std::pair<int, QVariant>> juq = runOf(3, 7, 32, {{0, 0}, {2, 65}, {46, 0}, {47, 0}, {13, 1}});
    juq = runOf(8, 12, 32, juq);
    juq = runOf(14, 29, 32, juq);
    juq = runOf(38, 45, 32, juq);
    juq = runOf(48, 51, 255, juq);
    const Case cases[] = {
        {"WlanOnKind38", 38, 0, 1, "A", wlan},
        {"JuqOnKind30", 30, 0, 1, "A", juq},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SheetSite site{c.kind};
        programs::SheetSelection sel{845, 0, c.group};
        programs::BuildSheet(site.env, sel);
        ASSERT_EQ(TypeIntoCell(site, 845, c.row, 1, QString::fromUtf8(c.typed)), sheet::CellTextResult::Accepted)
            << site.messages().join(u'\n').toStdString();
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
        auto rs = site.program().openRecordset(QStringLiteral("SELECT * FROM [845] WHERE yoz_no = 0"));
        ASSERT_FALSE(rs->eof());
        for (const auto &[col, value] : c.fields)
            EXPECT_EQ(rs->value(col).isNull() ? QStringLiteral("Null") : rs->value(col).toString(),
                      value.isNull() ? QStringLiteral("Null") : value.toString())
                << "column " << col;
    }
}

} // namespace
