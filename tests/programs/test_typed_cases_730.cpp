// Texts typed into sheets of randomly populated sites on system kinds 1, 5
// and 30 that the sheet once took and Save then lost or read back as
// something else: each is now refused at once with its message, leaving the
// sheet as it was, or kept and shown as it reads back after Save and reopen.
#include "randomsite.h"
#include "typedcase.h"

#include "core/language.h"
#include "sheet/edit/celledit.h"
#include "sheet/edit/edithooks.h"

#include <gtest/gtest.h>

#include <functional>

using namespace dravin;
using namespace dravin::test;

namespace {

const int16_t kKinds[] = {1, 5, 30};

QString On() { return app::GetLangText(32325); }
QString Off() { return app::GetLangText(32326); }

bool AnyFlagOn(const grid::SheetGrid &g, int row)
{
    for (int c = 3; c <= 10; ++c)
        if (g.textMatrix(row, c).trimmed() == On())
            return true;
    return false;
}

// The first data row `fits` accepts; -1 when none does.
int FirstRow(const grid::SheetGrid &g, const std::function<bool(int)> &fits)
{
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        if (fits(r))
            return r;
    return -1;
}

struct RandomSiteCase {
    const char *name;
    int16_t mmc;
    int col;
    std::function<int(const grid::SheetGrid &)> row;
    std::function<QString(const grid::SheetGrid &, int row)> typed;
    int16_t refusal;   // the message's text id; -1: refused without one (no entry of the cell's list); 0: kept
    // Kept: the cells of the row (column, text) as they show at once and
    // after Save and reopen.
    std::function<std::vector<std::pair<int, QString>>()> shown = {};
};

const RandomSiteCase kCases[] = {
    // Column 2 reads back from the flags: its list offers only the text they
    // give, and the other is refused.
    {"7531Column2OtherThanItsFlags", 7531, 2, [](const grid::SheetGrid &g) { return g.fixedRows(); },
     [](const grid::SheetGrid &g, int row) { return AnyFlagOn(g, row) ? Off() : On(); }, -1},
    // A flag set shows in column 2 at once, as it reads back.
    {"7531FlagSetShowsInColumn2", 7531, 3,
     [](const grid::SheetGrid &g) { return FirstRow(g, [&g](int r) { return !AnyFlagOn(g, r); }); },
     [](const grid::SheetGrid &, int) { return On(); }, 0,
     [] { return std::vector<std::pair<int, QString>>{{2, On()}, {3, On()}}; }},
    // The save keeps only named rows of 759.
    {"759MemberInARowWithoutName", 759, 3,
     [](const grid::SheetGrid &g) { return FirstRow(g, [&g](int r) { return g.textMatrix(r, 1).trimmed().isEmpty(); }); },
     [](const grid::SheetGrid &, int) { return QStringLiteral("1"); }, 30201},
    // A free entry (no text) shows none of its values after reopening.
    {"824ValueInAFreeRow", 824, 4,
     [](const grid::SheetGrid &g) { return FirstRow(g, [&g](int r) { return g.textMatrix(r, 2).trimmed().isEmpty(); }); },
     [](const grid::SheetGrid &, int) { return QStringLiteral("3"); }, 30201},
};

void PrintTo(const RandomSiteCase &c, std::ostream *os) { *os << c.name; }

class TypedCasesOnRandomSites : public ::testing::TestWithParam<RandomSiteCase> {};

TEST_P(TypedCasesOnRandomSites, RefusedAtOnceOrKeptAsItReadsBack)
{
    const RandomSiteCase &c = GetParam();
    for (int16_t kind : kKinds) {
        SCOPED_TRACE(kind);
        SheetSite site{kind};
        sheet::ScopedEditHooks hooks;
        hooks->pickList = [](const QStringList &, QWidget *) { return QString(); };
        RandomSite(quint32(kind) * 31u + quint32(c.mmc)).populate(site.program());
        OpenProgram(site, c.mmc);
        grid::SheetGrid &g = site.grdForm;
        const int row = c.row(g);
        ASSERT_GE(row, g.fixedRows()) << "no row for the case";
        const QStringList before = GridTexts(g);
        const auto result = TypeIntoCell(site, c.mmc, row, c.col, c.typed(g, row));
        if (c.refusal) {
            EXPECT_EQ(result, sheet::CellTextResult::Refused) << g.textMatrix(row, c.col).toStdString();
            EXPECT_EQ(site.messages(), c.refusal < 0 ? QStringList{} : QStringList{app::GetLangText(c.refusal)});
            EXPECT_EQ(GridTexts(g), before);
            continue;
        }
        ASSERT_EQ(result, sheet::CellTextResult::Accepted) << site.messages().join(u'\n').toStdString();
        for (const auto &[col, text] : c.shown())
            EXPECT_EQ(g.textMatrix(row, col).trimmed(), text) << "column " << col << " at once";
        programs::SheetSelection sel{c.mmc, 0, 0};
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
        OpenProgram(site, c.mmc);
        for (const auto &[col, text] : c.shown())
            EXPECT_EQ(g.textMatrix(row, col).trimmed(), text) << "column " << col << " after Save and reopen";
    }
}

INSTANTIATE_TEST_SUITE_P(Programs730To830, TypedCasesOnRandomSites, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// 737 at sites of country 1 shows levels as numbers.  Every card listed,
// one in cabinet 255 (shown 256) too, keeps a typed level; the level cells
// offer no item texts (each would be read as the number it starts with, not
// as its level).
TEST(TypedCases737, EveryListedCardKeepsItsLevelOnNumberSites)
{
    for (int16_t kind : kKinds) {
        SCOPED_TRACE(kind);
        SheetSite site{kind};
        sheet::ScopedEditHooks hooks;
        hooks->pickList = [](const QStringList &, QWidget *) { return QString(); };
        RandomSite(quint32(kind) + 737u).populate(site.program(), {QStringLiteral("737")});
        site.program().execute(QStringLiteral("DELETE FROM \"999\""));
        site.program().execute(QStringLiteral("INSERT INTO \"999\" (cabinet_no, slot_no, card_id) VALUES (255, 8, 5), (0, 3, 5)"));
        app::state().CountryCode = 1;
        OpenProgram(site, 737);
        grid::SheetGrid &g = site.grdForm;
        ASSERT_EQ(g.rows(), g.fixedRows() + 2);
        sheet::EditContext edit;
        edit.env = &site.env;
        edit.mmc = 737;
        for (int col : {2, 3}) {
            g.select(g.fixedRows(), col);
            sheet::CellEnterEntry(edit);
            sheet::BeforeCellEdit(edit, g.fixedRows(), col);
            EXPECT_EQ(g.comboList(), QString()) << "column " << col;
        }
        for (int r = g.fixedRows(); r < g.rows(); ++r)
            ASSERT_EQ(TypeIntoCell(site, 737, r, 2, QStringLiteral("3")), sheet::CellTextResult::Accepted);
        programs::SheetSelection sel{737, 0, 0};
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel));
        OpenProgram(site, 737);
        for (int r = g.fixedRows(); r < g.rows(); ++r)
            EXPECT_EQ(g.textMatrix(r, 2), QStringLiteral("3")) << "card " << g.textMatrix(r, 0).toStdString();
    }
}

} // namespace
