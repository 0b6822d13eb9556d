// penrelay-sim: plays the pointing device on a serial line, so that the
// program can be tried and tested without one.
#include "platform/debug_log.h"
#include "platform/serial_line_setup.h"
#include "platform/standard_streams.h"
#include "tools/sim/figure_fit.h"
#include "tools/sim/figures.h"
#include "tools/sim/replay_file.h"
#include "tools/sim/screen_view.h"
#include "tools/sim/sim_error.h"
#include "tools/sim/sim_line.h"
#include "tools/sim/sim_options.h"
#include "tools/sim/stop_signals.h"

#include <cstdio>

namespace {

constexpr int StatusFailed = 1;
constexpr int StatusUsage = 2;

int status_for_signal(int signal) { return 128 + signal; }

std::vector<std::uint8_t> bytes_to_send(const SimOptions& options) {
    if (options.replayFile) return read_replay_file(*options.replayFile);
    return encode_mouse_packets(*figure_packets(options.figure));
}

// The figure made to fit the room around the pointer as it is now, saying
// so when it had to shrink.
std::vector<std::uint8_t> figure_for_screen(const SimOptions& options) {
    std::string why;
    const std::optional<ScreenView> view = look_at_screen(why);
    if (!view) {
        std::fprintf(stderr, "penrelay-sim: cannot see the screen (%s): %s is drawn at its own size\n", why.c_str(),
                     options.figure.c_str());
        return bytes_to_send(options);
    }
    const FittedFigure fitted = *fit_figure(options.figure, options.scale,
                                            room_around(view->pointerX, view->pointerY, view->width, view->height));
    if (fitted.unit < 1)
        std::fprintf(stderr,
                     "penrelay-sim: %s shrunk to %.0f%% of its size, to stay on the %dx%d screen from the pointer "
                     "at %d,%d at ScalingFactor %d\n",
                     options.figure.c_str(), fitted.unit * 100, view->width, view->height, view->pointerX,
                     view->pointerY, options.scale);
    return encode_mouse_packets(fitted.packets);
}

LineSchedule schedule_for(const SimOptions& options) {
    if (options.replayFile) return LineSchedule(options.baud, 1, {});
    return LineSchedule(options.baud, mouse_packet_size, options.step);
}

// A second at a time, each said on standard error, so that a person has
// time to put the pointer where the figure is to be drawn.
int count_down(std::chrono::seconds delay, StopSignals& signals) {
    if (delay.count() == 0) return 0;
    std::fprintf(stderr, "penrelay-sim: drawing starts in %lld s: put the pointer over the canvas\n",
                 static_cast<long long>(delay.count()));
    const auto start = std::chrono::steady_clock::now();
    for (auto left = delay; left.count() > 0; --left) {
        std::fprintf(stderr, "penrelay-sim: %lld ...\n", static_cast<long long>(left.count()));
        const auto due = start + (delay - left) + std::chrono::seconds(1);
        while (std::chrono::steady_clock::now() < due)
            if (const int signal = signals.wait_until(due)) return signal;
    }
    return 0;
}

// --write: the figure goes to a file, and no line is opened.
int write_figure(const SimOptions& options) {
    const auto packets = *figure_packets(options.figure);
    write_replay_file(*options.writeFile, encode_mouse_packets(packets));
    std::fprintf(stderr, "penrelay-sim: wrote %s to %s: %zu packets\n", options.figure.c_str(),
                 *options.writeFile == "-" ? "standard output" : options.writeFile->c_str(), packets.size());
    return 0;
}

int run(const SimOptions& options) {
    // First, so that a signal during set-up also ends the run cleanly.
    StopSignals signals;
    std::vector<std::uint8_t> bytes = bytes_to_send(options);
    const LineSchedule schedule = schedule_for(options);
    SimLine line =
        options.device ? SimLine::open_device(*options.device, *speed_for_rate(options.baud)) : SimLine::open_pty();

    if (line.is_own_pty()) {
        // Scripts read the path from the first line, so it cannot wait in
        // a buffer.
        if (std::printf("%s\n", line.path().c_str()) < 0 || std::fflush(stdout) != 0)
            throw sim_error_from_errno("cannot write to standard output");
        std::fprintf(stderr, "penrelay-sim: waiting for the program to open %s ...\n", line.path().c_str());
    } else {
        std::fprintf(stderr, "penrelay-sim: waiting for the program to start reading (a carriage return on %s) ...\n",
                     line.path().c_str());
    }
    if (const int signal = line.wait_for_start(signals)) return status_for_signal(signal);
    if (const int signal = count_down(options.delay, signals)) return status_for_signal(signal);
    // Where the pointer is once the countdown has given the user time to put it.
    if (options.fitScreen) bytes = figure_for_screen(options);

    const auto pieces = (bytes.size() + schedule.piece_bytes() - 1) / schedule.piece_bytes();
    const double seconds = std::chrono::duration<double>(schedule.offset_of(pieces)).count();
    if (options.replayFile)
        std::fprintf(stderr, "penrelay-sim: sending %s: %zu bytes, %.1f s\n", options.replayFile->c_str(), bytes.size(),
                     seconds);
    else
        std::fprintf(stderr, "penrelay-sim: sending %s: %zu packets, %.1f s\n", options.figure.c_str(), pieces,
                     seconds);
    if (const int signal = line.send(bytes, schedule, signals)) return status_for_signal(signal);

    // "sent" means the program has taken every byte off the line, so whoever
    // waits for it (the demo) may end the program without losing the last ones.
    if (const int signal = line.drain(signals)) return status_for_signal(signal);
    if (options.hold) {
        std::fputs("penrelay-sim: sent; holding the line open until interrupted\n", stderr);
        (void)signals.wait(-1, 0, std::nullopt);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    keep_standard_streams_open();
    debug_log::start("penrelay-sim");
    std::string error;
    const auto options = parse_sim_options(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "penrelay-sim: %s\n%sTry 'penrelay-sim --help' for more.\n", error.c_str(), sim_usage);
        return StatusUsage;
    }
    if (options->help) {
        std::fputs(sim_help().c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : StatusFailed;
    }
    try {
        return options->writeFile ? write_figure(*options) : run(*options);
    } catch (const SimError& failure) {
        std::fprintf(stderr, "penrelay-sim: %s\n", failure.what());
        return StatusFailed;
    }
}
