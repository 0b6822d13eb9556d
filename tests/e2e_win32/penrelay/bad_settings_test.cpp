// A stored number that is not one: penrelay.exe shows the conversion error
// in a message box under its title instead of its window, ends with status
// 0 once the user presses Enter, and leaves the settings file as it was,
// byte for byte.
#include "penrelay_exe_test.h"

namespace {

using BadSettings = PenrelayExeTest;

TEST_F(BadSettings, ScalingFactorAbcIsSaidThenEnterEndsWithTheFileUnchanged) {
    // A comment and another section too: nothing may rewrite them.
    const std::string text =
        "; the tablet\r\n" + settings("BaudRate=57600\r\nScalingFactor=abc\r\n") + "[other]\r\nkept=yes\r\n";
    program.write_settings(text);
    program.start();

    std::string box;
    ASSERT_TRUE(x_window_shown(kBoxCaption, box)) << program.output();
    const HWND shown = shown_window_of(program.pid(), kBoxCaption);
    ASSERT_NE(shown, nullptr) << "the box is not the program's";
    EXPECT_EQ(message_box_text(shown), "'abc' is not a valid integer value.");
    std::vector<std::string> windows;
    ASSERT_TRUE(x_windows_named(kBoxCaption, windows));
    EXPECT_EQ(windows.size(), 1u) << "more than the message box is shown";

    ASSERT_TRUE(window_active(program.pid(), kBoxCaption));
    ASSERT_TRUE(type_keys(box, {"Return"}));
    ASSERT_TRUE(ends_with_status_zero(program));
    EXPECT_EQ(program.read_settings(), text);
    EXPECT_TRUE(device_hears_nothing_more(device())) << "the port was opened";
}

}  // namespace
