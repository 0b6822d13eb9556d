// Which backend the session gets, and what the user is told when none works.
#include "platform/posix/pointer_choice.h"
#include "platform/posix/x_display_open.h"
#include "xvfb_gtest.h"

#include <gmock/gmock.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

// What DISPLAY names in a case.
enum class Server { Unset, Working, WithoutXTest, Nobody, Silent };

// One session as the chooser sees it, and the status it must report. The display is given as a
// kind of server, because the real DISPLAY value is known only when the test runs; that is why the
// expected texts carry placeholders. In the tables, backend is empty wherever available is false.
struct ChoiceCase {
    const char* name;
    Server display;
    std::string sessionType;
    std::string waylandDisplay;
    std::string forced;
    bool available;
    std::string backend;
    // Texts the problem and the remedy must contain; "$D" stands for the
    // DISPLAY value and "$U" for the uinput path.
    std::vector<std::string> problemHas;
    // May be left empty where the wording does not matter; check_choice still wants some remedy
    // whenever there is a problem.
    std::vector<std::string> remedyHas;
};

std::ostream& operator<<(std::ostream& os, const ChoiceCase& c) { return os << c.name; }

// Fills the placeholders of an expected text: with display ":900", the text DISPLAY "$D" becomes
// DISPLAY ":900".
std::string expand(std::string text, const std::string& display, const std::string& uinput) {
    for (auto [token, value] : {std::pair{"$D", display}, std::pair{"$U", uinput}}) {
        // The search goes on behind the inserted value, so a value that contains its own token is
        // not expanded again and the loop ends. The 2 in the replacement is the length of either
        // token.
        for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
            text.replace(at, 2, value);
    }
    return text;
}

// A display number that no server holds: no socket, no lock file.
std::string unserved_display() {
    // Counts up from 900 until both the socket and the lock file are absent: if only
    // /tmp/.X900-lock exists, 900 is passed over and ":901" is tried next. One of the two is
    // enough to rule a number out.
    for (int n = 900;; ++n) {
        struct stat st;
        const std::string number = std::to_string(n);
        if (::stat(("/tmp/.X11-unix/X" + number).c_str(), &st) != 0 &&
            ::stat(("/tmp/.X" + number + "-lock").c_str(), &st) != 0)
            return ":" + number;
    }
}

// Takes TCP connections on an X display's port and never answers them, like
// a server that has stopped: a connection opens, the setup reply never comes.
class SilentXServer {
public:
    // Display n of a host is served on TCP port 6000 + n, so display 100 means port 6100. The
    // numbers 100 to 399 are tried in turn on the same socket until one can be bound. If none can,
    // or there is no socket, display_ stays empty and the test asserts on that.
    SilentXServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        for (int n = 100; fd_ >= 0 && n < 400; ++n) {
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<std::uint16_t>(6000 + n));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            // No accept() is needed: the kernel completes connections into the listen queue by
            // itself, so the client gets its connection and then waits for a setup reply that
            // nobody sends.
            if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd_, 4) == 0) {
                display_ = "127.0.0.1:" + std::to_string(n);
                return;
            }
        }
    }
    ~SilentXServer() {
        // Closing the listening socket also resets the connections still in its queue, which ends
        // the wait of a client left hanging there.
        if (fd_ >= 0) ::close(fd_);
    }
    SilentXServer(const SilentXServer&) = delete;
    SilentXServer& operator=(const SilentXServer&) = delete;
    const std::string& display() const { return display_; }

private:
    int fd_ = -1;
    std::string display_;
};

