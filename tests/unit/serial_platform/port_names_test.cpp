// Port names: device paths, COMn, and COMn pointed elsewhere by the
// environment.
#include "open_device.h"
#include "platform/posix/serial_names.h"

#include <cstdlib>
#include <optional>

namespace {

struct NameCase {
    const char* name;
    // Holds std::nullopt where the name must yield no path at all.
    std::optional<std::string> path;
};

// The quotes keep the empty name and the trailing space of "COM1 " visible in a failure.
std::ostream& operator<<(std::ostream& os, const NameCase& c) { return os << '"' << c.name << '"'; }

class PortName : public ::testing::TestWithParam<NameCase> {};

// Clears the overrides first, because a value left in the tester's environment would replace the
// /dev/ttyS path expected for COM1 or COM12.
TEST_P(PortName, NamesItsDevice) {
    ::unsetenv("PENRELAY_COM1");
    ::unsetenv("PENRELAY_COM12");
    EXPECT_EQ(serial_device_path(GetParam().name), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(Names, PortName,
                         ::testing::Values(NameCase{"COM1", "/dev/ttyS0"}, NameCase{"com1", "/dev/ttyS0"},
                                           NameCase{"cOm12", "/dev/ttyS11"}, NameCase{"\\\\.\\COM12", "/dev/ttyS11"},
                                           NameCase{"COM256", "/dev/ttyS255"}, NameCase{"/dev/ttyUSB0", "/dev/ttyUSB0"},
                                           NameCase{"./relative/COM1", "./relative/COM1"},
                                           NameCase{"COM0", std::nullopt}, NameCase{"COM01", std::nullopt},
                                           NameCase{"COM257", std::nullopt}, NameCase{"COM", std::nullopt},
                                           NameCase{"COM1 ", std::nullopt}, NameCase{"COMx", std::nullopt},
                                           NameCase{"LPT1", std::nullopt}, NameCase{"ttyS0", std::nullopt},
                                           NameCase{"\\\\.\\ttyS0", std::nullopt}, NameCase{"", std::nullopt}));

TEST(PortNameEnvironment, ChoosesTheDeviceForItsPortOnly) {
    ::setenv("PENRELAY_COM3", "/dev/ttyACM0", 1);
    EXPECT_EQ(serial_device_path("com3"), "/dev/ttyACM0");
    EXPECT_EQ(serial_device_path("COM4"), "/dev/ttyS3");
    ::setenv("PENRELAY_COM3", "", 1);
    // An empty value counts as unset, so COM3 falls back to its numbered device.
    EXPECT_EQ(serial_device_path("COM3"), "/dev/ttyS2");
    ::unsetenv("PENRELAY_COM3");
}

TEST(PortNameEnvironment, OpensTheChosenDevice) {
    PtyPair pty;
    ::setenv("PENRELAY_COM7", pty.SlavePath().c_str(), 1);
    for (const char* name : {"COM7", "\\\\.\\com7"}) {
        const HANDLE h = open_port(name);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << name << ": " << GetLastError();
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(h, "x", 1, &written, nullptr));
        EXPECT_TRUE(CloseHandle(h));
        // The byte arriving here proves that the handle reached the pty and not /dev/ttyS6, COM7's
        // usual device.
        EXPECT_EQ(pty.Read(1), Bytes{'x'}) << name;
    }
    ::unsetenv("PENRELAY_COM7");
}

TEST(PortNameOpen, NameOfNoDeviceIsFileNotFound) {
    for (const char* name : {"COM0", "ttyS0", ""}) {
        // Reset on each pass, so that the error of the previous name cannot satisfy the check
        // below.
        SetLastError(0);
        EXPECT_EQ(open_port(name), INVALID_HANDLE_VALUE) << name;
        EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND) << name;
    }
}

}  // namespace
