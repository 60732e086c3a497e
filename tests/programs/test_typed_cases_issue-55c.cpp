// Texts typed into sheets of programs 500-699 that the sheet once took and
// Save then lost or changed: each is now refused at once with a message,
// leaving the sheet as it was, or kept through Save and reopen with the rest
// of its row as it stood.
#include "rangetest.h"

#include "dump/populated.h"
#include "programs/mmc500.h"
#include "sheet/core/edit/celledit.h"
#include "sheet/core/edit/edithooks.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

struct TypedCase {
    const char *name;
    int16_t kind;
    int16_t mmc;
    int row;              // -1: the first data row
    int col;
    const char *typed;
    // Refused: the message's text id.  Kept: null, and the cell shows the
    // typed text at once and after Save and reopen.
    const char *refusal;
    // The site: these .dbt blocks on an empty site; null, a populated site.
    const char *site = nullptr;
};

QStringList RowTexts(const grid::SheetGrid &g, int row)
{
    QStringList out;
    for (int c = 0; c < g.cols(); ++c)
        out << g.textMatrix(row, c).trimmed();
    return out;
}

QStringList GridTexts(const grid::SheetGrid &g)
{
    QStringList out;
    for (int r = 0; r < g.rows(); ++r)
        out << RowTexts(g, r);
    return out;
}

// A Monday, so that a cell the save fills from the clock shows a known day.
QDateTime Monday() { return QDateTime(QDate(2026, 12, 14), QTime(9, 30)); }

struct ScopedClock {
    ScopedClock() { programs::SetWallClock(Monday); }
    ~ScopedClock() { programs::SetWallClock(nullptr); }
};

void RunTypedCase(const TypedCase &c)
{
    SCOPED_TRACE(c.name);
    SheetSite site{c.kind};
    sheet::ScopedEditHooks hooks;
    hooks->pickList = [](const QStringList &, QWidget *) { return QString(); };
    const ScopedClock clock;
    if (c.site)
        LoadSiteText(site, c.site);
    else
        PopulateSite(site.program(), 40, 12);
    OpenProgram(site, c.mmc);
    grid::SheetGrid &g = site.grdForm;
    const int row = c.row < 0 ? g.fixedRows() : c.row;
    ASSERT_LT(row, g.rows());
    ASSERT_LT(c.col, g.cols());
    const QString key = g.textMatrix(row, 0);
    const QStringList before = GridTexts(g);
    const QString typed = QString::fromUtf8(c.typed);
    const auto result = TypeIntoCell(site, c.mmc, row, c.col, typed);
    if (c.refusal) {
        EXPECT_EQ(result, sheet::CellTextResult::Refused) << "the cell shows " << g.textMatrix(row, c.col).toStdString();
        EXPECT_EQ(site.messages(), QStringList{app::GetLangText(static_cast<int16_t>(QByteArray(c.refusal).toInt()))});
        EXPECT_EQ(GridTexts(g), before);
        return;
    }
    ASSERT_EQ(result, sheet::CellTextResult::Accepted) << site.messages().join(u'\n').toStdString();
    const QStringList stood = RowTexts(g, row);
    programs::SheetSelection sel{c.mmc, 0, 0};
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    OpenProgram(site, c.mmc);
    const int again = key.isEmpty() ? row : g.findRow(key, -1, 0);
    ASSERT_GE(again, 0);
    EXPECT_EQ(RowTexts(g, again), stood) << "after Save and reopen";
}

class TypedCases500To699 : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedCases500To699, RefusedAtOnceOrKeptThroughSave) { RunTypedCase(GetParam()); }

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

const TypedCase kCases[] = {
    {"505BlankYearKeepsTheDay", 38, 505, 1, 0, "", nullptr, k505DayWithoutText},
    {"505MonthKeepsTheDay", 38, 505, 1, 1, "7", nullptr, k505DayWithoutText},
    {"601TypeTakesNoNumber", 38, 601, 3, 1, "3", "32001", k601Groups},
    // The option of column 17 clears its two times when it changes: a text
    // that is no option leaves the option and the times as they were.
    {"607TextInOption17", 38, 607, -1, 17, "zz", "32001"},
    {"607TextInKind6", 38, 607, -1, 6, "zz", "32001"},
    {"607TextInOption14", 38, 607, -1, 14, "zz", "32001"},
};
INSTANTIATE_TEST_SUITE_P(Programs500To699, TypedCases500To699, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Cells the save does not write on the site are shown but cannot be edited,
// so no edit of them is lost; their neighbours stay editable.
struct EditableCase {
    const char *name;
    int16_t kind;
    int16_t mmc;
    int row;              // -1: the first data row
    int col;
    bool editable;
    const char *site = nullptr;
};

class EditableCells500To699 : public ::testing::TestWithParam<EditableCase> {};

TEST_P(EditableCells500To699, OnlyWhereTheSaveWrites)
{
    const EditableCase &c = GetParam();
    SheetSite site{c.kind};
    if (c.site)
        LoadSiteText(site, c.site);
    else
        PopulateSite(site.program(), 40, 12);
    OpenProgram(site, c.mmc);
    grid::SheetGrid &g = site.grdForm;
    const int row = c.row < 0 ? g.fixedRows() : c.row;
    ASSERT_LT(row, g.rows());
    ASSERT_LT(c.col, g.cols());
    sheet::EditContext edit;
    edit.env = &site.env;
    edit.mmc = c.mmc;
    g.select(row, c.col);
    sheet::CellEnterEntry(edit);
    EXPECT_EQ(g.editable() != grid::Editable::None, c.editable);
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
INSTANTIATE_TEST_SUITE_P(Programs500To699, EditableCells500To699, ::testing::ValuesIn(kEditable),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
