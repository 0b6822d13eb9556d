// Packets decoded and injected with the real mouse_event: the cursor moves
// by the scaled movement and the buttons go down and up.
//
// Relative moves pass through the system's pointer acceleration, so the
// exact cases turn it off first (and put the user's setting back after).
// Under Wine the buttons reach only Wine's own desktop, not the host's.
#include "app/PointerDecoder.h"
#include "platform/platform.h"
#include "wine_behaviour.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

POINT cursor() {
    POINT p{};
    EXPECT_TRUE(GetCursorPos(&p));
    return p;
}

bool left_down() { return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0; }
bool right_down() { return (GetAsyncKeyState(VK_RBUTTON) & 0x8000) != 0; }

// The pointer at the centre of the screen, with the acceleration given.
class InjectedPointer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SystemParametersInfoA(SPI_GETMOUSE, 0, saved.data(), 0));
        centre = {GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2};
        SetAcceleration({0, 0, 0});
        ASSERT_TRUE(SetCursorPos(centre.x, centre.y));
        decoder.ScaleFactor = 1;
    }
    void TearDown() override {
        decoder.Feed({0x40, 0x00, 0x00});  // both buttons up
        SystemParametersInfoA(SPI_SETMOUSE, 0, saved.data(), 0);
    }
    void SetAcceleration(std::array<int, 3> thresholdsAndLevel) {
        ASSERT_TRUE(SystemParametersInfoA(SPI_SETMOUSE, 0, thresholdsAndLevel.data(), 0));
    }

    struct Decoder : TPointerDecoder {
        void Feed(const Bytes& bytes) {
            AppendBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
            DecodeBytes();
        }
    } decoder;
    std::array<int, 3> saved{};
    POINT centre{};
};

struct MoveCase {
    const char* name;
    Bytes packet;
    std::int32_t scale;
    LONG dx;
    LONG dy;
};

std::ostream& operator<<(std::ostream& os, const MoveCase& c) { return os << c.name; }

class Moves : public InjectedPointer, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(Moves, CursorMovesByTheScaledMovement) {
    const MoveCase& c = GetParam();
    decoder.ScaleFactor = c.scale;
    const POINT before = cursor();
    decoder.Feed(c.packet);
    const POINT after = cursor();
    EXPECT_EQ(after.x - before.x, c.dx);
    EXPECT_EQ(after.y - before.y, c.dy);
}

INSTANTIATE_TEST_SUITE_P(Packets, Moves,
                         ::testing::Values(MoveCase{"left_three_by_two", {0x43, 0x3D, 0x00}, 2, -6, 0},
                                           MoveCase{"right_and_down", {0x40, 0x05, 0x3E}, 1, 5, 62},
                                           MoveCase{"up_left_by_ten", {0x4F, 0x3F, 0x3F}, 10, -10, -10},
                                           MoveCase{"largest_by_one", {0x45, 0x3F, 0x3F}, 1, 127, 127},
                                           MoveCase{"most_negative_by_two", {0x4A, 0x00, 0x00}, 2, -256, -256}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InjectedPointer, ButtonsGoDownAndUpWithThePackets) {
    decoder.Feed({0x60, 0x00, 0x00});
    EXPECT_TRUE(left_down());
    EXPECT_FALSE(right_down());
    decoder.Feed({0x70, 0x00, 0x00});
    EXPECT_TRUE(left_down());
    EXPECT_TRUE(right_down());
    decoder.Feed({0x50, 0x00, 0x00});
    EXPECT_FALSE(left_down());
    EXPECT_TRUE(right_down());
    decoder.Feed({0x40, 0x00, 0x00});
    EXPECT_FALSE(left_down());
    EXPECT_FALSE(right_down());
    const POINT now = cursor();
    EXPECT_EQ(now.x, centre.x) << "a button alone does not move the pointer";
    EXPECT_EQ(now.y, centre.y);
}

// With the acceleration on (the thresholds and level Windows and Wine start
// with), a move is no longer its own size.
TEST_F(InjectedPointer, AccelerationChangesMovesAboveTheThreshold) {
    SetAcceleration({6, 10, 1});
    decoder.Feed({0x40, 0x06, 0x00});  // 6: at the threshold
    decoder.Feed({0x40, 0x07, 0x00});  // 7: above it
    const LONG moved = cursor().x - centre.x;
    if (wine_differs("Wine applies the old rule to relative moves: one above the first threshold is doubled")) {
        EXPECT_EQ(moved, 6 + 14);
    } else {
        // Windows: "Enhance pointer precision" scales by a speed curve of its
        // own; only the direction is certain.
        EXPECT_GT(moved, 0);
    }
}

}  // namespace
