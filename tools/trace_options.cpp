/*
 * Parses the command line of the trace tool into a TraceOptions, or gives the reason why it
 * cannot. The loop checks each option's own value, and the checks after it refuse an input given
 * twice over and a rate without a port. An empty file name in the result stands for standard
 * input, so the parser keeps its own note of whether a FILE was named.
 */
#include "tools/trace_options.h"

#include "tools/command_line.h"
#include "tools/trace_picture_file.h"

#include <cstdint>
#include <string_view>

const char* const trace_usage =
    "usage: penrelay-trace [--scale N] [--inject] [--picture PICTURE] [FILE]\n"
    "       penrelay-trace [--scale N] [--inject] [--picture PICTURE] --port NAME [--baud RATE]\n"
    "Decodes serial-mouse packets from FILE (or standard input, or a serial port)\n"
    "and prints one line per pointer event: flags,dx,dy in hexadecimal.\n"
    "  --scale N     multiply movements by N, as ScalingFactor does (default 1;\n"
    "                0 counts as 1, more than 10 as 10)\n"
    "  --inject      also move the desktop pointer\n"
    "  --port NAME   read from a serial port (a device path, or COM1..COMn)\n"
    "  --baud RATE   line speed for --port (default 57600, as penrelay's)\n"
    "  --picture PICTURE\n"
    "                when the input ends (or on Ctrl+C), draw the pointer's path\n"
    "                in PICTURE, an .svg or .png file: strokes with the left\n"
    "                button held in blue, with the right one in red, moves\n"
    "                without a button dashed, the start ringed in green\n"
    "  --help        show this text\n";

namespace {

// The program's own rule for ScalingFactor.
std::int32_t scale_as_the_program_takes_it(long long number) {
    // Zero becomes 1 and 25 becomes 10, but negative numbers have no lower limit here: -3 stays
    // -3. The caller has already refused numbers below INT32_MIN, so the cast keeps the value.
    if (number == 0) return 1;
    if (number > 10) return 10;
    return static_cast<std::int32_t>(number);
}

}  // namespace

std::optional<TraceOptions> parse_trace_options(int argc, char** argv, std::string& error) {
    TraceOptions options;
    if (has_argument(argc, argv, "--help")) {
        options.help = true;
        return options;
    }
    // options.file cannot show this, because "-" leaves it as empty as no argument does. With the
    // flag, "-" followed by a second file is still refused, and so is "-" together with --port.
    bool haveFile = false;
    // Set even when the rate given equals the default, so that --baud without --port is caught
    // whatever its value.
    bool haveBaud = false;
    CommandLine args(argc, argv);
    while (args.next()) {
        const std::string_view arg = args.name();
        std::string_view text;
        long long number = 0;
        if (arg == "--inject" && !args.has_inline_value()) {
            options.inject = true;
        } else if (arg == "--scale") {
            // Takes the whole signed 32-bit range, since numbers outside 1 to 10 are adjusted
            // below or kept instead of being refused.
            if (!args.take_value(text) || !parse_signed_number(text, INT32_MIN, INT32_MAX, number)) {
                error = "--scale needs a whole number";
                return std::nullopt;
            }
            options.scale = scale_as_the_program_takes_it(number);
        } else if (arg == "--port") {
            if (!args.take_value(text) || text.empty()) {
                error = "--port needs a port name";
                return std::nullopt;
            }
            options.port = std::string(text);
        } else if (arg == "--picture") {
            // The format is judged from the ending of the name alone, so a wrong ending is
            // reported while parsing.
            if (!args.take_value(text) || !picture_format(text)) {
                error = "--picture needs a file name that ends in .svg or .png";
                return std::nullopt;
            }
            options.picture = std::string(text);
        } else if (arg == "--baud") {
            // The upper limit is what the 32-bit field can hold. Whether a port can run at the
            // rate is not checked here.
            if (!args.take_value(text) || !parse_whole_number(text, 1, UINT32_MAX, number)) {
                error = "--baud needs a rate in bits per second";
                return std::nullopt;
            }
            options.baud = static_cast<std::uint32_t>(number);
            haveBaud = true;
        } else if (!args.is_option()) {
            if (haveFile) {
                error = "only one FILE can be given";
                return std::nullopt;
            }
            haveFile = true;
            // "-" asks for standard input, which the empty default already stands for.
            if (arg != "-") options.file = std::string(arg);
        } else {
            error = "unknown option " + std::string(args.raw());
            return std::nullopt;
        }
    }
    // Tested after the loop, so the clash is found whichever of the two comes first.
    if (options.port && haveFile) {
        error = "give either --port or FILE, not both";
        return std::nullopt;
    }
    if (haveBaud && !options.port) {
        error = "--baud goes with --port";
        return std::nullopt;
    }
    return options;
}
