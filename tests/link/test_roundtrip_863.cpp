// The settings tables of 864 and 899 against the exchange simulator: each
// goes up and comes back equal; the Save of 864 on line drops the link after
// its upload when the change asks the exchange to restart and keeps it up
// otherwise; the Save of 750 on line sends 899 first.
#include "sheetonline.h"
#include "programs/golden.h"

#include "link/request.h"
#include "link/upload.h"

using namespace dravin;
using namespace dravin::test;

namespace {

constexpr int16_t kMsg864 = 250;
constexpr int16_t kMsg899 = 241;
constexpr int16_t kMsg750 = 82;

const QString kFixture = QStringLiteral("/tests/programs/roundtrip_863.dbt");

class Range863RoundTrip : public LinkFixture, public ::testing::WithParamInterface<std::pair<int16_t, int16_t>> {};

TEST_P(Range863RoundTrip, UploadThenDownloadGivesTheSameRows)
{
    goOnLine();
    ASSERT_TRUE(onLine()) << lastMessage().toStdString();
    const QString table = QString::number(GetParam().second);
    st->ProgramDb->execute(QStringLiteral("DELETE FROM [") + table + QLatin1Char(']'));
    LoadSiteRows(*st->ProgramDb, sourceDir() + kFixture, {table});
    const auto before = rows(table);
    expectRoundTrip(GetParam().first, table);
    EXPECT_EQ(rows(table), before);
}

INSTANTIATE_TEST_SUITE_P(Range863, Range863RoundTrip,
                         ::testing::Values(std::pair<int16_t, int16_t>{299, 863},
                                           std::pair<int16_t, int16_t>{kMsg864, 864},
                                           std::pair<int16_t, int16_t>{300, 867},
                                           std::pair<int16_t, int16_t>{301, 890},
                                           std::pair<int16_t, int16_t>{kMsg899, 899}),
                         [](const auto &info) { return std::to_string(info.param.second); });

// A program's sheet opened on line from the tree.
class SheetOnLine : public OnLineSheets {
protected:
    // The exchange holds the fixture's rows of `table`.
    void exchangeHolds(int16_t msgId, const QString &table, const QString &fixture = kFixture)
    {
        st->ProgramDb->execute(QStringLiteral("DELETE FROM [") + table + QLatin1Char(']'));
        LoadSiteRows(*st->ProgramDb, sourceDir() + fixture, {table});
        link::UploadMmcData(msgId, link::kPhaseSheetSave);
        ASSERT_EQ(st->LinkState, 1) << lastMessage().toStdString();
    }

    // The frames of a message that the tool sent (requests and uploads).
    QList<int> sentIds() const
    {
        QList<int> ids;
        for (const auto &t : sim.received())
            if (sim::byteAt(t.message, 3) == link::kPhaseSheetSave)
                if (ids.isEmpty() || ids.last() != sim::messageId(t.message))
                    ids << sim::messageId(t.message);
        return ids;
    }

    // Field 19 of the exchange's record of 864 (byte 20 of the record).
    int exchangeRestartFlag() const
    {
        const auto records = sim.store(kMsg864);
        if (records.isEmpty() || records.first().size() <= 20)
            return -1;
        return static_cast<uint8_t>(records.first().at(20));
    }
};

// One edit of the loaded sheet of 864, saved on line.
struct OnLineCase {
    const char *name;
    int row;
    const char *typed;
    bool restarts;
};

class Save864OnLine : public SheetOnLine, public ::testing::WithParamInterface<OnLineCase> {};

TEST_P(Save864OnLine, TheLinkFollowsTheRestartFlag)
{
    const OnLineCase &c = GetParam();
    exchangeHolds(kMsg864, QStringLiteral("864"));
    open(QStringLiteral("864"));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->grdForm.textMatrix(1, 1), QStringLiteral("10.1.2.3"));
    doc->grdForm.setTextMatrix(c.row, 1, QString::fromUtf8(c.typed));
    doc->setModified(true);
    dialogs->messages.clear();
    sim.clearTraffic();
    // A restart pending from another program's save does not count.
    st->SystemResetPending = true;
    const QString path = st->ProgramDb->path();

    EXPECT_TRUE(doc->Save()) << lastMessage().toStdString();
    EXPECT_TRUE(sentIds().contains(kMsg864));
    {
        // Dropping the link closes the file: it is read again from disk.
        auto file = db::Database::open(path);
        auto rs = file->openRecordset(QStringLiteral("SELECT f19 FROM [864]"));
        ASSERT_EQ(rs->recordCount(), 1);
        EXPECT_EQ(rs->value(0).toInt(), c.restarts ? 1 : 0);
    }
    EXPECT_EQ(exchangeRestartFlag(), c.restarts ? 1 : 0);
    EXPECT_EQ(st->OnLine, !c.restarts);
    EXPECT_FALSE(st->SystemResetPending);
    if (!c.restarts) {
        // Still on line: the exchange gives the saved record back.
        const auto saved = intRows(QStringLiteral("864"));
        st->ProgramDb->execute(QStringLiteral("DELETE FROM [864]"));
        ASSERT_TRUE(link::RequestMmcData(kMsg864, 255, QString())) << lastMessage().toStdString();
        EXPECT_EQ(intRows(QStringLiteral("864")), saved);
    }
}

const OnLineCase kOnLineCases[] = {
    {"GatewayChanged", 4, "10.9.9.9", true},
    {"PortChanged", 5, "5070", true},
    {"ServerSwitchedOff", 6, "Off", false},
};

INSTANTIATE_TEST_SUITE_P(Cases, Save864OnLine, ::testing::ValuesIn(kOnLineCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The Save of 750 on line sends the DECT information (899) before 750.
TEST_F(SheetOnLine, SavingTheSheetOf750SendsTheDectInformationFirst)
{
    exchangeHolds(kMsg899, QStringLiteral("899"));
    exchangeHolds(kMsg750, QStringLiteral("750"), QStringLiteral("/tests/programs/roundtrip_750.dbt"));
    open(QStringLiteral("750"));
    ASSERT_NE(doc, nullptr);
    doc->setModified(true);
    dialogs->messages.clear();
    sim.clearTraffic();
    EXPECT_TRUE(doc->Save()) << lastMessage().toStdString();
    const QList<int> ids = sentIds();
    ASSERT_TRUE(ids.contains(kMsg899));
    ASSERT_TRUE(ids.contains(kMsg750));
    EXPECT_LT(ids.indexOf(kMsg899), ids.indexOf(kMsg750));
    EXPECT_TRUE(st->OnLine);
}

} // namespace
