/*
 * Starts a program with its standard output and error on two pipes and gathers both into strings.
 * Drain does the reading and runs only inside WaitForLines and Wait, so the strings grow only
 * during those calls. A descriptor of -1 marks a pipe that is shut, and a pid of -1 means there is
 * no process left to signal or reap.
 */
#include "running_tool.h"

#include "run_process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;
}

RunningTool::RunningTool(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
    int outPipe[2], errPipe[2];
    // Close-on-exec keeps these descriptors out of the child, while the dup2 copies on 1 and 2
    // stay open there. The parent shuts its own write ends after the spawn, or end of file would
    // never come.
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Must outlive the spawn, since env points into its strings.
    const std::vector<std::string> childEnvironment = environment_with(environment);
    std::vector<char*> env;
    for (const auto& e : childEnvironment) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    const int spawned = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    outFd = outPipe[0];
    errFd = errPipe[0];
    if (spawned != 0) {
        pid = -1;
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(spawned));
    }
}

RunningTool::~RunningTool() {
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    if (outFd >= 0) ::close(outFd);
    if (errFd >= 0) ::close(errFd);
}

bool RunningTool::Drain(std::chrono::milliseconds wait) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    if (outFd < 0 && errFd < 0) return false;
    // poll skips a negative descriptor, so one shut pipe does not hinder the other. A timeout
    // returns true, as more may still come.
    if (::poll(fds, 2, int(wait.count())) <= 0) return true;
    for (int i = 0; i < 2; ++i) {
        if (fds[i].revents == 0) continue;
        char buffer[4096];
        const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
        int& fd = i == 0 ? outFd : errFd;
        if (got > 0) {
            (i == 0 ? out : err).append(buffer, std::size_t(got));
        } else if (got == 0 || errno != EINTR) {
            ::close(fd);
            fd = -1;
        }
    }
    return true;
}

bool RunningTool::WaitForLines(std::size_t lines, std::chrono::milliseconds deadline) {
    const auto end = Clock::now() + deadline;
    while (std::size_t(std::count(out.begin(), out.end(), '\n')) < lines) {
        if (Clock::now() >= end || !Drain(std::chrono::milliseconds(20))) return false;
    }
    return true;
}

void RunningTool::Signal(int signal) {
    if (pid > 0) ::kill(pid, signal);
}

int RunningTool::Wait(std::chrono::milliseconds deadline) {
    const auto end = Clock::now() + deadline;
    // Reading until both pipes shut keeps a tool with much output from blocking on a full pipe and
    // never exiting.
    while (Drain(std::chrono::milliseconds(20)) && Clock::now() < end) {
    }
    int status = 0;
    while (pid > 0) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        // pid stays set here, so a later Wait or the destructor can still reap the process.
        if (Clock::now() >= end) return -2;
        ::usleep(10000);
    }
    // The system may reuse a reaped pid, so Signal and the destructor must not find it here.
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
