/*
 * Sends commands to an agent over two FIFOs and turns the replies into test assertions. Requests
 * go through AgentChannel::run, which holds one lock while it writes the arguments as a line and
 * reads back a status, two lengths and that many bytes of output. The xdotool and port pair
 * helpers turn a nonzero status into a failed assertion, whereas trouble with the channel itself
 * throws std::runtime_error. A caller can ask x_host_available first, as it reads only the
 * environment.
 */
#include "x_host.h"

#include "platform/platform.h"

#include <cstdlib>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

// The agent's two FIFOs, opened once for the whole test program.
class AgentChannel {
public:
    // Built on the first call, which C++ makes safe between threads. The FIFOs are not touched
    // until run needs them.
    static AgentChannel& get() {
        static AgentChannel channel;
        return channel;
    }

    // The unit separator goes between arguments and a newline ends the request: {"xdotool",
    // "version"} is sent as xdotool, 0x1f, version, newline. An argument must therefore contain
    // neither character.
    XToolResult run(const std::vector<std::string>& argv) {
        // Covers the reply as well as the request: replies carry no identity, so two overlapping
        // calls could read each other's.
        std::lock_guard<std::mutex> one(busy_);
        open();
        std::string request;
        for (const auto& a : argv) {
            if (!request.empty()) request += '\x1f';
            request += a;
        }
        request += '\n';
        write_all(request);
        std::istringstream header(read_line());
        XToolResult result;
        std::size_t outLength = 0, errLength = 0;
        // The header "0 5 0" means status 0, five bytes of output and none of errors. Counting
        // bytes lets the output hold newlines of its own.
        if (!(header >> result.status >> outLength >> errLength))
            throw std::runtime_error("the X agent sent a reply that cannot be read");
        result.out = read_exactly(outLength);
        result.err = read_exactly(errLength);
        return result;
    }

private:
    void open() {
        // The first request opens the FIFOs and later ones reuse them.
        if (requests_ != INVALID_HANDLE_VALUE) return;
        const char* folder = std::getenv("PENRELAY_WINE_X_AGENT");
        if (folder == nullptr || *folder == '\0') throw std::runtime_error("no X agent in this run");
        const std::string base(folder);
        // The agent holds both ends of each FIFO, so neither open waits.
        requests_ = CreateFileA((base + "\\requests").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
        replies_ = CreateFileA((base + "\\replies").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        if (requests_ == INVALID_HANDLE_VALUE || replies_ == INVALID_HANDLE_VALUE)
            throw std::runtime_error("cannot open the X agent's FIFOs in " + base + ": error " +
                                     std::to_string(GetLastError()));
    }

    // A short write is an error and is not resumed, since the agent would be left with part of a
    // request.
    void write_all(const std::string& data) {
        DWORD put = 0;
        if (!WriteFile(requests_, data.data(), static_cast<DWORD>(data.size()), &put, nullptr) || put != data.size())
            throw std::runtime_error("cannot write to the X agent: error " + std::to_string(GetLastError()));
    }

    // One read may bring the header together with output bytes. What is left over stays in
    // pending_ for later calls, and while pending_ is not empty, at_ is below its size.
    char read_byte() {
        if (pending_.empty()) {
            char buffer[4096];
            DWORD got = 0;
            if (!ReadFile(replies_, buffer, sizeof buffer, &got, nullptr) || got == 0)
                throw std::runtime_error("the X agent has gone");
            pending_.assign(buffer, got);
            at_ = 0;
        }
        const char c = pending_[at_++];
        // Emptying the buffer after its last byte is what makes the next call read the FIFO again.
        if (at_ == pending_.size()) pending_.clear();
        return c;
    }

    // The newline is consumed but not returned, so the next byte read is the first of the output.
    std::string read_line() {
        std::string line;
        for (char c = read_byte(); c != '\n'; c = read_byte()) line += c;
        return line;
    }

    std::string read_exactly(std::size_t count) {
        std::string data;
        data.reserve(count);
        while (data.size() < count) data += read_byte();
        return data;
    }

    std::mutex busy_;
    HANDLE requests_ = INVALID_HANDLE_VALUE;
    HANDLE replies_ = INVALID_HANDLE_VALUE;
    std::string pending_;
    std::size_t at_ = 0;
};

// For failure messages only: nothing is quoted, so an argument with a space in it looks like two.
std::string command_text(const std::vector<std::string>& argv) {
    std::string text;
    for (const auto& a : argv) text += (text.empty() ? "" : " ") + a;
    return text;
}

}  // namespace

// Unset and empty both mean no agent. Whether the agent answers is not tried here.
bool x_host_available() {
    const char* folder = std::getenv("PENRELAY_WINE_X_AGENT");
    return folder != nullptr && *folder != '\0';
}

XToolResult run_x_tool(const std::vector<std::string>& argv) { return AgentChannel::get().run(argv); }

// The environment has to be checked first, because run_x_tool throws when there is no agent.
std::string x_host_missing() {
    if (!x_host_available())
        return "needs Wine's X11 driver on a private X server: run the Windows tests through tools/test-wine.sh";
    if (run_x_tool({"xdotool", "version"}).status == 127) return "needs xdotool on the host (Debian package xdotool)";
    return {};
}

::testing::AssertionResult xdotool(const std::vector<std::string>& arguments, std::string* out) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const XToolResult result = run_x_tool(argv);
    // Handed over before the status is checked, so the caller has the output of a failed command
    // too.
    if (out != nullptr) *out = result.out;
    if (result.status == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << command_text(argv) << " ended with status " << result.status << ": "
                                         << result.err << result.out;
}

std::ostream& operator<<(std::ostream& os, const XPointer& p) { return os << "(" << p.x << ", " << p.y << ")"; }

::testing::AssertionResult x_pointer(XPointer& where) {
    std::string out;
    // A failure of the tool itself is passed on unchanged, with its command and status.
    if (auto ran = xdotool({"getmouselocation", "--shell"}, &out); !ran) return ran;
    std::istringstream lines(out);
    std::string line;
    bool haveX = false, haveY = false;
    while (std::getline(lines, line)) {
        // With --shell the tool prints one assignment a line: "X=640" gives 640 from the text
        // after its two leading characters. Lines for the screen and the window match neither
        // prefix and are skipped.
        if (line.rfind("X=", 0) == 0) {
            where.x = std::atoi(line.c_str() + 2);
            haveX = true;
        } else if (line.rfind("Y=", 0) == 0) {
            where.y = std::atoi(line.c_str() + 2);
            haveY = true;
        }
    }
    // Both coordinates must have been seen; on failure one of them may already be written to the
    // result.
    if (haveX && haveY) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "xdotool getmouselocation said: " << out;
}

::testing::AssertionResult x_pointer_reaches(const XPointer& expected, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    XPointer now;
    for (;;) {
        // A tool that fails ends the wait at once; only a wrong place is tried again. The deadline
        // is checked after the comparison, so even with no patience the pointer is looked at once.
        if (auto asked = x_pointer(now); !asked) return asked;
        if (now == expected) return ::testing::AssertionSuccess();
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ::testing::AssertionFailure() << "the X pointer is at " << now << ", not at " << expected;
}

namespace {

::testing::AssertionResult port_pair_request(const std::string& action, const std::string& port) {
    // The request travels over the same channel as the X tools, for example as penrelay-port-pair,
    // unplug, COM1.
    const std::vector<std::string> argv = {"penrelay-port-pair", action, port};
    const XToolResult result = run_x_tool(argv);
    if (result.status == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << command_text(argv) << " ended with status " << result.status << ": "
                                         << result.err << result.out;
}

}  // namespace

::testing::AssertionResult unplug_port_device(const std::string& port) { return port_pair_request("unplug", port); }

::testing::AssertionResult plug_port_device(const std::string& port) { return port_pair_request("plug", port); }
