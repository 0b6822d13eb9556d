// Packets that the device sends move the X server's pointer by their
// movement times the scaling factor, and press and release its buttons, as
// another X client sees it.
#include "e2e_test.h"

#include "tools/sim/mouse_packet.h"

#include <csignal>
#include <ostream>
#include <vector>

namespace {

struct Step {
    const char* what;
    std::vector<MousePacket> packets;  // sent together
    int x, y;                          // where the pointer is then, from the start
    unsigned buttons;
};

constexpr MousePacket still{0, 0, false, false};

// Factor 3. Each report is relative to the one before, so a repeated
// movement moves again; a report with no movement moves nothing. The packets
// stay clear of the program's own window while a button is down, so that no
// press lands on its scroll bar.
const Step Steps[] = {
    {"a move is scaled", {{2, 0}}, 6, 0, 0},
    {"a repeated movement moves again", {{2, 0}, {-5, 4}}, -3, 12, 0},
    {"left pressed in place", {{0, 0, true, false}}, -3, 12, LeftButtonHeld},
    {"left released", {still}, -3, 12, 0},
    {"right pressed in place", {{0, 0, false, true}}, -3, 12, RightButtonHeld},
    {"right released, the same no-movement again", {still, still}, -3, 12, 0},
    {"both pressed with a move", {{-10, 10, true, true}}, -33, 42, LeftButtonHeld | RightButtonHeld},
    {"held while moving", {{-10, 10, true, true}}, -63, 72, LeftButtonHeld | RightButtonHeld},
    {"both released with the same movement", {{-10, 10}}, -93, 102, 0},
    {"the largest movements", {{127, -128}}, 288, -282, 0},
    {"the largest movements the other way", {{-128, 127}}, -96, 99, 0},
};

constexpr int StartX = 200;
constexpr int StartY = 800;

using PointerTest = PenrelayTest;

TEST_F(PointerTest, PacketsMoveThePointerByTheScaledAmountsAndPressTheButtons) {
    XWindowInfo window;
    start_reading("3", window);
    if (HasFailure()) return;
    PointerProbe pointer(display());
    pointer.warp(StartX, StartY);

    for (const Step& step : Steps) {
        SCOPED_TRACE(step.what);
        session().device().Write(encode_mouse_packets(step.packets));
        ASSERT_TRUE(pointer.reaches({StartX + step.x, StartY + step.y, step.buttons}));
    }
}

// A program that ends in the middle of a stroke (closed, or a demo stopped
// with Ctrl-C) leaves no button held on the desktop.
TEST_F(PointerTest, EndingWhileAButtonIsHeldLetsGoOfIt) {
    XWindowInfo window;
    ChildProcess& program = start_reading("1", window);
    if (HasFailure()) return;
    PointerProbe pointer(display());
    pointer.warp(StartX, StartY);
    session().device().Write(encode_mouse_packets(std::vector<MousePacket>{{0, 0, true, true}, {5, 0, true, true}}));
    ASSERT_TRUE(pointer.reaches({StartX + 5, StartY, LeftButtonHeld | RightButtonHeld}));
    program.signal(SIGTERM);
    const std::optional<ChildExit> ended = program.wait_exit(std::chrono::seconds(60));
    ASSERT_TRUE(ended) << "the program did not end on SIGTERM";
    EXPECT_EQ(*ended, (ChildExit{0, 0})) << describe(*ended);
    EXPECT_EQ(pointer.now(), (PointerState{StartX + 5, StartY, 0}));
}

struct StoredFactor {
    const char* stored;
    int used;
};

std::ostream& operator<<(std::ostream& os, const StoredFactor& f) { return os << '"' << f.stored << '"'; }

class StoredFactorTest : public PenrelayTest, public ::testing::WithParamInterface<StoredFactor> {};

// The stored text is turned into a factor and held between 1 and 10, except
// that a negative one is used as it stands.
TEST_P(StoredFactorTest, MovesUseTheStoredFactor) {
    XWindowInfo window;
    start_reading(GetParam().stored, window);
    if (HasFailure()) return;
    PointerProbe pointer(display());
    pointer.warp(640, 700);
    session().device().Write(encode_mouse_packets(std::vector<MousePacket>{{4, -2}}));
    EXPECT_TRUE(pointer.reaches({640 + 4 * GetParam().used, 700 - 2 * GetParam().used, 0}));
}

INSTANTIATE_TEST_SUITE_P(Factors, StoredFactorTest,
                         ::testing::Values(StoredFactor{"05", 5}, StoredFactor{"25", 10}, StoredFactor{"0", 1},
                                           StoredFactor{"-3", -3}),
                         [](const auto& info) {
                             std::string name = info.param.stored;
                             for (char& c : name)
                                 if (c == '-') c = 'm';
                             return "Stored_" + name;
                         });

}  // namespace
