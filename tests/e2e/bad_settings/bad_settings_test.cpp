// A stored number that is not one: the program shows the error under its
// title instead of its window, ends with status 0 once the user presses
// Enter, and leaves the settings file as it was, byte for byte.
#include "e2e_test.h"

#include <chrono>
#include <ostream>

namespace {

using namespace std::chrono_literals;

struct BadSettings {
    const char* name;
    const char* baudRate;
    const char* scalingFactor;
};

std::ostream& operator<<(std::ostream& os, const BadSettings& b) { return os << b.name; }

class BadSettingsTest : public PenrelayTest, public ::testing::WithParamInterface<BadSettings> {};

TEST_P(BadSettingsTest, ErrorBoxThenStatusZeroAndTheFileUnchanged) {
    PENRELAY_REQUIRE_XDOTOOL();
    // A comment and another section too: nothing may rewrite them.
    const std::string settings =
        "; the tablet\r\n" + settings_for(GetParam().scalingFactor, GetParam().baudRate) + "[other]\r\nkept=yes\r\n";
    session().write_settings(settings);

    ChildProcess& program = session().start();
    XWindowInfo box;
    ASSERT_TRUE(session().window_shown(program, box, MessageBoxType, MessageBoxTitle));
    EXPECT_EQ(session().windows_titled(MessageBoxTitle).size(), 1u) << "more than the error box is shown";
    EXPECT_TRUE(session().windows_titled(ProgramTitle).empty()) << "the main window is shown";
    EXPECT_FALSE(session().device().SlaveHeld()) << "the port was opened";

    ASSERT_TRUE(press_key_in_window(box.id, "Return"));
    const auto ended = program.wait_exit(20s);
    ASSERT_TRUE(ended) << "the program still runs after Enter in the error box";
    EXPECT_EQ(*ended, (ChildExit{0, 0})) << describe(*ended);
    EXPECT_EQ(session().read_settings(), settings);
    EXPECT_TRUE(session().device().ReadFor(200ms).empty()) << "the device was sent something";
}

INSTANTIATE_TEST_SUITE_P(Values, BadSettingsTest,
                         ::testing::Values(BadSettings{"ScalingFactorAbc", "115200", "abc"},
                                           BadSettings{"ScalingFactorEmpty", "115200", ""},
                                           BadSettings{"BaudRateFast", "fast", "3"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
