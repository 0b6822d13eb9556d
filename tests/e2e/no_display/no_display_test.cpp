// Started outside a desktop session (neither an X display nor a Wayland
// compositor to be reached), the program says on standard error that there
// is no display, naming DISPLAY and WAYLAND_DISPLAY and why each would not
// do, and ends with status 1 before Qt can abort it. (A Wayland compositor
// that answers is taken: the vm group shows the window under one.)
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "temp_folder.h"

namespace {

using namespace std::chrono_literals;

struct NoDisplay {
    const char* name;
    std::vector<std::string> environment;  // beside the caller's, without its displays
    std::vector<std::string> said;         // parts of the message
};

std::ostream& operator<<(std::ostream& os, const NoDisplay& c) { return os << c.name; }

class NoDisplayTest : public ::testing::TestWithParam<NoDisplay> {};

TEST_P(NoDisplayTest, SaysSoAndEndsWithStatusOne) {
    TempFolder folder;
    std::vector<std::string> environment = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                                            "XDG_RUNTIME_DIR=" + folder.path()};
    for (const std::string& entry : GetParam().environment) environment.push_back(entry);
    const std::string output = folder.path() + "/output";
    ChildProcess program({PENRELAY_BUILD_DIR "/penrelay"},
                         ChildOptions().with_environment(environment).output_appended_to(output));

    const auto ended = program.wait_exit(60s);
    ASSERT_TRUE(ended) << "the program still runs without a display";
    EXPECT_EQ(*ended, (ChildExit{1, 0})) << describe(*ended);
    std::stringstream said;
    said << std::ifstream(output).rdbuf();
    EXPECT_EQ(said.str().find("Reinstalling"), std::string::npos) << said.str();
    for (const std::string& part : GetParam().said) EXPECT_NE(said.str().find(part), std::string::npos) << said.str();
}

INSTANTIATE_TEST_SUITE_P(
    Starts, NoDisplayTest,
    ::testing::Values(NoDisplay{"NothingSet",
                                {},
                                {"penrelay: no display: DISPLAY is not set, and WAYLAND_DISPLAY is not set; start "
                                 "Penrelay from a desktop session"}},
                      // A Wayland display that no compositor serves.
                      NoDisplay{"OnlyWayland",
                                {"WAYLAND_DISPLAY=wayland-penrelay-test"},
                                {"no display: DISPLAY is not set, and cannot connect to the Wayland display "
                                 "wayland-penrelay-test (",
                                 "/wayland-penrelay-test: No such file or directory)"}},
                      // A display number that no server on this machine has.
                      NoDisplay{"NobodyServesIt",
                                {"DISPLAY=:8723"},
                                {"no display: cannot connect to DISPLAY :8723, and WAYLAND_DISPLAY is not set"}},
                      NoDisplay{"WaylandAskedForByName",
                                {"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=wayland-penrelay-test"},
                                {"no Wayland display (QT_QPA_PLATFORM=wayland): cannot connect to the Wayland "
                                 "display wayland-penrelay-test"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
