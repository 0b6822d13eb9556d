/*
 * Opens a short-lived connection to the X server, reads the size of the default screen and the
 * pointer's place on it, and closes the connection before returning either the values or a reason.
 */
#include "tools/sim/screen_view.h"

#include <X11/Xlib.h>

#include <cstdlib>

std::optional<ScreenView> look_at_screen(std::string& why) {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') {
        why = "DISPLAY is not set";
        return std::nullopt;
    }
    Display* display = XOpenDisplay(name);
    if (display == nullptr) {
        why = std::string("cannot open the X display ") + name;
        return std::nullopt;
    }
    // The root window spans every monitor of the screen; the pointer stops
    // at its edges.
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    ScreenView view;
    view.width = DisplayWidth(display, screen);
    view.height = DisplayHeight(display, screen);
    Window rootReturn = 0, child = 0;
    int windowX = 0, windowY = 0;
    unsigned int buttons = 0;
    // XQueryPointer gives False when the pointer is not on the same screen as root; the
    // coordinates are then no position on this screen, so the view is dropped.
    const bool onScreen = XQueryPointer(display, root, &rootReturn, &child, &view.pointerX, &view.pointerY, &windowX,
                                        &windowY, &buttons) != False;
    // Closed before the result is tested, so both returns below leave no connection open.
    XCloseDisplay(display);
    if (!onScreen) {
        why = std::string("the pointer is on another screen of ") + name;
        return std::nullopt;
    }
    return view;
}
