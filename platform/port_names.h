// The two spellings of a COM port name: "COM12" as Device Manager shows it,
// and "\\.\COM12" in the device namespace, the only name by which Windows
// opens a port numbered 10 or more. Plain text rules; the POSIX layer takes
// both spellings too.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::string_view DeviceNamespace = "\\\\.\\";

// ASCII letters only: port names are ASCII, whatever the locale.
inline bool same_letters_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// The name without a leading "\\.\".
inline std::string_view port_name_without_namespace(std::string_view name) {
    if (name.size() > DeviceNamespace.size() && name.substr(0, DeviceNamespace.size()) == DeviceNamespace)
        name.remove_prefix(DeviceNamespace.size());
    return name;
}

// The number of a "COMn" name in any letter case, 0 for any other name.
inline unsigned long com_port_number(std::string_view name) {
    if (name.size() < 4 || name.size() > 12 || !same_letters_ignoring_case(name.substr(0, 3), "com")) return 0;
    unsigned long number = 0;
    for (char c : name.substr(3)) {
        if (c < '0' || c > '9') return 0;
        number = number * 10 + static_cast<unsigned long>(c - '0');
    }
    return number;
}

// A COMn name from COM10 on, in any letter case, in the device namespace;
// any other name as it stands.
inline std::string in_device_namespace_from_com10(const std::string& name) {
    if (com_port_number(name) >= 10) return std::string(DeviceNamespace) + name;
    return name;
}

// The name the system is to open: on Windows as above, the only way it
// opens COM10 and above; elsewhere as it stands, since the POSIX layer reads
// both spellings itself (and names the port as the user wrote it).
inline std::string port_device_name(const std::string& name) {
#if defined(_WIN32)
    return in_device_namespace_from_com10(name);
#else
    return name;
#endif
}

// Whether two names stand for the same port: equal but for the letter case
// and a leading "\\.\".
inline bool same_port_name(std::string_view a, std::string_view b) {
    return same_letters_ignoring_case(port_name_without_namespace(a), port_name_without_namespace(b));
}
