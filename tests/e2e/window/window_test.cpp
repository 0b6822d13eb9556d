// The main window as a window manager and the user see it: where it opens,
// that it keeps its size, has no maximise box and carries the program's
// icon; and that its close box ends the program the normal way.
#include "e2e_test.h"

#include <map>

namespace {

using MainWindowTest = PenrelayTest;

TEST_F(MainWindowTest, OpensAtItsPlaceWithAFixedSizeAndTheIcon) {
    XWindowInfo window;
    start_reading("3", window);
    if (HasFailure()) return;
    // Its designed place; no window manager runs here to move it.
    EXPECT_EQ(window.x, 473);
    EXPECT_EQ(window.y, 257);
    EXPECT_EQ(window.width, 252);

    const WindowManagerHints hints = XConnection(display()).hints_of(window.id);
    EXPECT_TRUE(hints.hasMinSize && hints.hasMaxSize) << "the window manager may resize it";
    EXPECT_EQ(hints.minWidth, window.width);
    EXPECT_EQ(hints.maxWidth, window.width);
    EXPECT_EQ(hints.minHeight, window.height);
    EXPECT_EQ(hints.maxHeight, window.height);
    EXPECT_EQ(hints.iconWidth, 32);
    EXPECT_EQ(hints.iconHeight, 32);
    EXPECT_TRUE(hints.hasDecorations && (hints.decorations & MotifDecorationMaximize) == 0)
        << "the title bar may get a maximise box";
}

// The program reads no command line, and the toolkit is given none: its
// options neither move the window to another platform nor mirror it.
TEST_F(MainWindowTest, ToolkitOptionsOnTheCommandLineChangeNothing) {
    XWindowInfo window;
    ChildProcess& program = start_reading("3", window, {"-platform", "offscreen", "-reverse", "-display", ":65000"});
    if (HasFailure()) return;
    EXPECT_EQ(window.x, 473);
    EXPECT_EQ(window.y, 257);
    EXPECT_TRUE(ends_cleanly_on_sigterm(program));
}

TEST_F(MainWindowTest, TheCloseBoxEndsTheProgramWithStatusZeroAndTheSettingsWritten) {
    PENRELAY_REQUIRE_XDOTOOL();
    XWindowInfo window;
    ChildProcess& program = start_reading("3", window);
    if (HasFailure()) return;
    ASSERT_TRUE(press_key_in_window(window.id, "Home"));
    ASSERT_TRUE(scaling_factor_becomes(session(), 1));

    ASSERT_TRUE(ends_with_status_zero_when_closed(program, window));
    EXPECT_EQ(config_values(session().read_settings().value_or("")),
              (std::map<std::string, std::string>{
                  {"Port", session().device().SlavePath()}, {"BaudRate", "115200"}, {"ScalingFactor", "1"}}));
}

}  // namespace
