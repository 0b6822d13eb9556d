#include "tools/trace_output.h"

#include "platform/pointer_status.h"

#include <cstdio>

namespace {
void discard_event(DWORD, DWORD, DWORD, DWORD, ULONG_PTR) {}
}  // namespace

void StdoutTraceSink::PostTraceLine(const char* line) noexcept {
    // One line at a time, so a reader at the other end of a pipe sees each
    // event as it happens.
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void set_trace_injection(TPointerDecoder& decoder, bool inject) {
    decoder.SetMouseEventFunction(inject ? &mouse_event : &discard_event);
}

bool trace_injection_ready() {
    const PointerInjectionStatus status = pointer_injection_status();
    if (status.available) return true;
    std::fprintf(stderr, "penrelay-trace: cannot move the pointer: %s\n", status.problem.c_str());
    if (!status.remedy.empty()) std::fprintf(stderr, "penrelay-trace: %s\n", status.remedy.c_str());
    return false;
}
