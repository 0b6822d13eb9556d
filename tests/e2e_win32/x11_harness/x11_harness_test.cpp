// Wine's desktop on the run's private X server, as the end-to-end tests of
// the Windows program use it: a Win32 window is an X window that xdotool
// finds by its caption, a key typed through XTEST into it arrives as the
// key and its character, mouse_event moves the X pointer that other X
// clients see, and injected buttons land on the window under the pointer
// (they stay inside Wine: the probe window sees them).
#include "platform/platform.h"
#include "probe_window_process.h"
#include "wine_behaviour.h"
#include "x_host.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>

namespace {

constexpr RECT kProbeClient{200, 150, 200 + 320, 150 + 200};

std::string unique_caption(const char* what) {
    return std::string("Probe ") + what + " " + std::to_string(GetCurrentProcessId());
}

class WineDesktopOnX : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string missing = x_host_missing();
        if (!missing.empty()) GTEST_SKIP() << missing;
        ASSERT_TRUE(SystemParametersInfoA(SPI_GETMOUSE, 0, savedAcceleration.data(), 0));
    }
    void TearDown() override {
        if (savedAcceleration != std::array<int, 3>{-1, -1, -1})
            SystemParametersInfoA(SPI_SETMOUSE, 0, savedAcceleration.data(), 0);
    }
    void set_acceleration(std::array<int, 3> thresholdsAndLevel) {
        ASSERT_TRUE(SystemParametersInfoA(SPI_SETMOUSE, 0, thresholdsAndLevel.data(), 0));
    }

    // The X window of the caption, found from outside Wine.
    ::testing::AssertionResult find_window(const std::string& caption, std::string& id) {
        std::string out;
        if (auto found = xdotool({"search", "--sync", "--onlyvisible", "--name", "^" + caption + "$"}, &out); !found)
            return found;
        std::istringstream ids(out);
        if (ids >> id) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "xdotool found no window named " << caption;
    }

    std::array<int, 3> savedAcceleration{-1, -1, -1};
};

TEST_F(WineDesktopOnX, WindowIsAnXWindowFoundByItsCaption) {
    const std::string caption = unique_caption("found");
    ProbeWindowProcess probe(caption, kProbeClient);
    std::string id;
    ASSERT_TRUE(find_window(caption, id));
    std::string name;
    ASSERT_TRUE(xdotool({"getwindowname", id}, &name));
    EXPECT_EQ(name, caption + "\n");

    // Without a window manager, Wine puts its window where the program asked:
    // the client area the probe reports lies inside the X window.
    std::string geometry;
    ASSERT_TRUE(xdotool({"getwindowgeometry", "--shell", id}, &geometry));
    int x = 0, y = 0, width = 0, height = 0;
    std::istringstream fields(geometry);
    for (std::string line; std::getline(fields, line);) {
        if (line.rfind("X=", 0) == 0) x = std::stoi(line.substr(2));
        if (line.rfind("Y=", 0) == 0) y = std::stoi(line.substr(2));
        if (line.rfind("WIDTH=", 0) == 0) width = std::stoi(line.substr(6));
        if (line.rfind("HEIGHT=", 0) == 0) height = std::stoi(line.substr(7));
    }
    const RECT client = probe.client();
    EXPECT_EQ(client.left, kProbeClient.left);
    EXPECT_EQ(client.top, kProbeClient.top);
    EXPECT_LE(x, client.left) << geometry;
    EXPECT_LE(y, client.top) << geometry;
    EXPECT_GE(x + width, client.right) << geometry;
    EXPECT_GE(y + height, client.bottom) << geometry;
}

TEST_F(WineDesktopOnX, KeyTypedThroughXtestArrives) {
    ProbeWindowProcess probe(unique_caption("keys"), kProbeClient);
    std::string id;
    ASSERT_TRUE(find_window(unique_caption("keys"), id));
    // No window manager gives the focus: the test sets it, and --sync waits
    // until the server has it. (key --window would send synthetic events,
    // which Wine ignores.)
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", id}));
    ASSERT_TRUE(xdotool({"key", "--clearmodifiers", "a"}));
    EXPECT_TRUE(probe.reports("key down 65"));  // 'A', the key
    EXPECT_TRUE(probe.reports("char 97"));      // 'a', what it typed
    EXPECT_TRUE(probe.reports("key up 65"));
    ASSERT_TRUE(xdotool({"key", "--clearmodifiers", "Return"}));
    EXPECT_TRUE(probe.reports("key down 13"));  // VK_RETURN
}

