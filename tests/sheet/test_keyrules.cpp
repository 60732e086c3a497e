// The edit rules of the key programming sheets: the feature name of a key
// (column 1), its value by the feature's code (column 2), the duplicate
// checks, and the page key's "*" in the key filter.  The features are the
// layout database's rows of pseudo-program 7223.
#include "sheet/celledit_site.h"

#include "core/language.h"

#include <gtest/gtest.h>

using namespace dravin;
using app::GetLangText;
using dravin::test::CellEditSite;

namespace {

QString rangeMessage(int lo, int hi)
{
    return GetLangText(2025) + QStringLiteral(" %1 ").arg(lo) + GetLangText(2026) + QStringLiteral(" %1").arg(hi) +
           GetLangText(2027);
}

// The message a case names: "dup" the duplicate, "two" the two ranges of
// the park key, "lo-hi" a range.
QString messageOf(const QString &name)
{
    if (name.isEmpty())
        return {};
    if (name == QLatin1String("dup"))
        return GetLangText(2038);
    if (name == QLatin1String("two"))
        return GetLangText(2025) + QStringLiteral(" 0 ") + GetLangText(2026) + QStringLiteral(" 49 ,") +
               QStringLiteral(" 500 ") + GetLangText(2026) + QStringLiteral(" 999") + GetLangText(2027);
    const QStringList b = name.split(u'-');
    return rangeMessage(b[0].toInt(), b[1].toInt());
}

// A key sheet of eight keys (rows 1-8), the other keys given as "name|value".
struct KeyEdit {
    const char *what;
    int16_t kind;
    QStringList others;       // rows 2.. before the edit
    int col;                  // 1 name, 2 value
    QString before[2];        // row 1's name and value when the edit starts
    QString typed;
    QString pick;             // the pick list's answer
    bool stands;
    QString after[2];         // row 1 afterwards
    QString message = {};     // the one message shown (see messageOf), or empty
    QStringList offered = {}; // the pick list shown, or empty when none
};

class KeyRules : public ::testing::TestWithParam<KeyEdit> {};

TEST_P(KeyRules, EditOfAKey)
{
    const KeyEdit &c = GetParam();
    CellEditSite site(722, 9, 3, c.kind);
    for (int r = 1; r < 9; ++r)
        site.grdForm.setTextMatrix(r, 0, QString::number(r));
    for (int i = 0; i < c.others.size(); ++i) {
        const QStringList cells = c.others[i].split(u'|');
        site.grdForm.setTextMatrix(2 + i, 1, cells.value(0));
        site.grdForm.setTextMatrix(2 + i, 2, cells.value(1));
    }
    site.grdForm.setTextMatrix(1, 1, c.before[0]);
    site.grdForm.setTextMatrix(1, 2, c.before[1]);
    site.pick = c.pick;
    EXPECT_EQ(site.edit(1, c.col, c.before[c.col - 1], c.typed), c.stands);
    EXPECT_EQ(site.grdForm.textMatrix(1, 1), c.after[0]);
    EXPECT_EQ(site.grdForm.textMatrix(1, 2), c.after[1]);
    EXPECT_EQ(site.messages(), c.message.isEmpty() ? QStringList() : QStringList{messageOf(c.message)}) << c.what;
    EXPECT_EQ(site.offered.isEmpty() ? QStringList() : site.offered.first(), c.offered);
}

const QStringList kAllNames{"ACCOUNT", "ALARM", "BOSS", "CALL", "CONFERENCE", "DIAL", "DIALSPEED", "DIGIT", "DIRECT",
                            "DSS", "FORWARD", "GROUP", "GROUPPICKUP", "HOLD", "HUNT", "MESSAGE", "MMPG", "MONITOR",
                            "PAGE", "PARK", "PICKUP", "SECRETARY", "SPEED", "STATIONGROUP", "TRUNK"};

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyRules,
    ::testing::Values(
        // Feature names.
        KeyEdit{"lower case name of a feature, new feature empties the value", 38, {}, 1, {"HOLD", "5"}, "dss", "", true, {"DSS", ""}},
        KeyEdit{"the same feature keeps its value", 38, {}, 1, {"DSS", "201"}, "dss", "", true, {"DSS", "201"}},
        KeyEdit{"? offers every name", 38, {}, 1, {"", ""}, "?", "PARK", true, {"PARK", ""}, {}, kAllNames},
        KeyEdit{"a digit offers every name", 38, {}, 1, {"", ""}, "DSS1", "HOLD", true, {"HOLD", ""}, {}, kAllNames},
        KeyEdit{"first letters offer the names beginning so", 38, {}, 1, {"CALL", "3"}, "DI", "", false, {"CALL", "3"}, {},
                {"DIAL", "DIALSPEED", "DIGIT", "DIRECT"}},
        KeyEdit{"a single beginning still offers its list", 38, {}, 1, {"", ""}, "HOL", "HOLD", true, {"HOLD", ""}, {}, {"HOLD"}},
        KeyEdit{"a name with an apostrophe is only a text", 38, {}, 1, {"", ""}, "O'NEIL", "", false, {"", ""}, {}, kAllNames},
        KeyEdit{"a feature on one key only", 38, {"HOLD|"}, 1, {"", ""}, "HOLD", "", false, {"", ""}, "dup"},
        KeyEdit{"an exempt feature on several keys", 38, {"DSS|201"}, 1, {"", ""}, "DSS", "", true, {"DSS", ""}},
        // Values by feature code.
        KeyEdit{"code 0 up to 999", 38, {}, 2, {"SPEED", ""}, "999", "", true, {"SPEED", "999"}},
        KeyEdit{"code 0 above 999", 38, {}, 2, {"SPEED", "1"}, "1000", "", false, {"SPEED", "1"}, "0-999"},
        KeyEdit{"code 10 up to the last key", 38, {}, 2, {"CALL", ""}, "8", "", true, {"CALL", "8"}},
        KeyEdit{"code 10 beyond the last key", 38, {}, 2, {"CALL", ""}, "9", "", false, {"CALL", ""}, "1-8"},
        KeyEdit{"code 39 on kind 38: 0 to 999", 38, {}, 2, {"PARK", ""}, "50", "", true, {"PARK", "50"}},
        KeyEdit{"code 39 on kind 16: 49 stands", 16, {}, 2, {"PARK", ""}, "49", "", true, {"PARK", "49"}},
        KeyEdit{"code 39 on kind 16: 500 stands", 16, {}, 2, {"PARK", ""}, "500", "", true, {"PARK", "500"}},
        KeyEdit{"code 39 on kind 16: 50 is refused", 16, {}, 2, {"PARK", ""}, "50", "", false, {"PARK", ""}, "two"},
        KeyEdit{"code 39 on kind 16: 499 is refused", 16, {}, 2, {"PARK", ""}, "499", "", false, {"PARK", ""}, "two"},
        KeyEdit{"a feature without value rule empties it", 38, {}, 2, {"HOLD", ""}, "5", "", true, {"HOLD", ""}},
        KeyEdit{"a key without feature takes no value", 38, {}, 2, {"", ""}, "5", "", true, {"", ""}},
        KeyEdit{"the same feature and value twice", 38, {"SPEED|5"}, 2, {"SPEED", "1"}, "5", "", false, {"SPEED", "1"}, "dup"},
        KeyEdit{"the same sub-feature twice empties the key", 38, {"MESSAGE|MESSAGE SEND"}, 2, {"MESSAGE", ""},
                "MESSAGE SEND", "", false, {"", ""}, "dup"}),
    [](const ::testing::TestParamInfo<KeyEdit> &info) { return std::to_string(info.index); });

