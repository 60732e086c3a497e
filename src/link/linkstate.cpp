#include "link/linkstate.h"

#include "core/language.h"
#include "core/progress.h"
#include "core/state.h"
#include "link/lanlink.h"
#include "link/linksystem.h"
#include "link/seriallink.h"
#include "platform/dialogs/dialogs.h"


namespace dravin::link {

namespace {

// Stands in for the serial and modem links until they are built: opening
// them fails with a message, like a port that cannot be opened.
class UnavailableLink : public LinkTransport {
public:
    bool OpenLink() override
    {
        app::HideDispMsg();
        dialogs::MsgBox(QStringLiteral("The serial and modem links are not available."), dialogs::Icon::Warning,
                        dialogs::Buttons::Ok, app::GetLangText(2228));
        return false;
    }
    void CloseLink() override {}
    bool IsConnected() const override { return false; }
    bool TxMsgToSystem(const LinkMessage &, int) override
    {
        app::state().LinkState = 0;
        return false;
    }
    void SendRequest(const LinkMessage &, bool) override { app::state().LinkState = 5; }
};

LinkContext *g_current = nullptr;

} // namespace

LinkContext::LinkContext(std::unique_ptr<Clock> clock) : clock_(std::move(clock))
{
    tmrMsgWait_ = clock_->createTimer(kReplyWaitStartMs);
    tmrLAN_ = clock_->createTimer(kLanTickMs);
    tmrLockOut_ = clock_->createTimer(kLockOutTickMs);
    tmrAlive_ = clock_->createTimer(kKeepAliveMs);
    tmrModem_ = clock_->createTimer(kModemDialMs);
    tmrMsgWait_->onTick(tmrMsgWait_Timer);
    tmrLAN_->onTick(tmrLAN_Timer);
    tmrLockOut_->onTick(tmrLockOut_Timer);
    tmrAlive_->onTick(tmrAlive_Timer);
    lan_ = std::make_unique<LanLink>(*this);
    // The direct cable and the modem line share the serial port.
    serial_ = std::make_unique<SerialLink>(*this);
    unavailable_ = std::make_unique<UnavailableLink>();
}

LinkContext::~LinkContext()
{
    // The transports go first: their sockets may still refer to the timers.
    lan_.reset();
    serial_.reset();
    modem_.reset();
}

LinkTransport &LinkContext::transport()
{
    switch (app::state().LinkKind) {
    case 2: return *lan_;
    case 1: return modem_ ? *modem_ : serial_ ? *serial_ : *unavailable_;
    default: return serial_ ? *serial_ : *unavailable_;
    }
}

LanLink &LinkContext::lan() { return *lan_; }

void LinkContext::setSerialTransport(uint8_t linkKind, std::unique_ptr<LinkTransport> transport)
{
    (linkKind == 1 ? modem_ : serial_) = std::move(transport);
}

void LinkContext::WaitForReply(const std::function<bool()> &alsoEnd)
{
    ++waitDepth_;
    while (!app::state().ReplyDone) {
        if (alsoEnd && alsoEnd())
            break;
        clock_->runEvents();
    }
    --waitDepth_;
}

LinkContext &linkContext()
{
    if (!g_current) {
        // The tool's own context lives until the process ends: its socket
        // and timers must not be torn down after the application object.
        static LinkContext *const context = new LinkContext(std::make_unique<SystemClock>());
        g_current = context;
    }
    return *g_current;
}

ScopedLinkContext::ScopedLinkContext(std::unique_ptr<Clock> clock)
    : current_(std::make_unique<LinkContext>(std::move(clock))), previous_(g_current)
{
    g_current = current_.get();
}

ScopedLinkContext::~ScopedLinkContext()
{
    current_.reset();
    g_current = previous_;
}

void ResetCommState()
{
    app::State &st = app::state();
    st.RequestedMsgId = -1;
    st.RxDataLength = 0;
    st.RxFrameCount = 0;
    st.LanRxPending = false;
    st.FirstFrameSent = false;
    st.CancelRequest = false;
    st.ReplyDone = false;
    st.LinkState = 1;
    linkContext().replyIncomplete = false;
    linkContext().replyUnreadable = false;
}

void EnableLockOutTimer(bool enabled)
{
    app::State &st = app::state();
    if (st.LinkKind == 2)
        return;
    LinkContext &ctx = linkContext();
    st.LockOutTicks = 0;
    if (enabled)
        ctx.tmrLockOut().start();
    else
        ctx.tmrLockOut().stop();
    if (st.LinkKind == 1) {
        if (enabled)
            ctx.tmrAlive().start();
        else
            ctx.tmrAlive().stop();
    }
}

void tmrMsgWait_Timer()
{
    linkContext().tmrMsgWait().stop();
    app::State &st = app::state();
    st.LinkState = 0;
    st.ReplyDone = true;
}

void tmrLAN_Timer()
{
    LinkContext &ctx = linkContext();
    ++ctx.LanWaitTicks;
    SetLinkProgress(LinkProgressMax() * ctx.LanWaitTicks / kLanWaitTicks);
    if (ctx.LanWaitTicks >= kLanWaitTicks) {
        ctx.tmrLAN().stop();
        app::state().ReplyDone = true;
        ctx.LanWaitTicks = 0;
    }
}

void tmrLockOut_Timer()
{
    app::State &st = app::state();
    // LockOutMinutes 0 never drops the link; the count stops at 255.
    if (st.LockOutTicks < 255)
        ++st.LockOutTicks;
    if (st.LockOutMinutes == 0 || st.LockOutTicks != st.LockOutMinutes)
        return;
    st.LockOutTicks = 0;
    linkContext().tmrLockOut().stop();
    DisconnectFromSystem();
    dialogs::MsgBox(app::GetLangText(2279), dialogs::Icon::Information, dialogs::Buttons::Ok, app::GetLangText(2280));
}

void tmrAlive_Timer()
{
    LinkContext &ctx = linkContext();
    ctx.tmrAlive().stop();
    // An operation in progress has the link; the next keep-alive follows.
    if (!ctx.TransactionRunning()) {
        LinkMessage message;
        MakeRequestHeader(message, MsgKeepAlive, RequestSequence(), 0, RequestControl());
        LinkTransport &transport = ctx.transport();
        if (transport.TxMsgToSystem(message, kMessageSize)) {
            QByteArray reply;
            transport.RxMsgFromSystem(reply, kMessageSize + 5);
        }
    }
    ctx.tmrAlive().start();
}

namespace {

app::ProgressBarView *linkBar()
{
    LinkContext &ctx = linkContext();
    const int mode = app::state().TransferMode;
    if ((mode == 1 || mode == 2) && ctx.transferProgressBar)
        return ctx.transferProgressBar();
    return app::DispMsgForm();
}

} // namespace

double LinkProgressMax()
{
    app::ProgressBarView *bar = linkBar();
    return bar ? bar->progressMaximum() : 100.0;
}

void SetLinkProgress(double value)
{
    LinkContext &ctx = linkContext();
    ctx.progressValue = qBound(0.0, value, LinkProgressMax());
    if (app::ProgressBarView *bar = linkBar())
        bar->setProgressValue(static_cast<int>(ctx.progressValue));
}

void AdvanceLinkProgress(double step) { SetLinkProgress(linkContext().progressValue + step); }

} // namespace dravin::link
