// Command line of penrelay-trace.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct TraceOptions {
    std::int32_t scale = 1;  // as the program takes it: 0 counts as 1, above 10 as 10
    bool inject = false;
    std::string file;                    // empty: standard input
    std::optional<std::string> port;     // read from this serial port instead of a file
    std::uint32_t baud = 57600;          // the program's own default
    std::optional<std::string> picture;  // where to draw the pointer's path (.svg or .png)
    bool help = false;
};

// Parses argv; on a bad argument returns nothing and sets error to the
// reason. --help wins over everything else.
std::optional<TraceOptions> parse_trace_options(int argc, char** argv, std::string& error);

extern const char* const trace_usage;
