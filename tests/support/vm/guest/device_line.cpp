/*
 * Sends one-line commands over a serial port and takes one line back for each, keeping bytes that
 * follow a newline in pending_ for the next call. The constructor sets up the port and must get an
 * answer to its greeting before the object can be used; send() and await() only build the
 * command's text and leave the exchange to ask().
 */
#include "device_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr char ControlPort[] = "/dev/ttyS2";

}  // namespace

DeviceLine::DeviceLine() {
    fd_ = ::open(ControlPort, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error(std::string("cannot open ") + ControlPort + ": " + std::strerror(errno));
    termios line{};
    ::tcgetattr(fd_, &line);
    ::cfmakeraw(&line);
    ::cfsetspeed(&line, B115200);
    // CLOCAL ignores the modem control lines, and CREAD turns the receiver on.
    line.c_cflag |= CLOCAL | CREAD;
    ::tcsetattr(fd_, TCSANOW, &line);
    // The host connects as QEMU starts, so it is there well before us; a
    // greeting lost all the same is repeated.
    for (int attempt = 0; attempt < 10; ++attempt)
        if (ask("hello", std::chrono::seconds(1)) == "ok") return;
    throw std::runtime_error("the host does not answer on the control line");
}

DeviceLine::~DeviceLine() {
    if (fd_ >= 0) ::close(fd_);
}

std::string DeviceLine::ask(const std::string& command, std::chrono::milliseconds patience) {
    const std::string line = command + "\n";
    if (::write(fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return "failed write";
    const auto deadline = Clock::now() + patience;
    for (;;) {
        // Kept bytes are searched before the clock is checked, so a reply already here is not lost
        // to the deadline.
        if (const auto end = pending_.find('\n'); end != std::string::npos) {
            std::string reply = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return reply;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return "failed no answer";
        pollfd watched = {fd_, POLLIN, 0};
        if (::poll(&watched, 1, static_cast<int>(left.count())) <= 0) continue;
        char bytes[256];
        const ssize_t got = ::read(fd_, bytes, sizeof bytes);
        if (got > 0) pending_.append(bytes, static_cast<std::size_t>(got));
    }
}

bool DeviceLine::send(const std::vector<std::uint8_t>& bytes) {
    std::string command = "send";
    for (const auto b : bytes) {
        char piece[4];
        std::snprintf(piece, sizeof piece, " %02x", b);
        command += piece;
    }
    return ask(command) == "ok";
}

bool DeviceLine::await(std::uint8_t byte, std::chrono::milliseconds patience, std::string& why) {
    char command[32];
    std::snprintf(command, sizeof command, "await %02x %lld", byte, static_cast<long long>(patience.count()));
    // The host may use all of patience before it answers, so ask() waits ten seconds longer: for
    // 5000 ms it allows 15 s, and the host's own "failed" reply can still arrive.
    why = ask(command, patience + std::chrono::seconds(10));
    return why == "ok";
}
