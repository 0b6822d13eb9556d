// The serial devices of a system, from trees of real files laid out as /dev
// and /sys are, and from this machine's own /dev and /sys.
#include "platform/serial_devices.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// A built-in port as /sys shows it: with a device behind it or not, and the
// UART type its driver found (nullptr: the driver reports none).
struct BuiltInPort {
    const char* name;
    bool device;
    const char* type;
};

struct DeviceTree {
    const char* name;
    std::vector<std::string> devEntries;  // files in dev/; a trailing '/' makes a folder
    std::vector<BuiltInPort> builtIn;     // in sys/class/tty/
    std::vector<std::string> expected;    // names under dev/
};

std::ostream& operator<<(std::ostream& os, const DeviceTree& t) { return os << t.name; }

class SerialDevices : public ::testing::TestWithParam<DeviceTree> {
protected:
    void SetUp() override {
        const DeviceTree& t = GetParam();
        fs::create_directories(dev);
        for (const std::string& entry : t.devEntries) {
            if (entry.ends_with('/'))
                fs::create_directories(dev + "/" + entry);
            else
                write_text_file(dev + "/" + entry, "");
        }
        for (const BuiltInPort& port : t.builtIn) {
            const std::string tty = sys + "/class/tty/" + port.name;
            fs::create_directories(tty);
            if (port.device) fs::create_directories(tty + "/device");
            if (port.type) write_text_file(tty + "/type", std::string(port.type) + "\n");
        }
    }
    TempFolder folder;
    std::string dev = folder.file("dev");
    std::string sys = folder.file("sys");
};

TEST_P(SerialDevices, ListsThePortsPresentSorted) {
    std::vector<std::string> expected;
    for (const std::string& name : GetParam().expected) expected.push_back(dev + "/" + name);
    EXPECT_EQ(list_serial_devices(dev, sys), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Trees, SerialDevices,
    ::testing::Values(
        DeviceTree{"nothing", {}, {}, {}},
        DeviceTree{"usb_acm_and_bluetooth",
                   {"ttyUSB1", "rfcomm0", "ttyACM0", "ttyUSB0", "tty0", "tty1", "console", "null"},
                   {},
                   {"rfcomm0", "ttyACM0", "ttyUSB0", "ttyUSB1"}},
        DeviceTree{"numbers_by_value", {"ttyUSB10", "ttyUSB2", "ttyUSB1"}, {}, {"ttyUSB1", "ttyUSB2", "ttyUSB10"}},
        DeviceTree{"built_in_only_with_a_uart",
                   {"ttyS0", "ttyS1", "ttyS2", "ttyS3", "ttyS4"},
                   {{"ttyS0", true, "4"}, {"ttyS1", true, "0"}, {"ttyS2", false, "4"}, {"ttyS3", true, "unknown"}},
                   {"ttyS0"}},
        DeviceTree{"built_in_without_a_type_is_taken", {"ttyS0"}, {{"ttyS0", true, nullptr}}, {"ttyS0"}},
        DeviceTree{"built_in_known_to_sys_but_not_in_dev", {"ttyUSB0"}, {{"ttyS0", true, "4"}}, {"ttyUSB0"}},
        DeviceTree{"names_that_only_look_alike",
                   {"ttyUSB", "ttyUSBx", "ttyS0a", "ttyACM-1", "rfcomm", "ttySAC0", "ttyAMA0", "serial/", "ttyUSB3/"},
                   {},
                   {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SerialDevicesRoots, MissingDevFolderGivesNone) {
    TempFolder folder;
    EXPECT_TRUE(list_serial_devices(folder.file("none"), folder.file("none")).empty());
}

// This machine's own devices: whatever they are, each is a character device
// in /dev, and the list comes sorted as described.
TEST(SerialDevicesOfThisMachine, AreCharacterDevicesInDev) {
    const std::vector<std::string> devices = list_serial_devices();
    if (devices.empty()) GTEST_SKIP() << "this machine has no serial device to look at";
    for (const std::string& path : devices) {
        EXPECT_TRUE(path.starts_with("/dev/")) << path;
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        EXPECT_TRUE(S_ISCHR(st.st_mode)) << path;
    }
    EXPECT_EQ(list_serial_devices("/dev", "/sys"), devices);
}

}  // namespace
