// Edits a sheet cannot keep are refused when typed, with a message, and an
// edit it accepts is what Save stores: each case types into a populated
// sheet, saves, opens the sheet again and finds the edit or the old text.
#include "rangetest.h"

#include "sheet/edit/celledit.h"
#include "sheet/edit/checks.h"
#include "sheet/edit/edithooks.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

struct KeepCase {
    const char *name;
    int16_t mmc;
    const char *site;       // the fixture of the range
    int row;
    int col;
    const char *typed;
    bool accepted;
    int16_t messageId;      // the text of the refusal (0: none)
    int16_t explanationId = 0;   // a second line of the message, and the item text it names
    const char *named = "";
    int32_t rangeLo = 0;        // with text 2025: the range the message gives
    int32_t rangeHi = 0;
};

const KeepCase kCases[] = {
    // Texts that name no entry of the cell's item list.
    {"Item100Unknown", 100, "roundtrip_100.dbt", 1, 2, "xyz", false, 32001},
    {"Item506Unknown", 506, "roundtrip_500.dbt", 1, 2, "xyz", false, 32001},
    {"Item704Unknown", 704, "roundtrip_700.dbt", 1, 1, "xyz", false, 32001},
    // Station numbers that no port has.
    {"Station205Unknown", 205, "roundtrip_200.dbt", 1, 2, "999", false, 32002},
    {"Station209Unknown", 209, "roundtrip_200.dbt", 1, 2, "999", false, 32002},
    {"Station217Unknown", 217, "roundtrip_200.dbt", 1, 2, "999", false, 32002},
    {"Station203Unknown", 203, "roundtrip_200.dbt", 1, 0, "999", false, 32002},
    {"Station214Unknown", 214, "roundtrip_200.dbt", 2, 0, "999", false, 32002},
    {"Station420Unknown", 420, "roundtrip_420.dbt", 1, 0, "999", false, 32002},
    {"Station306Unknown", 306, "roundtrip.dbt", 1, 2, "999", false, 32002},
    {"Station600Unknown", 600, "roundtrip_600.dbt", 1, 1, "999", false, 32002},
    {"Station712Unknown", 712, "roundtrip_700.dbt", 3, 3, "999", false, 32002},
    // 406: a station of tenant 1 or a dial code of up to four characters.
    {"Dest406NeitherStationNorCode", 406, "roundtrip_400.dbt", 2, 2, "200496", false, 32004},
    {"Dest406DialCode", 406, "roundtrip_400.dbt", 2, 5, "*12", true, 0},
    {"Dest406Station", 406, "roundtrip_400.dbt", 2, 5, "201", true, 0},
    // 219: minutes need their hour (the time is stored from both).
    {"Minutes219WithoutHour", 219, "roundtrip_200.dbt", 1, 13, "25", false, 2037},
    {"Minutes219WithHour", 219, "roundtrip_200.dbt", 1, 11, "25", true, 0},
    // 219: a number beyond the cell's range and length is refused with the
    // range, not cut to another number.
    {"Hour219AboveRange", 219, "roundtrip_200.dbt", 1, 1, "256", false, 2025, 0, "", 0, 23},
    {"Value219AboveRange", 219, "roundtrip_200.dbt", 1, 3, "256", false, 2025, 0, "", 0, 99},
    // A station of the list stands and is stored.
    {"Station205Known", 205, "roundtrip_200.dbt", 1, 2, "216", true, 0},
    // A list of station groups that is empty says which groups it takes.
    {"Station718NoGroup", 718, "roundtrip_700.dbt", 1, 1, "201", false, 2023, 32003, "UCD"},
};

class EditsKept : public ::testing::TestWithParam<KeepCase> {};

TEST_P(EditsKept, TypeSaveReopen)
{
    const KeepCase &c = GetParam();
    SheetSite site{38};
    sheet::ScopedEditHooks hooks;
    hooks->pickList = [](const QStringList &, QWidget *) { return QString(); };
    LoadSiteRows(site.program(), sourceDir() + QStringLiteral("/tests/programs/") + QString::fromUtf8(c.site));
    const auto before = AllTables(site);
    OpenProgram(site, c.mmc);
    const QString old = site.grdForm.textMatrix(c.row, c.col);
    const QString typed = QString::fromUtf8(c.typed);
    ASSERT_NE(old.trimmed(), typed);
    const auto result = TypeIntoCell(site, c.mmc, c.row, c.col, typed);
    EXPECT_EQ(result, c.accepted ? sheet::CellTextResult::Accepted : sheet::CellTextResult::Refused);
    QString message = c.messageId == 2025 ? sheet::RangeMessage(c.rangeLo, c.rangeHi)
                      : c.messageId   ? app::GetLangText(c.messageId)
                                      : QString();
    if (c.explanationId)
        message += QStringLiteral("\r\n") + app::GetLangText(c.explanationId) + u' ' + QString::fromUtf8(c.named);
    EXPECT_EQ(site.messages(), message.isEmpty() ? QStringList{} : QStringList{message});
    const QString shown = site.grdForm.textMatrix(c.row, c.col);
    // A refused edit leaves the cell as it was (718's empty list included).
    EXPECT_EQ(shown, c.accepted ? typed : old);

    programs::SheetSelection sel{c.mmc, 0, 0};
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    if (!c.accepted) {
        EXPECT_EQ(AllTables(site), before);
    }
    OpenProgram(site, c.mmc);
    EXPECT_EQ(site.grdForm.textMatrix(c.row, c.col), shown);
}

INSTANTIATE_TEST_SUITE_P(Cells, EditsKept, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<KeepCase> &info) { return std::string(info.param.name); });

// A port without a record shows a blank row; saved without a change it
// stays without one, and shows blank again.
TEST(BlankRowsKept, UnrecordedPortStaysBlankAfterSave)
{
    struct Case {
        int16_t mmc;
        int port;
        const char *site;
    };
    const Case cases[] = {{115, 16, "roundtrip_100.dbt"}, {1151, 16, "roundtrip_100.dbt"}, {209, 16, "roundtrip_200.dbt"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mmc);
        SheetSite site{38};
        LoadSiteRows(site.program(), sourceDir() + QStringLiteral("/tests/programs/") + QString::fromUtf8(c.site));
        site.program().execute(QStringLiteral("DELETE FROM [%1] WHERE port_no = ?").arg(c.mmc), {c.port});
        const auto before = AllTables(site);
        OpenProgram(site, c.mmc);
        grid::SheetGrid &g = site.grdForm;
        int row = -1;
        for (int r = g.fixedRows(); r < g.rows(); ++r)
            if (g.textMatrix(r, 0).trimmed() == QString::number(c.port))
                row = r;
        ASSERT_GE(row, 0);
        const QStringList shown = [&] {
            QStringList cells;
            for (int col = 2; col < g.cols(); ++col)
                cells << g.textMatrix(row, col);
            return cells;
        }();
        EXPECT_EQ(shown.join(QString()).trimmed(), QString());
        programs::SheetSelection sel{c.mmc, 0, 0};
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
        EXPECT_EQ(AllTables(site), before);
        OpenProgram(site, c.mmc);
        EXPECT_EQ(g.textMatrix(row, 2), QString());
        EXPECT_EQ(g.textMatrix(row, 3), QString());
    }
}

} // namespace
