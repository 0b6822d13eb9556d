/*
 * Lets one ppoll call wait for a request to end, an optional descriptor and an optional deadline
 * together.
 */
#include "tools/sim/stop_signals.h"

#include "tools/sim/sim_error.h"

#include <cerrno>
#include <ctime>
#include <poll.h>

int StopSignals::wait(int other, short events, std::optional<std::chrono::steady_clock::time_point> deadline) {
    using namespace std::chrono;
    for (;;) {
        if (const int signal = Requests.Requested()) return signal;
        // Worked out again on each turn, so an interrupted wait does not start its full time anew.
        // With 1.5 s left it becomes 1 s and 500000000 ns; once the deadline has passed it stays
        // zero and ppoll only looks.
        timespec timeout{};
        if (deadline) {
            const auto left = duration_cast<nanoseconds>(*deadline - steady_clock::now());
            if (left.count() > 0) {
                timeout.tv_sec = static_cast<time_t>(left.count() / 1'000'000'000);
                timeout.tv_nsec = static_cast<long>(left.count() % 1'000'000'000);
            }
        }
        pollfd fds[2] = {{Requests.WaitHandle(), POLLIN, 0}, {other, events, 0}};
        const int ready = ::ppoll(fds, other >= 0 ? 2 : 1, deadline ? &timeout : nullptr, nullptr);
        if (ready < 0) {
            if (errno == EINTR) continue;
            throw sim_error_from_errno("poll");
        }
        if (fds[0].revents & POLLIN) return Requests.Requested();
        return 0;
    }
}
