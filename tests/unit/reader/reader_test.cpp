// The reader over a pty, feeding a recording decoder: starting, stopping,
// reconfiguring and the two messages. The same cases run against the real
// Win32 calls (under Wine, over the COM port pairs of tools/wine-run.sh);
// what needs the pty itself is in reader_posix_test.cpp.
#include "reader_support.h"
#include "wine_behaviour.h"

#include <fstream>
#include <future>

namespace {

using namespace std::chrono_literals;

// Polling cannot be watched directly, so the test looks for its traces: a byte sent, a port held,
// or a thread that has ended.
TEST_F(Reader, NewReaderIsPausedOnAClosedComOneAndPollsNothing) {
    EXPECT_TRUE(reader.Paused());
    EXPECT_FALSE(reader.CommPort.IsOpen());
    EXPECT_EQ(reader.CommPort.GetPortName(), "COM1");
    EXPECT_EQ(reader.CommPort.GetBaud(), 115200u);

    // A closed port only stores what it is given.
    reader.Reconfigure(9600, pty.SlavePath());
    // Reconfigure keeps the state it finds: on a paused reader it changes the name and rate
    // without opening the port. The test that reconfigures while reading shows the other half.
    EXPECT_TRUE(reader.Paused());
    EXPECT_FALSE(reader.CommPort.IsOpen());
    EXPECT_EQ(reader.CommPort.GetPortName(), pty.SlavePath());
    EXPECT_EQ(reader.CommPort.GetBaud(), 9600u);
    EXPECT_FALSE(pty.SlaveHeld());
    // Starting sends a carriage return, so 100 ms of silence shows that nothing was started.
    EXPECT_TRUE(pty.ReadFor(100ms).empty()) << "sent something";
    // A poll of the closed port would have ended the thread with NotOpen.
    EXPECT_FALSE(reader.Finished());
    EXPECT_TRUE(messages.empty());
}

// A start on a reader that is already running still sends its carriage return, and leaves the
// reader running without a message.
TEST_F(Reader, EveryStartSendsOneCarriageReturn) {
    StartOn(pty);
    EXPECT_FALSE(reader.Paused());
    EXPECT_TRUE(reader.CommPort.IsOpen());
    EXPECT_EQ(pty.LineRate(), 115200u);
    reader.StartReading();
    EXPECT_EQ(pty.Read(1), Bytes{0x0D});
    // The quiet spell after the first byte is what proves there was one carriage return and not
    // two.
    EXPECT_TRUE(pty.ReadFor(100ms).empty());
    EXPECT_FALSE(reader.Paused());
    EXPECT_TRUE(messages.empty());
}

// Uses 40 packets because packets() gives distinct movements only from 1 to 63; a lost, doubled or
// swapped packet then shows in the list of dx values.
TEST_F(Reader, BytesOverSeveralPollsReachTheDecoderInOrder) {
    StartOn(pty);
    const Bytes stream = packets(1, 40);
    // In pieces that each wait for the reader to take the one before, so
    // packets are split over polls at every position.
    for (std::size_t at = 0; at < stream.size();) {
        // The pieces run 1, 2, 4 and repeat every 7 bytes. As a packet has 3 bytes, the cuts drift
        // through it: they fall at 1, 3, 7, 8, 10, 14 and so on, up to 120. The minimum keeps a
        // piece from running past the end of the stream.
        const std::size_t piece = std::min<std::size_t>(1 + at % 7, stream.size() - at);
        pty.Write(Bytes(stream.begin() + std::ptrdiff_t(at), stream.begin() + std::ptrdiff_t(at + piece)));
        // Without this wait several pieces could pile up and be read in one poll, and the splits
        // would not be tested.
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
    // Only the first event blocks, until released is set; later ones find inside already true and
    // return at once, so the other nine packets pass freely after the release.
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
        // Stopping before the decoder is held would prove nothing, so the test first waits until
        // the first event is in progress.
        std::unique_lock<std::mutex> lock(m);
        ASSERT_TRUE(cv.wait_for(lock, 10s, [&] { return inside; }));
    }
    // Runs on another thread because the call is expected to block until this thread releases the
    // decoder.
    auto stopped = std::async(std::launch::async, [&] { reader.StopReading(); });
    EXPECT_EQ(stopped.wait_for(100ms), std::future_status::timeout) << "returned in the middle of a poll";
    {
        // Set under the mutex the callback waits with, so the change cannot slip in between its
        // check and its sleep.
        std::lock_guard<std::mutex> lock(m);
        released = true;
    }
    cv.notify_all();
    // Waits for StopReading to return; only then are the events complete enough to compare.
    stopped.get();
    EXPECT_EQ(movements(decoder.Events()), counting(1, 10));
    EXPECT_TRUE(reader.Paused());
    EXPECT_FALSE(reader.CommPort.IsOpen());
    EXPECT_FALSE(pty.SlaveHeld());
}

// Covers a stop before any start and a second stop after a real one. Finished stays false because
// stopping pauses the thread and does not end it, which is what allows a later start.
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

// Reconfigure on a running reader does the stop, the change and the start in one call, including
// the carriage return on the new port.
TEST_F(Reader, ReconfigureWhileReadingMovesToTheNewPortAndRate) {
    StartOn(pty);
    PtyPair other;
    reader.Reconfigure(57600, other.SlavePath());
    EXPECT_EQ(other.Read(1), Bytes{0x0D});
    EXPECT_TRUE(other.ReadFor(100ms).empty()) << "more than one carriage return";
    // StartOn already took the old port's one carriage return, so anything found here would have
    // been sent during the move.
    EXPECT_TRUE(pty.ReadFor(10ms).empty());
    EXPECT_FALSE(pty.SlaveHeld());
    EXPECT_EQ(other.SlaveHeld(), windows_or_wine(true, false, "Wine does not show who holds a COM port"));
    EXPECT_EQ(other.LineRate(), 57600u);
    EXPECT_FALSE(reader.Paused());
    other.Write(packets(5, 1));
    ASSERT_TRUE(decoder.WaitForEvents(1));
    EXPECT_EQ(decoder.Events()[0].dx, 5);
    EXPECT_TRUE(messages.empty());
}

// The new name and rate are kept even though the open failed, and the old port is not taken up
// again.
TEST_F(Reader, ReconfigureWhileReadingToAMissingPortLeavesItPaused) {
    StartOn(pty);
    reader.Reconfigure(9600, missing_port_name());
    EXPECT_EQ(messages, std::vector<std::string>{InUse});
    EXPECT_TRUE(reader.Paused());
    EXPECT_FALSE(reader.CommPort.IsOpen());
    EXPECT_EQ(reader.CommPort.GetPortName(), missing_port_name());
    EXPECT_EQ(reader.CommPort.GetBaud(), 9600u);
    EXPECT_FALSE(pty.SlaveHeld());
}

// A way to make a start fail. The lambdas of the table capture nothing, as they must to become a
// plain function pointer, and so get the reader, pty and holder as arguments.
struct FailedStart {
    const char* name;
    // Sets the reader's port up to fail; gives the message expected.
    std::string (*arrange)(TBackgroundCommThread& reader, PtyPair& pty, TCommPort& holder);
    // Why the port opens under Wine all the same, where it does.
    const char* opensUnderWine = nullptr;
};

std::ostream& operator<<(std::ostream& os, const FailedStart& c) { return os << c.name; }

// Reader is already a googletest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class ReaderStartFails : public Reader, public ::testing::WithParamInterface<FailedStart> {};

// Whatever keeps the port from opening, the reader stays paused with the
// port closed, sends nothing, and says which of its two messages fits.
TEST_P(ReaderStartFails, LeavesThePortClosedAndTheReaderPaused) {
    // Lives in the test and not in arrange, so a port it opens there is still held when the reader
    // starts.
    TCommPort holder;
    const std::string expected = GetParam().arrange(reader, pty, holder);
    const std::string name = reader.CommPort.GetPortName();
    reader.StartReading();
    // A null reason means the start has to fail everywhere. Where Wine opens the port after all,
    // the start must be a complete one, carriage return included.
    if (GetParam().opensUnderWine != nullptr && wine_differs(GetParam().opensUnderWine)) {
        EXPECT_TRUE(messages.empty());
        EXPECT_FALSE(reader.Paused());
        EXPECT_TRUE(reader.CommPort.IsOpen());
        EXPECT_EQ(pty.Read(1), Bytes{0x0D});
        return;
    }
    EXPECT_EQ(messages, std::vector<std::string>{expected});
    EXPECT_TRUE(reader.Paused());
    EXPECT_FALSE(reader.Finished());
    EXPECT_FALSE(reader.CommPort.IsOpen());
    EXPECT_TRUE(pty.ReadFor(100ms).empty());
    // Skipped when holder has the pty open, since the slave is then rightly held, and for a name
    // that is not a pty.
    if (name.starts_with("/dev/pts/") && !holder.IsOpen()) {
        EXPECT_FALSE(pty.SlaveHeld());
    }
}

// A port that is missing or held gives InUse; a rate of 0 or a plain file gives Failed.
INSTANTIATE_TEST_SUITE_P(Causes, ReaderStartFails,
                         ::testing::Values(FailedStart{"no_such_device",
                                                       [](TBackgroundCommThread& r, PtyPair&, TCommPort&) {
                                                           r.Reconfigure(115200, missing_port_name());
                                                           return InUse;
                                                       }},
                                           FailedStart{
                                               "held_by_another_port",
                                               [](TBackgroundCommThread& r, PtyPair& pty, TCommPort& holder) {
                                                   holder.SetPortName(pty.SlavePath());
                                                   holder.Open();
                                                   r.Reconfigure(115200, pty.SlavePath());
                                                   return InUse;
                                               },
                                               "Wine lets a second opener have a COM port opened without sharing"},
                                           FailedStart{"rate_the_line_refuses",
                                                       [](TBackgroundCommThread& r, PtyPair& pty, TCommPort&) {
                                                           r.Reconfigure(0, pty.SlavePath());
                                                           return Failed;
                                                       },
                                                       "Wine accepts a rate of 0"},
                                           FailedStart{"not_a_serial_line",
                                                       [](TBackgroundCommThread& r, PtyPair&, TCommPort&) {
                                                           // The temporary stream closes at the end of this
                                                           // statement, so the file is complete before the
                                                           // reader opens it. Reader::TearDown removes it.
                                                           std::ofstream(plain_file()) << "plain file";
                                                           r.Reconfigure(115200, plain_file().string());
                                                           return Failed;
                                                       }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Builds its own reader instead of using the fixture's, so that it can be destroyed inside the
// test, without a StopReading first. The decoder and pty are declared outside the inner block and
// outlive the reader's thread, which uses them.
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

}  // namespace
