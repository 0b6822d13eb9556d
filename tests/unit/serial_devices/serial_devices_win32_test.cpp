// The serial ports Windows has mapped, from the registry. The tests' Wine
// prefix maps COM1..COM16 (tools/wine-run.sh); on Windows the machine's own
// ports are listed and only their order can be checked.
#include "platform/serial_devices.h"
#include "wine_behaviour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

unsigned long number_of(const std::string& port) { return std::strtoul(port.c_str() + 3, nullptr, 10); }

TEST(SerialDevices, ComNamesInTheOrderOfTheirNumbers) {
    const std::vector<std::string> ports = list_serial_devices();
    // Every port by the name Device Manager shows, COM10 and above too (the
    // port opens those in the device namespace itself), never "\\.\COM10".
    for (const std::string& port : ports) {
        EXPECT_EQ(port.rfind("COM", 0), 0u) << port;
        EXPECT_EQ(port.find('\\'), std::string::npos) << port;
    }
    EXPECT_TRUE(std::is_sorted(ports.begin(), ports.end(),
                               [](const std::string& a, const std::string& b) { return number_of(a) < number_of(b); }));
    EXPECT_EQ(std::adjacent_find(ports.begin(), ports.end()), ports.end()) << "a port is listed twice";
}

TEST(SerialDevices, UnderWineThePortsOfThePrefix) {
    if (!running_under_wine()) GTEST_SKIP() << "the ports of a Windows machine are its own; only Wine's are known";
    // Wine may add ports of its own after these, for the host's /dev/ttyS*.
    std::vector<std::string> mapped;
    for (int n = 1; n <= 16; ++n) mapped.push_back("COM" + std::to_string(n));
    std::vector<std::string> ports = list_serial_devices();
    ASSERT_GE(ports.size(), mapped.size());
    ports.resize(mapped.size());
    EXPECT_EQ(ports, mapped);
}

}  // namespace
