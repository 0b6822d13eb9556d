// Packets that the device sends on the COM port reach the desktop through
// penrelay.exe: moves, times ScalingFactor, move the X pointer (seen from
// outside Wine), and button presses and releases land on the window under
// the pointer (Wine keeps injected buttons to its own windows: the probe
// window sees them).
//
// Every move here stays at 6 pixels or less per packet and axis: Wine
// doubles a relative move above its first threshold (6) while its
// acceleration is on, as it is by default, and leaves smaller ones exact.
// Windows scales every relative move while "Enhance pointer precision" is
// on: there the moves are measured with the acceleration off. Larger moves
// are the X11 harness's concern (tests/e2e_win32/x11_harness).
#include "penrelay_exe_test.h"
#include "probe_window_process.h"
#include "wine_behaviour.h"

#include <array>
#include <ostream>

namespace {

// Away from every window of the program.
constexpr XPointer kStart{300, 800};
constexpr RECT kProbeClient{760, 600, 760 + 320, 600 + 200};

struct MoveCase {
    const char* name;
    const char* scalingFactor;
    std::vector<MousePacket> packets;
    XPointer moved;
};

std::ostream& operator<<(std::ostream& os, const MoveCase& c) { return os << c.name; }

constexpr const char* kWineKeepsSmallMovesExact =
    "Wine leaves a relative move of 6 or less exact with its acceleration on; Windows scales it";

class PointerMoves : public PenrelayExeTest, public ::testing::WithParamInterface<MoveCase> {
protected:
    void SetUp() override {
        PenrelayExeTest::SetUp();
        if (IsSkipped() || HasFatalFailure() || wine_differs(kWineKeepsSmallMovesExact)) return;
        ASSERT_TRUE(SystemParametersInfoA(SPI_GETMOUSE, 0, savedAcceleration.data(), 0));
        std::array<int, 3> off{0, 0, 0};
        ASSERT_TRUE(SystemParametersInfoA(SPI_SETMOUSE, 0, off.data(), SPIF_SENDCHANGE));
        accelerationChanged = true;
    }
    void TearDown() override {
        if (accelerationChanged) SystemParametersInfoA(SPI_SETMOUSE, 0, savedAcceleration.data(), SPIF_SENDCHANGE);
        PenrelayExeTest::TearDown();
    }

private:
    std::array<int, 3> savedAcceleration{};
    bool accelerationChanged = false;
};

TEST_P(PointerMoves, MoveTheXPointer) {
    const MoveCase& c = GetParam();
    program.write_settings(settings(std::string("ScalingFactor=") + c.scalingFactor + "\r\n"));
    std::string window;
    ASSERT_TRUE(start_shown(program, window));
    EXPECT_TRUE(packets_move_pointer(device(), c.packets, kStart, c.moved));
    ASSERT_TRUE(type_keys(window, {"alt+F4"}));
    ASSERT_TRUE(ends_with_status_zero(program));
}

INSTANTIATE_TEST_SUITE_P(Packets, PointerMoves,
                         ::testing::Values(MoveCase{"one_packet", "1", {{5, -3}}, {5, -3}},
                                           MoveCase{"packets_add_up", "1", {{2, 1}, {2, 1}, {-1, 3}}, {3, 5}},
                                           MoveCase{"scaling_factor_two_doubles", "2", {{3, -2}, {-1, 3}}, {4, 2}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ButtonCase {
    const char* name;
    MousePacket pressed;
    const char* button;
};

std::ostream& operator<<(std::ostream& os, const ButtonCase& c) { return os << c.name; }

class PointerButtons : public PenrelayExeTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(PointerButtons, PressAndReleaseOnTheWindowUnderThePointer) {
    const ButtonCase& c = GetParam();
    program.write_settings(settings());
    std::string window;
    ASSERT_TRUE(start_shown(program, window));

    ProbeWindowProcess probe("Probe " + std::string(c.name) + " " + std::to_string(GetCurrentProcessId()),
                             kProbeClient);
    const POINT centre = probe.client_centre();
    ASSERT_TRUE(SetCursorPos(centre.x, centre.y));
    ASSERT_TRUE(x_pointer_reaches({centre.x, centre.y}));
    const std::string at =
        std::to_string(centre.x - probe.client().left) + " " + std::to_string(centre.y - probe.client().top);

    device().Write(encode_mouse_packets(std::vector<MousePacket>{c.pressed}));
    EXPECT_TRUE(probe.reports(std::string("button ") + c.button + " down " + at));
    device().Write(encode_mouse_packets(std::vector<MousePacket>{MousePacket{}}));
    EXPECT_TRUE(probe.reports(std::string("button ") + c.button + " up " + at));

    // The press made the probe the active window.
    ASSERT_TRUE(click_to_activate(shown_window_of(program.pid(), kMainCaption)));
    ASSERT_TRUE(type_keys(window, {"alt+F4"}));
    ASSERT_TRUE(ends_with_status_zero(program));
}

INSTANTIATE_TEST_SUITE_P(Buttons, PointerButtons,
                         ::testing::Values(ButtonCase{"left", MousePacket{.left = true}, "left"},
                                           ButtonCase{"right", MousePacket{.right = true}, "right"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
