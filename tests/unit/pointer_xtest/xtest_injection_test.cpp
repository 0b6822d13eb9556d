// mouse_event through the XTest backend into a real X server (Xvfb), watched
// from a second connection.
#include "app/PointerDecoder.h"
#include "platform/platform.h"
#include "platform/pointer_status.h"
#include "press_recorder.h"
#include "xtest_injection_fixture.h"

#include <atomic>
#include <climits>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr unsigned L = LeftButtonHeld;
constexpr unsigned R = RightButtonHeld;

// One mouse_event call and where the pointer is afterwards. A call that must
// change nothing is followed by one that does: events of one connection are
// handled in order, so a wrong move by the first shows after the second.
struct Call {
    // The signed deltas keep the table readable; they become DWORD only at the call.
    DWORD flags;
    std::int32_t dx;
    std::int32_t dy;
    // An absolute state, so it includes the effect of the calls before it in the same case.
    PointerState after;
};

struct InjectionCase {
    const char* name;
    std::vector<Call> calls;
};

// GoogleTest prints a parameter with this when a case fails, instead of its raw bytes.
std::ostream& operator<<(std::ostream& os, const InjectionCase& c) { return os << c.name; }

class Injection : public XTestInjection, public ::testing::WithParamInterface<InjectionCase> {};

TEST_P(Injection, PointerFollowsEachCall) {
    for (std::size_t i = 0; i < GetParam().calls.size(); ++i) {
        const Call& call = GetParam().calls[i];
        // A negative delta travels as its 32-bit two's complement: -6 is passed as 4294967290 and
        // has to come out as six pixels to the left.
        mouse_event(call.flags, static_cast<DWORD>(call.dx), static_cast<DWORD>(call.dy), 0, 0);
        // Stops at the first wrong state, since the later ones build on it and would fail too.
        ASSERT_TRUE(watch->reaches(call.after)) << "after call " << i;
    }
}

constexpr DWORD MOVE = MOUSEEVENTF_MOVE;
constexpr DWORD LDOWN = MOUSEEVENTF_LEFTDOWN;
constexpr DWORD LUP = MOUSEEVENTF_LEFTUP;
constexpr DWORD RDOWN = MOUSEEVENTF_RIGHTDOWN;
constexpr DWORD RUP = MOUSEEVENTF_RIGHTUP;

