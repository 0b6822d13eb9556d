/*
 * Turns the command line into a SimOptions, or into one message that says what is wrong with it,
 * and builds the help text. Parsing has two stages: a loop takes the arguments one by one and
 * checks each value by itself, then a row of checks refuses combinations that do not go together.
 * The loop records which options were given, because a value equal to its default would not show
 * it. The names of the figures come from the catalog, both in the help and in the error messages.
 */
#include "tools/sim/sim_options.h"

#include "platform/serial_line_setup.h"
#include "tools/command_line.h"
#include "tools/sim/figures.h"

#include <algorithm>
#include <string_view>

namespace {

// Highest values accepted, the limits themselves included. The error messages in parse_sim_options
// spell out the same numbers, so a limit and its message must change together.
constexpr std::uint32_t HighestBaud = 4'000'000;
constexpr long long LongestStepMs = 10'000;
constexpr long long LongestDelaySeconds = 600;
constexpr long long HighestScale = 10;

// Joins the names in catalog order with commas between them and none at the ends; an empty catalog
// gives an empty string.
std::string figure_names() {
    std::string names;
    for (const FigureInfo& figure : figure_catalog()) {
        if (!names.empty()) names += ", ";
        names += figure.name;
    }
    return names;
}

}  // namespace

const char* const sim_usage =
    "usage: penrelay-sim [--baud RATE] [--device PATH] [--step MS] [--delay S] [--hold]\n"
    "                    [--fit-screen [--scale N]] FIGURE\n"
    "       penrelay-sim [--baud RATE] [--device PATH] [--delay S] [--hold] --replay FILE\n"
    "       penrelay-sim --write FILE FIGURE\n";

std::string sim_help() {
    std::string text = sim_usage;
    text +=
        "Plays a pointing device on a serial line. Without --device it opens a\n"
        "pseudo-terminal and prints its path on the first line of standard output:\n"
        "give that path to penrelay as its port. It waits for the carriage return\n"
        "that penrelay sends when it starts reading, then sends the figure's\n"
        "serial-mouse packets (or FILE's bytes unchanged) at the line's rate, ten\n"
        "bit times per byte, and exits. With --write it writes the figure's bytes\n"
        "to FILE instead (for --replay, or for penrelay-trace FILE).\n"
        "\n"
        "Figures (each drawn with the left button held, as a pen on paper):\n";
    // The list is built from the catalog, so a figure added there appears here without a change to
    // this text.
    for (const FigureInfo& figure : figure_catalog()) {
        text += "  ";
        text += figure.name;
        // Pads the name to a column of 12: a name of 4 letters gets 8 spaces. Taking at most 11
        // from the length leaves at least one space after a long name and keeps the unsigned
        // subtraction from wrapping.
        text.append(12 - std::min<std::size_t>(figure.name.size(), 11), ' ');
        text += figure.summary;
        text += figure.closed ? ", ending where it began\n" : "\n";
    }
    text +=
        "\n"
        "Options:\n"
        "  --baud RATE    line speed in bits per second (default 115200). On the\n"
        "                 pseudo-terminal it only paces the bytes; with --device it\n"
        "                 must match penrelay's BaudRate setting (57600 unless changed)\n"
        "  --device PATH  send on this serial device, set to RATE 8N1, instead\n"
        "  --step MS      at least MS milliseconds between a figure's packets, so a\n"
        "                 person can watch it drawn (default 8; 0: the line's rate)\n"
        "  --delay S      wait S seconds after penrelay starts reading before\n"
        "                 sending, counting down on standard error (default 0)\n"
        "  --fit-screen   just before drawing, see where the pointer is on the X\n"
        "                 display (DISPLAY) and shrink the figure, saying so, when\n"
        "                 it would run off the screen from there\n"
        "  --scale N      the ScalingFactor penrelay multiplies movements by, 1 to 10\n"
        "                 (default 1), for --fit-screen\n"
        "  --replay FILE  send FILE's raw bytes instead of a figure\n"
        "  --hold         keep the line open after sending, until interrupted\n"
        "  --write FILE   write the figure's packets to FILE (-: standard output)\n"
        "                 and exit, without a line\n"
        "  --help         show this text\n"
        "\n"
        "Exit status: 0 when everything was sent (with --hold, also when interrupted\n"
        "afterwards); 1 when the device or FILE cannot be used; 2 for bad arguments;\n"
        "128+N when signal N ended it before everything was sent (130 for SIGINT,\n"
        "143 for SIGTERM).\n";
    return text;
}

