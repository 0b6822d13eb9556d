/*
 * Keeps the open serial devices in one table keyed by handle, where the handle is the address of
 * the SerialDevice itself. Lookups hand out shared pointers, so a device closed by one thread
 * stays in memory while another still uses it and then finds -1 as its descriptor. Closing by
 * handle first takes the entry out of the table and then closes the device, which puts the line
 * back before it lets the descriptor go. The table's lock covers the map; each device has its own
 * lock for its time-outs and counters.
 */
#include "platform/posix/serial_device.h"

#include "platform/debug_log.h"
#include "platform/posix/handles.h"
#include "platform/posix/last_error.h"
#include "platform/posix/serial_line_text.h"

#include <cerrno>
#include <cstring>
#include <sys/ioctl.h>
#include <unistd.h>
#include <unordered_map>

namespace {

struct DeviceTable {
    std::mutex lock;
    std::unordered_map<HANDLE, std::shared_ptr<SerialDevice>> devices;
};

DeviceTable& table() {
    // Built on the first call, so it is ready even for a caller that runs during static
    // initialisation.
    static DeviceTable instance;
    return instance;
}

bool is_serial_device(HANDLE handle) {
    DeviceTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.devices.count(handle) != 0;
}

BOOL close_serial_device(HANDLE handle) {
    std::shared_ptr<SerialDevice> device;
    {
        DeviceTable& t = table();
        std::lock_guard<std::mutex> guard(t.lock);
        auto found = t.devices.find(handle);
        if (found == t.devices.end()) return fail_with(ERROR_INVALID_HANDLE);
        // The entry leaves the table under the lock, so a second close of the same handle fails.
        // The device itself is closed after the lock is released, so a slow close does not hold up
        // lookups of other handles.
        device = std::move(found->second);
        t.devices.erase(found);
    }
    return device->close();
}

// The variable is there for its initialiser, which registers the two functions when the program
// starts.
const bool registered = register_handle_kind({"serial device", &is_serial_device, &close_serial_device});

}  // namespace

SerialDevice::SerialDevice(int fd, std::string path, bool isTerminal, bool exclusive, std::optional<termios> lineAtOpen,
                           std::optional<LineErrorCounts> countsAtOpen)
    : fd_(fd),
      path_(std::move(path)),
      isTerminal_(isTerminal),
      exclusive_(exclusive),
      hasCounters_(countsAtOpen.has_value()),
      lineAtOpen_(lineAtOpen),
      counts_(countsAtOpen.value_or(LineErrorCounts{})),
      reads_("read", "read", "reads", "from " + path_) {}

SerialDevice::~SerialDevice() {
    // Closes a device dropped without close(). The test keeps one already closed from setting the
    // last error again.
    if (fd_.load() >= 0) close();
}

COMMTIMEOUTS SerialDevice::timeouts() const {
    std::lock_guard<std::mutex> guard(lock_);
    return timeouts_;
}

void SerialDevice::set_timeouts(const COMMTIMEOUTS& timeouts) {
    std::lock_guard<std::mutex> guard(lock_);
    timeouts_ = timeouts;
}

// Both steps happen under one lock, so two callers cannot get the same earlier counts. With 3
// frame errors stored and 5 read now, 3 comes back and the difference of 2 is what is new.
LineErrorCounts SerialDevice::exchange_counts(const LineErrorCounts& now) {
    std::lock_guard<std::mutex> guard(lock_);
    const LineErrorCounts before = counts_;
    counts_ = now;
    return before;
}

void SerialDevice::note_read(DWORD bytes) {
    const std::string line = reads_.count(bytes, TransferTally::Clock::now());
    // An empty result means there is nothing to log for this read yet.
    if (!line.empty()) debug_log::write(debug_log::Serial, line);
}

BOOL SerialDevice::close() {
    // The exchange lets one caller have the descriptor; any other gets -1 and fails, so it is not
    // closed twice.
    const int fd = fd_.exchange(-1);
    if (fd < 0) return fail_with(ERROR_INVALID_HANDLE);
    // The line settings and the exclusive flag belong to the tty, not to our
    // descriptor: left as we set them, a terminal used as the port would stay
    // raw and silent, and everyone but root would be kept out after we are
    // gone. A device that went away cannot take them back, and need not.
    const bool restored = lineAtOpen_ && ::tcsetattr(fd, TCSANOW, &*lineAtOpen_) == 0;
    // Kept at once because the calls below may change errno; it is used only if putting the line
    // back failed.
    const int restoreError = errno;
    if (exclusive_) ::ioctl(fd, TIOCNXCL);
    const bool closed = ::close(fd) == 0;
    const int closeError = errno;
    if (debug_log::on(debug_log::Serial)) {
        if (const std::string rest = reads_.rest(); !rest.empty()) debug_log::write(debug_log::Serial, rest);
        std::string line = (closed ? "closed " : "closing failed: ") + path_;
        if (!closed) line += std::string(" (") + std::strerror(closeError) + ")";
        if (restored)
            line += "; line put back: " + describe_line(*lineAtOpen_);
        else if (lineAtOpen_)
            line += std::string("; its line could not be put back: ") + std::strerror(restoreError);
        debug_log::write(debug_log::Serial, line);
    }
    // fd_ is already -1, so a failed close cannot be tried again through this object.
    if (!closed) return fail_with_errno(closeError);
    return TRUE;
}

HANDLE add_serial_device(std::shared_ptr<SerialDevice> device) {
    // Taken before the pointer is moved into the table. The address stays unique while the table
    // keeps the device alive.
    HANDLE handle = device.get();
    DeviceTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    t.devices.emplace(handle, std::move(device));
    return handle;
}

std::shared_ptr<SerialDevice> find_serial_device(HANDLE handle) {
    DeviceTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto found = t.devices.find(handle);
    if (found == t.devices.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The copy is made under the lock and keeps the device alive for the caller, even if the
    // handle is closed right after.
    return found->second;
}
