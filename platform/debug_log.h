// Diagnostics on request, for users whose device does not work. The
// environment variable PENRELAY_DEBUG names the topics wanted (serial,
// pointer, settings, comma-separated, or all); each line of a wanted topic
// goes to standard error as "<program>: <topic>: <text>". Without the
// variable nothing is written. Not part of the Win32 subset.
#pragma once

#include <atomic>
#include <string_view>

namespace debug_log {

enum Topic : unsigned {
    Serial = 1u << 0,
    Pointer = 1u << 1,
    Settings = 1u << 2,
};

// The name lines begin with, and reads PENRELAY_DEBUG now, so that unknown
// topics are reported at start. Call it first thing in main, before any
// other thread runs; without it lines begin with "penrelay".
void start(const char* programName);

namespace detail {
inline constexpr unsigned Undecided = 1u << 31;
extern std::atomic<unsigned> wanted;
unsigned decide();
}  // namespace detail

// Whether lines of the topic are wanted. The variable is read once per
// process, by the first call from any thread; every later call is one
// relaxed load, cheap enough for a loop that reads a port.
inline bool on(Topic topic) {
    unsigned topics = detail::wanted.load(std::memory_order_relaxed);
    if ((topics & detail::Undecided) != 0) [[unlikely]]
        topics = detail::decide();
    return (topics & topic) != 0;
}

// Writes one line of the topic when it is wanted, in one write to standard
// error, so that lines of two threads never mix. Leaves errno and the
// calling thread's last error as they were: a caller may write between a
// failure and reading its cause.
void write(Topic topic, std::string_view text);

}  // namespace debug_log
