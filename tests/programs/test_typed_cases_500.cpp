// Texts typed into sheets of programs 500-699 that the sheet once took and
// Save then lost or changed: each is now refused at once with a message,
// leaving the sheet as it was, or kept through Save and reopen with the rest
// of its row as it stood.
#include "typedcase.h"

#include "dump/populated.h"
#include "programs/mmc500.h"
#include "sheet/edit/celledit.h"
#include "sheet/edit/edithooks.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

// Two station groups of tenant 1 (ports 148 and 149 on kind 38), group 0
// with a record.
const char k601Groups[] =
    "append 724\nrows\n0|59|200|300\n1|59|201|301\n148|102|500|600\n149|102|501|\\N\nend\n"
    "append 601\nrows\n0|0|2|1|3|40|1|0|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|"
    "-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|"
    "-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|-32768|"
    "-32768|-32768|-32768|-32768|-32768|-32768|-32768|Sales|0|1|0|0|255|1|0|0\nend\n";

// 502: port 0 with its four values; column 2's default text is 1.
const char k502Port0[] = "append 724\nrows\n0|59|200|\\N\nend\nappend 502\nrows\n0|1|3|3|3\nend\n";

const TypedCase kCases500[] = {
    // An emptied value stores the column's default, which it shows at once,
    // also where the cell showed that text already.
    {"502EmptiedColumn2ShowsItsDefault", 38, 502, -1, 2, "", nullptr, "1", nullptr, k502Port0},
    // The type row offers its fixed list: a number cannot be chosen.
    {"601TypeTakesNoNumber", 38, 601, 3, 1, "3", "-", nullptr, nullptr, k601Groups, true},
    // The option of column 17 clears its two times when it changes: a text
    // that is no option leaves the option and the times as they were.
    {"607TextInOption17", 38, 607, -1, 17, "zz", "32001"},
    {"607TextInKind6", 38, 607, -1, 6, "zz", "32001"},
    {"607TextInOption14", 38, 607, -1, 14, "zz", "32001"},
    // The none text of the second destination, typed, is taken (and shown).
    {"607NoneInTheSecondDestination", 38, 607, -1, 13, "None", nullptr},
    // A number the file holds outside the cell's range, typed again with
    // leading zeros, changes nothing; another number is still refused.
    {"513StoredMinuteTypedWithZeros", 1, 513, 1, 2, "0181", nullptr, "181", "UPDATE [513] SET minute1 = 181"},
    {"513OtherMinuteOutOfRange", 1, 513, 1, 2, "0182", "range 0 59", nullptr, "UPDATE [513] SET minute1 = 181"},
};
INSTANTIATE_TEST_SUITE_P(Programs500To699, TypedCases, ::testing::ValuesIn(kCases500),
                         [](const auto &info) { return std::string(info.param.name); });

// 505: a stored value the sheet shows as an empty cell (unset, Null, a day
// code without an item text) is saved as the clock's value, as every empty
// cell is, and the saved sheet shows it as it shows once reopened; the cells
// that show a value keep it, edited or not.  The case clock reads Monday 14
// December 2026, 09:30.
TEST(Clock505, EmptyCellsAreSavedAsTheClock)
{
    struct Case {
        const char *stored;
        int col;              // -1: nothing typed
        const char *typed;
        const char *saved;
    };
    const Case cases[] = {
        {"26|3|4|9|10|11", 1, "7", "26|7|4|1|10|11"},
        {"26|3|4|9|10|11", -1, "", "26|3|4|1|10|11"},
        {"255|255|255|255|255|255", -1, "", "26|12|14|1|9|30"},
        {"\\N|\\N|\\N|\\N|\\N|\\N", -1, "", "26|12|14|1|9|30"},
        {"26|3|4|2|255|\\N", 0, "2027", "27|3|4|2|9|30"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1, typed \"%2\"").arg(QString::fromUtf8(c.stored), QString::fromUtf8(c.typed)).toStdString());
        SheetSite site{38};
        sheet::ScopedEditHooks hooks;
        const ScopedTypedCaseClock clock;
        LoadSiteText(site, (QStringLiteral("append 505\nrows\n%1\nend\n").arg(QString::fromUtf8(c.stored))).toUtf8().constData());
        OpenProgram(site, 505);
        if (c.col >= 0) {
            ASSERT_EQ(TypeIntoCell(site, 505, 1, c.col, QString::fromUtf8(c.typed)), sheet::CellTextResult::Accepted)
                << site.messages().join(u'\n').toStdString();
        }
        programs::SheetSelection sel{505, 0, 0};
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
        EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("505")), QStringList{QString::fromUtf8(c.saved)});
        const QStringList saved = RowTexts(site.grdForm, 1);
        OpenProgram(site, 505);
        EXPECT_EQ(saved, RowTexts(site.grdForm, 1)) << "shown once saved, and after reopening";
    }
}

const EditableCase kEditable[] = {
    // 601 on kind 38: row 10 shows no field there; row 11 shows field 58.
    {"601Row10OnKind38", 38, 601, 10, 1, false, k601Groups},
    {"601Row11OnKind38", 38, 601, 11, 1, true, k601Groups},
    // 607: option 5 (column 20) is written on kinds 1-8 and 30-37 only.
    {"607Option5OnKind38", 38, 607, -1, 20, false},
    {"607Option5OnKind1", 1, 607, -1, 20, true},
    {"607Option6OnKind38", 38, 607, -1, 21, true},
};
INSTANTIATE_TEST_SUITE_P(Programs500To699, EditableCells, ::testing::ValuesIn(kEditable),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
