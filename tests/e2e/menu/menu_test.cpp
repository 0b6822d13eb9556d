// The menu "Menu" of the main window, used with the pointer and the keys as
// a user would: "Settings" moves reading to another port, "About" shows the
// About box, and neither disturbs reading when nothing is chosen.
#include "e2e_test.h"

#include "tools/sim/mouse_packet.h"

#include <chrono>
#include <csignal>
#include <map>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr char SettingsTitle[] = "Port Settings";
constexpr char AboutTitle[] = "About Penrelay";
const Bytes TwoCarriageReturns = {0x0D, 0x0D};

enum class MenuItem { Settings = 0, About = 1 };

class MenuTest : public PenrelayTest {
protected:
    void SetUp() override {
        PenrelayTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        PENRELAY_REQUIRE_XDOTOOL();
        // The program reads "COM2", which is the session's pty; "COM3" is a
        // second device for the settings dialog to move to.
        session().add_environment("PENRELAY_COM2=" + session().device().SlavePath());
        session().add_environment("PENRELAY_COM3=" + otherDevice.SlavePath());
        session().write_settings(config_file_text("COM2", "115200", "3"));
        program = &session().start();
        ASSERT_TRUE(session().device_woken());
        ASSERT_TRUE(session().window_shown(*program, window, MainWindowType));
    }

    // Opens the menu by its title in the menu bar and clicks one of its two
    // items, in the menu's upper or lower half.
    ::testing::AssertionResult choose(MenuItem item) {
        MapWatch maps(display());
        if (auto clicked = click_at(window.x + 20, window.y + 8); !clicked) return clicked;
        const unsigned long menu = maps.next_mapped("", "", 30s);
        if (menu == 0) return ::testing::AssertionFailure() << "no menu opened";
        const auto shown = XConnection(display()).mapped_window(menu);
        if (!shown) return ::testing::AssertionFailure() << "the menu closed at once";
        const int quarter = shown->height / 4;
        return click_at(shown->x + shown->width / 2, shown->y + quarter * (item == MenuItem::Settings ? 1 : 3));
    }

    // Packets on `device` move the pointer by the factor 3.
    ::testing::AssertionResult reads_from(PtyPair& device) {
        PointerProbe pointer(display());
        pointer.warp(300, 800);
        device.Write(encode_mouse_packets(std::vector<MousePacket>{{0, 0}, {4, -2}}));
        return pointer.reaches({312, 794, 0});
    }

    ::testing::AssertionResult ends_on_sigterm() {
        program->signal(SIGTERM);
        const auto ended = program->wait_exit(20s);
        if (!ended) return ::testing::AssertionFailure() << "the program still runs after SIGTERM";
        if (!(*ended == ChildExit{0, 0})) return ::testing::AssertionFailure() << describe(*ended);
        return ::testing::AssertionSuccess();
    }

    std::map<std::string, std::string> stored() { return config_values(session().read_settings().value_or("")); }

    PtyPair otherDevice;
    ChildProcess* program = nullptr;
    XWindowInfo window;
};

TEST_F(MenuTest, SettingsOkOnAnotherPortMovesReadingThere) {
    ASSERT_TRUE(choose(MenuItem::Settings));
    XWindowInfo dialog;
    ASSERT_TRUE(session().window_shown(*program, dialog, MessageBoxType, SettingsTitle));
    // The port list has the focus and shows COM2; the next entry is COM3.
    ASSERT_TRUE(press_key_in_window(dialog.id, "Down"));
    ASSERT_TRUE(press_key_in_window(dialog.id, "Return"));

    // Reading restarts on the new port, and the main window wakes the device
    // once more after that.
    EXPECT_EQ(otherDevice.Read(2, 30s), TwoCarriageReturns);
    otherDevice.ReleaseSlave();
    EXPECT_FALSE(session().device().SlaveHeld()) << "the old port is still open";
    EXPECT_TRUE(reads_from(otherDevice));

    ASSERT_TRUE(ends_on_sigterm());
    EXPECT_EQ(stored(),
              (std::map<std::string, std::string>{{"Port", "COM3"}, {"BaudRate", "115200"}, {"ScalingFactor", "3"}}));
}

TEST_F(MenuTest, SettingsOkUnchangedRestartsReadingOnTheSamePort) {
    ASSERT_TRUE(choose(MenuItem::Settings));
    XWindowInfo dialog;
    ASSERT_TRUE(session().window_shown(*program, dialog, MessageBoxType, SettingsTitle));
    ASSERT_TRUE(press_key_in_window(dialog.id, "Return"));

    EXPECT_EQ(session().device().Read(2, 30s), TwoCarriageReturns);
    EXPECT_TRUE(reads_from(session().device()));
    ASSERT_TRUE(ends_on_sigterm());
    EXPECT_EQ(stored(),
              (std::map<std::string, std::string>{{"Port", "COM2"}, {"BaudRate", "115200"}, {"ScalingFactor", "3"}}));
}

TEST_F(MenuTest, SettingsEscapeChangesNothing) {
    ASSERT_TRUE(choose(MenuItem::Settings));
    XWindowInfo dialog;
    ASSERT_TRUE(session().window_shown(*program, dialog, MessageBoxType, SettingsTitle));
    ASSERT_TRUE(press_key_in_window(dialog.id, "Down"));  // COM3 picked, then thought better of
    ASSERT_TRUE(press_key_in_window(dialog.id, "Escape"));
    ASSERT_TRUE(session().windows_gone(SettingsTitle));

    EXPECT_TRUE(reads_from(session().device()));
    ASSERT_TRUE(ends_on_sigterm());
    EXPECT_TRUE(session().device().ReadFor(200ms).empty()) << "reading was restarted";
    EXPECT_TRUE(otherDevice.ReadFor(200ms).empty()) << "the other port was opened";
    EXPECT_EQ(stored(),
              (std::map<std::string, std::string>{{"Port", "COM2"}, {"BaudRate", "115200"}, {"ScalingFactor", "3"}}));
}

