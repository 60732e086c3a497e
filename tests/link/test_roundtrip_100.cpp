// Programs 100-199 go to the exchange and come back: each table of the range
// that the sheets save is filled from the populated site, uploaded to the
// simulator, emptied and downloaded again with equal rows.
#include "linkfixture.h"
#include "programs/golden.h"

using namespace dravin;
using namespace dravin::test;

namespace {

class Range100RoundTrip : public LinkFixture, public ::testing::WithParamInterface<std::pair<int16_t, int16_t>> {};

TEST_P(Range100RoundTrip, UploadThenDownloadGivesTheSameRows)
{
    goOnLine();
    ASSERT_TRUE(onLine()) << lastMessage().toStdString();
    const QString table = QString::number(GetParam().second);
    st->ProgramDb->execute(QStringLiteral("DELETE FROM [") + table + QLatin1Char(']'));
    LoadSiteRows(*st->ProgramDb, sourceDir() + QStringLiteral("/tests/programs/roundtrip_100.dbt"), {table});
    expectRoundTrip(GetParam().first, table);
}

INSTANTIATE_TEST_SUITE_P(
    Range100, Range100RoundTrip,
    ::testing::Values(std::pair<int16_t, int16_t>{1, 100}, std::pair<int16_t, int16_t>{2, 101},
                      std::pair<int16_t, int16_t>{3, 102}, std::pair<int16_t, int16_t>{4, 1021},
                      std::pair<int16_t, int16_t>{5, 1022}, std::pair<int16_t, int16_t>{6, 105},
                      std::pair<int16_t, int16_t>{7, 103}, std::pair<int16_t, int16_t>{8, 1031},
                      std::pair<int16_t, int16_t>{9, 104}, std::pair<int16_t, int16_t>{13, 109},
                      std::pair<int16_t, int16_t>{14, 110}, std::pair<int16_t, int16_t>{17, 111},
                      std::pair<int16_t, int16_t>{19, 112}, std::pair<int16_t, int16_t>{20, 114},
                      std::pair<int16_t, int16_t>{21, 115}, std::pair<int16_t, int16_t>{22, 1151},
                      std::pair<int16_t, int16_t>{24, 117}, std::pair<int16_t, int16_t>{25, 118},
                      std::pair<int16_t, int16_t>{26, 119}, std::pair<int16_t, int16_t>{27, 120},
                      std::pair<int16_t, int16_t>{28, 121}, std::pair<int16_t, int16_t>{29, 122},
                      std::pair<int16_t, int16_t>{30, 125}),
    [](const auto &info) { return std::to_string(info.param.second); });

} // namespace
