// The virtual pointer on a real kernel: each case feeds packets to the
// program (or to penrelay-trace --inject) on a pty and reads the device
// back from /dev/input/eventN, event by event.
#include <gtest/gtest.h>

#include "evdev_device.h"
#include "injector.h"

#include <algorithm>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

struct PacketCase {
    const char* name;
    int scale;
    Bytes packets;
    std::vector<InputEvent> events;  // in their order, each frame ending in SYN
};

// The decoder's rows with what the device gives for them: a motion frame
// for each packet that moves, then a frame for each button that changed,
// left before right; a packet with no motion and no change gives nothing.
const PacketCase packet_cases[] = {
    {"OneRight", 1, {0x40, 0x01, 0x00}, {rel_x(1), syn()}},
    {"SameMotionTwiceMovesTwice", 1, {0x40, 0x01, 0x00, 0x40, 0x01, 0x00}, {rel_x(1), syn(), rel_x(1), syn()}},
    {"FactorTwoLeft", 2, {0x43, 0x3D, 0x00}, {rel_x(-6), syn()}},
    {"FactorThree",
     3,
     {0x40, 0x02, 0x00, 0x40, 0x02, 0x00, 0x40, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x00, 0x01},
     {rel_x(6), syn(), rel_x(6), syn(), rel_y(3), syn()}},
    {"FactorTenLargest", 10, {0x45, 0x3F, 0x3F}, {rel_x(1270), rel_y(1270), syn()}},
    {"FactorTenSmallest", 10, {0x4A, 0x00, 0x00}, {rel_x(-1280), rel_y(-1280), syn()}},
    {"LeftAlone", 1, {0x60, 0x00, 0x00, 0x40, 0x00, 0x00}, {button_left(true), syn(), button_left(false), syn()}},
    {"RightAlone", 1, {0x50, 0x00, 0x00, 0x40, 0x00, 0x00}, {button_right(true), syn(), button_right(false), syn()}},
    {"BothTogetherWithMotion",
     1,
     {0x7F, 0x3F, 0x3F, 0x40, 0x00, 0x00},
     {rel_x(-1), rel_y(-1), syn(), button_left(true), syn(), button_right(true), syn(), button_left(false), syn(),
      button_right(false), syn()}},
    {"PressMoveRelease",
     3,
     {0x60, 0x00, 0x00, 0x60, 0x05, 0x00, 0x60, 0x00, 0x3E, 0x40, 0x00, 0x00},
     {button_left(true), syn(), rel_x(15), syn(), rel_y(186), syn(), button_left(false), syn()}},
    {"FactorTenBothButtonsAndMotion",
     10,
     {0x70, 0x05, 0x3E, 0x40, 0x00, 0x00},
     {rel_x(50), rel_y(620), syn(), button_left(true), syn(), button_right(true), syn(), button_left(false), syn(),
      button_right(false), syn()}},
};

struct InjectorRun {
    Injector injector;
    PacketCase packets;
};

void PrintTo(const InjectorRun& run, std::ostream* os) {
    *os << injector_name(run.injector) << " " << run.packets.name;
}

std::string run_name(const ::testing::TestParamInfo<InjectorRun>& info) {
    return std::string(injector_name(info.param.injector)) + "_" + info.param.packets.name;
}

// By injector and factor, so that the cases of one factor share one run.
std::vector<InjectorRun> every_run() {
    std::vector<InjectorRun> runs;
    for (const Injector injector : {Injector::Program, Injector::Trace})
        for (const int scale : {1, 2, 3, 10})
            for (const PacketCase& c : packet_cases)
                if (c.scale == scale) runs.push_back({injector, c});
    return runs;
}

// Starts the injector, opens its virtual pointer and waits until it reads.
struct Started {
    std::unique_ptr<RunningInjector> injector;
    std::optional<EvdevDevice> pointer;
};

Started start(Injector who, int scale) {
    Started s;
    // The device of a case before must be gone, or its node might be taken.
    EXPECT_TRUE(wait_until_no_device_named(VirtualPointerName, 30s));
    InjectorOptions options;
    options.injector = who;
    options.scale = scale;
    s.injector = std::make_unique<RunningInjector>(options);
    s.pointer = EvdevDevice::wait_for(VirtualPointerName, 60s);
    EXPECT_TRUE(s.pointer) << "no virtual pointer came\n" << s.injector->output();
    std::string why;
    EXPECT_TRUE(s.injector->wake(60s, why)) << why << "\n" << s.injector->output();
    return s;
}

// Every case ends with both buttons up, and a packet without motion gives
// no event whatever came before it, so the cases of one factor share one
// run of the injector: starting the program takes longer than its cases.
class UinputEvents : public ::testing::TestWithParam<InjectorRun> {
protected:
    static Started& running(Injector who, int scale) {
        if (!current_.injector || who_ != who || scale_ != scale) {
            end_run();
            current_ = start(who, scale);
            who_ = who;
            scale_ = scale;
        }
        return current_;
    }
    static void end_run() {
        if (current_.injector) {
            EXPECT_TRUE(current_.injector->stop(30s)) << current_.injector->output();
        }
        current_ = Started{};
    }
    static void TearDownTestSuite() { end_run(); }

