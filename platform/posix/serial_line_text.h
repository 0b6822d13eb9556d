// Line settings in words, for the serial diagnostics.
#pragma once

#include "platform/platform.h"

#include <string>
#include <termios.h>

// "115200 baud, 8N1, raw, RTS/CTS off, XON/XOFF off, CLOCAL on"
std::string describe_line(const termios& line);

// The rate and frame a DCB asks for: "115200 baud, 8N1".
std::string describe_dcb(const DCB& dcb);
