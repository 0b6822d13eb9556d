// Prints each trace line on standard output as it is made.
#pragma once

#include "app/PointerDecoder.h"

class StdoutTraceSink final : public TTraceSink {
public:
    void PostTraceLine(const char* line) noexcept override;
};

// Where the decoder's events go: the desktop pointer, or nowhere.
void set_trace_injection(TPointerDecoder& decoder, bool inject);

// Checks that the desktop pointer can be reached; prints why not if it cannot.
bool trace_injection_ready();
