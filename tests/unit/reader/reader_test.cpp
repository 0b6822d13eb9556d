// The reader over a pty, feeding a recording decoder: starting, stopping,
// reconfiguring, the two messages, and a device that goes away.
#include "pty_pair.h"
#include "recording.h"
#include "serial/BackgroundCommThread.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <termios.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

const std::string InUse = "Error opening comm port. Port already in use?";
const std::string Failed = "Error opening comm port.";

// Packet n moves right by n (1..63), so order is visible in the events.
Bytes packets(int first, int count) {
    Bytes bytes;
    for (int n = first; n < first + count; ++n) {
        bytes.insert(bytes.end(), {0x40, std::uint8_t(n & 0x3F), 0x00});
    }
    return bytes;
}

std::vector<std::int32_t> movements(const std::vector<RecordedEvent>& events) {
    std::vector<std::int32_t> dx;
    for (const auto& e : events) dx.push_back(e.dx);
    return dx;
}

std::vector<std::int32_t> counting(int first, int count) {
    std::vector<std::int32_t> dx;
    for (int n = first; n < first + count; ++n) dx.push_back(n);
    return dx;
}

speed_t line_speed(const PtyPair& pty) {
    termios t{};
    EXPECT_EQ(::tcgetattr(pty.SlaveFd(), &t), 0);
    return cfgetospeed(&t);
}

std::filesystem::path plain_file() {
    return std::filesystem::temp_directory_path() / ("penrelay-reader-" + std::to_string(::getpid()));
}

class Reader : public ::testing::Test {
protected:
    void TearDown() override { std::filesystem::remove(plain_file()); }

    // The messages are shown on the caller's thread, as in the program.
    void Show(const std::string& text) { messages.push_back(text); }

    // Starts reading from pty, checking the carriage return arrived.
    void StartOn(PtyPair& on, std::uint32_t baud = 115200) {
        reader.Reconfigure(baud, on.SlavePath());
        reader.StartReading();
        ASSERT_EQ(on.Read(1), Bytes{0x0D});
        ASSERT_TRUE(messages.empty()) << messages.front();
    }

    RecordingDecoder decoder;
    std::vector<std::string> messages;
    PtyPair pty;
    TBackgroundCommThread reader{decoder, [this](const std::string& text) { Show(text); }};
};

TEST_F(Reader, NewReaderIsPausedOnAClosedComOneAndPollsNothing) {
    EXPECT_TRUE(reader.Paused());
    EXPECT_FALSE(reader.CommPort.IsOpen());
    EXPECT_EQ(reader.CommPort.GetPortName(), "COM1");
    EXPECT_EQ(reader.CommPort.GetBaud(), 115200u);

    // A closed port only stores what it is given.
    reader.Reconfigure(9600, pty.SlavePath());
    EXPECT_TRUE(reader.Paused());
    EXPECT_FALSE(reader.CommPort.IsOpen());
    EXPECT_EQ(reader.CommPort.GetPortName(), pty.SlavePath());
    EXPECT_EQ(reader.CommPort.GetBaud(), 9600u);
    EXPECT_FALSE(pty.SlaveHeld());
    EXPECT_TRUE(pty.ReadFor(100ms).empty()) << "sent something";
    // A poll of the closed port would have ended the thread with NotOpen.
    EXPECT_FALSE(reader.Finished());
    EXPECT_TRUE(messages.empty());
}

TEST_F(Reader, EveryStartSendsOneCarriageReturn) {
    StartOn(pty);
    EXPECT_FALSE(reader.Paused());
    EXPECT_TRUE(reader.CommPort.IsOpen());
    EXPECT_EQ(line_speed(pty), B115200);
    reader.StartReading();
    EXPECT_EQ(pty.Read(1), Bytes{0x0D});
    EXPECT_TRUE(pty.ReadFor(100ms).empty());
    EXPECT_FALSE(reader.Paused());
    EXPECT_TRUE(messages.empty());
}

TEST_F(Reader, BytesOverSeveralPollsReachTheDecoderInOrder) {
    StartOn(pty);
    const Bytes stream = packets(1, 40);
    // In pieces that each wait for the reader to take the one before, so
    // packets are split over polls at every position.
    for (std::size_t at = 0; at < stream.size();) {
        const std::size_t piece = std::min<std::size_t>(1 + at % 7, stream.size() - at);
        pty.Write(Bytes(stream.begin() + std::ptrdiff_t(at), stream.begin() + std::ptrdiff_t(at + piece)));
        ASSERT_TRUE(pty.WaitUntilTaken());
        at += piece;
    }
    ASSERT_TRUE(decoder.WaitForEvents(40));
    EXPECT_EQ(movements(decoder.Events()), counting(1, 40));
}

