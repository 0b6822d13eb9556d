/*
 * Runs a program as a child process with a given environment, its input from /dev/null and both
 * its output streams appended to one file. The exit is collected by polling: running() reaps the
 * child and keeps its exit, and wait_exit, send_signal and the destructor build on that record.
 * Once an exit is kept, the pid is neither waited for nor signalled again, because the system may
 * give it to another process.
 */
#include "program_process.h"

#include "clean_spawn.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// An exit with status 3 becomes {3, 0}, and a death by SIGKILL becomes {-1, 9}.
ProgramExit exit_of(int status) {
    if (WIFEXITED(status)) return {WEXITSTATUS(status), 0};
    return {-1, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

// The pointers lead into the strings of texts, which must outlive the result and stay unchanged.
// posix_spawn finds the end of each list by the closing null.
std::vector<char*> pointers_to(const std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (const auto& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

std::string describe(const ProgramExit& exit) {
    if (exit.status >= 0) return "exit status " + std::to_string(exit.status);
    return std::string("signal ") + std::to_string(exit.signal) + " (" + ::strsignal(exit.signal) + ")";
}

ProgramProcess::ProgramProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                               const std::string& outputPath) {
    // O_APPEND lets several processes write to the same file without overwriting each other.
    // O_CLOEXEC closes this descriptor in the child, while the duplicates made on 1 and 2 stay
    // open.
    const int output = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (output < 0 || input < 0) {
        // The reason is taken first because close may change errno.
        const std::string why = std::strerror(errno);
        if (output >= 0) ::close(output);
        if (input >= 0) ::close(input);
        throw std::runtime_error("cannot prepare the output of " + argv.at(0) + ": " + why);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, 0);
    posix_spawn_file_actions_adddup2(&actions, output, 1);
    posix_spawn_file_actions_adddup2(&actions, output, 2);
    // The program starts with no signal blocked or ignored, whatever the
    // test's own threads have set: it must be able to take SIGTERM.
    const CleanSignalSpawnAttributes attributes;

    auto args = pointers_to(argv);
    auto env = pointers_to(environment);
    // posix_spawn returns the error number itself, so the message below is made from spawned and
    // not from errno. It takes args[0] as a path and does not search PATH.
    const int spawned = ::posix_spawn(&pid_, args[0], &actions, attributes.get(), args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(output);
    ::close(input);
    if (spawned != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(spawned));
    }
}

ProgramProcess::~ProgramProcess() {
    // A child that has ended is already reaped by this call. One that still runs is killed and
    // then waited for, so that no zombie stays behind.
    if (!running()) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
}

bool ProgramProcess::running() {
    if (exit_ || pid_ < 0) return false;
    int status = 0;
    pid_t done = 0;
    // With WNOHANG, waitpid gives 0 while the child runs and its pid once it has ended; a call
    // interrupted by a signal is repeated.
    while ((done = ::waitpid(pid_, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (done == pid_) exit_ = exit_of(status);
    return !exit_;
}

void ProgramProcess::send_signal(int signal) const {
    // A child that ended but has not been reaped still holds its pid, so the signal cannot reach a
    // stranger.
    if (!exit_ && pid_ > 0) ::kill(pid_, signal);
}

std::optional<ProgramExit> ProgramProcess::wait_exit(std::chrono::milliseconds patience) {
    const auto deadline = Clock::now() + patience;
    while (running()) {
        // Running out of patience leaves the program running; the caller may wait again or signal
        // it.
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return exit_;
}

std::vector<std::string> environment_without(const std::vector<std::string>& names) {
    std::vector<std::string> kept;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // The name ends at the first equals sign, so A=b=c has the name A. Names are compared
        // whole: dropping HOME keeps HOMEPAGE.
        const std::string name = text.substr(0, text.find('='));
        bool dropped = false;
        for (const auto& n : names) dropped = dropped || n == name;
        if (!dropped) kept.push_back(text);
    }
    return kept;
}
