/*
 * Runs a thread that reads newline-ended commands from the control socket, carries them out on the
 * device socket or through QEMU's monitor, and writes one reply line for each. Bytes from the
 * device socket gather in received_, both while the thread waits for commands and during an await,
 * until a command consumes them. The sockets and received_ have no lock: once the constructor has
 * started the thread, they belong to it until the destructor has joined it. A device_ of -1 means
 * that the line is hung up.
 */
#include "device_end.h"

#include "vm_machine.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// write may take only part of the data, so the loop moves on by what went out. An interrupted call
// is tried again; another error leaves errno for the caller's message.
bool write_all(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Each byte becomes a space and two digits, so the text can follow a word such as "ok" directly,
// and no bytes give an empty string.
std::string hex(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    for (const auto b : bytes) {
        char piece[4];
        std::snprintf(piece, sizeof piece, " %02x", b);
        text += piece;
    }
    return text;
}

}  // namespace

int connect_unix_socket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The closing zero must fit too, so a path exactly as long as sun_path is refused.
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // close may change errno, and callers build their messages from it.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

DeviceEnd::DeviceEnd(std::string device_socket, std::string control_socket, std::string monitor_socket,
                     std::chrono::milliseconds patience)
    : device_socket_(std::move(device_socket)), monitor_socket_(std::move(monitor_socket)) {
    const auto deadline = Clock::now() + patience;
    // Both sockets must connect in the same round: when the device's fails, the control socket is
    // closed and opened anew in the next.
    while ((control_ = connect_unix_socket(control_socket)) < 0 || !connect_device()) {
        if (Clock::now() > deadline)
            throw std::runtime_error("cannot connect to the guest's serial lines " + control_socket + ", " +
                                     device_socket_ + ": " + std::strerror(errno));
        if (control_ >= 0) ::close(control_);
        control_ = -1;
        ::usleep(20000);
    }
    if (::pipe2(stop_, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    // The thread starts last, because serve() polls the sockets and the pipe from its first step.
    server_ = std::thread(&DeviceEnd::serve, this);
}

DeviceEnd::~DeviceEnd() {
    if (server_.joinable()) {
        const char byte = 0;
        // The byte wakes the poll in serve(), which otherwise waits without a timeout. The
        // descriptors are closed only after the join, as the thread may use them until then.
        write_all(stop_[1], &byte, 1);
        server_.join();
    }
    for (const int fd : {device_, control_, stop_[0], stop_[1]})
        if (fd >= 0) ::close(fd);
}

bool DeviceEnd::connect_device() {
    device_ = connect_unix_socket(device_socket_);
    return device_ >= 0;
}

// Called after poll has reported the device socket. An interrupted read leaves the line open for
// the next round; an end of file or another error hangs it up.
void DeviceEnd::take_from_device() {
    std::uint8_t bytes[256];
    const ssize_t got = ::read(device_, bytes, sizeof bytes);
    if (got > 0) {
        received_.insert(received_.end(), bytes, bytes + got);
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        ::close(device_);  // QEMU went
        device_ = -1;
    }
}

void DeviceEnd::serve() {
    std::string pending;
    for (;;) {
        pollfd watched[3] = {{stop_[0], POLLIN, 0}, {control_, POLLIN, 0}, {device_, POLLIN, 0}};
        // The device comes last in the array so that a count of 2 leaves it out while the line is
        // hung up.
        if (::poll(watched, device_ >= 0 ? 3 : 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (watched[0].revents != 0) return;
        // Device bytes are taken before the command is read, so that "received" or "await" sees
        // what had already come.
        if (device_ >= 0 && watched[2].revents != 0) take_from_device();
        if (watched[1].revents == 0) continue;
        char bytes[256];
        const ssize_t got = ::read(control_, bytes, sizeof bytes);
        if (got <= 0) return;  // QEMU went
        pending.append(bytes, static_cast<std::size_t>(got));
        // One read may hold several commands or end inside one. Whole lines are served and the
        // rest waits: "hello\nawa" answers hello and keeps "awa".
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            std::string command = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!command.empty() && command.back() == '\r') command.pop_back();
            if (command.empty()) continue;
            const std::string reply = answer(command);
            log_ += command + " -> " + reply + "\n";
            if (!write_all(control_, (reply + "\n").data(), reply.size() + 1)) return;
        }
    }
}

std::string DeviceEnd::answer(const std::string& command) {
    std::istringstream words(command);
    std::string verb;
    words >> verb;
    if (verb == "hello") return "ok";
    if (verb == "send") {
        std::vector<std::uint8_t> bytes;
        for (std::string word; words >> word;)
            bytes.push_back(static_cast<std::uint8_t>(std::stoul(word, nullptr, 16)));
        if (device_ < 0) return "failed the line is hung up";
        return write_all(device_, bytes.data(), bytes.size()) ? "ok" : "failed " + std::string(std::strerror(errno));
    }
    if (verb == "await") {
        std::string byte_text;
        int milliseconds = 0;
        words >> byte_text >> milliseconds;
        const auto byte = static_cast<std::uint8_t>(std::stoul(byte_text, nullptr, 16));
        const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
        // The search comes before the time check, so a byte already in received_ is found even
        // with a wait of 0. No other command is served meanwhile.
        for (;;) {
            const auto found = std::find(received_.begin(), received_.end(), byte);
            if (found != received_.end()) {
                // What came before the byte goes with it, so the next await sees only what
                // followed: with 40 0d 01 held, awaiting 0d leaves 01.
                received_.erase(received_.begin(), found + 1);
                return "ok";
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (device_ < 0 || left.count() <= 0) return "failed it did not come; came:" + hex(received_);
            pollfd watched = {device_, POLLIN, 0};
            if (::poll(&watched, 1, static_cast<int>(left.count())) > 0) take_from_device();
        }
    }
    if (verb == "received") {
        const std::string text = "ok" + hex(received_);
        received_.clear();
        return text;
    }
    if (verb == "hangup") {
        if (device_ >= 0) ::close(device_);
        device_ = -1;
        return "ok";
    }
    if (verb == "connect") {
        if (device_ >= 0) return "ok";
        return connect_device() ? "ok" : "failed " + std::string(std::strerror(errno));
    }
    if (verb == "unplug") {
        // The guest ejects the card in its own time; until it has, the
        // device is still there (and its name taken).
        const std::string asked = monitor("device_del device-uart");
        if (asked != "ok") return asked;
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (monitor_said("info pci").find("device-uart") != std::string::npos) {
            if (Clock::now() > deadline) return "failed the guest kept the UART";
            ::usleep(50000);
        }
        return "ok";
    }
    if (verb == "plug") return monitor(std::string("device_add ") + VmDeviceUart);
    return "failed no such command";
}

// The monitor answers in plain text, so a refusal is known by the word "Error" in it, and a
// failure to ask at all by the "failed " prefix from monitor_said().
std::string DeviceEnd::monitor(const std::string& command) {
    const std::string said = monitor_said(command);
    if (said.rfind("failed ", 0) == 0) return said;
    return said.find("Error") != std::string::npos ? "failed " + command + ": " + said : "ok";
}

std::string DeviceEnd::monitor_said(const std::string& command) {
    const int fd = connect_unix_socket(monitor_socket_);
    if (fd < 0) return "failed no monitor: " + std::string(std::strerror(errno));
    // The human monitor: a greeting and a prompt, then the command's answer
    // and the next prompt. The guest sees the change in its own time.
    std::string said;
    auto read_to_prompt = [&] {
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        // The search starts where said ended on entry, so the greeting's prompt is not taken for
        // the one after the command. That start stays fixed while bytes arrive, so a prompt split
        // over two reads is still found.
        for (std::size_t from = said.size(); said.find("(qemu) ", from) == std::string::npos;) {
            pollfd watched = {fd, POLLIN, 0};
            if (Clock::now() > deadline || ::poll(&watched, 1, 1000) < 0) return false;
            char bytes[512];
            const ssize_t got = ::read(fd, bytes, sizeof bytes);
            if (got == 0) return false;
            if (got > 0) said.append(bytes, static_cast<std::size_t>(got));
        }
        return true;
    };
    bool answered = read_to_prompt();
    const std::string line = command + "\n";
    // The command goes out only after the first prompt has come; a failure at one step skips the
    // later ones.
    answered = answered && write_all(fd, line.data(), line.size()) && read_to_prompt();
    ::close(fd);
    if (!answered) return "failed the monitor did not answer";
    // What came after the command's echo.
    const auto echoed = said.find(command);
    return echoed == std::string::npos ? said : said.substr(echoed + command.size());
}
