/*
 * Tests a display by connecting to its socket and closing it at once; nothing returned means the
 * connection was accepted, otherwise the text says what failed.
 */
#include "platform/wayland_display.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

std::optional<std::string> wayland_display_problem(const std::string& name, const std::string& runtimeFolder) {
    if (name.empty()) return "WAYLAND_DISPLAY is not set";
    // As libwayland finds it: a name lives in the runtime folder.
    if (name.front() != '/' && runtimeFolder.empty()) return "XDG_RUNTIME_DIR is not set";
    const std::string path = name.front() == '/' ? name : runtimeFolder + "/" + name;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The ending zero needs room too: with the 108 bytes Linux has here, 107 characters fit and
    // 108 are refused.
    if (path.size() >= sizeof address.sun_path) return path + ": the name is too long";
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::string("no socket: ") + std::strerror(errno);
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    // Kept before close, which may change errno.
    const int error = errno;
    ::close(fd);
    if (connected) return std::nullopt;
    return path + ": " + std::strerror(error);
}