    static Started current_;
    static Injector who_;
    static int scale_;
};
Started UinputEvents::current_;
Injector UinputEvents::who_ = Injector::Program;
int UinputEvents::scale_ = 0;

TEST_P(UinputEvents, ReadBackEventByEvent) {
    const InjectorRun& run = GetParam();
    Started& s = running(run.injector, run.packets.scale);
    ASSERT_TRUE(s.pointer);
    s.injector->device().Write(run.packets.packets);
    std::vector<InputEvent> events = s.pointer->read(run.packets.events.size(), 30s);
    // Anything more would have come with the rest.
    const std::vector<InputEvent> more = s.pointer->read_for(300ms);
    events.insert(events.end(), more.begin(), more.end());
    EXPECT_EQ(describe(events), describe(run.packets.events)) << s.injector->output();
}

INSTANTIATE_TEST_SUITE_P(Table, UinputEvents, ::testing::ValuesIn(every_run()), run_name);

class UinputDevice : public ::testing::TestWithParam<Injector> {};

TEST_P(UinputDevice, NameAndProperties) {
    Started s = start(GetParam(), 1);
    ASSERT_TRUE(s.pointer);
    EXPECT_EQ(s.pointer->name(), VirtualPointerName);
    EXPECT_EQ(s.pointer->bus_type(), BUS_VIRTUAL);
    EXPECT_EQ(s.pointer->properties(), (std::vector<unsigned>{INPUT_PROP_POINTER}));
    EXPECT_EQ(s.pointer->types(), (std::vector<unsigned>{EV_SYN, EV_KEY, EV_REL}));
    EXPECT_EQ(s.pointer->codes(EV_REL), (std::vector<unsigned>{REL_X, REL_Y}));
    // The middle button is never pressed; having one keeps libinput from
    // emulating it, which would hold a press back behind the next motion.
    EXPECT_EQ(s.pointer->codes(EV_KEY), (std::vector<unsigned>{BTN_LEFT, BTN_RIGHT, BTN_MIDDLE}));
    EXPECT_EQ(input_devices_named(VirtualPointerName).size(), 1u);
    EXPECT_TRUE(s.injector->stop(30s)) << s.injector->output();
}

// The device goes with the process, the button it held let go: whatever
// the end, a desktop is left with no button down.
TEST_P(UinputDevice, GoneAtExitWithTheButtonHeld) {
    Started s = start(GetParam(), 1);
    ASSERT_TRUE(s.pointer);
    s.injector->device().Write({0x60, 0x00, 0x00});
    EXPECT_EQ(describe(s.pointer->read(2, 30s)), describe({button_left(true), syn()}));
    const auto exit = s.injector->stop(30s);
    ASSERT_TRUE(exit) << s.injector->output();
    EXPECT_EQ(*exit, ChildExit{0}) << s.injector->output();
    bool gone = false;
    s.pointer->read_until_gone(30s, gone);
    EXPECT_TRUE(gone) << "the virtual pointer outlived its program";
    EXPECT_TRUE(wait_until_no_device_named(VirtualPointerName, 30s));
}

// The device goes away with the pen down: the program lets go of the button
// at once, through the virtual pointer, which stays for the device's return.
// The trace tool ends with its port; its pointer goes with it.
TEST_P(UinputDevice, DeviceLostWithTheButtonHeld) {
    Started s = start(GetParam(), 1);
    ASSERT_TRUE(s.pointer);
    s.injector->device().Write({0x60, 0x00, 0x00});
    EXPECT_EQ(describe(s.pointer->read(2, 30s)), describe({button_left(true), syn()}));
    s.injector->device().CloseMaster();
    if (GetParam() == Injector::Program) {
        EXPECT_EQ(describe(s.pointer->read(2, 30s)), describe({button_left(false), syn()})) << s.injector->output();
        EXPECT_EQ(s.pointer->keys_down(), std::vector<unsigned>{});
        EXPECT_TRUE(s.injector->process().running()) << s.injector->output();
        EXPECT_TRUE(s.injector->stop(30s)) << s.injector->output();
    } else {
        const auto exit = s.injector->process().wait_exit(30s);
        ASSERT_TRUE(exit) << s.injector->output();
        EXPECT_EQ(*exit, ChildExit{1}) << s.injector->output();
        bool gone = false;
        s.pointer->read_until_gone(30s, gone);
        EXPECT_TRUE(gone);
    }
}

INSTANTIATE_TEST_SUITE_P(Each, UinputDevice, ::testing::Values(Injector::Program, Injector::Trace),
                         [](const auto& info) { return std::string(injector_name(info.param)); });

}  // namespace
