// When mouse_event's events leave the process. A thread in a polling cycle
// (polling_cycle.h: it has read a serial port and not yet slept) has its
// events held and sent together when the cycle ends, or as soon as this many
// are held; any other caller's are sent at once.
#pragma once

#include <cstddef>

inline constexpr std::size_t MaxHeldPointerEvents = 64;
