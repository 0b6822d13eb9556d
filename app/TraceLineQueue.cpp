#include "app/TraceLineQueue.h"

#include <cstring>

TraceLineQueue::TraceLineQueue() : Slots(std::make_unique<std::array<char, LineSize>[]>(Capacity)) {}

bool TraceLineQueue::Push(const char* line) noexcept {
    const std::size_t written = Written.load(std::memory_order_relaxed);
    if (written - Read.load(std::memory_order_acquire) == Capacity) {
        DroppedCount.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    std::array<char, LineSize>& slot = Slots[written & Mask];
    const std::size_t length = strnlen(line, LineSize - 1);
    std::memcpy(slot.data(), line, length);
    slot[length] = '\0';
    // Published after the copy; the release pairs with Drain's acquire, so the consumer sees whole
    // lines only.
    Written.store(written + 1, std::memory_order_release);
    return true;
}
