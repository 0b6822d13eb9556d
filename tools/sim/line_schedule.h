// When each piece of a transmission is due on a serial line. A piece (a
// packet, or one byte of a replayed file) may not go out before the line has
// carried the ones before it, at ten bit times per byte (8N1), nor sooner
// than a minimum interval after the previous piece. Offsets are measured from
// the start of the transmission, so waiting for each one adds no drift.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

inline constexpr std::uint32_t default_baud = 115200;
// About the report rate of a pointing device: slow enough that a person can
// watch a figure being drawn.
inline constexpr std::chrono::milliseconds default_figure_step{8};

class LineSchedule {
public:
    LineSchedule(std::uint32_t baud, std::size_t pieceBytes, std::chrono::nanoseconds minInterval);

    std::size_t piece_bytes() const { return pieceBytes; }
    // How long after the start piece number `index` is due; offset_of(n) is
    // also how long n pieces take.
    std::chrono::nanoseconds offset_of(std::uint64_t index) const;

private:
    std::uint32_t baud;
    std::size_t pieceBytes;
    std::chrono::nanoseconds minInterval;
};
