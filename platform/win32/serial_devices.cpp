#include "platform/serial_devices.h"

#include "platform/platform.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <tuple>

namespace {

// "COM7" gives 7; names that are not COMn sort after every numbered one.
unsigned long port_number(const std::string& name) {
    if (name.size() < 4 || name.compare(0, 3, "COM") != 0) return ULONG_MAX;
    if (name.find_first_not_of("0123456789", 3) != std::string::npos || name.size() > 12) return ULONG_MAX;
    return std::strtoul(name.c_str() + 3, nullptr, 10);
}

}  // namespace

std::vector<std::string> list_serial_devices() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    std::vector<std::string> ports;
    for (DWORD index = 0;; ++index) {
        char valueName[256];
        DWORD valueNameSize = sizeof valueName;
        char data[256];
        DWORD dataSize = sizeof data;
        DWORD type = 0;
        const LONG rc = RegEnumValueA(key, index, valueName, &valueNameSize, nullptr, &type,
                                      reinterpret_cast<BYTE*>(data), &dataSize);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        if (rc == ERROR_MORE_DATA) continue;  // far too long for a port name
        if (rc != ERROR_SUCCESS) break;
        if (type != REG_SZ) continue;
        // The stored text may or may not end with its null.
        std::string port(data, dataSize);
        port.erase(std::find(port.begin(), port.end(), '\0'), port.end());
        if (!port.empty()) ports.push_back(port);
    }
    RegCloseKey(key);

    std::sort(ports.begin(), ports.end(), [](const std::string& a, const std::string& b) {
        return std::make_tuple(port_number(a), a) < std::make_tuple(port_number(b), b);
    });
    ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
    // By the names Device Manager shows; the serial port opens COM10 and
    // above by their name in the device namespace itself.
    return ports;
}
