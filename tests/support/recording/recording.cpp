/*
 * Feeds bytes to a decoder and keeps the mouse events and trace lines that come out. The
 * constructor registers Record and the object itself as receivers; both append under the lock, and
 * Record then wakes WaitForEvents.
 */
#include "recording.h"

#include <cassert>

namespace {
// mouse_event has no context argument; one recorder at a time receives it.
RecordingDecoder* current = nullptr;
}  // namespace

RecordingDecoder::RecordingDecoder() {
    // Record finds its object through `current`, so a second recorder alive at the same time would
    // take over the first one's events.
    assert(current == nullptr);
    current = this;
    SetMouseEventFunction(&RecordingDecoder::Record);
    SetTraceSink(this);
    ScaleFactor = 1;
}

RecordingDecoder::~RecordingDecoder() { current = nullptr; }

void RecordingDecoder::Feed(std::initializer_list<std::uint8_t> bytes) { Feed(std::vector<std::uint8_t>(bytes)); }

void RecordingDecoder::Feed(const std::vector<std::uint8_t>& bytes) {
    AppendBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    DecodeBytes();
}

std::vector<RecordedEvent> RecordingDecoder::Events() const {
    std::lock_guard<std::mutex> guard(lock);
    return events;
}

std::vector<std::string> RecordingDecoder::Traces() const {
    std::lock_guard<std::mutex> guard(lock);
    return traces;
}

bool RecordingDecoder::WaitForEvents(std::size_t count, std::chrono::milliseconds deadline) const {
    std::unique_lock<std::mutex> guard(lock);
    // The condition is tested before the first sleep, so events recorded earlier count too.
    return recorded.wait_for(guard, deadline, [&] { return events.size() >= count; });
}

void RecordingDecoder::PostTraceLine(const char* line) noexcept {
    std::lock_guard<std::mutex> guard(lock);
    traces.emplace_back(line);
}

void RecordingDecoder::Record(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extra) {
    // The casts bring back the sign of a movement: a dx of 0xFFFFFFFF is recorded as -1.
    const RecordedEvent event{flags, static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy), data, extra};
    {
        std::lock_guard<std::mutex> guard(current->lock);
        current->events.push_back(event);
    }
    current->recorded.notify_all();
    if (current->onEvent) current->onEvent(event);
}
