// Bytes per read (or write) for the serial diagnostics, bounded so that a
// stream at a line's full rate does not flood standard error: the first
// few transfers a line each, then at most one summary line a second. Not
// part of the Win32 subset.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

class TransferTally {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::uint64_t ShownOneByOne = 5;

    // verb begins each line ("read", "wrote"); one and many name the
    // transfers in a summary ("read", "reads"); place follows the bytes
    // ("from /dev/ttyUSB0").
    TransferTally(const char* verb, const char* one, const char* many, std::string place)
        : verb_(verb), one_(one), many_(many), place_(std::move(place)) {}

    // Counts one transfer of `bytes` at `now`; the line to write for it,
    // empty when none is due.
    std::string count(std::uint64_t bytes, Clock::time_point now);
    // What was counted since the last line, for the end of the transfers;
    // empty when nothing was.
    std::string rest();

private:
    std::string summary(const char* period);

    const char* const verb_;
    const char* const one_;
    const char* const many_;
    const std::string place_;
    std::mutex lock_;
    std::uint64_t transfers_ = 0;  // all of them, the ones shown one by one too
    std::uint64_t bytes_ = 0;      // since the last summary
    std::uint64_t pending_ = 0;    // transfers since the last summary
    Clock::time_point since_{};
};
