// The consequences the sheets of programs 102, 1021, 219, 601, 604, 605, 707,
// 710 and 711 draw from an edit after its cell rule: a destination is one of the
// stations and never the row's own, a linked port takes the same value, a
// station stands once in a zone, codes and digits are unique and set their
// counts, a new hour starts its minutes at 0.  Each case types one text into
// an opened sheet and checks the outcome, the message and the cells after it.
#include "rangetest.h"

#include "sheet/edit/celledit.h"
#include "sheet/edit/edithooks.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;
using dialogs::Answer;

namespace {

enum class Msg { None, OverLength18, DuplicateRow, Duplicate, Range, OwnStation, Invalid, NoStation };

struct Cell {
    int port;   // > 0: the row whose column 0 shows this port; else `row`
    int row;
    int col;
    const char *text;
};

struct FollowCase {
    const char *name;
    int16_t mmc;
    Cell typed;             // where and what is typed
    Answer answer;          // to a length question
    bool accepted;
    Msg message;
    int lo, hi;             // the range of a range message; lo also the duplicate's number
    const char *after;      // the typed cell's text after the edit
    Cell side;              // a further cell and the text it holds after (col -1: none)
    Cell before;            // a cell set before typing (col -1: none)
};

const char kSite[] =
    "append 724\nrows\n10|59|201|\\N\n11|59|202|\\N\n12|59|203|\\N\n13|19|204|\\N\n40|59|205|\\N\n148|102|500|\\N\n149|102|501|\\N\nend\n"
    "append 217\nrows\n10|12\n11|-32768\nend\n"
    "append 707\nrows\n0|0|111|0\n1|0|222|3\nend\n"
    "append 710\nrows\n0|0|9|1|1\n1|0|1234|4|1\nend\n"
    "append 711\nrows\n0|0|1|10|45|1\nend\n"
    "append 219\nrows\n0|1|0830|05|0900|1200|1300|1730|\\N|\\N\nend\n"
    "append 601\nrows\n0|0|0|12|3|35|0|0|1|-32768|16|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|Sales|4|1|\\N|0|\\N|1|0|-32768\nend\n";

constexpr Cell kNone{0, 0, -1, ""};
constexpr Answer Y = Answer::Yes;

const FollowCase kCases[] = {
    // 102: the destinations of port 10 (station 201), linked to port 12.
    {"Dest102OwnStation", 102, {10, 0, 3, "201"}, Y, false, Msg::OwnStation, 0, 0, "", kNone, kNone},
    {"Dest102CopiedToLinkedPort", 102, {10, 0, 3, "202"}, Y, true, Msg::None, 0, 0, "202", {12, 0, 3, "202"}, kNone},
    {"Dest102UnlinkedPortCopiesNothing", 102, {11, 0, 4, "203"}, Y, true, Msg::None, 0, 0, "203", {12, 0, 4, ""},
     kNone},
    {"Dest102NoSuchStation", 102, {10, 0, 3, "999"}, Y, false, Msg::NoStation, 0, 0, "", {12, 0, 3, ""}, kNone},
    {"Text102CopiedToLinkedPort", 102, {10, 0, 9, "ABCDEFGHIJKLMNOPQR"}, Y, true, Msg::None, 0, 0,
     "ABCDEFGHIJKLMNOPQR", {12, 0, 9, "ABCDEFGHIJKLMNOPQR"}, {10, 0, 8, "202"}},
    // 1021: the same ports; its own station is refused after the list.
    {"Dest1021OwnStation", 1021, {10, 0, 3, "201"}, Y, false, Msg::Invalid, 0, 0, "", {12, 0, 3, ""}, kNone},
    {"Dest1021CopiedToLinkedPort", 1021, {10, 0, 5, "204"}, Y, true, Msg::None, 0, 0, "204", {12, 0, 5, "204"}, kNone},
    {"Dest1021LastColumnList", 1021, {10, 0, 11, "888"}, Y, false, Msg::NoStation, 0, 0, "", kNone, kNone},
    // 601: the second value of a UCD group lies from 11 to 250.
    {"Value601UcdBelow", 601, {0, 6, 1, "10"}, Y, false, Msg::Range, 11, 250, "35", kNone, {0, 3, 1, "UCD"}},
    {"Value601UcdInRange", 601, {0, 6, 1, "11"}, Y, true, Msg::None, 0, 0, "11", kNone, {0, 3, 1, "UCD"}},
    {"Value601OtherTypeFree", 601, {0, 6, 1, "10"}, Y, true, Msg::None, 0, 0, "10", kNone, {0, 3, 1, "Ring"}},
    // 604/605: a station stands once in a zone's column, and only a station.
    {"Member604Twice", 604, {0, 4, 1, "201"}, Y, false, Msg::Duplicate, 0, 0, "", kNone, {0, 2, 1, "201"}},
    {"Member604OtherZone", 604, {0, 4, 2, "201"}, Y, true, Msg::None, 0, 0, "201", kNone, {0, 2, 1, "201"}},
    {"Member604NoSuchStation", 604, {0, 4, 1, "999"}, Y, false, Msg::None, 0, 0, "", kNone, kNone},
    {"Member605Twice", 605, {0, 3, 2, "202"}, Y, false, Msg::Duplicate, 0, 0, "", kNone, {0, 9, 2, "202"}},
    {"Member605New", 605, {0, 3, 2, "203"}, Y, true, Msg::None, 0, 0, "203", kNone, {0, 9, 2, "202"}},
    // 707: codes are unique; a new one starts at level 1.
    {"Code707Duplicate", 707, {0, 3, 1, "222"}, Y, false, Msg::DuplicateRow, 2, 0, "", {0, 3, 2, ""}, kNone},
    {"Code707NewSetsLevel", 707, {0, 3, 1, "333"}, Y, true, Msg::None, 0, 0, "333", {0, 3, 2, "1"}, kNone},
    // 710: digits are unique and set their count and target.
    {"Digits710Duplicate", 710, {0, 3, 1, "1234"}, Y, false, Msg::DuplicateRow, 2, 0, "", {0, 3, 2, ""}, kNone},
    {"Digits710SetCount", 710, {0, 3, 1, "5678"}, Y, true, Msg::None, 0, 0, "5678", {0, 3, 2, "4"}, kNone},
    {"Digits710SetTarget", 710, {0, 3, 1, "56"}, Y, true, Msg::None, 0, 0, "56", {0, 3, 3, "1"}, kNone},
    {"Count710BelowDigits", 710, {0, 2, 2, "3"}, Y, false, Msg::Range, 4, 16, "4", kNone, kNone},
    {"Count710UpToMaximum", 710, {0, 2, 2, "16"}, Y, true, Msg::None, 0, 0, "16", kNone, kNone},
    // 711: an hour starts its minutes at 0; a minute changes nothing else.
    {"Hour711ResetsMinute", 711, {0, 1, 4, "9"}, Y, true, Msg::None, 0, 0, "9", {0, 1, 5, "0"}, kNone},
    // 219: an hour without minutes starts them at 0, so that the time is kept;
    // both halves show the leading 0 they are stored with.
    {"Hour219StartsMinutes", 219, {0, 1, 12, "7"}, Y, true, Msg::None, 0, 0, "07", {0, 1, 13, "00"}, kNone},
    {"Minute711Alone", 711, {0, 1, 5, "15"}, Y, true, Msg::None, 0, 0, "15", {0, 1, 4, "10"}, kNone},
};

QString expectedMessage(const FollowCase &c)
{
    using app::GetLangText;
    switch (c.message) {
    case Msg::None: return {};
    case Msg::OverLength18:
        return GetLangText(2392) + QStringLiteral(" 18 ") + GetLangText(2393) + QStringLiteral("\r\n") +
               GetLangText(2394);
    case Msg::DuplicateRow: return GetLangText(2038) + GetLangText(2395) + QString::number(c.lo);
    case Msg::Duplicate: return GetLangText(2038);
    case Msg::Range:
        return GetLangText(2025) + u' ' + QString::number(c.lo) + u' ' + GetLangText(2026) + u' ' +
               QString::number(c.hi) + GetLangText(2027);
    case Msg::OwnStation: return GetLangText(2036);
    case Msg::Invalid: return QStringLiteral("Input data is invalid..");
    case Msg::NoStation: return GetLangText(32002);
    }
    return {};
}

int rowOf(const grid::SheetGrid &g, const Cell &c)
{
    if (c.port <= 0)
        return c.row;
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        if (g.textMatrix(r, 0).trimmed() == QString::number(c.port))
            return r;
    return -1;
}

class FollowUpRules : public ::testing::TestWithParam<FollowCase> {};

TEST_P(FollowUpRules, EditOutcome)
{
    const FollowCase &c = GetParam();
    SheetSite site{38};
    // The pick list of valid values is closed without a choice.
    sheet::ScopedEditHooks hooks;
    QList<QStringList> offered;
    hooks->pickList = [&offered](const QStringList &entries, QWidget *) {
        offered << entries;
        return QString();
    };
    const QString path = site.dir.filePath(QStringLiteral("rules.dbt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kSite);
    f.close();
    LoadSiteRows(site.program(), path);
    OpenProgram(site, c.mmc);
    grid::SheetGrid &g = site.grdForm;
    if (c.before.col >= 0)
        g.setTextMatrix(rowOf(g, c.before), c.before.col, QString::fromUtf8(c.before.text));
    const int row = rowOf(g, c.typed);
    ASSERT_GE(row, g.fixedRows());
    site.dialogs->answers = {c.answer};
    const auto result = TypeIntoCell(site, c.mmc, row, c.typed.col, QString::fromUtf8(c.typed.text));
    EXPECT_EQ(result, c.accepted ? sheet::CellTextResult::Accepted : sheet::CellTextResult::Refused);
    const QString message = expectedMessage(c);
    EXPECT_EQ(site.messages(), message.isEmpty() ? QStringList{} : QStringList{message});
    EXPECT_EQ(g.textMatrix(row, c.typed.col), QString::fromUtf8(c.after));
    if (c.side.col >= 0) {
        const int sideRow = rowOf(g, c.side);
        ASSERT_GE(sideRow, g.fixedRows());
        EXPECT_EQ(g.textMatrix(sideRow, c.side.col), QString::fromUtf8(c.side.text));
    }
}

INSTANTIATE_TEST_SUITE_P(Cells, FollowUpRules, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FollowCase> &info) { return std::string(info.param.name); });

} // namespace
