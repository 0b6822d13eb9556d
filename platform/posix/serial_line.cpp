/*
 * Converts rates and frame formats between DCB and termios, and switches a termios to raw
 * transfer. All of it works on the structs passed in; reading and setting the device is left to
 * callers such as SetCommState, which looks up the speed, applies the frame format and make_raw,
 * and then compares what the driver reports with line_matches. The masks below are shared by the
 * code that clears the flags and the code that checks them, so a flag added to one takes effect in
 * both.
 */
#include "platform/posix/serial_line.h"

#include <iterator>

namespace {

struct RateSpeed {
    DWORD rate;
    speed_t speed;
};

// Searched by rate and by speed constant. B0 has no entry, so rate 0 finds no speed and B0 reads
// back as rate 0.
constexpr RateSpeed Rates[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

// INPCK is missing on purpose: it depends on the parity, and set_frame_format sets or clears it.
constexpr tcflag_t RawInputCleared =
    IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | IUCLC | IMAXBEL;
constexpr tcflag_t RawOutputCleared = OPOST;
constexpr tcflag_t RawLocalCleared = ECHO | ECHONL | ECHOE | ECHOK | ECHOCTL | ECHOKE | ICANON | ISIG | IEXTEN;
// CRTSCTS and CLOCAL stay out, so line_matches does not compare them; CREAD is in because make_raw
// sets it.
constexpr tcflag_t FrameControl = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CREAD;

}  // namespace

// Exact matches only: 12345 gives nothing rather than the nearest rate, and SetCommState then
// refuses the DCB.
std::optional<speed_t> speed_for_rate(std::uint32_t rate) {
    for (const RateSpeed& r : Rates) {
        if (r.rate == rate) return r.speed;
    }
    return std::nullopt;
}

DWORD rate_for_speed(speed_t speed) {
    for (const RateSpeed& r : Rates) {
        if (r.speed == speed) return r.rate;
    }
    return 0;
}

// All three fields are translated before the termios is written, so a false return leaves the line
// settings untouched.
bool set_frame_format(termios& line, const DCB& dcb) {
    tcflag_t size = 0;
    switch (dcb.ByteSize) {
    case 5: size = CS5; break;
    case 6: size = CS6; break;
    case 7: size = CS7; break;
    case 8: size = CS8; break;
    default: return false;
    }
    tcflag_t parity = 0;
    switch (dcb.Parity) {
    case NOPARITY: break;
    case ODDPARITY: parity = PARENB | PARODD; break;
    case EVENPARITY: parity = PARENB; break;
    default: return false;
    }
    tcflag_t stop = 0;
    switch (dcb.StopBits) {
    case ONESTOPBIT: break;
    case TWOSTOPBITS: stop = CSTOPB; break;
    default: return false;
    }
    // The old bits must go first. CSIZE is a field of several bits, and CS7 ORed onto CS8 would
    // still be CS8; a CMSPAR left behind would turn even parity into space parity.
    line.c_cflag = (line.c_cflag & ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB)) | size | parity | stop;
    if (parity != 0) {
        line.c_iflag |= INPCK;
    } else {
        line.c_iflag &= ~INPCK;
    }
    return true;
}

// CMSPAR is not looked at, so mark parity comes out as odd and space parity as even; describe_line
// corrects this for its text.
void get_frame_format(const termios& line, DCB& dcb) {
    switch (line.c_cflag & CSIZE) {
    case CS5: dcb.ByteSize = 5; break;
    case CS6: dcb.ByteSize = 6; break;
    case CS7: dcb.ByteSize = 7; break;
    default: dcb.ByteSize = 8; break;
    }
    if ((line.c_cflag & PARENB) == 0) {
        dcb.Parity = NOPARITY;
    } else {
        dcb.Parity = (line.c_cflag & PARODD) ? ODDPARITY : EVENPARITY;
    }
    dcb.StopBits = (line.c_cflag & CSTOPB) ? TWOSTOPBITS : ONESTOPBIT;
}

void make_raw(termios& line) {
    line.c_iflag &= ~RawInputCleared;
    line.c_oflag &= ~RawOutputCleared;
    line.c_lflag &= ~RawLocalCleared;
    line.c_cflag |= CREAD;
    // With VMIN and VTIME both 0, a read of an empty queue may return 0, which ReadFile takes for
    // a hang-up. VMIN 1 makes the non-blocking descriptor report EAGAIN instead.
    line.c_cc[VMIN] = 1;
    line.c_cc[VTIME] = 0;
}

// Unlike make_raw alone, this also settles flow and modem control: no RTS/CTS, and carrier is
// ignored. The speed stays as it was.
void make_raw_8n1(termios& line) {
    make_raw(line);
    DCB format{};
    format.ByteSize = 8;
    format.Parity = NOPARITY;
    format.StopBits = ONESTOPBIT;
    set_frame_format(line, format);
    line.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    line.c_cflag |= CLOCAL;
}

bool is_raw(const termios& line) {
    return (line.c_iflag & RawInputCleared) == 0 && (line.c_oflag & RawOutputCleared) == 0 &&
           (line.c_lflag & RawLocalCleared) == 0 && (line.c_cflag & CREAD) != 0 && line.c_cc[VMIN] == 1 &&
           line.c_cc[VTIME] == 0;
}

bool line_matches(const termios& wanted, const termios& inForce) {
    return cfgetospeed(&wanted) == cfgetospeed(&inForce) && cfgetispeed(&wanted) == cfgetispeed(&inForce) &&
           (wanted.c_cflag & FrameControl) == (inForce.c_cflag & FrameControl) &&
           (wanted.c_iflag & (RawInputCleared | INPCK)) == (inForce.c_iflag & (RawInputCleared | INPCK)) &&
           (wanted.c_oflag & RawOutputCleared) == (inForce.c_oflag & RawOutputCleared) &&
           (wanted.c_lflag & RawLocalCleared) == (inForce.c_lflag & RawLocalCleared);
}
