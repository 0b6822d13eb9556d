// The device behind penrelay.exe's COM port goes away, as a USB adapter
// pulled out does (the runner's socat for the pair ends: the pty under the
// port hangs up, and the port names nothing), and a new one is plugged in at
// the same port: the button it held is let go (the probe window under the
// pointer sees the release), the loss is told in one box, and reading
// resumes by itself, with the box still up, with a carriage return to the
// device. A program started while its port names nothing starts reading
// once the device is plugged in.
#include "penrelay_exe_test.h"
#include "probe_window_process.h"
#include "wine_behaviour.h"

#include <chrono>

namespace {

using namespace std::chrono_literals;

constexpr XPointer kStart{300, 800};
constexpr RECT kProbeClient{760, 600, 760 + 320, 600 + 200};
const Bytes kWakeUp = {0x0D};

class DeviceGone : public PenrelayExeTest {
protected:
    // The box goes as its OK button would make it go; the keyboard focus is
    // not this test's concern.
    ::testing::AssertionResult box_closed(HWND box) {
        if (!PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0))
            return ::testing::AssertionFailure() << "cannot post to the box";
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!message_boxes_of(program.pid(), kBoxCaption).empty()) {
            if (std::chrono::steady_clock::now() >= deadline) return ::testing::AssertionFailure() << "the box stays";
            Sleep(50);
        }
        return ::testing::AssertionSuccess();
    }

    // The main window, once the box has gone: shown, and closed as Alt+F4
    // closes it (the keyboard focus may still be where the box left it).
    ::testing::AssertionResult ends_when_closed() {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        HWND main = nullptr;
        while ((main = shown_window_of(program.pid(), kMainCaption)) == nullptr) {
            if (std::chrono::steady_clock::now() >= deadline)
                return ::testing::AssertionFailure() << "the main window is not shown";
            Sleep(50);
        }
        if (!PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0))
            return ::testing::AssertionFailure() << "cannot post to the main window";
        return ends_with_status_zero(program);
    }
};

TEST_F(DeviceGone, HeldButtonLetGoToldOnceAndReadingResumes) {
    program.write_settings(settings());
    std::string window;
    ASSERT_TRUE(start_shown(program, window));

    ProbeWindowProcess probe("Probe device gone " + std::to_string(GetCurrentProcessId()), kProbeClient);
    const POINT centre = probe.client_centre();
    ASSERT_TRUE(SetCursorPos(centre.x, centre.y));
    ASSERT_TRUE(x_pointer_reaches({centre.x, centre.y}));
    const std::string at =
        std::to_string(centre.x - probe.client().left) + " " + std::to_string(centre.y - probe.client().top);
    device().Write(encode_mouse_packets(std::vector<MousePacket>{{.left = true}}));
    ASSERT_TRUE(probe.reports("button left down " + at));

    ASSERT_TRUE(unplug_device());
    EXPECT_TRUE(probe.reports("button left up " + at)) << "the button stays down";
    HWND box = nullptr;
    ASSERT_TRUE(message_box_shown(program.pid(), kBoxCaption, box)) << program.output();
    const std::string told = message_box_text(box);
    EXPECT_EQ(told.rfind("Lost the comm port " + port_name(device()) + ": ", 0), 0u) << told;

    ASSERT_TRUE(plug_device_in());
    ASSERT_EQ(device().Read(kWakeUp.size(), 30s), kWakeUp) << "reading did not resume";
    EXPECT_TRUE(packets_move_pointer(device(), {{2, 1}}, kStart, {2, 1}));
    EXPECT_EQ(message_boxes_of(program.pid(), kBoxCaption).size(), 1u) << "a box per try";

    ASSERT_TRUE(box_closed(box));
    ASSERT_TRUE(ends_when_closed());
}

// Started at log-on before the adapter is plugged in: the start-up box says
// the port failed, and once the device is there reading starts by itself,
// while the box is still up.
TEST_F(DeviceGone, AStartWhileThePortNamesNothingReadsOnceTheDeviceIsPluggedIn) {
    ASSERT_TRUE(unplug_device());
    program.write_settings(settings());
    program.start();
    HWND box = nullptr;
    ASSERT_TRUE(message_box_shown(program.pid(), kBoxCaption, box)) << program.output();
    EXPECT_EQ(message_box_text(box),
              windows_or_wine<std::string>("Error opening comm port. Port already in use?", "Error opening comm port.",
                                           "Wine opens a COM port whose device is missing; its line settings fail"));

    ASSERT_TRUE(plug_device_in());
    ASSERT_EQ(device().Read(kWakeUp.size(), 30s), kWakeUp) << "reading did not start";
    EXPECT_TRUE(packets_move_pointer(device(), {{2, 1}}, kStart, {2, 1}));
    EXPECT_EQ(message_boxes_of(program.pid(), kBoxCaption).size(), 1u) << "a box per try";

    ASSERT_TRUE(box_closed(box));
    ASSERT_TRUE(ends_when_closed());
}

}  // namespace
