// The figures made to fit the screen (tools/sim/figure_fit.h), as the
// program moves the pointer for them: their bytes through penrelay-trace at
// the demo's ScalingFactor, from places all over a 1280x1024 screen, stay
// on the screen, and are shrunk only as far as the room makes them.
#include "run_process.h"
#include "tools/sim/figure_fit.h"
#include "tools/sim/figures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int Width = 1280;
constexpr int Height = 1024;

struct Start {
    const char* name;
    int x, y;
};

const Start Starts[] = {
    {"centre", 640, 512},      {"top_left", 5, 5},         {"bottom_right", 1270, 1015}, {"left_edge", 0, 512},
    {"right_edge", 1279, 300}, {"near_bottom", 700, 1000}, {"top_right", 1100, 40},
};
const int Scales[] = {1, 3, 10};

struct Path {
    long left = 0, up = 0, right = 0, down = 0;  // the farthest the pointer got from its start, each way
    std::string error;
};

// Where the program's decoder takes the pointer: penrelay-trace's events.
Path traced_path(const std::vector<MousePacket>& packets, int scale) {
    Path path;
    const auto bytes = encode_mouse_packets(packets);
    const ProcessResult trace =
        run_process({TRACE, "--scale", std::to_string(scale)}, std::string(bytes.begin(), bytes.end()));
    if (trace.exitStatus != 0) {
        path.error = "penrelay-trace failed: " + trace.err;
        return path;
    }
    std::istringstream lines(trace.out);
    long x = 0, y = 0;
    for (std::string line; std::getline(lines, line);) {
        unsigned flags = 0, dx = 0, dy = 0;
        if (std::sscanf(line.c_str(), "%x,%x,%x", &flags, &dx, &dy) != 3) {
            path.error = "penrelay-trace printed \"" + line + "\"";
            return path;
        }
        if ((flags & 0x0001) == 0) continue;  // no move
        x += static_cast<std::int32_t>(dx);
        y += static_cast<std::int32_t>(dy);
        path = {std::max(path.left, -x), std::max(path.up, -y), std::max(path.right, x), std::max(path.down, y), {}};
    }
    return path;
}

struct FitCase {
    std::string figure;
    int scale;
    Start start;
    friend void PrintTo(const FitCase& c, std::ostream* os) {
        *os << c.figure << " at " << c.scale << " from " << c.start.x << "," << c.start.y;
    }
};

std::vector<FitCase> fit_cases() {
    std::vector<FitCase> cases;
    for (const FigureInfo& figure : figure_catalog())
        for (const int scale : Scales)
            for (const Start& start : Starts) cases.push_back({std::string(figure.name), scale, start});
    return cases;
}

class FittedFigures : public ::testing::TestWithParam<FitCase> {};

TEST_P(FittedFigures, StayOnTheScreenAtTheirLargest) {
    const FitCase& c = GetParam();
    const ScreenRoom room = room_around(c.start.x, c.start.y, Width, Height);
    const auto fitted = fit_figure(c.figure, c.scale, room);
    ASSERT_TRUE(fitted);
    const Path path = traced_path(fitted->packets, c.scale);
    ASSERT_EQ(path.error, "");
    EXPECT_LE(path.left, c.start.x);
    EXPECT_LE(path.up, c.start.y);
    EXPECT_LE(path.right, Width - 1 - c.start.x);
    EXPECT_LE(path.down, Height - 1 - c.start.y);

    // Shrunk only where the figure at its own size would leave the screen,
    // and then no further than needed: on its tightest side it comes within
    // a few steps of the edge.
    const Path full = traced_path(*figure_packets(c.figure), c.scale);
    ASSERT_EQ(full.error, "");
    const bool fitsAsItIs =
        full.left <= room.left && full.up <= room.up && full.right <= room.right && full.down <= room.down;
    if (fitsAsItIs) {
        EXPECT_EQ(fitted->unit, 1);
        EXPECT_EQ(fitted->packets, *figure_packets(c.figure));
        return;
    }
    EXPECT_LT(fitted->unit, 1);
    const auto used = [](long reached, long available) {
        return available > 0 ? static_cast<double>(reached) / static_cast<double>(available) : 1.0;
    };
    double tightest = 0;
    if (full.left > room.left) tightest = std::max(tightest, used(path.left, room.left));
    if (full.up > room.up) tightest = std::max(tightest, used(path.up, room.up));
    if (full.right > room.right) tightest = std::max(tightest, used(path.right, room.right));
    if (full.down > room.down) tightest = std::max(tightest, used(path.down, room.down));
    // Where the room is only a few steps of the factor, whole pixels times
    // the factor cannot come close.
    const bool littleRoom = std::min({room.left, room.up, room.right, room.down}) < 10L * c.scale;
    if (!littleRoom) {
        EXPECT_GE(tightest, 0.85) << "shrunk to " << fitted->unit << " for no reason";
    }
}

INSTANTIATE_TEST_SUITE_P(Screen1280x1024, FittedFigures, ::testing::ValuesIn(fit_cases()), [](const auto& info) {
    return info.param.figure + "_scale" + std::to_string(info.param.scale) + "_" + info.param.start.name;
});

TEST(FitFigure, ShrinkingKeepsAClosedFigureClosedAndThePenDown) {
    for (const FigureInfo& figure : figure_catalog()) {
        const auto fitted = fit_figure(figure.name, 10, room_around(640, 512, Width, Height));
        ASSERT_TRUE(fitted);
        EXPECT_LT(fitted->unit, 1) << figure.name;
        long x = 0, y = 0;
        int presses = 0;
        bool down = false;
        for (const MousePacket& p : fitted->packets) {
            x += p.dx;
            y += p.dy;
            if (p.left && !down) ++presses;
            down = p.left;
        }
        if (figure.closed) {
            EXPECT_EQ((std::pair{x, y}), (std::pair{0L, 0L})) << figure.name;
        }
        EXPECT_FALSE(down) << figure.name;
        EXPECT_GE(presses, 1) << figure.name;
    }
    EXPECT_FALSE(fit_figure("hexagon", 1, room_around(640, 512, Width, Height)));
}

}  // namespace
