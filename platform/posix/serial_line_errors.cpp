/*
 * Reads the driver's running error totals and turns the difference between two readings into CE_*
 * flags.
 */
#include "platform/posix/serial_line_errors.h"

#include <linux/serial.h>
#include <sys/ioctl.h>

std::optional<LineErrorCounts> read_line_error_counts(int fd) {
    serial_icounter_struct counters{};
    if (::ioctl(fd, TIOCGICOUNT, &counters) != 0) return std::nullopt;
    return LineErrorCounts{counters.frame, counters.overrun, counters.parity, counters.brk, counters.buf_overrun};
}

// Tests for inequality, so a counter that wrapped round still shows as changed. Three new framing
// errors set CE_FRAME just once.
DWORD line_errors_between(const LineErrorCounts& before, const LineErrorCounts& now) {
    DWORD errors = 0;
    if (now.frame != before.frame) errors |= CE_FRAME;
    if (now.overrun != before.overrun) errors |= CE_OVERRUN;
    if (now.parity != before.parity) errors |= CE_RXPARITY;
    if (now.brk != before.brk) errors |= CE_BREAK;
    if (now.bufferOverrun != before.bufferOverrun) errors |= CE_RXOVER;
    return errors;
}
