// The tables of the sheets of programs 750-765 go to the exchange and come
// back equal: the populated site's rows are uploaded to the simulator, the
// table emptied and downloaded again.
#include "linkfixture.h"
#include "programs/golden.h"

#include "link/upload.h"

using namespace dravin;
using namespace dravin::test;

namespace {

class Range750RoundTrip : public LinkFixture, public ::testing::WithParamInterface<std::pair<int16_t, int16_t>> {};

TEST_P(Range750RoundTrip, UploadThenDownloadGivesTheSameRows)
{
    goOnLine();
    ASSERT_TRUE(onLine()) << lastMessage().toStdString();
    const QString table = QString::number(GetParam().second);
    st->ProgramDb->execute(QStringLiteral("DELETE FROM [") + table + QLatin1Char(']'));
    LoadSiteRows(*st->ProgramDb, sourceDir() + QStringLiteral("/tests/programs/roundtrip_750.dbt"), {table});
    const auto before = rows(table);
    expectRoundTrip(GetParam().first, table);
    EXPECT_EQ(rows(table), before);
}

INSTANTIATE_TEST_SUITE_P(Range750, Range750RoundTrip,
                         ::testing::Values(std::pair<int16_t, int16_t>{82, 750}, std::pair<int16_t, int16_t>{213, 751},
                                           std::pair<int16_t, int16_t>{214, 7511},
                                           std::pair<int16_t, int16_t>{215, 752},
                                           std::pair<int16_t, int16_t>{216, 753}, std::pair<int16_t, int16_t>{217, 7531},
                                           std::pair<int16_t, int16_t>{218, 754}, std::pair<int16_t, int16_t>{219, 755},
                                           std::pair<int16_t, int16_t>{220, 756},
                                           std::pair<int16_t, int16_t>{221, 757}, std::pair<int16_t, int16_t>{222, 759},
                                           std::pair<int16_t, int16_t>{223, 760},
                                           std::pair<int16_t, int16_t>{224, 761}, std::pair<int16_t, int16_t>{225, 762},
                                           std::pair<int16_t, int16_t>{226, 763},
                                           std::pair<int16_t, int16_t>{227, 764},
                                           std::pair<int16_t, int16_t>{230, 765}),
                         [](const auto &info) { return std::to_string(info.param.second); });

} // namespace
