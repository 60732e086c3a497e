// Programs 701-719: the populated site's rows of each table go to the
// exchange and come back equal, and the link log never shows the
// authorisation codes and PINs they carry.
#include "linkfixture.h"
#include "programs/golden.h"

#include "link/commlog.h"
#include "link/serialframe.h"

using namespace dravin;
using namespace dravin::test;

namespace {

class Range700RoundTrip : public LinkFixture, public ::testing::WithParamInterface<std::pair<int16_t, int16_t>> {};

TEST_P(Range700RoundTrip, UploadThenDownloadGivesTheSameRows)
{
    goOnLine();
    ASSERT_TRUE(onLine()) << lastMessage().toStdString();
    const QString table = QString::number(GetParam().second);
    st->ProgramDb->execute(QStringLiteral("DELETE FROM [") + table + QLatin1Char(']'));
    LoadSiteRows(*st->ProgramDb, sourceDir() + QStringLiteral("/tests/programs/roundtrip_700.dbt"), {table});
    expectRoundTrip(GetParam().first, table);
}

INSTANTIATE_TEST_SUITE_P(
    Range700, Range700RoundTrip,
    ::testing::Values(std::pair<int16_t, int16_t>{169, 701}, std::pair<int16_t, int16_t>{170, 702},
                      std::pair<int16_t, int16_t>{171, 703}, std::pair<int16_t, int16_t>{172, 704},
                      std::pair<int16_t, int16_t>{173, 705}, std::pair<int16_t, int16_t>{174, 707},
                      std::pair<int16_t, int16_t>{175, 708}, std::pair<int16_t, int16_t>{112, 709},
                      std::pair<int16_t, int16_t>{113, 7091}, std::pair<int16_t, int16_t>{114, 7092},
                      std::pair<int16_t, int16_t>{176, 710}, std::pair<int16_t, int16_t>{177, 711},
                      std::pair<int16_t, int16_t>{178, 712}, std::pair<int16_t, int16_t>{179, 713}, std::pair<int16_t, int16_t>{180, 7131},
                      std::pair<int16_t, int16_t>{182, 714}, std::pair<int16_t, int16_t>{183, 7141},
                      std::pair<int16_t, int16_t>{184, 715}, std::pair<int16_t, int16_t>{185, 716},
                      std::pair<int16_t, int16_t>{186, 717}, std::pair<int16_t, int16_t>{187, 718},
                      std::pair<int16_t, int16_t>{188, 719}),
    [](const auto &info) { return std::to_string(info.param.second); });

class Range700Log : public LinkFixture {};

// The records of the authorisation codes (707) and of the codes and PINs
// (716) are masked in the link log; those of the account codes (708) are not
// secret and are logged as they are.
TEST_F(Range700Log, AuthorisationCodesAndPinsAreMasked)
{
    struct Case {
        int16_t msgId;
        bool masked;
    };
    for (const Case c : {Case{174, true}, Case{185, true}, Case{175, false}, Case{176, false}}) {
        SCOPED_TRACE(c.msgId);
        EXPECT_EQ(link::IsPassCodeMessage(c.msgId), c.masked);
        QByteArray message = QByteArray::fromHex("01") + QByteArray(1, char(c.msgId)) +
                             QByteArray::fromHex("fff0000104ff") + QByteArray("4711") + QByteArray(68, char(0xFF));
        const QByteArray frame = link::MakeSerialFrame(message);
        const QByteArray logged = link::MaskedBlockForLog(frame);
        EXPECT_EQ(logged.contains("4711"), !c.masked);
        EXPECT_EQ(logged.size(), frame.size());
    }
}

} // namespace
