/*
 * Runs the simulator as a child process and talks to it over a port, all on the test's own thread.
 * Every wait goes through pump, which moves bytes from the port into one growing buffer and notes
 * when the other end has closed. The waiting methods repeat it in short slices until their
 * condition holds or the deadline passes, so bytes that arrive while a test waits for something
 * else are kept. A port has to be opened or handed over before bytes can be exchanged.
 */
#include "sim_session.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Long enough for a loaded machine and a sanitizer build; reaching it fails
// the test.
constexpr std::chrono::seconds Deadline{60};

// How long one look at the port waits before the simulator's output is
// looked at again.
constexpr std::chrono::milliseconds Slice{10};

}  // namespace

SimSession::SimSession(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
    std::vector<std::string> argv{SIM};
    argv.insert(argv.end(), args.begin(), args.end());
    try {
        // A failed start is reported as a test failure and leaves sim null, which is why the
        // methods that use it check it first.
        sim = std::make_unique<ChildProcess>(argv, ChildOptions().with_environment(environment));
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
}

SimSession::~SimSession() {
    sim.reset();
    // A descriptor given through use_port alone remains the caller's to close.
    if (ownPort && port >= 0) ::close(port);
}

void SimSession::pump(std::chrono::milliseconds timeout) {
    const bool readPort = port >= 0 && !portClosed;
    // poll ignores a negative descriptor, so without a readable port this is a plain sleep for the
    // timeout. It then returns 0, and the read below is not reached.
    pollfd fd{readPort ? port : -1, POLLIN, 0};
    if (::poll(&fd, 1, static_cast<int>(timeout.count())) <= 0) return;
    char buffer[4096];
    const ssize_t got = ::read(port, buffer, sizeof buffer);
    if (got > 0) received.append(buffer, static_cast<std::size_t>(got));
    // EIO once the other end has gone.
    else if (got == 0 || (errno != EAGAIN && errno != EINTR))
        portClosed = true;
}

// The condition is tested before the first wait, so one that already holds returns at once. False
// means only that the deadline passed.
template <typename Done>
bool SimSession::pump_until(Done done) {
    const auto until = Clock::now() + Deadline;
    while (!done()) {
        if (Clock::now() >= until) return false;
        pump(Slice);
    }
    return true;
}

std::string SimSession::read_path() {
    if (!sim) return {};
    // The simulator's exit ends the wait too, so a failed start does not cost the full deadline.
    // Text without a newline is then not taken as a path.
    pump_until([&] { return sim->out().find('\n') != std::string::npos || sim->exit(); });
    const std::string out = sim->out();
    const auto end = out.find('\n');
    return end == std::string::npos ? std::string() : out.substr(0, end);
}

bool SimSession::open_port(const std::string& path) {
    port = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (port < 0) return false;
    // Set before the terminal settings are touched, so that the destructor closes the port even if
    // one of those calls fails.
    ownPort = true;
    termios settings{};
    if (::tcgetattr(port, &settings) != 0) return false;
    cfmakeraw(&settings);
    return ::tcsetattr(port, TCSANOW, &settings) == 0;
}

bool SimSession::wait_for_stderr(std::string_view text) {
    if (!sim) return false;
    const auto said = [&] { return sim->err().find(text) != std::string::npos; };
    // The wait may have ended because of the exit, so the text is looked for once more.
    return pump_until([&] { return said() || sim->exit(); }) && said();
}

void SimSession::write_port(std::string_view bytes) {
    ASSERT_EQ(::write(port, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())) << std::strerror(errno);
}

bool SimSession::wait_for_port_bytes(std::size_t count) {
    return pump_until([&] { return received.size() >= count || portClosed; }) && received.size() >= count;
}

bool SimSession::read_port_until_closed() {
    return pump_until([&] { return portClosed; });
}

bool SimSession::port_stays_quiet(std::chrono::milliseconds period) {
    const std::size_t before = received.size();
    const auto until = Clock::now() + period;
    // The remaining time is cut to whole milliseconds; the one added keeps the last part of a
    // millisecond from becoming a busy loop of zero waits. A port that closes without sending a
    // byte counts as quiet.
    while (Clock::now() < until && received.size() == before && !portClosed)
        pump(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()) +
             std::chrono::milliseconds(1));
    return received.size() == before;
}

void SimSession::send_signal(int signal) {
    if (sim) sim->signal(signal);
}

int SimSession::wait_exit() {
    if (!sim) return -1;
    std::optional<ChildExit> ended;
    pump_until([&] { return (ended = sim->exit()).has_value(); });
    if (!ended) {
        ADD_FAILURE() << "penrelay-sim did not end; its messages: " << sim->err();
        return -1;
    }
    return ended->signal == 0 ? ended->status : -1;
}

std::string SimSession::err() const { return sim ? sim->err() : std::string(); }
