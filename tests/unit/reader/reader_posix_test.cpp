// The reader on what only a pty can do: hold the line's output, and make the
// device go away (the master closed).
#include "reader_support.h"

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

}  // namespace
