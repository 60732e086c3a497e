// Programs 600-609: the populated site's rows of each table go to the
// exchange and come back equal.
#include "linkfixture.h"
#include "programs/golden.h"

using namespace dravin;
using namespace dravin::test;

namespace {

class Range600RoundTrip : public LinkFixture, public ::testing::WithParamInterface<std::pair<int16_t, int16_t>> {};

TEST_P(Range600RoundTrip, UploadThenDownloadGivesTheSameRows)
{
    goOnLine();
    ASSERT_TRUE(onLine()) << lastMessage().toStdString();
    const QString table = QString::number(GetParam().second);
    st->ProgramDb->execute(QStringLiteral("DELETE FROM [") + table + QLatin1Char(']'));
    LoadSiteRows(*st->ProgramDb, sourceDir() + QStringLiteral("/tests/programs/roundtrip_600.dbt"), {table});
    expectRoundTrip(GetParam().first, table);
}

INSTANTIATE_TEST_SUITE_P(Range600, Range600RoundTrip,
                         ::testing::Values(std::pair<int16_t, int16_t>{150, 600}, std::pair<int16_t, int16_t>{163, 601},
                                           std::pair<int16_t, int16_t>{153, 603}, std::pair<int16_t, int16_t>{156, 604},
                                           std::pair<int16_t, int16_t>{158, 605}, std::pair<int16_t, int16_t>{111, 606},
                                           std::pair<int16_t, int16_t>{159, 607}, std::pair<int16_t, int16_t>{160, 608},
                                           std::pair<int16_t, int16_t>{161, 609}),
                         [](const auto &info) { return std::to_string(info.param.second); });

} // namespace
