// The X server ends under the program (the session's end, a crash of the
// server): the program ends the normal way, not killed by a signal and with
// status 0, its reader stopped and its settings written with the scaling
// factor the user chose; also with the pen held down (letting the button go
// must not touch the connection that is gone) and with a message box up.
// Each case runs on an X server of its own, which it kills. The same for a
// Wayland compositor (weston's headless one), with the box up.
#include "e2e_test.h"
#include "patience.h"

#include "tools/sim/mouse_packet.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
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
    ASSERT_TRUE(session.wake_device(FirstEventPatience, why)) << why;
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
            ASSERT_TRUE(x.wait_for_window(MessageBoxTitle, MessageBoxType, program, 60s)) << "no box";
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

std::string weston_path() {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = (folder.empty() ? "." : folder) + "/weston";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

bool appears(const std::string& path, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// The program's windows on a Wayland compositor, its pointer moved through
// the X server as in the other cases. Nothing outside the compositor sees
// its windows, so the program is known to be in its message loop by what
// only the loop does: after the device went away, the news taken there, the
// box shown and the port tried again by the timer, the device's return
// brings a carriage return.
TEST(CompositorGone, EndsTheNormalWayWithTheBoxUpAndTheSettingsWritten) {
    if (!XvfbServer::installed()) GTEST_SKIP() << "Xvfb is not installed (tools/install-deps.sh installs it)";
    const std::string weston = weston_path();
    if (weston.empty()) GTEST_SKIP() << "weston is not installed (tools/install-deps.sh installs it)";
    XvfbServer server;
    ASSERT_TRUE(server.start()) << server.error();
    // The device back after the loss; it outlives the program, which tries
    // its path while it runs.
    PtyPair again;
    ProgramCopy session(server.display(), penrelay_executable());
    // In the program's runtime folder, as a session's compositor is; a group
    // of its own, so that its helper clients end with it.
    const std::string socket = "penrelay-wayland";
    ChildProcess compositor({weston, "--backend=headless-backend.so", "--socket=" + socket, "--idle-time=0"},
                            ChildOptions()
                                .with_environment({"XDG_RUNTIME_DIR=" + session.runtime_folder(), "WAYLAND_DISPLAY",
                                                   "WAYLAND_SOCKET", "DISPLAY"})
                                .in_own_process_group());
    ASSERT_TRUE(appears(session.runtime_folder() + "/" + socket, FirstEventPatience)) << compositor.err();
    session.add_environment("QT_QPA_PLATFORM=wayland");
    session.add_environment("WAYLAND_DISPLAY=" + socket);

    // No ScalingFactor in the file: the one written at the end shows that
    // the settings were written.
    const std::string link = session.program_path() + "-pen";
    std::filesystem::create_symlink(session.device().SlavePath(), link);
    session.write_settings("[config]\nPort=" + link + "\nBaudRate=115200\n");
    ChildProcess& program = session.start();
    std::string why;
    ASSERT_TRUE(session.wake_device(FirstEventPatience, why)) << why << "\n" << session.output();

    session.device().CloseMaster();
    std::filesystem::remove(link);
    std::filesystem::create_symlink(again.SlavePath(), link);
    ASSERT_EQ(again.Read(1, 60s), (Bytes{0x0D})) << "reading did not resume: " << session.output();

    compositor.signal(SIGKILL);
    ASSERT_TRUE(compositor.wait_exit(30s));
    const auto ended = program.wait_exit(60s);
    ASSERT_TRUE(ended) << "the program still runs after its compositor died";
    EXPECT_EQ(*ended, (ChildExit{0, 0})) << describe(*ended) << "\n" << session.output();
    EXPECT_EQ(config_values(session.read_settings().value_or("")),
              (std::map<std::string, std::string>{{"Port", link}, {"BaudRate", "115200"}, {"ScalingFactor", "1"}}));
    server.stop();
}

}  // namespace