// Runs the whole choice for one case and compares the status. The environment is filled in by hand
// instead of being read from the process, so the session the tests run in does not affect the
// result.
void check_choice(const ChoiceCase& c, const std::string& display) {
    PointerEnvironment environment;
    environment.display = display;
    environment.sessionType = c.sessionType;
    environment.waylandDisplay = c.waylandDisplay;
    environment.forced = c.forced;
    // A path that surely is not there, so that the cases do not depend on
    // this machine's /dev/uinput.
    environment.uinputPath = ::testing::TempDir() + "penrelay-no-uinput/uinput";
    // Limits how long the chooser waits for a display that accepts the connection but never
    // answers, so the silent case takes about half a second instead of hanging.
    environment.displayDeadline = std::chrono::milliseconds(500);

    // The choice and its description are checked together, since only the status carries the texts
    // the user gets to read.
    const PointerInjectionStatus status = pointer_choice_status(choose_pointer_backend(environment));
    EXPECT_EQ(status.available, c.available);
    EXPECT_EQ(status.backend, c.backend);
    for (const auto& text : c.problemHas)
        EXPECT_THAT(status.problem, HasSubstr(expand(text, display, environment.uinputPath)));
    for (const auto& text : c.remedyHas)
        EXPECT_THAT(status.remedy, HasSubstr(expand(text, display, environment.uinputPath)));
    // A backend that works everywhere comes with nothing to say; one that
    // reaches only part of the desktop, or none, says how to mend it.
    if (c.available && c.problemHas.empty()) {
        EXPECT_EQ(status.problem, "");
        EXPECT_EQ(status.remedy, "");
    } else {
        EXPECT_NE(status.remedy, "");
    }
}

// Cases that need no X server.
class ChoiceWithoutServer : public ::testing::TestWithParam<ChoiceCase> {};

// Supplies the DISPLAY value for the case: a silent server's address, a number nobody serves, or
// an empty string, which the chooser reports as DISPLAY not being set.
TEST_P(ChoiceWithoutServer, ReportsWhy) {
    const ChoiceCase& c = GetParam();
    if (c.display == Server::Silent) {
        {
            // The inner block destroys the server before the wait that follows it. If the server
            // lived on, the abandoned attempt would still be waiting for its reply and the wait
            // could use up its 30 seconds.
            SilentXServer silent;
            ASSERT_FALSE(silent.display().empty()) << "no free port for a silent server";
            check_choice(c, silent.display());
        }
        // The attempt given up on ends, and cleans up, once its server is gone.
        EXPECT_TRUE(wait_for_background_x_opens(std::chrono::seconds(30)));
    } else {
        check_choice(c, c.display == Server::Nobody ? unserved_display() : "");
    }
}

