// A device that goes away (the pty's master closed, as when an adapter is
// pulled out) ends the reader's thread and nothing else: the window stays,
// and the program still ends the normal way with its settings written.
#include "e2e_test.h"

#include "tools/sim/mouse_packet.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The reader's thread runs at a raised priority, which on Linux is a nice
// value of its own below 0: that tells it apart from the window's thread and
// Qt's. 0 when no thread of the program has one.
pid_t reader_thread_of(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ignored;
    for (const auto& task : std::filesystem::directory_iterator(tasks, ignored)) {
        std::ifstream file(task.path() / "stat");
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (text.empty()) continue;
        // Field 19 is the nice value; count from the end of the command name,
        // which may hold blanks.
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        for (int number = 3; fields >> field && number < 19; ++number) {
        }
        if (!field.empty() && std::stoi(field) < 0) return static_cast<pid_t>(std::stol(task.path().filename()));
    }
    return 0;
}

::testing::AssertionResult thread_ends(pid_t pid, pid_t thread) {
    const std::string path = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(thread);
    const auto deadline = Clock::now() + 30s;
    while (std::filesystem::exists(path)) {
        if (Clock::now() > deadline) return ::testing::AssertionFailure() << "the reader's thread still runs";
        std::this_thread::sleep_for(10ms);
    }
    return ::testing::AssertionSuccess();
}

using DeviceGoneTest = PenrelayTest;

TEST_F(DeviceGoneTest, TheReaderEndsTheWindowStaysAndSigtermStillEndsTheProgram) {
    XWindowInfo window;
    ChildProcess& program = start_reading("3", window);
    if (HasFailure()) return;
    // A packet through the whole path first: the reader is in its loop.
    PointerProbe pointer(display());
    pointer.warp(300, 800);
    session().device().Write(encode_mouse_packets(std::vector<MousePacket>{{1, 1}}));
    ASSERT_TRUE(pointer.reaches({303, 803, 0}));
    const pid_t reader = reader_thread_of(program.pid());
    if (reader == 0) GTEST_SKIP() << "the reader's thread has no raised priority to be known by (not run as root?)";

    session().device().CloseMaster();
    ASSERT_TRUE(thread_ends(program.pid(), reader));
    EXPECT_TRUE(program.running());
    EXPECT_EQ(session().windows_titled().size(), 1u);

    program.signal(SIGTERM);
    const auto ended = program.wait_exit(20s);
    ASSERT_TRUE(ended) << "the program still runs after SIGTERM";
    EXPECT_EQ(*ended, (ChildExit{0, 0})) << describe(*ended);
    EXPECT_EQ(config_values(session().read_settings().value_or("")),
              (std::map<std::string, std::string>{
                  {"Port", session().device().SlavePath()}, {"BaudRate", "115200"}, {"ScalingFactor", "3"}}));
}

}  // namespace
