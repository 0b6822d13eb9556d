// TThread: created paused, let run, paused between cycles, ended on request
// or by an error, and started again after an error.
#include "cycling_thread.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(Thread, NewThreadIsPausedAndRunsNothing) {
    CyclingThread t;
    EXPECT_TRUE(t.Paused());
    EXPECT_FALSE(t.Finished());
    EXPECT_FALSE(t.WaitFor(50ms));
    EXPECT_EQ(t.runs, 0);
    t.Pause();  // a paused thread stays paused, without waiting
    EXPECT_TRUE(t.Paused());
}

TEST(Thread, PauseWaitsForTheEndOfTheCycleUnderWay) {
    CyclingThread t;
    t.Start();
    EXPECT_FALSE(t.Paused());
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(t.WaitForCycles(t.Cycles() + 1));
        t.Pause();
        EXPECT_FALSE(t.inCycle) << "paused in the middle of a cycle";
        EXPECT_TRUE(t.Paused());
        const int cycles = t.Cycles();
        t.Start();
        ASSERT_TRUE(t.WaitForCycles(cycles + 1)) << "did not run again";
    }
    EXPECT_EQ(t.runs, 1) << "one thread all along";
}

TEST(Thread, TerminateWakesAPausedThread) {
    CyclingThread t;
    t.Start();
    ASSERT_TRUE(t.WaitForCycles(1));
    t.Pause();
    t.Terminate();
    EXPECT_TRUE(t.WaitFor(10s));
    t.WaitFor();
    EXPECT_TRUE(t.Finished());
    EXPECT_FALSE(t.FatalException());
    EXPECT_FALSE(t.Paused());
    t.Start();  // an ended thread whose end was asked for stays ended
    EXPECT_TRUE(t.Finished());
    EXPECT_EQ(t.runs, 1);
}

TEST(Thread, ErrorEndsTheThreadAndStartRunsItAgain) {
    CyclingThread t;
    t.failOnCycle = 3;
    t.Start();
    ASSERT_TRUE(t.WaitFor(10s));
    EXPECT_TRUE(t.Finished());
    ASSERT_TRUE(t.FatalException());
    EXPECT_THROW(std::rethrow_exception(t.FatalException()), std::runtime_error);
    t.Pause();  // not waited for: nothing runs
    EXPECT_FALSE(t.Paused());

    t.Start();
    EXPECT_FALSE(t.Finished());
    EXPECT_FALSE(t.FatalException());
    ASSERT_TRUE(t.WaitForCycles(6));
    EXPECT_EQ(t.runs, 2);
    t.Pause();
    EXPECT_TRUE(t.Paused());
}

TEST(Thread, DestroyingAPausedOrRunningThreadReturns) {
    { CyclingThread never; }
    {
        CyclingThread paused;
        paused.Start();
        ASSERT_TRUE(paused.WaitForCycles(1));
        paused.Pause();
    }
    {
        CyclingThread running;
        running.Start();
        ASSERT_TRUE(running.WaitForCycles(1));
    }
}

}  // namespace
