// The end of the desktop session, as Windows tells a program: the query
// (WM_QUERYENDSESSION) changes nothing, since the log-off may still be
// cancelled, and neither does an end that was cancelled (WM_ENDSESSION with
// FALSE); WM_ENDSESSION with TRUE ends the program the normal way before
// Windows would end the process: status 0 and the settings written.
#include "penrelay_exe_test.h"

#include <ostream>

namespace {

using namespace std::chrono_literals;

struct SessionCase {
    const char* name;
    WPARAM ending;  // WM_ENDSESSION's: TRUE when the session ends for good
    bool ends;
};

std::ostream& operator<<(std::ostream& os, const SessionCase& c) { return os << c.name; }

class SessionEnd : public PenrelayExeTest, public ::testing::WithParamInterface<SessionCase> {};

TEST_P(SessionEnd, OnlyTheEndForGoodEndsTheProgramWithTheSettingsWritten) {
    // Only the port is stored: the other two are written at the end.
    program.write_settings(settings());
    std::string window;
    ASSERT_TRUE(start_shown(program, window));
    HWND main = shown_window_of(program.pid(), kMainCaption);
    ASSERT_NE(main, nullptr);

    DWORD_PTR answer = 0;
    ASSERT_NE(SendMessageTimeoutA(main, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 10000, &answer), 0);
    EXPECT_EQ(answer, static_cast<DWORD_PTR>(TRUE)) << "the log-off was refused";
    EXPECT_TRUE(program.running());
    EXPECT_EQ(program.read_settings(), settings()) << "the query wrote the settings";

    // The window may be gone before it answers.
    SendMessageTimeoutA(main, WM_ENDSESSION, GetParam().ending, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 10000, &answer);
    const std::map<std::string, std::string> written = {
        {"Port", port_name(device())}, {"BaudRate", "57600"}, {"ScalingFactor", "1"}};
    if (GetParam().ends) {
        // Windows ends the process once the message is answered: the
        // settings are on disk by then.
        EXPECT_EQ(config_values(program.read_settings().value_or("")), written);
    } else {
        EXPECT_TRUE(program.running());
        EXPECT_TRUE(packets_move_pointer(device(), {{0, 0}, {3, 2}}, {300, 800}, {3, 2})) << "reading stopped";
        ASSERT_TRUE(type_keys(window, {"alt+F4"}));
    }
    ASSERT_TRUE(ends_with_status_zero(program));
    EXPECT_EQ(config_values(program.read_settings().value_or("")), written);
}

INSTANTIATE_TEST_SUITE_P(Messages, SessionEnd,
                         ::testing::Values(SessionCase{"ends_for_good", TRUE, true},
                                           SessionCase{"cancelled", FALSE, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
