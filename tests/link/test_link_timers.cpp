// The link's timers on a clock the test moves: the idle lock-out of a
// serial or modem link, the modem's keep-alive, and the reply timer.  The
// serial transport is a fake behind the transport interface.
#include "core/hooks.h"
#include "core/language.h"
#include "core/startup.h"
#include "core/state.h"
#include "link/linkstate.h"
#include "link/linksystem.h"
#include "link/request.h"
#include "platform/dialogs/scripted.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::link;

namespace {

class FakeSerial : public LinkTransport {
public:
    QList<QByteArray> sent;
    QList<int> readLengths;
    bool open = true;
    int closes = 0;

    bool OpenLink() override { return open = true; }
    void CloseLink() override
    {
        open = false;
        ++closes;
    }
    bool IsConnected() const override { return open; }
    bool TxMsgToSystem(const LinkMessage &message, int) override
    {
        sent << ToBytes(message);
        app::state().LinkState = 1;
        return true;
    }
    bool RxMsgFromSystem(QByteArray &, int frameLength) override
    {
        readLengths << frameLength;
        return true;
    }
    void SendRequest(const LinkMessage &message, bool) override { TxMsgToSystem(message, kMessageSize); }
};

class Timers : public ::testing::Test {
protected:
    test::ScopedSettingsFile settingsFile;
    test::ScopedProgramFolder folder;
    app::ScopedState st;
    dialogs::ScopedScriptedDialogs dialogs;
    ManualClock *clock = nullptr;
    FakeSerial *serial = nullptr;
    std::unique_ptr<ScopedLinkContext> context;

    void SetUp() override
    {
        app::RunOkStep(app::SUPER);
        auto manual = std::make_unique<ManualClock>();
        manual->setAutoAdvance(false);
        clock = manual.get();
        context = std::make_unique<ScopedLinkContext>(std::move(manual));
        for (uint8_t kind : {uint8_t(0), uint8_t(1)}) {
            auto fake = std::make_unique<FakeSerial>();
            if (kind == 0)
                serial = fake.get();
            (*context)->setSerialTransport(kind, std::move(fake));
        }
        st->OnLine = true;
    }
    void TearDown() override
    {
        context.reset();
        app::CloseSharedDatabases();
    }
};

TEST_F(Timers, AnIdleSerialLinkIsDroppedAfterItsLockOutTicks)
{
    st->LinkKind = 0;
    st->LockOutMinutes = 5;
    EnableLockOutTimer(true);
    clock->advance(5 * kLockOutTickMs - 1);
    EXPECT_TRUE(st->OnLine);
    EXPECT_EQ(st->LockOutTicks, 4);
    clock->advance(1);   // 290 s after the last operation
    EXPECT_FALSE(st->OnLine);
    EXPECT_FALSE(linkContext().tmrLockOut().isActive());
    ASSERT_EQ(serial->sent.size(), 1);   // the log-out
    EXPECT_EQ(serial->sent[0].left(8), QByteArray::fromHex("01fef0f00001" "00ef"));
    EXPECT_EQ(serial->closes, 1);
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_EQ(dialogs->messages[0].text, app::GetLangText(2279));
    EXPECT_EQ(dialogs->messages[0].title, app::GetLangText(2280));
}

TEST_F(Timers, AnOperationRestartsTheIdleCount)
{
    st->LinkKind = 0;
    st->LockOutMinutes = 2;
    EnableLockOutTimer(true);
    clock->advance(kLockOutTickMs + 1000);
    EXPECT_EQ(st->LockOutTicks, 1);
    EnableLockOutTimer(false);
    EnableLockOutTimer(true);
    EXPECT_EQ(st->LockOutTicks, 0);
    clock->advance(kLockOutTickMs);
    EXPECT_TRUE(st->OnLine);
    clock->advance(kLockOutTickMs);
    EXPECT_FALSE(st->OnLine);
}

TEST_F(Timers, LockOutOfZeroNeverDropsTheLink)
{
    st->LinkKind = 0;
    st->LockOutMinutes = 0;
    EnableLockOutTimer(true);
    clock->advance(300LL * kLockOutTickMs);
    EXPECT_TRUE(st->OnLine);
    EXPECT_EQ(st->LockOutTicks, 255);
}

TEST_F(Timers, TheLanLinkHasNoLockOut)
{
    st->LinkKind = 2;
    st->LockOutTicks = 3;
    EnableLockOutTimer(true);
    EXPECT_FALSE(linkContext().tmrLockOut().isActive());
    EXPECT_FALSE(linkContext().tmrAlive().isActive());
    EXPECT_EQ(st->LockOutTicks, 3);
}

TEST_F(Timers, AModemLinkIsKeptAlive)
{
    st->LinkKind = 1;
    auto modem = std::make_unique<FakeSerial>();
    FakeSerial *fake = modem.get();
    linkContext().setSerialTransport(1, std::move(modem));
    EnableLockOutTimer(true);
    EXPECT_TRUE(linkContext().tmrAlive().isActive());
    clock->advance(2 * kKeepAliveMs);
    ASSERT_EQ(fake->sent.size(), 2);
    QByteArray keepAlive = QByteArray::fromHex("01fffff00001" "00ef") + QByteArray(72, char(0xFF));
    EXPECT_EQ(fake->sent[0], keepAlive);
    EXPECT_EQ(fake->readLengths, (QList<int>{85, 85}));
    EXPECT_TRUE(linkContext().tmrAlive().isActive());
    EnableLockOutTimer(false);
    EXPECT_FALSE(linkContext().tmrAlive().isActive());
}

TEST_F(Timers, TheReplyTimerEndsAWaitWithoutAReply)
{
    st->LinkKind = 2;
    clock->setAutoAdvance(true);
    ResetCommState();
    linkContext().tmrMsgWait().start();
    const qint64 before = clock->now();
    linkContext().WaitForReply();
    EXPECT_EQ(clock->now() - before, kReplyWaitStartMs);
    EXPECT_EQ(st->LinkState, 0);
    EXPECT_TRUE(st->ReplyDone);
    EXPECT_FALSE(linkContext().tmrMsgWait().isActive());
}

// On the tool's own clock, letting events run runs what is pending and
// never waits for more: with a timer due only later, it returns at once.
TEST(SystemClockSteps, LettingEventsRunNeverWaits)
{
    SystemClock clock;
    int posted = 0;
    QMetaObject::invokeMethod(qApp, [&] { ++posted; }, Qt::QueuedConnection);
    auto later = clock.createTimer(3000);
    bool ticked = false;
    later->onTick([&] {
        ticked = true;
        later->stop();
    });
    later->start();
    const qint64 before = clock.now();
    clock.letEventsRun();
    EXPECT_EQ(posted, 1);
    EXPECT_FALSE(ticked);
    EXPECT_LT(clock.now() - before, 1500);
}

} // namespace
