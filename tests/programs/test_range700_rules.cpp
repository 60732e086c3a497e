// The cell rules of programs 702, 703, 708, 709, 7091, 7092, 714, 7141, 715
// and 718: each case types one
// text into a filled sheet and checks the outcome, the message and the
// texts of the cell (and of a neighbour the rule writes) after it.
#include "rangetest.h"

#include "sheet/edit/celledit.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;
using dialogs::Answer;

namespace {

enum class Msg { None, OverLength, Duplicate, DuplicateRow, Range };

struct RuleCase {
    const char *name;
    int16_t mmc;
    int16_t version;
    int row;
    int col;
    const char *typed;
    Answer answer;          // to an over-length question
    bool accepted;
    Msg message;
    int limit;              // the length asked about, or the range's maximum
    int other;              // the duplicate's row number, or the range's minimum
    const char *after;      // the cell's text after the edit
    int sideCol;            // a further cell the rule writes (-1: none)
    int sideRow;
    const char *sideAfter;
};

const char kSite[] =
    "append 724\nrows\n0|59|200|300\n150|102|500|\\N\n172|104|70|\\N\n173|107|71|\\N\nend\n"
    "append 708\nrows\n0|0|1001\n1|0|1002\nend\n"
    "append 714\nrows\n"
    "0|0|1|1234|-32768|-32768|-32768|-32768|-32768|-32768|-32768|0|0|0|0|0|0|255|\\N|10|255|255|255\n"
    "1|0|1|5555|-32768|-32768|-32768|-32768|-32768|-32768|-32768|0|0|0|0|0|0|255|\\N|10|255|255|255\nend\n"
    "append 702\nrows\n0|First|1|255|2|0\n1|Second|0|0|0|0\n3|Fourth|3|3|3|3\nend\n"
    "append 703\nrows\n0|Alpha|1|2|3|0\nend\n"
    "append 709\nrows\n0|0|12\n1|0|7\n0|1|9\nend\n"
    "append 7091\nrows\n0|0|34\n0|1|9\nend\n"
    "append 7092\nrows\n0|0|5678901234\n0|1|9\nend\n"
    "append 7141\nrows\n0|0|2|700|0|137|1|Front\n1|0|\\N|701|-32768|1|255|\\N\nend\n";

const RuleCase kCases[] = {
    // 702/703: rows 2-5 are entries 1-4 (1 "First", 2 "Second", 4 "Fourth").
    {"Text702Duplicate", 702, 375, 4, 1, "Fourth", Answer::Yes, false, Msg::DuplicateRow, 0, 4, "", 2, 4, ""},
    {"Text702DuplicateTrimmed", 702, 375, 4, 1, " Second ", Answer::Yes, false, Msg::DuplicateRow, 0, 2, "", -1, 0, ""},
    {"Text702DuplicateBeforeLength", 702, 375, 4, 1, "First", Answer::No, false, Msg::DuplicateRow, 0, 1, "", -1, 0,
     ""},
    {"Text702CutResetsCodes", 702, 375, 2, 1, "ABCDEFGHIJKLMNO", Answer::Yes, true, Msg::OverLength, 12, 0,
     "ABCDEFGHIJKL", 2, 2, "None"},
    {"Text702NotCutKeepsCodes", 702, 375, 2, 1, "ABCDEFGHIJKLMNO", Answer::No, false, Msg::OverLength, 12, 0, "First",
     2, 2, "Allow"},
    {"Text702ResetsLastCode", 702, 375, 5, 1, "Fifth", Answer::Yes, true, Msg::None, 0, 0, "Fifth", 5, 5, "None"},
    {"Text702TwelveNoQuestion", 702, 375, 4, 1, "ABCDEFGHIJKL", Answer::No, true, Msg::None, 0, 0, "ABCDEFGHIJKL", 3, 4,
     "None"},
    {"Code702Stands", 702, 375, 2, 2, "Deny", Answer::Yes, true, Msg::None, 0, 0, "Deny", 1, 2, "First"},
    {"Text703NewResetsCodes", 703, 375, 3, 1, "Beta", Answer::Yes, true, Msg::None, 0, 0, "Beta", 4, 3, "None"},
    {"Text703Duplicate", 703, 375, 3, 1, "Alpha", Answer::Yes, false, Msg::DuplicateRow, 0, 1, "", 2, 3, ""},
    // 709/7091/7092: rows 1-2 are entries 1-2.
    {"Code709Duplicate", 709, 375, 3, 1, "12", Answer::Yes, false, Msg::DuplicateRow, 0, 1, "", -1, 0, ""},
    {"Code709Cut", 709, 375, 3, 1, "12345", Answer::Yes, true, Msg::OverLength, 4, 0, "1234", -1, 0, ""},
    {"Code709Four", 709, 375, 3, 1, "4321", Answer::No, true, Msg::None, 0, 0, "4321", -1, 0, ""},
    {"Code7091Duplicate", 7091, 375, 3, 1, "34", Answer::Yes, false, Msg::DuplicateRow, 0, 1, "", -1, 0, ""},
    {"Code7091NotCut", 7091, 375, 2, 1, "12345", Answer::No, false, Msg::OverLength, 4, 0, "9", -1, 0, ""},
    {"Code7092Fourteen", 7092, 375, 3, 1, "12345678901234", Answer::No, true, Msg::None, 0, 0, "12345678901234", -1, 0,
     ""},
    {"Code7092Cut", 7092, 375, 3, 1, "123456789012345", Answer::Yes, true, Msg::OverLength, 14, 0, "12345678901234", -1,
     0, ""},
    {"Code7092Duplicate", 7092, 375, 3, 1, "5678901234", Answer::Yes, false, Msg::DuplicateRow, 0, 1, "", -1, 0, ""},
    // 7141 (system kind 18): rows 1-2 are entries 1-2 (digits 700, 701).
    {"Digits7141Duplicate", 7141, 375, 4, 1, "701", Answer::Yes, false, Msg::DuplicateRow, 0, 2, "", -1, 0, ""},
    {"Digits7141MovesUp", 7141, 375, 5, 1, "702", Answer::Yes, true, Msg::None, 0, 0, "", 1, 3, "702"},
    {"Digits7141SixteenNoQuestion", 7141, 375, 3, 1, "1234567890123456", Answer::No, true, Msg::None, 0, 0,
     "1234567890123456", -1, 0, ""},
    {"Count7141UpToDigits", 7141, 375, 1, 6, "3", Answer::Yes, true, Msg::None, 0, 0, "3", -1, 0, ""},
    {"Count7141BeyondDigits", 7141, 375, 1, 6, "4", Answer::Yes, false, Msg::Range, 3, 0, "2", -1, 0, ""},
    {"Name7141NoRule", 7141, 375, 2, 4, "Back", Answer::Yes, true, Msg::None, 0, 0, "Back", 1, 2, "701"},
    {"Code708Cut", 708, 375, 3, 1, "1234567890123", Answer::Yes, true, Msg::OverLength, 12, 0, "123456789012", -1, 0, ""},
    {"Code708NotCut", 708, 375, 3, 1, "1234567890123", Answer::No, false, Msg::OverLength, 12, 0, "", -1, 0, ""},
    {"Code708Duplicate", 708, 375, 3, 1, "1002", Answer::Yes, false, Msg::Duplicate, 0, 0, "", -1, 0, ""},
    {"Code708New", 708, 375, 3, 1, "1003", Answer::Yes, true, Msg::None, 0, 0, "1003", -1, 0, ""},
    {"Digits714Duplicate", 714, 375, 5, 1, "5555", Answer::Yes, false, Msg::DuplicateRow, 0, 2, "", -1, 0, ""},
    {"Digits714MovesUp", 714, 375, 7, 1, "777", Answer::Yes, true, Msg::None, 0, 0, "", 1, 3, "777"},
    {"Digits714Cut", 714, 375, 3, 1, "12345678901234567", Answer::Yes, true, Msg::OverLength, 16, 0,
     "1234567890123456", -1, 0, ""},
    {"Dest714B", 714, 375, 1, 5, "b", Answer::Yes, true, Msg::None, 0, 0, "B", 4, 1, "B"},
    {"Dest714Group", 714, 375, 1, 3, "500", Answer::Yes, true, Msg::None, 0, 0, "500", 2, 1, "SGR"},
    {"Dest714Voice", 714, 375, 1, 3, "70", Answer::Yes, true, Msg::None, 0, 0, "70", 2, 1, "VM"},
    {"Dest714Other", 714, 375, 1, 3, "71", Answer::Yes, true, Msg::None, 0, 0, "71", 2, 1, "STN"},
    {"Name714Cut", 714, 375, 1, 14, "ABCDEFGHIJKL", Answer::Yes, true, Msg::OverLength, 11, 0, "ABCDEFGHIJK", -1, 0, ""},
    {"Count714UpToDigits", 714, 375, 1, 17, "4", Answer::Yes, true, Msg::None, 0, 0, "4", -1, 0, ""},
    {"Count714BeyondDigits", 714, 375, 1, 17, "5", Answer::Yes, false, Msg::Range, 4, 0, "1", -1, 0, ""},
    {"Param714NewVersion", 714, 375, 1, 18, "40", Answer::Yes, true, Msg::None, 0, 0, "40", -1, 0, ""},
    {"Param714OldVersion", 714, 301, 1, 18, "40", Answer::Yes, false, Msg::Range, 25, 1, "10", -1, 0, ""},
    {"Message715Row25", 715, 375, 25, 1, "ABCDEFGHIJKL", Answer::Yes, true, Msg::None, 0, 0, "ABCDEFGHIJKL", -1, 0, ""},
    {"Message715Row26", 715, 375, 26, 1, "ABCDEFGHIJKL", Answer::No, false, Msg::OverLength, 9, 0, "", -1, 0, ""},
    {"Text718Cut", 718, 375, 1, 2, "ABCDE", Answer::Yes, true, Msg::OverLength, 4, 0, "ABCD", -1, 0, ""},
};

QString expectedMessage(const RuleCase &c)
{
    using app::GetLangText;
    switch (c.message) {
    case Msg::None: return {};
    case Msg::OverLength:
        return GetLangText(2392) + QStringLiteral(" (%1) ").arg(c.limit) + GetLangText(2393) + QStringLiteral("\r\n") +
               GetLangText(2394);
    case Msg::Duplicate: return GetLangText(2038);
    case Msg::DuplicateRow: return GetLangText(2038) + GetLangText(2395) + QString::number(c.other);
    case Msg::Range:
        return GetLangText(2025) + u' ' + QString::number(c.other) + u' ' + GetLangText(2026) + u' ' +
               QString::number(c.limit) + GetLangText(2027);
    }
    return {};
}

class Rules700 : public ::testing::TestWithParam<RuleCase> {};

TEST_P(Rules700, EditOutcome)
{
    const RuleCase &c = GetParam();
    // The list of 7141 is the DID translation of system kind 18.
    SheetSite site{int16_t(c.mmc == 7141 ? 18 : 38), c.version};
    const QString path = site.dir.filePath(QStringLiteral("rules.dbt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kSite);
    f.close();
    LoadSiteRows(site.program(), path);
    sheet::EditContext edit;
    edit.env = &site.env;
    edit.mmc = c.mmc;
    programs::SheetSelection sel{c.mmc, 0, 0};
    programs::BuildSheet(site.env, sel);
    site.dialogs->messages.clear();
    site.dialogs->answers = {c.answer};
    const auto result = sheet::ApplyCellText(edit, c.row, c.col, QString::fromUtf8(c.typed));
    EXPECT_EQ(result, c.accepted ? sheet::CellTextResult::Accepted : sheet::CellTextResult::Refused);
    const QString message = expectedMessage(c);
    EXPECT_EQ(site.messages(), message.isEmpty() ? QStringList{} : QStringList{message});
    EXPECT_EQ(site.grdForm.textMatrix(c.row, c.col), QString::fromUtf8(c.after));
    if (c.sideCol >= 0) {
        EXPECT_EQ(site.grdForm.textMatrix(c.sideRow, c.sideCol), QString::fromUtf8(c.sideAfter));
    }
}

INSTANTIATE_TEST_SUITE_P(Cells, Rules700, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RuleCase> &info) { return std::string(info.param.name); });

} // namespace
