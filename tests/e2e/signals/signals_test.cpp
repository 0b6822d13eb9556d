// The signals that ask a program to end close the main window as its close
// box would: the program ends with status 0 and writes its settings, with
// the scaling factor that the user chose on the scroll bar.
#include "e2e_test.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <ostream>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct EndSignal {
    const char* name;
    int number;
};

std::ostream& operator<<(std::ostream& os, const EndSignal& s) { return os << s.name; }

class SignalTest : public PenrelayTest, public ::testing::WithParamInterface<EndSignal> {};

TEST_P(SignalTest, EndsWithStatusZeroAndWritesTheSettings) {
    PENRELAY_REQUIRE_XDOTOOL();
    const std::string others = "; the tablet\r\n[other]\r\nkept=yes\r\n";
    session().write_settings(settings_for("3") + others);
    ChildProcess& program = session().start();
    ASSERT_TRUE(session().device_woken());
    XWindowInfo window;
    ASSERT_TRUE(session().window_shown(program, window, MainWindowType));

    // The scroll bar is the window's one control that takes the keyboard.
    ASSERT_TRUE(press_key_in_window(window.id, "End"));
    ASSERT_TRUE(scaling_factor_becomes(session(), 10));

    program.signal(GetParam().number);
    const auto ended = program.wait_exit(20s);
    ASSERT_TRUE(ended) << "the program still runs after " << GetParam().name;
    EXPECT_EQ(*ended, (ChildExit{0, 0})) << describe(*ended);
    EXPECT_EQ(session().read_settings(), settings_for("10") + others);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalTest,
                         ::testing::Values(EndSignal{"SIGTERM", SIGTERM}, EndSignal{"SIGINT", SIGINT},
                                           EndSignal{"SIGHUP", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a settings file the program runs on its defaults and writes them
// when it ends. The default port is not there: the program says so, and then
// shows its window all the same.
using DefaultSettingsTest = PenrelayTest;

TEST_F(DefaultSettingsTest, AreWrittenAtTheEnd) {
    PENRELAY_REQUIRE_XDOTOOL();
    session().add_environment("PENRELAY_COM1=" + missing_port_name());
    ChildProcess& program = session().start();
    XWindowInfo box;
    ASSERT_TRUE(session().window_shown(program, box, MessageBoxType, MessageBoxTitle))
        << "no message about the missing port";
    ASSERT_TRUE(press_key_in_window(box.id, "Return"));
    XWindowInfo window;
    ASSERT_TRUE(session().window_shown(program, window, MainWindowType));

    program.signal(SIGTERM);
    const auto ended = program.wait_exit(20s);
    ASSERT_TRUE(ended) << "the program still runs after SIGTERM";
    EXPECT_EQ(*ended, (ChildExit{0, 0})) << describe(*ended);
    const auto written = session().read_settings();
    ASSERT_TRUE(written) << "no settings file was written";
    EXPECT_EQ(config_values(*written),
              (std::map<std::string, std::string>{{"Port", "COM1"}, {"BaudRate", "57600"}, {"ScalingFactor", "1"}}))
        << *written;
}

// Settings that cannot be written at the end: the file's name is taken by a
// folder, which even root cannot replace with a file. Unreadable settings
// give the defaults; the default port is the pty.
class UnwritableSettingsTest : public PenrelayTest {
protected:
    void StartWithUnwritableSettings() {
        ASSERT_TRUE(std::filesystem::create_directory(session().settings_path()));
        ASSERT_TRUE(std::filesystem::create_directory(session().settings_path() + "/keeps-it-from-being-replaced"));
        session().add_environment("PENRELAY_COM1=" + session().device().SlavePath());
        program = &session().start();
        ASSERT_TRUE(session().device_woken());
        ASSERT_TRUE(session().window_shown(*program, window, MainWindowType));
    }

    ChildProcess* program = nullptr;
    XWindowInfo window;
};

// Closed by the user, the program says so under its title and still ends
// with status 0 once the user has read it.
TEST_F(UnwritableSettingsTest, AFailedWriteAtTheEndIsShownAndTheStatusIsStillZero) {
    PENRELAY_REQUIRE_XDOTOOL();
    ASSERT_NO_FATAL_FAILURE(StartWithUnwritableSettings());

    XConnection(display()).ask_to_close(window.id);
    XWindowInfo box;
    ASSERT_TRUE(session().window_shown(*program, box, MessageBoxType, MessageBoxTitle))
        << "the failed write was not shown";
    ASSERT_TRUE(press_key_in_window(box.id, "Return"));
    const auto ended = program->wait_exit(20s);
    ASSERT_TRUE(ended) << "the program still runs after the message was closed";
    EXPECT_EQ(*ended, (ChildExit{0, 0})) << describe(*ended);
    EXPECT_FALSE(session().device().SlaveHeld()) << "the port was left open";
}

// Asked to end by a signal (a logout, a terminal closing), the program opens
// no window any more: the failed write is said on standard error, and the
// program ends with status 0 without waiting for anybody.
TEST_F(UnwritableSettingsTest, AFailedWriteAfterASignalGoesToStandardError) {
    ASSERT_NO_FATAL_FAILURE(StartWithUnwritableSettings());

    program->signal(SIGTERM);
    const auto ended = program->wait_exit(20s);
    ASSERT_TRUE(ended) << "the program still runs after the signal";
    EXPECT_EQ(*ended, (ChildExit{0, 0})) << describe(*ended);
    EXPECT_NE(session().output().find(std::string(MessageBoxTitle) + ": Unable to write to " +
                                      session().settings_path() + "."),
              std::string::npos)
        << session().output();
    EXPECT_FALSE(session().device().SlaveHeld()) << "the port was left open";
}

}  // namespace
