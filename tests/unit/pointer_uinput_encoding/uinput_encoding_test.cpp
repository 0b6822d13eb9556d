// The uinput backend's events, written into a pipe instead of the device
// (this machine has no /dev/uinput) and read back as the kernel would read
// them. Nothing here creates a device.
#include "platform/posix/pointer_backend.h"
#include "platform/posix/pointer_choice.h"
#include "platform/posix/pointer_uinput_encoding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using ::testing::HasSubstr;

// An input_event without its time stamp, so that expected sequences can be written as short
// literals; the defaulted == compares all three fields and is what EXPECT_EQ on the vectors ends
// up calling.
struct Event {
    unsigned short type;
    unsigned short code;
    std::int32_t value;
    bool operator==(const Event&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Event& e) {
    return os << "{" << e.type << "," << e.code << "," << e.value << "}";
}

// Owns both ends of a pipe that stands in for the device node. Copying is deleted because two
// owners would close the same descriptors twice.
class Pipe {
public:
    Pipe() {
        // O_NONBLOCK lets events() stop with EAGAIN once the pipe is empty; a blocking read would
        // hang there, since the write end is still open. On failure both ends become -1, which the
        // parameterized test asserts against and the destructor skips.
        if (::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) fds_[0] = fds_[1] = -1;
    }
    ~Pipe() {
        closeWriteEnd();
        if (fds_[0] >= 0) ::close(fds_[0]);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    int writeEnd() const { return fds_[1]; }
    void closeWriteEnd() {
        if (fds_[1] >= 0) ::close(fds_[1]);
        // The -1 makes a second call do nothing, including the one from the destructor; closing
        // the old number again could hit a descriptor opened since.
        fds_[1] = -1;
    }

    // Everything written so far, as whole events; the time stamps must be
    // left to the kernel (zero).
    std::vector<Event> events() const {
        std::vector<Event> out;
        input_event e;
        ssize_t got;
        // Takes one whole struct per read, and the loop ends on anything shorter, on end of file
        // or on an error. Reading drains the pipe, so a second call returns only what was written
        // after the first.
        while ((got = ::read(fds_[0], &e, sizeof e)) == static_cast<ssize_t>(sizeof e)) {
            EXPECT_EQ(e.input_event_sec, 0);
            EXPECT_EQ(e.input_event_usec, 0);
            out.push_back({e.type, e.code, e.value});
        }
        // Only an empty pipe whose write end is still open gives EAGAIN. After closeWriteEnd() the
        // last read returns 0 and this check fails, so collect the events before closing.
        EXPECT_TRUE(got < 0 && errno == EAGAIN) << "a partial event was left in the pipe";
        return out;
    }

private:
    int fds_[2];
};

// The report that closes a frame: a reader of the device takes the events up to it as one change.
constexpr Event Syn{EV_SYN, SYN_REPORT, 0};

// The arguments of one call and the exact events it must write, order included. An empty list
// means that not even a Syn is written.
struct EncodingCase {
    const char* name;
    DWORD flags;
    std::int32_t dx;
    std::int32_t dy;
    std::vector<Event> events;
};

std::ostream& operator<<(std::ostream& os, const EncodingCase& c) { return os << c.name; }

class UinputEncodingIntoPipe_NotADevice : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(UinputEncodingIntoPipe_NotADevice, WritesTheFramesOfOneCall) {
    const EncodingCase& c = GetParam();
    Pipe pipe;
    ASSERT_GE(pipe.writeEnd(), 0);
    // The write must report success even when the flags yield no events, as in the case "nothing".
    ASSERT_TRUE(write_uinput_frames(pipe.writeEnd(), pointer_steps(c.flags, c.dx, c.dy)));
    EXPECT_EQ(pipe.events(), c.events);
}

constexpr DWORD MOVE = MOUSEEVENTF_MOVE;
constexpr DWORD LDOWN = MOUSEEVENTF_LEFTDOWN;
constexpr DWORD LUP = MOUSEEVENTF_LEFTUP;
constexpr DWORD RDOWN = MOUSEEVENTF_RIGHTDOWN;
constexpr DWORD RUP = MOUSEEVENTF_RIGHTUP;

// An axis that does not move gets no event: (6, 0) gives REL_X 6 and a Syn but no REL_Y, and MOVE
// with (0, 0) gives no frame at all. Each button change has its own Syn, so "every_flag" makes
// five frames: the motion, left down, left up, right down, right up. The INT_MIN and INT_MAX case
// shows that values pass through without being narrowed or negated.
INSTANTIATE_TEST_SUITE_P(
    Calls, UinputEncodingIntoPipe_NotADevice,
    ::testing::Values(
        EncodingCase{"nothing", 0, 0, 0, {}}, EncodingCase{"motion_without_move_flag", 0, 5, -5, {}},
        EncodingCase{"zero_motion", MOVE, 0, 0, {}}, EncodingCase{"right", MOVE, 6, 0, {{EV_REL, REL_X, 6}, Syn}},
        EncodingCase{"up", MOVE, 0, -6, {{EV_REL, REL_Y, -6}, Syn}},
        EncodingCase{"both_axes", MOVE, -1280, 1270, {{EV_REL, REL_X, -1280}, {EV_REL, REL_Y, 1270}, Syn}},
        EncodingCase{
            "full_32_bit_range", MOVE, INT_MIN, INT_MAX, {{EV_REL, REL_X, INT_MIN}, {EV_REL, REL_Y, INT_MAX}, Syn}},
        EncodingCase{"left_down", LDOWN, 0, 0, {{EV_KEY, BTN_LEFT, 1}, Syn}},
        EncodingCase{"left_up", LUP, 0, 0, {{EV_KEY, BTN_LEFT, 0}, Syn}},
        EncodingCase{"right_down", RDOWN, 0, 0, {{EV_KEY, BTN_RIGHT, 1}, Syn}},
        EncodingCase{"right_up", RUP, 0, 0, {{EV_KEY, BTN_RIGHT, 0}, Syn}},
        // The motion goes first, in a frame of its own, so the press lands
        // where the pointer went.
        EncodingCase{
            "motion_then_both_presses",
            MOVE | LDOWN | RDOWN,
            -1,
            -1,
            {{EV_REL, REL_X, -1}, {EV_REL, REL_Y, -1}, Syn, {EV_KEY, BTN_LEFT, 1}, Syn, {EV_KEY, BTN_RIGHT, 1}, Syn}},
        EncodingCase{"release_both_without_motion",
                     MOVE | LUP | RUP,
                     0,
                     0,
                     {{EV_KEY, BTN_LEFT, 0}, Syn, {EV_KEY, BTN_RIGHT, 0}, Syn}},
        EncodingCase{"every_flag",
                     MOVE | LDOWN | LUP | RDOWN | RUP,
                     3,
                     4,
                     {{EV_REL, REL_X, 3},
                      {EV_REL, REL_Y, 4},
                      Syn,
                      {EV_KEY, BTN_LEFT, 1},
                      Syn,
                      {EV_KEY, BTN_LEFT, 0},
                      Syn,
                      {EV_KEY, BTN_RIGHT, 1},
                      Syn,
                      {EV_KEY, BTN_RIGHT, 0},
                      Syn}},
        EncodingCase{"other_flags_ignored", 0x8000u | 0x0800u | LDOWN, 0, 0, {{EV_KEY, BTN_LEFT, 1}, Syn}}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain TEST may share the name of the parameterized suite, because those cases are registered
// under the prefix "Calls/". The second call starts afresh: its dx of 0 writes no REL_X, and the
// earlier 2 does not come back.
TEST(UinputEncodingIntoPipe_NotADevice, ConsecutiveCallsFollowEachOther) {
    Pipe pipe;
    ASSERT_TRUE(write_uinput_frames(pipe.writeEnd(), pointer_steps(MOVE | LDOWN, 2, 0)));
    ASSERT_TRUE(write_uinput_frames(pipe.writeEnd(), pointer_steps(MOVE | LUP, 0, 3)));
    EXPECT_EQ(
        pipe.events(),
        (std::vector<Event>{
            {EV_REL, REL_X, 2}, Syn, {EV_KEY, BTN_LEFT, 1}, Syn, {EV_REL, REL_Y, 3}, Syn, {EV_KEY, BTN_LEFT, 0}, Syn}));
}

TEST(UinputEncodingIntoPipe_NotADevice, FailedWriteIsReported) {
    // Without this the write to a pipe that has no reader would kill the test process before it
    // could return EPIPE. The setting stays in force for the rest of the process.
    std::signal(SIGPIPE, SIG_IGN);
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    ::close(fds[0]);
    // Cleared so that the EPIPE below can only come from this write; the test also requires
    // write_uinput_frames to leave errno as the failed write set it.
    errno = 0;
    EXPECT_FALSE(write_uinput_frames(fds[1], pointer_steps(MOVE, 1, 1)));
    EXPECT_EQ(errno, EPIPE);
    ::close(fds[1]);
}

bool machine_has_uinput() {
    struct stat st;
    return ::stat("/dev/uinput", &st) == 0;
}

// These machines have no /dev/uinput; where one exists, this is not the test.
TEST(UinputStatus, ForcedUinputReportsTheMissingDevice) {
    if (machine_has_uinput()) GTEST_SKIP() << "this machine has /dev/uinput";
    PointerEnvironment environment;
    environment.forced = "uinput";
    // The path is not set here, so the default is used, and the expected text shows it to be
    // /dev/uinput.
    const PointerInjectionStatus status = pointer_choice_status(choose_pointer_backend(environment));
    EXPECT_FALSE(status.available);
    EXPECT_EQ(status.backend, "");
    EXPECT_THAT(status.problem, HasSubstr("/dev/uinput is missing"));
    EXPECT_THAT(status.remedy, HasSubstr("modprobe uinput"));
    EXPECT_THAT(status.remedy, HasSubstr("Give this user access to /dev/uinput in one step"));
}

TEST(UinputStatus, UnwritableNodeIsReportedAsSuch) {
    // A file that this user may not write stands in for the node. Root may
    // write anything, so the check runs in a child that gives root up.
    const std::string path = ::testing::TempDir() + "penrelay-uinput-" + std::to_string(::getpid());
    // Mode 0400 applies to later opens, so this one may still ask for write access. O_EXCL refuses
    // a leftover file, and the process id in the name keeps parallel runs apart.
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0400);
    ASSERT_GE(fd, 0) << path;
    ::close(fd);
    // The statement runs in a child process, so giving up root there leaves the parent as it was.
    // The child prints both texts to stderr, where the pattern is matched, and its status tells
    // the outcomes apart: 3 if root could not be given up, 1 if the backend claims to be
    // available, 0 for the expected refusal. The remedy names /dev/uinput although the path tried
    // is the temporary file.
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && ::setresuid(65534, 65534, 65534) != 0) std::_Exit(3);
            const auto backend = open_uinput_backend(path);
            const PointerProblem why = backend->whyNot();
            std::fprintf(stderr, "%s\n%s\n", why.problem.c_str(), why.remedy.c_str());
            std::_Exit(backend->isAvailable() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0),
        "is not writable by this user\nGive this user access to /dev/uinput in one step: sudo make "
        "install-uinput-access in Penrelay's source folder .*, then start Penrelay again");
    ::unlink(path.c_str());
}

}  // namespace
