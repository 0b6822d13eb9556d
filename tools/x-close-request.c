/* penrelay-x-close-request WINDOW: asks an X window to close the way a
 * window manager does when its close box is clicked, with a WM_PROTOCOLS
 * message carrying WM_DELETE_WINDOW. The tests of Windows programs under
 * Wine use it (through tools/wine-x-agent.sh): Wine's X11 driver makes the
 * window's close command of it. WINDOW is an X window id (decimal or 0x hex).
 * Status 0 when sent, 3 when the window does not take the request, 1 on
 * other errors, 2 on a wrong command line. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdio.h>
#include <stdlib.h>

static int takes_delete_window(Display* display, Window window, Atom deleteWindow) {
    Atom* protocols = NULL;
    int count = 0;
    int found = 0;
    if (!XGetWMProtocols(display, window, &protocols, &count)) return 0;
    for (int i = 0; i < count; ++i)
        if (protocols[i] == deleteWindow) found = 1;
    XFree(protocols);
    return found;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: penrelay-x-close-request WINDOW\n");
        return 2;
    }
    char* end = NULL;
    const Window window = (Window)strtoul(argv[1], &end, 0);
    if (end == argv[1] || *end != '\0' || window == 0) {
        fprintf(stderr, "penrelay-x-close-request: not a window id: %s\n", argv[1]);
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "penrelay-x-close-request: cannot open the display\n");
        return 1;
    }
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    if (!takes_delete_window(display, window, deleteWindow)) {
        fprintf(stderr, "penrelay-x-close-request: window %s does not take WM_DELETE_WINDOW\n", argv[1]);
        XCloseDisplay(display);
        return 3;
    }
    XEvent event = {0};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)deleteWindow;
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    return sent ? 0 : 1;
}
