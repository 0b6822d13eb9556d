// COM10 and above open by their name in the device namespace, in any letter
// case; every other name reaches the system as it was written. Both
// spellings of a port are the same port.
#include "platform/port_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds written port names to in_device_namespace_from_com10 and pairs of names to same_port_name,
// and compares each answer with the one stated in its table row. Both functions get plain strings
// and the rows open no port, so the tests need no serial hardware.
struct DeviceNameCase {
    const char* written;
    const char* opened;
};

class DeviceName : public ::testing::TestWithParam<DeviceNameCase> {};

TEST_P(DeviceName, IsTheSpellingWindowsOpens) {
    EXPECT_EQ(in_device_namespace_from_com10(GetParam().written), GetParam().opened);
}

// The number decides, not the length of the name: COM9 stays while COM10 gains the prefix, and
// COM010 gains it with its zero kept. COM1x and "COM 12" stay because more than digits follows
// COM. A name that already has the prefix must not get a second one.
INSTANTIATE_TEST_SUITE_P(Names, DeviceName,
                         ::testing::Values(DeviceNameCase{"COM12", "\\\\.\\COM12"},
                                           DeviceNameCase{"com12", "\\\\.\\com12"},
                                           DeviceNameCase{"Com10", "\\\\.\\Com10"},
                                           DeviceNameCase{"COM010", "\\\\.\\COM010"}, DeviceNameCase{"COM9", "COM9"},
                                           DeviceNameCase{"COM1", "COM1"}, DeviceNameCase{"COM", "COM"},
                                           DeviceNameCase{"COM1x", "COM1x"}, DeviceNameCase{"COM 12", "COM 12"},
                                           DeviceNameCase{"\\\\.\\COM12", "\\\\.\\COM12"},
                                           DeviceNameCase{"/dev/ttyUSB10", "/dev/ttyUSB10"}, DeviceNameCase{"", ""}));

struct SameCase {
    const char* a;
    const char* b;
    bool same;
};

class SamePort : public ::testing::TestWithParam<SameCase> {};

TEST_P(SamePort, IgnoresCaseAndTheDeviceNamespace) {
    EXPECT_EQ(same_port_name(GetParam().a, GetParam().b), GetParam().same);
    EXPECT_EQ(same_port_name(GetParam().b, GetParam().a), GetParam().same);
}

// A bare prefix and an empty name are not the same port, though both are empty once the prefix is
// taken off.
INSTANTIATE_TEST_SUITE_P(Pairs, SamePort,
                         ::testing::Values(SameCase{"COM12", "\\\\.\\COM12", true},
                                           SameCase{"com12", "\\\\.\\COM12", true}, SameCase{"COM3", "COM3", true},
                                           SameCase{"COM3", "COM13", false}, SameCase{"\\\\.\\", "", false},
                                           SameCase{"/dev/ttyS0", "COM1", false}));

}  // namespace
