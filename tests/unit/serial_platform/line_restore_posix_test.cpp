// Closing a port puts back the line settings it found when it opened it: a
// terminal given as the port (/dev/tty) must get its echo, its line editing
// and its rate back, whatever was done to the line while it was open.
#include "open_device.h"

#include <cstring>
#include <termios.h>

namespace {

termios settings_of(int fd) {
    termios t{};
    EXPECT_EQ(::tcgetattr(fd, &t), 0);
    return t;
}

// Every field the driver reports, named, so that a failure says which.
void expect_same_line(const termios& found, const termios& left) {
    EXPECT_EQ(found.c_iflag, left.c_iflag);
    EXPECT_EQ(found.c_oflag, left.c_oflag);
    EXPECT_EQ(found.c_cflag, left.c_cflag);
    EXPECT_EQ(found.c_lflag, left.c_lflag);
    EXPECT_EQ(found.c_line, left.c_line);
    EXPECT_EQ(cfgetispeed(&found), cfgetispeed(&left));
    EXPECT_EQ(cfgetospeed(&found), cfgetospeed(&left));
    for (std::size_t i = 0; i < NCCS; ++i) EXPECT_EQ(found.c_cc[i], left.c_cc[i]) << "c_cc[" << i << "]";
}

DCB line_at(HANDLE h, DWORD rate, BYTE parity = NOPARITY) {
    DCB dcb{};
    EXPECT_TRUE(GetCommState(h, &dcb)) << GetLastError();
    dcb.BaudRate = rate;
    dcb.ByteSize = 8;
    dcb.Parity = parity;
    dcb.StopBits = ONESTOPBIT;
    return dcb;
}

void set_line(HANDLE h, DWORD rate) {
    DCB dcb = line_at(h, rate);
    EXPECT_TRUE(SetCommState(h, &dcb)) << GetLastError();
}

struct RestoreCase {
    const char* name;
    DWORD share;
    void (*whileOpen)(HANDLE);
};

std::ostream& operator<<(std::ostream& os, const RestoreCase& c) { return os << c.name; }

class LineRestore : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(LineRestore, LineAfterCloseIsTheLineBeforeOpen) {
    const RestoreCase& c = GetParam();
    PtyPair pty;
    // Not a pty's defaults, so that only a true restore matches: a terminal
    // at 4800 that echoes, edits lines and uses hardware flow control.
    termios found = settings_of(pty.SlaveFd());
    cfsetspeed(&found, B4800);
    found.c_cflag |= CRTSCTS;
    found.c_lflag |= ECHO | ICANON;
    found.c_cc[VMIN] = 4;
    ASSERT_EQ(::tcsetattr(pty.SlaveFd(), TCSANOW, &found), 0);
    found = settings_of(pty.SlaveFd());

    const HANDLE h = open_port(pty.SlavePath(), c.share);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
    c.whileOpen(h);
    SetLastError(0);
    EXPECT_TRUE(CloseHandle(h)) << GetLastError();

    expect_same_line(found, settings_of(pty.SlaveFd()));
}

INSTANTIATE_TEST_SUITE_P(Uses, LineRestore,
                         ::testing::Values(RestoreCase{"closed_at_once", 0, [](HANDLE) {}},
                                           RestoreCase{"made_raw", 0, [](HANDLE h) { set_line(h, 57600); }},
                                           RestoreCase{"rate_changed_while_open", 0,
                                                       [](HANDLE h) {
                                                           set_line(h, 57600);
                                                           set_line(h, 115200);
                                                           set_line(h, 9600);
                                                       }},
                                           // TCommPort's Open closes the handle when a step after the
                                           // line was made raw fails; here the refused format is that step.
                                           RestoreCase{"open_failed_after_the_line_was_set", 0,
                                                       [](HANDLE h) {
                                                           set_line(h, 57600);
                                                           DCB refused = line_at(h, 9600, EVENPARITY);
                                                           EXPECT_FALSE(SetCommState(h, &refused));
                                                       }},
                                           RestoreCase{"shared_open", 3, [](HANDLE h) { set_line(h, 115200); }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