// Positions count from (640,512): left_and_up ends at 640 - 6 = 634 and 512 - 4 = 508. The far
// motions stop at the screen's edges, 0 and 1279 across, 0 and 1023 down. Cut to a signed 16-bit
// number, 100000 would turn into -31072 and send the pointer the wrong way, which these cases
// would show.
INSTANTIATE_TEST_SUITE_P(
    Calls, Injection,
    ::testing::Values(
        InjectionCase{"right_and_down", {{MOVE, 5, 7, {645, 519, 0}}}},
        InjectionCase{"left_and_up", {{MOVE, -6, -4, {634, 508, 0}}}},
        InjectionCase{"relative_to_where_it_is", {{MOVE, 3, 0, {643, 512, 0}}, {MOVE, 3, 0, {646, 512, 0}}}},
        InjectionCase{"no_move_flag_moves_nothing", {{0, 5, 5, {640, 512, 0}}, {MOVE, 1, 0, {641, 512, 0}}}},
        InjectionCase{"zero_motion", {{MOVE, 0, 0, {640, 512, 0}}, {MOVE, 0, 1, {640, 513, 0}}}},
        InjectionCase{"left_press_release", {{LDOWN, 0, 0, {640, 512, L}}, {LUP, 0, 0, {640, 512, 0}}}},
        InjectionCase{"right_press_release", {{RDOWN, 0, 0, {640, 512, R}}, {RUP, 0, 0, {640, 512, 0}}}},
        InjectionCase{"motion_and_both_buttons_at_once",
                      {{MOVE | LDOWN | RDOWN, -1, -1, {639, 511, L | R}}, {MOVE | LUP | RUP, 0, 0, {639, 511, 0}}}},
        InjectionCase{"drag_with_left_held",
                      {{LDOWN, 0, 0, {640, 512, L}},
                       {MOVE, 10, 0, {650, 512, L}},
                       {MOVE, 10, 5, {660, 517, L}},
                       {LUP, 0, 0, {660, 517, 0}}}},
        InjectionCase{
            "one_button_up_other_held",
            {{LDOWN | RDOWN, 0, 0, {640, 512, L | R}}, {RUP, 0, 0, {640, 512, L}}, {LUP, 0, 0, {640, 512, 0}}}},
        InjectionCase{"large_motion", {{MOVE, 600, -500, {1240, 12, 0}}}},
        // Beyond 16 bits the motion must still go the right way, to the edge.
        InjectionCase{"far_beyond_the_screen",
                      {{MOVE, 100000, 100000, {1279, 1023, 0}}, {MOVE, -100000, -70000, {0, 0, 0}}}},
        InjectionCase{"most_negative_32_bit", {{MOVE, INT_MIN, 0, {0, 512, 0}}, {MOVE, INT_MAX, 0, {1279, 512, 0}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The final position alone could not tell a press before the motion from one after it, so the
// press itself is recorded: it has to be at (670,532), not at the start.
TEST_F(XTestInjection, PressLandsWhereTheMotionOfTheSameCallWent) {
    PressRecorder presses(display());
    ASSERT_TRUE(presses.ready());
    mouse_event(MOVE | LDOWN, 30, 20, 0, 0);
    int x = 0, y = 0;
    ASSERT_TRUE(presses.nextPress(x, y));
    EXPECT_EQ(x, StartX + 30);
    EXPECT_EQ(y, StartY + 20);
    mouse_event(LUP, 0, 0, 0, 0);
    EXPECT_TRUE(watch->reaches({StartX + 30, StartY + 20, 0}));
}

TEST_F(XTestInjection, DecodedPacketsMoveByTheScaledAmounts) {
    TPointerDecoder decoder;  // injects through mouse_event
    decoder.ScaleFactor = 3;
    struct Packet {
        std::vector<std::uint8_t> bytes;
        PointerState after;
    };
    // Each state builds on the one before, with the factor 3 applied to every motion. Across: 640
    // + 6 = 646, 652, then 652 - 9 = 643 and 643 + 15 = 658. Down: 512 + 186 = 698, then 698 - 195
    // = 503.
    const std::vector<Packet> packets = {
        {{0x40, 0x02, 0x00}, {646, 512, 0}},     {{0x40, 0x02, 0x00}, {652, 512, 0}},  // a steady stroke keeps moving
        {{0x43, 0x3D, 0x00}, {643, 512, 0}},                                           // -3 times 3
        {{0x70, 0x05, 0x3E}, {658, 698, L | R}},                                       // both down, +15 and +186
        {{0x40, 0x00, 0x00}, {658, 698, 0}},                                           // both up
        {{0x48, 0x00, 0x3F}, {658, 503, 0}},                                           // -65 times 3
    };
    for (std::size_t i = 0; i < packets.size(); ++i) {
        // One packet is decoded and its effect awaited before the next is appended, so a failure
        // names the packet that caused it.
        decoder.AppendBytes(packets[i].bytes.data(), static_cast<std::uint32_t>(packets[i].bytes.size()));
        decoder.DecodeBytes();
        ASSERT_TRUE(watch->reaches(packets[i].after)) << "after packet " << i;
    }
}

// The same bytes are decoded twice, moving 1 pixel and then 5: 640 + 1 = 641, 641 + 5 = 646.
// Motion already sent is not scaled again.
TEST_F(XTestInjection, FactorChangeTakesEffectFromTheNextPacket) {
    TPointerDecoder decoder;
    decoder.ScaleFactor = 1;
    const std::uint8_t packet[] = {0x40, 0x01, 0x00};
    decoder.AppendBytes(packet, 3);
    decoder.DecodeBytes();
    ASSERT_TRUE(watch->reaches({641, 512, 0}));
    decoder.ScaleFactor = 5;
    decoder.AppendBytes(packet, 3);
    decoder.DecodeBytes();
    EXPECT_TRUE(watch->reaches({646, 512, 0}));
}

// As in the program: the window's thread made the choice (in SetUp) and asks
// for the status while the reader's thread injects.
TEST_F(XTestInjection, ReaderThreadInjectsWhileAnotherAsksForTheStatus) {
    // 200 packets of 2 pixels each end at 640 + 400 = 1040, short of the edge at 1279, so clamping
    // cannot hide a lost or doubled motion.
    constexpr int Packets = 200;
    // Written by the reader and polled by the test's thread, hence atomic.
    std::atomic<bool> finished{false};
    std::thread reader([&] {
        TPointerDecoder decoder;
        decoder.ScaleFactor = 2;
        const std::uint8_t packet[] = {0x40, 0x01, 0x00};
        for (int i = 0; i < Packets; ++i) {
            decoder.AppendBytes(packet, 3);
            decoder.DecodeBytes();
        }
        finished = true;
    });
    while (!finished) EXPECT_TRUE(pointer_injection_status().available);
    // The loop above uses EXPECT, not ASSERT: a fatal failure would return before this join, and
    // destroying a joinable std::thread terminates the process. Joining first also means every
    // packet has been decoded when the position is checked.
    reader.join();
    EXPECT_TRUE(watch->reaches({StartX + 2 * Packets, StartY, 0}));
}

// SetUp has already asked for the status, so both answers here come after the choice was made.
TEST_F(XTestInjection, StatusSaysXTestWorksAndStaysTheSame) {
    const PointerInjectionStatus first = pointer_injection_status();
    EXPECT_TRUE(first.available);
    EXPECT_EQ(first.backend, "xtest");
    EXPECT_EQ(first.problem, "");
    EXPECT_EQ(first.remedy, "");
    const PointerInjectionStatus second = pointer_injection_status();
    EXPECT_EQ(second.available, first.available);
    EXPECT_EQ(second.backend, first.backend);
}

}  // namespace
