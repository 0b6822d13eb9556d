// Runs a program to completion with the given standard input and collects
// its exit status and output. For tests of our command-line tools; on POSIX
// a ChildProcess (child_process.h) waited for.
#pragma once

#include <string>
#include <vector>

struct ProcessResult {
    int exitStatus = -1;  // -1 when it did not exit normally
    int signal = 0;       // the signal that ended it, if one did
    std::string out;
    std::string err;
};

// argv[0] is the program's path. The child gets this process's environment
// with extraEnv's entries: "NAME=value" replaces or adds the variable, a
// bare "NAME" removes it.
ProcessResult run_process(const std::vector<std::string>& argv, const std::string& input = {},
                          const std::vector<std::string>& extraEnv = {});
