// The application's title and the text of its error box.
#include "vcl/ApplicationTexts.h"

#include <gtest/gtest.h>

namespace {

// Checks two text rules against tables of input and expected output: application_title makes a
// title from an executable's path, and error_box_text ends a message with a full stop where one is
// due. Both suites share one row type, whose name field labels the test and whose other two fields
// are the argument and the wanted result.
struct TextCase {
    const char* name;
    const char* in;
    const char* out;
};

// GoogleTest finds this by the type's namespace and prints the row's name when a case fails, not
// the bytes of the struct.
std::ostream& operator<<(std::ostream& os, const TextCase& c) { return os << c.name; }

class Title : public ::testing::TestWithParam<TextCase> {};

// The folder goes first and only then is the name cut at its first dot, so /opt/my.tools/penrelay
// keeps its whole name while /opt/PEN.Relay.Tool.EXE gives Pen. A name that starts with a dot
// leaves an empty title.
TEST_P(Title, FromTheExecutablesName) { EXPECT_EQ(application_title(GetParam().in), GetParam().out); }

// The first character is kept as it is; every later one is lower-cased.
INSTANTIATE_TEST_SUITE_P(Executables, Title,
                         ::testing::Values(TextCase{"lower_case", "/usr/local/bin/penrelay", "penrelay"},
                                           TextCase{"capital_first_with_extension", "/opt/Penrelay.exe", "Penrelay"},
                                           TextCase{"upper_case_with_extension", "/opt/PENRELAY.EXE", "Penrelay"},
                                           TextCase{"lower_case_with_extension", "/opt/penrelay.exe", "penrelay"},
                                           TextCase{"cut_at_first_dot", "/opt/pen.relay.exe", "pen"},
                                           TextCase{"several_dots_capital_first", "/opt/PEN.Relay.Tool.EXE", "Pen"},
                                           TextCase{"dot_in_folder", "/opt/my.tools/penrelay", "penrelay"},
                                           TextCase{"mixed_case", "/opt/penRelay-Test", "penrelay-test"},
                                           TextCase{"digit_first", "/opt/2penRelay", "2penrelay"},
                                           TextCase{"bare_name", "penrelay", "penrelay"},
                                           TextCase{"bare_capital_name", "Penrelay", "Penrelay"},
                                           TextCase{"dot_file", "/opt/.penrelay", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

class ErrorBoxText : public ::testing::TestWithParam<TextCase> {};

// The last byte is compared with the full stop, 0x2E. A slash (0x2F) sorts after it and gets one;
// a blank, an exclamation mark, a quote and a closing parenthesis sort before it and get none. The
// last byte of "café" is 0xA9, which must count as unsigned: as a negative char it would sort
// before the dot. An empty text stays empty.
TEST_P(ErrorBoxText, FullStopWhenLastCharacterSortsAfterDot) {
    EXPECT_EQ(error_box_text(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorBoxText,
    ::testing::Values(
        TextCase{"conversion_message", "'abc' is not a valid integer value", "'abc' is not a valid integer value."},
        TextCase{"ends_in_full_stop", "Error opening comm port.", "Error opening comm port."},
        TextCase{"ends_in_path", "Unable to write to /opt/penrelay.INI", "Unable to write to /opt/penrelay.INI."},
        TextCase{"ends_in_digit", "error 5", "error 5."},
        TextCase{"ends_in_question_mark", "Port already in use?", "Port already in use?."},
        TextCase{"ends_in_slash", "/opt/", "/opt/."}, TextCase{"ends_in_exclamation", "Stop!", "Stop!"},
        TextCase{"ends_in_parenthesis", "(none)", "(none)"}, TextCase{"ends_in_quote", "'x'", "'x'"},
        TextCase{"ends_in_blank", "x ", "x "}, TextCase{"ends_in_non_ascii", "caf\xc3\xa9", "caf\xc3\xa9."},
        TextCase{"empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
