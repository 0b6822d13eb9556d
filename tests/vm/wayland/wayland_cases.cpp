// The program in a Wayland session with no X server at all, under sway: its
// window shown natively, and the pointer it moves as a Wayland client sees
// it, with the device's acceleration profile flat as README.md says to set
// it: moved by the scaled amounts, pressed and released where it is, a
// stroke's first segment starting where the pen went down.
#include <gtest/gtest.h>

#include "evdev_device.h"
#include "injector.h"
#include "wayland_session.h"

#include <csignal>
#include <iostream>
#include <thread>

namespace {

using namespace std::chrono_literals;

// One session and one program for the whole table, at factor 3.
class WaylandDesktop : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        session_ = new WaylandSession();
        InjectorOptions options;
        options.scale = 3;
        options.user = &session_->user();
        options.environment = session_->client_environment();
        options.environment.push_back("PENRELAY_DEBUG=pointer");
        program_ = new RunningInjector(options);
        woken_ = program_->wake(60s, why_woken_);
    }
    static void TearDownTestSuite() {
        delete program_;
        delete session_;
    }
    void SetUp() override { ASSERT_TRUE(woken_) << why_woken_ << "\n" << program_->output() << session_->log(); }

    // A move of one down and right, for a probe shown that the pointer has
    // not entered yet; each case moves the pointer where it needs it.
    const std::function<void()> nudge = [] { program_->device().Write({0x40, 0x01, 0x01}); };

    static WaylandSession* session_;
    static RunningInjector* program_;
    static bool woken_;
    static std::string why_woken_;
};
WaylandSession* WaylandDesktop::session_ = nullptr;
RunningInjector* WaylandDesktop::program_ = nullptr;
bool WaylandDesktop::woken_ = false;
std::string WaylandDesktop::why_woken_;

// One packet: the movement's top two bits go in the first byte, so that
// only the first byte has bit 0x40.
Bytes packet(int dx, int dy, bool left = false, bool right = false) {
    const auto x = static_cast<std::uint8_t>(dx), y = static_cast<std::uint8_t>(dy);
    return {static_cast<std::uint8_t>(0x40 | (left ? 0x20 : 0) | (right ? 0x10 : 0) | ((y >> 4) & 0x0C) | (x >> 6)),
            static_cast<std::uint8_t>(x & 0x3F), static_cast<std::uint8_t>(y & 0x3F)};
}

bool tree_shows_native_window(const std::string& tree) {
    return tree.find("\"app_id\": \"penrelay\"") != std::string::npos &&
           tree.find("\"name\": \"Penrelay\"") != std::string::npos &&
           tree.find("\"shell\": \"xdg_shell\"") != std::string::npos &&
           tree.find("\"shell\": \"xwayland\"") == std::string::npos;
}

TEST_F(WaylandDesktop, TheWindowShowsNativelyAndThePointerGoesThroughUinput) {
    std::string tree;
    for (const auto deadline = std::chrono::steady_clock::now() + 60s;
         !tree_shows_native_window(tree = session_->swaymsg({"-t", "get_tree"}));) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << tree << program_->output();
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(program_->wait_for_output("pointer: chose uinput", 30s)) << program_->output();
    EXPECT_NE(session_->swaymsg({"-t", "get_inputs"}).find(VirtualPointerInput), std::string::npos);
}

struct Step {
    const char* name;
    Bytes packets;  // written at once
    std::vector<std::string> seen;
};

// At factor 3, from the output's top left corner. A press and a motion
// written together arrive in one poll of the port: the press must still
// come first, where the pen went down.
const Step strokes[] = {
    {"Moves", {0x40, 0x05, 0x07}, {"motion 15.00 21.00"}},
    {"MovesBack", {0x4F, 0x3B, 0x3D}, {"motion 0.00 12.00"}},
    {"PressesWhereThePointerIs", {0x60, 0x00, 0x00}, {"button left pressed 0.00 12.00"}},
    {"ReleasesWhereThePointerIs", {0x40, 0x00, 0x00}, {"button left released 0.00 12.00"}},
    {"StrokesFirstSegmentStartsWhereThePenWentDown",
     {0x60, 0x00, 0x00, 0x60, 0x0A, 0x00},
     {"button left pressed 0.00 12.00", "motion 30.00 12.00"}},
    {"DragsAndLetsGoAtTheEnd",
     {0x60, 0x0A, 0x05, 0x40, 0x00, 0x00},
     {"motion 60.00 27.00", "button left released 60.00 27.00"}},
    {"RightClick",
     {0x50, 0x00, 0x00, 0x40, 0x00, 0x00},
     {"button right pressed 60.00 27.00", "button right released 60.00 27.00"}},
};

