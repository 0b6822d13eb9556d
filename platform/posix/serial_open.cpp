// CreateFileA for the devices the program opens: serial ports by COM name or
// by path. Files are never created or truncated.
#include "platform/debug_log.h"
#include "platform/posix/last_error.h"
#include "platform/posix/serial_device.h"
#include "platform/posix/serial_line_errors.h"
#include "platform/posix/serial_line_text.h"
#include "platform/posix/serial_names.h"

#include <cerrno>
#include <cstring>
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

// "cannot open /dev/ttyS0: No such file or directory", and the failure.
HANDLE fail_open_saying(const std::string& what, int error, int fd) {
    debug_log::write(debug_log::Serial, what + ": " + std::strerror(error));
    return fail_open(error, fd);
}

void say_which_device(const std::string& portName, const PortResolution& resolved) {
    if (!debug_log::on(debug_log::Serial)) return;
    std::string line = "port " + portName;
    if (!resolved.path)
        line += " names no device (" + resolved.rule + ")";
    else if (*resolved.path == portName)
        line += ": " + resolved.rule;
    else
        line += " is " + *resolved.path + " (" + resolved.rule + ")";
    debug_log::write(debug_log::Serial, line);
}

void say_opened(const std::string& path, bool exclusive, bool terminal, const std::optional<termios>& line) {
    if (!debug_log::on(debug_log::Serial)) return;
    std::string text = "opened " + path;
    if (exclusive) text += terminal ? ", for this program alone (flock, TIOCEXCL)" : ", for this program alone (flock)";
    if (!terminal) text += "; not a terminal";
    if (line) text += "; its line: " + describe_line(*line);
    debug_log::write(debug_log::Serial, text);
}

}  // namespace

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode, void* /*securityAttributes*/,
                   DWORD creationDisposition, DWORD /*flagsAndAttributes*/, HANDLE /*templateFile*/) {
    if (fileName == nullptr || creationDisposition != OPEN_EXISTING) return fail_open(EINVAL, -1);
    const PortResolution resolved = resolve_port_name(fileName);
    say_which_device(fileName, resolved);
    const auto& path = resolved.path;
    if (!path) return fail_open(ENOENT, -1);

    const int fd = ::open(path->c_str(), open_flags_for(desiredAccess));
    if (fd < 0) {
        const int error = errno;
        return fail_open_saying("cannot open " + *path, error, -1);
    }

    const bool terminal = ::isatty(fd) == 1;
    const bool exclusive = shareMode == 0;
    if (exclusive) {
        // TIOCEXCL alone does not stop root, and we may well run as root: the
        // lock on the device node is what keeps a second opener out.
        // Held by another opener: "busy" says that, "would block" would not.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error == EWOULDBLOCK)
                return fail_open_saying("cannot open " + *path + ": another program has it (flock)", EBUSY, fd);
            return fail_open_saying("cannot lock " + *path + " (flock)", error, fd);
        }
        if (terminal && ::ioctl(fd, TIOCEXCL) != 0) {
            const int error = errno;
            return fail_open_saying("cannot open " + *path + " for this program alone (TIOCEXCL)", error, fd);
        }
    }

    std::optional<termios> lineAtOpen;
    if (termios line; terminal && ::tcgetattr(fd, &line) == 0) lineAtOpen = line;
    say_opened(*path, exclusive, terminal, lineAtOpen);
    return add_serial_device(std::make_shared<SerialDevice>(fd, *path, terminal, exclusive && terminal, lineAtOpen,
                                                            read_line_error_counts(fd)));
}
