/*
 * Finds a piece's due time as the later of two limits, the line's speed and the minimum interval,
 * both multiplied up from the start.
 */
#include "tools/sim/line_schedule.h"

#include <algorithm>

namespace {

constexpr unsigned __int128 BitTimesPerByte = 10;
constexpr unsigned __int128 NanosecondsPerSecond = 1'000'000'000;

}  // namespace

// A rate of 0 becomes 1 to avoid dividing by zero, and a negative interval becomes 0.
LineSchedule::LineSchedule(std::uint32_t baud, std::size_t pieceBytes, std::chrono::nanoseconds minInterval)
    : baud(baud == 0 ? 1 : baud), pieceBytes(pieceBytes), minInterval(std::max(minInterval, {})) {}

std::chrono::nanoseconds LineSchedule::offset_of(std::uint64_t index) const {
    // Whole products, divided last, keep the offsets exact however long the
    // transmission runs.
    const unsigned __int128 bits = static_cast<unsigned __int128>(index) * pieceBytes * BitTimesPerByte;
    // Three-byte pieces at 115200 baud take 260416 ns each, so an 8 ms interval decides.
    const auto onTheLine = static_cast<std::int64_t>(bits * NanosecondsPerSecond / baud);
    const auto paced = static_cast<std::int64_t>(index) * minInterval.count();
    return std::chrono::nanoseconds(std::max(onTheLine, paced));
}
