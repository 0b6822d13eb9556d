#include "platform/posix/serial_line_text.h"

#include "platform/posix/serial_line.h"

namespace {

// The DCB's values for the parities that our ports do not offer, for naming
// a line someone else set up.
constexpr BYTE MarkParity = 3;
constexpr BYTE SpaceParity = 4;

std::string rate_text(DWORD rate) { return rate == 0 ? "no rate (0)" : std::to_string(rate) + " baud"; }

char parity_letter(BYTE parity) {
    switch (parity) {
    case NOPARITY: return 'N';
    case ODDPARITY: return 'O';
    case EVENPARITY: return 'E';
    case MarkParity: return 'M';
    case SpaceParity: return 'S';
    default: return '?';
    }
}

std::string stop_bits_text(BYTE stopBits) {
    switch (stopBits) {
    case ONESTOPBIT: return "1";
    case ONE5STOPBITS: return "1.5";
    case TWOSTOPBITS: return "2";
    default: return "?";
    }
}

std::string frame_text(const DCB& dcb) {
    return std::to_string(dcb.ByteSize) + parity_letter(dcb.Parity) + stop_bits_text(dcb.StopBits);
}

const char* on_off(bool on) { return on ? "on" : "off"; }

std::string mode_text(const termios& line) {
    if (is_raw(line)) return "raw";
    std::string mode = (line.c_lflag & ICANON) != 0 ? "canonical" : "not raw";
    if ((line.c_lflag & ECHO) != 0) mode += ", echo";
    return mode;
}

}  // namespace

std::string describe_line(const termios& line) {
    DCB frame{};
    get_frame_format(line, frame);
    if ((line.c_cflag & PARENB) != 0 && (line.c_cflag & CMSPAR) != 0)
        frame.Parity = (line.c_cflag & PARODD) != 0 ? MarkParity : SpaceParity;
    return rate_text(rate_for_speed(cfgetospeed(&line))) + ", " + frame_text(frame) + ", " + mode_text(line) +
           ", RTS/CTS " + on_off((line.c_cflag & CRTSCTS) != 0) + ", XON/XOFF " +
           on_off((line.c_iflag & (IXON | IXOFF)) != 0) + ", CLOCAL " + on_off((line.c_cflag & CLOCAL) != 0);
}

std::string describe_dcb(const DCB& dcb) { return rate_text(dcb.BaudRate) + ", " + frame_text(dcb); }
