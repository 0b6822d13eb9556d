// Whether injected pointer events reach the desktop, and if not, why not.
// Not part of the Win32 subset: on Windows mouse_event always has a desktop
// to go to; on Linux it needs an X display with XTest or a writable uinput.
#pragma once

#include <string>

struct PointerInjectionStatus {
    bool available = false;
    // "xtest", "uinput" or "user32": the one in use, also when it has stopped
    // working; empty when none could be set up.
    std::string backend;
    // What is missing, in words for the user, and what they can do about it.
    // Also set while `available`, when the backend in use reaches only part
    // of the desktop (XTest in a Wayland session).
    std::string problem;
    std::string remedy;
};

#if defined(_WIN32)
inline PointerInjectionStatus pointer_injection_status() { return {true, "user32", {}, {}}; }
#else
// Chooses the backend on first use (once per process) and reports on it.
// Safe to call from any thread.
PointerInjectionStatus pointer_injection_status();
#endif
