#include "tools/sim/stop_signals.h"

#include "tools/sim/sim_error.h"

#include <csignal>
#include <ctime>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

sigset_t stop_set() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

}  // namespace

StopSignals::StopSignals() : fd(-1) {
    const sigset_t set = stop_set();
    if (sigprocmask(SIG_BLOCK, &set, nullptr) != 0) throw sim_error_from_errno("cannot block the stop signals");
    fd = ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    if (fd < 0) throw sim_error_from_errno("cannot receive the stop signals");
}

StopSignals::~StopSignals() {
    if (fd >= 0) ::close(fd);
}

int StopSignals::wait(int other, short events, std::optional<std::chrono::steady_clock::time_point> deadline) {
    using namespace std::chrono;
    for (;;) {
        timespec timeout{};
        if (deadline) {
            const auto left = duration_cast<nanoseconds>(*deadline - steady_clock::now());
            if (left.count() > 0) {
                timeout.tv_sec = static_cast<time_t>(left.count() / 1'000'000'000);
                timeout.tv_nsec = static_cast<long>(left.count() % 1'000'000'000);
            }
        }
        pollfd fds[2] = {{fd, POLLIN, 0}, {other, events, 0}};
        const int ready = ::ppoll(fds, other >= 0 ? 2 : 1, deadline ? &timeout : nullptr, nullptr);
        if (ready < 0) {
            if (errno == EINTR) continue;
            throw sim_error_from_errno("poll");
        }
        if (fds[0].revents & POLLIN) {
            signalfd_siginfo info{};
            if (::read(fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
                return static_cast<int>(info.ssi_signo);
        }
        return 0;
    }
}
