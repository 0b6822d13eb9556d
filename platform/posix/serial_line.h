// Line settings between the DCB and termios.
#pragma once

#include "platform/platform.h"

#include "platform/serial_line_setup.h"

#include <optional>
#include <termios.h>

// Bits per second of a speed constant; 0 for B0 and unknown constants.
DWORD rate_for_speed(speed_t speed);

// Sets the data bits, parity and stop bits of a DCB into termios; false when
// the DCB asks for a format that we do not offer (mark or space parity, one
// and a half stop bits, fewer than 5 or more than 8 data bits).
bool set_frame_format(termios& line, const DCB& dcb);
void get_frame_format(const termios& line, DCB& dcb);

// Binary transfer as on a Win32 port: no echo, no line editing, no CR/LF
// translation, no signals, no XON/XOFF (0x11 and 0x13 are data), reads
// complete with any byte. Modem control and hardware flow control (CLOCAL,
// HUPCL, CRTSCTS) are left as the driver had them.
void make_raw(termios& line);
// Whether make_raw would change nothing about the line.
bool is_raw(const termios& line);

// Whether the settings in force hold what was asked for. tcsetattr succeeds
// when any part of a change took, so the result is read back and compared.
bool line_matches(const termios& wanted, const termios& inForce);
