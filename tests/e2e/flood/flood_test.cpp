// A device that sends random bytes as fast as the line takes them (a pty
// does not pace them by the rate), with the pointer it moves starting over
// the program's own scroll bar: random presses land on the program's
// windows, on its menu and maybe its dialogs, and all that the program
// injects there comes back to its window's thread. The program must keep
// up: once the flood ends, or while it goes on, SIGTERM ends it the normal
// way, with its settings written. How long that takes is not asserted (the
// benchmark measures it, and the memory); the wait is a generous guard.
#include "e2e_test.h"
#include "random_flood.h"
#include "thread_report.h"

#include <optional>
#include <thread>

namespace {

using namespace std::chrono_literals;

struct FloodCase {
    const char* name;
    bool duringTheFlood;  // SIGTERM while the bytes still come, and go on coming
    friend std::ostream& operator<<(std::ostream& os, const FloodCase& c) { return os << c.name; }
};

class FloodTest : public PenrelayTest, public ::testing::WithParamInterface<FloodCase> {};

TEST_P(FloodTest, TheProgramKeepsAnsweringAndEndsOnSigterm) {
    XWindowInfo window;
    ChildProcess& program = start_reading("1", window);
    if (HasFailure()) return;
    // Over the scroll bar (client 24,64, 201 by 17, below the menu bar).
    PointerProbe(display()).warp(window.x + 124, window.y + window.height - 101 + 72);

    RandomFlood flood(session().device(), GetParam().duringTheFlood ? std::nullopt : std::optional(8000ms));
    if (GetParam().duringTheFlood)
        std::this_thread::sleep_for(6s);
    else
        flood.wait();
    ASSERT_TRUE(program.running()) << "the program ended during the flood: " << describe(*program.exit());
    EXPECT_GT(flood.written(), 0u);

    program.signal(SIGTERM);
    const auto ended = program.wait_exit(90s);
    flood.stop();
    ASSERT_TRUE(ended) << "the program did not end on SIGTERM after " << flood.written() << " bytes\n"
                       << thread_report(program.pid());
    EXPECT_EQ(*ended, (ChildExit{0, 0})) << describe(*ended);
    const auto stored = config_values(session().read_settings().value_or(""));
    for (const char* key : {"Port", "BaudRate", "ScalingFactor"}) EXPECT_EQ(stored.count(key), 1u) << key;
}

INSTANTIATE_TEST_SUITE_P(Ends, FloodTest,
                         ::testing::Values(FloodCase{"after_the_flood", false}, FloodCase{"during_the_flood", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