// Reports the first problem found and returns nothing then, so the caller gets either a complete
// set of options or a reason. A valued option given twice keeps its last value, while a second
// FIGURE is an error.
std::optional<SimOptions> parse_sim_options(int argc, char** argv, std::string& error) {
    SimOptions options;
    // Looked for before the loop, so that a mistake elsewhere on the command line cannot be
    // reported in place of the help.
    if (has_argument(argc, argv, "--help")) {
        options.help = true;
        return options;
    }

    // Needed beside options.step, which holds its default when --step is absent and so cannot tell
    // whether it was given.
    bool haveStep = false;
    bool lineOptions = false;  // any of those that only a line takes
    bool haveScale = false;
    CommandLine args(argc, argv);
    while (args.next()) {
        const std::string_view arg = args.name();
        // A switch written with an inline value does not match here and goes on to the last
        // branches, so the value is not silently ignored.
        if (arg == "--hold" && !args.has_inline_value()) {
            options.hold = true;
            lineOptions = true;
        } else if (arg == "--fit-screen" && !args.has_inline_value()) {
            options.fitScreen = true;
            lineOptions = true;
        } else if (arg == "--scale") {
            std::string_view text;
            long long scale = 0;
            if (!args.take_value(text) || !parse_whole_number(text, 1, HighestScale, scale)) {
                error = "--scale needs a ScalingFactor, 1 to 10";
                return std::nullopt;
            }
            options.scale = static_cast<int>(scale);
            haveScale = true;
            lineOptions = true;
        } else if (arg == "--baud") {
            std::string_view text;
            long long rate = 0;
            if (!args.take_value(text) || !parse_whole_number(text, 1, HighestBaud, rate)) {
                error = "--baud needs a rate in bits per second, 1 to 4000000";
                return std::nullopt;
            }
            // The range check has already held the number to at most 4000000, so the narrowing
            // loses nothing.
            options.baud = static_cast<std::uint32_t>(rate);
            lineOptions = true;
        } else if (arg == "--step") {
            std::string_view text;
            long long ms = 0;
            if (!args.take_value(text) || !parse_whole_number(text, 0, LongestStepMs, ms)) {
                error = "--step needs a number of milliseconds, 0 to 10000";
                return std::nullopt;
            }
            // 0 is a valid step and means that only the line's rate spaces the packets.
            options.step = std::chrono::milliseconds(ms);
            haveStep = true;
            lineOptions = true;
        } else if (arg == "--delay") {
            std::string_view text;
            long long seconds = 0;
            if (!args.take_value(text) || !parse_whole_number(text, 0, LongestDelaySeconds, seconds)) {
                error = "--delay needs a number of seconds, 0 to 600";
                return std::nullopt;
            }
            options.delay = std::chrono::seconds(seconds);
            lineOptions = true;
        } else if (arg == "--device" || arg == "--replay" || arg == "--write") {
            std::string_view text;
            // An empty path counts as missing, so these three optionals, once set, hold a name
            // that is not empty.
            if (!args.take_value(text) || text.empty()) {
                error = std::string(arg) + (arg == "--device" ? " needs a device path" : " needs a file");
                return std::nullopt;
            }
            (arg == "--device"   ? options.device
             : arg == "--replay" ? options.replayFile
                                 : options.writeFile) = std::string(text);
            // --write must not set this flag, or it would be refused by its own check below.
            // --replay is left out too, as that check tests it separately.
            if (arg == "--device") lineOptions = true;
        } else if (!args.is_option()) {
            // An empty figure stands for none given, here and in the checks after the loop.
            if (!options.figure.empty()) {
                error = "only one FIGURE can be given";
                return std::nullopt;
            }
            options.figure = std::string(arg);
        } else {
            error = "unknown option " + std::string(args.raw());
            return std::nullopt;
        }
    }

    // These checks wait until all arguments are read, so the order of the options does not matter.
    // The flag tells what was typed, not what changed: --write FILE with --baud 115200 is refused
    // although that is the default rate.
    if (options.writeFile && (lineOptions || options.replayFile)) {
        error =
            "--write puts a FIGURE in a file: it takes no --baud, --device, --step, --delay, --hold, --fit-screen, "
            "--scale or --replay";
        return std::nullopt;
    }
    if (options.replayFile && !options.figure.empty()) {
        error = "give either a FIGURE or --replay FILE, not both";
        return std::nullopt;
    }
    // Past this check and the one before it, exactly one of FIGURE and --replay is set; the checks
    // that follow build on that.
    if (!options.replayFile && options.figure.empty()) {
        error = "give a FIGURE (" + figure_names() + ") or --replay FILE";
        return std::nullopt;
    }
    // Only whether the name yields packets is used here; the packets themselves are dropped. A
    // replay has no figure and skips the lookup.
    if (!options.figure.empty() && !figure_packets(options.figure)) {
        error = "unknown figure '" + options.figure + "' (" + figure_names() + ")";
        return std::nullopt;
    }
    if (haveStep && options.replayFile) {
        error = "--step goes with a FIGURE; a replayed file is sent at the line's rate";
        return std::nullopt;
    }
    if (options.fitScreen && options.replayFile) {
        error = "--fit-screen goes with a FIGURE; a replayed file is sent as it is";
        return std::nullopt;
    }
    // Tested by the flag, so that --scale 1 without --fit-screen is refused like any other scale.
    if (haveScale && !options.fitScreen) {
        error = "--scale goes with --fit-screen";
        return std::nullopt;
    }
    // Only a device has to be set to the rate. On a pty the number just paces the bytes, so any
    // rate within the limits passes.
    if (options.device && !speed_for_rate(options.baud)) {
        error = "--baud " + std::to_string(options.baud) + " is not a rate a serial device can be set to";
        return std::nullopt;
    }
    return options;
}
