/*
 * Feeds bytes through the decoder and collects its output in two lists. Events arrive through a
 * static function that finds the recorder in a global pointer, trace lines through the sink
 * interface.
 */
#include "recording.h"

#include <cassert>

namespace {
// mouse_event has no context argument; one recorder at a time receives it.
RecordingDecoder* current = nullptr;
}  // namespace

RecordingDecoder::RecordingDecoder() {
    // A second live recorder would take over the first one's events.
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

void RecordingDecoder::PostTraceLine(const char* line) noexcept { traces.emplace_back(line); }

void RecordingDecoder::Record(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extra) {
    // The casts restore the sign: 0xFFFFFFFF is recorded as -1.
    current->events.push_back(
        {flags, static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy), data, extra});
}
