// The simulator's command line.
#pragma once

#include "tools/sim/line_schedule.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

struct SimOptions {
    std::uint32_t baud = default_baud;
    std::optional<std::string> device;  // a serial device instead of a pty of our own
    std::string figure;                 // empty when replaying
    std::optional<std::string> replayFile;
    std::optional<std::string> writeFile;  // the figure's bytes go here, not on a line
    std::chrono::milliseconds step = default_figure_step;
    std::chrono::seconds delay{0};  // between the program's start of reading and the first packet
    bool hold = false;
    bool fitScreen = false;  // shrink the figure to the room around the pointer
    int scale = 1;           // the program's ScalingFactor, for fitScreen
    bool help = false;
};

// The two usage lines, for a mistake on the command line; the whole help,
// with the figures and the exit statuses, for --help.
extern const char* const sim_usage;
std::string sim_help();

// The options, or nothing with the reason in `error`. --help wins over
// everything else, as users expect.
std::optional<SimOptions> parse_sim_options(int argc, char** argv, std::string& error);
