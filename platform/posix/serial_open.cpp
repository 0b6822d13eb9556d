// CreateFileA for the devices the program opens: serial ports by COM name or
// by path. Files are never created or truncated.
#include "platform/posix/last_error.h"
#include "platform/posix/serial_device.h"
#include "platform/posix/serial_line_errors.h"
#include "platform/posix/serial_names.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

int open_flags_for(DWORD desiredAccess) {
    const bool read = (desiredAccess & GENERIC_READ) != 0;
    const bool write = (desiredAccess & GENERIC_WRITE) != 0;
    // Always non-blocking: an open without carrier must not hang, and the
    // time-outs of ReadFile and WriteFile are kept with poll.
    const int common = O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    if (read && write) return O_RDWR | common;
    if (write) return O_WRONLY | common;
    return O_RDONLY | common;
}

HANDLE fail_open(int error, int fd) {
    if (fd >= 0) ::close(fd);
    fail_with_errno(error);
    return INVALID_HANDLE_VALUE;
}

}  // namespace

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode, void* /*securityAttributes*/,
                   DWORD creationDisposition, DWORD /*flagsAndAttributes*/, HANDLE /*templateFile*/) {
    if (fileName == nullptr || creationDisposition != OPEN_EXISTING) return fail_open(EINVAL, -1);
    const auto path = serial_device_path(fileName);
    if (!path) return fail_open(ENOENT, -1);

    const int fd = ::open(path->c_str(), open_flags_for(desiredAccess));
    if (fd < 0) return fail_open(errno, -1);

    const bool terminal = ::isatty(fd) == 1;
    const bool exclusive = shareMode == 0;
    if (exclusive) {
        // TIOCEXCL alone does not stop root, and we may well run as root: the
        // lock on the device node is what keeps a second opener out.
        // Held by another opener: "busy" says that, "would block" would not.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return fail_open(errno == EWOULDBLOCK ? EBUSY : errno, fd);
        if (terminal && ::ioctl(fd, TIOCEXCL) != 0) return fail_open(errno, fd);
    }

    std::optional<termios> lineAtOpen;
    if (termios line; terminal && ::tcgetattr(fd, &line) == 0) lineAtOpen = line;
    return add_serial_device(std::make_shared<SerialDevice>(fd, terminal, exclusive && terminal, lineAtOpen,
                                                            read_line_error_counts(fd)));
}
