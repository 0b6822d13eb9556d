// The reader on what only a pty can do: hold the line's output, and make the
// device go away (the master closed).
#include "reader_support.h"

#include <memory>
#include <termios.h>

namespace {

using namespace std::chrono_literals;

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

TEST(ReaderLifetime, DestroyingAReaderWhoseThreadEndedReturns) {
    RecordingDecoder decoder;
    PtyPair pty;
    TBackgroundCommThread reader(decoder, [](const std::string&) {});
    reader.Reconfigure(115200, pty.SlavePath());
    reader.StartReading();
    pty.CloseMaster();
    ASSERT_TRUE(reader.WaitFor(10s));
}

// Every way reading stops lets go of a button the device held down: the
// device gone (on the reader's own thread, before anyone hears of it), a
// stop, a reconfiguration and the end of the reader.
enum class StopWay { DeviceGone, StopReading, Reconfigure, Destruction };

class ReaderStops : public ::testing::TestWithParam<StopWay> {};

TEST_P(ReaderStops, LetGoOfTheHeldButton) {
    RecordingDecoder decoder;
    PtyPair pty, other;
    auto reader = std::make_unique<TBackgroundCommThread>(decoder, [](const std::string&) {});
    reader->Reconfigure(115200, pty.SlavePath());
    reader->StartReading();
    ASSERT_EQ(pty.Read(1), Bytes{0x0D});
    pty.Write({0x60, 0x00, 0x00});
    ASSERT_TRUE(decoder.WaitForEvents(1));
    switch (GetParam()) {
    case StopWay::DeviceGone:
        pty.CloseMaster();
        ASSERT_TRUE(reader->WaitFor(10s));
        break;
    case StopWay::StopReading: reader->StopReading(); break;
    case StopWay::Reconfigure: reader->Reconfigure(115200, other.SlavePath()); break;
    case StopWay::Destruction: reader.reset(); break;
    }
    const std::vector<RecordedEvent> events = decoder.Events();
    EXPECT_EQ(events,
              (std::vector<RecordedEvent>{{MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0}, {MOUSEEVENTF_LEFTUP, 0, 0, 0, 0}}));
}

INSTANTIATE_TEST_SUITE_P(Ways, ReaderStops,
                         ::testing::Values(StopWay::DeviceGone, StopWay::StopReading, StopWay::Reconfigure,
                                           StopWay::Destruction),
                         [](const auto& info) {
                             switch (info.param) {
                             case StopWay::DeviceGone: return "device_gone";
                             case StopWay::StopReading: return "stop_reading";
                             case StopWay::Reconfigure: return "reconfigure";
                             case StopWay::Destruction: return "destruction";
                             }
                             return "";
                         });

// The news of a loss reaches the owner's thread when it takes its queued
// work, never before: then the port is closed and the owner told once, with
// the port's name and the system's reason. A start since the loss makes the
// news old, and it is dropped.
class ReaderLoss : public ::testing::Test {
protected:
    void TearDown() override { TThread::RemoveQueuedEvents(&reader); }

    RecordingDecoder decoder;
    PtyPair pty;
    std::vector<TReadingLoss> losses;
    TBackgroundCommThread reader{decoder, [](const std::string&) {},
                                 [this](const TReadingLoss& loss) { losses.push_back(loss); }};

    void LoseTheDevice() {
        reader.Reconfigure(115200, pty.SlavePath());
        ASSERT_TRUE(reader.TryStartReading());
        ASSERT_EQ(pty.Read(1), Bytes{0x0D});
        pty.CloseMaster();
        ASSERT_TRUE(reader.WaitFor(10s));
    }
};

TEST_F(ReaderLoss, ClosesThePortAndTellsTheOwnerOnceOnItsThread) {
    LoseTheDevice();
    EXPECT_TRUE(losses.empty()) << "told on the reader's thread";
    EXPECT_TRUE(reader.CommPort.IsOpen());
    TThread::CheckSynchronize();
    ASSERT_EQ(losses.size(), 1u);
    EXPECT_EQ(losses[0].Port, pty.SlavePath());
    EXPECT_EQ(losses[0].Error.Code, ECommError::QueueStatusFailed);
    EXPECT_FALSE(losses[0].Reason.empty());
    EXPECT_FALSE(reader.CommPort.IsOpen());
    TThread::CheckSynchronize();
    EXPECT_EQ(losses.size(), 1u);
}

TEST_F(ReaderLoss, IsOldNewsOnceReadingStartedAgain) {
    LoseTheDevice();
    PtyPair again;
    reader.Reconfigure(115200, again.SlavePath());
    ASSERT_TRUE(reader.TryStartReading());
    ASSERT_EQ(again.Read(1), Bytes{0x0D});
    TThread::CheckSynchronize();
    EXPECT_TRUE(losses.empty());
    EXPECT_TRUE(reader.CommPort.IsOpen());
    again.Write(packets(4, 1));
    ASSERT_TRUE(decoder.WaitForEvents(1));
}

// A try tells no one of a failure and leaves the reader as it was before
// the start: paused, the port closed. The wake-up byte not taken is a
// failed try too.
TEST(ReaderTry, FailsSilentlyAndLeavesThePortClosed) {
    RecordingDecoder decoder;
    PtyPair pty;
    std::vector<std::string> messages;
    TBackgroundCommThread reader(decoder, [&](const std::string& text) { messages.push_back(text); });
    reader.Reconfigure(115200, missing_port_name());
    EXPECT_FALSE(reader.TryStartReading());
    EXPECT_TRUE(reader.Paused());
    EXPECT_FALSE(reader.CommPort.IsOpen());

    ASSERT_EQ(::tcflow(pty.SlaveFd(), TCOOFF), 0);
    reader.Reconfigure(115200, pty.SlavePath());
    EXPECT_FALSE(reader.TryStartReading());
    ::tcflow(pty.SlaveFd(), TCOON);
    EXPECT_TRUE(reader.Paused());
    EXPECT_FALSE(reader.CommPort.IsOpen());
    EXPECT_FALSE(pty.SlaveHeld());
    EXPECT_TRUE(messages.empty());
}

}  // namespace
