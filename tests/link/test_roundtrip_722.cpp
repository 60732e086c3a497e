// The tables of the key, tenant option, translation and rate sheets go to
// the exchange and come back equal: the populated site's rows are uploaded
// to the simulator, the table emptied and downloaded again.  The card
// versions (727) are only ever downloaded, never sent.  The option lists
// (7261) carry one- and two-character texts among their bytes.
#include "linkfixture.h"
#include "programs/golden.h"

#include "link/upload.h"

using namespace dravin;
using namespace dravin::test;

namespace {

class Range720RoundTrip : public LinkFixture, public ::testing::WithParamInterface<std::pair<int16_t, int16_t>> {};

TEST_P(Range720RoundTrip, UploadThenDownloadGivesTheSameRows)
{
    goOnLine();
    ASSERT_TRUE(onLine()) << lastMessage().toStdString();
    const QString table = QString::number(GetParam().second);
    st->ProgramDb->execute(QStringLiteral("DELETE FROM [") + table + QLatin1Char(']'));
    LoadSiteRows(*st->ProgramDb, sourceDir() + QStringLiteral("/tests/programs/roundtrip_722.dbt"), {table});
    const auto before = rows(table);
    expectRoundTrip(GetParam().first, table);
    // The texts too (the numbers were compared above).
    EXPECT_EQ(rows(table), before);
}

INSTANTIATE_TEST_SUITE_P(Range720, Range720RoundTrip,
                         ::testing::Values(std::pair<int16_t, int16_t>{189, 722}, std::pair<int16_t, int16_t>{117, 723},
                                           std::pair<int16_t, int16_t>{190, 725}, std::pair<int16_t, int16_t>{191, 726},
                                           std::pair<int16_t, int16_t>{192, 7261}, std::pair<int16_t, int16_t>{194, 728},
                                           std::pair<int16_t, int16_t>{195, 729}),
                         [](const auto &info) { return std::to_string(info.param.second); });

} // namespace
