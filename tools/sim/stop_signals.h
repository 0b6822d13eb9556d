// The requests to end the simulator (SIGINT, SIGTERM, SIGHUP: the platform
// layer's close requests), waited for beside the line: each wait of the
// simulator ends on one.
#pragma once

#include <chrono>
#include <optional>

#include "platform/close_requests.h"

class StopSignals {
public:
    // Waits until fd (if not negative) has one of `events`, the deadline (if
    // any) passes, or a request to end arrives. Returns that request's
    // signal, or 0 for the other cases: the caller tries again what it was
    // waiting for.
    int wait(int fd, short events, std::optional<std::chrono::steady_clock::time_point> deadline);
    int wait_until(std::chrono::steady_clock::time_point deadline) { return wait(-1, 0, deadline); }
    // A request already there, without waiting; 0 if none.
    int pending() { return Requests.Requested(); }

private:
    TCloseRequests Requests;
};
