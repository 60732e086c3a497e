// Texts typed into populated sheets of programs 700-729 that the sheet once
// took and Save then lost, stored as another value or failed on: each is now
// refused at once with its message, leaving the sheet as it was.
#include "typedcase.h"

#include "dump/populated.h"
#include "sheet/edit/celledit.h"
#include "sheet/edit/checks.h"
#include "sheet/edit/edithooks.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

const TypedCase kCases700[] = {
    // The item code column stores item texts only; the separate destination
    // a station some port carries.
    {"714ItemCodeTakesItemTextsOnly", 38, 714, 1, 15, "3256", "32001"},
    {"714SeparateDestinationTakesKnownStationsOnly", 38, 714, 1, 16, "3256", "32002"},
    {"7141DestinationTakesKnownStationsOnly", 38, 7141, 1, 2, "3256", "32002"},
    // A destination whose kind shows blank: a station the pick list is
    // closed on leaves the whole row as it was, the kind beside it blank.
    {"714RefusedStationLeavesTheKindAlone", 38, 714, 1, 3, "0", "-", nullptr, {},
     "append 724\nrows\n0|59|200|\\N\n1|59|201|\\N\nend\nappend 714\nrows\n"
     "0|0|3|1234|-32768|0|-32768|-32768|-32768|-32768|-32768|255|0|0|0|0|0|255|Sales|10|255|255|255\nend\n"},
    // A station number no port has is refused and the cell shows its old
    // number again, not an empty cell.
    {"718UnknownStationRestoresTheCell", 38, 718, 1, 1, "1524", ""},
    // 255 is the unset mark: it would read back as the row's default.
    {"725NumberRowTheUnsetMark", 38, 725, 2, 1, "255", "range 0 254"},
    // An emptied cell shows at once what its blank stores: the row's
    // default (725), a list's blank number (714), the 100 an empty rate
    // shows (729).
    {"725EmptiedNumberRowShowsItsDefault", 38, 725, 2, 1, "", nullptr, "60"},
    {"714EmptiedNumberShowsItsBlank", 38, 714, 1, 18, "", nullptr, "10"},
    {"729EmptiedRateShows100", 38, 729, 2, 5, "", nullptr, "100"},
};
INSTANTIATE_TEST_SUITE_P(Programs700To729, TypedCases, ::testing::ValuesIn(kCases700),
                         [](const auto &info) { return std::string(info.param.name); });

// 7141 keeps only the rows with digits: a row without them takes no value,
// which its save would drop; a row with digits does.
const char k7141Entry[] = "append 7141\nrows\n0|0|2|700|0|137|1|Front\nend\n";
const EditableCase kEditable700[] = {
    {"7141RowWithDigits", 18, 7141, 1, 2, true, k7141Entry},
    {"7141RowWithoutDigits", 18, 7141, 2, 2, false, k7141Entry},
    {"7141RowWithoutDigitsCount", 18, 7141, 2, 6, false, k7141Entry},
};
INSTANTIATE_TEST_SUITE_P(Programs700To729, EditableCells, ::testing::ValuesIn(kEditable700),
                         [](const auto &info) { return std::string(info.param.name); });

// The none entry of 714's separate destination stores no destination: the
// cell shows so at once, as it does after Save and reopen.
TEST(TypedCase714, NoneDestinationShowsBlankAtOnceAndAfterSave)
{
    SheetSite site{38};
    sheet::ScopedEditHooks hooks;
    hooks->pickList = [](const QStringList &, QWidget *) { return QString(); };
    PopulateSite(site.program(), 40, 12);
    OpenProgram(site, 714);
    grid::SheetGrid &g = site.grdForm;
    ASSERT_FALSE(g.textMatrix(1, 16).isEmpty());
    ASSERT_EQ(TypeIntoCell(site, 714, 1, 16, app::GetLangText(10000)), sheet::CellTextResult::Accepted)
        << site.messages().join(u'\n').toStdString();
    EXPECT_EQ(g.textMatrix(1, 16), QString());
    programs::SheetSelection sel{714, 0, 0};
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    OpenProgram(site, 714);
    EXPECT_EQ(g.textMatrix(1, 16), QString());
    EXPECT_EQ(g.textMatrix(1, 1), QStringLiteral("T0"));
}

} // namespace
