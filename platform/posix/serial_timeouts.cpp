/*
 * Turns COMMTIMEOUTS and a byte count into limits that ReadFile and WriteFile convert to
 * deadlines; no clock is read here.
 */
#include "platform/posix/serial_timeouts.h"

namespace {

std::optional<std::chrono::milliseconds> total_limit(DWORD multiplier, DWORD constant, DWORD count) {
    // Both 0 means no limit, not a limit of 0 ms.
    if (multiplier == 0 && constant == 0) return std::nullopt;
    // 64 bits: MAXDWORD times a long read does not wrap.
    return std::chrono::milliseconds(std::uint64_t(multiplier) * count + constant);
}

}  // namespace

ReadLimits read_limits(const COMMTIMEOUTS& t, DWORD count) {
    ReadLimits limits;
    // MAXDWORD selects the special cases. A mix that fits neither, such as multiplier 0 and
    // constant 500, falls through to the ordinary rule, where the 500 ms total ends the wait long
    // before the interval could.
    if (t.ReadIntervalTimeout == MAXDWORD) {
        if (t.ReadTotalTimeoutMultiplier == 0 && t.ReadTotalTimeoutConstant == 0) {
            limits.returnWithWaiting = true;
            return limits;
        }
        if (t.ReadTotalTimeoutMultiplier == MAXDWORD && t.ReadTotalTimeoutConstant != 0 &&
            t.ReadTotalTimeoutConstant != MAXDWORD) {
            limits.returnOnFirstBytes = true;
            limits.total = std::chrono::milliseconds(t.ReadTotalTimeoutConstant);
            return limits;
        }
    }
    // Multiplier 10, constant 100 and 20 bytes give 10 * 20 + 100 = 300 ms.
    limits.total = total_limit(t.ReadTotalTimeoutMultiplier, t.ReadTotalTimeoutConstant, count);
    if (t.ReadIntervalTimeout != 0) limits.interval = std::chrono::milliseconds(t.ReadIntervalTimeout);
    return limits;
}

std::optional<std::chrono::milliseconds> write_limit(const COMMTIMEOUTS& t, DWORD count) {
    return total_limit(t.WriteTotalTimeoutMultiplier, t.WriteTotalTimeoutConstant, count);
}
