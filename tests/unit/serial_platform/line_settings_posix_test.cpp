// Line settings as termios shows them: the driver's own settings kept, the
// line made raw, and formats a pty takes but does not keep.
#include "open_device.h"

#include <termios.h>

namespace {

termios slave_settings(const PtyPair& pty) {
    termios t{};
    EXPECT_EQ(::tcgetattr(pty.SlaveFd(), &t), 0);
    return t;
}

TEST(LineSettings, GetCommStateReportsWhatTheDriverHas) {
    PtyPair pty;
    termios t = slave_settings(pty);
    cfsetspeed(&t, B4800);
    t.c_cflag |= CSTOPB;  // a pty keeps 8 data bits without parity whatever it is told
    ASSERT_EQ(::tcsetattr(pty.SlaveFd(), TCSANOW, &t), 0);

    const HANDLE h = open_port(pty.SlavePath());
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DCB dcb{};
    ASSERT_TRUE(GetCommState(h, &dcb));
    EXPECT_EQ(dcb.DCBlength, sizeof(DCB));
    EXPECT_EQ(dcb.BaudRate, 4800u);
    EXPECT_EQ(dcb.ByteSize, 8);
    EXPECT_EQ(dcb.Parity, NOPARITY);
    EXPECT_EQ(dcb.StopBits, TWOSTOPBITS);
    EXPECT_TRUE(CloseHandle(h));
}

// A fresh tty echoes, edits lines, maps CR to LF and stops on XOFF; a serial
// port moves bytes. Modem control and hardware flow control stay as they were.
TEST(LineSettings, SetCommStateMakesTheLineRawAndKeepsTheDriversOwnSettings) {
    PtyPair pty;
    termios t = slave_settings(pty);
    t.c_cflag |= CRTSCTS | HUPCL | CLOCAL;
    ASSERT_EQ(::tcsetattr(pty.SlaveFd(), TCSANOW, &t), 0);

    const HANDLE h = open_port(pty.SlavePath());
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DCB dcb{};
    ASSERT_TRUE(GetCommState(h, &dcb));
    dcb.BaudRate = 115200;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    ASSERT_TRUE(SetCommState(h, &dcb)) << GetLastError();

    const termios now = slave_settings(pty);
    EXPECT_EQ(cfgetospeed(&now), B115200);
    EXPECT_EQ(cfgetispeed(&now), B115200);
    EXPECT_EQ(now.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(now.c_cflag & (PARENB | CSTOPB), 0u);
    EXPECT_EQ(now.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(now.c_iflag & (ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP), 0u);
    EXPECT_EQ(now.c_oflag & OPOST, 0u);
    EXPECT_EQ(now.c_cflag & (CRTSCTS | HUPCL | CLOCAL), tcflag_t(CRTSCTS | HUPCL | CLOCAL));
    EXPECT_TRUE(CloseHandle(h));
}

// A pty takes parity without complaint and then runs without it: the read-back
// catches that, and the line stays as it was.
TEST_F(OpenDevice, FormatTheDriverDoesNotKeepIsRefused) {
    DCB dcb{};
    ASSERT_TRUE(GetCommState(handle, &dcb));
    dcb.Parity = EVENPARITY;
    dcb.BaudRate = 9600;
    SetLastError(0);
    EXPECT_FALSE(SetCommState(handle, &dcb));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    const termios now = slave_settings(pty);
    EXPECT_EQ(cfgetospeed(&now), B115200);
    EXPECT_EQ(now.c_lflag & ICANON, 0u);
}

// A DCB the caller filled in itself (no driver state) changes only what it names.
TEST_F(OpenDevice, DcbWithoutDriverStateSetsOnlyItsOwnFields) {
    termios before = slave_settings(pty);
    before.c_cflag |= CRTSCTS;
    ASSERT_EQ(::tcsetattr(pty.SlaveFd(), TCSANOW, &before), 0);
    DCB dcb{};
    dcb.DCBlength = sizeof(DCB);
    dcb.BaudRate = 9600;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = TWOSTOPBITS;
    ASSERT_TRUE(SetCommState(handle, &dcb)) << GetLastError();
    const termios now = slave_settings(pty);
    EXPECT_EQ(cfgetospeed(&now), B9600);
    EXPECT_TRUE(now.c_cflag & CSTOPB);
    EXPECT_TRUE(now.c_cflag & CRTSCTS);
    EXPECT_EQ(now.c_lflag & ICANON, 0u);
}

// Our layer offers the 8-bit formats only. (A Windows driver takes mark
// parity, and Wine refuses 9 and 4 data bits with ERROR_NOT_SUPPORTED.)
TEST_F(OpenDevice, FormatsWeDoNotOfferAreRefused) {
    DCB dcb{};
    ASSERT_TRUE(GetCommState(handle, &dcb));
    for (auto change : {+[](DCB& d) { d.ByteSize = 9; }, +[](DCB& d) { d.ByteSize = 4; }, +[](DCB& d) { d.Parity = 3; },
                        +[](DCB& d) { d.StopBits = ONE5STOPBITS; }}) {
        DCB wrong = dcb;
        change(wrong);
        SetLastError(0);
        EXPECT_FALSE(SetCommState(handle, &wrong));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
}

}  // namespace
