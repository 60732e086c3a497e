// Programs 200-299 against the exchange simulator: the populated site's rows
// of each table go up with the program's message and come back equal.
#include "linkfixture.h"

#include "programs/golden.h"

#include "link/commlog.h"

using namespace dravin;
using namespace dravin::test;

namespace {

class Range200RoundTrip : public LinkFixture, public ::testing::WithParamInterface<std::pair<int16_t, int16_t>> {};

TEST_P(Range200RoundTrip, UploadThenDownloadGivesTheSameRows)
{
    goOnLine();
    ASSERT_TRUE(onLine()) << lastMessage().toStdString();
    const QString table = QString::number(GetParam().second);
    st->ProgramDb->execute(QStringLiteral("DELETE FROM [") + table + QLatin1Char(']'));
    LoadSiteRows(*st->ProgramDb, sourceDir() + QStringLiteral("/tests/programs/roundtrip_200.dbt"), {table});
    expectRoundTrip(GetParam().first, table);
}

// Message id and table of each program of the range.
INSTANTIATE_TEST_SUITE_P(Range200, Range200RoundTrip,
                         ::testing::Values(std::pair<int16_t, int16_t>{31, 201}, std::pair<int16_t, int16_t>{32, 202},
                                           std::pair<int16_t, int16_t>{33, 2021}, std::pair<int16_t, int16_t>{34, 203},
                                           std::pair<int16_t, int16_t>{35, 204}, std::pair<int16_t, int16_t>{36, 205},
                                           std::pair<int16_t, int16_t>{37, 206}, std::pair<int16_t, int16_t>{38, 207},
                                           std::pair<int16_t, int16_t>{39, 208}, std::pair<int16_t, int16_t>{40, 209},
                                           std::pair<int16_t, int16_t>{41, 210}, std::pair<int16_t, int16_t>{42, 2101},
                                           std::pair<int16_t, int16_t>{43, 211},
                                           std::pair<int16_t, int16_t>{44, 212}, std::pair<int16_t, int16_t>{45, 214},
                                           std::pair<int16_t, int16_t>{18, 217}, std::pair<int16_t, int16_t>{48, 218},
                                           std::pair<int16_t, int16_t>{49, 219}, std::pair<int16_t, int16_t>{50, 221},
                                           std::pair<int16_t, int16_t>{51, 222}, std::pair<int16_t, int16_t>{52, 223},
                                           std::pair<int16_t, int16_t>{53, 224}),
                         [](const auto &info) { return std::to_string(info.param.second); });

// The pass codes of stations (101) and tenants (201) travel with their own
// messages: the link log masks them.
TEST(Range200PassCodes, TheirMessageIsMaskedInTheLinkLog)
{
    ScopedSettingsFile settingsFile;
    ScopedProgramFolder folder;
    app::ScopedState st;
    st->SheetInfoDb = db::Database::open(builtDbDir() + QStringLiteral("/SheetInfo.mdb"), db::Database::OpenMode::ReadOnly);
    EXPECT_TRUE(link::IsPassCodeMessage(31));
    EXPECT_TRUE(link::IsPassCodeMessage(2));
    EXPECT_FALSE(link::IsPassCodeMessage(32));
}

} // namespace
