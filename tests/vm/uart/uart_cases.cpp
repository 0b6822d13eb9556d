// The program on a real UART, the guest's /dev/ttyS1, whose far end the
// host plays: the line set to the configured rate and 8N1 while the program
// reads, put back as it was found when it ends, and the packets decoded
// exactly, read back from the virtual pointer.
#include <gtest/gtest.h>

#include "device_line.h"
#include "evdev_device.h"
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

class Uart : public ::testing::TestWithParam<Rate> {
protected:
    static DeviceLine& line() {
        static DeviceLine device_line;
        return device_line;
    }
};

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

}  // namespace
