/*
 * Runs a program to its end through a ChildProcess, with no deadline, and collects both outputs
 * after the exit, when they are complete.
 */
#include "run_process.h"

#include "child_process.h"

ProcessResult run_process(const std::vector<std::string>& argv, const std::string& input,
                          const std::vector<std::string>& extraEnv) {
    ChildProcess child(argv, ChildOptions().with_environment(extraEnv).with_input(input));
    const ChildExit exit = child.wait_exit();
    return {exit.status, exit.signal, child.out(), child.err()};
}
