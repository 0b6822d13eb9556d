/*
 * Resolves a port name in a fixed order: a device path, then a COM number, then the environment's
 * choice for that number, then the default ttyS device. The rule travels with the path so that the
 * log can explain the choice.
 */
#include "platform/posix/serial_names.h"

#include <cstdlib>
#include <string_view>

namespace {

constexpr unsigned HighestComPort = 256;

// Folds ASCII letters only, so the result does not depend on the locale.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

unsigned com_port_number(std::string_view name) {
    if (name.starts_with("\\\\.\\")) name.remove_prefix(4);
    if (name.size() < 4 || !equal_ignoring_case(name.substr(0, 3), "com")) return 0;
    const std::string_view digits = name.substr(3);
    // Refuses COM0 and COM01. At most three digits keep n below 1000, so the sum cannot overflow
    // before the range check.
    if (digits.size() > 3 || digits[0] == '0') return 0;
    unsigned n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + unsigned(c - '0');
    }
    return n <= HighestComPort ? n : 0;
}

PortResolution resolve_port_name(const std::string& portName) {
    if (portName.find('/') != std::string::npos) return {portName, "a device path, used as it stands"};
    const unsigned n = com_port_number(portName);
    if (n == 0) return {std::nullopt, "neither a device path nor COM1 to COM256"};
    const std::string variable = "PENRELAY_COM" + std::to_string(n);
    const char* chosen = std::getenv(variable.c_str());
    // A variable that is set but empty counts as not set.
    if (chosen != nullptr && chosen[0] != '\0') return {std::string(chosen), "from " + variable};
    // COM numbers start at 1 and ttyS numbers at 0: COM3 becomes /dev/ttyS2.
    return {"/dev/ttyS" + std::to_string(n - 1), "COMn is /dev/ttyS<n-1>; " + variable + " is not set"};
}

std::optional<std::string> serial_device_path(const std::string& portName) { return resolve_port_name(portName).path; }
