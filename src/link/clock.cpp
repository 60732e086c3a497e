#include "link/clock.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>

namespace dravin::link {

void Clock::letEventsRun() { QCoreApplication::processEvents(); }

// --- SystemClock --------------------------------------------------------------

namespace {

class QtTimer : public LinkTimer {
public:
    explicit QtTimer(int intervalMs)
    {
        timer_.setInterval(intervalMs);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }
    void setInterval(int ms) override { timer_.setInterval(ms); }
    int interval() const override { return timer_.interval(); }
    void start() override { timer_.start(); }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

// Nanoseconds on the monotonic clock.
std::int64_t steadyNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The last part of a blocking pause, waited out on the clock instead of
// asleep: about what a woken thread can take to run again on a busy machine.
constexpr std::int64_t kPauseFinishNs = 300'000;

qint64 monotonicMs()
{
    static QElapsedTimer origin = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return origin.elapsed();
}

} // namespace

SystemClock::SystemClock() : start_(monotonicMs()) {}

std::unique_ptr<LinkTimer> SystemClock::createTimer(int intervalMs) { return std::make_unique<QtTimer>(intervalMs); }

void SystemClock::beginPause() { pauseFrom_ = steadyNs(); }

void SystemClock::sleep(int ms)
{
    const std::int64_t from = pauseFrom_ ? pauseFrom_ : steadyNs();
    pauseFrom_ = 0;
    if (ms <= 0)
        return;
    // A pause that runs long holds back what the link does next (the
    // acknowledgement that lets the exchange send its next batch), and a
    // plain sleep wakes a share of a millisecond late on a busy machine.
    // The thread sleeps until shortly before the end and waits out the rest
    // on the clock, so the pause lasts what it must and hardly longer.
    const std::int64_t end = from + std::int64_t(ms) * 1'000'000;
    const std::int64_t wake = end - kPauseFinishNs;
    timespec at{static_cast<time_t>(wake / 1'000'000'000), static_cast<long>(wake % 1'000'000'000)};
    while (steadyNs() < wake && clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
    while (steadyNs() < end) {
    }
}

void SystemClock::runEvents()
{
    QEventLoop loop;
    loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

qint64 SystemClock::now() const { return monotonicMs() - start_; }

// --- ManualClock --------------------------------------------------------------

class ManualClock::Timer : public LinkTimer {
public:
    Timer(ManualClock *clock, int intervalMs) : clock_(clock), interval_(intervalMs)
    {
        clock_->timers_.push_back(this);
    }
    ~Timer() override
    {
        if (clock_) {
            auto &v = clock_->timers_;
            v.erase(std::remove(v.begin(), v.end(), this), v.end());
        }
    }
    void setInterval(int ms) override
    {
        interval_ = ms;
        if (active_)
            deadline_ = clock_->now_ + qMax(1, interval_);
    }
    int interval() const override { return interval_; }
    void start() override
    {
        active_ = true;
        deadline_ = clock_->now_ + qMax(1, interval_);
    }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }

    void fire()
    {
        // Repeats until stopped; the next deadline counts from this one.
        deadline_ += qMax(1, interval_);
        tick();
    }
    void detach() { clock_ = nullptr; }

    ManualClock *clock_;
    int interval_;
    bool active_ = false;
    qint64 deadline_ = 0;
};

ManualClock::ManualClock(int quietMs) : lastActivity_(monotonicMs()), quietMs_(quietMs) {}

void ManualClock::linkActivity() { lastActivity_ = monotonicMs(); }

ManualClock::~ManualClock()
{
    for (Timer *t : timers_)
        t->detach();
}

std::unique_ptr<LinkTimer> ManualClock::createTimer(int intervalMs) { return std::make_unique<Timer>(this, intervalMs); }

void ManualClock::sleep(int ms)
{
    if (ms <= 0)
        return;
    // Nothing ticks during a blocking pause; what fell due ticks at the next
    // step of a wait loop.
    now_ += ms;
    slept_ += ms;
}

ManualClock::Timer *ManualClock::nextTimer() const
{
    Timer *next = nullptr;
    for (Timer *t : timers_)
        if (t->active_ && (!next || t->deadline_ < next->deadline_))
            next = t;
    return next;
}

bool ManualClock::tickOneDue(qint64 until)
{
    Timer *next = nextTimer();
    if (!next || next->deadline_ > until)
        return false;
    now_ = qMax(now_, next->deadline_);
    next->fire();
    return true;
}

void ManualClock::advance(qint64 ms)
{
    const qint64 until = now_ + ms;
    while (tickOneDue(until)) {
    }
    now_ = qMax(now_, until);
}

void ManualClock::runEvents()
{
    // What fell due during a pause ticks first.
    if (tickOneDue(now_))
        return;
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    // Whatever is ready runs first; the time stands still while anything
    // does, however long it takes on a busy machine.
    if (dispatcher && dispatcher->processEvents(QEventLoop::AllEvents))
        return;
    // Nothing was ready: wait for the next event, at most quietMs.
    bool idleStep = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&idleStep] { idleStep = true; });
    guard.start(quietMs_);
    QEventLoop loop;
    loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    guard.stop();
    if (!idleStep || !autoAdvance_)
        return;
    // The wait ran into the guard.  Other events that fell due in the same
    // step (the machine was busy, not the link quiet) may have made more
    // ready: those run, and the time waits for the next step.  It moves on
    // only when nothing is left to run and the link has been silent.
    if (dispatcher && dispatcher->processEvents(QEventLoop::AllEvents))
        return;
    if (monotonicMs() - lastActivity_ < quietMs_)
        return;
    if (Timer *next = nextTimer())
        tickOneDue(next->deadline_);
}

} // namespace dravin::link
