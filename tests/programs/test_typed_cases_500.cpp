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

// 505 holding a day code without an item text: the day shows blank, and a
// save after an edit elsewhere keeps the code instead of the clock's day.
const char k505DayWithoutText[] = "append 505\nrows\n26|3|4|9|10|11\nend\n";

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
    {"505BlankYearKeepsTheDay", 38, 505, 1, 0, "", nullptr, nullptr, nullptr, k505DayWithoutText, true},
    {"505MonthKeepsTheDay", 38, 505, 1, 1, "7", nullptr, nullptr, nullptr, k505DayWithoutText, true},
    {"601TypeTakesNoNumber", 38, 601, 3, 1, "3", "32001", nullptr, nullptr, k601Groups, true},
    // The option of column 17 clears its two times when it changes: a text
    // that is no option leaves the option and the times as they were.
    {"607TextInOption17", 38, 607, -1, 17, "zz", "32001"},
    {"607TextInKind6", 38, 607, -1, 6, "zz", "32001"},
    {"607TextInOption14", 38, 607, -1, 14, "zz", "32001"},
    // The none text of the second destination, typed, is taken (and shown).
    {"607NoneInTheSecondDestination", 38, 607, -1, 13, "None", nullptr},
};
INSTANTIATE_TEST_SUITE_P(Programs500To699, TypedCases, ::testing::ValuesIn(kCases500),
                         [](const auto &info) { return std::string(info.param.name); });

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
