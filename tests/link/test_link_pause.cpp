// The link's blocking pauses on the real clock: a pause never ends before
// the time it was asked for (it may only end later, on a busy machine), also
// when the tool does work of its own inside it.
#include "link/clock.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace dravin::link;

namespace {

TEST(LinkPause, APauseOnTheRealClockLastsAtLeastItsTime)
{
    SystemClock clock;
    for (const int ms : {1, 2, 10, 25}) {
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer timer;
            timer.start();
            clock.sleep(ms);
            EXPECT_GE(timer.nsecsElapsed(), qint64(ms) * 1000000) << ms << " ms, try " << i;
        }
    }
}

TEST(LinkPause, WorkBegunInsideAPauseDoesNotShortenIt)
{
    SystemClock clock;
    for (const int workMs : {0, 3, 12}) {
        QElapsedTimer timer;
        timer.start();
        clock.beginPause();
        QElapsedTimer work;
        work.start();
        while (work.elapsed() < workMs) {
        }
        clock.sleep(10);
        EXPECT_GE(timer.nsecsElapsed(), qint64(qMax(10, workMs)) * 1000000) << workMs << " ms of work";
    }
    // A pause begun and then not taken leaves the next pause whole.
    clock.beginPause();
    clock.sleep(0);
    QElapsedTimer timer;
    timer.start();
    clock.sleep(5);
    EXPECT_GE(timer.nsecsElapsed(), qint64(5) * 1000000);
}

} // namespace