// OK to a port that cannot be opened says so twice, one box after the
// other. A close request while the first is up closes it, the second never
// comes, and the program ends the normal way: status 0, the settings
// written.
TEST_F(MenuTest, ACloseRequestDuringTheFailedOpenMessagesEndsTheProgram) {
    session().add_environment("PENRELAY_COM4=/dev/penrelay-test-no-such-device");
    // The environment is read when a copy starts: this test needs its own.
    ASSERT_TRUE(ends_on_sigterm());
    program = &session().start();
    ASSERT_TRUE(session().device_woken());
    ASSERT_TRUE(session().window_shown(*program, window, MainWindowType));

    ASSERT_TRUE(choose(MenuItem::Settings));
    XWindowInfo dialog;
    ASSERT_TRUE(session().window_shown(*program, dialog, MessageBoxType, SettingsTitle));
    // From COM2 two entries down: COM4.
    ASSERT_TRUE(press_key_in_window(dialog.id, "Down"));
    ASSERT_TRUE(press_key_in_window(dialog.id, "Down"));
    ASSERT_TRUE(press_key_in_window(dialog.id, "Return"));
    XWindowInfo box;
    ASSERT_TRUE(session().window_shown(*program, box, MessageBoxType, MessageBoxTitle))
        << "the failed open was not said";

    program->signal(SIGTERM);
    const auto ended = program->wait_exit(20s);
    ASSERT_TRUE(ended) << "the program still runs after the close request: " << session().output();
    EXPECT_EQ(*ended, (ChildExit{0, 0})) << describe(*ended);
    EXPECT_EQ(stored(),
              (std::map<std::string, std::string>{{"Port", "COM4"}, {"BaudRate", "115200"}, {"ScalingFactor", "3"}}));
    // The message that could no longer be shown went to standard error.
    EXPECT_NE(session().output().find("Error opening comm port. Port already in use?"), std::string::npos)
        << session().output();
}

// After a failed start (a wrong first port), OK in Port Settings opens the
// chosen port at once: a port that works gets its one carriage return and
// moves the pointer; one that fails is reported once.
class OkAfterAFailedStart : public MenuTest, public ::testing::WithParamInterface<bool> {};

TEST_P(OkAfterAFailedStart, OpensTheChosenPortAtOnce) {
    const bool works = GetParam();
    session().add_environment("PENRELAY_COM4=/dev/penrelay-test-no-such-device");
    session().add_environment("PENRELAY_COM5=/dev/penrelay-test-no-such-device");
    ASSERT_TRUE(ends_on_sigterm());
    session().write_settings(config_file_text("COM4", "115200", "3"));
    program = &session().start();
    XWindowInfo box;
    ASSERT_TRUE(session().window_shown(*program, box, MessageBoxType, MessageBoxTitle))
        << "the failed start was not said";
    ASSERT_TRUE(press_key_in_window(box.id, "Return"));
    ASSERT_TRUE(session().window_shown(*program, window, MainWindowType));

    ASSERT_TRUE(choose(MenuItem::Settings));
    XWindowInfo dialog;
    ASSERT_TRUE(session().window_shown(*program, dialog, MessageBoxType, SettingsTitle));
    // From COM4 one entry up (COM3) or down (COM5).
    ASSERT_TRUE(press_key_in_window(dialog.id, works ? "Up" : "Down"));
    MapWatch maps(display());
    ASSERT_TRUE(press_key_in_window(dialog.id, "Return"));
    if (works) {
        EXPECT_EQ(otherDevice.Read(1, 30s), Bytes{0x0D});
        otherDevice.ReleaseSlave();
        EXPECT_TRUE(reads_from(otherDevice));
        EXPECT_TRUE(otherDevice.ReadFor(200ms).empty()) << "woken twice";
    } else {
        ASSERT_NE(maps.next_mapped(MessageBoxTitle, MessageBoxType, 30s), 0u) << "the failed open was not said";
        EXPECT_EQ(maps.next_mapped(MessageBoxTitle, MessageBoxType, 1500ms), 0u) << "said more than once";
    }
    ASSERT_TRUE(ends_on_sigterm());
    EXPECT_EQ(stored()["Port"], works ? "COM3" : "COM5");
}

INSTANTIATE_TEST_SUITE_P(Choice, OkAfterAFailedStart, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "port_that_works" : "port_that_fails"; });

TEST_F(MenuTest, AboutShowsItsBoxCentredAndEnterClosesIt) {
    ASSERT_TRUE(choose(MenuItem::About));
    XWindowInfo about;
    ASSERT_TRUE(session().window_shown(*program, about, MessageBoxType, AboutTitle));
    // No window manager runs here, so the box is its client area: centred on
    // the screen, to the pixel that halving an odd size leaves.
    const auto [screenWidth, screenHeight] = XConnection(display()).screen_size();
    EXPECT_EQ(about.width, 381);
    EXPECT_EQ(about.height, 280);
    EXPECT_EQ(about.x, (screenWidth - about.width) / 2);
    EXPECT_EQ(about.y, (screenHeight - about.height) / 2);
    ASSERT_TRUE(press_key_in_window(about.id, "Return"));
    ASSERT_TRUE(session().windows_gone(AboutTitle));
    EXPECT_TRUE(program->running());
    EXPECT_TRUE(reads_from(session().device()));
}

}  // namespace
