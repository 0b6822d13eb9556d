#include "platform/serial_devices.h"
#include "platform/posix/serial_names.h"

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <tuple>

namespace {

// Kinds of device node that a serial port has, by the prefix of its name.
constexpr std::string_view Prefixes[] = {"ttyUSB", "ttyACM", "rfcomm", "ttyS"};

struct DeviceName {
    std::string prefix;
    unsigned long number;
    std::string name;
};

std::optional<DeviceName> serial_name(const std::string& name) {
    for (std::string_view prefix : Prefixes) {
        if (!name.starts_with(prefix) || name.size() == prefix.size() || name.size() > prefix.size() + 9) continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
        return DeviceName{std::string(prefix), std::stoul(digits), name};
    }
    return std::nullopt;
}

// The kernel makes ttyS0..ttySn whether or not a UART answers at each
// address: only a port with a device behind it, whose UART type the serial
// driver recognised, is one. The type reads "0" (unknown) for an empty slot;
// a port whose driver reports no type at all is taken to be there.
bool has_uart(const std::string& sysRoot, const std::string& name) {
    const std::string tty = sysRoot + "/class/tty/" + name;
    struct stat st {};
    if (::stat((tty + "/device").c_str(), &st) != 0) return false;
    std::ifstream typeFile(tty + "/type");
    std::string type;
    if (!(typeFile >> type)) return true;
    return type != "0" && type != "unknown";
}

bool is_folder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::vector<std::string> list_serial_devices(const std::string& devRoot, const std::string& sysRoot) {
    std::vector<DeviceName> found;
    DIR* dev = ::opendir(devRoot.c_str());
    if (!dev) return {};
    while (const dirent* entry = ::readdir(dev)) {
        auto device = serial_name(entry->d_name);
        if (!device || is_folder(devRoot + "/" + device->name)) continue;
        if (device->prefix == "ttyS" && !has_uart(sysRoot, device->name)) continue;
        found.push_back(std::move(*device));
    }
    ::closedir(dev);

    std::sort(found.begin(), found.end(), [](const DeviceName& a, const DeviceName& b) {
        return std::tie(a.prefix, a.number, a.name) < std::tie(b.prefix, b.number, b.name);
    });
    std::vector<std::string> paths;
    for (const DeviceName& device : found) paths.push_back(devRoot + "/" + device.name);
    return paths;
}

std::string port_device(const std::string& portName) { return serial_device_path(portName).value_or(portName); }
