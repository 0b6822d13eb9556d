/*
 * Runs part of a test in a forked child, whose whole answer is its exit status.
 */
#include "child.h"

#include <cerrno>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

pid_t start_child(const std::function<int()>& body) {
    pid_t pid = ::fork();
    // _exit leaves out the exit handlers and stream flushing inherited from the parent.
    if (pid == 0) ::_exit(body());
    return pid;
}

int wait_child(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int run_in_child(const std::function<int()>& body) { return wait_child(start_child(body)); }

bool drop_root() {
    if (::geteuid() != 0) return true;
    // Groups go first: after setuid the process may no longer change them.
    return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}
