// TCommPort on what only a pty shows: the line's termios settings, output
// held by the line, and a device that goes away (the master closed).
#include "commport_support.h"

#include <chrono>
#include <termios.h>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

speed_t line_speed(const PtyPair& pty) {
    termios t{};
    EXPECT_EQ(::tcgetattr(pty.SlaveFd(), &t), 0);
    return cfgetospeed(&t);
}

TEST(CommPort, OpenConfiguresTheLineAndKeepsTheRateSetBefore) {
    PtyPair pty;  // a pty comes up at 38400
    TCommPort port;
    port.SetPortName(pty.SlavePath());
    port.Open();
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(port.GetBaud(), 9600u);
    EXPECT_EQ(line_speed(pty), B9600);
    termios t{};
    ::tcgetattr(pty.SlaveFd(), &t);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
}

// The port gives the line back as it found it: a terminal named as the port
// must echo and edit lines again once the program has let go of it.
TEST(CommPort, CloseLeavesTheLineAsOpenFoundIt) {
    PtyPair pty;
    termios found{};
    ASSERT_EQ(::tcgetattr(pty.SlaveFd(), &found), 0);
    TCommPort port;
    port.SetPortName(pty.SlavePath());
    port.SetBaud(57600);
    port.Open();
    port.SetBaud(115200);
    port.Close();
    termios left{};
    ASSERT_EQ(::tcgetattr(pty.SlaveFd(), &left), 0);
    EXPECT_EQ(cfgetospeed(&left), cfgetospeed(&found));
    EXPECT_EQ(left.c_lflag, found.c_lflag);
    EXPECT_EQ(left.c_iflag, found.c_iflag);
    EXPECT_EQ(left.c_oflag, found.c_oflag);
    EXPECT_EQ(left.c_cflag, found.c_cflag);
}

// A write the time-out cuts short did not reach the device: a failure.
TEST_F(OpenPort, WriteCutShortByTheTimeoutIsWriteFailed) {
    ASSERT_EQ(::tcflow(pty.SlaveFd(), TCOOFF), 0);
    const auto start = Clock::now();
    const ECommError e = raised_by([&] { port.WriteText("\r"); });
    const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
    ::tcflow(pty.SlaveFd(), TCOON);
    EXPECT_EQ(kind_of(e), ECommError::WriteFailed);
    EXPECT_EQ(e.SystemError, ERROR_TIMEOUT);
    EXPECT_GE(took, 200);
    EXPECT_LT(took, 5000);
    EXPECT_TRUE(port.IsOpen());
}

TEST_F(OpenPort, DeviceGoneIsQueueStatusAndReadFailed) {
    pty.CloseMaster();
    std::uint8_t buffer[3];
    EXPECT_EQ(kind_of(raised_by([&] { port.InQueueCount(); })), ECommError::QueueStatusFailed);
    EXPECT_EQ(kind_of(raised_by([&] { port.Read(buffer, 3); })), ECommError::ReadFailed);
    EXPECT_EQ(kind_of(raised_by([&] { port.WriteText("\r"); })), ECommError::WriteFailed);
    EXPECT_TRUE(port.IsOpen());
    port.Close();
    EXPECT_FALSE(port.IsOpen());
}

// The errno behind each failure, in the system's words: the Win32 code alone
// would not tell a busy device from a forbidden one.
TEST(CommPort, FailuresCarryTheSystemsOwnReason) {
    PtyPair pty;
    TCommPort held, missing, second, notALine;
    held.SetPortName(pty.SlavePath());
    held.Open();
    missing.SetPortName(missing_port_name());
    second.SetPortName(pty.SlavePath());
    // A device but no line; one that no other test opens as a port, since
    // an open port holds a lock on its device (the trace tool's tests take
    // /dev/null).
    notALine.SetPortName("/dev/zero");
    const struct {
        const char* name;
        TCommPort& port;
        DWORD code;
        const char* reason;
    } cases[] = {
        {"missing", missing, ERROR_FILE_NOT_FOUND, "No such file or directory"},
        {"held", second, ERROR_ACCESS_DENIED, "Device or resource busy"},
        {"not_a_line", notALine, ERROR_INVALID_FUNCTION, "Inappropriate ioctl for device"},
    };
    for (const auto& c : cases) {
        const ECommError e = raised_by([&] { c.port.Open(); });
        EXPECT_EQ(e.SystemError, c.code) << c.name;
        EXPECT_EQ(e.SystemReason, c.reason) << c.name;
    }
}

}  // namespace