// Wine's screen coordinates are the X server's root coordinates.
TEST_F(WineDesktopOnX, SetCursorPosPutsTheXPointerThere) {
    for (const POINT to : {POINT{300, 200}, POINT{640, 512}, POINT{17, 1000}}) {
        ASSERT_TRUE(SetCursorPos(to.x, to.y));
        EXPECT_TRUE(x_pointer_reaches({to.x, to.y}));
    }
}

constexpr const char* kWineDoublesAboveTheThreshold =
    "Wine applies the old rule to relative moves: one above the first threshold is doubled";

struct MoveCase {
    const char* name;
    std::array<int, 3> acceleration;  // SPI_SETMOUSE: thresholds and level
    int dx, dy;
    int expectedX, expectedY;
    const char* wineDifference;  // set when only Wine moves this way
};

std::ostream& operator<<(std::ostream& os, const MoveCase& c) { return os << c.name; }

class RelativeMoves : public WineDesktopOnX, public ::testing::WithParamInterface<MoveCase> {};

// Wine's cursor starts at its own idea of the position, so each case puts
// it somewhere first (which moves the X pointer there too), then moves.
TEST_P(RelativeMoves, MoveTheXPointer) {
    const MoveCase& c = GetParam();
    set_acceleration(c.acceleration);
    const XPointer start{640, 512};
    ASSERT_TRUE(SetCursorPos(start.x, start.y));
    ASSERT_TRUE(x_pointer_reaches(start));
    if (c.wineDifference != nullptr && !wine_differs(c.wineDifference))
        GTEST_SKIP() << "Windows scales accelerated moves by a curve of its own";
    mouse_event(MOUSEEVENTF_MOVE, static_cast<DWORD>(c.dx), static_cast<DWORD>(c.dy), 0, 0);
    EXPECT_TRUE(x_pointer_reaches({start.x + c.expectedX, start.y + c.expectedY}));
}

INSTANTIATE_TEST_SUITE_P(
    Moves, RelativeMoves,
    ::testing::Values(MoveCase{"small_without_acceleration", {0, 0, 0}, 5, -3, 5, -3, nullptr},
                      MoveCase{"large_without_acceleration", {0, 0, 0}, -90, 45, -90, 45, nullptr},
                      MoveCase{"at_the_threshold", {6, 10, 1}, 6, -6, 6, -6, nullptr},
                      MoveCase{"above_the_threshold", {6, 10, 1}, 7, 0, 14, 0, kWineDoublesAboveTheThreshold}),
    [](const auto& info) { return std::string(info.param.name); });

struct ButtonCase {
    const char* name;
    DWORD down, up;
    const char* button;
};

std::ostream& operator<<(std::ostream& os, const ButtonCase& c) { return os << c.name; }

class InjectedButtons : public WineDesktopOnX, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(InjectedButtons, LandOnTheWindowUnderThePointer) {
    const ButtonCase& c = GetParam();
    ProbeWindowProcess probe(unique_caption(c.name), kProbeClient);
    std::string id;
    ASSERT_TRUE(find_window(unique_caption(c.name), id));
    const POINT centre = probe.client_centre();
    ASSERT_TRUE(SetCursorPos(centre.x, centre.y));
    ASSERT_TRUE(x_pointer_reaches({centre.x, centre.y}));

    const std::string at =
        std::to_string(centre.x - probe.client().left) + " " + std::to_string(centre.y - probe.client().top);
    mouse_event(c.down, 0, 0, 0, 0);
    EXPECT_TRUE(probe.reports(std::string("button ") + c.button + " down " + at));
    mouse_event(c.up, 0, 0, 0, 0);
    EXPECT_TRUE(probe.reports(std::string("button ") + c.button + " up " + at));
}

INSTANTIATE_TEST_SUITE_P(Buttons, InjectedButtons,
                         ::testing::Values(ButtonCase{"left", MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, "left"},
                                           ButtonCase{"right", MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, "right"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
