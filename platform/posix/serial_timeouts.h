// The Win32 rules for how long ReadFile and WriteFile on a serial device may
// take, from COMMTIMEOUTS and the number of bytes asked for.
//
//   Interval  Multiplier  Constant    ReadFile returns
//   0         0           0           when all the bytes asked for have come
//   MAXDWORD  0           0           at once, with the bytes already waiting (maybe none)
//   MAXDWORD  MAXDWORD    0<c<MAXDWORD  at once with the bytes waiting; if none, with the
//                                     first bytes to come, or with none after c ms
//   i         m           c           when all have come; or when i ms pass after a byte
//                                     without the next one (i != 0); or when m*count + c ms
//                                     have passed since the call (m or c != 0)
//
// WriteFile returns when all bytes are written or when m*count + c ms of the
// write time-outs have passed (no limit when both are 0). A call that times
// out succeeds with the bytes it moved.
#pragma once

#include "platform/platform.h"

#include <chrono>
#include <optional>

struct ReadLimits {
    bool returnWithWaiting = false;                     // take what is there, wait for nothing
    bool returnOnFirstBytes = false;                    // wait only until anything has come
    std::optional<std::chrono::milliseconds> total;     // from the start of the call
    std::optional<std::chrono::milliseconds> interval;  // after each byte, once one has come
};

ReadLimits read_limits(const COMMTIMEOUTS& timeouts, DWORD count);
std::optional<std::chrono::milliseconds> write_limit(const COMMTIMEOUTS& timeouts, DWORD count);
