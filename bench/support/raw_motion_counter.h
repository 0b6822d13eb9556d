// Counts the pointer motions that reach an X server, as the server reports
// them to a client of ours (XInput2 raw motion on the root window): the
// events injected, whatever the pointer did with them. Counted on a thread
// of its own, for as long as the counter lives.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

typedef struct _XDisplay Display;

class RawMotionCounter {
public:
    // Throws std::runtime_error when the server cannot be reached or has no
    // XInput 2.
    explicit RawMotionCounter(const std::string& display);
    ~RawMotionCounter();
    RawMotionCounter(const RawMotionCounter&) = delete;
    RawMotionCounter& operator=(const RawMotionCounter&) = delete;

    // Motions counted so far.
    std::uint64_t count() const { return count_.load(std::memory_order_acquire); }
    // Waits (with `patience` in seconds) until count() reaches `expected`.
    bool reaches(std::uint64_t expected, double patience) const;

private:
    void run();

    Display* display_;
    int opcode_ = 0;
    int wake_[2] = {-1, -1};
    std::atomic<std::uint64_t> count_{0};
    std::thread thread_;
};
