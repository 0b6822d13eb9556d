/*
 * Runs an X server as a child process and keeps hold of its pid, its log and its display name.
 * start() finds Xvfb and hands over to start_server(), which forks, reads the display number from
 * a pipe and then tries connections until one succeeds. Failures go through fail(), which gathers
 * the log into the error text and cleans up with stop(). Since stop() copes with a half-started or
 * already stopped server, the starting code and the destructor can call it in any state.
 */
#include "xvfb_server.h"

#include "patience.h"

#include <X11/Xlib.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Generous: a loaded CI machine running sanitizer builds is slow to start it.
constexpr auto StartDeadline = FirstEventPatience;
constexpr auto StopDeadline = std::chrono::seconds(10);

// An empty entry between colons means the current directory: "/usr/bin::/bin" tries "./Xvfb"
// second. A fixed list stands in when PATH is unset.
std::string find_on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

std::string errno_text(const std::string& what) { return what + ": " + std::strerror(errno); }

// Never negative, because poll takes a negative timeout as waiting for ever.
int remaining_ms(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Reads what the server writes to its -displayfd: the display number and a
// newline. Empty when it closes the pipe first (it failed) or the deadline passes.
std::string read_display_number(int fd, Clock::time_point deadline, const std::string& server, std::string& why) {
    std::string text;
    // The number may arrive in pieces; only the newline tells that "9" is complete and not the
    // start of "99".
    while (text.find('\n') == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, remaining_ms(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            why = errno_text("poll");
            return {};
        }
        if (ready == 0) {
            why = server + " did not report its display in time";
            return {};
        }
        char buffer[32];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // Zero is the end of the pipe, which comes once every copy of the write end is closed.
        if (got <= 0) {
            why = server + " ended before it reported its display";
            return {};
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    text.erase(text.find('\n'));
    return text;
}

bool accepts_connections(const std::string& display) {
    Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr) return false;
    XCloseDisplay(connection);
    return true;
}

}  // namespace

XvfbServer::~XvfbServer() { stop(); }

bool XvfbServer::installed() { return !find_on_path("Xvfb").empty(); }

bool XvfbServer::fail(const std::string& why) {
    error_ = why;
    // The log has to be read before stop(), which closes it. `error_` survives stop(), so the
    // caller can still ask for it.
    const std::string tail = log_tail();
    if (!tail.empty()) error_ += "\n" + name_ + " said:\n" + tail;
    stop();
    return false;
}

std::string XvfbServer::log_tail() const {
    if (log_ < 0) return {};
    const off_t size = ::lseek(log_, 0, SEEK_END);
    if (size <= 0) return {};
    constexpr off_t Keep = 2000;
    // A log of 5000 bytes is read from offset 3000, one of 500 from the start.
    const off_t from = size > Keep ? size - Keep : 0;
    std::string text(static_cast<std::size_t>(size - from), '\0');
    // The server's standard error shares this descriptor's file offset; pread reads without moving
    // it.
    const ssize_t got = ::pread(log_, text.data(), text.size(), from);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return text;
}

bool XvfbServer::start(const std::string& screen, const std::vector<std::string>& moreOptions) {
    const std::string program = find_on_path("Xvfb");
    if (program.empty()) {
        // Closes the log of an earlier run, so that fail() does not quote it as the reason.
        stop();
        return fail("Xvfb is not installed (not found on PATH)");
    }
    std::vector<std::string> options = {"-screen", "0", screen};
    options.insert(options.end(), moreOptions.begin(), moreOptions.end());
    return start_server(program, options);
}

bool XvfbServer::start_server(const std::string& program, const std::vector<std::string>& options) {
    stop();
    error_.clear();
    // "/usr/bin/Xvfb" gives "Xvfb". Without a slash rfind gives npos, which wraps to 0 when 1 is
    // added, so the whole name is kept.
    name_ = program.substr(program.rfind('/') + 1);

    // The file loses its name right after it is made and lives on only through its descriptors, so
    // nothing is left in /tmp however the program ends.
    char logPath[] = "/tmp/penrelay-xvfb-log-XXXXXX";
    log_ = ::mkostemp(logPath, O_CLOEXEC);
    if (log_ < 0) return fail(errno_text("cannot create a log file for " + name_));
    ::unlink(logPath);
    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    int ready[2];
    if (devNull < 0 || ::pipe2(ready, O_CLOEXEC) != 0) {
        const std::string why = errno_text("cannot prepare " + name_ + "'s descriptors");
        if (devNull >= 0) ::close(devNull);
        return fail(why);
    }

    // Everything the child needs is made before fork: after it, only
    // async-signal-safe calls.
    const std::string readyFd = std::to_string(ready[1]);
    std::vector<std::string> args = {program, "-displayfd", readyFd, "-noreset", "-nolisten", "tcp"};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of `args`, which must stay unchanged until the exec.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no death signal would ever come; a changed
        // parent pid reveals that.
        if (::getppid() != parent) ::_exit(127);
        // A signal mask and ignored signals survive exec: a blocked SIGTERM inherited from the
        // caller would keep stop() waiting for its full deadline. Of the pipe, only the write end
        // loses its close-on-exec flag, because the server must write its number there.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        ::dup2(devNull, 0);
        ::dup2(devNull, 1);
        ::dup2(log_, 2);
        ::fcntl(ready[1], F_SETFD, 0);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // Saved because the closes below may change errno. The parent must give up its own write end,
    // or a server that dies early would not show as the end of the pipe.
    const int forkError = errno;
    ::close(devNull);
    ::close(ready[1]);
    if (pid < 0) {
        ::close(ready[0]);
        errno = forkError;
        return fail(errno_text("cannot start " + name_));
    }
    // Set before anything below can fail, so that stop() can end and reap the child.
    pid_ = pid;

    const auto deadline = Clock::now() + StartDeadline;
    std::string why;
    const std::string number = read_display_number(ready[0], deadline, name_, why);
    ::close(ready[0]);
    if (number.empty()) return fail(why);
    display_ = ":" + number;

    // Reporting the number means listening; one connection proves it.
    while (!accepts_connections(display_)) {
        if (Clock::now() >= deadline) return fail(name_ + " on " + display_ + " does not accept connections");
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // waitpid has reaped the child, and its pid may be reused; forgetting it keeps stop()
            // from signalling another process.
            pid_ = -1;
            return fail(name_ + " on " + display_ + " ended while starting");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void XvfbServer::stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        const auto deadline = Clock::now() + StopDeadline;
        int status = 0;
        pid_t done = 0;
        // 0 means still running. The pid ends the loop once the child is reaped, and so does -1 on
        // an error.
        while ((done = ::waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // SIGKILL cannot be caught or blocked, so this wait has no deadline; it is only repeated
        // when a signal interrupts it.
        if (done == 0) {
            ::kill(pid_, SIGKILL);
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
        }
        pid_ = -1;
    }
    if (log_ >= 0) {
        ::close(log_);
        log_ = -1;
    }
    display_.clear();
}
