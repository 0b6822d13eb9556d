/*
 * Watches the X pointer through a connection that the constructor opens and the destructor closes.
 * Each call of now() asks the server afresh; the two waits feed on it, comparing what it gives
 * with a wanted or an old state until the condition holds or the deadline passes. Both look once
 * before they read the clock, so a state that is already right succeeds even with no patience at
 * all.
 */
#include "pointer_probe.h"

#include <X11/Xlib.h>

#include <stdexcept>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Between two looks, so that the server is not kept answering them while
// the program under test wants it.
constexpr auto Pause = std::chrono::milliseconds(1);

}  // namespace

std::ostream& operator<<(std::ostream& os, const PointerState& state) {
    os << "(" << state.x << "," << state.y << ")";
    if (state.buttons & LeftButtonHeld) os << " left held";
    if (state.buttons & RightButtonHeld) os << " right held";
    return os;
}

PointerProbe::PointerProbe(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
    if (display_ == nullptr) throw std::runtime_error("cannot connect to the X server " + display);
}

PointerProbe::~PointerProbe() { XCloseDisplay(display_); }

PointerState PointerProbe::now() const {
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned mask = 0;
    XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rootX, &rootY, &windowX, &windowY, &mask);
    // The mask also carries modifier keys such as Shift and Caps Lock, which would spoil the
    // comparison of states, so only button bits are kept. The middle button stays in: holding it
    // makes a state unequal to one without it.
    return {rootX, rootY, mask & (Button1Mask | Button2Mask | Button3Mask)};
}

void PointerProbe::warp(int x, int y) const {
    // With None as the source window the move is unconditional, and the root as destination makes
    // x and y absolute.
    XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, x, y);
    XSync(display_, False);
}

::testing::AssertionResult PointerProbe::reaches(const PointerState& expected,
                                                 std::chrono::milliseconds patience) const {
    const auto deadline = Clock::now() + patience;
    PointerState seen = now();
    while (!(seen == expected)) {
        if (Clock::now() > deadline)
            return ::testing::AssertionFailure() << "the pointer is at " << seen << ", expected " << expected;
        std::this_thread::sleep_for(Pause);
        seen = now();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PointerProbe::leaves(const PointerState& from, PointerState& to,
                                                std::chrono::milliseconds patience) const {
    const auto deadline = Clock::now() + patience;
    // Written on every look, so after a failure `to` equals `from`.
    to = now();
    while (to == from) {
        if (Clock::now() > deadline) return ::testing::AssertionFailure() << "the pointer stayed at " << from;
        std::this_thread::sleep_for(Pause);
        to = now();
    }
    return ::testing::AssertionSuccess();
}
