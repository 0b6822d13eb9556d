// The main window of penrelay.exe: it appears, found from outside Wine by
// its caption; closing it, from the keyboard or as a window manager asks,
// ends the program with status 0 and the three settings written beside the
// executable; a second copy started meanwhile opens no window and ends
// with status 0.
#include "penrelay_exe_test.h"

#include <functional>
#include <ostream>

namespace {

using namespace std::chrono_literals;

struct CloseCase {
    const char* name;
    std::string (*missing)();  // why this way of closing cannot be used here
    ::testing::AssertionResult (*close)(const std::string& window);
};

std::ostream& operator<<(std::ostream& os, const CloseCase& c) { return os << c.name; }

std::string nothing_missing() { return {}; }
::testing::AssertionResult press_alt_f4(const std::string& window) { return type_keys(window, {"alt+F4"}); }

class ClosingTheWindow : public PenrelayExeTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ClosingTheWindow, EndsWithStatusZeroAndWritesTheThreeSettings) {
    if (const std::string missing = GetParam().missing(); !missing.empty()) GTEST_SKIP() << missing;
    // Only the port is stored: the other two are written at exit.
    program.write_settings(settings());
    std::string window;
    ASSERT_TRUE(start_shown(program, window));
    EXPECT_TRUE(controls_uncovered(shown_window_of(program.pid(), kMainCaption)));

    ASSERT_TRUE(GetParam().close(window));
    ASSERT_TRUE(ends_with_status_zero(program));
    EXPECT_EQ(config_values(program.read_settings().value_or("")),
              (std::map<std::string, std::string>{
                  {"Port", port_name(device())}, {"BaudRate", "57600"}, {"ScalingFactor", "1"}}));
}

INSTANTIATE_TEST_SUITE_P(Ways, ClosingTheWindow,
                         ::testing::Values(CloseCase{"alt_f4", &nothing_missing, &press_alt_f4},
                                           CloseCase{"close_request", &close_request_missing, &request_close}),
                         [](const auto& info) { return std::string(info.param.name); });

using SecondCopy = PenrelayExeTest;

TEST_F(SecondCopy, EndsWithStatusZeroAndOpensNoWindow) {
    program.write_settings(settings());
    std::string window;
    ASSERT_TRUE(start_shown(program, window));

    // A copy of its own, in a folder of its own: only the running one keeps
    // it out.
    PenrelayCopy second;
    second.start();
    ASSERT_TRUE(ends_with_status_zero(second));
    std::vector<std::string> shown;
    ASSERT_TRUE(x_windows_named(kMainCaption, shown));
    EXPECT_EQ(shown, std::vector<std::string>{window});
    EXPECT_FALSE(second.read_settings()) << "the second copy wrote settings";
    EXPECT_TRUE(device_hears_nothing_more(device())) << "the second copy opened the port";

    ASSERT_TRUE(type_keys(window, {"alt+F4"}));
    ASSERT_TRUE(ends_with_status_zero(program));
}

}  // namespace
