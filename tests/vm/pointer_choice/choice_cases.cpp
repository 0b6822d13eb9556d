// The choice of the way to move the pointer, made in a Wayland session on
// a real kernel: uinput whenever this user may open /dev/uinput, with or
// without an X display beside it; else XTest on the X display, with the
// user told once that it reaches only X programs' windows and the one step
// that gives uinput; else nothing, told so.
#include <gtest/gtest.h>

#include "evdev_device.h"
#include "injector.h"
#include "pointer_probe.h"
#include "x_windows.h"
#include "xvfb_server.h"

namespace {

using namespace std::chrono_literals;

struct ChoiceCase {
    const char* name;
    bool x_display;                 // DISPLAY names an X server beside the Wayland session
    bool uinput_access;             // as root, or as a user who may not open /dev/uinput
    std::string chosen;             // "uinput", "xtest", or "" for none
    std::vector<std::string> told;  // each said once by the trace tool
};

const ChoiceCase choice_cases[] = {
    {"WaylandOnly", false, true, "uinput", {}},
    {"WaylandWithAnXDisplay", true, true, "uinput", {}},
    {"WaylandWithAnXDisplayWithoutUinput",
     true,
     false,
     "xtest",
     {"moves the pointer over part of the desktop only: XTest reaches only the windows of X programs (Xwayland) in "
      "a Wayland session; the rest needs uinput, and /dev/uinput is not writable by this user",
      "Give this user access to /dev/uinput in one step: sudo make install-uinput-access"}},
    {"WaylandOnlyWithoutUinput",
     false,
     false,
     "",
     {"cannot move the pointer: in a Wayland session the pointer can only be moved through uinput, and /dev/uinput "
      "is not writable by this user",
      "Give this user access to /dev/uinput in one step"}},
};

struct ChoiceRun {
    Injector injector;
    ChoiceCase choice;
};

void PrintTo(const ChoiceRun& run, std::ostream* os) { *os << injector_name(run.injector) << " " << run.choice.name; }

std::vector<ChoiceRun> every_run() {
    std::vector<ChoiceRun> runs;
    for (const Injector injector : {Injector::Program, Injector::Trace})
        for (const ChoiceCase& c : choice_cases) runs.push_back({injector, c});
    return runs;
}

std::size_t times_in(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

class PointerChoiceInWayland : public ::testing::TestWithParam<ChoiceRun> {
protected:
    static XvfbServer& x_server() {
        static XvfbServer server;
        if (!server.running()) server.start("1024x768x24");
        return server;
    }
};

TEST_P(PointerChoiceInWayland, PicksAndTells) {
    const ChoiceRun& run = GetParam();
    const ChoiceCase& c = run.choice;
    ASSERT_TRUE(wait_until_no_device_named(VirtualPointerName, 30s));
    InjectorOptions options;
    options.injector = run.injector;
    // A Wayland session's variable is all the choice looks at; no
    // compositor needs to serve it.
    options.environment = {"WAYLAND_DISPLAY=wayland-penrelay-choice", "PENRELAY_DEBUG=pointer"};
    if (c.x_display) {
        ASSERT_TRUE(x_server().running()) << x_server().error();
        options.environment.push_back("DISPLAY=" + x_server().display());
        options.environment.push_back("QT_QPA_PLATFORM=xcb");
    }
    if (!c.uinput_access) options.user = &GuestUser::get();
    RunningInjector injector(options);

    std::optional<EvdevDevice> pointer;
    if (c.chosen == "uinput") {
        pointer = EvdevDevice::wait_for(VirtualPointerName, 60s);
        ASSERT_TRUE(pointer) << injector.output();
    }
    if (c.chosen.empty() && run.injector == Injector::Trace) {
        const auto exit = injector.process().wait_exit(60s);
        ASSERT_TRUE(exit) << injector.output();
        EXPECT_EQ(*exit, ChildExit{1}) << injector.output();
    } else {
        std::string why;
        ASSERT_TRUE(injector.wake(60s, why)) << why << "\n" << injector.output();
        std::optional<PointerProbe> x_pointer;
        if (c.x_display) {
            x_pointer.emplace(x_server().display());
            x_pointer->warp(100, 100);
        }
        injector.device().Write({0x40, 0x05, 0x00});
        if (c.chosen == "uinput") {
            EXPECT_EQ(describe(pointer->read(2, 30s)), describe({rel_x(5), syn()})) << injector.output();
        }
        if (c.chosen == "xtest") {
            EXPECT_TRUE(x_pointer->reaches({105, 100, 0}, 30s)) << injector.output();
        }
        if (c.chosen != "xtest" && x_pointer) {
            EXPECT_EQ(x_pointer->now(), (PointerState{100, 100, 0}));
        }
    }
    const std::string chose = c.chosen.empty() ? "pointer: none chosen" : "pointer: chose " + c.chosen;
    EXPECT_TRUE(injector.wait_for_output(chose, 30s)) << injector.output();
    const std::string output = injector.output();
    EXPECT_EQ(times_in(output, chose), 1u) << output;
    if (run.injector == Injector::Trace) {
        for (const std::string& text : c.told) EXPECT_EQ(times_in(output, text), 1u) << text << "\n" << output;
    }
    // The program tells in one box on the X display.
    if (run.injector == Injector::Program && c.chosen == "xtest") {
        XConnection x(x_server().display());
        EXPECT_TRUE(x.wait_for_window(MessageBoxTitle, MessageBoxType, injector.process(), 60s)) << output;
        EXPECT_EQ(x.mapped_windows_titled(ProgramTitle).size(), 1u) << "the main window";
        EXPECT_EQ(x.mapped_windows_titled(MessageBoxTitle).size(), 1u) << "one box";
    }
    injector.stop(30s);
}

INSTANTIATE_TEST_SUITE_P(Table, PointerChoiceInWayland, ::testing::ValuesIn(every_run()), [](const auto& info) {
    return std::string(injector_name(info.param.injector)) + "_" + info.param.choice.name;
});

}  // namespace
