// Opening devices: exclusive use, devices that are missing or are not
// serial lines.
#include "open_device.h"
#include "wine_behaviour.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(Open, SecondExclusiveOpenerIsRefusedUntilTheFirstCloses) {
    // We run as root, which passes TIOCEXCL: the refusal must come from the
    // lock on the device.
    PtyPair pty;
    const HANDLE first = open_port(pty.SlavePath());
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    SetLastError(0);
    const HANDLE meanwhile = open_port(pty.SlavePath());
    const bool refused = meanwhile == INVALID_HANDLE_VALUE;
    EXPECT_EQ(refused,
              windows_or_wine(true, false, "Wine lets a second opener have a COM port opened without sharing"));
    if (refused)
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    else
        CloseHandle(meanwhile);
    ASSERT_TRUE(CloseHandle(first));
    const HANDLE second = open_port(pty.SlavePath());
    EXPECT_NE(second, INVALID_HANDLE_VALUE) << GetLastError();
    EXPECT_TRUE(CloseHandle(second));
}

TEST(Open, MissingDeviceIsFileNotFound) {
    SetLastError(0);
    EXPECT_EQ(open_port(missing_port_name()), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// As on Win32, a file that is not a serial line opens; asking for its line
// settings is what fails.
TEST(Open, NotASerialLineFailsAtItsLineSettings) {
    const fs::path path = fs::temp_directory_path() / ("penrelay-not-a-line-" + std::to_string(::getpid()));
    std::ofstream(path) << "not a tty";
    const HANDLE h = open_port(path.string());
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
    DCB dcb{};
    SetLastError(0);
    EXPECT_FALSE(GetCommState(h, &dcb));
    EXPECT_EQ(GetLastError(), windows_or_wine(ERROR_INVALID_FUNCTION, ERROR_INVALID_HANDLE,
                                              "Wine refuses a serial request on a disk file as an invalid handle"));
    EXPECT_FALSE(SetCommState(h, &dcb));
    EXPECT_FALSE(SetupComm(h, 32768, 9216));
    EXPECT_TRUE(CloseHandle(h));
    fs::remove(path);
}

}  // namespace