// Without a forced name both backends are tried, and the problem joins the two reasons with ", and
// ". A forced name limits the choice to that backend: its problem ends in "(PENRELAY_POINTER=...)"
// and says nothing of the other. The name is trimmed and lowercased before it is matched, so
// "XTest" is reported as xtest and " \tuinput " as uinput, while "mouse" is quoted back as
// unknown. Either the session type or a Wayland display name alone is enough to count as a Wayland
// session.
INSTANTIATE_TEST_SUITE_P(
    Sessions, ChoiceWithoutServer,
    ::testing::Values(
        ChoiceCase{"no_display_no_uinput",
                   Server::Unset,
                   "",
                   "",
                   "",
                   false,
                   "",
                   {"no X display: DISPLAY is not set", ", and $U is missing"},
                   {"set DISPLAY", "modprobe uinput", "Give this user access to /dev/uinput in one step",
                    "sudo make install-uinput-access"}},
        ChoiceCase{"display_nobody_serves",
                   Server::Nobody,
                   "",
                   "",
                   "",
                   false,
                   "",
                   {"no X display: cannot connect to DISPLAY \"$D\"", "$U is missing"},
                   {"X server named by DISPLAY is running"}},
        ChoiceCase{"display_that_does_not_answer",
                   Server::Silent,
                   "",
                   "",
                   "",
                   false,
                   "",
                   {"no X display: DISPLAY \"$D\" does not answer"},
                   {"running and reachable"}},
        ChoiceCase{"forced_xtest_without_display",
                   Server::Unset,
                   "",
                   "",
                   "xtest",
                   false,
                   "",
                   {"no X display: DISPLAY is not set (PENRELAY_POINTER=xtest)"},
                   {"unset PENRELAY_POINTER"}},
        ChoiceCase{
            "forced_name_in_capitals", Server::Unset, "", "", "XTest", false, "", {"(PENRELAY_POINTER=xtest)"}, {}},
        ChoiceCase{"forced_name_between_blanks",
                   Server::Unset,
                   "",
                   "",
                   " \tuinput ",
                   false,
                   "",
                   {"$U is missing (PENRELAY_POINTER=uinput)"},
                   {"unset PENRELAY_POINTER"}},
        ChoiceCase{"forced_uinput_missing",
                   Server::Unset,
                   "",
                   "",
                   "uinput",
                   false,
                   "",
                   {"$U is missing (PENRELAY_POINTER=uinput)"},
                   {"modprobe uinput", "unset PENRELAY_POINTER"}},
        ChoiceCase{"forced_unknown_name",
                   Server::Unset,
                   "",
                   "",
                   "mouse",
                   false,
                   "",
                   {"PENRELAY_POINTER is \"mouse\""},
                   {"xtest or uinput"}},
        ChoiceCase{"wayland_session_without_uinput",
                   Server::Unset,
                   "wayland",
                   "",
                   "",
                   false,
                   "",
                   {"Wayland", "$U is missing"},
                   {"Give this user access to /dev/uinput in one step"}},
        ChoiceCase{"wayland_display_without_uinput",
                   Server::Unset,
                   "",
                   "wayland-0",
                   "",
                   false,
                   "",
                   {"Wayland", "$U is missing"},
                   {"Give this user access to /dev/uinput in one step"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Cases with a real X server behind DISPLAY.
class ChoiceWithServer : public XvfbTest, public ::testing::WithParamInterface<ChoiceCase> {
protected:
    // A second server, started once, that has no XTest extension.
    static const XvfbServer& without_xtest() {
        // Being static, the server is started by the first case that asks for it and then shared
        // until the process ends. If a start fails, running() stays false and the next call tries
        // again; the test asserts on running() and shows the server's error.
        static XvfbServer plain;
        if (!plain.running()) plain.start("640x480x24", {"-extension", "XTEST"});
        return plain;
    }
};

TEST_P(ChoiceWithServer, ChoosesOrReportsWhy) {
    // Only this kind of case needs the second server, so it is not started for the others, which
    // use the fixture's shared display.
    if (GetParam().display == Server::WithoutXTest) {
        ASSERT_TRUE(without_xtest().running()) << without_xtest().error();
        check_choice(GetParam(), without_xtest().display());
    } else {
        check_choice(GetParam(), display());
    }
}

// A display that works is not always enough. In a Wayland session uinput is wanted first, and
// XTest is taken only because $U is missing, so the status is available yet still carries a
// problem and a remedy. Forcing xtest in the same session gives the same backend with both texts
// empty. Forcing uinput fails even though XTest would work here, and a server that answers but
// lacks the extension counts as no backend.
INSTANTIATE_TEST_SUITE_P(
    Sessions, ChoiceWithServer,
    ::testing::Values(
        ChoiceCase{"x_session_uses_xtest", Server::Working, "x11", "", "", true, "xtest", {}, {}},
        ChoiceCase{"forced_xtest_in_x_session", Server::Working, "", "", "xtest", true, "xtest", {}, {}},
        ChoiceCase{
            "forced_xtest_in_wayland_session", Server::Working, "wayland", "wayland-0", "xtest", true, "xtest", {}, {}},
        // Better the windows of X programs than nothing, and the user is told.
        ChoiceCase{"wayland_session_falls_back_to_xtest",
                   Server::Working,
                   "wayland",
                   "",
                   "",
                   true,
                   "xtest",
                   {"XTest reaches only the windows of X programs (Xwayland) in a Wayland session",
                    "needs uinput, and $U is missing"},
                   {"Give this user access to /dev/uinput in one step"}},
        ChoiceCase{"wayland_display_falls_back_to_xtest",
                   Server::Working,
                   "",
                   "wayland-0",
                   "",
                   true,
                   "xtest",
                   {"XTest reaches only the windows of X programs (Xwayland)"},
                   {"Give this user access to /dev/uinput in one step"}},
        ChoiceCase{"forced_uinput_does_not_fall_back",
                   Server::Working,
                   "",
                   "",
                   "uinput",
                   false,
                   "",
                   {"$U is missing (PENRELAY_POINTER=uinput)"},
                   {}},
        ChoiceCase{"display_without_xtest",
                   Server::WithoutXTest,
                   "",
                   "",
                   "",
                   false,
                   "",
                   {"the X display \"$D\" has no XTest extension", ", and $U is missing"},
                   {"Enable the XTEST extension", "Give this user access to /dev/uinput in one step"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
