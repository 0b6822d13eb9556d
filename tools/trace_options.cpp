#include "tools/trace_options.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string_view>

const char* const trace_usage =
    "usage: penrelay-trace [--scale N] [--inject] [FILE]\n"
    "       penrelay-trace [--scale N] [--inject] --port NAME [--baud RATE]\n"
    "Decodes serial-mouse packets from FILE (or standard input, or a serial port)\n"
    "and prints one line per pointer event: flags,dx,dy in hexadecimal.\n"
    "  --scale N     multiply movements by N (default 1)\n"
    "  --inject      also move the desktop pointer\n"
    "  --port NAME   read from a serial port (a device path, or COM1..COMn)\n"
    "  --baud RATE   line speed for --port (default 115200)\n";

namespace {

template <typename Int>
bool parse_integer(std::string_view text, Int& out) {
    if (text.empty()) return false;
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(copy.c_str(), &end, 10);
    if (errno != 0 || end == copy.c_str() || *end != '\0') return false;
    if (value < static_cast<long long>(std::numeric_limits<Int>::min()) ||
        value > static_cast<long long>(std::numeric_limits<Int>::max()))
        return false;
    out = static_cast<Int>(value);
    return true;
}

}  // namespace

std::optional<TraceOptions> parse_trace_options(int argc, char** argv, std::string& error) {
    TraceOptions options;
    bool haveFile = false;
    bool haveBaud = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string_view value;
        bool hasInlineValue = false;
        if (arg.starts_with("--") && arg.find('=') != std::string_view::npos) {
            value = arg.substr(arg.find('=') + 1);
            arg = arg.substr(0, arg.find('='));
            hasInlineValue = true;
        }
        auto takeValue = [&](std::string_view& into) {
            if (hasInlineValue) {
                into = value;
                return true;
            }
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };

        if (arg == "--inject" && !hasInlineValue) {
            options.inject = true;
        } else if (arg == "--scale") {
            std::string_view text;
            if (!takeValue(text) || !parse_integer(text, options.scale)) {
                error = "--scale needs a whole number";
                return std::nullopt;
            }
        } else if (arg == "--port") {
            std::string_view text;
            if (!takeValue(text) || text.empty()) {
                error = "--port needs a port name";
                return std::nullopt;
            }
            options.port = std::string(text);
        } else if (arg == "--baud") {
            std::string_view text;
            if (!takeValue(text) || !parse_integer(text, options.baud) || options.baud == 0) {
                error = "--baud needs a rate in bits per second";
                return std::nullopt;
            }
            haveBaud = true;
        } else if (arg == "-" || !arg.starts_with("-")) {
            if (haveFile) {
                error = "only one FILE can be given";
                return std::nullopt;
            }
            haveFile = true;
            if (arg != "-") options.file = std::string(arg);
        } else {
            error = "unknown option " + std::string(argv[i]);
            return std::nullopt;
        }
    }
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
