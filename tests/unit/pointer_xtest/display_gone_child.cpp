// A process that moved the pointer on an X server of its own and stopped
// the server before it ends, with nothing left to send: it must end with
// its own exit status. 77 without Xvfb.
#include "platform/platform.h"
#include "platform/pointer_status.h"
#include "xvfb_server.h"

#include <cstdio>
#include <cstdlib>

int main() {
    if (!XvfbServer::installed()) return 77;
    XvfbServer server;
    if (!server.start("640x480x24")) {
        std::fprintf(stderr, "%s\n", server.error().c_str());
        return 1;
    }
    ::setenv("DISPLAY", server.display().c_str(), 1);
    ::setenv("PENRELAY_POINTER", "xtest", 1);
    if (!pointer_injection_status().available) return 1;
    mouse_event(MOUSEEVENTF_MOVE, 5, 5, 0, 0);
    server.stop();
    return 0;
}
