/*
 * Asks the X server, over the probe's own connection, for the pointer's root position and held
 * buttons, and can move the pointer. The two waits poll now() about every millisecond until the
 * answer equals a given state or stops equalling it. Both look once before checking the clock, so
 * a state that is already right passes even with zero patience.
 */
#include "x_pointer_probe.h"

#include <X11/Xlib.h>

#include <thread>

namespace {
using Clock = std::chrono::steady_clock;
}

std::ostream& operator<<(std::ostream& os, const PointerState& state) {
    os << "(" << state.x << "," << state.y << ")";
    if (state.buttons & LeftButtonHeld) os << " left held";
    if (state.buttons & RightButtonHeld) os << " right held";
    return os;
}

PointerState PointerProbe::now() const {
    Display* display = connection_.get();
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &windowX, &windowY, &mask);
    // The mask also reports modifiers such as Shift and Caps Lock; dropping them lets states
    // compare equal whatever the keyboard holds.
    return {rootX, rootY, mask & (Button1Mask | Button2Mask | Button3Mask)};
}

void PointerProbe::warp_to(int x, int y) const {
    Display* display = connection_.get();
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
    // Xlib buffers requests: this sends the warp and returns once the server has processed it, so
    // a later now() sees the move.
    XSync(display, False);
}

::testing::AssertionResult PointerProbe::reaches(const PointerState& expected,
                                                 std::chrono::milliseconds patience) const {
    const auto deadline = Clock::now() + patience;
    PointerState seen = now();
    while (!(seen == expected)) {
        if (Clock::now() > deadline)
            return ::testing::AssertionFailure() << "the pointer is at " << seen << ", expected " << expected;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        seen = now();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PointerProbe::leaves(const PointerState& from, PointerState& to,
                                                std::chrono::milliseconds patience) const {
    const auto deadline = Clock::now() + patience;
    to = now();
    while (to == from) {
        if (Clock::now() > deadline)
            return ::testing::AssertionFailure() << "the pointer stayed at " << from;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        to = now();
    }
    return ::testing::AssertionSuccess();
}
