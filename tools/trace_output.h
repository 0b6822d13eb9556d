// Prints each trace line on standard output as it is made.
#pragma once

#include "app/PointerDecoder.h"
#include "tools/trace_picture.h"

class StdoutTraceSink final : public TTraceSink {
public:
    void PostTraceLine(const char* line) noexcept override;
};

// Where the decoder's events go: to the desktop pointer when `inject`, into
// `picture` when there is one, both, or nowhere. For the tool's one decoder:
// the event function has no context of its own.
void send_trace_events(TPointerDecoder& decoder, bool inject, TracePicture* picture);

// Checks that the desktop pointer can be reached; prints why not if it cannot.
bool trace_injection_ready();

// How reading ended: the exit status, and whether the input was opened (and
// so there is a path to draw).
struct TraceEnd {
    int status = 0;
    bool opened = false;
};
