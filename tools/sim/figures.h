// The figures the simulator draws, as the device's reports. Pure: no I/O, so
// tests and benchmarks use them without a line. Every figure is drawn with
// the pen down: the left button is held while a stroke is traced and let go
// between strokes, so that a drawing program shows it.
#pragma once

#include "tools/sim/mouse_packet.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

struct FigureInfo {
    std::string_view name;
    std::string_view summary;
    bool closed;  // its movements add up to zero: the pointer ends where it began
};

std::span<const FigureInfo> figure_catalog();

// The packets of the named figure, or nothing for a name not in the catalog.
// `unit` (1 for the figure's own size) multiplies every length of the
// figure: 0.5 draws it half as large, 0 not at all.
std::optional<std::vector<MousePacket>> figure_packets(std::string_view name, double unit = 1);

// How far the pen gets from where it starts, in pixels, each way.
struct FigureReach {
    long left = 0, up = 0, right = 0, down = 0;
    bool operator==(const FigureReach&) const = default;
};
FigureReach figure_reach(std::span<const MousePacket> packets);
