// pointer_injection_status() as a program sees it: the choice made from the
// process's own environment, once.
#include "run_process.h"
#include "xvfb_gtest.h"

#include <gmock/gmock.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

// Runs the status program in a new process, because a choice made once per process could not be
// tried again under another environment here. The child applies `changes` to its own environment,
// in order, before it first asks.
ProcessResult status_of_child(const std::vector<std::string>& changes) {
    std::vector<std::string> argv = {POINTER_STATUS_CHILD};
    argv.insert(argv.end(), changes.begin(), changes.end());
    return run_process(argv);
}

// Without these a desktop session running the tests would steer the choice.
const std::vector<std::string> PlainSession = {"-XDG_SESSION_TYPE", "-WAYLAND_DISPLAY", "-PENRELAY_POINTER"};

// The removals go in front because the child works through its arguments in order:
// -PENRELAY_POINTER followed by PENRELAY_POINTER=xtest leaves xtest set, while the other way round
// would leave it unset.
std::vector<std::string> plain_session_and(std::vector<std::string> more) {
    more.insert(more.begin(), PlainSession.begin(), PlainSession.end());
    return more;
}

TEST(ProcessStatus, NoDisplaySaysSoAndDoesNotHang) {
    const ProcessResult r = status_of_child(plain_session_and({"-DISPLAY", "PENRELAY_POINTER=xtest"}));
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("available=0\n"));
    EXPECT_THAT(r.out, HasSubstr("backend=\n"));
    EXPECT_THAT(r.out, HasSubstr("problem=no X display: DISPLAY is not set"));
    EXPECT_THAT(r.out, HasSubstr("remedy=Start Penrelay from an X desktop session"));
    EXPECT_THAT(r.out, HasSubstr("same=1\n"));
}

// Takes the first number from 950 up that has no socket file: if X950 exists and X951 does not,
// the child gets DISPLAY=:951.
TEST(ProcessStatus, DisplayWithoutServerIsNamed) {
    std::string display;
    for (int n = 950; display.empty(); ++n) {
        struct stat st;
        if (::stat(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), &st) != 0) display = ":" + std::to_string(n);
    }
    const ProcessResult r = status_of_child(plain_session_and({"DISPLAY=" + display, "PENRELAY_POINTER=xtest"}));
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("available=0\n"));
    EXPECT_THAT(r.out, HasSubstr("problem=no X display: cannot connect to DISPLAY \"" + display + "\""));
    EXPECT_THAT(r.out, HasSubstr("same=1\n"));
}

class ProcessStatusWithServer : public XvfbTest {};

// PENRELAY_POINTER is removed, so nothing asks for xtest by name. Comparing the whole output also
// proves problem and remedy empty, which a substring match would not.
TEST_F(ProcessStatusWithServer, XSessionChoosesXTestByItself) {
    const ProcessResult r = status_of_child(plain_session_and({"DISPLAY=" + display()}));
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, "available=1\nbackend=xtest\nproblem=\nremedy=\nsame=1\n");
}

}  // namespace
