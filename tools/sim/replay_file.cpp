/*
 * Moves whole byte vectors between memory and files through POSIX descriptors. Reads and writes
 * that a signal interrupts are tried again; other failures close a descriptor opened here and
 * become a SimError that names the file. Reading stops at a size limit, and a named file that
 * could not be written completely is removed.
 */
#include "tools/sim/replay_file.h"

#include "tools/sim/sim_error.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

// Hours of data at the fastest line; anything larger (or endless, such as
// /dev/zero) is a mistake.
constexpr std::size_t LargestReplay = 64u << 20;

}  // namespace

std::vector<std::uint8_t> read_replay_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw sim_error_from_errno("cannot open " + path);
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            // close may change errno, so the reason for the failed read is saved first.
            const int error = errno;
            ::close(fd);
            throw sim_error_from_errno("cannot read " + path, error);
        }
        // Checked before the append, so the vector stays within the limit; exactly 64 MiB still
        // passes.
        if (bytes.size() + static_cast<std::size_t>(got) > LargestReplay) {
            ::close(fd);
            throw SimError("cannot replay " + path + ": larger than 64 MiB");
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    ::close(fd);
    return bytes;
}

void write_replay_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const bool toStdout = path == "-";
    const std::string name = toStdout ? "standard output" : path;
    const int fd = toStdout ? STDOUT_FILENO : ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw sim_error_from_errno("cannot write " + name);
    std::size_t done = 0;
    int error = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked; done marks where the next call goes on.
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        done += static_cast<std::size_t>(put);
    }
    // Some write errors show only at close. An earlier error is kept, as it is the one that
    // stopped the loop.
    if (!toStdout && ::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
        if (!toStdout) ::unlink(path.c_str());
        throw sim_error_from_errno("cannot write " + name, error);
    }
}
