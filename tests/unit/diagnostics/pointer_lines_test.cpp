// What the pointer topic says about the choice: the backend chosen and why
// each other was not, forced by PENRELAY_POINTER or not, with an X display
// (a private Xvfb) and without one. Where uinput comes into question, what
// follows depends on this machine's /dev/uinput: either the reason it
// cannot be used, or that it was chosen.
#include "probe_run.h"
#include "xvfb_gtest.h"

#include <gtest/gtest.h>

namespace {

struct PointerCase {
    const char* name;
    bool xDisplay;  // DISPLAY names the private Xvfb (else it is not set)
    std::vector<std::string> environment;
    std::vector<std::string> lines;  // "<display>" stands for the display's name
    bool thenUinput;                 // the lines of uinput's turn follow
    // What follows uinput's turn when it cannot be used: nothing chosen,
    // or, in a Wayland session with an X display, XTest on it.
    bool elseXtest = false;
    friend std::ostream& operator<<(std::ostream& os, const PointerCase& c) { return os << c.name; }
};

// The end of a choice that came to uinput: it was chosen, or it could not be
// used and `otherwise` was said instead.
::testing::AssertionResult uinput_turn(const std::vector<std::string>& lines, const std::string& otherwise) {
    const std::vector<std::string> chosen = probe_lines("pointer", {"chose uinput through /dev/uinput"});
    if (lines == chosen) return ::testing::AssertionSuccess();
    const std::string notUsed = "diagnostics_probe: pointer: uinput not used: ";
    if (lines.size() == 2 && lines[0].starts_with(notUsed) && lines[0].size() > notUsed.size() &&
        lines[1] == probe_lines("pointer", {otherwise})[0])
        return ::testing::AssertionSuccess();
    std::string said;
    for (const auto& line : lines) said += "\n  " + line;
    return ::testing::AssertionFailure() << "not the lines of uinput's turn:" << said;
}

class PointerLines : public ::testing::TestWithParam<PointerCase> {};

TEST_P(PointerLines, SayWhichBackendAndWhyNotTheOthers) {
    const PointerCase& c = GetParam();
    std::string display;
    if (c.xDisplay) {
        std::string why;
        const XvfbServer* server = shared_xvfb_server(why);
        if (server == nullptr) GTEST_SKIP() << why;
        display = server->display();
    }
    std::vector<std::string> environment{"PENRELAY_DEBUG=pointer", "PENRELAY_POINTER", "WAYLAND_DISPLAY",
                                         "XDG_SESSION_TYPE", c.xDisplay ? "DISPLAY=" + display : "DISPLAY"};
    environment.insert(environment.end(), c.environment.begin(), c.environment.end());

    const ProcessResult r = run_probe({"pointer", "-"}, environment);
    ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
    std::vector<std::string> lines = lines_of(r.err);
    std::vector<std::string> expected = probe_lines("pointer", c.lines);
    for (auto& line : expected) line = with(line, "<display>", display);
    ASSERT_GE(lines.size(), expected.size()) << r.err;
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + std::ptrdiff_t(expected.size())), expected);
    const std::vector<std::string> rest(lines.begin() + std::ptrdiff_t(expected.size()), lines.end());
    if (c.thenUinput)
        EXPECT_TRUE(uinput_turn(rest, c.elseXtest ? "chose xtest on DISPLAY \"" + display + "\""
                                                  : "none chosen: the pointer will not move"));
    else
        EXPECT_TRUE(rest.empty()) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Choices, PointerLines,
    ::testing::Values(
        PointerCase{"x_display",
                    true,
                    {},
                    {"not forced (PENRELAY_POINTER is not set)", "chose xtest on DISPLAY \"<display>\"",
                     "uinput not tried: xtest works"},
                    false},
        PointerCase{"x_display_xtest_forced",
                    true,
                    {"PENRELAY_POINTER=xtest"},
                    {"forced by PENRELAY_POINTER=xtest; uinput not tried", "chose xtest on DISPLAY \"<display>\""},
                    false},
        PointerCase{"wayland_session_with_an_x_display",
                    true,
                    {"XDG_SESSION_TYPE=wayland"},
                    {"not forced (PENRELAY_POINTER is not set)",
                     "uinput first: a Wayland session (XDG_SESSION_TYPE=wayland), where XTest would move the "
                     "pointer over X programs only"},
                    true,
                    true},
        PointerCase{"wayland_display",
                    true,
                    {"WAYLAND_DISPLAY=wayland-0"},
                    {"not forced (PENRELAY_POINTER is not set)",
                     "uinput first: a Wayland session (WAYLAND_DISPLAY=wayland-0), where XTest would move the "
                     "pointer over X programs only"},
                    true,
                    true},
        PointerCase{"no_display",
                    false,
                    {},
                    {"not forced (PENRELAY_POINTER is not set)", "xtest not used: no X display: DISPLAY is not set"},
                    true},
        PointerCase{"no_display_xtest_forced",
                    false,
                    {"PENRELAY_POINTER=xtest"},
                    {"forced by PENRELAY_POINTER=xtest; uinput not tried",
                     "xtest not used: no X display: DISPLAY is not set", "none chosen: the pointer will not move"},
                    false},
        PointerCase{"forced_to_no_backend",
                    true,
                    {"PENRELAY_POINTER=mouse"},
                    {"PENRELAY_POINTER is \"mouse\", which names no way of moving the pointer; none tried",
                     "none chosen: the pointer will not move"},
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
