/*
 * Words line settings for the debug log. describe_line takes a termios through a DCB, so that the
 * line in force and the DCB asked for share the same rate and frame wording; it then adds the raw
 * mode and flow control. A typical result is "9600 baud, 8N1, raw, RTS/CTS off, XON/XOFF off,
 * CLOCAL on".
 */
#include "platform/posix/serial_line_text.h"

#include "platform/posix/serial_line.h"

namespace {

// The DCB's values for the parities that our ports do not offer, for naming
// a line someone else set up.
constexpr BYTE MarkParity = 3;
constexpr BYTE SpaceParity = 4;

// 0 is also what rate_for_speed returns for a speed constant missing from its table.
std::string rate_text(DWORD rate) { return rate == 0 ? "no rate (0)" : std::to_string(rate) + " baud"; }

// A refused DCB is described too, so values outside the known parities must still give a letter.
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

// 7 data bits, EVENPARITY and TWOSTOPBITS give "7E2".
std::string frame_text(const DCB& dcb) {
    return std::to_string(dcb.ByteSize) + parity_letter(dcb.Parity) + stop_bits_text(dcb.StopBits);
}

const char* on_off(bool on) { return on ? "on" : "off"; }

// The member pointer says which termios flag word holds the flag, so one table covers input,
// output and local flags.
struct NamedFlag {
    tcflag_t termios::*field;
    tcflag_t flag;
    const char* name;
};

// What make_raw turns off, by name, as a terminal's settings show it.
constexpr NamedFlag CookedFlags[] = {
    {&termios::c_lflag, ICANON, "ICANON"}, {&termios::c_lflag, ECHO, "ECHO"},     {&termios::c_lflag, ISIG, "ISIG"},
    {&termios::c_lflag, IEXTEN, "IEXTEN"}, {&termios::c_iflag, ICRNL, "ICRNL"},   {&termios::c_iflag, INLCR, "INLCR"},
    {&termios::c_iflag, IGNCR, "IGNCR"},   {&termios::c_iflag, ISTRIP, "ISTRIP"}, {&termios::c_iflag, BRKINT, "BRKINT"},
    {&termios::c_iflag, IGNBRK, "IGNBRK"}, {&termios::c_iflag, PARMRK, "PARMRK"}, {&termios::c_oflag, OPOST, "OPOST"},
};

// "raw", or what keeps it from being raw: "not raw (ICANON ECHO OPOST)".
std::string mode_text(const termios& line) {
    if (is_raw(line)) return "raw";
    std::string names;
    const auto add = [&names](const std::string& name) { names += (names.empty() ? "" : " ") + name; };
    for (const NamedFlag& f : CookedFlags)
        if ((line.*f.field & f.flag) != 0) add(f.name);
    if ((line.c_cflag & CREAD) == 0) add("no CREAD");
    // Both values are shown even when only one of them differs from what make_raw sets.
    if (line.c_cc[VMIN] != 1 || line.c_cc[VTIME] != 0)
        add("VMIN " + std::to_string(line.c_cc[VMIN]) + " VTIME " + std::to_string(line.c_cc[VTIME]));
    return "not raw (" + names + ")";
}

}  // namespace

std::string describe_line(const termios& line) {
    DCB frame{};
    get_frame_format(line, frame);
    // get_frame_format tells only odd from even. With CMSPAR, PARODD means mark and its absence
    // space; without PARENB there is no parity bit, and the frame stays 'N'.
    if ((line.c_cflag & PARENB) != 0 && (line.c_cflag & CMSPAR) != 0)
        frame.Parity = (line.c_cflag & PARODD) != 0 ? MarkParity : SpaceParity;
    return rate_text(rate_for_speed(cfgetospeed(&line))) + ", " + frame_text(frame) + ", " + mode_text(line) +
           ", RTS/CTS " + on_off((line.c_cflag & CRTSCTS) != 0) + ", XON/XOFF " +
           on_off((line.c_iflag & (IXON | IXOFF)) != 0) + ", CLOCAL " + on_off((line.c_cflag & CLOCAL) != 0);
}

std::string describe_dcb(const DCB& dcb) { return rate_text(dcb.BaudRate) + ", " + frame_text(dcb); }
