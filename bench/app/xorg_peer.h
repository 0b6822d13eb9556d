// The X.Org server with its own serial mouse driver reading a pty: the peer
// that the program is measured against. A dummy video driver stands in for a
// screen; the driver reads the device as a serial mouse of the same protocol
// the program decodes, with acceleration off, as the server's core pointer.
#pragma once

#include "pty_pair.h"
#include "temp_folder.h"
#include "xvfb_server.h"

#include <string>

class XorgPeer {
public:
    // Whether Xorg, the dummy video driver and the mouse driver are installed.
    static bool installed(std::string& missing);

    // Writes the server's configuration for the device; starts nothing.
    XorgPeer();
    // The server stops before the device goes: a driver whose pty hangs up
    // under it is another measurement.
    ~XorgPeer();
    XorgPeer(const XorgPeer&) = delete;
    XorgPeer& operator=(const XorgPeer&) = delete;

    bool start();
    const std::string& error() const { return server_.error(); }
    const std::string& display() const { return server_.display(); }
    pid_t server_pid() const { return server_.pid(); }
    PtyPair& device() { return device_; }

private:
    TempFolder folder_;
    PtyPair device_;
    XvfbServer server_;
};
