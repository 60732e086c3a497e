// The after-edit rules of the sheets of programs 100-199 as tables of edits
// and outcomes: the pass code of 101, the alarm minutes of 112 and the
// pre-set messages of 115 and 1151 (their layout rows come with the tool).
#include "sheet/celledit_site.h"

#include "sheet/edit/checks.h"

#include "core/language.h"

#include <gtest/gtest.h>

using namespace dravin;
using app::GetLangText;
using dravin::test::CellEditSite;

namespace {

struct RuleCase {
    const char *name;
    int16_t mmc;
    std::vector<std::pair<int, QString>> row;   // cells of row 1 before the edit
    int col;
    QString typed;
    bool stands;
    QString message;                             // the message shown: "" none, "fill first", "only whole", "range LO HI"
    std::vector<std::pair<int, QString>> after;  // cells of row 1 after the edit
};

// The message a case expects, made when the language texts are open.
QString expected(const QString &message)
{
    const QStringList w = message.split(u' ');
    if (w.value(0) == QLatin1String("range"))
        return sheet::RangeMessage(w.value(1).toInt(), w.value(2).toInt());
    if (message == QLatin1String("only whole"))
        return GetLangText(30200);
    return message == QLatin1String("fill first") ? GetLangText(2037) : message;
}

std::vector<RuleCase> cases()
{
    return {
        {"PassCodeTooShortIsEmptied", 101, {}, 2, "123", true, {}, {{2, ""}}},
        {"PassCodeOfFourStays", 101, {}, 2, "1234", true, {}, {{2, "1234"}}},
        {"MinuteNeedsTheHour", 112, {{3, ""}}, 4, "30", false, "fill first", {{4, "old"}}},
        {"MinuteWithTheHour", 112, {{3, "7"}}, 4, "30", true, {}, {{4, "30"}}},
        {"ThirdAlarmMinuteNeedsTheHour", 112, {{11, ""}}, 12, "5", false, "fill first", {{12, "old"}}},
        {"HourAloneHasNoSuchRule", 112, {{2, ""}}, 3, "7", true, {}, {{3, "7"}}},
        {"MessageZeroCancels", 115, {{3, "x"}}, 2, "0", true, {}, {{3, "Cancel PGM MSG"}}},
        {"MessageTextFromTheList", 115, {}, 2, "3", true, {}, {{3, "Third"}}},
        {"MessageWithoutTextIsEmpty", 115, {{3, "x"}}, 2, "9", true, {}, {{3, ""}}},
        {"MarkEmptiesItsValue", 115, {{5, "9"}, {6, "05"}}, 4, "A", true, "only whole", {{5, ""}, {6, ""}}},
        {"HourOfATimeInRange", 115, {{4, "A"}}, 5, "12", true, {}, {{5, "12"}}},
        {"HourOfATimeOutOfRange", 115, {{4, "A"}}, 5, "13", false, "range 1 12", {{5, "old"}}},
        {"NameOfADateIsNotChecked", 115, {{4, "/"}}, 5, "Feb", true, {}, {{5, "Feb"}}},
        {"DayOfADateInRange", 115, {{4, "/"}, {5, "Feb"}}, 6, "31", true, {}, {{6, "31"}}},
        {"DayOfADateOutOfRange", 115, {{4, "/"}}, 6, "32", false, "range 1 31", {{6, "old"}}},
        {"OwnMessageShowsThePortsText", 1151, {{0, "1"}}, 2, "17", true, {}, {{3, "Own seventeen"}}},
        {"OwnMessageWithoutTextIsEmpty", 1151, {{0, "16"}}, 2, "17", true, {}, {{3, ""}}},
        {"ListMessageOf1151", 1151, {{0, "1"}}, 2, "3", true, {}, {{3, "Third"}}},
    };
}

class Rules100 : public ::testing::TestWithParam<RuleCase> {};

TEST_P(Rules100, EditAndOutcome)
{
    const RuleCase &c = GetParam();
    CellEditSite site(c.mmc, 4, 19);
    site.declare(QStringLiteral("table 715\ncol tenant_no byte\ncol msg_no byte\ncol text text(16)\n"));
    dravin::test::AddRows(site.program(), QStringLiteral("715"), QStringLiteral("0|2|Third"));
    dravin::test::AddRows(site.program(), QStringLiteral("1151"),
                          QStringLiteral("1|17|\\N|\\N|\\N|\\N|\\N|0|\\N| Own seventeen |\\N|\\N|\\N\n16|17|\\N|\\N|\\N|\\N|\\N|0|\\N|\\N|\\N|\\N|\\N"));
    for (const auto &[col, text] : c.row)
        site.grdForm.setTextMatrix(1, col, text);
    EXPECT_EQ(site.edit(1, c.col, QStringLiteral("old"), c.typed), c.stands);
    if (c.message.isEmpty()) {
        EXPECT_TRUE(site.dialogs->messages.isEmpty());
    } else {
        ASSERT_EQ(site.dialogs->messages.size(), 1);
        EXPECT_EQ(site.dialogs->messages[0].text, expected(c.message));
    }
    for (const auto &[col, text] : c.after)
        EXPECT_EQ(site.grdForm.textMatrix(1, col), text) << "column " << col;
}

INSTANTIATE_TEST_SUITE_P(Cells, Rules100, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<RuleCase> &info) { return std::string(info.param.name); });

} // namespace
