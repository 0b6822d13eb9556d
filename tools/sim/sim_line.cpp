/*
 * Holds the simulator's end of a serial line and moves bytes over it in three steps: wait until
 * the reader announces itself, send on a schedule, then wait until what was sent is gone. The two
 * open functions return a SimLine that owns its descriptors, and its destructor closes them. The
 * descriptor used for reading and writing is non-blocking, so a call that cannot go on returns at
 * once and the waiting is done in StopSignals, where a request to end can cut it short. Whether a
 * slave is held decides how drain counts the bytes left.
 */
#include "tools/sim/sim_line.h"

#include "platform/debug_log.h"
#include "platform/serial_line_setup.h"
#include "platform/transfer_tally.h"
#include "tools/sim/sim_error.h"

#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <string>
#include <unistd.h>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint8_t CarriageReturn = 0x0D;
// How often a drain looks again, and how long it waits for the program to
// read more before it gives up on the rest.
constexpr std::chrono::milliseconds DrainPoll{5};
constexpr std::chrono::seconds DrainPatience{5};

void say(const std::string& text) { debug_log::write(debug_log::Serial, text); }

// Adds to the status flags already set instead of replacing them, and marks the descriptor
// close-on-exec. With statusFlags 0 only the close-on-exec mark changes.
void add_fd_flags(int fd, int statusFlags) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | statusFlags) != 0) throw sim_error_from_errno("fcntl");
    if (::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) throw sim_error_from_errno("fcntl");
}

}  // namespace

SimLine::SimLine(int io, int heldSlave, std::string path) : io(io), heldSlave(heldSlave), devicePath(std::move(path)) {}

// The source is left with -1 in both descriptors, which its destructor skips, so each descriptor
// is closed once.
SimLine::SimLine(SimLine&& other) noexcept
    : io(std::exchange(other.io, -1)),
      heldSlave(std::exchange(other.heldSlave, -1)),
      devicePath(std::move(other.devicePath)) {}

SimLine::~SimLine() {
    if (io >= 0) {
        say("closed " + devicePath);
        ::close(io);
    }
    if (heldSlave >= 0) ::close(heldSlave);
}

SimLine SimLine::open_pty() {
    termios settings{};
    make_raw_8n1(settings);
    cfsetspeed(&settings, B115200);  // a pty ignores it; the pacing is ours
    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, &settings, nullptr) != 0) throw sim_error_from_errno("cannot open a pty");
    // The line owns both descriptors from here on, so a throw further down closes them. The path
    // is filled in once the pty's name is known.
    SimLine line(master, slave, {});
    add_fd_flags(master, O_NONBLOCK);
    add_fd_flags(slave, 0);
    char name[PATH_MAX];
    // ptsname_r returns its error number, so that number is passed on instead of errno.
    if (const int error = ::ptsname_r(master, name, sizeof name); error != 0)
        throw sim_error_from_errno("cannot name the pty", error);
    line.devicePath = name;
    if (debug_log::on(debug_log::Serial))
        say("opened a pty for the program: " + line.devicePath + ", " + describe_line(settings));
    return line;
}

SimLine SimLine::open_device(const std::string& path, speed_t speed) {
    // O_NONBLOCK keeps open from waiting for a carrier signal, and makes later reads and writes
    // fail with EAGAIN, which wait_for_start and send answer by polling.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw sim_error_from_errno("cannot open " + path);
    SimLine line(fd, -1, path);
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0) throw sim_error_from_errno(path + " is not a serial device");
    make_raw_8n1(settings);
    if (::cfsetispeed(&settings, speed) != 0 || ::cfsetospeed(&settings, speed) != 0 ||
        ::tcsetattr(fd, TCSANOW, &settings) != 0)
        throw sim_error_from_errno("cannot set the line speed of " + path);
    if (debug_log::on(debug_log::Serial)) {
        // tcsetattr reports success even if only some of the settings were taken, so the log line
        // is made from what the device has in force now.
        termios inForce{};
        if (::tcgetattr(fd, &inForce) == 0) say("opened " + path + ", set to " + describe_line(inForce));
    }
    return line;
}

// Reads first and polls only when nothing is there, so input that came before the call is seen
// too. Bytes that follow the carriage return in the same read are dropped with the rest.
int SimLine::wait_for_start(StopSignals& signals) {
    for (;;) {
        std::uint8_t buffer[256];
        const ssize_t got = ::read(io, buffer, sizeof buffer);
        if (got > 0) {
            for (ssize_t i = 0; i < got; ++i) {
                if (buffer[i] == CarriageReturn) {
                    say("the program started reading: a carriage return came on " + devicePath);
                    return 0;
                }
            }
        } else if (got == 0 || errno == EIO) {
            // A read of 0 bytes or EIO is how a terminal tells that its other end is gone. The 0
            // is tested before errno, which means something only after a negative result.
            throw SimError("the line to " + devicePath + " hung up");
        } else if (errno == EAGAIN || errno == EINTR) {
            if (const int signal = signals.wait(io, POLLIN, std::nullopt)) return signal;
        } else {
            throw sim_error_from_errno("cannot read " + devicePath);
        }
    }
}

