// Trace lines on their way from the reader's thread to the window's: a ring
// of fixed-size lines for one producer and one consumer, without a lock.
//
// The producer never waits and the memory never grows: when the consumer
// falls behind by a full ring, further lines are dropped and counted.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class TraceLineQueue {
public:
    static constexpr std::size_t Capacity = 16384;  // lines; a power of two
    static constexpr std::size_t LineSize = 24;     // a trace line has at most 20 characters

    TraceLineQueue();

    // Producer: copies the line (cut to LineSize - 1 characters). False when
    // the ring is full and the line was dropped.
    bool Push(const char* line) noexcept;

    // Consumer: hands each waiting line to take, oldest first, and gives
    // how many it handed over. A line stays valid only during its call.
    template <class Take>
    std::size_t Drain(Take&& take);

    // Lines dropped so far; any thread.
    std::uint64_t Dropped() const noexcept { return DroppedCount.load(std::memory_order_relaxed); }

private:
    static constexpr std::size_t Mask = Capacity - 1;
    static_assert((Capacity & Mask) == 0, "Capacity must be a power of two");

    std::unique_ptr<std::array<char, LineSize>[]> Slots;
    // Running counts of lines written and read; they only grow, and their
    // difference is what waits.
    std::atomic<std::size_t> Written{0};
    std::atomic<std::size_t> Read{0};
    std::atomic<std::uint64_t> DroppedCount{0};
};

template <class Take>
std::size_t TraceLineQueue::Drain(Take&& take) {
    std::size_t read = Read.load(std::memory_order_relaxed);
    const std::size_t written = Written.load(std::memory_order_acquire);
    const std::size_t count = written - read;
    for (; read != written; ++read) take(static_cast<const char*>(Slots[read & Mask].data()));
    Read.store(read, std::memory_order_release);
    return count;
}
