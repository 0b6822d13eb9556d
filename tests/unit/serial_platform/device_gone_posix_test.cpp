// A device that goes away: the test closes the pty's master.
#include "open_device.h"

namespace {

TEST_F(OpenDevice, DeviceThatWentAwayFailsEveryCall) {
    pty.CloseMaster();
    DWORD count = 0;
    char byte = 0;
    SetLastError(0);
    EXPECT_FALSE(ClearCommError(handle, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
    SetTimeouts({15, 1, 250, 1, 250});
    SetLastError(0);
    EXPECT_FALSE(ReadFile(handle, &byte, 1, &count, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
    EXPECT_FALSE(WriteFile(handle, "\r", 1, &count, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
}

}  // namespace
