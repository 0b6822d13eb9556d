// TCommPort over a pty: its states, its error kinds, the rate rules, and
// reading and writing. The same cases run against the real Win32 calls (under
// Wine, over the COM port pairs of tools/wine-run.sh); what needs the pty
// itself is in commport_posix_test.cpp.
#include "commport_support.h"
#include "wine_behaviour.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Drives a TCommPort from one end of a PtyPair and checks the result at the other end, in the
// port's own state, or in the ECommError that raised_by catches. Plain cases set name and rate
// themselves before Open; those on the OpenPort fixture start with the port open at 115200.
// device_is_free tries a second port on the same name, which shows whether a failed Open, a Close
// or a destructor let the device go. Where Wine answers differently, wine_differs picks another
// branch or windows_or_wine another expected value.
TEST(CommPort, NewPortIsClosedComOneAt9600) {
    TCommPort port;
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.GetPortName(), "COM1");
    EXPECT_EQ(port.GetBaud(), 9600u);
}

// The kind travels as a plain number in Code and kind_of casts it back, so inserting or reordering
// enumerators would change what an error reports.
TEST(CommPort, ErrorKindsKeepTheirNumbers) {
    EXPECT_EQ(ECommError::BaudRejected, 1);
    EXPECT_EQ(ECommError::PortIsOpen, 6);
    EXPECT_EQ(ECommError::NotOpen, 7);
    EXPECT_EQ(ECommError::OpenFailed, 8);
    EXPECT_EQ(ECommError::WriteFailed, 9);
    EXPECT_EQ(ECommError::ReadFailed, 10);
    EXPECT_EQ(ECommError::CloseFailed, 11);
    EXPECT_EQ(ECommError::GetStateFailed, 14);
    EXPECT_EQ(ECommError::SetStateFailed, 15);
    EXPECT_EQ(ECommError::SetupQueuesFailed, 16);
    EXPECT_EQ(ECommError::SetTimeoutsFailed, 17);
    EXPECT_EQ(ECommError::QueueStatusFailed, 18);
}

TEST(CommPort, ClosedPortRaisesNotOpenAndTouchesNothing) {
    TCommPort port;
    std::uint8_t buffer[4] = {1, 2, 3, 4};
    EXPECT_EQ(kind_of(raised_by([&] { port.InQueueCount(); })), ECommError::NotOpen);
    EXPECT_EQ(kind_of(raised_by([&] { port.Read(buffer, 4); })), ECommError::NotOpen);
    EXPECT_EQ(kind_of(raised_by([&] { port.WriteText("\r"); })), ECommError::NotOpen);
    // A Read that finds nothing on an open port sets the first byte to zero; on a closed port it
    // must raise before it writes, so the 1 stays.
    EXPECT_EQ(buffer[0], 1);
    port.Close();
    EXPECT_FALSE(port.IsOpen());
}

