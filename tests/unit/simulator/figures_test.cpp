// The figures and the pacing as pure functions, without a line.
#include "tools/sim/figures.h"
#include "tools/sim/line_schedule.h"
#include "tools/sim/mouse_packet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;

struct Encoding {
    const char* name;
    MousePacket packet;
    std::array<std::uint8_t, 3> bytes;
    friend void PrintTo(const Encoding& e, std::ostream* os) { *os << e.name; }
};

class MousePacketEncoding : public ::testing::TestWithParam<Encoding> {};

TEST_P(MousePacketEncoding, GivesTheWireBytes) { EXPECT_EQ(encode_mouse_packet(GetParam().packet), GetParam().bytes); }

// Each movement is a signed byte split in two: the low six bits fill a byte of their own and the
// top two go into the first byte, x in bits 0-1 and y in bits 2-3. For x = -3, 0xFD gives 0x3D and
// 3, so the first byte is 0x40 + 3 = 0x43. The left button adds 0x20 and the right 0x10: both of
// them with 64, -64 give 0x40 + 0x30 + 0x01 + 0x0C = 0x7D.
INSTANTIATE_TEST_SUITE_P(Packets, MousePacketEncoding,
                         ::testing::Values(Encoding{"still", {0, 0, false, false}, {0x40, 0x00, 0x00}},
                                           Encoding{"right_one", {1, 0, false, false}, {0x40, 0x01, 0x00}},
                                           Encoding{"left_three", {-3, 0, false, false}, {0x43, 0x3D, 0x00}},
                                           Encoding{"up_one", {0, -1, false, false}, {0x4C, 0x00, 0x3F}},
                                           Encoding{"extremes", {-128, 127, false, false}, {0x46, 0x00, 0x3F}},
                                           Encoding{"left_button", {0, 0, true, false}, {0x60, 0x00, 0x00}},
                                           Encoding{"right_button", {0, 0, false, true}, {0x50, 0x00, 0x00}},
                                           Encoding{"both_buttons_moving", {64, -64, true, true}, {0x7D, 0x00, 0x00}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Figures, CatalogHasTheFiguresUsersAreToldAbout) {
    for (const char* name : {"circle", "square", "signature"}) {
        const auto packets = figure_packets(name);
        ASSERT_TRUE(packets.has_value()) << name;
        EXPECT_FALSE(packets->empty()) << name;
    }
    // An unknown name, the empty one included, gives no value at all and not an empty list of
    // packets.
    EXPECT_FALSE(figure_packets("hexagon").has_value());
    EXPECT_FALSE(figure_packets("").has_value());
}

// Packets carry relative moves, so the sums of dx and dy are the end point seen from the start.
// Both must be zero for a closed figure, with no rounding remainder.
TEST(Figures, ClosedFiguresEndWhereTheyBegan) {
    for (const FigureInfo& figure : figure_catalog()) {
        if (!figure.closed) continue;
        const auto packets = figure_packets(figure.name).value();
        long x = 0, y = 0;
        for (const MousePacket& p : packets) {
            x += p.dx;
            y += p.dy;
        }
        EXPECT_EQ(x, 0) << figure.name;
        EXPECT_EQ(y, 0) << figure.name;
    }
}

// Every figure is drawn with the pen down: the left button goes down before
// the first move and up after the last, in pairs, with the strokes between
// them. A closed figure is one stroke; the signature lifts the pen for the
// hops between words only. The right button is never used.
TEST(Figures, EveryFigureIsDrawnWithThePenDown) {
    for (const FigureInfo& figure : figure_catalog()) {
        bool down = false;
        int presses = 0, releases = 0, movesDown = 0, movesUp = 0, movesBeforeFirstPress = 0;
        const auto packets = figure_packets(figure.name).value();
        for (const MousePacket& p : packets) {
            EXPECT_FALSE(p.right) << figure.name;
            // Only a change of the button counts, not each packet that holds it. The state starts
            // as up, so a first packet with the button set is a press.
            if (p.left != down) (p.left ? presses : releases)++;
            // The state is updated before the move is classed: a packet that presses and moves at
            // once counts as a move with the pen down, and one that releases and moves as a move
            // with it up.
            down = p.left;
            if (p.dx == 0 && p.dy == 0) continue;
            (down ? movesDown : movesUp)++;
            if (presses == 0) ++movesBeforeFirstPress;
        }
        EXPECT_FALSE(down) << figure.name << " ends with the button held";
        EXPECT_EQ(presses, releases) << figure.name;
        EXPECT_EQ(movesBeforeFirstPress, 0) << figure.name << " moves before the pen touches down";
        EXPECT_GT(movesDown, movesUp) << figure.name;
        if (figure.closed) {
            EXPECT_EQ(presses, 1) << figure.name << " is one stroke";
            EXPECT_EQ(movesUp, 0) << figure.name;
        } else {
            EXPECT_GE(presses, 2) << figure.name << " is lifted between words";
        }
    }
}

// A person has to see it drawn, and not wait long for it.
TEST(Figures, TakeOneToThreeSecondsAtTheDefaults) {
    const LineSchedule schedule(default_baud, mouse_packet_size, default_figure_step);
    for (const FigureInfo& figure : figure_catalog()) {
        // Offsets count from zero, so the index one past the last packet gives the time by which
        // the whole figure has been sent.
        const auto length = schedule.offset_of(figure_packets(figure.name)->size());
        EXPECT_GE(length, 1s) << figure.name;
        EXPECT_LE(length, 3s) << figure.name;
    }
}

// The offset is the time from the start at which the piece with this index is due. A step of zero
// leaves the line speed as the only limit.
struct Pacing {
    const char* name;
    std::uint32_t baud;
    std::size_t pieceBytes;
    std::chrono::nanoseconds step;
    std::uint64_t index;
    std::chrono::nanoseconds offset;
    friend void PrintTo(const Pacing& p, std::ostream* os) { *os << p.name; }
};

class LinePacing : public ::testing::TestWithParam<Pacing> {};

TEST_P(LinePacing, PieceIsDueAfterTheLineCarriedTheOnesBefore) {
    const Pacing& p = GetParam();
    EXPECT_EQ(LineSchedule(p.baud, p.pieceBytes, p.step).offset_of(p.index), p.offset);
}

// A byte takes ten bits on the line, so 1200 baud carries 120 bytes a second. The slower of line
// and step decides: 40 packets of 3 bytes need 1s there, more than 40 steps of 8ms (320ms). Three
// packets at 115200 take exactly 781250ns; rounding each one down first would give 781248ns. In
// the last case, 1'000'000'000 bytes times ten bits times a billion nanoseconds is 10^19, too
// large for a signed 64-bit product.
INSTANTIATE_TEST_SUITE_P(Schedules, LinePacing,
                         ::testing::Values(Pacing{"first_at_once", 115200, 3, 8ms, 0, 0ns},
                                           Pacing{"packets_per_second_at_115200", 115200, 3, 0ns, 3840, 1s},
                                           Pacing{"bytes_per_second_at_1200", 1200, 1, 0ns, 120, 1s},
                                           Pacing{"step_slower_than_line", 115200, 3, 8ms, 10, 80ms},
                                           Pacing{"line_slower_than_step", 1200, 3, 8ms, 40, 1s},
                                           Pacing{"no_rounding_drift", 115200, 3, 0ns, 3, 781250ns},
                                           Pacing{"no_overflow_late_in_a_long_run", 115200, 1, 0ns, 1'000'000'000,
                                                  std::chrono::nanoseconds(86'805'555'555'555)}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
