// When mouse_event's events reach the X server from a thread that polls a
// serial port, as the reader does (poll, read, decode, Sleep): held through
// the cycle that read their packets, and sent together when it ends.
#include "platform/platform.h"
#include "platform/posix/pointer_batching.h"
#include "press_recorder.h"
#include "pty_pair.h"
#include "run_process.h"
#include "serial/CommPort.h"
#include "xtest_injection_fixture.h"

#include <chrono>
#include <functional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr DWORD MOVE = MOUSEEVENTF_MOVE;

// The program's port on a pty, with bytes waiting for the next read.
class PolledPort {
public:
    PolledPort() {
        port.SetPortName(device.SlavePath());
        port.SetBaud(115200);
        port.Open();
    }

    // Makes `count` bytes wait in the port, as a packet that came in.
    ::testing::AssertionResult arrive(std::uint32_t count) {
        device.Write(Bytes(count, 0x40));
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (port.InQueueCount() < count) {
            if (Clock::now() > deadline) return ::testing::AssertionFailure() << "the bytes did not arrive";
            std::this_thread::yield();
        }
        return ::testing::AssertionSuccess();
    }

    // The read of a poll: it begins the calling thread's cycle.
    void read(std::uint32_t count) {
        std::uint8_t buffer[16];
        ASSERT_EQ(port.Read(buffer, count), count);
    }

    PtyPair device;
    TCommPort port;
};

// A packet's bytes wait in the port; the test's reader thread reads them.
class PolledInjection : public XTestInjection {
protected:
    void SetUp() override {
        XTestInjection::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(polled.arrive(3));
    }

    PolledPort polled;
};

// How a cycle ends, once its thread has read the port and injected.
struct CycleEnd {
    const char* name;
    std::function<void(PolledPort&)> end;
};

std::ostream& operator<<(std::ostream& os, const CycleEnd& c) { return os << c.name; }

class CycleEndsAndSends : public PolledInjection, public ::testing::WithParamInterface<CycleEnd> {};

TEST_P(CycleEndsAndSends, EventsWaitUntilTheCycleEnds) {
    // On a thread of its own, as the reader's: the cycle is the thread's.
    std::thread reader([&] {
        polled.read(3);
        mouse_event(MOVE, 3, 0, 0, 0);
        mouse_event(MOVE, 0, 4, 0, 0);
        mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
        // Nothing has left the process: the server shows none of it.
        EXPECT_EQ(watch->now(), (PointerState{StartX, StartY, 0}));
        GetParam().end(polled);
        EXPECT_TRUE(watch->reaches({StartX + 3, StartY + 4, LeftButtonHeld}));
        mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    });
    reader.join();
    EXPECT_TRUE(watch->reaches({StartX + 3, StartY + 4, 0}));
}

INSTANTIATE_TEST_SUITE_P(
    Ends, CycleEndsAndSends,
    ::testing::Values(CycleEnd{"sleep_until_the_next_poll", [](PolledPort&) { Sleep(5); }},
                      CycleEnd{"sleep_of_no_time", [](PolledPort&) { Sleep(0); }},
                      CycleEnd{"next_poll_of_the_port", [](PolledPort& p) { p.port.InQueueCount(); }},
                      CycleEnd{"next_read",
                               [](PolledPort& p) {
                                   ASSERT_TRUE(p.arrive(1));
                                   p.read(1);
                               }},
                      CycleEnd{"write_to_the_device", [](PolledPort& p) { p.port.WriteText("\r"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PolledInjection, ThreadThatEndsInItsCycleStillSends) {
    std::thread reader([&] {
        polled.read(3);
        mouse_event(MOVE, -7, 2, 0, 0);
    });
    reader.join();
    EXPECT_TRUE(watch->reaches({StartX - 7, StartY + 2, 0}));
}

// A caller that reads and never sleeps still has its events sent: once a
// bounded number of them wait.
TEST_F(PolledInjection, HeldEventsAreSentOnceTheirNumberReachesTheLimit) {
    std::thread reader([&] {
        polled.read(3);
        for (std::size_t i = 0; i + 1 < MaxHeldPointerEvents; ++i) mouse_event(MOVE, 1, 0, 0, 0);
        EXPECT_EQ(watch->now(), (PointerState{StartX, StartY, 0}));
        mouse_event(MOVE, 1, 0, 0, 0);
        EXPECT_TRUE(watch->reaches({StartX + static_cast<int>(MaxHeldPointerEvents), StartY, 0}));
        Sleep(0);
    });
    reader.join();
}

// Held together, the events still reach the server in the order of the
// calls: a press lands where the motions before it went.
TEST_F(PolledInjection, HeldEventsKeepTheirOrder) {
    PressRecorder presses(display());
    ASSERT_TRUE(presses.ready());
    std::thread reader([&] {
        polled.read(3);
        mouse_event(MOVE, 10, 0, 0, 0);
        mouse_event(MOVE, 0, 10, 0, 0);
        mouse_event(MOVE | MOUSEEVENTF_RIGHTDOWN, 5, 5, 0, 0);
        mouse_event(MOVE, 20, 0, 0, 0);
        mouse_event(MOUSEEVENTF_RIGHTUP, 0, 0, 0, 0);
        Sleep(0);
    });
    reader.join();
    int x = 0, y = 0;
    ASSERT_TRUE(presses.nextPress(x, y));
    EXPECT_EQ(x, StartX + 15);
    EXPECT_EQ(y, StartY + 15);
    EXPECT_TRUE(watch->reaches({StartX + 35, StartY + 15, 0}));
}

// Another thread's events, sent at once, take the held ones with them, in
// their order.
TEST_F(PolledInjection, CallerOutsideACycleSendsWhatWasHeldFirst) {
    std::thread reader([&] {
        polled.read(3);
        mouse_event(MOVE, 4, 0, 0, 0);
        std::thread other([] { mouse_event(MOVE, 0, 6, 0, 0); });
        other.join();
        EXPECT_TRUE(watch->reaches({StartX + 4, StartY + 6, 0}));
        Sleep(0);
    });
    reader.join();
}

// A process that ends while its reader's cycle holds an event sends it as
// it ends.
TEST_F(XTestInjection, ProcessEndingDuringACycleSendsWhatIsHeld) {
    const ProcessResult r =
        run_process({HELD_AT_EXIT_CHILD, "9", "-3"}, {}, {"DISPLAY=" + display(), "PENRELAY_POINTER=xtest"});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_TRUE(watch->reaches({StartX + 9, StartY - 3, 0})) << r.err;
}

// A display that is gone by the end of the process does not change how the
// process ends: with nothing held it is left alone; a button held, or let
// go once it has gone, is not sent to it.
class PointerAtExit : public ::testing::TestWithParam<const char*> {};

TEST_P(PointerAtExit, ProcessWhoseDisplayIsGoneEndsWithItsOwnStatus) {
    const ProcessResult r = run_process({DISPLAY_GONE_CHILD, GetParam()});
    if (r.exitStatus == 77) GTEST_SKIP() << "Xvfb is not installed (tools/install-deps.sh installs it)";
    EXPECT_EQ(r.signal, 0) << r.err;
    EXPECT_EQ(r.exitStatus, 0) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Left, PointerAtExit, ::testing::Values("moved", "held", "released"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
