// A decoder whose events and trace lines are recorded instead of injected.
#pragma once

#include "app/PointerDecoder.h"

#include <initializer_list>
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

    // The block members are public already; these make the framing state
    // visible to tests that look at it.
    using TPointerDecoder::ParseState;

private:
    void PostTraceLine(const char* line) noexcept override;
    static void Record(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extra);
};
