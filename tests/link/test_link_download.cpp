// Program requests on line against the exchange simulator: a long reply in
// chunks of any size, the acknowledgements, and what the faults of the
// exchange leave behind: the outcome, the message, and the table as it was.
#include "linkfixture.h"

#include "transfer/fieldcodec.h"

#include <functional>

using namespace dravin;
using namespace dravin::test;

namespace {

constexpr int16_t kStationSettings = 54;   // table 300: 100 records, 50 frames

class Download : public LinkFixture {
protected:
    void SetUp() override
    {
        LinkFixture::SetUp();
        if (HasFatalFailure())
            return;
        goOnLine();
        ASSERT_TRUE(onLine()) << lastMessage().toStdString();
        sim.clearTraffic();
        dialogs->messages.clear();
        // What table 300 holds before the request.
        st->ProgramDb->execute(QStringLiteral("INSERT INTO [300] (port_no, f1) VALUES (999, 1)"));
    }

    sim::Fault fault(sim::FaultKind kind, int frame, int value = sim::Fault::kDefaultValue) const
    {
        sim::Fault f;
        f.kind = kind;
        f.msgId = kStationSettings;
        f.frame = frame;
        f.value = value;
        return f;
    }

    bool unchanged()
    {
        const auto r = rows(QStringLiteral("300"));
        return r.size() == 1 && r[0][0].toInt() == 999;
    }
};

TEST_F(Download, WorkWaitingForAPauseRunsOnceAtTheFirstBytesOfAReply)
{
    link::LinkContext &ctx = link::linkContext();
    const qint64 sleptBefore = clock->sleptMs();
    int runs = 0;
    qint64 sleptAtRun = -1;
    QByteArray lastReceivedAtRun;
    ctx.duringNextPause = [&] {
        ++runs;
        sleptAtRun = clock->sleptMs();
        if (!sim.received().isEmpty())
            lastReceivedAtRun = sim.received().last().message;
    };
    EXPECT_TRUE(link::RequestMmcData(kStationSettings, 255, QString()));
    EXPECT_EQ(runs, 1);
    // After the request went out, before its reply was acknowledged, and
    // before the pause at the reply was taken.
    ASSERT_FALSE(lastReceivedAtRun.isEmpty());
    EXPECT_EQ(sim::messageId(lastReceivedAtRun), kStationSettings);
    EXPECT_NE(sim::byteAt(lastReceivedAtRun, 7), 0xE1);
    EXPECT_EQ(sleptAtRun, sleptBefore);
    EXPECT_GT(clock->sleptMs(), sleptBefore);
    EXPECT_FALSE(ctx.duringNextPause);
    EXPECT_EQ(rows(QStringLiteral("300")).size(), 100);

    // Once run, it is gone: the next reply's pause runs nothing.
    EXPECT_TRUE(link::RequestMmcData(kStationSettings, 255, QString()));
    EXPECT_EQ(runs, 1);
}

TEST_F(Download, AReplyInChunksIsAcknowledgedEvery24FramesAndStored)
{
    sim.addFault(fault(sim::FaultKind::Split, sim::Fault::kAllFrames, 0));
    // The frame the simulator had last written when each acknowledgement came.
    int lastFrame = 0;
    QList<int> ackedAfter;
    QObject::connect(&sim, &sim::ExchangeSimulator::messageSent, &sim,
                     [&](int, const QByteArray &m) { lastFrame = sim::messageSequence(m); });
    QObject::connect(&sim, &sim::ExchangeSimulator::messageReceived, &sim, [&](int, const QByteArray &m) {
        if (sim::byteAt(m, 7) == 0xE1 && sim::messageId(m) == kStationSettings)
            ackedAfter << lastFrame;
    });

    EXPECT_TRUE(link::RequestMmcData(kStationSettings, 255, QString()));
    EXPECT_EQ(st->LinkState, 1);
    EXPECT_EQ(st->RxFrameCount, 50);
    // The last acknowledgement is read by the exchange after the request has
    // returned.
    WaitFor([&] { return ackedAfter.size() >= 3; }, 2000);
    EXPECT_EQ(ackedAfter, (QList<int>{24, 48, 50}));
    EXPECT_EQ(intRows(QStringLiteral("300")), storedRows(kStationSettings));
    EXPECT_TRUE(dialogs->messages.isEmpty());
    EXPECT_LE(link::linkContext().lan().pendingBytes(), 79);
}

struct FaultCase {
    const char *name;
    sim::FaultKind kind;
    int frame;
    int value;
    int linkState;
    int prompt;   // 0: no message
    int second;
    int title;
    bool stored;
};
// Test names carry the case's name, not the bytes of the case.
void PrintTo(const FaultCase &c, std::ostream *os) { *os << c.name; }

class DownloadFault : public Download, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(DownloadFault, EndsWithItsStateAndKeepsTheTable)
{
    const FaultCase c = GetParam();
    sim.addFault(fault(c.kind, c.frame, c.value));
    EXPECT_EQ(link::RequestMmcData(kStationSettings, 255, QString()), c.linkState == 1);
    EXPECT_EQ(st->LinkState, c.linkState);
    if (c.prompt == 0) {
        EXPECT_TRUE(dialogs->messages.isEmpty()) << lastMessage().toStdString();
    } else {
        ASSERT_EQ(dialogs->messages.size(), 1);
        const QString expected = c.second ? text(c.prompt) + QLatin1Char('\n') + text(c.second) : text(c.prompt);
        EXPECT_EQ(dialogs->messages[0].text, expected);
        EXPECT_EQ(dialogs->messages[0].title, text(c.title));
    }
    if (c.kind == sim::FaultKind::Logout || c.kind == sim::FaultKind::Close) {
        // The exchange took the tool off line, or the link was lost; the work
        // database went with it.
        EXPECT_FALSE(st->OnLine);
        ASSERT_FALSE(mainWindow.modes.isEmpty());
        EXPECT_EQ(mainWindow.modes.last(), app::ModeFileClosed);
        return;
    }
    if (c.stored)
        EXPECT_EQ(intRows(QStringLiteral("300")), storedRows(kStationSettings));
    else
        EXPECT_TRUE(unchanged());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DownloadFault,
    ::testing::Values(
        // A lost frame: the rest is out of sequence, the reply timer ends it.
        FaultCase{"Dropped", sim::FaultKind::Drop, 30, -1, 0, 2309, 0, 2308, false},
        FaultCase{"WrongId", sim::FaultKind::WrongId, 7, -1, 0, 2309, 0, 2308, false},
        FaultCase{"Reordered", sim::FaultKind::Reorder, 5, -1, 0, 2309, 0, 2308, false},
        // A data length the frame cannot hold is not read.
        FaultCase{"DataLength200", sim::FaultKind::OverLength, 3, 200, 0, 2309, 0, 2308, false},
        FaultCase{"NoData", sim::FaultKind::NoData, 1, -1, 4, 0, 0, 0, false},
        FaultCase{"Refused", sim::FaultKind::Refuse, 1, -1, 2, 0, 0, 0, false},
        FaultCase{"Busy", sim::FaultKind::Busy, 1, -1, 6, 0, 0, 0, false},
        FaultCase{"Closed", sim::FaultKind::Close, 10, -1, 5, 2227, 9191, 2228, false},
        FaultCase{"LogoutNotice", sim::FaultKind::Logout, 10, -1, 3, 2279, 0, 2280, false},
        // A frame sent twice: the copy is skipped.
        FaultCase{"Duplicated", sim::FaultKind::Duplicate, 5, -1, 1, 0, 0, 0, true}),
    [](const ::testing::TestParamInfo<FaultCase> &info) { return std::string(info.param.name); });

// A reply the file refuses (a record its table does not take, here through
// a rule another program added; a field its table has no column for) is
// said in the refusal's words, naming the table, and in no other: every
// message shown is checked, none says the exchange did not answer.  The
// table keeps its rows.  A later request that the exchange leaves
// unanswered says so again, not the refusal before it.
TEST_F(Download, AReplyTheFileRefusesIsSaidInItsOwnWordsAlone)
{
    struct Case {
        const char *name;
        int refusal;
        std::function<void(db::Database &)> change;
    };
    const Case cases[] = {
        {"a rule refuses its records", 32360,
         [](db::Database &file) {
             file.execute(QStringLiteral("CREATE TRIGGER other_rule BEFORE INSERT ON [300] "
                                         "BEGIN SELECT RAISE(ABORT, 'not here'); END"));
         }},
        {"no column for its fields", 32298,
         [](db::Database &file) {
             RebuildTable(file, QStringLiteral("300"), [](db::TableDef &t) { t.fields.resize(3); });
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        st->ProgramDb->execute(QStringLiteral("DROP TRIGGER IF EXISTS other_rule"));
        c.change(*st->ProgramDb);
        dialogs->messages.clear();
        EXPECT_FALSE(link::RequestMmcData(kStationSettings, 255, QString()));
        EXPECT_EQ(st->LinkState, 0);
        QStringList shown;
        for (const auto &m : dialogs->messages)
            shown << m.title + QStringLiteral(": ") + m.text;
        EXPECT_EQ(shown, QStringList{text(2228) + QStringLiteral(": ") + text(c.refusal).arg(QStringLiteral("300"))});
        EXPECT_TRUE(link::ReplyRefusedByFile());
        const auto r = rows(QStringLiteral("300"));
        ASSERT_EQ(r.size(), 1);
        EXPECT_EQ(r[0][0].toInt(), 999);
    }
    // The exchange leaves the next request unanswered: that is what is said.
    st->ProgramDb->execute(QStringLiteral("DROP TRIGGER IF EXISTS other_rule"));
    sim.addFault(fault(sim::FaultKind::Drop, 30));
    dialogs->messages.clear();
    EXPECT_FALSE(link::RequestMmcData(kStationSettings, 255, QString()));
    EXPECT_FALSE(link::ReplyRefusedByFile());
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_EQ(dialogs->messages[0].text, text(2309));
}

TEST_F(Download, AReplyAfterItsRequestGaveUpIsNotStored)
{
    // Message 144 (table 999) in one frame, which comes 300 ms late: the
    // reply timer has given up on it by then.
    st->ProgramDb->execute(QStringLiteral("DELETE FROM [999]"));
    st->ProgramDb->execute(QStringLiteral("INSERT INTO [999] VALUES (9, 9, 9)"));
    sim::Fault late;
    late.kind = sim::FaultKind::Silence;
    late.msgId = 144;
    late.value = 300;
    sim.addFault(late);
    EXPECT_FALSE(link::RequestMmcData(144, 255, QString()));
    EXPECT_EQ(st->LinkState, 0);
    ASSERT_TRUE(WaitFor([&] { return !sim.sent().isEmpty(); }, 3000));
    WaitFor([] { return false; }, 100);
    const auto r = rows(QStringLiteral("999"));
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0][0].toInt(), 9);
}

TEST_F(Download, NoSecondTransactionStartsInsideAWait)
{
    bool nested = true;
    bool asked = false;
    QObject::connect(&sim, &sim::ExchangeSimulator::messageSent, &sim, [&](int, const QByteArray &m) {
        if (!asked && sim::messageSequence(m) == 10) {
            asked = true;
            nested = link::RequestMmcData(144, 255, QString());
        }
    });
    EXPECT_TRUE(link::RequestMmcData(kStationSettings, 255, QString()));
    EXPECT_TRUE(asked);
    EXPECT_FALSE(nested);
    EXPECT_EQ(intRows(QStringLiteral("300")), storedRows(kStationSettings));
    EXPECT_EQ(requestIds(), QList<int>{kStationSettings});
}

TEST_F(Download, ADumpRequestCarriesTheAddress)
{
    st->DbVersion = 300;
    link::RequestMmcData(237, 255, QStringLiteral("00001000"));
    EXPECT_EQ(st->LinkState, 4);   // the simulator has no dump pages
    QList<QByteArray> sent;
    for (const auto &t : sim.received())
        if (sim::messageId(t.message) == 237)
            sent << t.message;
    ASSERT_EQ(sent.size(), 1);
    const QByteArray m = sent[0];
    EXPECT_EQ(m.left(8), QByteArray::fromHex("01edfff00001" "08ef"));
    EXPECT_EQ(m.mid(8, 8), QByteArray("00001000"));
    EXPECT_EQ(m.mid(16), QByteArray(64, char(0xFF)));
}

TEST_F(Download, ARequestOnAClosedLinkIsALostLink)
{
    link::CloseLink();
    EXPECT_FALSE(link::RequestMmcData(kStationSettings, 255, QString()));
    EXPECT_EQ(st->LinkState, 5);
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_EQ(dialogs->messages[0].icon, dialogs::Icon::Warning);
    // The lost link takes the tool off line.
    EXPECT_FALSE(st->OnLine);
    ASSERT_FALSE(mainWindow.modes.isEmpty());
    EXPECT_EQ(mainWindow.modes.last(), app::ModeFileClosed);
}

} // namespace
