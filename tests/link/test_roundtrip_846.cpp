// The tables of the sheets of programs 846-849 and their sub-programs go to
// the exchange and come back equal: the populated site's rows are uploaded
// to the simulator, the table emptied and downloaded again.
#include "linkfixture.h"
#include "programs/golden.h"

using namespace dravin;
using namespace dravin::test;

namespace {

class Range846RoundTrip : public LinkFixture, public ::testing::WithParamInterface<std::pair<int16_t, int16_t>> {};

TEST_P(Range846RoundTrip, UploadThenDownloadGivesTheSameRows)
{
    goOnLine();
    ASSERT_TRUE(onLine()) << lastMessage().toStdString();
    const QString table = QString::number(GetParam().second);
    st->ProgramDb->execute(QStringLiteral("DELETE FROM [") + table + QLatin1Char(']'));
    LoadSiteRows(*st->ProgramDb, sourceDir() + QStringLiteral("/tests/programs/roundtrip_846.dbt"), {table});
    const auto before = rows(table);
    ASSERT_FALSE(before.isEmpty());
    expectRoundTrip(GetParam().first, table);
    EXPECT_EQ(rows(table), before);
}

INSTANTIATE_TEST_SUITE_P(Range846, Range846RoundTrip,
                         ::testing::Values(std::pair<int16_t, int16_t>{285, 846}, std::pair<int16_t, int16_t>{286, 847},
                                           std::pair<int16_t, int16_t>{287, 8471}, std::pair<int16_t, int16_t>{288, 848},
                                           std::pair<int16_t, int16_t>{289, 8480}, std::pair<int16_t, int16_t>{290, 849}),
                         [](const auto &info) { return std::to_string(info.param.second); });

} // namespace
