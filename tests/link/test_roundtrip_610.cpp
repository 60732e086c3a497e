// Programs 610-616: the populated site's rows of each table go to the
// exchange and come back equal.
#include "linkfixture.h"
#include "programs/golden.h"

using namespace dravin;
using namespace dravin::test;

namespace {

class Range610RoundTrip : public LinkFixture, public ::testing::WithParamInterface<std::pair<int16_t, int16_t>> {};

TEST_P(Range610RoundTrip, UploadThenDownloadGivesTheSameRows)
{
    goOnLine();
    ASSERT_TRUE(onLine()) << lastMessage().toStdString();
    const QString table = QString::number(GetParam().second);
    st->ProgramDb->execute(QStringLiteral("DELETE FROM [") + table + QLatin1Char(']'));
    LoadSiteRows(*st->ProgramDb, sourceDir() + QStringLiteral("/tests/programs/roundtrip_610.dbt"), {table});
    // The link carries an unset value as the field's unset code, not as Null.
    const QMap<QString, QString> unset{{QStringLiteral("610"), QStringLiteral("value = 255")},
                                       {QStringLiteral("611"), QStringLiteral("code = 255")},
                                       {QStringLiteral("612"), QStringLiteral("code = 255")},
                                       {QStringLiteral("614"), QStringLiteral("value = -32768")},
                                       {QStringLiteral("616"), QStringLiteral("dest = -32768")}};
    if (unset.contains(table)) {
        const QString field = unset.value(table).section(u' ', 0, 0);
        st->ProgramDb->execute(QStringLiteral("UPDATE [%1] SET %2 WHERE %3 IS NULL").arg(table, unset.value(table), field));
    }
    expectRoundTrip(GetParam().first, table);
}

INSTANTIATE_TEST_SUITE_P(Range610, Range610RoundTrip,
                         ::testing::Values(std::pair<int16_t, int16_t>{162, 610}, std::pair<int16_t, int16_t>{164, 611},
                                           std::pair<int16_t, int16_t>{165, 612}, std::pair<int16_t, int16_t>{166, 614},
                                           std::pair<int16_t, int16_t>{167, 615}, std::pair<int16_t, int16_t>{168, 616}),
                         [](const auto &info) { return std::to_string(info.param.second); });

} // namespace
