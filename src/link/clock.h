// Where the link's time comes from: its timers, its blocking pauses and the
// step of its wait loops.  The tool runs on SystemClock (Qt timers, real
// pauses); tests and the benchmark run on ManualClock, whose time passes
// only when the program is idle or told to, so that a 15 s reply timer or
// thirty 100 ms ticks take milliseconds and happen in a fixed order.
#pragma once

#include <QtGlobal>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace dravin::link {

// A repeating timer, like the main window's timer controls: once started it
// ticks every interval until it is stopped; start() while running restarts
// the interval.
class LinkTimer {
public:
    virtual ~LinkTimer() = default;
    virtual void setInterval(int ms) = 0;
    virtual int interval() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    void onTick(std::function<void()> handler) { handler_ = std::move(handler); }

protected:
    void tick()
    {
        if (handler_)
            handler_();
    }

private:
    std::function<void()> handler_;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::unique_ptr<LinkTimer> createTimer(int intervalMs) = 0;
    // A blocking pause: no event runs during it.
    virtual void sleep(int ms) = 0;
    // The next sleep() counts from now: what the tool does before it (its
    // own work, no events) takes place inside the pause instead of before
    // it, and the pause still lasts its whole time from here.
    virtual void beginPause() {}
    // One step of a wait loop: lets the pending events run, waiting for the
    // next one when none is pending.  Only a loop that something is bound
    // to end calls it (a timer of its own, a reply timer of the link):
    // with nothing to come it waits for ever.
    virtual void runEvents() = 0;
    // Lets the events that are pending run and returns: never waits, and
    // the time stands (no timer of ManualClock ticks).  What work that
    // awaits nothing does between two of its steps, so that the windows,
    // sockets and timers keep up with it.
    void letEventsRun();
    // Milliseconds on this clock since it was made.
    virtual qint64 now() const = 0;
    // The link wrote or received something (ManualClock: the exchange is
    // not silent yet).
    virtual void linkActivity() {}
};

// Qt timers and real pauses.
class SystemClock : public Clock {
public:
    SystemClock();
    std::unique_ptr<LinkTimer> createTimer(int intervalMs) override;
    void sleep(int ms) override;
    void beginPause() override;
    void runEvents() override;
    qint64 now() const override;

private:
    qint64 start_;
    std::int64_t pauseFrom_ = 0;   // ns on the monotonic clock; 0: none begun
};

// Virtual time.  A timer ticks when the virtual time reaches its deadline;
// the time moves on by sleep(), by advance(), and in runEvents() when the
// code waiting on the clock has nothing left to run: no event is ready, a
// wait of `quietMs` real milliseconds brought none, and the link has had no
// traffic for as long (then it jumps to the next deadline).  What the
// exchange sends, which is real, therefore always comes before a virtual
// time-out, even on a machine too busy to run the test promptly.
class ManualClock : public Clock {
public:
    explicit ManualClock(int quietMs = 10);
    ~ManualClock() override;
    std::unique_ptr<LinkTimer> createTimer(int intervalMs) override;
    void sleep(int ms) override;
    void runEvents() override;
    qint64 now() const override { return now_; }
    void linkActivity() override;

    // Moves the time on by `ms`, ticking every timer that falls due, in
    // order of their deadlines.
    void advance(qint64 ms);
    // Stops the jump to the next deadline on idle (time then moves only by
    // sleep and advance).
    void setAutoAdvance(bool on) { autoAdvance_ = on; }
    // Total of the blocking pauses.
    qint64 sleptMs() const { return slept_; }

    class Timer;

private:
    friend class Timer;
    // Ticks the earliest timer due at or before `until`; false when none is.
    bool tickOneDue(qint64 until);
    Timer *nextTimer() const;

    std::vector<Timer *> timers_;
    qint64 now_ = 0;
    qint64 slept_ = 0;
    qint64 lastActivity_ = 0;   // real milliseconds
    int quietMs_;
    bool autoAdvance_ = true;
};

} // namespace dravin::link
