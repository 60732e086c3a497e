// Programs 730-749: the populated site's rows of each table go to the
// exchange and come back equal.
#include "linkfixture.h"
#include "programs/golden.h"

using namespace dravin;
using namespace dravin::test;

namespace {

class Range730RoundTrip : public LinkFixture, public ::testing::WithParamInterface<std::pair<int16_t, int16_t>> {};

TEST_P(Range730RoundTrip, UploadThenDownloadGivesTheSameRows)
{
    goOnLine();
    ASSERT_TRUE(onLine()) << lastMessage().toStdString();
    const QString table = QString::number(GetParam().second);
    st->ProgramDb->execute(QStringLiteral("DELETE FROM [") + table + QLatin1Char(']'));
    LoadSiteRows(*st->ProgramDb, sourceDir() + QStringLiteral("/tests/programs/roundtrip_730.dbt"), {table});
    // The link carries an unset value as the field's unset code, not as Null.
    const QMultiMap<QString, QString> unset{{QStringLiteral("730"), QStringLiteral("entry_value = 255")},
                                            {QStringLiteral("731"), QStringLiteral("cabinet_no = 255")},
                                            {QStringLiteral("732"), QStringLiteral("entry_value = -32768")},
                                            {QStringLiteral("732"), QStringLiteral("entry_kind = 255")},
                                            {QStringLiteral("734"), QStringLiteral("value_4 = 255")},
                                            {QStringLiteral("736"), QStringLiteral("choice_no = 255")},
                                            {QStringLiteral("737"), QStringLiteral("level_2 = 0")},
                                            {QStringLiteral("735"), QStringLiteral("value_2 = 255")},
                                            {QStringLiteral("741"), QStringLiteral("code = 255")},
                                            {QStringLiteral("743"), QStringLiteral("station_port_1 = -32768")},
                                            {QStringLiteral("743"), QStringLiteral("code = 255")},
                                            {QStringLiteral("744"), QStringLiteral("code_4 = 255")},
                                            {QStringLiteral("747"), QStringLiteral("value = 255")},
                                            {QStringLiteral("748"), QStringLiteral("number = 255")},
                                            {QStringLiteral("749"), QStringLiteral("code = 255")}};
    QStringList sets = unset.values(table);
    if (table == QLatin1String("733"))
        for (int k = 1; k <= 25; ++k)
            sets << QStringLiteral("value_%1 = %2").arg(k).arg(k == 11 || k == 14 || k == 17 || k == 20 ? -32768 : 255);
    for (const QString &set : sets) {
        const QString field = set.section(u' ', 0, 0);
        st->ProgramDb->execute(QStringLiteral("UPDATE [%1] SET %2 WHERE %3 IS NULL").arg(table, set, field));
    }
    expectRoundTrip(GetParam().first, table);
}

INSTANTIATE_TEST_SUITE_P(Range730, Range730RoundTrip,
                         ::testing::Values(std::pair<int16_t, int16_t>{196, 730}, std::pair<int16_t, int16_t>{197, 731}, std::pair<int16_t, int16_t>{198, 732},
                                           std::pair<int16_t, int16_t>{199, 733},
                                           std::pair<int16_t, int16_t>{200, 734},
                                           std::pair<int16_t, int16_t>{201, 735}, std::pair<int16_t, int16_t>{202, 736},
                                           std::pair<int16_t, int16_t>{203, 737}, std::pair<int16_t, int16_t>{204, 740},
                                           std::pair<int16_t, int16_t>{205, 741},
                                           std::pair<int16_t, int16_t>{206, 743}, std::pair<int16_t, int16_t>{207, 744},
                                           std::pair<int16_t, int16_t>{208, 745}, std::pair<int16_t, int16_t>{209, 746},
                                           std::pair<int16_t, int16_t>{210, 747}, std::pair<int16_t, int16_t>{211, 748},
                                           std::pair<int16_t, int16_t>{212, 749}),
                         [](const auto &info) { return std::to_string(info.param.second); });

} // namespace
