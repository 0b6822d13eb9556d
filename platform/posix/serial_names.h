// Which device a port name stands for.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// A name with a '/' is a device path and is used as it stands. COMn (any
// letter case, also written \\.\COMn), n from 1 to 256, is /dev/ttyS<n-1>
// unless the environment variable PENRELAY_COMn names another device, so a
// USB or Bluetooth adapter can stand in for a COM port. Any other name names
// no device.
std::optional<std::string> serial_device_path(const std::string& portName);

// The same, with the rule that gave it, in words for the diagnostics:
// "a device path, used as it stands", "COM3 is /dev/ttyS<n-1>" ...
struct PortResolution {
    std::optional<std::string> path;
    std::string rule;
};
PortResolution resolve_port_name(const std::string& portName);

// n of a name "COMn" (as above), or 0 when the name is none.
unsigned com_port_number(std::string_view name);
