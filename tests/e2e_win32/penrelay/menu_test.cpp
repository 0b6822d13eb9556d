// The menu "Menu" of penrelay.exe from the keyboard: F10 opens it, Down
// walks to an item and Return chooses it. "Settings" shows Port Settings:
// Esc there changes nothing, OK moves reading to the port chosen. "About"
// shows the About box, which Return closes.
#include "penrelay_exe_test.h"

namespace {

using namespace std::chrono_literals;

constexpr XPointer kStart{300, 800};
const Bytes kTwoWakeUps = {0x0D, 0x0D};

class MenuFromTheKeyboard : public PenrelayExeTest {
protected:
    void SetUp() override {
        PenrelayExeTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        program.write_settings(settings());
        ASSERT_TRUE(start_shown(program, window));
    }

    // Opens the menu and chooses its first item (Settings) or second
    // (About); `dialog` is the window that shows.
    ::testing::AssertionResult choose(int item, const char* caption, std::string& dialog) {
        std::vector<std::string> keys = {"F10"};
        keys.insert(keys.end(), static_cast<std::size_t>(item + 1), "Down");
        keys.push_back("Return");
        if (auto typed = type_keys(window, keys); !typed) return typed;
        if (auto shown = x_window_shown(caption, dialog); !shown) return shown;
        return window_active(program.pid(), caption);
    }

    // The main window, active again once the dialog has gone, closed.
    ::testing::AssertionResult closes_and_ends() {
        if (auto active = window_active(program.pid(), kMainCaption); !active) return active;
        if (auto typed = type_keys(window, {"alt+F4"}); !typed) return typed;
        return ends_with_status_zero(program);
    }

    std::map<std::string, std::string> stored() { return config_values(program.read_settings().value_or("")); }

    std::string window;
};

TEST_F(MenuFromTheKeyboard, SettingsEscapeChangesNothing) {
    std::string dialog;
    ASSERT_TRUE(choose(0, kSettingsCaption, dialog));
    EXPECT_TRUE(controls_uncovered(shown_window_of(program.pid(), kSettingsCaption)));
    // The next port picked, then thought better of.
    ASSERT_TRUE(type_keys(dialog, {"Down", "Escape"}));
    ASSERT_TRUE(x_windows_gone(kSettingsCaption));

    EXPECT_TRUE(packets_move_pointer(device(), {{4, -2}}, kStart, {4, -2}));
    ASSERT_TRUE(closes_and_ends());
    EXPECT_TRUE(device_hears_nothing_more(device())) << "reading was started again";
    EXPECT_EQ(stored(), (std::map<std::string, std::string>{
                            {"Port", port_name(device())}, {"BaudRate", "57600"}, {"ScalingFactor", "1"}}));
}

TEST_F(MenuFromTheKeyboard, SettingsOkMovesReadingToThePortChosen) {
    PtyPair other;
    const int from = listed_at(port_name(device()));
    const int to = listed_at(port_name(other));
    ASSERT_GE(from, 0) << port_name(device()) << " is not listed";
    ASSERT_GT(to, from) << port_name(other) << " is not listed after " << port_name(device());

    std::string dialog;
    ASSERT_TRUE(choose(0, kSettingsCaption, dialog));
    // The port list has the focus, showing the port read now.
    std::vector<std::string> keys(static_cast<std::size_t>(to - from), "Down");
    keys.push_back("Return");
    ASSERT_TRUE(type_keys(dialog, keys));
    ASSERT_TRUE(x_windows_gone(kSettingsCaption));

    // Opening the port wakes the device, and so does OK once more after it.
    EXPECT_EQ(other.Read(kTwoWakeUps.size(), 30s), kTwoWakeUps);
    EXPECT_FALSE(device().SlaveHeld()) << "the old port is still open";
    EXPECT_TRUE(packets_move_pointer(other, {{-3, 5}}, kStart, {-3, 5}));
    ASSERT_TRUE(closes_and_ends());
    EXPECT_EQ(stored(), (std::map<std::string, std::string>{
                            {"Port", port_name(other)}, {"BaudRate", "57600"}, {"ScalingFactor", "1"}}));
}

TEST_F(MenuFromTheKeyboard, AboutShowsEveryControlAndReturnClosesIt) {
    std::string dialog;
    ASSERT_TRUE(choose(1, kAboutCaption, dialog));
    EXPECT_TRUE(controls_uncovered(shown_window_of(program.pid(), kAboutCaption)));
    ASSERT_TRUE(type_keys(dialog, {"Return"}));
    ASSERT_TRUE(x_windows_gone(kAboutCaption));

    EXPECT_TRUE(packets_move_pointer(device(), {{1, 6}}, kStart, {1, 6}));
    ASSERT_TRUE(closes_and_ends());
    EXPECT_TRUE(device_hears_nothing_more(device()));
}

}  // namespace