// A little down and right (so that the pointer moves, wherever it was),
// then up and left as far as the output goes.
const Bytes ToTheCorner = {0x40, 0x01, 0x01, 0x4A, 0x00, 0x00, 0x4A, 0x00, 0x00, 0x4A, 0x00, 0x00, 0x40, 0x00, 0x00};

TEST_F(WaylandDesktop, AClientSeesTheScaledMotionAndTheButtonsWhereThePointerIs) {
    WaylandProbe client(*session_);
    ASSERT_TRUE(client.shown(60s, nudge)) << client.all() << session_->log();
    program_->device().Write(ToTheCorner);
    ASSERT_TRUE(client.skip_to("motion 0.00 0.00", 60s)) << client.all() << program_->output();
    for (const Step& step : strokes) {
        SCOPED_TRACE(step.name);
        program_->device().Write(step.packets);
        EXPECT_EQ(client.next_lines(step.seen.size(), 30s), step.seen) << program_->output();
    }
}

// What the desktop's default, adaptive acceleration makes of the same moves:
// not exact, so measured and shown, not checked beyond its direction.
TEST_F(WaylandDesktop, DefaultAccelerationMeasured) {
    session_->swaymsg({"input", VirtualPointerInput, "accel_profile", "adaptive"});
    WaylandProbe client(*session_);
    ASSERT_TRUE(client.shown(60s, nudge)) << client.all();
    std::cout << "motion under the adaptive profile (factor 3): sent -> seen\n";
    for (const std::uint8_t dx : {1, 2, 5, 10, 20, 40, 80, 127}) {
        program_->device().Write(ToTheCorner);
        ASSERT_TRUE(client.skip_to("motion 0.00 0.00", 60s)) << client.all();
        program_->device().Write(packet(dx, 0));
        const std::vector<std::string> seen = client.next_lines(1, 30s);
        ASSERT_EQ(seen.size(), 1u) << client.all();
        double x = 0, y = 0;
        ASSERT_EQ(std::sscanf(seen[0].c_str(), "motion %lf %lf", &x, &y), 2) << seen[0];
        EXPECT_GT(x, 0.0) << seen[0];
        std::cout << "  " << 3 * dx << " -> " << x << "\n";
        RecordProperty("adaptive_" + std::to_string(3 * dx), std::to_string(x));
    }
    // A stroke as a device at 1200 baud sends it, 40 packets a second.
    program_->device().Write(ToTheCorner);
    ASSERT_TRUE(client.skip_to("motion 0.00 0.00", 60s)) << client.all();
    for (int i = 0; i < 20; ++i) {
        program_->device().Write(packet(2, 0));
        std::this_thread::sleep_for(25ms);
    }
    std::string last;
    while (client.skip_to("motion", 2s)) last = client.last();
    std::cout << "  a stroke of 20 moves of 6 at 40 a second: 120 -> " << last << "\n";
    RecordProperty("adaptive_stroke_120", last);
    session_->swaymsg({"input", VirtualPointerInput, "accel_profile", "flat"});
}

// Last: the end of the program with the pen down leaves no button held in
// the session, and its window goes.
TEST_F(WaylandDesktop, EndingWithTheButtonHeldLetsGo) {
    WaylandProbe client(*session_);
    ASSERT_TRUE(client.shown(60s, nudge)) << client.all();
    program_->device().Write({0x60, 0x00, 0x00});
    ASSERT_TRUE(client.skip_to("button left pressed", 30s))
        << client.all() << program_->output() << session_->swaymsg({"-t", "get_tree"});
    const auto exit = program_->stop(60s);
    ASSERT_TRUE(exit) << program_->output();
    EXPECT_EQ(*exit, ChildExit{0}) << program_->output();
    std::string seen;
    for (const std::string& line : client.next_lines(1, 30s)) seen = line;
    EXPECT_EQ(seen.rfind("button left released", 0), 0u) << client.all();
    EXPECT_EQ(session_->swaymsg({"-t", "get_tree"}).find("\"app_id\": \"penrelay\""), std::string::npos);
}

// The compositor's end is the session's: the program ends the normal way,
// its settings written, not killed by its toolkit.
TEST_F(WaylandDesktop, TheCompositorsEndEndsTheProgramNormally) {
    // One copy at a time in a session: the one before must have gone.
    ASSERT_FALSE(program_->process().running());
    InjectorOptions options;
    options.scale = 7;
    options.user = &session_->user();
    options.environment = session_->client_environment();
    RunningInjector program(options);
    std::string why;
    ASSERT_TRUE(program.wake(60s, why)) << why << "\n" << program.output();
    session_->compositor().signal(SIGTERM);
    const auto exit = program.process().wait_exit(60s);
    ASSERT_TRUE(exit) << program.output();
    EXPECT_EQ(*exit, ChildExit{0}) << program.output();
    EXPECT_NE(program.settings().find("ScalingFactor=7"), std::string::npos) << program.settings();
}

}  // namespace
