// A command-line tool running beside the test: its output read while it
// runs, signalled, and waited for, each with a deadline.
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

class RunningTool {
public:
    // throws if it cannot start; environment entries as run_process takes them
    explicit RunningTool(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {});
    ~RunningTool();  // kills the tool if it still runs
    RunningTool(const RunningTool&) = delete;
    RunningTool& operator=(const RunningTool&) = delete;

    // Reads standard output until it holds `lines` lines; false at the deadline.
    bool WaitForLines(std::size_t lines, std::chrono::milliseconds deadline = std::chrono::seconds(10));
    void Signal(int signal);
    // The exit status, -1 if a signal ended it, -2 if it still ran at the deadline.
    int Wait(std::chrono::milliseconds deadline = std::chrono::seconds(10));

    std::string out;
    std::string err;

private:
    // Reads what is there, waiting at most `wait`; false once both pipes are shut.
    bool Drain(std::chrono::milliseconds wait);

    pid_t pid = -1;
    int outFd = -1;
    int errFd = -1;
};