int SimLine::send(std::span<const std::uint8_t> bytes, const LineSchedule& schedule, StopSignals& signals) {
    const Clock::time_point start = Clock::now();
    const std::size_t pieceBytes = schedule.piece_bytes();
    // Rounded up so that a short last piece counts: 10 bytes in pieces of 3 give (10 + 2) / 3 = 4
    // pieces. The schedule's piece size must not be 0.
    const std::uint64_t pieces = (bytes.size() + pieceBytes - 1) / pieceBytes;
    std::uint64_t piecesDue = 0;
    std::size_t sent = 0;
    TransferTally writes("wrote", "write", "writes", "to " + devicePath);
    const bool counting = debug_log::on(debug_log::Serial);
    // Called before each return, so that writes counted but not yet logged are still reported when
    // a signal ends the sending.
    const auto sayRest = [&] {
        if (!counting) return;
        if (const std::string line = writes.rest(); !line.empty()) say(line);
    };
    while (sent < bytes.size()) {
        // After a late wake-up everything that has fallen due goes out in
        // one write, and the schedule is kept from then on.
        const Clock::time_point now = Clock::now();
        while (piecesDue < pieces && start + schedule.offset_of(piecesDue) <= now) ++piecesDue;
        // The last piece may be short, so the product is capped: 4 pieces of 3 would be 12 bytes,
        // but only 10 exist.
        const std::size_t due = std::min<std::size_t>(bytes.size(), piecesDue * pieceBytes);
        // All that is due has gone out. Since bytes remain, piecesDue is below pieces here and is
        // the index of the next piece to wait for.
        if (due == sent) {
            if (const int signal = signals.wait_until(start + schedule.offset_of(piecesDue))) {
                sayRest();
                return signal;
            }
            continue;
        }
        // A partial write may end inside a piece. The next turn finds sent below due and writes
        // the remainder without waiting for the schedule.
        const ssize_t put = ::write(io, bytes.data() + sent, due - sent);
        if (put > 0) {
            sent += static_cast<std::size_t>(put);
            if (counting) {
                if (const std::string line = writes.count(static_cast<std::uint64_t>(put), Clock::now()); !line.empty())
                    say(line);
            }
            // While the line keeps taking bytes that are due, no wait is reached, so requests to
            // end are also looked for after each write.
            if (const int signal = signals.pending()) {
                sayRest();
                return signal;
            }
        } else if (put < 0 && (errno == EAGAIN || errno == EINTR)) {
            // The line's buffer is full: the program is not reading just now.
            if (const int signal = signals.wait(io, POLLOUT, std::nullopt)) {
                sayRest();
                return signal;
            }
        } else {
            throw sim_error_from_errno("cannot write to " + devicePath);
        }
    }
    sayRest();
    return 0;
}

int SimLine::drain(StopSignals& signals) {
    // Starts above any real count, so the first look always counts as progress.
    int lastLeft = INT_MAX;
    Clock::time_point lastProgress = Clock::now();
    for (;;) {
        int left = 0;
        if (is_own_pty()) {
            // Bytes written to the master reach the slave's queue a moment
            // later; polling the slave hands over those in transit, so the
            // count that follows includes them.
            pollfd slave{heldSlave, POLLIN, 0};
            (void)::poll(&slave, 1, 0);
            if (::ioctl(heldSlave, FIONREAD, &left) != 0) throw sim_error_from_errno("cannot query " + devicePath);
        } else if (::ioctl(io, TIOCOUTQ, &left) != 0) {
            throw sim_error_from_errno("cannot query " + devicePath);
        }
        if (left == 0) break;

        const Clock::time_point now = Clock::now();
        // Only a new lowest count restarts the patience. If 40 bytes left become 10, the five
        // seconds begin again; if 10 then stay unread for that long, the drain fails.
        if (left < lastLeft) {
            lastLeft = left;
            lastProgress = now;
        } else if (now - lastProgress >= DrainPatience) {
            throw SimError("the program did not read the last " + std::to_string(left) + " bytes from " + devicePath);
        }
        if (const int signal = signals.wait_until(now + DrainPoll)) return signal;
    }
    // The last byte may still be in the transmitter's shift register.
    if (!is_own_pty() && ::tcdrain(io) != 0) throw sim_error_from_errno("cannot drain " + devicePath);
    say(is_own_pty() ? "the program has read every byte sent" : "every byte sent has left " + devicePath);
    return 0;
}
