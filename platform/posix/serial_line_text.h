// Line settings in words, for the serial diagnostics (describe_line is in
// platform/serial_line_setup.h, for the simulator too).
#pragma once

#include "platform/platform.h"
#include "platform/serial_line_setup.h"

#include <string>

// The rate and frame a DCB asks for: "115200 baud, 8N1".
std::string describe_dcb(const DCB& dcb);
