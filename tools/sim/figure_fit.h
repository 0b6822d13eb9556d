// A figure made small enough for the screen: the program multiplies every
// movement by its ScalingFactor, and the X server stops the pointer at the
// screen's edge, so a figure too large for the room around the pointer
// would come out flattened against the edge, and its strokes would end
// elsewhere than drawn. Pure: where the pointer is and how large the
// screen is are given.
#pragma once

#include "tools/sim/figures.h"
#include "tools/sim/mouse_packet.h"

#include <optional>
#include <string_view>
#include <vector>

// The pixels between the pointer and the screen's last column or row, each way.
struct ScreenRoom {
    long left = 0, up = 0, right = 0, down = 0;
};

// The room around the pointer at (x, y) on a screen of width by height.
ScreenRoom room_around(int x, int y, int width, int height);

struct FittedFigure {
    std::vector<MousePacket> packets;
    double unit = 1;  // the figure's lengths times this: 1 when it was not shrunk
};

// The named figure at its own size when `scale` times its moves stay within
// `room`, else shrunk until they do (as large as that allows); nothing for a
// name not in the catalog. `scale` is the program's factor, 1 or more.
std::optional<FittedFigure> fit_figure(std::string_view name, int scale, const ScreenRoom& room);
