// A decoder whose events and trace lines are recorded instead of injected.
//
// Events may be recorded on another thread (the reader's): the recording
// is guarded, Events()/Traces() give copies, and WaitForEvents waits for a
// number of them. A test that feeds the decoder itself may read `events`
// and `traces` directly.
#pragma once

#include "app/PointerDecoder.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

struct RecordedEvent {
    DWORD flags;
    std::int32_t dx;
    std::int32_t dy;
    DWORD data;
    ULONG_PTR extra;
    bool operator==(const RecordedEvent&) const = default;
};

class RecordingDecoder : public TPointerDecoder, private TTraceSink {
public:
    RecordingDecoder();
    ~RecordingDecoder();

    void Feed(std::initializer_list<std::uint8_t> bytes);
    void Feed(const std::vector<std::uint8_t>& bytes);

    std::vector<RecordedEvent> events;
    std::vector<std::string> traces;

    std::vector<RecordedEvent> Events() const;
    std::vector<std::string> Traces() const;
    // True once at least `count` events are recorded; false at the deadline.
    bool WaitForEvents(std::size_t count, std::chrono::milliseconds deadline = std::chrono::seconds(10)) const;

    // Called on the decoding thread after each event is recorded, outside
    // the lock: a test can hold the decoder in the middle of a chunk.
    std::function<void(const RecordedEvent&)> onEvent;

    // The block members are public already; these make the framing state
    // visible to tests that look at it.
    using TPointerDecoder::ParseState;

private:
    void PostTraceLine(const char* line) noexcept override;
    static void Record(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extra);

    mutable std::mutex lock;
    mutable std::condition_variable recorded;
};