TEST(CommPort, MissingDeviceIsOpenFailedWithTheSystemsReason) {
    TCommPort port;
    port.SetPortName(missing_port_name());
    const ECommError e = raised_by([&] { port.Open(); });
    EXPECT_EQ(kind_of(e), ECommError::OpenFailed);
    EXPECT_EQ(e.SystemError, ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(port.IsOpen());
    // Close after a failed Open must not raise; an exception here would fail the test.
    port.Close();
}

TEST(CommPort, DeviceHeldByAnotherPortIsOpenFailed) {
    PtyPair pty;
    TCommPort first, second;
    first.SetPortName(pty.SlavePath());
    second.SetPortName(pty.SlavePath());
    first.Open();
    if (wine_differs(SecondOpenerUnderWine)) {
        second.Open();
        EXPECT_TRUE(second.IsOpen());
        second.Close();
        return;
    }
    const ECommError e = raised_by([&] { second.Open(); });
    EXPECT_EQ(kind_of(e), ECommError::OpenFailed);
    EXPECT_EQ(e.SystemError, ERROR_ACCESS_DENIED);
    EXPECT_FALSE(second.IsOpen());
    // The same second object opens once the first lets go: its failed Open left it closed, with
    // its name kept and ready for another try.
    first.Close();
    second.Open();
    EXPECT_TRUE(second.IsOpen());
}

TEST(CommPort, NotASerialLineIsGetStateFailedAndLetGo) {
    const auto path = std::filesystem::temp_directory_path() / ("penrelay-commport-" + std::to_string(::getpid()));
    // The temporary stream closes at the end of this statement, so the test itself no longer holds
    // the file when Open runs. The file can be opened, so the failure comes one step later, as
    // GetStateFailed and not OpenFailed.
    std::ofstream(path) << "plain file";
    TCommPort port;
    port.SetPortName(path.string());
    const ECommError e = raised_by([&] { port.Open(); });
    EXPECT_EQ(kind_of(e), ECommError::GetStateFailed);
    EXPECT_EQ(e.SystemError, windows_or_wine(ERROR_INVALID_FUNCTION, ERROR_INVALID_HANDLE,
                                             "Wine refuses a serial request on a disk file as an invalid handle"))
        << "the reason, not the close after it";
    EXPECT_FALSE(port.IsOpen());
    // Share mode 0 asks for the file alone, so this call fails if the port kept its handle.
    const HANDLE again =
        CreateFileA(path.string().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(again, INVALID_HANDLE_VALUE) << "still held after the failed Open";
    CloseHandle(again);
    std::filesystem::remove(path);
}

TEST(CommPort, OpenOnAnOpenPortDoesNothingAlsoAfterARefusedRename) {
    PtyPair pty;
    TCommPort port;
    port.SetPortName(pty.SlavePath());
    port.Open();
    EXPECT_EQ(kind_of(raised_by([&] { port.SetPortName("COM2"); })), ECommError::PortIsOpen);
    EXPECT_EQ(port.GetPortName(), pty.SlavePath());
    // A second Open returns without an error and without taking the device again; the byte written
    // next shows that the first connection still works.
    port.Open();
    EXPECT_TRUE(port.IsOpen());
    port.WriteText("\r");
    EXPECT_EQ(pty.Read(1), Bytes{0x0D});
}

// SetBaud checks nothing on a closed port. The rate is first tried when Open sets the line's
// state, so the kind is SetStateFailed, while an open port answers a refused rate with
// BaudRejected.
TEST(CommPort, RateZeroIsStoredWhileClosedAndRefusedAtOpen) {
    PtyPair pty;
    TCommPort port;
    port.SetPortName(pty.SlavePath());
    port.SetBaud(0);
    EXPECT_EQ(port.GetBaud(), 0u);
    if (wine_differs("Wine accepts a rate of 0")) {
        port.Open();
        EXPECT_TRUE(port.IsOpen());
        EXPECT_EQ(port.GetBaud(), 0u);
        return;
    }
    const ECommError e = raised_by([&] { port.Open(); });
    EXPECT_EQ(kind_of(e), ECommError::SetStateFailed);
    EXPECT_EQ(e.SystemError, ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(port.IsOpen());
    // The refused rate stays stored; it does not fall back to 9600.
    EXPECT_EQ(port.GetBaud(), 0u);
    EXPECT_TRUE(device_is_free(pty.SlavePath()));
}

TEST(CommPort, RefusedRateOnAnOpenPortKeepsTheOldOne) {
    PtyPair pty;
    TCommPort port;
    port.SetPortName(pty.SlavePath());
    port.SetBaud(115200);
    port.Open();
    for (std::uint32_t refused : {0u, 12345u}) {
        if (wine_differs("Wine takes every rate: 0 reads back as 0, one that Linux cannot set as 38400")) {
            port.SetBaud(refused);
            EXPECT_EQ(port.GetBaud(), refused);
            EXPECT_EQ(pty.LineRate(), refused == 0 ? 0u : 38400u);
            EXPECT_TRUE(port.IsOpen());
            continue;
        }
        EXPECT_EQ(kind_of(raised_by([&] { port.SetBaud(refused); })), ECommError::BaudRejected);
        // Both the stored rate and the line's must still be 115200, since a port that stored the
        // new rate before the refusal would report a speed the line does not have.
        EXPECT_EQ(port.GetBaud(), 115200u);
        EXPECT_EQ(pty.LineRate(), 115200u);
        EXPECT_TRUE(port.IsOpen());
    }
    port.SetBaud(57600);
    EXPECT_EQ(port.GetBaud(), 57600u);
    EXPECT_EQ(pty.LineRate(), 57600u) << "applied at once, without closing";
    EXPECT_TRUE(port.IsOpen());
}

TEST(CommPort, NameAndRateSurviveCloseAndReopen) {
    PtyPair pty;
    TCommPort port;
    port.SetPortName(pty.SlavePath());
    port.SetBaud(19200);
    port.Open();
    port.Close();
    EXPECT_FALSE(port.IsOpen());
    EXPECT_TRUE(device_is_free(pty.SlavePath()));
    EXPECT_EQ(port.GetPortName(), pty.SlavePath());
    EXPECT_EQ(port.GetBaud(), 19200u);
    // Set while closed, the new rate only reaches the line with the next Open.
    port.SetBaud(38400);
    port.Open();
    EXPECT_EQ(pty.LineRate(), 38400u);
}

TEST(CommPort, DestroyingAnOpenPortLetsTheDeviceGo) {
    PtyPair pty;
    {
        TCommPort port;
        port.SetPortName(pty.SlavePath());
        port.Open();
        // Outside Wine this must be false: it proves that the probe notices a held device, so the
        // true after the block means the destructor released it.
        EXPECT_EQ(device_is_free(pty.SlavePath()), windows_or_wine(false, true, SecondOpenerUnderWine));
    }
    EXPECT_TRUE(device_is_free(pty.SlavePath()));
}

TEST_F(OpenPort, CarriageReturnArrivesAsOneByte) {
    port.WriteText("\r");
    EXPECT_EQ(pty.Read(1), Bytes{0x0D});
    // Waits a little longer for a second byte, such as a line feed added after the carriage
    // return.
    EXPECT_TRUE(pty.ReadFor(milliseconds(100)).empty());
}

TEST_F(OpenPort, EmptyTextWritesNothing) {
    port.WriteText("");
    EXPECT_TRUE(pty.ReadFor(milliseconds(100)).empty());
}

TEST_F(OpenPort, QueueCountsWhatArrived) {
    EXPECT_EQ(port.InQueueCount(), 0u);
    pty.Write({0x40, 0x01, 0x00});
    // The bytes may take a moment to cross, so the count is polled. The deadline turns a lost byte
    // into a failed comparison below instead of an endless loop.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (port.InQueueCount() < 3 && Clock::now() < deadline) Sleep(1);
    EXPECT_EQ(port.InQueueCount(), 3u);
}

// Of 5 bytes asked for, 3 arrive: they fill indexes 0 to 2, one zero goes to index 3, and indexes
// 4 and 5 keep the 0xEE filler.
TEST_F(OpenPort, ShortReadEndsWithAZeroByte) {
    pty.Write({0x41, 0x42, 0x43});
    std::uint8_t buffer[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(port.Read(buffer, 5), 3u);
    EXPECT_EQ(Bytes(buffer, buffer + 6), (Bytes{0x41, 0x42, 0x43, 0x00, 0xEE, 0xEE}));
}

// With all 5 bytes read there is no closing zero, so a buffer of exactly the requested size is
// enough, but its content is then not a terminated string.
TEST_F(OpenPort, FullReadWritesNothingBeyondItsBytes) {
    pty.Write({1, 2, 3, 4, 5});
    std::uint8_t buffer[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(port.Read(buffer, 5), 5u);
    EXPECT_EQ(Bytes(buffer, buffer + 6), (Bytes{1, 2, 3, 4, 5, 0xEE}));
}

TEST_F(OpenPort, ReadOfNothingTimesOutWithAZeroByte) {
    std::uint8_t buffer[5] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    const auto start = Clock::now();
    EXPECT_EQ(port.Read(buffer, 5), 0u);
    const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
    // The short read rule at a count of 0: the zero lands at index 0 and the rest is untouched.
    EXPECT_EQ(buffer[0], 0x00);
    EXPECT_EQ(buffer[1], 0xEE);
    // The lower bound leaves some slack under the time-out for timer rounding; the upper one is
    // wide so that a busy machine does not fail the case.
    EXPECT_GE(took, 200) << "255 ms time-out";
    EXPECT_LT(took, 5000);
}

}  // namespace
