// Programs 420-437: the populated site's rows of each table go to the
// exchange and come back equal.
#include "linkfixture.h"
#include "programs/golden.h"

using namespace dravin;
using namespace dravin::test;

namespace {

class Range420RoundTrip : public LinkFixture, public ::testing::WithParamInterface<std::pair<int16_t, int16_t>> {};

TEST_P(Range420RoundTrip, UploadThenDownloadGivesTheSameRows)
{
    goOnLine();
    ASSERT_TRUE(onLine()) << lastMessage().toStdString();
    const QString table = QString::number(GetParam().second);
    st->ProgramDb->execute(QStringLiteral("DELETE FROM [") + table + QLatin1Char(']'));
    LoadSiteRows(*st->ProgramDb, sourceDir() + QStringLiteral("/tests/programs/roundtrip_420.dbt"), {table});
    expectRoundTrip(GetParam().first, table);
}

INSTANTIATE_TEST_SUITE_P(
    Range420, Range420RoundTrip,
    ::testing::Values(std::pair<int16_t, int16_t>{101, 420}, std::pair<int16_t, int16_t>{102, 421},
                      std::pair<int16_t, int16_t>{104, 422}, std::pair<int16_t, int16_t>{105, 424},
                      std::pair<int16_t, int16_t>{106, 425}, std::pair<int16_t, int16_t>{71, 4251},
                      std::pair<int16_t, int16_t>{107, 426}, std::pair<int16_t, int16_t>{109, 427},
                      std::pair<int16_t, int16_t>{110, 428}, std::pair<int16_t, int16_t>{115, 429},
                      std::pair<int16_t, int16_t>{116, 430}, std::pair<int16_t, int16_t>{119, 431},
                      std::pair<int16_t, int16_t>{123, 4331}, std::pair<int16_t, int16_t>{124, 434},
                      std::pair<int16_t, int16_t>{125, 435}, std::pair<int16_t, int16_t>{126, 436},
                      std::pair<int16_t, int16_t>{127, 437}),
    [](const auto &info) { return std::to_string(info.param.second); });

} // namespace
