// Opening devices: exclusive use, devices that are missing or are not
// serial lines.
#include "open_device.h"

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
    EXPECT_EQ(open_port(pty.SlavePath()), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    ASSERT_TRUE(CloseHandle(first));
    const HANDLE second = open_port(pty.SlavePath());
    EXPECT_NE(second, INVALID_HANDLE_VALUE) << GetLastError();
    EXPECT_TRUE(CloseHandle(second));
}

TEST(Open, MissingDeviceIsFileNotFound) {
    SetLastError(0);
    EXPECT_EQ(open_port("/dev/penrelay-no-such-device"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(Open, OpensOnlyWhatExists) {
    const fs::path path = fs::temp_directory_path() / ("penrelay-open-" + std::to_string(::getpid()));
    for (DWORD disposition : {DWORD(1) /* CREATE_NEW */, DWORD(2) /* CREATE_ALWAYS */, DWORD(4) /* OPEN_ALWAYS */}) {
        SetLastError(0);
        EXPECT_EQ(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, disposition, 0, nullptr),
                  INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    EXPECT_FALSE(fs::exists(path));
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
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
    EXPECT_FALSE(SetCommState(h, &dcb));
    EXPECT_FALSE(SetupComm(h, 32768, 9216));
    EXPECT_TRUE(CloseHandle(h));
    fs::remove(path);
}

}  // namespace
