// Running a piece of a test in a child process: to have a second process
// (another copy of the program), or to run without root's privileges.
#pragma once

#include <functional>
#include <sys/types.h>

// Forks, runs body in the child and exits with its result. The child must
// report through its exit status only: it leaves gtest and the parent alone.
pid_t start_child(const std::function<int()>& body);

// Waits for the child; its exit status, or -1 when a signal ended it.
int wait_child(pid_t pid);

int run_in_child(const std::function<int()>& body);

// Under root, switches the calling (child) process to the unprivileged user
// "nobody" (65534), so that file permissions apply again. False if it could not.
bool drop_root();
constexpr uid_t kNobody = 65534;
