// Which backend mouse_event uses. Chosen once per process: XTest in an X
// session that is not Wayland, else a uinput virtual pointer when
// /dev/uinput is writable; in a Wayland session uinput, else XTest on its X
// display, which reaches X programs only; PENRELAY_POINTER=xtest|uinput
// forces one.
#pragma once

#include "platform/pointer_status.h"
#include "platform/posix/pointer_backend.h"

#include <chrono>
#include <memory>
#include <string>

// What the choice depends on, read from the process's environment.
struct PointerEnvironment {
    std::string display;         // DISPLAY
    std::string sessionType;     // XDG_SESSION_TYPE
    std::string waylandDisplay;  // WAYLAND_DISPLAY
    std::string forced;          // PENRELAY_POINTER
    std::string uinputPath = "/dev/uinput";
    // How long an X display may take to accept the connection.
    std::chrono::milliseconds displayDeadline{3000};

    static PointerEnvironment of_process();
};

struct PointerChoice {
    std::unique_ptr<PointerBackend> backend;  // null when none works
    // Why none works; or, with a backend, what it cannot reach and how the
    // user gets the one that would (XTest chosen in a Wayland session).
    PointerProblem problem;
};

PointerChoice choose_pointer_backend(const PointerEnvironment& environment);

PointerInjectionStatus pointer_choice_status(const PointerChoice& choice);

// The process's choice, made on first use from any thread; kept until exit.
PointerChoice& process_pointer_choice();
