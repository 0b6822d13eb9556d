// A way of putting pointer events into the desktop: XTest on an X display, or
// a virtual pointer through uinput. mouse_event hands every call to the one
// backend chosen for the process (pointer_choice.h).
#pragma once

#include "platform/platform.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Why a backend cannot inject, in words for the user: what is missing, and
// what they can do about it.
struct PointerProblem {
    std::string problem;
    std::string remedy;
};

enum class PointerButton { Left, Right };

struct PointerButtonChange {
    PointerButton button;
    bool down;
    bool operator==(const PointerButtonChange&) const = default;
};

// One mouse_event call as the steps that reach the desktop, in their order:
// the relative motion first, so that a press lands where the pointer went,
// then the button changes in the order of their flag bits.
struct PointerSteps {
    bool move = false;  // false also when the motion is zero: nothing to send
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    std::array<PointerButtonChange, 4> buttons{};
    std::size_t buttonCount = 0;
};

PointerSteps pointer_steps(DWORD flags, std::int32_t dx, std::int32_t dy);

class PointerBackend {
public:
    virtual ~PointerBackend() = default;

    // "xtest" or "uinput".
    virtual const char* name() const = 0;
    // Whether events reach the desktop now. Safe from any thread.
    virtual bool isAvailable() const = 0;
    // Why not, when isAvailable() is false. Safe from any thread.
    virtual PointerProblem whyNot() const = 0;
    // Injects one event; does nothing when the backend is not available.
    // A backend may queue it until send(). Calls must not overlap:
    // mouse_event serialises them.
    virtual void inject(const PointerSteps& steps) = 0;
    // Sends what inject() queued, in its order, without waiting for an answer.
    virtual void send() {}
    // For the end of the process: sends what inject() queued and lets go of
    // the buttons that its events left pressed (a button held when the
    // program ends must not stay held on the desktop), and waits until the
    // desktop has both, since the process is about to go. Does nothing when
    // nothing is queued or held: the desktop may be gone by then. A uinput
    // device sends at once, and lets go by itself when it is destroyed.
    virtual void finish() {}
};

// Connects to the X display `display` (a DISPLAY value) and checks for XTest.
// Gives up on a display that does not answer within `deadline`.
std::unique_ptr<PointerBackend> open_xtest_backend(const std::string& display, std::chrono::milliseconds deadline);

// Opens the uinput device node `path` and creates the virtual pointer on it.
std::unique_ptr<PointerBackend> open_uinput_backend(const std::string& path);
