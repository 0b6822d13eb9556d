// A device gone mad: random bytes on a pty's master as fast as the other
// side takes them (a pty does not pace them by the line's rate), from a
// thread of its own, until stopped or for a given length. The bytes are the
// same on every run. For the end-to-end test and the benchmark of a flood.
#pragma once

#include "pty_pair.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>

class RandomFlood {
public:
    // Starts at once; without a length it goes on until stop().
    RandomFlood(PtyPair& device, std::optional<std::chrono::milliseconds> length);
    ~RandomFlood();  // stops it and leaves the master as it was
    RandomFlood(const RandomFlood&) = delete;
    RandomFlood& operator=(const RandomFlood&) = delete;

    void stop();
    // Waits until it has run its length (or ended because nobody reads).
    void wait();
    std::uint64_t written() const { return written_; }

private:
    void run();

    int fd_;
    int flags_;
    std::optional<std::chrono::milliseconds> length_;
    std::atomic<bool> stopping_{false};
    std::atomic<std::uint64_t> written_{0};
    std::thread thread_;
};
