// Line settings, queue sizes and time-outs of an open serial device.
#include "platform/debug_log.h"
#include "platform/posix/last_error.h"
#include "platform/posix/serial_device.h"
#include "platform/posix/serial_line.h"
#include "platform/posix/serial_line_text.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <termios.h>

static_assert(sizeof(termios) <= sizeof(DCB::DriverState), "DCB must be able to carry the driver's termios");

namespace {

void store_driver_state(DCB& dcb, const termios& line) {
    std::memset(dcb.DriverState, 0, sizeof dcb.DriverState);
    std::memcpy(dcb.DriverState, &line, sizeof line);
    dcb.HasDriverState = true;
}

termios driver_state_of(const DCB& dcb) {
    termios line;
    std::memcpy(&line, dcb.DriverState, sizeof line);
    return line;
}

// "/dev/ttyS0 refused 12345 baud, 8N1: no such line speed (Invalid argument)",
// and the failure.
BOOL refuse(const SerialDevice& device, const DCB& dcb, const std::string& why, int error) {
    if (debug_log::on(debug_log::Serial))
        debug_log::write(debug_log::Serial, device.path() + " refused " + describe_dcb(dcb) + ": " + why + " (" +
                                                std::strerror(error) + ")");
    return fail_with_errno(error);
}

}  // namespace

BOOL GetCommState(HANDLE file, LPDCB dcb) {
    const auto device = find_serial_device(file);
    if (!device) return FALSE;
    if (dcb == nullptr) return fail_with(ERROR_INVALID_PARAMETER);
    termios line;
    if (::tcgetattr(device->fd(), &line) != 0) return fail_with_errno();
    dcb->DCBlength = sizeof(DCB);
    dcb->BaudRate = rate_for_speed(cfgetospeed(&line));
    get_frame_format(line, *dcb);
    store_driver_state(*dcb, line);
    return TRUE;
}

BOOL SetCommState(HANDLE file, LPDCB dcb) {
    const auto device = find_serial_device(file);
    if (!device) return FALSE;
    if (dcb == nullptr) return fail_with(ERROR_INVALID_PARAMETER);
    const int fd = device->fd();

    termios before;
    if (::tcgetattr(fd, &before) != 0) return fail_with_errno();
    // A DCB that did not come from GetCommState changes only what it names.
    termios wanted = dcb->HasDriverState ? driver_state_of(*dcb) : before;

    const auto speed = speed_for_rate(dcb->BaudRate);
    if (!speed) return refuse(*device, *dcb, "no such line speed", EINVAL);
    if (!set_frame_format(wanted, *dcb))
        return refuse(*device, *dcb, "a line format that ports here do not offer", EINVAL);
    cfsetispeed(&wanted, *speed);
    cfsetospeed(&wanted, *speed);
    make_raw(wanted);

    if (::tcsetattr(fd, TCSANOW, &wanted) != 0) {
        const int error = errno;
        return refuse(*device, *dcb, "the driver did not take it", error);
    }
    termios inForce;
    if (::tcgetattr(fd, &inForce) != 0) return fail_with_errno();
    if (!line_matches(wanted, inForce)) {
        // The driver took only part of it (a rate the UART cannot make, say):
        // put the line back as it was rather than run it half changed.
        ::tcsetattr(fd, TCSANOW, &before);
        return refuse(*device, *dcb, "the driver made it " + describe_line(inForce) + ", so it was put back", EINVAL);
    }
    if (debug_log::on(debug_log::Serial))
        debug_log::write(debug_log::Serial, "set " + device->path() + " to " + describe_line(inForce) +
                                                " (RTS/CTS and CLOCAL as the driver had them)");
    return TRUE;
}

BOOL SetupComm(HANDLE file, DWORD /*inQueue*/, DWORD /*outQueue*/) {
    // The kernel's tty buffers have a fixed size; only the device is checked.
    const auto device = find_serial_device(file);
    if (!device) return FALSE;
    if (!device->is_terminal()) return fail_with_errno(ENOTTY);
    return TRUE;
}

BOOL SetCommTimeouts(HANDLE file, LPCOMMTIMEOUTS timeouts) {
    const auto device = find_serial_device(file);
    if (!device) return FALSE;
    if (timeouts == nullptr) return fail_with(ERROR_INVALID_PARAMETER);
    if (!device->is_terminal()) return fail_with_errno(ENOTTY);
    device->set_timeouts(*timeouts);
    return TRUE;
}
