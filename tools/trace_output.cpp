#include "tools/trace_output.h"

#include "platform/pointer_status.h"

#include <cstdio>

namespace {

void discard_event(DWORD, DWORD, DWORD, DWORD, ULONG_PTR) {}

// Set before the decoder gets its first byte.
bool injecting = false;
TracePicture* drawing = nullptr;

// The picture takes the event exactly as the pointer does.
void draw_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extraInfo) {
    drawing->add_event(flags, static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy));
    if (injecting) mouse_event(flags, dx, dy, data, extraInfo);
}

}  // namespace

void StdoutTraceSink::PostTraceLine(const char* line) noexcept {
    // One line at a time, so a reader at the other end of a pipe sees each
    // event as it happens.
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void send_trace_events(TPointerDecoder& decoder, bool inject, TracePicture* picture) {
    injecting = inject;
    drawing = picture;
    if (picture != nullptr) {
        decoder.SetMouseEventFunction(&draw_event);
    } else {
        decoder.SetMouseEventFunction(inject ? &mouse_event : &discard_event);
    }
}

bool trace_injection_ready() {
    const PointerInjectionStatus status = pointer_injection_status();
    if (status.available && status.problem.empty()) return true;
    std::fprintf(stderr, "penrelay-trace: %s: %s\n",
                 status.available ? "moves the pointer over part of the desktop only" : "cannot move the pointer",
                 status.problem.c_str());
    if (!status.remedy.empty()) std::fprintf(stderr, "penrelay-trace: %s\n", status.remedy.c_str());
    return status.available;
}
