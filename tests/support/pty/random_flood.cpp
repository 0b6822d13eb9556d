/*
 * Writes pseudo-random chunks to a pty's master from a thread until it is stopped, its length has
 * passed or a write fails for good. The destructor joins the thread before it restores the
 * descriptor's saved flags, so the PtyPair must outlive the flood.
 */
#include "random_flood.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <unistd.h>
#include <vector>

RandomFlood::RandomFlood(PtyPair& device, std::optional<std::chrono::milliseconds> length)
    : fd_(device.MasterFd()), flags_(::fcntl(fd_, F_GETFL)), length_(length) {
    // Not blocking: a program that stops reading must not keep the flood's
    // thread in a write.
    ::fcntl(fd_, F_SETFL, flags_ | O_NONBLOCK);
    thread_ = std::thread([this] { run(); });
}

RandomFlood::~RandomFlood() {
    stop();
    ::fcntl(fd_, F_SETFL, flags_);
}

void RandomFlood::stop() {
    stopping_ = true;
    wait();
}

void RandomFlood::wait() {
    if (thread_.joinable()) thread_.join();
}

void RandomFlood::run() {
    std::mt19937 random(21);
    std::vector<unsigned char> chunk(4096);
    const auto start = std::chrono::steady_clock::now();
    std::size_t pending = 0, at = 0;
    while (!stopping_ && (!length_ || std::chrono::steady_clock::now() - start < *length_)) {
        if (pending == 0) {
            for (auto& byte : chunk) byte = static_cast<unsigned char>(random());
            pending = chunk.size();
            at = 0;
        }
        // A short write keeps the rest of the chunk: if 1000 of 4096 bytes go, the next write
        // starts at 1000 with 3096 pending.
        const ssize_t n = ::write(fd_, chunk.data() + at, pending);
        if (n > 0) {
            at += static_cast<std::size_t>(n);
            pending -= static_cast<std::size_t>(n);
            written_ += static_cast<std::uint64_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            // The wait is capped at 50 ms so that the loop still notices a stop or the end of its
            // length when nobody reads.
            pollfd ready{fd_, POLLOUT, 0};
            ::poll(&ready, 1, 50);
        } else {
            return;  // nobody holds the other side any more
        }
    }
}
