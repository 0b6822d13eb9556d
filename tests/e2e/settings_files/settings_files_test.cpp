// Settings files as other editors save them (doubled carriage returns, lone
// carriage returns, a byte order mark, UTF-16 as Windows editors write it):
// the program starts from them, and at exit writes them back in their own
// form with only the value the user changed.
#include "e2e_test.h"
#include "utf16_files.h"

#include <ostream>
#include <vector>

namespace {

struct SettingsForm {
    const char* name;
    // The file's bytes for these lines.
    std::string (*bytes)(const std::vector<std::string>& lines);
};

std::ostream& operator<<(std::ostream& os, const SettingsForm& f) { return os << f.name; }

std::string joined(const std::vector<std::string>& lines, const std::string& end) {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
}

// The lines are ASCII (the pty's path among them), one byte a character.
std::u16string widened(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

class SettingsFilesTest : public PenrelayTest, public ::testing::WithParamInterface<SettingsForm> {
protected:
    std::vector<std::string> lines(const std::string& scalingFactor) {
        return {"; the tablet",
                "[config]",
                "Port=" + session().device().SlavePath(),
                "BaudRate=115200",
                "ScalingFactor=" + scalingFactor,
                "[other]",
                "kept=yes"};
    }
};

TEST_P(SettingsFilesTest, ReadAtStartAndWrittenBackInTheirOwnForm) {
    PENRELAY_REQUIRE_XDOTOOL();
    session().write_settings(GetParam().bytes(lines("3")));
    ChildProcess& program = session().start();
    ASSERT_TRUE(session().device_woken()) << "the port named in the file was not opened";
    XWindowInfo window;
    ASSERT_TRUE(session().window_shown(program, window, MainWindowType));
    ASSERT_TRUE(scaling_factor_becomes(session(), 3));
    ASSERT_TRUE(press_key_in_window(window.id, "Home"));
    ASSERT_TRUE(scaling_factor_becomes(session(), 1));

    ASSERT_TRUE(ends_with_status_zero_when_closed(program, window));
    EXPECT_EQ(session().read_settings(), GetParam().bytes(lines("1")));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, SettingsFilesTest,
    ::testing::Values(
        SettingsForm{"doubled_carriage_returns", [](const auto& l) { return joined(l, "\r\r\n"); }},
        SettingsForm{"lone_carriage_returns", [](const auto& l) { return joined(l, "\r"); }},
        SettingsForm{"utf8_byte_order_mark", [](const auto& l) { return kUtf8Bom + joined(l, "\r\n"); }},
        SettingsForm{"utf16_little_endian", [](const auto& l) { return utf16le(widened(joined(l, "\r\n"))); }},
        SettingsForm{"utf16_big_endian", [](const auto& l) { return utf16be(widened(joined(l, "\r\n"))); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
