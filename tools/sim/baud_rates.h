// The line speeds a serial device can be set to.
#pragma once

#include <cstdint>
#include <optional>
#include <termios.h>

// The termios speed for a rate in bits per second, or nothing when the rate
// is not one of the standard ones.
std::optional<speed_t> termios_speed(std::uint32_t baud);
