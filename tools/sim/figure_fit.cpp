#include "tools/sim/figure_fit.h"

#include <algorithm>

namespace {

bool fits(const FigureReach& reach, int scale, const ScreenRoom& room) {
    return reach.left * scale <= room.left && reach.up * scale <= room.up && reach.right * scale <= room.right &&
           reach.down * scale <= room.down;
}

// The largest unit by which the figure's reach, times `scale`, fits: the
// tightest of the four ways.
double unit_for(const FigureReach& reach, int scale, const ScreenRoom& room) {
    double unit = 1;
    const auto tighten = [&](long reached, long available) {
        if (reached > 0) unit = std::min(unit, static_cast<double>(std::max(available, 0L)) / (reached * scale));
    };
    tighten(reach.left, room.left);
    tighten(reach.up, room.up);
    tighten(reach.right, room.right);
    tighten(reach.down, room.down);
    return unit;
}

}  // namespace

ScreenRoom room_around(int x, int y, int width, int height) {
    return {x, y, static_cast<long>(width) - 1 - x, static_cast<long>(height) - 1 - y};
}

std::optional<FittedFigure> fit_figure(std::string_view name, int scale, const ScreenRoom& room) {
    auto packets = figure_packets(name);
    if (!packets) return std::nullopt;
    const FigureReach reach = figure_reach(*packets);
    if (fits(reach, scale, room)) return FittedFigure{std::move(*packets), 1};

    // Each point of the path is rounded to a whole pixel, so the shrunk
    // figure may reach a pixel further than its unit says: shrink a little
    // more until it fits. At a unit of 0 it stays where it starts.
    double unit = unit_for(reach, scale, room);
    for (int attempt = 0; attempt < 100; ++attempt, unit *= 0.98) {
        packets = figure_packets(name, unit);
        if (fits(figure_reach(*packets), scale, room)) return FittedFigure{std::move(*packets), unit};
    }
    return FittedFigure{*figure_packets(name, 0), 0};
}
