// Programs 840, 841, 8411, 844, 845 and 8455: the populated site's rows of each table go to
// the exchange and come back equal.  The exchange keeps no Null: an unset
// byte travels as 255, so the fixture's Null bytes are made 255 first (840's two texts
// stay as they are).
#include "linkfixture.h"
#include "programs/golden.h"

using namespace dravin;
using namespace dravin::test;

namespace {

class Range840RoundTrip : public LinkFixture, public ::testing::WithParamInterface<std::pair<int16_t, int16_t>> {};

TEST_P(Range840RoundTrip, UploadThenDownloadGivesTheSameRows)
{
    goOnLine();
    ASSERT_TRUE(onLine()) << lastMessage().toStdString();
    const QString table = QString::number(GetParam().second);
    st->ProgramDb->execute(QStringLiteral("DELETE FROM [") + table + QLatin1Char(']'));
    LoadSiteRows(*st->ProgramDb, sourceDir() + QStringLiteral("/tests/programs/roundtrip_840.dbt"), {table});
    const QStringList fields = st->ProgramDb->openRecordset(QStringLiteral("SELECT * FROM [") + table + QLatin1Char(']'))
                                   ->fieldNames();
    for (const QString &f : fields)
        if (table != QLatin1String("840") || (f != QLatin1String("f11") && f != QLatin1String("f12")))
            st->ProgramDb->execute(QStringLiteral("UPDATE [%1] SET %2 = 255 WHERE %2 IS NULL").arg(table, f));
    expectRoundTrip(GetParam().first, table);
}

INSTANTIATE_TEST_SUITE_P(Range840, Range840RoundTrip,
                         ::testing::Values(std::pair<int16_t, int16_t>{279, 840}, std::pair<int16_t, int16_t>{280, 841},
                                           std::pair<int16_t, int16_t>{282, 844},
                                           std::pair<int16_t, int16_t>{281, 8411}, std::pair<int16_t, int16_t>{283, 845},
                                           std::pair<int16_t, int16_t>{284, 8455}),
                         [](const auto &info) { return std::to_string(info.param.second); });

} // namespace
