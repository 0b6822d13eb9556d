// A device that goes away (the pty's master closed, as when an adapter is
// pulled out) and comes back at the same path (a symbolic link pointed at a
// new pty, as udev's by-id links are): the button it held is let go at
// once, the user is told once, and reading resumes by itself, whether the
// box is still up or not. A program started before its device exists
// starts reading once it is there. The program still ends the normal way.
#include "e2e_test.h"
#include "patience.h"

#include "tools/sim/mouse_packet.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <map>
#include <string>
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

class DeviceGoneTest : public PenrelayTest {
protected:
    // The port the settings name: a link in the program's folder.
    std::string link_path() { return (std::filesystem::path(session().program_path()).parent_path() / "pen").string(); }
    void point_link_at(const std::string& device) {
        std::filesystem::remove(link_path());
        std::filesystem::create_symlink(device, link_path());
    }

    ChildProcess& start_on_link() {
        session().write_settings(config_file_text(link_path(), "115200", "2"));
        return session().start();
    }

    // The device's wake-up byte, then our hold on its slave let go. After a
    // start it comes at once (FirstEventPatience); when reading resumes it
    // waits for the next retry, which a loaded machine may hold up.
    static ::testing::AssertionResult woken(PtyPair& device, std::chrono::milliseconds patience = 60s) {
        const Bytes got = device.Read(1, patience);
        if (got != Bytes{0x0D}) return ::testing::AssertionFailure() << "no carriage return reached the device";
        device.ReleaseSlave();
        return ::testing::AssertionSuccess();
    }

    // A packet on `device` moves the pointer by the factor 2.
    ::testing::AssertionResult reads_from(PtyPair& device) {
        PointerProbe pointer(display());
        pointer.warp(300, 800);
        device.Write(encode_mouse_packets(std::vector<MousePacket>{{3, -1}}));
        return pointer.reaches({306, 798, 0});
    }

    std::vector<XWindowInfo> of_type(const char* type) {
        std::vector<XWindowInfo> found;
        for (const XWindowInfo& w :
             session().windows_titled(std::string(type) == MessageBoxType ? MessageBoxTitle : ProgramTitle))
            if (w.type == type) found.push_back(w);
        return found;
    }
    std::vector<XWindowInfo> boxes() { return of_type(MessageBoxType); }
    std::vector<XWindowInfo> main_windows() { return of_type(MainWindowType); }

    ::testing::AssertionResult boxes_gone() {
        const auto deadline = Clock::now() + 30s;
        while (!boxes().empty()) {
            if (Clock::now() > deadline) return ::testing::AssertionFailure() << "the box stays";
            std::this_thread::sleep_for(10ms);
        }
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult ends_on_sigterm(ChildProcess& program) {
        program.signal(SIGTERM);
        const auto ended = program.wait_exit(20s);
        if (!ended) return ::testing::AssertionFailure() << "the program still runs after SIGTERM";
        if (!(*ended == ChildExit{0, 0})) return ::testing::AssertionFailure() << describe(*ended);
        return ::testing::AssertionSuccess();
    }
};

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
    XWindowInfo box;
    EXPECT_TRUE(session().window_shown(program, box, MessageBoxType, MessageBoxTitle)) << "the loss was not told";
    EXPECT_EQ(main_windows().size(), 1u);

    program.signal(SIGTERM);
    const auto ended = program.wait_exit(20s);
    ASSERT_TRUE(ended) << "the program still runs after SIGTERM";
    EXPECT_EQ(*ended, (ChildExit{0, 0})) << describe(*ended);
    EXPECT_EQ(config_values(session().read_settings().value_or("")),
              (std::map<std::string, std::string>{
                  {"Port", session().device().SlavePath()}, {"BaudRate", "115200"}, {"ScalingFactor", "3"}}));
}

enum class BoxWhenBack { ClosedFirst, StillOpen };

class DeviceComesBack : public DeviceGoneTest, public ::testing::WithParamInterface<BoxWhenBack> {
protected:
    // The device back at the link's path. A member, so that it outlives the
    // program (ended in TearDown when a check fails), which tries the link
    // while it runs.
    PtyPair again;
};

TEST_P(DeviceComesBack, HeldButtonLetGoToldOnceAndReadingResumes) {
    point_link_at(session().device().SlavePath());
    ChildProcess& program = start_on_link();
    ASSERT_TRUE(woken(session().device(), FirstEventPatience));
    XWindowInfo window;
    ASSERT_TRUE(session().window_shown(program, window, MainWindowType));

    PointerProbe pointer(display());
    pointer.warp(300, 800);
    session().device().Write(encode_mouse_packets(std::vector<MousePacket>{{1, 1, true}}));
    ASSERT_TRUE(pointer.reaches({302, 802, LeftButtonHeld}));

    session().device().CloseMaster();
    EXPECT_TRUE(pointer.reaches({302, 802, 0})) << "the button stays down";
    XWindowInfo box;
    ASSERT_TRUE(session().window_shown(program, box, MessageBoxType, MessageBoxTitle));
    EXPECT_EQ(boxes().size(), 1u);
    if (GetParam() == BoxWhenBack::ClosedFirst) {
        ASSERT_TRUE(press_key_in_window(box.id, "Return"));
        ASSERT_TRUE(boxes_gone());
    }

    point_link_at(again.SlavePath());
    ASSERT_TRUE(woken(again)) << "reading did not resume";
    EXPECT_TRUE(reads_from(again));
    EXPECT_EQ(boxes().size(), GetParam() == BoxWhenBack::StillOpen ? 1u : 0u) << "a box per try";

    ASSERT_TRUE(ends_on_sigterm(program));
    EXPECT_EQ(
        config_values(session().read_settings().value_or("")),
        (std::map<std::string, std::string>{{"Port", link_path()}, {"BaudRate", "115200"}, {"ScalingFactor", "2"}}));
}

INSTANTIATE_TEST_SUITE_P(Box, DeviceComesBack, ::testing::Values(BoxWhenBack::ClosedFirst, BoxWhenBack::StillOpen),
                         [](const auto& info) {
                             return info.param == BoxWhenBack::ClosedFirst ? "box_closed_first" : "box_still_open";
                         });

// Started at login before the adapter is plugged in: the start-up box says
// the port failed, and once the device is there reading starts by itself.
TEST_F(DeviceGoneTest, AStartBeforeTheDeviceExistsReadsOnceItIsThere) {
    ChildProcess& program = start_on_link();
    XWindowInfo box;
    ASSERT_TRUE(session().window_shown(program, box, MessageBoxType, MessageBoxTitle));
    EXPECT_EQ(boxes().size(), 1u);

    point_link_at(session().device().SlavePath());
    ASSERT_TRUE(woken(session().device())) << "reading did not start";
    EXPECT_TRUE(reads_from(session().device()));
    EXPECT_EQ(boxes().size(), 1u) << "a box per try";
    ASSERT_TRUE(ends_on_sigterm(program));
}

}  // namespace
