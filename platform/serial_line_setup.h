// The line set-up of the serial layer, for programs of our own that drive a
// POSIX serial line themselves (the device simulator) and must set it up as
// the program's ports are set up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <termios.h>

// The termios speed for a rate in bits per second; nothing for 0 and for
// rates that have no speed constant (the line could not be set to them
// without rounding).
std::optional<speed_t> speed_for_rate(std::uint32_t rate);

// Binary transfer as on a Win32 port (no echo, no line editing, no CR/LF
// translation, no signals, no XON/XOFF, reads complete with any byte), 8
// data bits, no parity, one stop bit, no hardware flow control, and the
// modem lines ignored: the device's side of the program's line.
void make_raw_8n1(termios& line);

// The line's settings in words, for the serial diagnostics: "115200 baud,
// 8N1, raw, RTS/CTS off, XON/XOFF off, CLOCAL on".
std::string describe_line(const termios& line);
