// Reading, writing and polling an open serial device. The descriptor is
// non-blocking; the Win32 time-out rules are kept with poll and a deadline.
#include "platform/debug_log.h"
#include "platform/posix/last_error.h"
#include "platform/posix/polling_cycle.h"
#include "platform/posix/serial_device.h"
#include "platform/posix/serial_line_errors.h"
#include "platform/posix/serial_timeouts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Waits until fd is ready for `events` or the deadline passes. Returns false
// with errno set when poll fails; readiness or not is for the caller's next
// read or write to find out.
bool wait_ready(int fd, short events, std::optional<Clock::time_point> deadline) {
    int timeoutMs = -1;
    if (deadline) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
        timeoutMs = int(std::clamp<std::int64_t>(left.count(), 0, 60'000));
    }
    pollfd p{fd, events, 0};
    const int rc = ::poll(&p, 1, timeoutMs);
    if (rc < 0) return errno == EINTR;
    if (rc == 1 && (p.revents & POLLNVAL)) {
        errno = EBADF;
        return false;
    }
    return true;
}

std::optional<Clock::time_point> earliest(std::optional<Clock::time_point> a, std::optional<Clock::time_point> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

BOOL fail_read(const SerialDevice& device, int error) {
    if (debug_log::on(debug_log::Serial))
        debug_log::write(debug_log::Serial, "reading " + device.path() + " failed: " + std::strerror(error));
    return fail_with_errno(error);
}

}  // namespace

// A serial call ends the calling thread's polling cycle first: a read may
// wait, and the work of the last cycle must not wait with it. A read begins
// the next cycle.

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, void* /*overlapped*/) {
    polling_cycle::end();
    const auto device = find_serial_device(file);
    if (!device) return FALSE;
    if (read != nullptr) *read = 0;
    if (toRead == 0) return TRUE;
    if (buffer == nullptr) return fail_with(ERROR_INVALID_PARAMETER);

    const int fd = device->fd();
    auto* const bytes = static_cast<unsigned char*>(buffer);
    const ReadLimits limits = read_limits(device->timeouts(), toRead);
    const auto start = Clock::now();
    const std::optional<Clock::time_point> totalDeadline =
        limits.total ? std::optional(start + *limits.total) : std::nullopt;
    std::optional<Clock::time_point> intervalDeadline;

    DWORD got = 0;
    while (got < toRead) {
        const ssize_t n = ::read(fd, bytes + got, toRead - got);
        if (n > 0) {
            got += DWORD(n);
            if (limits.interval) intervalDeadline = Clock::now() + *limits.interval;
            continue;
        }
        if (n == 0) {
            // A terminal reads 0 only once it has hung up: the device is gone.
            // Bytes already read are handed over; the next call fails.
            if (device->is_terminal() && got == 0) return fail_read(*device, EIO);
            break;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN) {
            if (got > 0) break;
            return fail_read(*device, errno);
        }
        if (limits.returnWithWaiting || (limits.returnOnFirstBytes && got > 0)) break;
        const auto deadline = earliest(totalDeadline, intervalDeadline);
        if (deadline && Clock::now() >= *deadline) break;
        if (!wait_ready(fd, POLLIN, deadline)) return fail_read(*device, errno);
    }
    if (read != nullptr) *read = got;
    if (debug_log::on(debug_log::Serial)) device->note_read(got);
    polling_cycle::begin();
    return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, void* /*overlapped*/) {
    polling_cycle::end();
    const auto device = find_serial_device(file);
    if (!device) return FALSE;
    if (written != nullptr) *written = 0;
    if (toWrite == 0) return TRUE;
    if (buffer == nullptr) return fail_with(ERROR_INVALID_PARAMETER);

    const int fd = device->fd();
    const auto* const bytes = static_cast<const unsigned char*>(buffer);
    const auto limit = write_limit(device->timeouts(), toWrite);
    const std::optional<Clock::time_point> deadline = limit ? std::optional(Clock::now() + *limit) : std::nullopt;

    DWORD done = 0;
    while (done < toWrite) {
        const ssize_t n = ::write(fd, bytes + done, toWrite - done);
        if (n > 0) {
            done += DWORD(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) {
            if (written != nullptr) *written = done;
            return fail_with_errno();
        }
        if (deadline && Clock::now() >= *deadline) {
            // Success with fewer bytes, as Win32 has it; the last error says
            // why, for a caller that counts the bytes.
            SetLastError(win32_error_from_errno(ETIMEDOUT));
            break;
        }
        if (!wait_ready(fd, POLLOUT, deadline)) {
            if (written != nullptr) *written = done;
            return fail_with_errno();
        }
    }
    if (written != nullptr) *written = done;
    return TRUE;
}

BOOL ClearCommError(HANDLE file, LPDWORD errors, LPCOMSTAT stat) {
    polling_cycle::end();
    const auto device = find_serial_device(file);
    if (!device) return FALSE;
    const int fd = device->fd();
    int waiting = 0;
    if (::ioctl(fd, FIONREAD, &waiting) != 0) {
        const int error = errno;
        if (debug_log::on(debug_log::Serial))
            debug_log::write(debug_log::Serial,
                             "cannot tell how many bytes wait on " + device->path() + ": " + std::strerror(error));
        return fail_with_errno(error);
    }

    // Reading the counters is what clears the error state: the next call
    // reports only errors counted after this one.
    DWORD found = 0;
    if (device->has_error_counters()) {
        if (const auto now = read_line_error_counts(fd)) {
            found = line_errors_between(device->exchange_counts(*now), *now);
        }
    }
    if (errors != nullptr) *errors = found;

    if (stat != nullptr) {
        int unsent = 0;
        if (::ioctl(fd, TIOCOUTQ, &unsent) != 0) unsent = 0;
        stat->cbInQue = DWORD(std::max(waiting, 0));
        stat->cbOutQue = DWORD(std::max(unsent, 0));
    }
    return TRUE;
}
