// Programs 200-299 with 2021 and 2101: the load-and-save property on a fully
// populated site, and every program of the range on a new site file.
#include "rangetest.h"

#include "programs/dispatch.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

bool InRange200(int mmc) { return (mmc >= 200 && mmc <= 299) || mmc == 2021 || mmc == 2101; }

TEST(ProgramRange200, LoadedAndSavedUnchangedLeavesEveryTable)
{
    SheetSite site{38};
    LoadSiteRows(site.program(), sourceDir() + QStringLiteral("/tests/programs/roundtrip_200.dbt"));
    const auto list = TreePrograms(site.layout(), InRange200);
    EXPECT_EQ(list.size(), 21u);
    ExpectSavedUnchanged(site, list);
}

// 2101 is offered on the other system kinds only.
TEST(ProgramRange200, SubProgram2101LoadedAndSavedUnchangedOnKind30)
{
    SheetSite site{30};
    LoadSiteRows(site.program(), sourceDir() + QStringLiteral("/tests/programs/roundtrip_200.dbt"), {QStringLiteral("2101")});
    const auto list = TreePrograms(site.layout(), [](int mmc) { return mmc == 2101; });
    ASSERT_EQ(list, std::vector<int16_t>{2101});
    ExpectSavedUnchanged(site, list);
}

TEST(ProgramRange200, OpensLaidOutAndSavesOnANewSiteFile)
{
    SheetSite site{38};
    ExpectOpensOnNewFile(site, InRange200);
}

} // namespace

namespace {

// The forms the sheets take by system kind and country: header texts,
// hidden rows, and the rows of the fixed ports (218) and of the time
// settings (219), which depend on the card map.
struct FormCase {
    const char *name;
    int16_t mmc;
    int16_t kind;
    int16_t country;
    QStringList rows;          // "table|a|b|..." rows of the site
    QStringList lines;         // the grid
    std::vector<int> hidden;   // rows of height 0
    std::vector<int> shown;    // rows that keep their height
};

void PrintTo(const FormCase &c, std::ostream *os) { *os << c.name; }

class Forms200 : public ::testing::TestWithParam<FormCase> {};

TEST_P(Forms200, ShowTheFormOfTheSite)
{
    const FormCase &c = GetParam();
    SheetSite site{c.kind};
    site.st->CountryCode = c.country;
    for (const QString &row : c.rows)
        AddRows(site.program(), row.section(u'|', 0, 0), row.section(u'|', 1));
    programs::SheetSelection sel{c.mmc, 0, 0};
    programs::BuildSheet(site.env, sel);
    EXPECT_EQ(GridLines(site.grdForm), c.lines);
    for (int r : c.hidden)
        EXPECT_EQ(site.grdForm.rowHeight(r), 0) << "row " << r;
    for (int r : c.shown)
        EXPECT_GT(site.grdForm.rowHeight(r), 0) << "row " << r;
}

const QStringList kDefaults202{"Item|Setting", "Tenant Name|Tenant", "Ring Mode|Normal", "Night Mode|Auto", "Alarm|Off",
                               "Country Mode|0", "Greeting|Standard", "Answer Mode|Off", "Overflow|1"};
QStringList with202RingPlan()
{
    QStringList l = kDefaults202;
    l[1] = QStringLiteral("Ring Plan|Tenant");
    return l;
}
const QStringList kDefaults2021{"Item|Setting", "Ring Plan|Normal", "Day Service|Day", "Night Service|Night",
                                "Holiday|Off", "Weekend|Off", "Auto Mode|Auto", "Ring Time|10"};
QStringList with2021DayNight()
{
    QStringList l = kDefaults2021;
    l[1] = QStringLiteral("Day/Night|Normal");
    return l;
}
const QString kHeader219 = QStringLiteral(
    "Mode|Hour|Min|Value|Start 1 Hour|Min|End 1 Hour|Min|Start 2 Hour|Min|End 2 Hour|Min|Start 3 Hour|Min|End 3 Hour|Min");

const FormCase kForms[] = {
    {"Settings202Kind17HideNothing", 202, 17, 0, {}, with202RingPlan(), {}, {3, 5}},
    {"Settings202Kind20HideRows3And5", 202, 20, 1, {}, with202RingPlan(), {3, 5}, {2, 4}},
    {"Settings202Kind38Country2HideNothing", 202, 38, 2, {}, kDefaults202, {}, {3, 5}},
    {"Settings2021Kind20", 2021, 20, 3, {}, with2021DayNight(), {3}, {2, 5}},
    {"Settings2021Kind38", 2021, 38, 2, {}, kDefaults2021, {3, 4, 5, 6}, {1, 2, 7}},
    {"Destinations211Kind20", 211, 20, 0, {"724|0|59|200|\\N", "211|0|0|-32768|-32768|-32768|-32768|-32768"},
     {"Port|Station|Destination|Destination|Destination|Destination|Destination|Destination",
      "||Station 1|Station 2|3|4|5|6", "0|200|200|||||"},
     {0}, {1}},
    {"Ports214Kind17AreTwoKeyedByRing3", 214, 17, 0,
     {"724|0|59|200|\\N", "724|16|19|216|\\N", "214|0|16|0|-32768|-32768|-32768|\\N", "214|16|0|1|-32768|-32768|-32768|\\N"},
     {"Entry|Entry", "Station 1|Station 2", "200|216"}, {0}, {1, 2}},
    {"FixedPorts218WithoutTheirCard", 218, 1, 0, {}, {"Port|Station|Device"}, {}, {}},
    {"FixedPorts218WithTheirCard", 218, 1, 0, {"999|0|3|3", "724|29|19|2029|\\N", "218|30|2"},
     {"Port|Station|Device", "28|363|None", "30|365|Music", "29|2029|None"}, {}, {}},
    {"Times219WithoutACardOf41", 219, 1, 0, {}, {kHeader219}, {}, {}},
    {"Times219ADefaultRowWithACardOf41", 219, 1, 0, {"999|0|2|41"}, {kHeader219, "Disable|||||||||||||||"}, {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Sites, Forms200, ::testing::ValuesIn(kForms),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
