// Programs 400-419: the populated site's rows of each table go to the
// exchange and come back equal.  409 is the exchange's own summary and is
// never sent.
#include "linkfixture.h"
#include "programs/golden.h"

using namespace dravin;
using namespace dravin::test;

namespace {

class Range400RoundTrip : public LinkFixture, public ::testing::WithParamInterface<std::pair<int16_t, int16_t>> {};

TEST_P(Range400RoundTrip, UploadThenDownloadGivesTheSameRows)
{
    goOnLine();
    ASSERT_TRUE(onLine()) << lastMessage().toStdString();
    const QString table = QString::number(GetParam().second);
    st->ProgramDb->execute(QStringLiteral("DELETE FROM [") + table + QLatin1Char(']'));
    LoadSiteRows(*st->ProgramDb, sourceDir() + QStringLiteral("/tests/programs/roundtrip_400.dbt"), {table});
    expectRoundTrip(GetParam().first, table);
}

INSTANTIATE_TEST_SUITE_P(Range400, Range400RoundTrip,
                         ::testing::Values(std::pair<int16_t, int16_t>{78, 400}, std::pair<int16_t, int16_t>{79, 401},
                                           std::pair<int16_t, int16_t>{80, 402}, std::pair<int16_t, int16_t>{81, 403},
                                           std::pair<int16_t, int16_t>{83, 404}, std::pair<int16_t, int16_t>{84, 405},
                                           std::pair<int16_t, int16_t>{85, 406}, std::pair<int16_t, int16_t>{86, 407},
                                           std::pair<int16_t, int16_t>{87, 408}, std::pair<int16_t, int16_t>{91, 410},
                                           std::pair<int16_t, int16_t>{57, 411}, std::pair<int16_t, int16_t>{92, 412},
                                           std::pair<int16_t, int16_t>{93, 413}, std::pair<int16_t, int16_t>{94, 414},
                                           std::pair<int16_t, int16_t>{97, 415}, std::pair<int16_t, int16_t>{62, 416},
                                           std::pair<int16_t, int16_t>{98, 417}, std::pair<int16_t, int16_t>{99, 418},
                                           std::pair<int16_t, int16_t>{100, 419}),
                         [](const auto &info) { return std::to_string(info.param.second); });

} // namespace
