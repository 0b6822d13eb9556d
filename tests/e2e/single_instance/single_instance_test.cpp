// A second copy of the program, started while the first runs, ends by itself
// with status 0 and shows no window; the first goes on as before.
#include "e2e_test.h"

#include "tools/sim/mouse_packet.h"

#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Generous: the refusing copy beeps for a second, under a sanitizer on a
// loaded machine; only an end that never comes is a failure.
constexpr auto EndPatience = 20s;

using SingleInstanceTest = PenrelayTest;

TEST_F(SingleInstanceTest, ASecondCopyEndsWithStatusZeroAndShowsNoWindow) {
    XWindowInfo window;
    ChildProcess& first = start_reading("3", window);
    if (HasFailure()) return;
    const auto settingsBefore = session().read_settings();

    MapWatch maps(display());
    ChildProcess& second = session().start();
    const auto ended = second.wait_exit(EndPatience);
    ASSERT_TRUE(ended) << "the second copy still runs after " << EndPatience.count() << " s";
    EXPECT_EQ(*ended, (ChildExit{0, 0})) << describe(*ended);
    EXPECT_EQ(maps.maps_so_far(), 0) << "the second copy mapped a window";
    EXPECT_EQ(session().windows_titled().size(), 1u);
    EXPECT_EQ(session().read_settings(), settingsBefore) << "the second copy touched the settings file";

    // The first copy still reads its device and moves the pointer.
    ASSERT_TRUE(first.running());
    PointerProbe pointer(display());
    pointer.warp(200, 800);
    session().device().Write(encode_mouse_packets(std::vector<MousePacket>{{5, 0}}));
    EXPECT_TRUE(pointer.reaches({215, 800, 0}));
}

// The guard goes with the copy that held it: after the first copy is killed,
// a new one starts as the only copy.
TEST_F(SingleInstanceTest, ACopyStartsAfterTheFirstWasKilled) {
    XWindowInfo window;
    ChildProcess& first = start_reading("3", window);
    if (HasFailure()) return;
    first.signal(SIGKILL);
    ASSERT_TRUE(first.wait_exit(EndPatience));
    ASSERT_TRUE(session().windows_gone());

    MapWatch maps(display());
    ChildProcess& next = session().start();
    EXPECT_TRUE(session().device_woken());
    XWindowInfo nextWindow;
    EXPECT_TRUE(session().window_shown(next, nextWindow, MainWindowType));
    EXPECT_TRUE(next.running());
    // The same watch that sees no window of a refused copy sees this one's.
    EXPECT_GE(maps.maps_so_far(), 1);
}

// Two copies started together: exactly one of them gets the guard and runs,
// the other ends with status 0 and no window.
TEST_F(SingleInstanceTest, OfTwoStartedAtOnceExactlyOneRuns) {
    session().write_settings(settings_for("3"));
    MapWatch maps(display());
    ChildProcess& one = session().start();
    ChildProcess& other = session().start();

    const auto deadline = std::chrono::steady_clock::now() + EndPatience;
    while (one.running() && other.running()) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "both copies still run";
        std::this_thread::sleep_for(10ms);
    }
    ChildProcess& refused = one.running() ? other : one;
    ChildProcess& runner = one.running() ? one : other;
    EXPECT_EQ(*refused.exit(), (ChildExit{0, 0})) << describe(*refused.exit());
    EXPECT_TRUE(session().device_woken());
    XWindowInfo window;
    ASSERT_TRUE(session().window_shown(runner, window, MainWindowType));
    EXPECT_EQ(maps.maps_so_far(), 1) << "more than the one main window was mapped";
    EXPECT_TRUE(runner.running());
}

}  // namespace