TEST_F(Reader, StopReadingReturnsOnlyAfterThePollUnderWayIsDecoded) {
    // Hold the decoder inside the first event of the chunk (set before the
    // reader's thread exists).
    std::mutex m;
    std::condition_variable cv;
    bool inside = false, released = false;
    decoder.onEvent = [&](const RecordedEvent&) {
        std::unique_lock<std::mutex> lock(m);
        if (inside) return;
        inside = true;
        cv.notify_all();
        cv.wait(lock, [&] { return released; });
    };
    StartOn(pty);
    pty.Write(packets(1, 10));
    {
        std::unique_lock<std::mutex> lock(m);
        ASSERT_TRUE(cv.wait_for(lock, 10s, [&] { return inside; }));
    }
    auto stopped = std::async(std::launch::async, [&] { reader.StopReading(); });
    EXPECT_EQ(stopped.wait_for(100ms), std::future_status::timeout) << "returned in the middle of a poll";
    {
        std::lock_guard<std::mutex> lock(m);
        released = true;
    }
    cv.notify_all();
    stopped.get();
    EXPECT_EQ(movements(decoder.Events()), counting(1, 10));
    EXPECT_TRUE(reader.Paused());
    EXPECT_FALSE(reader.CommPort.IsOpen());
    EXPECT_FALSE(pty.SlaveHeld());
}

TEST_F(Reader, StopReadingTwiceOrWhenPausedChangesNothing) {
    reader.StopReading();
    EXPECT_TRUE(reader.Paused());
    StartOn(pty);
    reader.StopReading();
    reader.StopReading();
    EXPECT_TRUE(reader.Paused());
    EXPECT_FALSE(reader.CommPort.IsOpen());
    EXPECT_FALSE(reader.Finished());
    // A paused reader reads nothing.
    pty.Write(packets(1, 2));
    EXPECT_FALSE(decoder.WaitForEvents(1, 100ms));
}

TEST_F(Reader, ReconfigureWhileReadingMovesToTheNewPortAndRate) {
    StartOn(pty);
    PtyPair other;
    reader.Reconfigure(57600, other.SlavePath());
    EXPECT_EQ(other.Read(1), Bytes{0x0D});
    EXPECT_TRUE(other.ReadFor(100ms).empty()) << "more than one carriage return";
    EXPECT_TRUE(pty.ReadFor(10ms).empty());
    EXPECT_FALSE(pty.SlaveHeld());
    EXPECT_TRUE(other.SlaveHeld());
    EXPECT_EQ(line_speed(other), B57600);
    EXPECT_FALSE(reader.Paused());
    other.Write(packets(5, 1));
    ASSERT_TRUE(decoder.WaitForEvents(1));
    EXPECT_EQ(decoder.Events()[0].dx, 5);
    EXPECT_TRUE(messages.empty());
}

TEST_F(Reader, ReconfigureWhileReadingToAMissingPortLeavesItPaused) {
    StartOn(pty);
    reader.Reconfigure(9600, "/dev/penrelay-no-such-port");
    EXPECT_EQ(messages, std::vector<std::string>{InUse});
    EXPECT_TRUE(reader.Paused());
    EXPECT_FALSE(reader.CommPort.IsOpen());
    EXPECT_EQ(reader.CommPort.GetPortName(), "/dev/penrelay-no-such-port");
    EXPECT_EQ(reader.CommPort.GetBaud(), 9600u);
    EXPECT_FALSE(pty.SlaveHeld());
}

struct FailedStart {
    const char* name;
    // Sets the reader's port up to fail; gives the message expected.
    std::string (*arrange)(TBackgroundCommThread& reader, PtyPair& pty, TCommPort& holder);
};

std::ostream& operator<<(std::ostream& os, const FailedStart& c) { return os << c.name; }

class ReaderStartFails : public Reader, public ::testing::WithParamInterface<FailedStart> {};

