// A request succeeds only when its reply arrived: the exchange's log-out
// notice ends a request as a failure, the notice that another PC holds the
// exchange ends it at once and says so, a system frame that answers nothing
// is skipped inside a reply, and a closed connection takes the tool off
// line.  Each case against the simulator ends with its state, its message
// and the tables as they were.
#include "linkfixture.h"

#include "link/linksystem.h"

using namespace dravin;
using namespace dravin::test;

namespace {

constexpr int16_t kStationSettings = 54;   // table 300: 100 records, 50 frames

struct ReplyCase {
    const char *name;
    // Where the fault hits: a start-up message during the log-in's
    // downloads, or message 54 requested on line.
    bool duringStartup;
    sim::FaultKind kind;
    int frame;
    int value;
    int linkState;
    int prompt;   // 0: no message
    int second;
    int title;
    bool onLineAfter;
    bool stored;   // table 300 holds the reply
};
void PrintTo(const ReplyCase &c, std::ostream *os) { *os << c.name; }

class Replies : public LinkFixture, public ::testing::WithParamInterface<ReplyCase> {
protected:
    bool table300Is999Only()
    {
        const auto r = rows(QStringLiteral("300"));
        return r.size() == 1 && r[0][0].toInt() == 999;
    }
};

TEST_P(Replies, EndWithTheirStateAndMessage)
{
    const ReplyCase c = GetParam();
    sim::Fault fault;
    fault.kind = c.kind;
    fault.frame = c.frame;
    fault.value = c.value;

    if (c.duringStartup) {
        // SUPER, newer variant: message 141 follows the log-in.
        fault.msgId = 141;
        sim.setStore(141, {QByteArray(4, char(1))});
        sim.addFault(fault);
        ASSERT_TRUE(link::onLineServices().createDbFromTemplate(link::WorkDbPath()));
        EXPECT_EQ(link::ConnectToSystem(), c.onLineAfter);
        EXPECT_EQ(st->LinkState, c.linkState);
        EXPECT_FALSE(link::linkContext().lan().IsConnected());
        // Nothing but the log-in's own record came in.
        EXPECT_TRUE(rows(QStringLiteral("999")).isEmpty());
    } else {
        goOnLine();
        ASSERT_TRUE(onLine()) << lastMessage().toStdString();
        dialogs->messages.clear();
        st->ProgramDb->execute(QStringLiteral("INSERT INTO [300] (port_no, f1) VALUES (999, 1)"));
        fault.msgId = kStationSettings;
        sim.addFault(fault);
        const qint64 before = clock->now();
        EXPECT_EQ(link::RequestMmcData(kStationSettings, 255, QString()), c.linkState == 1);
        EXPECT_EQ(st->LinkState, c.linkState);
        // The exchange's answer ends the wait, not the reply timer.
        EXPECT_LT(clock->now() - before, link::kReplyWaitLanMs);
        EXPECT_EQ(st->OnLine, c.onLineAfter);
        if (c.onLineAfter) {
            if (c.stored)
                EXPECT_EQ(rows(QStringLiteral("300")).size(), 100);
            else
                EXPECT_TRUE(table300Is999Only());
        } else {
            // Off line: the work database went with the on-line state.
            ASSERT_FALSE(mainWindow.modes.isEmpty());
            EXPECT_EQ(mainWindow.modes.last(), app::ModeFileClosed);
        }
    }

    if (c.prompt == 0) {
        EXPECT_TRUE(dialogs->messages.isEmpty()) << lastMessage().toStdString();
    } else {
        ASSERT_FALSE(dialogs->messages.isEmpty());
        const QString expected = c.second ? text(c.prompt) + QLatin1Char('\n') + text(c.second) : text(c.prompt);
        EXPECT_EQ(dialogs->messages[0].text, expected);
        EXPECT_EQ(dialogs->messages[0].title, text(c.title));
        EXPECT_EQ(dialogs->messages.size(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Mends, Replies,
    ::testing::Values(
        // The exchange logs the tool out while the log-in's start-up message
        // is awaited: not a success, the link closed, said once.
        ReplyCase{"LogoutNoticeDuringStartup", true, sim::FaultKind::Logout, 1, -1, 3, 2279, 0, 2280, false, false},
        // The connection closes while a start-up message is awaited.
        ReplyCase{"ClosedDuringStartup", true, sim::FaultKind::Close, 1, -1, 5, 2227, 9191, 2228, false, false},
        // An unasked log-in reply, a stray log-in-less system frame and an
        // another-PC notice inside a reply are skipped; the reply is whole.
        ReplyCase{"StrayLoginReplyInsideAReply", false, sim::FaultKind::Stray, 10, 1, 1, 0, 0, 0, true, true},
        ReplyCase{"StraySystemFrameInsideAReply", false, sim::FaultKind::Stray, 30, 5, 1, 0, 0, 0, true, true},
        ReplyCase{"LogoutNoticeInsideAReply", false, sim::FaultKind::Logout, 10, -1, 3, 2279, 0, 2280, false, false},
        ReplyCase{"ClosedInsideAReply", false, sim::FaultKind::Close, 10, -1, 5, 2227, 9191, 2228, false, false},
        // The notice that another PC holds the exchange, whatever its
        // command nibble (0xF0 as after a connect, 0xF1), in place of the
        // reply or inside it: the request ends at once and says why, nothing
        // is stored, the tool stays on line.  During the log-in's start-up
        // downloads it ends going on line.
        ReplyCase{"OtherPcF0InPlaceOfTheReply", false, sim::FaultKind::OtherPc, 1, 0, 7, 32755, 0, 2228, true, false},
        ReplyCase{"OtherPcF1InPlaceOfTheReply", false, sim::FaultKind::OtherPc, 1, 1, 7, 32755, 0, 2228, true, false},
        ReplyCase{"OtherPcF0InsideAReply", false, sim::FaultKind::OtherPc, 30, 0, 7, 32755, 0, 2228, true, false},
        ReplyCase{"OtherPcF1InsideAReply", false, sim::FaultKind::OtherPc, 30, 1, 7, 32755, 0, 2228, true, false},
        ReplyCase{"OtherPcDuringStartup", true, sim::FaultKind::OtherPc, 1, 0, 7, 32755, 0, 2228, false, false}),
    [](const ::testing::TestParamInfo<ReplyCase> &info) { return std::string(info.param.name); });

TEST_F(LinkFixture, AConnectionClosedWhileIdleTakesTheToolOffLine)
{
    goOnLine();
    ASSERT_TRUE(onLine()) << lastMessage().toStdString();
    dialogs->messages.clear();
    sim.stop();
    ASSERT_TRUE(WaitFor([&] { return !st->OnLine; }));
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_EQ(dialogs->messages[0].text, text(2227) + QLatin1Char('\n') + text(9191));
    ASSERT_FALSE(mainWindow.modes.isEmpty());
    EXPECT_EQ(mainWindow.modes.last(), app::ModeFileClosed);
}

TEST_F(LinkFixture, AStartupMessageWithNoDataLeavesItsTableEmptyAndGoesOnLine)
{
    // A freshly initialised exchange: no station groups (163, table 601) and
    // no paired ports (18, table 217).
    sim.removeStore(163);
    sim.removeStore(18);
    goOnLine();
    ASSERT_TRUE(onLine()) << lastMessage().toStdString();
    EXPECT_TRUE(dialogs->messages.isEmpty()) << lastMessage().toStdString();
    EXPECT_TRUE(rows(QStringLiteral("601")).isEmpty());
    EXPECT_EQ(rows(QStringLiteral("724")).size(), 286);
}

} // namespace
