// The signals that end the simulator (SIGINT, SIGTERM, SIGHUP), received as a
// file descriptor. They are blocked and read from it, so each wait of the
// simulator ends on one without the race of a flag set by a handler.
#pragma once

#include <chrono>
#include <optional>

class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Waits until fd (if not negative) has one of `events`, the deadline (if
    // any) passes, or a stop signal arrives. Returns that signal's number, or
    // 0 for the other cases: the caller tries again what it was waiting for.
    int wait(int fd, short events, std::optional<std::chrono::steady_clock::time_point> deadline);
    int wait_until(std::chrono::steady_clock::time_point deadline) { return wait(-1, 0, deadline); }
    // A stop signal already pending, without waiting; 0 if none.
    int pending() { return wait_until(std::chrono::steady_clock::time_point{}); }

private:
    int fd;
};
