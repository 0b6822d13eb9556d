// Writes held up by the line (as by a device's flow control), which a pty
// lets the test do with tcflow.
#include "open_device.h"

#include <termios.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Output held up (as by a device's flow control) until the test lets it go.
class HeldOutput : public OpenDevice {
protected:
    void SetUp() override {
        OpenDevice::SetUp();
        ASSERT_EQ(::tcflow(pty.SlaveFd(), TCOOFF), 0);
    }
    void TearDown() override {
        ::tcflow(pty.SlaveFd(), TCOON);
        OpenDevice::TearDown();
    }
};

TEST_F(HeldOutput, WriteTimeoutSucceedsWithTheBytesWrittenAndSaysWhy) {
    SetTimeouts({0, 0, 0, 1, 250});
    DWORD written = 99;
    SetLastError(0);
    const auto start = Clock::now();
    EXPECT_TRUE(WriteFile(handle, "\r", 1, &written, nullptr));
    const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
    EXPECT_GE(took, 200);
    EXPECT_LT(took, 5000);
    ::tcflow(pty.SlaveFd(), TCOON);
    EXPECT_TRUE(pty.ReadFor(milliseconds(50)).empty());
}

TEST_F(HeldOutput, WriteWithoutTimeoutWaitsUntilTheLineTakesIt) {
    SetTimeouts({0, 0, 0, 0, 0});
    std::thread release([&] {
        std::this_thread::sleep_for(milliseconds(300));
        ::tcflow(pty.SlaveFd(), TCOON);
    });
    DWORD written = 0;
    const auto start = Clock::now();
    EXPECT_TRUE(WriteFile(handle, "\r", 1, &written, nullptr));
    const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
    release.join();
    EXPECT_EQ(written, 1u);
    EXPECT_GE(took, 250);
    EXPECT_EQ(pty.Read(1), Bytes{0x0D});
}

}  // namespace
