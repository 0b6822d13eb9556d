// The program on a real UART, the guest's /dev/ttyS1, whose far end the
// host plays: the line set to the configured rate and 8N1 while the program
// reads, put back as it was found when it ends, and the packets decoded
// exactly, read back from the virtual pointer.
#include <gtest/gtest.h>

#include "device_line.h"
#include "evdev_device.h"
#include "child_process.h"
#include "injector.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

struct Line {
    speed_t speed;
    tcflag_t iflag, oflag, cflag, lflag;
    bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Line& l) {
    return os << "speed " << l.speed << std::hex << " iflag " << l.iflag << " oflag " << l.oflag << " cflag " << l.cflag
              << " lflag " << l.lflag << std::dec;
}

// The line as a second opener of the port sees it.
std::optional<Line> line_of(const char* port) {
    const int fd = ::open(port, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    termios t{};
    const bool read = ::tcgetattr(fd, &t) == 0;
    ::close(fd);
    if (!read) return std::nullopt;
    return Line{::cfgetospeed(&t), t.c_iflag, t.c_oflag, t.c_cflag, t.c_lflag};
}

// Sets the line as another program would have left it: 9600 baud, seven
// data bits with even parity and two stop bits, canonical input with echo.
bool leave_line_cooked(const char* port) {
    const int fd = ::open(port, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    termios t{};
    ::tcgetattr(fd, &t);
    t.c_iflag = ICRNL | IXON;
    t.c_oflag = OPOST | ONLCR;
    t.c_cflag = (t.c_cflag & ~(CSIZE | PARODD)) | CS7 | PARENB | CSTOPB | CREAD | CLOCAL;
    t.c_lflag = ICANON | ECHO | ISIG;
    ::cfsetspeed(&t, B9600);
    const bool set = ::tcsetattr(fd, TCSANOW, &t) == 0;
    ::close(fd);
    return set;
}

struct Rate {
    unsigned baud;
    speed_t speed;
};

DeviceLine& line() {
    static DeviceLine device_line;
    return device_line;
}

class Uart : public ::testing::TestWithParam<Rate> {};

TEST_P(Uart, LineSetWhileReadingPutBackAfterAndPacketsDecodedExactly) {
    ASSERT_TRUE(leave_line_cooked(GuestDevicePort));
    const std::optional<Line> before = line_of(GuestDevicePort);
    ASSERT_TRUE(before);
    ASSERT_TRUE(wait_until_no_device_named(VirtualPointerName, 30s));

    InjectorOptions options;
    options.port = GuestDevicePort;
    options.baud = GetParam().baud;
    options.scale = 3;
    RunningInjector program(options);
    std::optional<EvdevDevice> pointer = EvdevDevice::wait_for(VirtualPointerName, 60s);
    ASSERT_TRUE(pointer) << program.output();
    std::string why;
    ASSERT_TRUE(line().await(0x0D, 60s, why)) << why << "\n" << program.output();

    const std::optional<Line> reading = line_of(GuestDevicePort);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->speed, GetParam().speed);
    EXPECT_EQ(reading->cflag & (CSIZE | PARENB | CSTOPB), static_cast<tcflag_t>(CS8));
    EXPECT_EQ(reading->lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(reading->iflag & (ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP), 0u);
    EXPECT_EQ(reading->oflag & OPOST, 0u);

    // Motion, both buttons, a stroke and its end, split over two writes so
    // that one packet is cut between them.
    ASSERT_TRUE(line().send({0x40, 0x05, 0x07, 0x60, 0x00}));
    ASSERT_TRUE(line().send({0x00, 0x63, 0x3F, 0x00, 0x7C, 0x00, 0x3F, 0x40, 0x00, 0x00}));
    const std::vector<InputEvent> expected = {
        rel_x(15), rel_y(21),          syn(), button_left(true),  syn(), rel_x(-3),           syn(), rel_y(-3),
        syn(),     button_right(true), syn(), button_left(false), syn(), button_right(false), syn()};
    EXPECT_EQ(describe(pointer->read(expected.size(), 30s)), describe(expected)) << program.output();

    const auto exit = program.stop(30s);
    ASSERT_TRUE(exit) << program.output();
    EXPECT_EQ(*exit, ChildExit{0}) << program.output();
    EXPECT_EQ(line_of(GuestDevicePort), before);
}

INSTANTIATE_TEST_SUITE_P(Rates, Uart, ::testing::Values(Rate{1200, B1200}, Rate{115200, B115200}),
                         [](const auto& info) { return std::to_string(info.param.baud); });

// The program reading the UART at 1200 baud, its pen down.
struct PenDown {
    std::unique_ptr<RunningInjector> program;
    std::optional<EvdevDevice> pointer;
};

void put_pen_down(PenDown& p) {
    ASSERT_TRUE(line().reconnect());
    ASSERT_TRUE(wait_until_no_device_named(VirtualPointerName, 30s));
    InjectorOptions options;
    options.port = GuestDevicePort;
    options.scale = 3;
    p.program = std::make_unique<RunningInjector>(options);
    p.pointer = EvdevDevice::wait_for(VirtualPointerName, 60s);
    ASSERT_TRUE(p.pointer) << p.program->output();
    std::string why;
    ASSERT_TRUE(line().await(0x0D, 60s, why)) << why << "\n" << p.program->output();
    ASSERT_TRUE(line().send({0x60, 0x00, 0x00}));
    ASSERT_EQ(describe(p.pointer->read(2, 30s)), describe({button_left(true), syn()})) << p.program->output();
}

// A UART has no word for a far end that goes: with no modem lines the
// kernel sees a quiet line. The program reads on, holding the port, and
// the device's next packet, once it is back, goes on from its last.
TEST(UartLost, TheHostsEndClosedAndOpenedAgainIsAQuietLine) {
    PenDown p;
    ASSERT_NO_FATAL_FAILURE(put_pen_down(p));
    ASSERT_TRUE(line().hang_up());
    EXPECT_EQ(describe(p.pointer->read_for(1s)), describe(std::vector<InputEvent>{})) << p.program->output();
    ASSERT_TRUE(line().reconnect());
    ASSERT_TRUE(line().send({0x40, 0x05, 0x00}));
    EXPECT_EQ(describe(p.pointer->read(4, 30s)), describe({rel_x(15), syn(), button_left(false), syn()}))
        << p.program->output();
    EXPECT_EQ(line().ask("received"), "ok") << "the port was opened again";
    EXPECT_TRUE(p.program->stop(30s)) << p.program->output();
}

// The UART itself goes (a card, an adapter taken out): the program lets go
// of the button at once, tries the port every second, and when the UART is
// back at its name reads it again as it started, with a carriage return.
// The pen was down at the loss; its lifting presses nothing, so only the
// motion comes.
TEST(UartLost, TheUartTakenAwayWithThePenDownAndPutBack) {
    PenDown p;
    ASSERT_NO_FATAL_FAILURE(put_pen_down(p));
    ASSERT_EQ(line().ask("unplug"), "ok");
    EXPECT_EQ(describe(p.pointer->read(2, 30s)), describe({button_left(false), syn()})) << p.program->output();
    EXPECT_EQ(p.pointer->keys_down(), std::vector<unsigned>{});
    EXPECT_TRUE(p.program->process().running()) << p.program->output();
    ASSERT_EQ(line().ask("plug"), "ok");
    std::string why;
    ASSERT_TRUE(line().await(0x0D, 60s, why)) << why << "\n" << p.program->output();
    ASSERT_TRUE(line().send({0x40, 0x05, 0x00}));
    EXPECT_EQ(describe(p.pointer->read(2, 30s)), describe({rel_x(15), syn()})) << p.program->output();
    EXPECT_EQ(describe(p.pointer->read_for(300ms)), describe(std::vector<InputEvent>{}));
    EXPECT_TRUE(p.program->stop(30s)) << p.program->output();
}

// The serial layer's own test of line errors, which needs the error
// counters that only a real UART keeps: here it runs on one instead of
// skipping, and a quiet line reports none.
TEST(UartErrors, AQuietLineReportsNoLineErrors) {
    ChildProcess check({PENRELAY_BUILD_DIR "/tests/bin/serial_platform_tests", "--gtest_filter=LineErrors.*"},
                       ChildOptions().with_environment({"PENRELAY_TEST_UART=/dev/ttyS1"}));
    const auto ended = check.wait_exit(60s);
    ASSERT_TRUE(ended) << check.out() << check.err();
    EXPECT_EQ(*ended, ChildExit{0}) << check.out() << check.err();
    EXPECT_NE(check.out().find("[  PASSED  ] 1 test"), std::string::npos) << check.out();
    EXPECT_EQ(check.out().find("SKIPPED"), std::string::npos) << check.out();
}

}  // namespace
