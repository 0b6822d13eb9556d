// The object behind a handle that CreateFileA gives out: the open descriptor
// and what Win32 keeps per handle (time-outs, the line-error counts already
// reported).
#pragma once

#include "platform/platform.h"
#include "platform/transfer_tally.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <termios.h>

// The driver's cumulative line-error counters (TIOCGICOUNT).
struct LineErrorCounts {
    int frame = 0;
    int overrun = 0;
    int parity = 0;
    int brk = 0;
    int bufferOverrun = 0;
};

class SerialDevice {
public:
    // Takes over fd, opened from path. exclusive: TIOCEXCL was set and is taken back on close.
    // lineAtOpen: the line settings found at open, put back on close (nothing
    // for a device that has none). countsAtOpen: nothing when the driver
    // keeps no error counters.
    SerialDevice(int fd, std::string path, bool isTerminal, bool exclusive, std::optional<termios> lineAtOpen,
                 std::optional<LineErrorCounts> countsAtOpen);
    ~SerialDevice();
    SerialDevice(const SerialDevice&) = delete;
    SerialDevice& operator=(const SerialDevice&) = delete;

    // -1 once closed, so a late user gets EBADF rather than a reused descriptor.
    int fd() const { return fd_.load(); }
    bool is_terminal() const { return isTerminal_; }
    bool has_error_counters() const { return hasCounters_; }
    const std::string& path() const { return path_; }

    COMMTIMEOUTS timeouts() const;
    void set_timeouts(const COMMTIMEOUTS& timeouts);

    // Stores the counters read now and gives back the ones stored before.
    LineErrorCounts exchange_counts(const LineErrorCounts& now);

    // Counts a read of `bytes` for the serial diagnostics, which say how
    // much each read brought; only while they are on.
    void note_read(DWORD bytes);

    // Puts the line back as it was found and releases the descriptor; FALSE
    // with the last error set if close fails (the descriptor is gone all the
    // same).
    BOOL close();

private:
    std::atomic<int> fd_;
    const std::string path_;
    const bool isTerminal_;
    const bool exclusive_;
    const bool hasCounters_;
    const std::optional<termios> lineAtOpen_;
    // The window's thread sets the time-outs, the reader's thread reads them.
    mutable std::mutex lock_;
    COMMTIMEOUTS timeouts_{};
    LineErrorCounts counts_;
    TransferTally reads_;
};

HANDLE add_serial_device(std::shared_ptr<SerialDevice> device);

// The device behind a handle; null with ERROR_INVALID_HANDLE for a handle
// that is not an open device of CreateFileA.
std::shared_ptr<SerialDevice> find_serial_device(HANDLE handle);
