/*
 * Turns PENRELAY_DEBUG into a mask of topic bits and sends the lines of wanted topics to standard
 * error. The mask begins as Undecided, which makes the first on() call decide(); that parses the
 * variable and stores the result for later calls to load. start() sets the program's name before
 * it decides, because parsing can itself print a complaint that begins with that name. write()
 * checks the mask first, so an unwanted line costs no string building.
 */
#include "platform/debug_log.h"

#include "platform/ascii_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#if defined(_WIN32)
#include "platform/platform.h"
#else
#include <unistd.h>
#endif

namespace debug_log {

namespace detail {
// Initialised at compile time, so code that logs from a static constructor elsewhere finds
// Undecided here and not a zero, which would pass for a decision that no topic is wanted.
constinit std::atomic<unsigned> wanted{Undecided};
}  // namespace detail

namespace {

constexpr unsigned AllTopics = Serial | Pointer | Settings;

std::atomic<const char*> programName{"penrelay"};

const char* topic_name(Topic topic) {
    switch (topic) {
    case Serial: return "serial";
    case Pointer: return "pointer";
    case Settings: return "settings";
    }
    return "?";
}

// The whole line goes out in one call: a pipe or a terminal keeps a write of
// this size whole, so lines of two threads never interleave.
void write_to_standard_error(const std::string& line) {
#if defined(_WIN32)
    // Saved first, since the calls below may overwrite it.
    const DWORD lastError = GetLastError();
    const HANDLE standardError = GetStdHandle(STD_ERROR_HANDLE);
    // A GUI program started from the desktop has no standard error.
    if (standardError != nullptr && standardError != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(standardError, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    }
    SetLastError(lastError);
#else
    // write may take fewer bytes than asked, so the loop goes on from the first unsent byte; a
    // call interrupted by a signal is repeated.
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // nowhere to write: diagnostics are not worth failing for
        }
    }
#endif
}

unsigned parse_topics(std::string_view value) {
    unsigned topics = 0;
    // Holds lower-cased names, so "foo,FOO" is reported once.
    std::vector<std::string> reported;
    while (!value.empty()) {
        const std::size_t comma = value.find(',');
        const std::string_view item = trim_blanks(value.substr(0, comma));
        // Moves on before the empty item is skipped; otherwise "serial,,pointer" would loop
        // forever at its second comma.
        value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
        if (item.empty()) continue;
        const std::string name = ascii_lower_case(item);
        if (name == "serial") {
            topics |= Serial;
        } else if (name == "pointer") {
            topics |= Pointer;
        } else if (name == "settings") {
            topics |= Settings;
        } else if (name == "all") {
            topics |= AllTopics;
        } else if (std::find(reported.begin(), reported.end(), name) == reported.end()) {
            reported.push_back(name);
            write_to_standard_error(std::string(programName.load()) + ": unknown PENRELAY_DEBUG topic '" +
                                    std::string(item) + "'; known: serial, pointer, settings, all\n");
        }
    }
    return topics;
}

}  // namespace

namespace detail {

unsigned decide() {
    static std::once_flag once;
    // Threads that arrive together wait here until the mask is stored. Nothing inside may call
    // on() or write(): they would enter the same call_once again while the mask is still
    // Undecided.
    std::call_once(once, [] {
        const int savedErrno = errno;
        const char* value = std::getenv("PENRELAY_DEBUG");
        wanted.store(value != nullptr ? parse_topics(value) : 0u, std::memory_order_relaxed);
        errno = savedErrno;
    });
    return wanted.load(std::memory_order_relaxed);
}

}  // namespace detail

void start(const char* name) {
    // Only the pointer is kept, so the text must outlive the last line written.
    programName.store(name);
    detail::decide();
}

void write(Topic topic, std::string_view text) {
    if (!on(topic)) return;
    const int savedErrno = errno;
    std::string line = programName.load();
    line.append(": ").append(topic_name(topic)).append(": ").append(text).append("\n");
    write_to_standard_error(line);
    errno = savedErrno;
}

}  // namespace debug_log
