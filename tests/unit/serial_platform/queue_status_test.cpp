// ClearCommError: bytes waiting, line errors, and a device that goes away.
#include "open_device.h"

#include <cstdlib>

namespace {

bool wait_for_waiting(HANDLE handle, DWORD count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    COMSTAT stat{};
    while (std::chrono::steady_clock::now() < deadline) {
        if (!ClearCommError(handle, nullptr, &stat)) return false;
        if (stat.cbInQue >= count) return stat.cbInQue == count;
        Sleep(1);
    }
    return false;
}

TEST_F(OpenDevice, CountsTheBytesWaitingWithoutTakingThem) {
    DWORD errors = 99;
    COMSTAT stat{};  // named: Win32's COMSTAT starts with flag bits
    stat.cbInQue = 99;
    stat.cbOutQue = 99;
    ASSERT_TRUE(ClearCommError(handle, &errors, &stat));
    EXPECT_EQ(stat.cbInQue, 0u);
    EXPECT_EQ(errors, 0u) << "a pty keeps no error counters, which is not an error";

    pty.Write({0x40, 0x0D, 0x11, 0x13, 0x0A});
    EXPECT_TRUE(wait_for_waiting(handle, 5));
    SetTimeouts({MAXDWORD, 0, 0, 0, 0});
    Bytes got(5);
    DWORD count = 0;
    ASSERT_TRUE(ReadFile(handle, got.data(), 5, &count, nullptr));
    EXPECT_EQ(got, (Bytes{0x40, 0x0D, 0x11, 0x13, 0x0A}));
    ASSERT_TRUE(ClearCommError(handle, nullptr, &stat));
    EXPECT_EQ(stat.cbInQue, 0u);
}

// Line errors need a UART with error counters; no pty has them. Point
// PENRELAY_TEST_UART at a real serial port to run this.
TEST(LineErrors, QuietLineReportsNoneOnARealUart) {
    const char* uart = std::getenv("PENRELAY_TEST_UART");
    if (uart == nullptr || uart[0] == '\0')
        GTEST_SKIP() << "needs a serial port with error counters: set PENRELAY_TEST_UART";
    const HANDLE h = open_port(uart);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
    DWORD errors = 99;
    COMSTAT stat{};
    EXPECT_TRUE(ClearCommError(h, &errors, &stat));
    EXPECT_EQ(errors, 0u);
    EXPECT_TRUE(CloseHandle(h));
}

}  // namespace