// Whatever keeps the port from opening, the reader stays paused with the
// port closed, sends nothing, and says which of its two messages fits.
TEST_P(ReaderStartFails, LeavesThePortClosedAndTheReaderPaused) {
    TCommPort holder;
    const std::string expected = GetParam().arrange(reader, pty, holder);
    const std::string name = reader.CommPort.GetPortName();
    reader.StartReading();
    EXPECT_EQ(messages, std::vector<std::string>{expected});
    EXPECT_TRUE(reader.Paused());
    EXPECT_FALSE(reader.Finished());
    EXPECT_FALSE(reader.CommPort.IsOpen());
    EXPECT_TRUE(pty.ReadFor(100ms).empty());
    if (name.starts_with("/dev/pts/") && !holder.IsOpen()) {
        EXPECT_FALSE(pty.SlaveHeld());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Causes, ReaderStartFails,
    ::testing::Values(
        FailedStart{"no_such_device",
                    [](TBackgroundCommThread& r, PtyPair&, TCommPort&) {
                        r.Reconfigure(115200, "/dev/penrelay-no-such-port");
                        return InUse;
                    }},
        FailedStart{"held_by_another_port",
                    [](TBackgroundCommThread& r, PtyPair& pty, TCommPort& holder) {
                        holder.SetPortName(pty.SlavePath());
                        holder.Open();
                        r.Reconfigure(115200, pty.SlavePath());
                        return InUse;
                    }},
        FailedStart{"rate_the_line_refuses",
                    [](TBackgroundCommThread& r, PtyPair& pty, TCommPort&) {
                        r.Reconfigure(0, pty.SlavePath());
                        return Failed;
                    }},
        FailedStart{"not_a_serial_line",
                    [](TBackgroundCommThread& r, PtyPair&, TCommPort&) {
                        std::ofstream(plain_file()) << "plain file";
                        r.Reconfigure(115200, plain_file().string());
                        return Failed;
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// The port opens but the device does not take the carriage return (its
// output held): the message comes all the same, and reading goes on.
TEST_F(Reader, CarriageReturnNotTakenIsReportedAndReadingGoesOn) {
    ASSERT_EQ(::tcflow(pty.SlaveFd(), TCOOFF), 0);
    reader.Reconfigure(115200, pty.SlavePath());
    reader.StartReading();
    ::tcflow(pty.SlaveFd(), TCOON);
    EXPECT_EQ(messages, std::vector<std::string>{Failed});
    EXPECT_FALSE(reader.Paused());
    EXPECT_TRUE(reader.CommPort.IsOpen());
    pty.Write(packets(7, 1));
    ASSERT_TRUE(decoder.WaitForEvents(1));
    EXPECT_EQ(decoder.Events()[0].dx, 7);
}

enum class Recovery { StopThenStart, Reconfigure };

class ReaderDeviceGone : public Reader, public ::testing::WithParamInterface<Recovery> {};

// The device goes away while reading: the reader's thread ends, the process
// goes on, and reading resumes on a device plugged in again.
TEST_P(ReaderDeviceGone, EndsTheThreadAndALaterStartReadsAgain) {
    StartOn(pty);
    pty.Write(packets(1, 1));
    ASSERT_TRUE(decoder.WaitForEvents(1));
    pty.CloseMaster();
    ASSERT_TRUE(reader.WaitFor(10s)) << "the thread did not end";
    EXPECT_TRUE(reader.Finished());
    ASSERT_TRUE(reader.FatalException());
    try {
        std::rethrow_exception(reader.FatalException());
    } catch (const ECommError& e) {
        EXPECT_EQ(e.Code, ECommError::QueueStatusFailed);
    }
    EXPECT_TRUE(reader.CommPort.IsOpen()) << "the port stays open until stopped";
    EXPECT_TRUE(messages.empty());

    PtyPair again;
    if (GetParam() == Recovery::StopThenStart) {
        reader.StopReading();
        EXPECT_FALSE(reader.CommPort.IsOpen());
        reader.CommPort.SetPortName(again.SlavePath());
        reader.StartReading();
    } else {
        reader.Reconfigure(115200, again.SlavePath());
    }
    EXPECT_EQ(again.Read(1), Bytes{0x0D});
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(reader.Finished());
    again.Write(packets(2, 1));
    ASSERT_TRUE(decoder.WaitForEvents(2));
    EXPECT_EQ(movements(decoder.Events()), counting(1, 2));
}

INSTANTIATE_TEST_SUITE_P(Ways, ReaderDeviceGone, ::testing::Values(Recovery::StopThenStart, Recovery::Reconfigure),
                         [](const auto& info) {
                             return info.param == Recovery::StopThenStart ? "stop_then_start" : "reconfigure";
                         });

TEST(ReaderLifetime, DestroyingARunningReaderEndsItAndLetsThePortGo) {
    RecordingDecoder decoder;
    PtyPair pty;
    {
        TBackgroundCommThread reader(decoder, [](const std::string&) {});
        reader.Reconfigure(115200, pty.SlavePath());
        reader.StartReading();
        ASSERT_EQ(pty.Read(1), Bytes{0x0D});
        pty.Write(packets(1, 3));
        ASSERT_TRUE(decoder.WaitForEvents(3));
    }
    EXPECT_FALSE(pty.SlaveHeld());
}

TEST(ReaderLifetime, DestroyingAReaderWhoseThreadEndedReturns) {
    RecordingDecoder decoder;
    PtyPair pty;
    TBackgroundCommThread reader(decoder, [](const std::string&) {});
    reader.Reconfigure(115200, pty.SlavePath());
    reader.StartReading();
    pty.CloseMaster();
    ASSERT_TRUE(reader.WaitFor(10s));
}

}  // namespace