// A page key's value may start with "*"; every other key takes digits only.
TEST(KeyRulesPageKey, StarOnlyFirstAndOnlyOnPageKeys)
{
    CellEditSite site(722, 4, 3);
    struct Case { QString feature; QString editor; int key; bool passes; };
    const Case cases[] = {
        {"PAGE", "", '*', true},  {"PAGE", "1", '*', false}, {"PAGE", "", '7', true}, {"PAGE", "", 'a', false},
        {"MMPG", "", '*', true},  {"DSS", "", '*', false},   {"DSS", "", '7', true},
    };
    for (const Case &c : cases) {
        site.grdForm.setTextMatrix(1, 1, c.feature);
        EXPECT_EQ(site.passes(1, 2, c.editor, c.key), c.passes) << c.feature.toStdString() << " " << c.editor.toStdString();
    }
}

} // namespace

namespace {

// A site without any applicable feature name: the name search ends with the
// old text back instead of asking again and again.
TEST(KeyRulesNoFeatures, TheNameSearchEnds)
{
    CellEditSite site(723, 4, 3);
    site.layout().execute(QStringLiteral("DELETE FROM item_info WHERE mmc_no = 7223"));
    for (const QString &typed : {QStringLiteral("DSS"), QStringLiteral("?")}) {
        EXPECT_FALSE(site.edit(1, 1, QStringLiteral("HOLD"), typed));
        EXPECT_EQ(site.grdForm.textMatrix(1, 1), QStringLiteral("HOLD"));
        EXPECT_TRUE(site.offered.isEmpty());
    }
}

} // namespace

namespace {

// The layout's checks of the tenant option, translation and rate sheets.
// 255 in a number row of 725 is the unset mark, shown as the row's default
// once stored: it is refused though the layout's range holds it.
TEST(TenantSheetRules, NumbersAreCheckedAgainstTheirRanges)
{
    struct Case { int16_t mmc; int rows; int cols; int row; int col; QString typed; bool stands; };
    const Case cases[] = {
        {725, 24, 2, 2, 1, "254", true},  {725, 24, 2, 2, 1, "255", false}, {725, 24, 2, 2, 1, "256", false},
        {725, 24, 2, 21, 1, "20", true},  {725, 24, 2, 21, 1, "21", false},
        {729, 12, 6, 2, 1, "9999", true}, {729, 12, 6, 2, 1, "10000", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 (%2, %3) %4").arg(c.mmc).arg(c.row).arg(c.col).arg(c.typed).toStdString());
        CellEditSite site(c.mmc, c.rows, c.cols);
        EXPECT_EQ(site.edit(c.row, c.col, QStringLiteral("1"), c.typed), c.stands);
        EXPECT_EQ(site.grdForm.textMatrix(c.row, c.col), c.stands ? c.typed : QStringLiteral("1"));
    }
}

} // namespace
