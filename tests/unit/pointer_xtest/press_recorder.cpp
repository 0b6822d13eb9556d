/*
 * Watches button presses on a display through a connection of its own, by putting a window over
 * the screen that takes them. The constructor returns only once that window is mapped, so a press
 * made afterwards finds it; nextPress then takes presses from the queue one by one.
 */
#include "press_recorder.h"

#include <X11/Xlib.h>

#include <chrono>

namespace {
constexpr auto Patience = std::chrono::seconds(20);
}

PressRecorder::PressRecorder(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
    if (display_ == nullptr) return;
    const int screen = DefaultScreen(display_);
    XSetWindowAttributes attributes{};
    // Keeps a window manager from moving or framing the window, which must cover the screen from
    // (0,0).
    attributes.override_redirect = True;
    attributes.event_mask = ButtonPressMask | StructureNotifyMask;
    window_ = XCreateWindow(display_, RootWindow(display_, screen), 0, 0, DisplayWidth(display_, screen),
                            DisplayHeight(display_, screen), 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWOverrideRedirect | CWEventMask, &attributes);
    XMapWindow(display_, window_);
    XEvent event;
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
        // False keeps the queued events; True would discard the very press being waited for.
        XSync(display_, False);
    }
    x = event.xbutton.x_root;
    y = event.xbutton.y_root;
    return ::testing::AssertionSuccess();
}
