// A process that moved the pointer on an X server of its own and stopped
// the server before it ends: it must end with its own exit status, not by
// Xlib's exit nor by SIGPIPE. With "held" the left button is still pressed
// when the process ends; with "released" the button is let go after the
// server has gone, as a reader that stops then does. 77 without Xvfb.
#include "platform/platform.h"
#include "platform/pointer_status.h"
#include "xvfb_server.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char* argv[]) {
    if (!XvfbServer::installed()) return 77;
    const char* how = argc > 1 ? argv[1] : "moved";
    XvfbServer server;
    if (!server.start("640x480x24")) {
        std::fprintf(stderr, "%s\n", server.error().c_str());
        return 1;
    }
    ::setenv("DISPLAY", server.display().c_str(), 1);
    ::setenv("PENRELAY_POINTER", "xtest", 1);
    if (!pointer_injection_status().available) return 1;
    const bool press = std::strcmp(how, "moved") != 0;
    mouse_event(MOUSEEVENTF_MOVE | (press ? MOUSEEVENTF_LEFTDOWN : 0), 5, 5, 0, 0);
    server.stop();
    if (std::strcmp(how, "released") == 0) {
        mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
        if (pointer_injection_status().available) return 2;  // the display's loss went unnoticed
    }
    return 0;
}
