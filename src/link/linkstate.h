// The transaction with the exchange and the link's timers.
//
// One transaction is outstanding at a time: a log-in, a request, the frames
// of one upload, a keep-alive.  It starts with ResetCommState and ends when
// state().ReplyDone turns true; its outcome is state().LinkState:
//   0 failed or no reply in time, 1 done, 2 refused, 3 logged out by the
//   exchange, 4 no data, 5 link lost, 6 busy, 7 another PC logged in.
//
// Every wait is the same loop (WaitForReply): it lets the pending events
// run, again and again, until ReplyDone is set by the socket handler or a
// timer.  While a wait runs no second transaction may start: a request, a
// log-in or a keep-alive asked for from an event handler inside the wait is
// refused (TransactionRunning) and leaves the running one alone.
#pragma once

#include "link/clock.h"
#include "link/transport.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace dravin::app {
class ProgressBarView;
}

namespace dravin::link {

class LanLink;

// The reply timer's intervals.
inline constexpr int kReplyWaitStartMs = 3000;     // until the first LAN message
inline constexpr int kReplyWaitLanMs = 15000;      // after any LAN message
inline constexpr int kReplyWaitSerialMs = 2000;    // after a serial handshake step
inline constexpr int kLanTickMs = 100;             // another-PC wait: 30 ticks
inline constexpr int kLanWaitTicks = 30;
inline constexpr int kLockOutTickMs = 58000;
inline constexpr int kKeepAliveMs = 55000;
inline constexpr int kModemDialMs = 60000;

// The LAN ports of the exchange.
struct LanPorts {
    quint16 normal = 5000;
    quint16 takeover = 5200;
    quint16 programFiles = 5003;   // the program-file service
};

// The link's timers and transports, and the values the main window keeps
// for the link's handlers.  The tool has one for its whole run; tests make
// their own with a ManualClock (ScopedLinkContext).
class LinkContext {
public:
    explicit LinkContext(std::unique_ptr<Clock> clock);
    ~LinkContext();

    Clock &clock() { return *clock_; }

    LinkTimer &tmrMsgWait() { return *tmrMsgWait_; }
    LinkTimer &tmrLAN() { return *tmrLAN_; }
    LinkTimer &tmrLockOut() { return *tmrLockOut_; }
    LinkTimer &tmrAlive() { return *tmrAlive_; }
    LinkTimer &tmrModem() { return *tmrModem_; }

    // The transport of the link kind in force (state().LinkKind).
    LinkTransport &transport();
    LanLink &lan();
    // Puts in the transport of a serial (0) or modem (1) link.
    void setSerialTransport(uint8_t linkKind, std::unique_ptr<LinkTransport> transport);

    LanPorts lanPorts;
    uint8_t LanWaitTicks = 0;

    // The progress bar the link moves while a download is pending
    // (TransferMode 1 or 2): the transfer progress window's per-message bar,
    // installed by that window.  Otherwise the progress window's bar.
    std::function<app::ProgressBarView *()> transferProgressBar;
    double progressValue = 0;

    // Runs the wait loop until ReplyDone, or until `alsoEnd` holds.
    void WaitForReply(const std::function<bool()> &alsoEnd = {});
    bool TransactionRunning() const { return waitDepth_ > 0; }

    // Work to do during the next pause the link takes at an arrival (the
    // LAN link's pause at the first bytes of a batch) instead of on the way
    // to the next request; run once, then dropped.  It must not throw.
    std::function<void()> duringNextPause;
    // Runs the work waiting for a pause now, when there is any.
    void runPauseWork()
    {
        if (!duringNextPause)
            return;
        const std::function<void()> work = std::move(duringNextPause);
        duringNextPause = nullptr;
        work();
    }

    // A log-in reply is awaited: only then is a log-in reply taken.
    bool loginPending = false;
    // The transaction's reply came to its end with a frame missing
    // (LinkState 0): the exchange answered, but not the whole table.
    bool replyIncomplete = false;
    // The transaction failed (LinkState 0) on a reply that came but could
    // not be read: frames that did not check, bytes that made no frame, or
    // a notice in place of the table.
    bool replyUnreadable = false;
    // A run that names a reply the file refused in its own report (the
    // whole-site download) is going on: a request says nothing of it.
    bool runNamesRefusals = false;

private:
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<LinkTimer> tmrMsgWait_, tmrLAN_, tmrLockOut_, tmrAlive_, tmrModem_;
    std::unique_ptr<LanLink> lan_;
    std::unique_ptr<LinkTransport> serial_, modem_, unavailable_;
    int waitDepth_ = 0;
};

// The context in force (made with a SystemClock at first use).
LinkContext &linkContext();

// Replaces the context in force for the lifetime of the guard (tests).
class ScopedLinkContext {
public:
    explicit ScopedLinkContext(std::unique_ptr<Clock> clock);
    ~ScopedLinkContext();
    LinkContext &operator*() { return *current_; }
    LinkContext *operator->() { return current_.get(); }

private:
    std::unique_ptr<LinkContext> current_;
    LinkContext *previous_;
};

// Prepares the shared state for a new transaction: no request id, nothing
// received, the flags cleared, LinkState 1.
void ResetCommState();
// Stops (false) or restarts (true) the idle lock-out, and the keep-alive on
// a modem link; nothing on the LAN link.
void EnableLockOutTimer(bool enabled);

// The timers' handlers.
void tmrMsgWait_Timer();
void tmrLAN_Timer();
void tmrLockOut_Timer();
void tmrAlive_Timer();

// The link's progress bar (see LinkContext::transferProgressBar): its
// maximum, and setting its value (kept within 0 and the maximum).
double LinkProgressMax();
void SetLinkProgress(double value);
void AdvanceLinkProgress(double step);

} // namespace dravin::link
