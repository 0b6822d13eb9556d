// A serial port's name as this system sees it, and advice for a port that
// did not open, for tools that tell the user why. Not part of the Win32
// subset: on Windows a COM name is the device itself; on Linux it stands for
// a device file, whose permissions and users the advice is about.
#pragma once

#include "platform/platform.h"
#include "platform/serial_devices.h"

#include <string>

#if defined(_WIN32)

inline std::string port_open_advice(const std::string&, DWORD systemError) {
    if (systemError == ERROR_FILE_NOT_FOUND) return "The Device Manager lists the COM ports there are.";
    if (systemError == ERROR_ACCESS_DENIED) return "Another program may have it open: close that first.";
    return {};
}

#else

// What may help after opening the port failed with systemError (a Win32
// code): where the device names of this system are, PENRELAY_COMn for a COM
// name without a device, the group to join for a device the user may not
// open, or the other opener to close. Empty when there is nothing to add.
std::string port_open_advice(const std::string& portName, DWORD systemError);

#endif
