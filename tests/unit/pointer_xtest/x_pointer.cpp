/*
 * Reads and places the pointer over a connection separate from the injecting one, and records
 * presses the same way. A test injects, then calls reaches, which repeats now until the server's
 * answer equals the expected position and buttons or the deadline passes. Both classes open their
 * display in the constructor and may end up with none, so connected() or ready() has to be checked
 * before the other calls.
 */
#include "x_pointer.h"

#include <X11/Xlib.h>

#include <chrono>

namespace {
constexpr auto Patience = std::chrono::seconds(20);
}

// Makes failure messages readable: {643, 512, LeftHeld} prints as "(643,512) left".
std::ostream& operator<<(std::ostream& os, const PointerState& s) {
    return os << "(" << s.x << "," << s.y << ")" << ((s.buttons & LeftHeld) ? " left" : "")
              << ((s.buttons & RightHeld) ? " right" : "");
}

XPointerWatch::XPointerWatch(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}

XPointerWatch::~XPointerWatch() {
    if (display_ != nullptr) XCloseDisplay(display_);
}

PointerState XPointerWatch::now() const {
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned mask = 0;
    XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rootX, &rootY, &winX, &winY, &mask);
    // The server's mask also carries modifier keys such as Shift and Lock; dropping them keeps the
    // keyboard's state out of the comparison in reaches.
    return {rootX, rootY, mask & (Button1Mask | Button2Mask | Button3Mask)};
}

void XPointerWatch::warp(int x, int y) const {
    // With None as the source window the move is unconditional, and with the root as destination x
    // and y are absolute. The XSync after it returns once the server has handled the warp.
    XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, x, y);
    XSync(display_, False);
}

::testing::AssertionResult XPointerWatch::reaches(const PointerState& expected) const {
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    PointerState seen = now();
    while (!(seen == expected)) {
        if (std::chrono::steady_clock::now() > deadline) {
            return ::testing::AssertionFailure() << "pointer is at " << seen << ", expected " << expected;
        }
        seen = now();  // a round trip: the server has read whatever came before it
    }
    return ::testing::AssertionSuccess();
}

PressRecorder::PressRecorder(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
    if (display_ == nullptr) return;
    const int screen = DefaultScreen(display_);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.event_mask = ButtonPressMask | StructureNotifyMask;
    window_ = XCreateWindow(display_, RootWindow(display_, screen), 0, 0, DisplayWidth(display_, screen),
                            DisplayHeight(display_, screen), 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWOverrideRedirect | CWEventMask, &attributes);
    XMapWindow(display_, window_);
    XEvent event;
    // Mapping is asynchronous: a press sent before MapNotify could go to whatever lies beneath.
    do {
        XWindowEvent(display_, window_, StructureNotifyMask, &event);
    } while (event.type != MapNotify);
}

PressRecorder::~PressRecorder() {
    if (display_ == nullptr) return;
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
}

::testing::AssertionResult PressRecorder::nextPress(int& x, int& y) {
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    XEvent event;
    while (!XCheckTypedWindowEvent(display_, window_, ButtonPress, &event)) {
        if (std::chrono::steady_clock::now() > deadline) return ::testing::AssertionFailure() << "no press came";
        XSync(display_, False);
    }
    x = event.xbutton.x_root;
    y = event.xbutton.y_root;
    return ::testing::AssertionSuccess();
}
