#include "sim_session.h"

#include "clean_spawn.h"
#include "run_process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Long enough for a loaded machine and a sanitizer build; reaching it fails
// the test.
constexpr std::chrono::seconds Deadline{60};

void close_quietly(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

SimSession::SimSession(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // The simulator blocks its stop signals itself; it must not inherit
    // a mask or ignored signals from the test runner.
    const CleanSignalSpawnAttributes attributes;

    std::vector<std::string> argv{SIM};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (auto& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    std::vector<std::string> childEnvironment = environment_with(environment);
    std::vector<char*> env;
    for (auto& e : childEnvironment) env.push_back(e.data());
    env.push_back(nullptr);
    const int spawned = ::posix_spawn(&pid, SIM, &actions, attributes.get(), pointers.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    outFd = out[0];
    errFd = err[0];
    if (spawned != 0) {
        pid = -1;
        ADD_FAILURE() << "cannot start " << SIM << ": " << std::strerror(spawned);
    }
}

SimSession::~SimSession() {
    if (pid > 0 && !exited) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    close_quietly(outFd);
    close_quietly(errFd);
    if (ownPort) close_quietly(port);
}

void SimSession::pump(std::chrono::milliseconds timeout) {
    const bool readPort = port >= 0 && !portClosed;
    pollfd fds[3] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}, {readPort ? port : -1, POLLIN, 0}};
    if (::poll(fds, 3, static_cast<int>(timeout.count())) <= 0) return;
    char buffer[4096];
    auto drain = [&](int& fd, std::string& into, bool closeAtEnd) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            into.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            // End of a pipe; for the port, EIO once the other end has gone.
            if (closeAtEnd) close_quietly(fd);
            else portClosed = true;
        }
    };
    if (fds[0].revents) drain(outFd, outText, true);
    if (fds[1].revents) drain(errFd, errText, true);
    if (fds[2].revents) drain(port, received, false);
}

template <typename Done>
bool SimSession::pump_until(Done done) {
    const auto until = Clock::now() + Deadline;
    while (!done()) {
        if (Clock::now() >= until) return false;
        pump(std::chrono::milliseconds(100));
    }
    return true;
}

std::string SimSession::read_path() {
    if (!pump_until([&] { return outText.find('\n') != std::string::npos || outFd < 0; })) return {};
    const auto end = outText.find('\n');
    return end == std::string::npos ? std::string() : outText.substr(0, end);
}

bool SimSession::open_port(const std::string& path) {
    port = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (port < 0) return false;
    ownPort = true;
    termios settings{};
    if (::tcgetattr(port, &settings) != 0) return false;
    cfmakeraw(&settings);
    return ::tcsetattr(port, TCSANOW, &settings) == 0;
}

bool SimSession::wait_for_stderr(std::string_view text) {
    return pump_until([&] { return errText.find(text) != std::string::npos || errFd < 0; }) &&
           errText.find(text) != std::string::npos;
}

void SimSession::write_port(std::string_view bytes) {
    ASSERT_EQ(::write(port, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())) << std::strerror(errno);
}

bool SimSession::wait_for_port_bytes(std::size_t count) {
    return pump_until([&] { return received.size() >= count || portClosed; }) && received.size() >= count;
}

bool SimSession::read_port_until_closed() {
    return pump_until([&] { return portClosed; });
}

bool SimSession::port_stays_quiet(std::chrono::milliseconds period) {
    const std::size_t before = received.size();
    const auto until = Clock::now() + period;
    while (Clock::now() < until && received.size() == before && !portClosed)
        pump(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()) +
             std::chrono::milliseconds(1));
    return received.size() == before;
}

void SimSession::send_signal(int signal) {
    if (pid > 0) ::kill(pid, signal);
}

int SimSession::wait_exit() {
    if (pid <= 0) return -1;
    const bool ended = pump_until([&] {
        int status = 0;
        const pid_t got = ::waitpid(pid, &status, WNOHANG);
        if (got != pid) return false;
        exited = true;
        exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return true;
    });
    if (!ended) ADD_FAILURE() << "penrelay-sim did not end; its messages: " << errText;
    // What it wrote last, after the exit.
    while (errFd >= 0) pump(std::chrono::milliseconds(100));
    return exitStatus;
}
