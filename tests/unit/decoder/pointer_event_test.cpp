// From decoded packets to injected events and trace lines.
#include "recording.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

namespace {

using Packet = std::vector<std::uint8_t>;

// One run of the decoder: each packet is fed as its own chunk, and the complete lists of events
// and trace lines must match, so one too many fails as well as one missing.
struct EventCase {
    const char* name;
    std::int32_t scale;
    std::vector<Packet> packets;
    std::vector<RecordedEvent> events;
    // Needs at least one line, because the test reads traces.back().
    std::vector<std::string> traces;
    // When set, ScaleFactor takes this value after the first packet.
    std::optional<std::int32_t> scaleAfterFirst = std::nullopt;
};

std::ostream& operator<<(std::ostream& os, const EventCase& c) { return os << c.name; }

class Events : public ::testing::TestWithParam<EventCase> {};

TEST_P(Events, InjectAndTrace) {
    const EventCase& c = GetParam();
    RecordingDecoder d;
    d.ScaleFactor = c.scale;
    for (std::size_t i = 0; i < c.packets.size(); ++i) {
        d.Feed(c.packets[i]);
        // The first packet is already decoded here and keeps the old factor. With dx 1 and a
        // factor going from 1 to 5, the events move 1 and then 5.
        if (i == 0 && c.scaleAfterFirst) d.ScaleFactor = *c.scaleAfterFirst;
    }
    EXPECT_EQ(d.events, c.events);
    EXPECT_EQ(d.traces, c.traces);
    // TraceText holds the line of the latest packet, not a collection of them.
    EXPECT_STREQ(d.TraceText, c.traces.back().c_str());
}

// These bits make up the first field of a trace line, in hexadecimal: 1, 2, 4, 8 and 10 in this
// order, so "0b" is a move with both buttons pressed and "15" a move with both released.
constexpr DWORD MOVE = MOUSEEVENTF_MOVE;
constexpr DWORD LDOWN = MOUSEEVENTF_LEFTDOWN;
constexpr DWORD LUP = MOUSEEVENTF_LEFTUP;
constexpr DWORD RDOWN = MOUSEEVENTF_RIGHTDOWN;
constexpr DWORD RUP = MOUSEEVENTF_RIGHTUP;

// Each packet gives one event, even with no flags at all. MOVE is set when the movement is not
// zero, and once more for the first zero after it, which reports the stop. Button flags mark
// changes against the packet before, so a held button gives none. Trace fields are flags, dx and
// dy in hexadecimal, at least two digits wide, with negatives as 32-bit two's complement: -3 times
// factor 2 is -6, written fffffffa. In "factor_ten", 0x3E is 62, so dy is 620, or 26c.
INSTANTIATE_TEST_SUITE_P(
    Packets, Events,
    ::testing::Values(
        EventCase{"one_right", 1, {{0x40, 0x01, 0x00}}, {{MOVE, 1, 0, 0, 0}}, {"01,01,00"}},
        // A repeated non-zero movement moves again: a slow straight stroke.
        EventCase{"same_movement_twice_moves_twice",
                  1,
                  {{0x40, 0x01, 0x00}, {0x40, 0x01, 0x00}},
                  {{MOVE, 1, 0, 0, 0}, {MOVE, 1, 0, 0, 0}},
                  {"01,01,00", "01,01,00"}},
        EventCase{"still_first_packet", 1, {{0x40, 0x00, 0x00}}, {{0, 0, 0, 0, 0}}, {"00,00,00"}},
        EventCase{"scaled_negative", 2, {{0x43, 0x3D, 0x00}}, {{MOVE, -6, 0, 0, 0}}, {"01,fffffffa,00"}},
        EventCase{"left_press_release",
                  1,
                  {{0x60, 0x00, 0x00}, {0x40, 0x00, 0x00}},
                  {{LDOWN, 0, 0, 0, 0}, {LUP, 0, 0, 0, 0}},
                  {"02,00,00", "04,00,00"}},
        EventCase{"right_press_release",
                  1,
                  {{0x50, 0x00, 0x00}, {0x40, 0x00, 0x00}},
                  {{RDOWN, 0, 0, 0, 0}, {RUP, 0, 0, 0, 0}},
                  {"08,00,00", "10,00,00"}},
        EventCase{"everything_at_once",
                  1,
                  {{0x7F, 0x3F, 0x3F}, {0x40, 0x00, 0x00}},
                  {{MOVE | LDOWN | RDOWN, -1, -1, 0, 0}, {MOVE | LUP | RUP, 0, 0, 0, 0}},
                  {"0b,ffffffff,ffffffff", "15,00,00"}},
        EventCase{"factor_ten", 10, {{0x70, 0x05, 0x3E}}, {{MOVE | LDOWN | RDOWN, 50, 620, 0, 0}}, {"0b,32,26c"}},
        EventCase{"factor_ten_largest", 10, {{0x45, 0x3F, 0x3F}}, {{MOVE, 1270, 1270, 0, 0}}, {"01,4f6,4f6"}},
        EventCase{"factor_ten_most_negative",
                  10,
                  {{0x4A, 0x00, 0x00}},
                  {{MOVE, -1280, -1280, 0, 0}},
                  {"01,fffffb00,fffffb00"}},
        EventCase{"stop_after_movement_is_reported_once",
                  3,
                  {{0x40, 0x02, 0x00}, {0x40, 0x02, 0x00}, {0x40, 0x00, 0x00}, {0x40, 0x00, 0x00}},
                  {{MOVE, 6, 0, 0, 0}, {MOVE, 6, 0, 0, 0}, {MOVE, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
                  {"01,06,00", "01,06,00", "01,00,00", "00,00,00"}},
        EventCase{"factor_change_applies_from_next_event",
                  1,
                  {{0x40, 0x01, 0x00}, {0x40, 0x01, 0x00}},
                  {{MOVE, 1, 0, 0, 0}, {MOVE, 5, 0, 0, 0}},
                  {"01,01,00", "01,05,00"},
                  5},
        EventCase{"negative_factor_reverses", -2, {{0x40, 0x01, 0x00}}, {{MOVE, -2, 0, 0, 0}}, {"01,fffffffe,00"}},
        EventCase{"button_held_is_not_repeated",
                  1,
                  {{0x60, 0x00, 0x00}, {0x60, 0x01, 0x00}, {0x60, 0x00, 0x00}},
                  {{LDOWN, 0, 0, 0, 0}, {MOVE, 1, 0, 0, 0}, {MOVE, 0, 0, 0, 0}},
                  {"02,00,00", "01,01,00", "01,00,00"}},
        // The product wraps as 32-bit two's complement, without overflow.
        EventCase{"huge_factor_wraps",
                  INT_MIN,
                  {{0x43, 0x3F, 0x01}},
                  {{MOVE, INT_MIN, INT_MIN, 0, 0}},
                  {"01,80000000,80000000"}},
        EventCase{"huge_factor_times_minus_one",
                  INT_MIN,
                  {{0x43, 0x3F, 0x00}},
                  {{MOVE, INT_MIN, 0, 0, 0}},
                  {"01,80000000,00"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScaledMovement, IsTheWrapped32BitProduct) {
    EXPECT_EQ(scaled_movement(-128, 10), -1280);
    // 127 * (2^31 - 1) is 127 * 2^31 - 127. As 127 is odd, 2^31 - 127 remains modulo 2^32, which
    // is 0x7FFFFF81.
    EXPECT_EQ(scaled_movement(127, INT_MAX), static_cast<std::int32_t>(0x7FFFFF81u));
    // The true product 2^31 does not fit and wraps to INT_MIN.
    EXPECT_EQ(scaled_movement(-1, INT_MIN), INT_MIN);
    // The product is -2^32, whose low 32 bits are all zero.
    EXPECT_EQ(scaled_movement(2, INT_MIN), 0);
}

TEST(Events, FactorZeroStillReportsMovementFlag) {
    RecordingDecoder d;
    // The flag follows the device's movement of 5, not the scaled one, which is 0 here.
    d.ScaleFactor = 0;
    d.Feed({0x40, 0x05, 0x00});
    ASSERT_EQ(d.events.size(), 1u);
    EXPECT_EQ(d.events[0], (RecordedEvent{MOVE, 0, 0, 0, 0}));
}

// The previous state survives a pause of reading: a button held before it is
// released by the first packet after it.
TEST(Events, StateCarriesOverBetweenChunks) {
    RecordingDecoder d;
    // The press is split over two chunks, so both an open packet and the button state have to last
    // from one Feed to the next.
    d.Feed({0x60, 0x00});
    d.Feed({0x00});
    d.Feed({0x40, 0x00, 0x00});
    ASSERT_EQ(d.events.size(), 2u);
    EXPECT_EQ(d.events[1].flags, LUP);
}

// A stop of reading lets go of what the events hold down, and of nothing
// else. The decoder's own state stays: a pen still down when reading goes
// on presses nothing anew, and lifting it releases nothing a second time;
// the trace still says what the device reported.
struct StopCase {
    const char* name;
    std::vector<Packet> before;
    std::vector<RecordedEvent> letGo;  // what the stop injects
    std::vector<Packet> after;
    std::vector<RecordedEvent> afterEvents;
    std::vector<std::string> afterTraces;
};

std::ostream& operator<<(std::ostream& os, const StopCase& c) { return os << c.name; }

class ReadingStops : public ::testing::TestWithParam<StopCase> {};

TEST_P(ReadingStops, LetGoOfHeldButtonsOnly) {
    const StopCase& c = GetParam();
    RecordingDecoder d;
    d.ScaleFactor = 1;
    for (const Packet& p : c.before) d.Feed(p);
    // Drops what the packets before the stop gave, so that only the stop's own event is compared.
    d.events.clear();
    d.traces.clear();
    d.ReadingStopped();
    EXPECT_EQ(d.events, c.letGo);
    // A stop injects without writing a trace line, as no packet was decoded.
    EXPECT_TRUE(d.traces.empty());
    d.ReadingStopped();
    // The events were not cleared in between, so a second release would appear as an extra entry.
    EXPECT_EQ(d.events, c.letGo) << "a second stop let go again";
    d.events.clear();
    for (const Packet& p : c.after) d.Feed(p);
    EXPECT_EQ(d.events, c.afterEvents);
    EXPECT_EQ(d.traces, c.afterTraces);
}

// In "left_held_then_lifted" the stop releases the left button. The pen is still down in the next
// packet, which only moves; lifting it is traced as 05 (move and left up) but injected as MOVE
// alone, and the press after that is injected again. In "both_held" the lift is traced as 14, yet
// its event has no flags. In "right_held_left_released" the left button was already up, so the
// stop releases the right one only, and the later 0x70 presses just the left.
INSTANTIATE_TEST_SUITE_P(Held, ReadingStops,
                         ::testing::Values(StopCase{"nothing_held",
                                                    {{0x40, 0x01, 0x00}},
                                                    {},
                                                    {{0x60, 0x00, 0x00}},
                                                    {{MOVE | LDOWN, 0, 0, 0, 0}},
                                                    {"03,00,00"}},
                                           StopCase{"left_held_then_lifted",
                                                    {{0x60, 0x00, 0x00}},
                                                    {{LUP, 0, 0, 0, 0}},
                                                    {{0x60, 0x01, 0x00}, {0x40, 0x00, 0x00}, {0x60, 0x00, 0x00}},
                                                    {{MOVE, 1, 0, 0, 0}, {MOVE, 0, 0, 0, 0}, {LDOWN, 0, 0, 0, 0}},
                                                    {"01,01,00", "05,00,00", "02,00,00"}},
                                           StopCase{"both_held",
                                                    {{0x70, 0x00, 0x00}},
                                                    {{LUP | RUP, 0, 0, 0, 0}},
                                                    {{0x40, 0x00, 0x00}},
                                                    {{0, 0, 0, 0, 0}},
                                                    {"14,00,00"}},
                                           StopCase{"right_held_left_released",
                                                    {{0x70, 0x00, 0x00}, {0x50, 0x00, 0x00}},
                                                    {{RUP, 0, 0, 0, 0}},
                                                    {{0x70, 0x00, 0x00}},
                                                    {{LDOWN, 0, 0, 0, 0}},
                                                    {"02,00,00"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
