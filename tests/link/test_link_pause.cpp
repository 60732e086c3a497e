// The link's blocking pauses on the real clock: a pause never ends before
// the time it was asked for (it may only end later, on a busy machine).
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

} // namespace
