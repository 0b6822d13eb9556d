// The X server ends under the program (the session's end, a crash of the
// server): the program ends the normal way, not killed by a signal and with
// status 0, its reader stopped and its settings written with the scaling
// factor the user chose; also with the pen held down (letting the button go
// must not touch the connection that is gone) and with a message box up.
// Each case runs on an X server of its own, which it kills.
#include "e2e_test.h"

#include "tools/sim/mouse_packet.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

enum class AtTheEnd { Idle, PenHeld, BoxUp };

std::ostream& operator<<(std::ostream& os, AtTheEnd c) {
    return os << (c == AtTheEnd::Idle ? "idle" : c == AtTheEnd::PenHeld ? "pen_held" : "box_up");
}

class DisplayGone : public ::testing::TestWithParam<AtTheEnd> {};

TEST_P(DisplayGone, EndsTheNormalWayWithTheSettingsWritten) {
    if (!XvfbServer::installed()) GTEST_SKIP() << "Xvfb is not installed (tools/install-deps.sh installs it)";
    if (!xdotool_installed()) GTEST_SKIP() << "xdotool is not installed (tools/install-deps.sh installs it)";
    XvfbServer server;
    ASSERT_TRUE(server.start()) << server.error();
    ::setenv("DISPLAY", server.display().c_str(), 1);  // for xdotool
    // No connection of the test's own may outlive the server: Xlib would end
    // the test when it found it broken.
    ProgramCopy session(server.display(), penrelay_executable());
    session.write_settings(config_file_text(session.device().SlavePath(), "115200", "2"));
    ChildProcess& program = session.start();
    std::string why;
    ASSERT_TRUE(session.wake_device(30s, why)) << why;
    {
        const XConnection x(server.display());
        const auto window = x.wait_for_window(ProgramTitle, MainWindowType, program, 60s);
        ASSERT_TRUE(window) << "no main window: " << session.output();
        ASSERT_TRUE(press_key_in_window(window->id, "Right"));
        ASSERT_TRUE(scaling_factor_becomes(session, 3));
        if (GetParam() == AtTheEnd::PenHeld) {
            PointerProbe pointer(server.display());
            pointer.warp(300, 800);
            session.device().Write(encode_mouse_packets(std::vector<MousePacket>{{1, 0, true}}));
            ASSERT_TRUE(pointer.reaches({303, 800, LeftButtonHeld}));
        } else if (GetParam() == AtTheEnd::BoxUp) {
            session.device().CloseMaster();  // the loss is told in a box
            ASSERT_TRUE(x.wait_for_window(ProgramTitle, MessageBoxType, program, 60s)) << "no box";
        }
    }

    ASSERT_EQ(::kill(server.pid(), SIGKILL), 0);
    const auto ended = program.wait_exit(60s);
    server.stop();
    ASSERT_TRUE(ended) << "the program still runs after its X server died";
    EXPECT_EQ(*ended, (ChildExit{0, 0})) << describe(*ended) << "\n" << session.output();
    EXPECT_EQ(config_values(session.read_settings().value_or("")),
              (std::map<std::string, std::string>{
                  {"Port", session.device().SlavePath()}, {"BaudRate", "115200"}, {"ScalingFactor", "3"}}));
}

INSTANTIATE_TEST_SUITE_P(Cases, DisplayGone, ::testing::Values(AtTheEnd::Idle, AtTheEnd::PenHeld, AtTheEnd::BoxUp),
                         [](const auto& info) {
                             std::ostringstream name;
                             name << info.param;
                             return name.str();
                         });

}  // namespace
