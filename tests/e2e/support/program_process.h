// A program started in the background with an environment of its own and its
// output in a file, for tests that drive it while it runs.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

struct ProgramExit {
    int status = -1;  // -1 when a signal ended it
    int signal = 0;

    bool operator==(const ProgramExit&) const = default;
};

std::string describe(const ProgramExit& exit);

class ProgramProcess {
public:
    // Starts argv[0] with exactly `environment` ("NAME=value" entries), its
    // standard input from /dev/null and its standard output and error
    // appended to outputPath. Throws std::runtime_error when it cannot start.
    ProgramProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                   const std::string& outputPath);
    // A program still running is killed and reaped: a failed test leaves
    // nothing behind.
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    pid_t pid() const { return pid_; }
    // Whether it still runs; reaps it when it has ended.
    bool running();
    void send_signal(int signal) const;
    // How it ended, or nullopt when it still runs after `patience`.
    std::optional<ProgramExit> wait_exit(std::chrono::milliseconds patience);
    // How it ended, once it has.
    const std::optional<ProgramExit>& exit() const { return exit_; }

private:
    pid_t pid_ = -1;
    std::optional<ProgramExit> exit_;
};

// This process's environment with the named variables removed, for building
// a child's environment from.
std::vector<std::string> environment_without(const std::vector<std::string>& names);
