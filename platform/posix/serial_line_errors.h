// Line errors (overrun, framing, parity, break) from the driver's counters.
#pragma once

#include "platform/posix/serial_device.h"

#include <optional>

// The driver's counters now; nothing where the driver keeps none (ptys, some
// USB adapters), which is not an error: such a line reports no errors.
std::optional<LineErrorCounts> read_line_error_counts(int fd);

// The CE_* flags of the errors counted between two readings.
DWORD line_errors_between(const LineErrorCounts& before, const LineErrorCounts& now);
